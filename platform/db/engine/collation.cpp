/*
 * Compares texts and field values in the engine's single order. Case-sensitive text compares
 * bytes, while case-insensitive text walks both UTF-8 texts one code point at a time after
 * upper-casing each. Keys compare value by value.
 */
#include "platform/db/engine/collation.h"

#include "platform/rtl/unicode.h"

namespace {

int Sign(int Value) {
  return Value < 0 ? -1 : (Value > 0 ? 1 : 0);
}

char32_t NextFolded(std::string_view Text, size_t& Index) {
  const unsigned char Byte = static_cast<unsigned char>(Text[Index]);
  // ASCII bytes skip UTF-8 decoding: only a to z change, by 32, so "q" and "Q" both give 'Q'.
  if (Byte < 0x80) {
    ++Index;
    return Byte >= 'a' && Byte <= 'z' ? Byte - 32 : Byte;
  }
  return UnicodeToUpper(Utf8Decode(Text, Index));
}

// Compares folded code points until one text ends; Consumed tells how far A got.
int CompareFolded(std::string_view A, std::string_view B, bool& BEnded) {
  size_t IndexA = 0, IndexB = 0;
  while (IndexA < A.size() && IndexB < B.size()) {
    const char32_t CodeA = NextFolded(A, IndexA);
    const char32_t CodeB = NextFolded(B, IndexB);
    if (CodeA != CodeB) return CodeA < CodeB ? -1 : 1;
  }
  // Reached only when neither text has a mismatch, because a mismatch returns at once and leaves
  // BEnded false.
  BEnded = IndexB >= B.size();
  if (IndexA < A.size()) return 1;
  return IndexB < B.size() ? -1 : 0;
}

}  // namespace

int EngineCompareText(std::string_view A, std::string_view B, bool CaseInsensitive) {
  // compare may return any magnitude, and Sign folds it to -1, 0 or 1.
  if (!CaseInsensitive) return Sign(A.compare(B));
  bool BEnded = false;
  return CompareFolded(A, B, BEnded);
}

bool EngineTextStartsWith(std::string_view Text, std::string_view Prefix, bool CaseInsensitive) {
  if (!CaseInsensitive) return Text.substr(0, Prefix.size()) == Prefix;
  bool PrefixEnded = false;
  const int Order = CompareFolded(Text, Prefix, PrefixEnded);
  // Text "Straße" with prefix "STR" matches three code points. The prefix runs out, so Order is 1
  // and PrefixEnded is true, which counts as a match.
  return Order == 0 || (Order > 0 && PrefixEnded);
}

int EngineCompareValues(const TFieldValue& A, const TFieldValue& B, bool CaseInsensitive) {
  if (A.IsString() && B.IsString()) return EngineCompareText(A.String(), B.String(), CaseInsensitive);
  return CompareFieldValues(A, B, CaseInsensitive);
}

int EngineCompareKeys(const TFieldValue* A, const TFieldValue* B, size_t Count, bool CaseInsensitive,
                      bool Descending) {
  for (size_t Index = 0; Index < Count; ++Index) {
    const int Order = EngineCompareValues(A[Index], B[Index], CaseInsensitive);
    // The first unequal column decides. For (1,"b") against (1,"a") the second column gives 1, and
    // Descending turns it into -1.
    if (Order != 0) return Descending ? -Order : Order;
  }
  return 0;
}
