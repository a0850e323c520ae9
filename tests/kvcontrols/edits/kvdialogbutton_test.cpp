// The OK, Cancel and Help buttons of the library's dialogs: button class, size at two screen
// densities (integer arithmetic), captions, modal results and the glyph button's font.

#include <gtest/gtest.h>

#include "kvcontrols/editors/common/kvintl.h"
#include "platform/forms/core/form.h"
#include "platform/forms/widgets/buttons.h"
#include "tests/platform/forms/controltest.h"

namespace FormsTest {
namespace {

// Each test gets a fresh form with no owner, and the global intl object's glyph-button flag is
// saved here so that no test's setting reaches the next test.
class DialogButtonTest : public TFormsTest {
 protected:
  void SetUp() override {
    TFormsTest::SetUp();
    Form = new TForm(nullptr, 0);
    SavedBitmapped = kvGlobalIntl->OKCancelBitmapped();
  }
  // The global intl object and the screen density are shared state, so all three are reset here:
  // the saved flag, an empty dialog font style and 96 dpi.
  void TearDown() override {
    Form->Free();
    kvGlobalIntl->SetOKCancelBitmapped(SavedBitmapped);
    kvGlobalIntl->SetDialogFontStyle(TFontStyles{});
    Screen->SetPixelsPerInch(96);
    TFormsTest::TearDown();
  }
  TForm* Form = nullptr;
  bool SavedBitmapped = true;
};

TEST_F(DialogButtonTest, SizeByKindAndDensity) {
  struct TCase {
    const char* Name;
    bool Bitmapped;
    int PixelsPerInch;
    int Width, Height;
  };
  // Sizes scale by PixelsPerInch / 96 and drop the fraction. At 144 dpi the factor is 1.5, so 77
  // becomes 115.5 and is truncated to 115, while 24 becomes exactly 36.
  const TCase Cases[] = {
      {"plain, 96 dpi", false, 96, 77, 24},
      {"plain, 120 dpi: 96.25 and 30 truncated", false, 120, 96, 30},
      {"glyph, 96 dpi: taller for the glyph", true, 96, 77, 27},
      {"glyph, 120 dpi: 33.75 truncated", true, 120, 96, 33},
      {"plain, 144 dpi", false, 144, 115, 36},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    kvGlobalIntl->SetOKCancelBitmapped(Case.Bitmapped);
    Screen->SetPixelsPerInch(Case.PixelsPerInch);
    // Only bkOK is made here, so kind plays no part in size. Buttons pile up on Form across cases
    // and are freed with it in TearDown.
    TButton* Button = kvCreateDialogButton(Form, bkOK);
    EXPECT_EQ(Button->InheritsFrom("TBitBtn"), Case.Bitmapped);
    EXPECT_EQ(Button->Width(), Case.Width);
    EXPECT_EQ(Button->Height(), Case.Height);
    EXPECT_EQ(Button->Owner(), Form);
    EXPECT_EQ(Button->Parent(), Form);
    EXPECT_FALSE(Button->Visible()) << "the dialog shows it once placed";
  }
}

TEST_F(DialogButtonTest, CaptionsResultsAndFont) {
  struct TCase {
    const char* Name;
    TBitBtnKind Kind;
    const char* Caption;
    TModalResult Result;
    bool Cancel;
  };
  const TCase Cases[] = {
      {"OK", bkOK, "&OK", mrOk, false},
      {"Cancel closes on Escape", bkCancel, "Cancel", mrCancel, true},
      {"Help", bkHelp, "Help", mrNone, false},
  };
  // Bold is set once before both loops, but only glyph buttons are checked for it.
  kvGlobalIntl->SetDialogFontStyle(TFontStyles{fsBold});
  for (bool Bitmapped : {false, true}) {
    kvGlobalIntl->SetOKCancelBitmapped(Bitmapped);
    for (const TCase& Case : Cases) {
      SCOPED_TRACE(std::string(Case.Name) + (Bitmapped ? ", glyph" : ", plain"));
      TButton* Button = kvCreateDialogButton(Form, Case.Kind);
      EXPECT_EQ(Button->Caption(), Case.Caption);
      EXPECT_EQ(Button->ModalResult(), Case.Result);
      EXPECT_EQ(Button->Cancel(), Case.Cancel);
      // The cast succeeds only for glyph buttons, so the plain pass checks caption, result and
      // Cancel only.
      if (auto* Glyph = dynamic_cast<TBitBtn*>(Button)) {
        EXPECT_EQ(Glyph->Kind(), Case.Kind);
        EXPECT_EQ(Glyph->Margin(), 2);
        EXPECT_EQ(Glyph->Spacing(), -1);
        EXPECT_EQ(Glyph->NumGlyphs(), 2);
        EXPECT_EQ(Glyph->Font()->Height(), -11);
        EXPECT_EQ(Glyph->Font()->Style(), TFontStyles{fsBold}) << "the library's dialog font style";
      }
    }
  }
}

TEST_F(DialogButtonTest, DialogFontStyleGoesToTheGlobalSettings) {
  TkvIntl Local(nullptr);
  Local.SetDialogFontStyle(TFontStyles{fsItalic, fsUnderline});
  Local.CopyToGlobal();
  // The parentheses keep the braced list's comma from splitting the macro's arguments.
  EXPECT_EQ(kvGlobalIntl->DialogFontStyle(), (TFontStyles{fsItalic, fsUnderline}));
}

}  // namespace
}  // namespace FormsTest
