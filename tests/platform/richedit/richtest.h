#pragma once
// Shared by the rich-text tests: a readable dump of a document (paragraph formats, runs with
// their character formats, text), so a failing comparison shows where two documents differ.

#include <string>

#include "platform/richedit/richdocument.h"

namespace RichTest {

// One line per paragraph: "[format] text" with "<format>" before each run.
std::string Dump(const TRichDocument& Document);
std::string DescribeCharFormat(const TRichCharFormat& Format);
std::string DescribeParaFormat(const TRichParaFormat& Format);
// A document read from rich text (the test fails when it is not rich text).
TRichDocument FromRtf(const std::string& Rtf, const TRichCharFormat& Default = TRichCharFormat());

}  // namespace RichTest
