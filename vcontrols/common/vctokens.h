#pragma once
// Small text and token tools of the visual control library, over strings and string lists.
// Positions in texts are 1-based byte positions, as the runtime library's Pos and Copy count.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/gdi/colors.h"

class TStrings;

// Spaces and tabs, in place.
void TrimLeftBlanks(std::string& Text);
void TrimRightBlanks(std::string& Text);
void TrimBlanks(std::string& Text);
// The text from position From up to before position To; To = 0 means to the end.
std::string CopyRange(const std::string& Text, int32_t From, int32_t To);
// The first position of Sub at or after Start, 0 when none.
int32_t PosFrom(const std::string& Sub, const std::string& Text, int32_t Start);
// The position of the (N + 1)-th occurrence of Sub (overlapping occurrences count).
int32_t NthPos(const std::string& Sub, const std::string& Text, int32_t N);
// 0 for an empty text, else 1 + the number of positions where Separator starts.
int32_t CountTokens(const std::string& Text, const std::string& Separator);
// The Index-th (0-based) piece between separators; empty past the last.
std::string GetToken(const std::string& Text, const std::string& Separator, int32_t Index);
// The index of the first piece equal to Token, -1 when none.
int32_t TokenIndex(const std::string& Text, const std::string& Separator, const std::string& Token);
// Every non-overlapping occurrence, left to right.
std::string ReplaceAll(const std::string& Text, const std::string& Find, const std::string& Replacement);
// "&&" becomes "&", any other "&" is dropped.
std::string StripAccelerators(const std::string& Caption);

// Flags of GetNextToken.
constexpr int32_t gtSkipBlanks = 1;     // skip spaces and tabs first
constexpr int32_t gtQuoted = 2;         // a token starting with '"' runs to the closing quote
constexpr int32_t gtStripQuotes = 4;    // and loses its quotes
constexpr int32_t gtBlanksInToken = 8;  // blanks do not end a token
// The next token of Text from Position (1-based, advanced past the token). Characters in
// Delimiters end a token; a token has at least one character, so a delimiter standing alone is
// a token of its own; after a one-character token the position also passes the character that
// ended it.
std::string GetNextToken(const std::string& Text, int32_t& Position, int32_t Flags,
                         std::string_view Delimiters);

std::string GetListString(const TStrings& List, int32_t Index);
// The part before "=" of the entry (empty for index -1), and the part after the first "=",
// trimmed of blanks (the whole entry, trimmed, when it has no "=").
std::string GetNameAt(const TStrings& List, int32_t Index);
std::string GetValueAt(const TStrings& List, int32_t Index);
// The value as a hexadecimal colour number.
TColor GetColorValueAt(const TStrings& List, int32_t Index);
int32_t IndexOfValue(const std::string& Value, const TStrings& List);
// Names compare without regard to case.
int32_t IndexOfName(const std::string& Name, const TStrings& List);

using TvcStringGetter = std::function<std::string(const TStrings& List, int32_t Index)>;
using TvcStringCompare = std::function<int(const std::string& A, const std::string& B)>;
// Quicksort of entries Low ... High in place by Compare(Getter(i), Getter(j)); the texts move,
// the objects attached to entries stay where they are.
void SortStrings(TStrings& List, int32_t Low, int32_t High, const TvcStringGetter& Getter,
                 const TvcStringCompare& Compare);
