#pragma once
// Reads rich text (RTF) into a document: text with its fonts, sizes, colours, back colours
// ("\highlight"), bold, italic, underline, strike-out, protection and raised or lowered text;
// paragraphs with alignment, indents, spacing, line spacing, tab stops, bullets and direction;
// line breaks, tabs, special characters, "\'hh" bytes in the code page of the font's character
// set, and "\u" characters.
//
// The reader is lenient, because stored documents come from many writers and may be damaged: an
// unknown control word is ignored, an unknown "{\*...}" group and the groups that hold no text
// of ours (style sheets, document information, pictures, objects, headers) are skipped, the
// document ends at the "}" that closes its first group (anything after it is ignored), and input
// that ends early (a cut stream, a missing "}") keeps what was read up to there. Nothing is
// invented: only text that stands in the input is taken.
//
// The result is a piece (see richdocument.h): its last paragraph is the text after the last
// "\par", open, with the paragraph format in force at the end.

#include <string_view>

#include "platform/richedit/richdocument.h"

// Whether the bytes begin like rich text ("{\rtf", blanks before it allowed).
bool LooksLikeRtf(std::string_view Input);

// Reads Input; characters take Default where the text does not say otherwise. False (and an
// empty piece) when Input is not rich text at all.
bool ReadRtf(std::string_view Input, const TRichCharFormat& Default, TRichDocument& Piece);
