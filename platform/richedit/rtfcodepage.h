#pragma once
// The 8-bit (and double-byte) code pages rich text names for its bytes: the document's ANSI code
// page and the one of each font's character set. Windows-1252 is decoded here; the others go
// through the C library's converters. A byte a code page does not define is dropped.

#include <cstdint>
#include <string>
#include <string_view>

// The code page of a font character set (ANSI_CHARSET 0 and DEFAULT_CHARSET 1: 0, meaning "the
// document's"); 42 for the symbol character set, whose bytes map to U+F000 + byte.
int CodePageOfCharset(int Charset);
// Whether Bytes, read from its start in CodePage, ends with the first byte of a double-byte
// letter whose second byte has not come yet (never in a single-byte code page).
bool EndsInLeadByte(int CodePage, std::string_view Bytes);
// Appends the characters of Bytes in CodePage to Text.
void DecodeCodePage(int CodePage, std::string_view Bytes, std::u32string& Text);
