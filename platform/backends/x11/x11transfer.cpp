/*
 * Assembles what a selection owner writes into our property, read by read, into one bounded
 * transfer, and converts text between UTF-8 and Latin-1 for the STRING target. The caller reads
 * the property for ReadLength units, hands each read to Take and acts on the step it returns. Take
 * keeps the started and in-pieces state between reads, so all reads of one transfer go to one
 * object, in order.
 */
#include "platform/backends/x11/x11transfer.h"

#include <X11/Xatom.h>

#include <algorithm>

#include "platform/rtl/unicode.h"

namespace X11Impl {

long TIncomingTransfer::ReadLength() const {
  // Units still allowed, rounded down, plus one: with a limit of 100 and 40 held, 60 / 4 + 1 = 16
  // units (64 bytes), so an owner with more than 60 bytes to send leaves some after the read.
  return long((FLimit - std::min(Held(), FLimit)) / 4 + 1);
}

TIncomingTransfer::TStep TIncomingTransfer::Refuse() {
  TooLarge = true;
  return TStep::Refused;
}

TIncomingTransfer::TStep TIncomingTransfer::Take(Atom ReadType, int ReadFormat, const unsigned char* Data,
                                                 unsigned long Count, unsigned long After) {
  const bool First = !FStarted;
  FStarted = true;
  if (ReadType == FIncr) {
    // Only the first reply may announce pieces; a later announcement is a notice of our own
    // deletion of the first one, and no piece.
    if (!First) return TStep::More;
    FIncremental = true;
    if (ReadFormat == 32 && Count >= 1 && Data &&
        static_cast<unsigned long>(reinterpret_cast<const long*>(Data)[0]) > FLimit)
      return Refuse();
    return TStep::More;
  }
  if (ReadType == 0) {
    // No property: nothing came, or (between pieces) the notice of a deletion.
    return First ? TStep::Failed : TStep::More;
  }
  if (ReadFormat != 8 && ReadFormat != 16 && ReadFormat != 32) return TStep::Failed;
  // Format 32 items count four bytes each, as Held counts them, whatever the size of a long.
  const size_t Size = size_t(Count) * size_t(ReadFormat == 32 ? 4 : ReadFormat / 8);
  // Bytes left after a read of ReadLength units mean more than the limit allows.
  if (After > 0 || Held() + Size > FLimit) return Refuse();
  // The empty piece ends a transfer in pieces; if no piece came before it (Type still 0), nothing
  // was handed over.
  if (FIncremental && Size == 0) return Type != 0 ? TStep::Done : TStep::Failed;
  Type = ReadType;
  Format = ReadFormat;
  if (Data) {
    if (ReadFormat == 32) {
      const long* Values = reinterpret_cast<const long*>(Data);
      for (unsigned long Index = 0; Index < Count; ++Index)
        Items.push_back(static_cast<unsigned long>(Values[Index]));
    } else {
      Bytes.insert(Bytes.end(), Data, Data + Size);
    }
  }
  return FIncremental ? TStep::More : TStep::Done;
}

std::string Utf8ToLatin1(const std::string& Text) {
  std::string Result;
  size_t Index = 0;
  while (Index < Text.size()) {
    const char32_t Code = Utf8Decode(Text, Index);
    Result.push_back(Code < 256 ? char(Code) : '?');
  }
  return Result;
}

std::string Latin1ToUtf8(const std::vector<unsigned char>& Bytes) {
  std::string Result;
  for (unsigned char Byte : Bytes) Utf8Append(Result, char32_t(Byte));
  return Result;
}

std::string SelectionText(Atom Type, const std::vector<unsigned char>& Bytes) {
  if (Type == XA_STRING) return Latin1ToUtf8(Bytes);
  std::string Text(Bytes.begin(), Bytes.end());
  while (!Text.empty() && Text.back() == '\0') Text.pop_back();
  return Text;
}

}  // namespace X11Impl
