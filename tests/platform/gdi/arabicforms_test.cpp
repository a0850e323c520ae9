// Arabic letters in the forms their neighbours give them, for text drawn character by character.
#include "platform/gdi/arabicforms.h"

#include <gtest/gtest.h>

namespace {

// Each case converts a copy of the stored text in place and compares it with the expected shapes.
// A letter's form follows from whether its neighbours join it: marks and tatweel keep the join,
// while blanks, digits and hamza break it. Hebrew and Latin come back unchanged.
TEST(ArabicForms, EachLetterTakesTheFormItsNeighboursGiveIt) {
  const struct {
    const char* Name;
    std::u32string Stored;
    // Expected result, the same length as Stored in every case; for example U+0628 U+0628 becomes
    // initial U+FE91 then final U+FE90.
    std::u32string Shown;
  } Cases[] = {
      {"beh beh: initial then final", U"\u0628\u0628", U"\uFE91\uFE90"},
      {"beh alone", U"\u0628", U"\uFE8F"},
      {"beh alef beh: alef joins only the letter before it", U"\u0628\u0627\u0628", U"\uFE91\uFE8E\uFE8F"},
      {"three behs: the middle one medial", U"\u0628\u0628\u0628", U"\uFE91\uFE92\uFE90"},
      {"a word after a blank starts again", U"\u0644\u0627 \u0645\u0646", U"\uFEDF\uFE8E \uFEE3\uFEE6"},
      {"a mark between letters keeps them joined", U"\u0628\u064E\u0628", U"\uFE91\u064E\uFE90"},
      {"tatweel joins both sides and keeps its own code", U"\u0628\u0640\u0628", U"\uFE91\u0640\uFE90"},
      {"hamza joins neither side", U"\u0628\u0621\u0628", U"\uFE8F\uFE80\uFE8F"},
      {"Persian letters: peh gaf farsi yeh", U"\u067E\u06AF\u06CC", U"\uFB58\uFB95\uFBFD"},
      {"Hebrew and Latin as stored", U"\u05D0\u05D1 ab", U"\u05D0\u05D1 ab"},
      {"a digit breaks the join",
       U"\u0628"
       U"1\u0628",
       U"\uFE8F"
       U"1\uFE8F"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // The conversion works in place, so it runs on a copy and Cases can stay const.
    std::u32string Text = Case.Stored;
    ToArabicPresentationForms(Text);
    EXPECT_EQ(Text, Case.Shown);
  }
}

}  // namespace
