// The rich edit's measurements and its paragraph and tab dialogs, run modally and driven by
// clicks and keys: what they show of the selection's paragraph, what OK applies, the fields that
// keep the dialog open, line-spacing editing, tab positions in order and the full list.
#include <gtest/gtest.h>

#include "kvcontrols/editors/combos/kvcombobox.h"
#include "kvcontrols/editors/common/kvintl.h"
#include "kvcontrols/editors/common/kvintlcaptions.h"
#include "kvcontrols/grid/kvrichedit.h"
#include "kvcontrols/grid/kvrichparagraphdialog.h"
#include "kvcontrols/grid/kvrichtabdialog.h"
#include "platform/forms/edits/edit.h"
#include "platform/forms/widgets/buttons.h"
#include "platform/forms/widgets/combobox.h"
#include "platform/forms/widgets/listbox.h"
#include "platform/user/input.h"
#include "tests/kvcontrols/richedit/kvrichtest.h"
#include "tests/platform/forms/widgets/widgettest.h"

namespace KvRichTest {
namespace {

using FormsTest::ClickAt;
using FormsTest::TIdleScript;

class KvRichDialogs : public TKvRichTest {
 protected:
  // The dialog of class T while it runs modally.
  template <class T>
  T* Open() {
    for (int Index = 0; Index < Screen->FormCount(); ++Index)
      if (auto* Dialog = dynamic_cast<T*>(Screen->Forms(Index)); Dialog && Dialog->Visible()) return Dialog;
    return nullptr;
  }
  // Runs the paragraph dialog; Steps act on it (one per idle moment), and the run must end.
  bool RunParagraph(std::vector<std::function<void(TkvRichParagraphDialog&)>> Steps) {
    return Run<TkvRichParagraphDialog>([this] { return RunParagraphDialog(Edit); }, std::move(Steps));
  }
  bool RunTabs(std::vector<std::function<void(TkvRichTabDialog&)>> Steps) {
    return Run<TkvRichTabDialog>([this] { return RunTabDialog(Edit); }, std::move(Steps));
  }
  template <class T>
  bool Run(std::function<bool()> Dialog, std::vector<std::function<void(T&)>> Steps) {
    std::vector<std::function<void()>> Script;
    for (auto& Step : Steps)
      Script.push_back([this, Step] {
        T* Form = Open<T>();
        ASSERT_NE(Form, nullptr);
        Step(*Form);
      });
    TIdleScript Idle(FClock.Get(), std::move(Script), [this] {
      if (T* Form = Open<T>()) Form->SetModalResult(mrAbort);
    });
    const bool Result = Dialog();
    EXPECT_TRUE(Idle.Finished());
    EXPECT_FALSE(Idle.Escaped()) << "the dialog did not close";
    return Result;
  }
  // Types into a field as a user would: the old text selected and replaced (the keys handled
  // before the next step). Typing takes a user a while, so a click after it is never taken for
  // the second half of a double click.
  void Type(TEdit* Field, const std::u32string& Text) {
    FClock->Advance(1000);
    Field->SetFocus();
    Field->SelectAll();
    if (Text.empty())
      InjectKeyStroke(VK_DELETE);
    else
      InjectText(Text);
    Pump();
  }
  PARAFORMAT2 Format() {
    PARAFORMAT2 Result{};
    Edit->GetParagraphFormat(Result);
    return Result;
  }
};

TEST_F(KvRichDialogs, MeasurementsConvertInBothUnits) {
  struct TCase {
    TkvMeasurementUnits Units;
    const char* Text;
    int32_t Twips;
  };
  // 1440 twips an inch; a centimetre is 1440 / 2.537 twips, truncated.
  const TCase ToTwips[] = {{muInches, "1''", 1440},     {muInches, "1", 1440},
                           {muInches, "-0.5 ''", -720}, {muCentimeters, "1 cm", 567},
                           {muCentimeters, "1", 567},   {muCentimeters, "2.537CM", 1440}};
  for (const auto& Case : ToTwips) {
    SCOPED_TRACE(Case.Text);
    Edit->SetMeasurementUnits(Case.Units);
    EXPECT_EQ(Edit->MeasureToTwips(Case.Text), Case.Twips);
  }
  Edit->SetMeasurementUnits(muInches);
  EXPECT_THROW(Edit->MeasureToTwips(" cm"), EConvertError);
  EXPECT_EQ(Edit->TwipsToMeasure(1440), 1.0);
  EXPECT_EQ(Edit->FormatMeasure(1.5), "1.5''");
  // Eighths of an inch, from a third of a step on; negative values snap the same way.
  EXPECT_EQ(Edit->FormatMeasureRounded(0, 0.04), "0''");
  EXPECT_EQ(Edit->FormatMeasureRounded(0, 0.05), "0.125''");
  EXPECT_EQ(Edit->FormatMeasureRounded(0, -0.5), "-0.5''");
  EXPECT_EQ(Edit->FormatMeasureRounded(100, 0.0867), "0.09''");
  // Steps finer than a thousandth are thousandths.
  EXPECT_EQ(Edit->FormatMeasureRounded(2000, 0.1234), "0.123''");
  Edit->SetMeasurementUnits(muCentimeters);
  EXPECT_EQ(Edit->TwipsToMeasure(1440), 2.54);
  EXPECT_EQ(Edit->FormatMeasure(2.54), "2.54 cm");
  EXPECT_EQ(Edit->FormatMeasureRounded(0, 1.26), "1.25 cm");
}

TEST_F(KvRichDialogs, AMeasurementIsANumberWithinTheLimits) {
  struct TCase {
    const char* Text;
    bool Valid;
  };
  // An empty field, or one holding only the unit, is no measurement: it could not be converted.
  const TCase Cases[] = {{"", false},       {"''", false},  {" cm", false},   {"1x", false},
                         {"abc", false},    {"22''", true}, {"-22", true},    {"22.01", false},
                         {"-22.01", false}, {"0", true},    {"1e400", false}, {"0.5 cm", true}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    EXPECT_EQ(Edit->IsMeasure(Case.Text, -31680, 31680), Case.Valid);
  }
}

TEST_F(KvRichDialogs, IndentsComeBackAsTyped) {
  struct TCase {
    const char* Name;
    std::u32string Left, FirstLine, Right;
    const char *ShownLeft, *ShownFirst, *ShownRight;
    int32_t Start, Offset, RightTwips;
  };
  const TCase Cases[] = {
      {"a hanging indent", U"1", U"-0.5", U"0.25", "1''", "-0.5''", "0.25''", 720, 720, 360},
      {"a first line indented further", U"0.5", U"0.25", U"0", "0.5''", "0.25''", "0''", 1080, -360, 0},
      // The first line further out than the left indent: the left indent stays as typed.
      {"a first line beyond the left indent", U"1", U"-2", U"0", "1''", "-2''", "0''", -1440, 2880, 0},
  };
  Edit->SetText("one paragraph");
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Select(0, 0);
    EXPECT_TRUE(RunParagraph({[&](TkvRichParagraphDialog& D) {
                                Type(D.LeftEdit, Case.Left);
                                Type(D.FirstLineEdit, Case.FirstLine);
                                Type(D.RightEdit, Case.Right);
                              },
                              [&](TkvRichParagraphDialog& D) { ClickAt(D.OKBtn, 5, 5); }}));
    EXPECT_EQ(Format().dxStartIndent, Case.Start);
    EXPECT_EQ(Format().dxOffset, Case.Offset);
    EXPECT_EQ(Format().dxRightIndent, Case.RightTwips);
    // Shown back as typed; Cancel applies nothing.
    EXPECT_FALSE(RunParagraph({[&](TkvRichParagraphDialog& D) {
      EXPECT_EQ(D.LeftEdit->Text(), Case.ShownLeft);
      EXPECT_EQ(D.FirstLineEdit->Text(), Case.ShownFirst);
      EXPECT_EQ(D.RightEdit->Text(), Case.ShownRight);
      Type(D.LeftEdit, U"3");
      ClickAt(D.CancelBtn, 5, 5);
    }}));
    EXPECT_EQ(Format().dxStartIndent, Case.Start);
  }
}

// Over two paragraphs of different formats OK used to give both the first one's alignment,
// indents and spacing although nothing had been changed. What the user leaves as shown stays as
// each paragraph had it; what the user changes applies to both.
TEST_F(KvRichDialogs, ParagraphsThatDifferKeepWhatWasNotChanged) {
  struct TParagraph {
    WORD Alignment;
    int32_t Start, Offset, Right, Before, After;
    BYTE Rule;
    int32_t Spacing;
  };
  auto With = [](TParagraph Paragraph, auto Change) {
    Change(Paragraph);
    return Paragraph;
  };
  // Left-aligned with no indent, and centred, indented 1'' left and 0.5'' right, spaced exactly
  // 0.25'', 240 twips before and 120 after.
  const char* const Formats =
      R"({\rtf1\ansi\pard\ql first\par\pard\qc\li1440\ri720\sb240\sa120\sl-360 second\par})";
  const TParagraph Plain{PFA_LEFT, 0, 0, 0, 0, 0, 0, 0};
  const TParagraph Centred{PFA_CENTER, 1440, 0, 720, 240, 120, 4, 360};
  // No indent, and indented 0.5'' with its first line 0.25'' further out.
  const char* const FirstLines = R"({\rtf1\ansi\pard first\par\pard\li720\fi-360 second\par})";
  const TParagraph Hanging{PFA_LEFT, 360, 360, 0, 0, 0, 0, 0};
  struct TCase {
    const char* Name;
    const char* Rtf;
    std::function<void(TkvRichParagraphDialog&)> Change;
    TParagraph First, Second;
  };
  const TCase Cases[] = {
      {"nothing changed", Formats, [](TkvRichParagraphDialog&) {}, Plain, Centred},
      {"the right indent", Formats, [this](TkvRichParagraphDialog& D) { Type(D.RightEdit, U"0.25"); },
       With(Plain, [](TParagraph& P) { P.Right = 360; }),
       With(Centred, [](TParagraph& P) { P.Right = 360; })},
      {"the alignment", Formats, [](TkvRichParagraphDialog& D) { D.AlignmentCombo->SetItemIndex(2); },
       With(Plain, [](TParagraph& P) { P.Alignment = PFA_RIGHT; }),
       With(Centred, [](TParagraph& P) { P.Alignment = PFA_RIGHT; })},
      // A hanging first line for both; each keeps its own left indent (0 and 1'').
      {"the first line", Formats, [this](TkvRichParagraphDialog& D) { Type(D.FirstLineEdit, U"-0.25"); },
       With(Plain,
            [](TParagraph& P) {
              P.Start = -360;
              P.Offset = 360;
            }),
       With(Centred,
            [](TParagraph& P) {
              P.Start = 1080;
              P.Offset = 360;
            })},
      {"the left indent", Formats, [this](TkvRichParagraphDialog& D) { Type(D.LeftEdit, U"0.5"); },
       With(Plain, [](TParagraph& P) { P.Start = 720; }),
       With(Centred, [](TParagraph& P) { P.Start = 720; })},
      {"the space before", Formats,
       [this](TkvRichParagraphDialog& D) { Type(D.BeforeParagraphEdit, U"0.1"); },
       With(Plain, [](TParagraph& P) { P.Before = 144; }),
       With(Centred, [](TParagraph& P) { P.Before = 144; })},
      {"the line spacing", Formats, [](TkvRichParagraphDialog& D) { D.LineSpacingComboBox->SetItemIndex(2); },
       With(Plain,
            [](TParagraph& P) {
              P.Rule = 5;
              P.Spacing = 40;
            }),
       With(Centred,
            [](TParagraph& P) {
              P.Rule = 5;
              P.Spacing = 40;
            })},
      // Paragraphs that differ in their first lines keep them when another field changes.
      {"first lines differ, nothing changed", FirstLines, [](TkvRichParagraphDialog&) {}, Plain, Hanging},
      {"first lines differ, the right indent", FirstLines,
       [this](TkvRichParagraphDialog& D) { Type(D.RightEdit, U"0.25"); },
       With(Plain, [](TParagraph& P) { P.Right = 360; }),
       With(Hanging, [](TParagraph& P) { P.Right = 360; })},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    LoadRtf(Case.Rtf);
    Select(0, 8);
    EXPECT_TRUE(RunParagraph({[&](TkvRichParagraphDialog& D) {
                                // The first paragraph's format is shown.
                                EXPECT_EQ(D.LeftEdit->Text(), "0''");
                                EXPECT_EQ(D.FirstLineEdit->Text(), "0''");
                                EXPECT_EQ(D.AlignmentCombo->ItemIndex(), 0);
                                Case.Change(D);
                              },
                              [&](TkvRichParagraphDialog& D) { ClickAt(D.OKBtn, 5, 5); }}));
    for (const auto& [Position, Expected] : {std::pair{0, Case.First}, std::pair{8, Case.Second}}) {
      SCOPED_TRACE(Position ? "second paragraph" : "first paragraph");
      Select(Position, 0);
      const PARAFORMAT2 Got = Format();
      EXPECT_EQ(Got.wAlignment, Expected.Alignment);
      EXPECT_EQ(Got.dxStartIndent, Expected.Start);
      EXPECT_EQ(Got.dxOffset, Expected.Offset);
      EXPECT_EQ(Got.dxRightIndent, Expected.Right);
      EXPECT_EQ(Got.dySpaceBefore, Expected.Before);
      EXPECT_EQ(Got.dySpaceAfter, Expected.After);
      EXPECT_EQ(Got.bLineSpacingRule, Expected.Rule);
      EXPECT_EQ(Got.dyLineSpacing, Expected.Spacing);
    }
  }
}

TEST_F(KvRichDialogs, AFieldThatIsNoMeasurementKeepsTheDialogOpen) {
  Edit->SetText("text");
  struct TCase {
    const char* Name;
    TEdit* TkvRichParagraphDialog::*Field;
    std::u32string Text;
  };
  const TCase Cases[] = {
      {"an empty left indent", &TkvRichParagraphDialog::LeftEdit, U""},
      {"only the unit", &TkvRichParagraphDialog::FirstLineEdit, U"''"},
      {"an empty spacing", &TkvRichParagraphDialog::AfterParagraphEdit, U""},
      {"too far", &TkvRichParagraphDialog::RightEdit, U"23"},
      {"no number at", &TkvRichParagraphDialog::WithinParagraphEdit, U"x"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const PARAFORMAT2 Before = Format();
    EXPECT_TRUE(RunParagraph({[&](TkvRichParagraphDialog& D) {
                                D.LineSpacingComboBox->SetItemIndex(4);
                                Type(D.*Case.Field, Case.Text);
                              },
                              [&](TkvRichParagraphDialog& D) { ClickAt(D.OKBtn, 5, 5); },
                              [&](TkvRichParagraphDialog& D) {
                                // Still open, the field in focus, nothing applied yet.
                                EXPECT_TRUE(D.Visible());
                                EXPECT_EQ(Screen->ActiveControl(), D.*Case.Field);
                                EXPECT_EQ(Format().dxStartIndent, Before.dxStartIndent);
                                Type(D.*Case.Field, U"0.5");
                              },
                              [&](TkvRichParagraphDialog& D) { ClickAt(D.OKBtn, 5, 5); }}));
  }
}

TEST_F(KvRichDialogs, LineSpacingFollowsTheRuleChosen) {
  Edit->SetText("text");
  auto Choose = [this](TkvRichParagraphDialog& D, int Index) {
    // Chosen by keys in the closed list, as a user does: each step is a choice of its own.
    D.LineSpacingComboBox->SetFocus();
    InjectKeyStroke(VK_END);
    InjectKeyStroke(VK_HOME);
    for (int Step = 0; Step < Index; ++Step) InjectKeyStroke(VK_DOWN);
    Pump();
  };
  struct TCase {
    TkvMeasurementUnits Units;
    int Index;
    const char* At;
  };
  const TCase Cases[] = {
      {muCentimeters, 4, "0.42 cm"}, {muInches, 3, "0.16''"}, {muInches, 5, "1"}, {muInches, 1, ""}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Index);
    Edit->SetMeasurementUnits(Case.Units);
    RunParagraph({[&](TkvRichParagraphDialog& D) {
      Choose(D, Case.Index);
      EXPECT_EQ(D.WithinParagraphEdit->Text(), Case.At);
      ClickAt(D.CancelBtn, 5, 5);
    }});
  }
  Edit->SetMeasurementUnits(muInches);
  // Typing a value for a rule that takes none makes it a multiple of lines; 1.5 lines apply.
  EXPECT_TRUE(RunParagraph({[&](TkvRichParagraphDialog& D) {
                              Choose(D, 0);
                              Type(D.WithinParagraphEdit, U"1.5");
                            },
                            [&](TkvRichParagraphDialog& D) {
                              EXPECT_EQ(D.LineSpacingComboBox->ItemIndex(), 5);
                              Type(D.BeforeParagraphEdit, U"0.25");
                              ClickAt(D.OKBtn, 5, 5);
                            }}));
  EXPECT_EQ(Format().bLineSpacingRule, 5);
  EXPECT_EQ(Format().dyLineSpacing, 30);
  EXPECT_EQ(Format().dySpaceBefore, 360);
  // Exactly a twelfth of an inch, shown back in hundredths.
  EXPECT_TRUE(RunParagraph({[&](TkvRichParagraphDialog& D) {
                              EXPECT_EQ(D.WithinParagraphEdit->Text(), "1.5");
                              EXPECT_EQ(D.BeforeParagraphEdit->Text(), "0.25''");
                              Choose(D, 4);
                              Type(D.WithinParagraphEdit, U"0.5");
                            },
                            [&](TkvRichParagraphDialog& D) { ClickAt(D.OKBtn, 5, 5); }}));
  EXPECT_EQ(Format().bLineSpacingRule, 4);
  EXPECT_EQ(Format().dyLineSpacing, 720);
  RunParagraph({[&](TkvRichParagraphDialog& D) {
    EXPECT_EQ(D.LineSpacingComboBox->ItemIndex(), 4);
    EXPECT_EQ(D.WithinParagraphEdit->Text(), "0.5''");
    ClickAt(D.CancelBtn, 5, 5);
  }});
}

TEST_F(KvRichDialogs, AlignmentsAndTheFirstWindowVersion) {
  Edit->SetText("text");
  const TkvRichEditParagraphDlg* Captions = kvGlobalIntl->RichEdit()->ParagraphDialog();
  Edit->SetEditorOptions(TkvRichEditOptions(Edit->EditorOptions()).Exclude(reoShowJustifyButton));
  RunParagraph({[&](TkvRichParagraphDialog& D) {
    EXPECT_EQ(D.AlignmentCombo->Items()->Count(), 3);
    EXPECT_EQ(D.Caption(), "Paragraph");
    EXPECT_EQ(D.LeftEdit->Hint(), Captions->LeftEditHint()) << "hints shown with the option";
    ClickAt(D.CancelBtn, 5, 5);
  }});
  // A justified paragraph while justification is not listed: no entry is chosen, and changing
  // an indent only must leave the alignment as it was (it used to become centred).
  LoadRtf(R"({\rtf1\ansi\pard\qj justified text\par})");
  Select(0, 0);
  EXPECT_TRUE(RunParagraph({[&](TkvRichParagraphDialog& D) {
                              EXPECT_EQ(D.AlignmentCombo->ItemIndex(), -1);
                              Type(D.LeftEdit, U"0.5");
                            },
                            [&](TkvRichParagraphDialog& D) { ClickAt(D.OKBtn, 5, 5); }}));
  EXPECT_EQ(Format().wAlignment, PFA_JUSTIFY);
  EXPECT_EQ(Format().dxStartIndent, 720);
  Edit->SetText("text");
  Edit->SetEditorOptions(TkvRichEditOptions(Edit->EditorOptions()).Include(reoShowJustifyButton));
  EXPECT_TRUE(RunParagraph({[&](TkvRichParagraphDialog& D) {
                              ASSERT_EQ(D.AlignmentCombo->Items()->Count(), 4);
                              D.AlignmentCombo->SetItemIndex(3);
                            },
                            [&](TkvRichParagraphDialog& D) { ClickAt(D.OKBtn, 5, 5); }}));
  EXPECT_EQ(Format().wAlignment, PFA_JUSTIFY);

  // The first version keeps no spacing: its fields are off and only indents and alignment apply.
  Edit->SetRichEditVersion(1);
  EXPECT_TRUE(RunParagraph({[&](TkvRichParagraphDialog& D) {
                              EXPECT_FALSE(D.BeforeParagraphEdit->Enabled());
                              EXPECT_EQ(D.BeforeParagraphEdit->Text(), "0");
                              EXPECT_FALSE(D.LineSpacingComboBox->Enabled());
                              EXPECT_EQ(D.LineSpacingComboBox->ItemIndex(), 0);
                              D.AlignmentCombo->SetItemIndex(2);
                              Type(D.LeftEdit, U"0.5");
                            },
                            [&](TkvRichParagraphDialog& D) { ClickAt(D.OKBtn, 5, 5); }}));
  Edit->SetRichEditVersion(2);
  EXPECT_EQ(Format().wAlignment, PFA_RIGHT);
  EXPECT_EQ(Format().dxStartIndent, 720);
}

// Escape or Enter in the open alignment list reached the dialog: Escape cancelled it, Enter
// pressed OK. They close the list only.
TEST_F(KvRichDialogs, EnterAndEscapeInAnOpenListCloseTheListOnly) {
  Edit->SetText("text");
  bool StillOpen[2] = {false, false};
  EXPECT_TRUE(RunParagraph({[&](TkvRichParagraphDialog& D) {
                              D.AlignmentCombo->SetFocus();
                              D.AlignmentCombo->DropDown();
                              ASSERT_TRUE(D.AlignmentCombo->IsDroppedDown());
                              InjectKeyStroke(VK_ESCAPE);
                            },
                            [&](TkvRichParagraphDialog& D) {
                              StillOpen[0] = D.Visible();
                              EXPECT_FALSE(D.AlignmentCombo->IsDroppedDown());
                              D.AlignmentCombo->SetItemIndex(0);
                              D.AlignmentCombo->DropDown();
                              InjectKeyStroke(VK_DOWN);
                              InjectKeyStroke(VK_RETURN);
                            },
                            [&](TkvRichParagraphDialog& D) {
                              StillOpen[1] = D.Visible();
                              EXPECT_FALSE(D.AlignmentCombo->IsDroppedDown());
                              EXPECT_EQ(D.AlignmentCombo->ItemIndex(), 1);
                              ClickAt(D.OKBtn, 5, 5);
                            }}));
  EXPECT_TRUE(StillOpen[0]) << "Escape";
  EXPECT_TRUE(StillOpen[1]) << "Enter";
}

TEST_F(KvRichDialogs, TabsAreListedInOrderOnce) {
  Edit->SetText("a\tb");
  EXPECT_TRUE(RunTabs({[&](TkvRichTabDialog& D) { Type(D.Edit1, U"2"); },
                       [&](TkvRichTabDialog& D) { ClickAt(D.Button1, 5, 5); },
                       // Enter in the field sets the position instead of closing the dialog.
                       [&](TkvRichTabDialog& D) { Type(D.Edit1, U"1"); },
                       [&](TkvRichTabDialog& D) { InjectKeyStroke(VK_RETURN); },
                       [&](TkvRichTabDialog& D) {
                         EXPECT_TRUE(D.Visible());
                         Type(D.Edit1, U"1.5");
                       },
                       [&](TkvRichTabDialog& D) { ClickAt(D.Button1, 5, 5); },
                       [&](TkvRichTabDialog& D) { Type(D.Edit1, U"1''"); },
                       [&](TkvRichTabDialog& D) { ClickAt(D.Button1, 5, 5); },
                       // Outside the page: ignored and left in the field.
                       [&](TkvRichTabDialog& D) {
                         EXPECT_EQ(D.Edit1->Text(), "") << "a position listed already is not listed again";
                         Type(D.Edit1, U"23");
                       },
                       [&](TkvRichTabDialog& D) { ClickAt(D.Button1, 5, 5); },
                       [&](TkvRichTabDialog& D) {
                         EXPECT_EQ(D.Edit1->Text(), "23");
                         EXPECT_EQ(D.ListBox1->Items()->Text(), "1''\n1.5''\n2''\n");
                         Type(D.Edit1, U"");
                       },
                       // Enter on the empty field closes with OK.
                       [&](TkvRichTabDialog& D) { InjectKeyStroke(VK_RETURN); }}));
  PARAFORMAT2 Tabs = Format();
  ASSERT_EQ(Tabs.cTabCount, 3);
  EXPECT_EQ(Tabs.rgxTabs[0], 1440);
  EXPECT_EQ(Tabs.rgxTabs[1], 2160);
  EXPECT_EQ(Tabs.rgxTabs[2], 2880);

  // Clear takes the selected entries, however many; a typed position goes in with OK.
  EXPECT_TRUE(RunTabs({[&](TkvRichTabDialog& D) {
                         EXPECT_EQ(D.ListBox1->Items()->Text(), "1''\n1.5''\n2''\n");
                         const RECT First = D.ListBox1->ItemRect(0), Last = D.ListBox1->ItemRect(2);
                         ClickAt(D.ListBox1, 5, First.top + 2);
                         InjectKey(VK_CONTROL, true);
                         ClickAt(D.ListBox1, 5, Last.top + 2);
                         InjectKey(VK_CONTROL, false);
                       },
                       [&](TkvRichTabDialog& D) {
                         EXPECT_EQ(D.ListBox1->SelCount(), 2);
                         ClickAt(D.Button2, 5, 5);
                       },
                       [&](TkvRichTabDialog& D) {
                         EXPECT_EQ(D.ListBox1->Items()->Text(), "1.5''\n");
                         Type(D.Edit1, U"0.5");
                       },
                       [&](TkvRichTabDialog& D) { ClickAt(D.OKButton, 5, 5); }}));
  Tabs = Format();
  ASSERT_EQ(Tabs.cTabCount, 2);
  EXPECT_EQ(Tabs.rgxTabs[0], 720);
  EXPECT_EQ(Tabs.rgxTabs[1], 2160);

  // A position OK cannot read keeps the dialog open; Clear All empties the list.
  EXPECT_TRUE(RunTabs({[&](TkvRichTabDialog& D) { Type(D.Edit1, U"x"); },
                       [&](TkvRichTabDialog& D) { ClickAt(D.OKButton, 5, 5); },
                       [&](TkvRichTabDialog& D) {
                         EXPECT_TRUE(D.Visible());
                         Type(D.Edit1, U"");
                         ClickAt(D.Button4, 5, 5);
                       },
                       [&](TkvRichTabDialog& D) { ClickAt(D.OKButton, 5, 5); }}));
  EXPECT_EQ(Format().cTabCount, 0);
}

// A position that read differently but came to a listed one's twip was listed beside it: the
// paragraph then had two stops at one place, and the dialog showed the same position twice the
// next time. It is taken as the one already there.
TEST_F(KvRichDialogs, PositionsOnTheSameTwipAreOneStop) {
  Edit->SetText("a\tb");
  struct TCase {
    TkvMeasurementUnits Units;
    const char32_t* First;
    const char32_t* Again;
    const char* Listed;
    int Twips;
  } Cases[] = {{muInches, U"1", U"1.0001", "1''\n", 1440},
               {muCentimeters, U"1", U"1.0005 cm", "1 cm\n", 567}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Listed);
    Edit->SetMeasurementUnits(Case.Units);
    EXPECT_TRUE(RunTabs({[&](TkvRichTabDialog& D) { ClickAt(D.Button4, 5, 5); },
                         [&](TkvRichTabDialog& D) { Type(D.Edit1, Case.First); },
                         [&](TkvRichTabDialog& D) { ClickAt(D.Button1, 5, 5); },
                         [&](TkvRichTabDialog& D) {
                           EXPECT_EQ(D.ListBox1->Items()->Text(), Case.Listed);
                           Type(D.Edit1, Case.Again);
                         },
                         [&](TkvRichTabDialog& D) { ClickAt(D.Button1, 5, 5); },
                         [&](TkvRichTabDialog& D) {
                           EXPECT_EQ(D.ListBox1->Items()->Text(), Case.Listed);
                           EXPECT_EQ(D.Edit1->Text(), "") << "held already, as a position typed again";
                           ClickAt(D.OKButton, 5, 5);
                         }}));
    const PARAFORMAT2 Tabs = Format();
    ASSERT_EQ(Tabs.cTabCount, 1);
    EXPECT_EQ(Tabs.rgxTabs[0], Case.Twips);
  }
}

TEST_F(KvRichDialogs, ParagraphsWithOtherTabsKeepThemUnlessTheListChanged) {
  // A stop at 0.5'', and stops at 1'' and 2''.
  const char* const Rtf = R"({\rtf1\ansi\pard\tx720 first\par\pard\tx1440\tx2880 second\par})";
  struct TCase {
    const char* Name;
    std::function<void(TkvRichTabDialog&)> Change;
    std::vector<int32_t> First, Second;
  };
  const TCase Cases[] = {
      {"nothing changed", [](TkvRichTabDialog&) {}, {720}, {1440, 2880}},
      {"a stop set", [this](TkvRichTabDialog& D) { Type(D.Edit1, U"1.5"); }, {720, 2160}, {720, 2160}},
      {"the list cleared", [this](TkvRichTabDialog& D) { ClickAt(D.Button4, 5, 5); }, {}, {}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    LoadRtf(Rtf);
    Select(0, 8);
    EXPECT_TRUE(RunTabs({[&](TkvRichTabDialog& D) {
                           // The first paragraph's stops are listed.
                           EXPECT_EQ(D.ListBox1->Items()->Text(), "0.5''\n");
                           Case.Change(D);
                         },
                         [&](TkvRichTabDialog& D) { ClickAt(D.OKButton, 5, 5); }}));
    for (const auto& [Position, Expected] : {std::pair{0, Case.First}, std::pair{8, Case.Second}}) {
      SCOPED_TRACE(Position ? "second paragraph" : "first paragraph");
      Select(Position, 0);
      const PARAFORMAT2 Got = Format();
      EXPECT_EQ(std::vector<int32_t>(Got.rgxTabs, Got.rgxTabs + Got.cTabCount), Expected);
    }
  }
}

TEST_F(KvRichDialogs, TheTabListHoldsWhatAParagraphCan) {
  Edit->SetText("text");
  EXPECT_TRUE(RunTabs({[&](TkvRichTabDialog& D) {
                         for (int Stop = 1; Stop <= 32; ++Stop)
                           D.ListBox1->Items()->Add(std::to_string(Stop * 0.5) + "''");
                         Type(D.Edit1, U"20");
                       },
                       [&](TkvRichTabDialog& D) { ClickAt(D.Button1, 5, 5); },
                       [&](TkvRichTabDialog& D) {
                         EXPECT_EQ(D.ListBox1->Count(), 32);
                         EXPECT_EQ(D.Edit1->Text(), "20") << "the position not taken stays typed";
                         EXPECT_EQ(Beeps, 1);
                         // OK with the position still typed keeps the dialog open on it, rather
                         // than dropping it without a word.
                         ClickAt(D.OKButton, 5, 5);
                       },
                       [&](TkvRichTabDialog& D) {
                         EXPECT_TRUE(D.Visible());
                         EXPECT_TRUE(D.Edit1->Focused());
                         EXPECT_EQ(D.Edit1->Text(), "20");
                         Type(D.Edit1, U"");
                         ClickAt(D.OKButton, 5, 5);
                       }}));
  EXPECT_EQ(Format().cTabCount, 32);
}

TEST_F(KvRichDialogs, ThePopupMenuOpensBothDialogs) {
  Edit->SetText("text");
  TPopupMenu* Menu = Edit->GetPopupMenu();
  Edit->PreparePopup(Menu);
  const TkvRichEditPopupMenuLabels* Labels = kvGlobalIntl->RichEdit()->PopupMenuLabels();
  auto Item = [&](const std::string& Caption) -> TMenuItem* {
    for (int Index = 0; Index < Menu->Items()->Count(); ++Index)
      if (Menu->Items()->Items(Index)->Caption() == Caption) return Menu->Items()->Items(Index);
    return nullptr;
  };
  ASSERT_NE(Item(Labels->ParagraphCaption()), nullptr);
  ASSERT_NE(Item(Labels->TabsCaption()), nullptr);
  bool SawParagraph = false, SawTabs = false;
  {
    TIdleScript Idle(FClock.Get(), {[&] {
                       auto* D = Open<TkvRichParagraphDialog>();
                       ASSERT_NE(D, nullptr);
                       SawParagraph = true;
                       Pump();
                       FormsTest::SaveWindowPng(D, "kvrich_paragraphdialog");
                       ClickAt(D->CancelBtn, 5, 5);
                     }},
                     [&] {});
    Item(Labels->ParagraphCaption())->Click();
  }
  {
    TIdleScript Idle(FClock.Get(), {[&] {
                       auto* D = Open<TkvRichTabDialog>();
                       ASSERT_NE(D, nullptr);
                       SawTabs = true;
                       D->ListBox1->Items()->Add("1''");
                       D->ListBox1->Items()->Add("2.5''");
                       D->ListBox1->SetSelected(1, true);
                       Pump();
                       FormsTest::SaveWindowPng(D, "kvrich_tabdialog");
                       ClickAt(D->Button3, 5, 5);
                     }},
                     [&] {});
    Item(Labels->TabsCaption())->Click();
  }
  EXPECT_TRUE(SawParagraph);
  EXPECT_TRUE(SawTabs);
  EXPECT_EQ(Format().cTabCount, 0) << "Cancel applies nothing";
}

}  // namespace
}  // namespace KvRichTest
