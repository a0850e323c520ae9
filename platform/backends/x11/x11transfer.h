#pragma once
// Internal to the X11 back end: what another program hands over through a selection, put
// together from the replies it writes into our property, and the text conversions of the text
// targets. Nothing here talks to the server: the selections read the property and hand each
// read over, so what an owner may send can be checked on its own.
//
// A reply comes whole, or announced as INCR (its first value a lower bound of the size) and then
// in pieces, each read after we delete the one before, until an empty piece ends it. Everything
// is bounded by the limit: a reply or a sum of pieces above it, an announced size above it, or a
// read that leaves bytes behind (only a reply too big leaves any) is refused as too large.

#include <X11/X.h>

#include <cstddef>
#include <string>
#include <vector>

namespace X11Impl {

class TIncomingTransfer {
 public:
  enum class TStep { More, Done, Refused, Failed };

  TIncomingTransfer(size_t Limit, Atom Incr) : FLimit(Limit), FIncr(Incr) {}

  // How many 32-bit units the next read asks for: one more than may still come, so that what is
  // left after it tells of too much.
  long ReadLength() const;
  // One read of the property as the server gives it: its type (0: no property), format (8, 16
  // or 32; 32-bit items arrive as longs), item count, the bytes left after them, and the items.
  // More: the transfer goes on in pieces, read the next one when it is announced; Done: the
  // content is whole; Refused: too large (TooLarge is set, and a property left with bytes in it
  // must be deleted by the caller); Failed: nothing came.
  TStep Take(Atom Type, int Format, const unsigned char* Data, unsigned long Count, unsigned long After);

  bool Incremental() const { return FIncremental; }
  size_t Held() const { return Bytes.size() + Items.size() * 4; }

  Atom Type = 0;
  int Format = 0;
  std::vector<unsigned char> Bytes;  // format 8 and 16
  std::vector<unsigned long> Items;  // format 32
  bool TooLarge = false;

 private:
  TStep Refuse();

  size_t FLimit;
  Atom FIncr;
  bool FStarted = false;
  bool FIncremental = false;
};

// The text another program handed over as Type (STRING is Latin-1, every other text target
// UTF-8); some owners end their text with zero bytes, which are dropped.
std::string SelectionText(Atom Type, const std::vector<unsigned char>& Bytes);
// Text for the STRING target: Latin-1, with "?" for what Latin-1 lacks.
std::string Utf8ToLatin1(const std::string& Text);
std::string Latin1ToUtf8(const std::vector<unsigned char>& Bytes);

}  // namespace X11Impl
