#pragma once
// The one-sentence hints of the option tables' rows, by row key. Both tables share the table: a
// key that both hold (the image-effect rows) has one sentence for both.

#include <string>

// The hint of the row with that key, compared exactly (case and blanks count); "" for a row
// without one (the hidden groups' rows).
std::string GetOptionHint(const std::string& Key);
