// Arbitrary bytes as what another X program hands over through a selection: the replies and
// INCR pieces it writes into our property (type, format, items, bytes left), the list of
// targets it names, and the text it gives. The first byte sets the limit on what may come in;
// then each read takes a kind, a format and a length from the bytes, and the items from those
// that follow. The transfer is whole, refused as too large or failed, never above the limit, and
// its text converts both ways.
#include <X11/Xatom.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backends/x11/x11transfer.h"
#include "platform/rtl/assertion.h"

using namespace X11Impl;

namespace {

// Stand-ins for the atoms the server would have made.
constexpr Atom Incr = 300;
constexpr Atom Utf8String = 301;
constexpr Atom Targets = 302;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  const size_t Limit = size_t(Data[0]) * 37 + 1;
  size_t At = 1;
  auto Byte = [&] { return At < Size ? Data[At++] : uint8_t(0); };
  TIncomingTransfer Transfer(Limit, Incr);
  TIncomingTransfer::TStep Step = TIncomingTransfer::TStep::More;
  for (int Read = 0; Read < 4096 && At < Size && Step == TIncomingTransfer::TStep::More; ++Read) {
    static const Atom Types[] = {0, Incr, Utf8String, XA_STRING, XA_ATOM, Targets, XA_INTEGER};
    const uint8_t Kind = Byte();
    const Atom Type = Types[Kind % 7];
    static const int Formats[] = {8, 16, 32, 0};
    const int Format = Formats[(Kind >> 3) & 3];
    // The server gives at most what was asked, in 32-bit units, and says how much is left.
    const size_t Unit = Format == 32 ? 4 : Format == 16 ? 2 : 1;
    const size_t Wanted = size_t(Byte()) << 8 | Byte();
    const size_t Asked = size_t(Transfer.ReadLength()) * 4 / Unit;
    const size_t Count = std::min(Wanted, Asked);
    const unsigned long After = Wanted > Count ? (Wanted - Count) * Unit : 0;
    // Items of format 32 arrive as longs, as Xlib hands them over.
    std::vector<long> Longs;
    std::vector<unsigned char> Bytes;
    for (size_t Index = 0; Index < Count; ++Index) {
      if (Format == 32) {
        long Value = 0;
        for (int Part = 0; Part < 4; ++Part) Value = Value << 8 | Byte();
        Longs.push_back(Value);
      } else {
        for (size_t Part = 0; Part < Unit; ++Part) Bytes.push_back(Byte());
      }
    }
    const unsigned char* Items =
        Format == 32 ? reinterpret_cast<const unsigned char*>(Longs.data()) : Bytes.data();
    Step = Transfer.Take(Type == 0 ? 0 : Type, Format, Count ? Items : nullptr, Count, After);
    KORCAM_ASSERT(Transfer.Held() <= Limit);
    KORCAM_ASSERT((Step == TIncomingTransfer::TStep::Refused) == Transfer.TooLarge);
  }
  if (Step == TIncomingTransfer::TStep::Done) {
    KORCAM_ASSERT(Transfer.Type != 0 && Transfer.Type != Incr);
    const std::string Text = SelectionText(Transfer.Type, Transfer.Bytes);
    // The text goes out again as Latin-1 and comes back in as the same characters where
    // Latin-1 has them.
    const std::string Latin = Utf8ToLatin1(Text);
    const std::string Back = Latin1ToUtf8(std::vector<unsigned char>(Latin.begin(), Latin.end()));
    KORCAM_ASSERT(Utf8ToLatin1(Back) == Latin);
    if (Transfer.Type == XA_STRING) KORCAM_ASSERT(Latin1ToUtf8(Transfer.Bytes) == Text);
  }
  return 0;
}
