// The commands of the library's rich edit: find and replace through the dialogs (answered by a
// script), replace-all over occurrences next to each other, around the end and at the caret,
// the round's end message, formats of the selection, the font dialog, and the default popup
// menu for the options and the read-only state.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "kvcontrols/editors/common/kvintl.h"
#include "kvcontrols/editors/common/kvintlcaptions.h"
#include "kvcontrols/grid/kvrichedit.h"
#include "platform/forms/core/clipboard.h"
#include "platform/user/input.h"
#include "tests/kvcontrols/richedit/kvrichtest.h"
#include "tests/platform/forms/widgets/widgettest.h"

namespace KvRichTest {
namespace {

class KvRichEditCommands : public TKvRichTest {
 protected:
  void TearDown() override {
    SetFindDialogScript(nullptr);
    SetFontDialogScript(nullptr);
    TKvRichTest::TearDown();
  }
  // Runs the replace dialog with a script that presses Replace All once.
  void ReplaceAll(const std::string& Find, const std::string& With, TFindOptions Switches = {}) {
    SetFindDialogScript([&](TFindDialogSession& Session) {
      Session.SetFindText(Find);
      Session.SetReplaceText(With);
      Session.SetMatchCase(Switches.Contains(frMatchCase));
      Session.SetWholeWord(Switches.Contains(frWholeWord));
      Session.ReplaceAll();
    });
    Edit->ShowReplaceDialog();
  }
  int NoMoreMatches() {
    int Count = 0;
    for (const auto& Box : Boxes)
      if (Box.Text == kvGlobalIntl->UserMessages()->LocateNoMoreMatches()) ++Count;
    return Count;
  }
};

TEST_F(KvRichEditCommands, ReplaceAllReplacesEveryOccurrenceOnce) {
  struct TCase {
    const char* Name;
    const char* Text;
    int Caret;
    const char* Find;
    const char* With;
    TFindOptions Switches;
    const char* Expected;
  };
  const TCase Cases[] = {
      {"occurrences right after one another", "aXaa", 0, "a", "b", {}, "bXbb"},
      {"around the end from the middle", "xaax", 2, "a", "b", {}, "xbbx"},
      {"one at the caret", "aaa", 1, "a", "b", {}, "bbb"},
      {"the replacement holds what is searched", "a a", 0, "a", "aa", {}, "aa aa"},
      {"a replacement that grows before the start", "cat dog cat", 5, "cat", "lion", {}, "lion dog lion"},
      {"whole words only", "cat catalog cat", 0, "cat", "dog", {frWholeWord}, "dog catalog dog"},
      {"matching case", "Cat cat", 0, "cat", "dog", {frMatchCase}, "Cat dog"},
      {"nothing there", "abc", 0, "z", "y", {}, "abc"},
      {"a replacement that is a line end", "aa", 0, "a", "\r\n", {}, "\r\n\r\n"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Edit->SetText(Case.Text);
    Select(Case.Caret, 0);
    Boxes.clear();
    ReplaceAll(Case.Find, Case.With, Case.Switches);
    EXPECT_EQ(Edit->Text(), Case.Expected);
    EXPECT_EQ(NoMoreMatches(), 1) << "the round ends with the message";
  }
}

TEST_F(KvRichEditCommands, ReplaceAllShowsWhereItEnded) {
  // The round draws nothing until it ends, then scrolls once to the last replacement.
  std::string Text;
  for (int Line = 0; Line < 60; ++Line)
    Text += "line " + std::to_string(Line) + (Line == 57 ? " lazy\r\n" : "\r\n");
  Edit->SetText(Text);
  Select(0, 0);
  ReplaceAll("lazy", "sleepy");
  ASSERT_NE(Edit->Text().find("line 57 sleepy"), std::string::npos);
  const int CaretLine = int(Edit->Perform(EM_LINEFROMCHAR, WPARAM(Edit->SelStart()), 0));
  const int FirstVisible = int(Edit->Perform(EM_GETFIRSTVISIBLELINE, 0, 0));
  EXPECT_EQ(CaretLine, 57);
  EXPECT_GT(FirstVisible, 40);
  EXPECT_LE(FirstVisible, CaretLine);
}

TEST_F(KvRichEditCommands, FindNextWrapsOnceAndEndsTheRound) {
  Edit->SetText("one two one two one");
  Select(5, 0);  // inside the first "two"
  std::vector<int> Found;
  SetFindDialogScript([&](TFindDialogSession& Session) {
    Session.SetFindText("one");
    for (int Press = 0; Press < 4; ++Press) {
      Session.FindNext();
      Found.push_back(Edit->SelLength() ? Edit->SelStart() : -1);
    }
  });
  Boxes.clear();
  Edit->ShowFindDialog();
  // From the caret: 8, 16, then around to 0, then the round is over.
  EXPECT_EQ(Found, (std::vector<int>{8, 16, 0, 0}));
  EXPECT_EQ(NoMoreMatches(), 1);
  EXPECT_EQ(Edit->LastSearchText, "one");
  EXPECT_TRUE(Edit->HideSelection()) << "the selection hides again once the dialog closed";

  // A selection holding a line end is no search text: the last one is offered.
  Edit->SetText("a\r\nb");
  Edit->SelectAll();
  std::string Offered;
  SetFindDialogScript([&](TFindDialogSession& Session) { Offered = Session.FindText(); });
  Edit->ShowFindDialog();
  EXPECT_EQ(Offered, "one");
  // The replace dialog's Find Next finds with its own switches.
  Edit->SetText("Aa aA");
  Select(0, 0);
  SetFindDialogScript([&](TFindDialogSession& Session) {
    Session.SetFindText("aA");
    Session.SetMatchCase(true);
    Session.FindNext();
  });
  Edit->ShowReplaceDialog();
  EXPECT_EQ(Edit->SelStart(), 3);
}

TEST_F(KvRichEditCommands, ReplaceOnceGoesOnAfterTheReplacement) {
  // Called again and again, it replaces every occurrence once: the caret stands right after what
  // was put in, whatever its line ends and letters (a line end is one character of the text).
  struct TCase {
    const char* Name;
    const char* Text;
    const char* Find;
    const char* With;
    const char* Expected;
  };
  const TCase Cases[] = {
      {"a plain word", "b b", "b", "xy", "xy xy"},
      {"a line end in the replacement", "bb", "b", "x\r\ny", "x\r\nyx\r\ny"},
      {"a bare line feed", "bb", "b", "x\ny", "x\r\nyx\r\ny"},
      {"letters of several bytes", "ббб", "б", "жж", "жжжжжж"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Edit->SetText(Case.Text);
    Select(0, 0);
    int Replaced = 0;
    while (Replaced < 10 && Edit->ReplaceOnce(Case.Find, Case.With, {})) ++Replaced;
    EXPECT_EQ(Edit->Text(), Case.Expected);
    EXPECT_EQ(Edit->SelStart(), Edit->CharLength()) << "the caret after the last replacement";
  }
}

TEST_F(KvRichEditCommands, TheLargestLengthsReachTheEnd) {
  // Callers ask for "everything from here on" with the largest length or count; positions and
  // scrolling stop at the text's ends instead of overflowing on the way.
  Edit->SetText("abc\rdef");
  Select(2, 0);
  Edit->SetSelLength(INT32_MAX);
  EXPECT_EQ(Edit->SelStart(), 2);
  EXPECT_EQ(Edit->SelLength(), 5);
  EXPECT_EQ(Edit->FindTextForward("def", 1, INT32_MAX, {}), 4);
  EXPECT_EQ(Edit->FindTextForward("def", INT32_MAX, INT32_MAX, {}), -1);
  EXPECT_EQ(Edit->FindText("abc", 0, INT32_MAX, {}), 0);
  EXPECT_EQ(Edit->FindText("abc", INT32_MAX - 1, 10, {}), -1);

  std::string Long;
  for (int Line = 0; Line < 200; ++Line) Long += "line " + std::to_string(Line) + "\r";
  Edit->SetText(Long);
  HWND Window = Edit->Handle();
  SendMessageA(Window, EM_LINESCROLL, INT32_MAX, INT32_MAX);
  const LRESULT Last = SendMessageA(Window, EM_GETFIRSTVISIBLELINE, 0, 0);
  EXPECT_GT(Last, 150);
  SendMessageA(Window, EM_LINESCROLL, INT32_MIN, INT32_MIN);
  EXPECT_EQ(SendMessageA(Window, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  POINT Far{0, INT32_MAX};
  SendMessageA(Window, EM_SETSCROLLPOS, 0, LPARAM(&Far));
  EXPECT_EQ(SendMessageA(Window, EM_GETFIRSTVISIBLELINE, 0, 0), Last);
}

TEST_F(KvRichEditCommands, FormatsOfTheSelection) {
  Edit->SetText("some text here");
  Select(0, 4);
  Edit->SetSelectionFont("DejaVu Serif", 14, clRed, 1 | 4);
  EXPECT_EQ(Edit->SelAttributes()->Name(), "DejaVu Serif");
  EXPECT_EQ(Edit->SelAttributes()->Size(), 14);
  EXPECT_EQ(Edit->SelAttributes()->Color(), clRed);
  EXPECT_EQ(Edit->SelAttributes()->Style(), (TFontStyles{fsBold, fsUnderline}));
  // A size typed beyond what the window shows is held to its largest, not overflowed.
  Edit->SetSelectionFont("DejaVu Serif", INT32_MAX, clRed, 1 | 4);
  EXPECT_EQ(Edit->SelAttributes()->Size(), 1638);
  Edit->SetSelectionFont("DejaVu Serif", 14, clRed, 1 | 4);
  // The no-colour sentinel keeps the colours.
  Select(2, 6);
  Edit->SetSelectionFont("DejaVu Sans", 10, kvRichNoColor, 0);
  Select(2, 2);
  EXPECT_EQ(Edit->SelAttributes()->Color(), clRed);
  // Effects on the whole selection whatever its first character has.
  Select(0, 9);
  Edit->SetSelectionEffect(2, true);
  EXPECT_TRUE(Edit->SelAttributes()->Style().Contains(fsUnderline));
  Edit->SetSelectionEffect(2, false);
  EXPECT_FALSE(Edit->SelAttributes()->ConsistentAttributes().Contains(caUnderline) &&
               Edit->SelAttributes()->Style().Contains(fsUnderline));
  Select(5, 4);
  Edit->SetSelectionBackColor(clYellow);
  EXPECT_EQ(Edit->SelLength(), 0);
  Select(5, 4);
  EXPECT_EQ(Edit->GetSelectionBackColor(), clYellow);
  // Bullets and paragraph formats.
  Edit->SetBullet(true);
  PARAFORMAT2 Paragraph{};
  ASSERT_TRUE(Edit->GetParagraphFormat(Paragraph));
  EXPECT_EQ(Paragraph.wNumbering, PFN_BULLET);
  EXPECT_EQ(Paragraph.dxOffset, 720);
  const int32_t Tabs[] = {720, 1440};
  Edit->SetParagraphFormat(1 | 32 | 256, kvGlobalIntl->RichEdit()->ParagraphDialog()->AlignRight(), 2, 0, 0,
                           0, Tabs, 2, 0, 0, 0, false);
  Edit->GetParagraphFormat(Paragraph);
  EXPECT_EQ(Paragraph.wAlignment, PFA_RIGHT);
  EXPECT_EQ(Paragraph.cTabCount, 2);
  EXPECT_EQ(Paragraph.bLineSpacingRule, 5);
  EXPECT_EQ(Paragraph.dyLineSpacing, 40);
}

TEST_F(KvRichEditCommands, TakingOffTheHighlightKeepsTheFormattedText) {
  // The highlight's control word is written right after the word of a changed format
  // ("\b\highlight1 bold"); the blank after it then ends both words and must stay.
  struct TCase {
    const char* Name;
    DWORD Mask;
    DWORD Effects;
    LONG Height;
  };
  const TCase Cases[] = {
      {"a word ending in a letter", CFM_BOLD, CFE_BOLD, 0},
      {"a word ending in digits", CFM_SIZE, 0, 14 * 20},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Edit->SetText("plain bold plain");
    Select(6, 4);
    CHARFORMAT2A Format{};
    Format.cbSize = sizeof(Format);
    Format.dwMask = Case.Mask;
    Format.dwEffects = Case.Effects;
    Format.yHeight = Case.Height;
    SendMessageA(Edit->Handle(), EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&Format));
    Edit->SetSelectionBackColor(clYellow);
    Edit->SelectAll();
    Edit->SetSelectionBackColor(TColor(-1));
    EXPECT_EQ(Edit->Text(), "plain bold plain");
    EXPECT_EQ(Rtf().find("highlight1"), std::string::npos) << Rtf();
    Select(6, 4);
    CHARFORMAT2A Now{};
    Now.cbSize = sizeof(Now);
    SendMessageA(Edit->Handle(), EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&Now));
    EXPECT_EQ(Now.dwMask & Case.Mask, Case.Mask) << "the whole word keeps one format";
    EXPECT_EQ(Now.dwEffects & Case.Effects, Case.Effects);
    if (Case.Height != 0) {
      EXPECT_EQ(Now.yHeight, Case.Height);
    }
  }
}

TEST_F(KvRichEditCommands, TheFontDialogChangesTheSelection) {
  Edit->SetText("abcdef");
  Select(0, 3);
  Edit->SetSelectionFont("DejaVu Sans", 10, clBlue, 0);
  Select(0, 6);
  SetFontDialogScript([](TFontDialogSession& Session) {
    Session.SetName("Liberation Mono");
    Session.SetSizeText("16");
    Session.SetStyle(1);
    Session.Accept();
  });
  Edit->ShowFontDialog();
  Select(0, 3);
  EXPECT_EQ(Edit->SelAttributes()->Name(), "Liberation Mono");
  EXPECT_EQ(Edit->SelAttributes()->Size(), 16);
  EXPECT_TRUE(Edit->SelAttributes()->Style().Contains(fsItalic));
  EXPECT_EQ(Edit->SelAttributes()->Color(), clBlue) << "an unchanged colour keeps every colour";
}

// The keyboard's way to the popup menu: Shift+F10 and the menu key open it at the caret, not
// where the mouse happens to rest, and leave the text as it was.
TEST_F(KvRichEditCommands, TheMenuKeysOpenThePopupMenuAtTheCaret) {
  struct TCase {
    const char* Name;
    bool Shift;
    int Key;
  };
  const TCase Cases[] = {
      {"Shift+F10", true, VK_F10},
      {"menu key", false, VK_APPS},
  };
  TPopupMenu* Menu = Edit->GetPopupMenu();
  ASSERT_NE(Menu, nullptr);
  Edit->SetText("one two three");
  Edit->SetFocus();
  Pump();
  Select(8, 0);
  POINT Caret{};
  GetCaretPos(&Caret);
  ClientToScreen(Edit->Handle(), &Caret);
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    SetCursorPos(5, 5);
    RECT Frame{};
    int Popups = 0;
    Menu->OnPopup = TNotifyEvent([&](TObject*) { ++Popups; });
    {
      FormsTest::TIdleScript Script(FClock.Get(), {[&] {
                                      if (Menu->Window()) GetWindowRect(Menu->Window()->Handle(), &Frame);
                                      InjectKeyStroke(VK_ESCAPE);
                                    }},
                                    [&] { Menu->CloseMenu(); });
      if (Case.Shift) InjectKey(VK_SHIFT, true);
      InjectKeyStroke(Case.Key);
      if (Case.Shift) InjectKey(VK_SHIFT, false);
      Pump();
    }
    Menu->OnPopup = TNotifyEvent();
    EXPECT_EQ(Popups, 1);
    EXPECT_EQ(Frame.left, Caret.x);
    EXPECT_EQ(Frame.top, Caret.y);
    EXPECT_EQ(Edit->Text(), "one two three");
    EXPECT_EQ(Edit->SelStart(), 8);
  }
}

TEST_F(KvRichEditCommands, ThePopupMenuFollowsTheOptions) {
  TPopupMenu* Menu = Edit->GetPopupMenu();
  ASSERT_EQ(Menu, Edit->DefaultPopupMenu());
  TMenuItem* Items = Menu->Items();
  auto Shown = [&] {
    std::vector<std::string> Result;
    for (int Index = 0; Index < Items->Count(); ++Index)
      if (Items->Items(Index)->Visible())
        Result.push_back(Items->Items(Index)->Caption() + (Items->Items(Index)->Enabled() ? "" : "(off)"));
    return Result;
  };
  Edit->SetText("text");
  Select(0, 2);
  Clipboard()->SetAsText("x");
  Edit->PreparePopup(Menu);
  // The window takes no embedded object, so the insert item and its separator stay hidden.
  EXPECT_EQ(Shown(),
            (std::vector<std::string>{"&Edit", "-", "Cu&t", "&Copy", "&Paste", "-", "&Font", "&Bullet Style",
                                      "P&aragraph", "&Tabs", "-", "Fin&d", "&Replace"}));
  // Read-only: the view caption, no formats, cut and paste off.
  Edit->SetReadOnly(true);
  Edit->PreparePopup(Menu);
  EXPECT_EQ(Shown(),
            (std::vector<std::string>{"&View", "-", "Cu&t(off)", "&Copy", "&Paste(off)", "-", "Fin&d"}));
  Edit->SetReadOnly(false);
  // Without objects neither the insert item nor its separator shows.
  Edit->SetOleOptions({reoDisableOLE});
  Edit->SetPopupOptions({rpoPopupCopy, rpoPopupBold, rpoPopupInsertObject});
  Select(0, 2);  // the window made again starts without a selection
  Edit->PreparePopup(Menu);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"&Copy", "-", "B&old"}));
  // The bold item sets bold on the whole selection when unchecked, clears it when checked.
  Edit->SetText("mixed");
  Select(0, 1);
  Edit->SetSelectionEffect(0, true);
  Select(0, 5);
  Edit->PreparePopup(Menu);
  TMenuItem* Bold = nullptr;
  for (int Index = 0; Index < Items->Count(); ++Index)
    if (Items->Items(Index)->Caption() == "B&old") Bold = Items->Items(Index);
  ASSERT_NE(Bold, nullptr);
  EXPECT_TRUE(Bold->Checked()) << "from the selection's first character";
  Bold->SetChecked(false);
  Bold->Click();
  EXPECT_TRUE(Edit->SelAttributes()->ConsistentAttributes().Contains(caBold));
  EXPECT_TRUE(Edit->SelAttributes()->Style().Contains(fsBold));
}

TEST_F(KvRichEditCommands, PasteChecksLookAtTheClipboard) {
  Clipboard()->SetAsText("some");
  EXPECT_TRUE(Edit->CanPaste());
  Edit->SetReadOnly(true);
  EXPECT_TRUE(Edit->CanPaste()) << "asked with read-only lifted";
  Edit->SetReadOnly(false);
  Clipboard()->Clear();
  EXPECT_FALSE(Edit->CanPaste());
  Edit->SetText("x");
  EXPECT_FALSE(Edit->CanRedo());
  Edit->SelectAll();
  Edit->SetSelText("y");
  EXPECT_TRUE(Edit->CanUndo());
}

}  // namespace
}  // namespace KvRichTest
