#pragma once
// Writes a document (or a piece) as rich text (RTF) that the reader gives back unchanged: a
// font table and a colour table of what the text uses, then the paragraphs, each opened by
// "\pard" and its format where that changed, and the text in runs whose character format is
// written as the change from the run before ("\b", "\b0", "\f1", "\fs24", "\cf2",
// "\highlight3"...). Paragraphs end with "\par" except the last, which the reader takes as the
// open end. Characters outside ASCII are written as "\uN?", so the output is 7-bit.

#include <string>

#include "platform/richedit/richdocument.h"

std::string WriteRtf(const TRichDocument& Document);
