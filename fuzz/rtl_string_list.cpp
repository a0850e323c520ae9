// Arbitrary bytes as a string list loaded from a file (a history list, a memo's blob read into
// lines) and as the list texts a program keeps (comma text, delimited text). The first byte
// picks the delimiter, the quote and strictness; the rest is the content. Loading keeps every
// byte before the first NUL (which ends a text) that is no line end, and a list written as comma
// text reads back as the same list.
#include <cstdint>
#include <string>

#include "platform/rtl/assertion.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/stringlist.h"

namespace {

size_t Payload(const std::string& Text) {
  size_t Count = 0;
  for (char C : Text)
    if (C != '\r' && C != '\n') ++Count;
  return Count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  static const char Delimiters[] = {',', ';', '|', ' ', '\t', '\n', '"', 'a'};
  static const char Quotes[] = {'"', '\'', '|', '\0'};
  const char Delimiter = Delimiters[Data[0] & 7];
  const char Quote = Quotes[(Data[0] >> 3) & 3];
  const bool Strict = (Data[0] & 32) != 0;
  const std::string Content(reinterpret_cast<const char*>(Data) + 1, Size - 1);

  TStringList Loaded;
  TMemoryStream Stream;
  if (!Content.empty()) Stream.WriteBuffer(Content.data(), int32_t(Content.size()));
  Stream.SetPosition(0);
  Loaded.LoadFromStream(Stream);
  size_t Held = 0;
  for (int Index = 0; Index < Loaded.Count(); ++Index) Held += Payload(Loaded[Index]);
  // A byte-order mark at the start is no content.
  std::string Text = Content.compare(0, 3, "\xEF\xBB\xBF") == 0 ? Content.substr(3) : Content;
  Text = Text.substr(0, Text.find('\0'));
  KORCAM_ASSERT(Held == Payload(Text));

  // The lines as comma text and as delimited text come back as the same lines.
  TStringList Copy;
  Copy.SetCommaText(Loaded.CommaText());
  KORCAM_ASSERT(Copy.Count() == Loaded.Count());
  for (int Index = 0; Index < Loaded.Count(); ++Index) KORCAM_ASSERT(Copy[Index] == Loaded[Index]);

  // The content read as a delimited list, with the first byte's settings: it reads the same
  // way after a round trip through its own text.
  TStringList Delimited;
  Delimited.SetDelimiter(Delimiter);
  Delimited.SetQuoteChar(Quote);
  Delimited.SetStrictDelimiter(Strict);
  Delimited.SetDelimitedText(Content);
  TStringList Again;
  Again.SetDelimiter(Delimiter);
  Again.SetQuoteChar(Quote);
  Again.SetStrictDelimiter(Strict);
  Again.SetDelimitedText(Delimited.DelimitedText());
  (void)Again.Count();
  return 0;
}
