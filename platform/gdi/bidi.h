#pragma once
// Direction of mixed left-to-right and right-to-left text, in the simple form a line of text
// needs (a rich-text line, a line a control draws): every character gets an embedding level (even: left to
// right, odd: right to left) from its strong direction, and the pieces of a line are put in visual order by
// reversing, from the highest level down to the lowest odd one, every run of pieces at or above that level.
//
// Letters of Hebrew, Arabic and the scripts written like them are right to left; other letters
// left to right. Digits keep their own order inside right-to-left text (they sit one level above
// it). Blanks and punctuation take the direction of the strong characters around them when both
// sides agree, else the paragraph's, and blanks at the end of a line take the paragraph's.
// A paragraph is right to left when asked, or when its first strong character is. A number keeps
// its separators ("2.50", "12:30", "15/12/2026") and signs ("50%", "$3") with it, and a pair of
// brackets takes the direction of what it holds, so both brackets stand on the same side.

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

bool IsRightToLeftChar(char32_t Code);
// The paragraph's level (0 or 1): 1 when Forced, else by its first strong character.
uint8_t BidiParagraphLevel(std::u32string_view Text, bool Forced);
// One level per character of Text.
void BidiLevels(std::u32string_view Text, uint8_t ParagraphLevel, std::vector<uint8_t>& Levels);
// The character a right-to-left level shows in place of Code: a bracket or another paired sign
// facing the other way; Code itself when it has no mirror.
char32_t BidiMirrored(char32_t Code);
// The stretches of x, from the left, that the characters From..To of Text cover once the text is
// shown in visual order at the paragraph level; Advances[i] is character i's width from x 0.
// Stretches that touch are one. Text with no right-to-left letter gives the one stretch in order.
std::vector<std::pair<int, int>> BidiSelectionSpans(std::u32string_view Text,
                                                    const std::vector<int>& Advances, size_t From, size_t To,
                                                    uint8_t ParagraphLevel);
// Where a caret at boundary Position (0 to the text's length) is shown, in x from the left: beside
// the character before it, on the side that character is read towards (its left when it reads
// from the right); at the start, on the first character's starting side.
int BidiCaretX(std::u32string_view Text, const std::vector<int>& Advances, size_t Position,
               uint8_t ParagraphLevel);
// The boundary a click at X (from the left) is nearest: the half of the character it lands in
// decides, and the boundary is before or after it in the direction the character reads.
size_t BidiPositionAtX(std::u32string_view Text, const std::vector<int>& Advances, int X,
                       uint8_t ParagraphLevel);
// The visual order of pieces with the given levels: Order[i] is the logical index of the i-th
// piece from the left.
std::vector<int> BidiVisualOrder(const std::vector<uint8_t>& Levels);
