// The memo dialog: its own Lines or a field edited in a modal window and written back only when
// confirmed, the question on closing after a change, the read-only dialog, placement and user
// buttons; and the grid opening it for a memo cell by F2 and by a double click.

#include "kvcontrols/grid/kvmemodialog.h"

#include <gtest/gtest.h>

#include "kvcontrols/editors/common/kvintl.h"
#include "kvcontrols/editors/common/kvintlcaptions.h"
#include "kvcontrols/grid/kvmemodlg.h"
#include "platform/db/dbconsts.h"
#include "platform/forms/core/screen.h"
#include "platform/forms/edits/memo.h"
#include "platform/forms/widgets/buttons.h"
#include "platform/forms/widgets/panel.h"
#include "platform/user/input.h"
#include "tests/kvcontrols/grid/gridtest.h"
#include "tests/platform/forms/widgets/widgettest.h"

namespace FormsTest {
namespace {

class MemoDialogTest : public TGridTest {
 protected:
  void SetUp() override {
    TGridTest::SetUp();
    Dialog = new TkvMemoDialog(Form);
  }
  // A data set of notes (a title and a memo body) behind Source.
  TMemoryDataSet* MakeNotes() {
    auto* Notes = new TMemoryDataSet(Form);
    Notes->FieldDefs()->Add("Title", ftString, 10);
    Notes->FieldDefs()->Add("Body", ftMemo);
    Notes->Open();
    Notes->AppendRecord({"One", "first line\nsecond line"});
    Notes->AppendRecord({"Two", "other"});
    Notes->First();
    Source->SetDataSet(Notes);
    return Notes;
  }
  // Runs the dialog with Steps done one per idle moment inside it; the window as it ran is kept.
  bool Run(std::vector<std::function<void()>> Steps) {
    Dialog->OnInitDialog = TkvOnInitMemoDlgEvent([this](TkvMemoDlg* Shown) { Window = Shown; });
    TIdleScript Script(FClock.Get(), std::move(Steps), [this] {
      if (Window) Window->SetModalResult(mrAbort);
    });
    const bool Result = Dialog->Execute();
    EXPECT_TRUE(Script.Finished());
    EXPECT_FALSE(Script.Escaped());
    return Result;
  }
  void Chord(int Key, bool Ctrl) {
    if (Ctrl) InjectKey(VK_CONTROL, true);
    InjectKeyStroke(Key);
    if (Ctrl) InjectKey(VK_CONTROL, false);
  }

  TkvMemoDialog* Dialog = nullptr;
  TkvMemoDlg* Window = nullptr;
};

TEST_F(MemoDialogTest, LinesAreWrittenBackOnlyWhenConfirmed) {
  Dialog->Lines()->Add("one");
  Dialog->Lines()->Add("two");
  Dialog->SetCaption("Notes");
  bool OkEnabledAtFirst = true, OkEnabledAfterTyping = false;
  EXPECT_TRUE(Run({[&] {
                     EXPECT_EQ(Window->Memo->Text(), "one\r\ntwo\r\n");
                     EXPECT_EQ(Window->Caption(), "Notes");
                     EXPECT_TRUE(Window->Memo->WordWrap());
                     EXPECT_EQ(Window->BorderStyle(), bsSizeable);
                     OkEnabledAtFirst = Window->OKBtn->Enabled();
                     Chord(VK_END, true);
                     InjectText(U"three");
                   },
                   [&] {
                     OkEnabledAfterTyping = Window->OKBtn->Enabled();
                     ClickAt(Window->OKBtn, 5, 5);
                   }}));
  EXPECT_FALSE(OkEnabledAtFirst) << "OK waits for a change";
  EXPECT_TRUE(OkEnabledAfterTyping);
  ASSERT_EQ(Dialog->Lines()->Count(), 3);
  EXPECT_EQ(Dialog->Lines()->Strings(2), "three");
  EXPECT_EQ(Dialog->MemoDlg(), nullptr) << "the window is gone";

  // Escape after a change asks; No keeps the window and its text, Yes closes without writing.
  Answers = {mrNo, mrYes};
  Boxes.clear();
  std::string KeptText;
  EXPECT_FALSE(Run({[&] { InjectText(U"junk"); }, [&] { InjectKeyStroke(VK_ESCAPE); },
                    [&] {
                      KeptText = Window->Memo->Text();
                      InjectKeyStroke(VK_ESCAPE);
                    }}));
  ASSERT_EQ(Boxes.size(), 2u);
  EXPECT_EQ(Boxes[0].Text, kvGlobalIntl->UserMessages()->MemoChangesWarning());
  EXPECT_NE(KeptText.find("junk"), std::string::npos);
  EXPECT_EQ(Dialog->Lines()->Count(), 3);
  EXPECT_EQ(Dialog->Lines()->Text(), "one\ntwo\nthree\n");
}

TEST_F(MemoDialogTest, AFieldIsEditedAndItsRecordIsNotPosted) {
  TMemoryDataSet* Notes = MakeNotes();
  Dialog->SetDataSource(Source);
  Dialog->SetDataField("Body");
  int Closes = 0;
  Dialog->OnCloseDialog = TkvOnInitMemoDlgEvent([&](TkvMemoDlg*) { ++Closes; });
  // Unchanged and confirmed with Ctrl+Enter: the text goes back as it was, bytes and all.
  EXPECT_TRUE(Run({[&] {
    EXPECT_EQ(Window->Memo->Lines()->Count(), 2);
    Chord(VK_RETURN, true);
  }}));
  EXPECT_EQ(Notes->State(), dsEdit);
  EXPECT_EQ(Notes->FieldByName("Body")->AsString(), "first line\nsecond line");
  Notes->Cancel();
  // Changed and confirmed with F2.
  EXPECT_TRUE(Run({[&] { InjectText(U">"); }, [&] { InjectKeyStroke(VK_F2); }}));
  EXPECT_EQ(Notes->FieldByName("Body")->AsString(), ">first line\nsecond line");
  EXPECT_EQ(Notes->State(), dsEdit);
  EXPECT_EQ(Closes, 2);
  Notes->Post();

  // A field the data set lacks raises before any window shows.
  Dialog->SetDataField("Nope");
  EXPECT_THROW(Dialog->Execute(), EDatabaseError);
  EXPECT_EQ(Closes, 2);
}

// A memo may hold any bytes, a NUL among them: confirmed unchanged, it goes back whole.
TEST_F(MemoDialogTest, AMemoHoldingANulComesBackWhole) {
  TMemoryDataSet* Notes = MakeNotes();
  const std::string Stored("before\0after\r\nnext", 18);
  Notes->Edit();
  Notes->FieldByName("Body")->SetAsString(Stored);
  Notes->Post();
  Dialog->SetDataSource(Source);
  Dialog->SetDataField("Body");
  std::string Shown;
  EXPECT_TRUE(Run({[&] {
    Shown = Window->Memo->Text();
    Chord(VK_RETURN, true);
  }}));
  EXPECT_EQ(Shown, Stored);
  EXPECT_EQ(Notes->FieldByName("Body")->AsString(), Stored);
  Notes->Cancel();
}

// A text field holds so many characters: the memo took any length, and what the field could not
// hold was cut off without a word once the user confirmed. The memo now takes no more than the
// field holds, as the grid's own cell editor does.
TEST_F(MemoDialogTest, TypingStopsWhereTheTextFieldIsFull) {
  TMemoryDataSet* Notes = MakeNotes();
  Dialog->SetDataSource(Source);
  Dialog->SetDataField("Title");  // ten characters
  std::string Shown;
  EXPECT_TRUE(Run({[&] {
                     Chord(VK_END, true);
                     InjectText(U" and \u00e9n more");
                   },
                   [&] {
                     Shown = Window->Memo->Text();
                     Chord(VK_RETURN, true);
                   }}));
  EXPECT_EQ(Shown, "One and \u00e9n") << "what the user sees is what the field keeps";
  EXPECT_EQ(Notes->FieldByName("Title")->AsString(), "One and \u00e9n");
  Notes->Cancel();
}

// A field that cannot take a value (read-only, or on a data set that cannot be changed) showed
// an editable memo: what the user typed was lost to an error once confirmed. It shows read-only.
TEST_F(MemoDialogTest, AFieldThatCannotBeChangedIsShownReadOnly) {
  TMemoryDataSet* Notes = MakeNotes();
  Dialog->SetDataSource(Source);
  for (const char* Name : {"Title", "Body"}) {
    SCOPED_TRACE(Name);
    Notes->FieldByName(Name)->SetReadOnly(true);
    Dialog->SetDataField(Name);
    const std::string Before = Notes->FieldByName(Name)->AsString();
    bool ReadOnly = false, CancelShown = true;
    EXPECT_NO_THROW(EXPECT_TRUE(Run({[&] {
                                       ReadOnly = Window->Memo->ReadOnly();
                                       CancelShown = Window->CancelBtn->Visible();
                                       InjectText(U"x");
                                     },
                                     [&] { Chord(VK_RETURN, true); }})));
    EXPECT_TRUE(ReadOnly);
    EXPECT_FALSE(CancelShown);
    EXPECT_EQ(Notes->FieldByName(Name)->AsString(), Before);
    EXPECT_EQ(Notes->State(), dsBrowse);
    Notes->FieldByName(Name)->SetReadOnly(false);
  }
}

TEST_F(MemoDialogTest, ViewOnlyShowsOKAloneAndWritesNothing) {
  Dialog->Lines()->Add("look only");
  Dialog->SetMemoAttributes(Dialog->MemoAttributes() + mViewOnly);
  int OkLeft = 0, Expected = 0;
  bool CancelShown = true, ReadOnly = false;
  EXPECT_TRUE(Run({[&] {
                     CancelShown = Window->CancelBtn->Visible();
                     ReadOnly = Window->Memo->ReadOnly();
                     OkLeft = Window->OKBtn->Left();
                     Expected =
                         Window->Memo->Width() / 2 + Window->Memo->Left() - Window->CancelBtn->Width() / 2;
                     EXPECT_TRUE(Window->OKBtn->Enabled());
                     InjectText(U"x");
                   },
                   [&] { ClickAt(Window->OKBtn, 5, 5); }}));
  EXPECT_FALSE(CancelShown);
  EXPECT_TRUE(ReadOnly);
  EXPECT_EQ(OkLeft, Expected) << "OK is centred under the memo";
  EXPECT_EQ(Dialog->Lines()->Text(), "look only\n");
}

TEST_F(MemoDialogTest, PlacementAndUserButtons) {
  struct TCase {
    const char* Name;
    int Left, Top;
    std::string Caption1, Caption2;
    RECT Expected;  // left, top, width, height of the window (-1: centred)
  };
  const TCase Cases[] = {
      {"both 0: the size, centred", 0, 0, "", "", {-1, -1, 561, 396}},
      {"left 10: all four", 10, 0, "", "", {10, 0, 561, 396}},
      {"a negative left keeps the window's own size", -1, 0, "", "", {-1, -1, 561, 395}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Dialog->SetDlgLeft(Case.Left);
    Dialog->SetDlgTop(Case.Top);
    RECT Bounds{};
    Run({[&] {
      Bounds = Window->BoundsRect();
      Window->SetModalResult(mrCancel);
    }});
    EXPECT_EQ(Bounds.right - Bounds.left, Case.Expected.right);
    EXPECT_EQ(Bounds.bottom - Bounds.top, Case.Expected.bottom);
    if (Case.Expected.left >= 0) {
      EXPECT_EQ(Bounds.left, Case.Expected.left);
    } else {
      EXPECT_NEAR((Bounds.left + Bounds.right) / 2, Screen->Width() / 2, 1);
    }
  }

  // Only the second user button: it sits at 15, the panel ends 10 pixels after it, and a click
  // reaches the handler with the window and its memo while the window stays.
  Dialog->SetDlgLeft(0);
  Dialog->SetUserButton2Caption("Stamp");
  int Clicks = 0;
  Dialog->OnUserButton2Click = TkvMemoUserButtonEvent([&](TkvMemoDlg* Shown, TMemo* Memo) {
    EXPECT_EQ(Shown, Window);
    Memo->SetSelText("stamped ");
    ++Clicks;
  });
  EXPECT_TRUE(Run({[&] {
                     EXPECT_TRUE(Window->UserButtonPanel->Visible());
                     EXPECT_FALSE(Window->UserButton1->Visible());
                     EXPECT_EQ(Window->UserButton2->Left(), 15);
                     EXPECT_EQ(Window->UserButtonPanel->Width(), 15 + Window->UserButton2->Width() + 10);
                     EXPECT_EQ(Window->UserButtonPanel->Top(),
                               Window->Memo->Top() + Window->Memo->Height() + 2);
                     ClickAt(Window->UserButton2, 5, 5);
                   },
                   [&] {
                     EXPECT_TRUE(Window->Visible());
                     SaveWindowPng(Window, "kvmemodialog");
                     Window->Memo->SetFocus();
                     Chord(VK_RETURN, true);
                   }}));
  EXPECT_EQ(Clicks, 1);
  EXPECT_EQ(Dialog->Lines()->Text(), "stamped \n");
}

// A size of nothing left a modal window of no size that could be neither seen nor closed; one
// beyond the screen (or a position past it) ran out of memory making the window, or put it out of
// reach. The window keeps its own size for the one and stays on the screen for the others.
TEST_F(MemoDialogTest, ASizeOfNothingOrBeyondTheScreenStillShowsTheWindowOnIt) {
  Dialog->Lines()->Add("x");
  const int ScreenWidth = Screen->Width(), ScreenHeight = Screen->Height();
  struct TCase {
    int Left, Top, Width, Height;
    int ExpectedWidth, ExpectedHeight;
  };
  const TCase Cases[] = {
      {0, 0, 0, 0, 561, 395},
      {10, 0, -50, 300, 561, 300},
      {0, 0, 100000, 2147483647, ScreenWidth, ScreenHeight},
      {2147483647, 2147483647, 200, 150, 200, 150},
      {10, 20, 200, 150, 200, 150},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::to_string(Case.Left) + "," + std::to_string(Case.Top) + " " +
                 std::to_string(Case.Width) + "x" + std::to_string(Case.Height));
    Dialog->SetDlgLeft(Case.Left);
    Dialog->SetDlgTop(Case.Top);
    Dialog->SetDlgWidth(Case.Width);
    Dialog->SetDlgHeight(Case.Height);
    RECT Shown{};
    EXPECT_TRUE(Run({[&] {
      Shown = RECT{Window->Left(), Window->Top(), Window->Left() + Window->Width(),
                   Window->Top() + Window->Height()};
      Chord(VK_RETURN, true);
    }}));
    EXPECT_EQ(Shown.right - Shown.left, Case.ExpectedWidth);
    EXPECT_EQ(Shown.bottom - Shown.top, Case.ExpectedHeight);
    EXPECT_GE(Shown.left, 0);
    EXPECT_GE(Shown.top, 0);
    EXPECT_LE(Shown.right, ScreenWidth);
    EXPECT_LE(Shown.bottom, ScreenHeight);
    if (Case.Left == 10) EXPECT_EQ(Shown.left, 10) << "a position on the screen is kept";
  }
}

TEST_F(MemoDialogTest, TheGridOpensItForAMemoCell) {
  TMemoryDataSet* Notes = MakeNotes();
  TkvDBGrid* Grid = MakeGrid(400, 150);
  Notes->FieldByName("Body")->SetDisplayLabel("Long~text");
  Grid->SetFocus();
  Grid->MoveToColumn(1);
  Pump();
  std::string Caption, Field;
  TkvMemoAttributes Attributes;
  int Opens = 0;
  std::vector<bool> Cancels;
  Grid->OnMemoOpen = TkvMemoOpenEvent([&](TObject* Sender, TkvMemoDialog* Opened) {
    EXPECT_EQ(Sender, Grid);
    Caption = Opened->Caption();
    Field = Opened->DataField();
    Attributes = Opened->MemoAttributes();
    EXPECT_EQ(Opened->DlgLeft(), -1);
    Opened->OnInitDialog = TkvOnInitMemoDlgEvent([this](TkvMemoDlg* Shown) { Window = Shown; });
    ++Opens;
  });
  Grid->OnMemoClose = TkvMemoCloseEvent([&](TObject*, bool Cancel) { Cancels.push_back(Cancel); });
  // F2 opens it; the text typed there reaches the field.
  const int ComponentsBefore = Grid->ComponentCount();
  {
    TIdleScript Script(FClock.Get(), {[&] { InjectText(U"+"); }, [&] { Chord(VK_RETURN, true); }},
                       [&] { Window->SetModalResult(mrAbort); });
    InjectKeyStroke(VK_F2);
    Pump();
  }
  EXPECT_EQ(Opens, 1);
  EXPECT_EQ(Caption, "Long text");
  EXPECT_EQ(Field, "Body");
  EXPECT_TRUE(Attributes.Contains(mWordWrap));
  EXPECT_FALSE(Attributes.Contains(mViewOnly));
  EXPECT_EQ(Notes->FieldByName("Body")->AsString(), "+first line\nsecond line");
  ASSERT_EQ(Cancels.size(), 1u);
  EXPECT_FALSE(Cancels[0]);
  EXPECT_FALSE(Grid->EditorMode());
  EXPECT_EQ(Grid->ComponentCount(), ComponentsBefore) << "the dialog component is freed";

  // A grid that does not edit opens it view-only, by a double click too, reported once.
  Notes->Post();
  Grid->SetOptions(Grid->Options() - dgEditing);
  int DoubleClicks = 0;
  Grid->OnDblClick = TNotifyEvent([&](TObject*) { ++DoubleClicks; });
  {
    TIdleScript Script(FClock.Get(), {[&] { InjectKeyStroke(VK_ESCAPE); }},
                       [&] { Window->SetModalResult(mrAbort); });
    const RECT Cell = Grid->CellRect(Grid->Col(), Grid->Row());
    ClickAt(Grid, Cell.left + 5, Cell.top + 5);
    Advance(20);
    ClickAt(Grid, Cell.left + 5, Cell.top + 5);
    Pump();
  }
  EXPECT_EQ(Opens, 2);
  EXPECT_EQ(DoubleClicks, 1);
  EXPECT_TRUE(Attributes.Contains(mViewOnly));
  ASSERT_EQ(Cancels.size(), 2u);
  EXPECT_TRUE(Cancels[1]);

  // With mDisableDialog neither opens it.
  Grid->SetMemoAttributes(Grid->MemoAttributes() + mDisableDialog);
  InjectKeyStroke(VK_F2);
  Pump();
  EXPECT_EQ(Opens, 2);
}

}  // namespace
}  // namespace FormsTest
