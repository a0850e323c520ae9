// The edit control: key sequences, the clipboard, the limits and flags, the EM_ messages, the
// mouse, and the caret.

#include "platform/forms/edits/edit.h"

#include <gtest/gtest.h>

#include "platform/forms/core/clipboard.h"
#include "platform/forms/widgets/buttons.h"
#include "platform/gdi/colors.h"
#include "platform/gdi/shapes.h"
#include "platform/rtl/unicode.h"
#include "platform/user/input.h"
#include "platform/user/paint.h"
#include "tests/platform/forms/controltest.h"

namespace FormsTest {
namespace {

// One step of a key script.
struct TKeyOp {
  enum { Type, Key, ShiftKey, CtrlKey, CtrlShiftKey } Kind;
  int VirtualKey = 0;
  std::u32string Text;
};
TKeyOp Type(std::u32string Text) {
  return {TKeyOp::Type, 0, std::move(Text)};
}
TKeyOp Key(int VirtualKey) {
  return {TKeyOp::Key, VirtualKey, {}};
}
TKeyOp Shift(int VirtualKey) {
  return {TKeyOp::ShiftKey, VirtualKey, {}};
}
TKeyOp Ctrl(int VirtualKey) {
  return {TKeyOp::CtrlKey, VirtualKey, {}};
}
TKeyOp CtrlShift(int VirtualKey) {
  return {TKeyOp::CtrlShiftKey, VirtualKey, {}};
}

struct TEditCase {
  const char* Name;
  std::string Start;  // the text before
  int Caret;          // SelStart before (-1: the end)
  std::vector<TKeyOp> Keys;
  std::string Expected;
  int SelStart;
  int SelLength;
  int Beeps = 0;
  int Changes = -1;       // OnChange count (-1: not checked)
  std::string Clip = "";  // the clipboard before (and, when Keys cut or copy, after: ClipAfter)
  std::string ClipAfter = "";
  int MaxLength = 0;
  TEditCharCase CharCase = ecNormal;
  bool ReadOnly = false;
  char32_t PasswordChar = 0;
};

const TEditCase EditCases[] = {
    {"typing", "", 0, {Type(U"abc")}, "abc", 3, 0, 0, 3},
    {"Home and End", "hello", -1, {Key(VK_HOME), Type(U"X"), Key(VK_END), Type(U"Y")}, "XhelloY", 7, 0, 0, 2},
    {"Shift+Left selects, typing replaces",
     "hello",
     -1,
     {Shift(VK_LEFT), Shift(VK_LEFT), Type(U"Z")},
     "helZ",
     4,
     0,
     0,
     1},
    {"Shift+Home then Backspace", "hello", 3, {Shift(VK_HOME), Key(VK_BACK)}, "lo", 0, 0, 0, 1},
    {"Delete on a selection",
     "abcdef",
     1,
     {Shift(VK_RIGHT), Shift(VK_RIGHT), Key(VK_DELETE)},
     "adef",
     1,
     0,
     0,
     1},
    {"Ctrl+A selects everything, typing replaces it", "hello", 2, {Ctrl('A'), Type(U"x")}, "x", 1, 0, 0, 1},
    {"Backspace at the start does nothing", "abc", 0, {Key(VK_BACK)}, "abc", 0, 0, 0, 0},
    {"Delete at the end does nothing", "abc", -1, {Key(VK_DELETE)}, "abc", 3, 0, 0, 0},
    {"Left collapses a selection to its start",
     "abcdef",
     4,
     {Shift(VK_LEFT), Shift(VK_LEFT), Key(VK_LEFT)},
     "abcdef",
     2,
     0,
     0,
     0},
    {"words with Ctrl",
     "one two three",
     -1,
     {Ctrl(VK_LEFT), CtrlShift(VK_LEFT), Type(U"2 ")},
     "one 2 three",
     6,
     0,
     0,
     2},
    {"typing at MaxLength beeps", "abc", -1, {Type(U"d")}, "abc", 3, 0, 1, 0, "", "", 3},
    {"paste at MaxLength takes what fits", "abc", -1, {Ctrl('V')}, "abc12", 5, 0, 1, 1, "12345", "12345", 5},
    {"paste replaces the selection first",
     "abcdef",
     -1,
     {Shift(VK_LEFT), Shift(VK_LEFT), Shift(VK_INSERT)},
     "abcdXY",
     6,
     0,
     0,
     1,
     "XY",
     "XY",
     6},
    {"read-only refuses with a beep",
     "abc",
     -1,
     {Type(U"x"), Key(VK_BACK), Shift(VK_HOME), Ctrl('X'), Key(VK_DELETE)},
     "abc",
     0,
     3,
     4,
     0,
     "old",
     "old",
     0,
     ecNormal,
     true},
    {"read-only still copies",
     "abc",
     -1,
     {Shift(VK_LEFT), Ctrl('C')},
     "abc",
     2,
     1,
     0,
     0,
     "old",
     "c",
     0,
     ecNormal,
     true},
    {"Cyrillic counts code points",
     "",
     0,
     {Type(U"Привет"), Shift(VK_LEFT), Shift(VK_LEFT), Shift(VK_LEFT), Key(VK_BACK)},
     "При",
     3,
     0,
     0,
     7},
    {"upper case", "", 0, {Type(U"ab ж")}, "AB Ж", 4, 0, 0, 4, "", "", 0, ecUpperCase},
    {"cut, paste, undo twice",
     "hello world",
     -1,
     {CtrlShift(VK_LEFT), Ctrl('X'), Key(VK_HOME), Ctrl('V'), Ctrl('Z'), Ctrl('Z')},
     "worldhello ",
     5,
     0,
     0,
     4,
     "",
     "world"},
    {"the password hides from the clipboard",
     "",
     0,
     {Type(U"secret"), Shift(VK_HOME), Ctrl('C'), Ctrl('X')},
     "secret",
     0,
     6,
     0,
     6,
     "prev",
     "prev",
     0,
     ecNormal,
     false,
     U'*'},
    {"Shift+Delete cuts", "abcd", -1, {Shift(VK_LEFT), Shift(VK_DELETE)}, "abc", 3, 0, 0, 1, "", "d"},
};

class EditTest : public TFormsTest {
 protected:
  void SetUp() override {
    TFormsTest::SetUp();
    Form = NewForm<TForm>(nullptr);
    Form->SetBounds(0, 0, 300, 100);
    Edit = new TEdit(Form);
    Edit->SetBounds(10, 10, 200, 24);
    Edit->SetParent(Form);
    Form->Show();
    Pump();
  }
  void TearDown() override {
    Form->Free();
    TFormsTest::TearDown();
  }
  void Run(const std::vector<TKeyOp>& Keys) {
    for (const auto& Op : Keys) {
      switch (Op.Kind) {
        case TKeyOp::Type:
          InjectText(Op.Text);
          break;
        case TKeyOp::Key:
          InjectKeyStroke(Op.VirtualKey);
          break;
        case TKeyOp::ShiftKey:
        case TKeyOp::CtrlKey:
        case TKeyOp::CtrlShiftKey: {
          const bool Sh = Op.Kind != TKeyOp::CtrlKey, Ct = Op.Kind != TKeyOp::ShiftKey;
          if (Ct) InjectKey(VK_CONTROL, true);
          if (Sh) InjectKey(VK_SHIFT, true);
          InjectKeyStroke(Op.VirtualKey);
          if (Sh) InjectKey(VK_SHIFT, false);
          if (Ct) InjectKey(VK_CONTROL, false);
          break;
        }
      }
      Pump();
    }
  }
  TForm* Form;
  TEdit* Edit;
};

// A selection over Hebrew shows the letters the line shows there, in the line's reading order:
// drawn alone, the selected letters came out in the band and the letters under it went.
TEST_F(EditTest, ASelectionOverRightToLeftTextKeepsTheLettersShown) {
  Edit->Font()->SetName("DejaVu Sans");
  Edit->Font()->SetSize(14);
  Edit->SetText("\u05E9\u05DC\u05D5\u05DD abc");
  Edit->SetFocus();
  Pump();
  // Which pixels of the edit hold ink: nearer the text's colour than the background's, the band's
  // colours in a column the selection's band crosses (the glyphs' edges blend into either).
  const auto Distance = [](COLORREF A, COLORREF B) {
    return std::abs(int(GetRValue(A)) - int(GetRValue(B))) + std::abs(int(GetGValue(A)) - int(GetGValue(B))) +
           std::abs(int(GetBValue(A)) - int(GetBValue(B)));
  };
  const auto Ink = [this, &Distance](bool Selected) {
    Edit->SetSelStart(0);
    Edit->SetSelLength(Selected ? 2 : 0);
    Edit->Repaint();
    Pump();
    HDC DC = GetDC(Edit->Handle());
    const int Width = Edit->ClientWidth(), Height = Edit->ClientHeight();
    const COLORREF Back = GetPixel(DC, Width - 1, Height - 1);
    const COLORREF Band = COLORREF(ColorToRGB(clHighlight));
    const COLORREF Text = COLORREF(ColorToRGB(Edit->Font()->Color()));
    const COLORREF BandText = COLORREF(ColorToRGB(clHighlightText));
    // The band: the columns and rows its colour reaches.
    RECT Area{Width, Height, -1, -1};
    for (int X = 0; X < Width; ++X)
      for (int Y = 0; Y < Height; ++Y)
        if (GetPixel(DC, X, Y) == Band)
          Area = RECT{std::min<LONG>(Area.left, X), std::min<LONG>(Area.top, Y),
                      std::max<LONG>(Area.right, X), std::max<LONG>(Area.bottom, Y)};
    std::vector<bool> Mask;
    for (int X = 0; X < Width; ++X)
      for (int Y = 0; Y < Height; ++Y) {
        const COLORREF Pixel = GetPixel(DC, X, Y);
        const bool InBand = X >= Area.left && X <= Area.right && Y >= Area.top && Y <= Area.bottom;
        Mask.push_back(InBand ? Distance(Pixel, BandText) < Distance(Pixel, Band)
                              : Distance(Pixel, Text) < Distance(Pixel, Back));
      }
    ReleaseDC(Edit->Handle(), DC);
    return Mask;
  };
  EXPECT_EQ(Ink(true), Ink(false));
}

// The selection's band lies under the letters a Delete or a copy would take, where the line
// shows them: the first stored letters of a Hebrew word are shown at its right, and a selection
// from Hebrew into Latin text takes two bands.
TEST_F(EditTest, TheSelectionBandLiesUnderTheSelectedLettersWhereTheyAreShown) {
  Edit->Font()->SetName("DejaVu Sans");
  Edit->Font()->SetSize(14);
  Edit->SetText("\u05E9\u05DC\u05D5\u05DD abc");
  Edit->SetFocus();
  Pump();
  // The runs of columns the band's colour takes in its top row.
  const auto Bands = [this](int Start, int Length) {
    Edit->SetSelStart(Start);
    Edit->SetSelLength(Length);
    Edit->Repaint();
    Pump();
    HDC DC = GetDC(Edit->Handle());
    const COLORREF Band = COLORREF(ColorToRGB(clHighlight));
    // The band's top row, above the letters' ink.
    int Row = 0;
    for (bool Found = false; !Found && Row < Edit->ClientHeight(); Row += Found ? 0 : 1)
      for (int X = 0; X < Edit->ClientWidth() && !Found; ++X) Found = GetPixel(DC, X, Row) == Band;
    std::vector<std::pair<int, int>> Runs;
    for (int X = 0; X < Edit->ClientWidth(); ++X) {
      if (GetPixel(DC, X, Row) != Band) continue;
      if (!Runs.empty() && Runs.back().second == X - 1)
        Runs.back().second = X;
      else
        Runs.emplace_back(X, X);
    }
    ReleaseDC(Edit->Handle(), DC);
    return Runs;
  };
  const auto First = Bands(0, 2), Last = Bands(2, 2), Word = Bands(0, 4);
  ASSERT_EQ(First.size(), 1u);
  ASSERT_EQ(Last.size(), 1u);
  ASSERT_EQ(Word.size(), 1u);
  EXPECT_EQ(First[0].second, Word[0].second) << "the first stored letters are shown at the word's right";
  EXPECT_EQ(Last[0].first, Word[0].first);
  EXPECT_EQ(Last[0].second + 1, First[0].first);
  const auto Across = Bands(3, 3);  // the last stored Hebrew letter, the blank and "a"
  ASSERT_EQ(Across.size(), 2u);
  EXPECT_EQ(Across[0].first, Word[0].first) << "that letter is shown at the word's left";
  EXPECT_EQ(Across[1].first, Word[0].second + 1);
}

// The caret stands beside the letter before it where that letter is shown, and a click finds the
// letter shown under it: a Hebrew word reads from its right end.
TEST_F(EditTest, TheCaretAndClicksFollowRightToLeftLettersWhereTheyAreShown) {
  Edit->Font()->SetName("DejaVu Sans");
  Edit->Font()->SetSize(14);
  Edit->SetText("\u05E9\u05DC\u05D5\u05DD abc");
  Edit->SetFocus();
  Pump();
  const auto CaretAt = [this](int Position) {
    Edit->SetSelStart(Position);
    Edit->SetSelLength(0);
    return Edit->CaretX() - Edit->EditRect().left;
  };
  const int Start = CaretAt(0), AfterFirst = CaretAt(1), AfterWord = CaretAt(4), AfterBlank = CaretAt(5);
  EXPECT_EQ(AfterWord, 0) << "the word's last stored letter is shown at its left";
  EXPECT_GT(Start, AfterFirst) << "the first stored letter is shown at the word's right";
  EXPECT_GT(AfterFirst, AfterWord);
  EXPECT_GT(AfterBlank, Start);
  EXPECT_GT(CaretAt(8), CaretAt(7)) << "Latin letters as stored";
  // Clicks: the right and the left quarter of the first stored letter's cell.
  const int Left = Edit->EditRect().left, Width = Start - AfterFirst;
  EXPECT_EQ(Edit->CharFromX(Left + AfterFirst + Width * 3 / 4), 0u);
  EXPECT_EQ(Edit->CharFromX(Left + AfterFirst + Width / 4), 1u);
  EXPECT_EQ(Edit->CharFromX(Left - 5), 4u) << "left of the text is the Hebrew word's end";
  EXPECT_EQ(Edit->CharFromX(Left + AfterBlank + 1), 5u);
}

TEST_F(EditTest, KeySequencesTable) {
  for (const auto& Case : EditCases) {
    SCOPED_TRACE(Case.Name);
    Edit->SetReadOnly(false);
    Edit->SetMaxLength(0);
    Edit->SetCharCase(ecNormal);
    Edit->SetPasswordChar(0);
    Edit->SetText(Case.Start);
    Edit->ClearUndo();
    Edit->SetMaxLength(Case.MaxLength);
    Edit->SetCharCase(Case.CharCase);
    Edit->SetReadOnly(Case.ReadOnly);
    Edit->SetPasswordChar(Case.PasswordChar);
    Clipboard()->SetAsText(Case.Clip);
    Edit->SetFocus();
    Edit->SetSelStart(Case.Caret < 0 ? int32_t(Utf8Length(Case.Start)) : Case.Caret);
    Beeps = 0;
    int Changes = 0;
    Edit->OnChange = TNotifyEvent([&](TObject*) { ++Changes; });
    Run(Case.Keys);
    Edit->OnChange = TNotifyEvent();
    EXPECT_EQ(Edit->Text(), Case.Expected);
    EXPECT_EQ(Edit->SelStart(), Case.SelStart);
    EXPECT_EQ(Edit->SelLength(), Case.SelLength);
    EXPECT_EQ(Beeps, Case.Beeps);
    if (Case.Changes >= 0) {
      EXPECT_EQ(Changes, Case.Changes);
    }
    EXPECT_EQ(Clipboard()->AsText(), Case.ClipAfter);
    EXPECT_EQ(Edit->Modified(), Case.Changes > 0);
  }
}

TEST_F(EditTest, ProgramSetTextNotifiesOnceAndIsNotAModification) {
  int Changes = 0;
  Edit->OnChange = TNotifyEvent([&](TObject*) { ++Changes; });
  Edit->SetFocus();
  InjectText(U"x");
  Pump();
  EXPECT_TRUE(Edit->Modified());
  EXPECT_EQ(Edit->Perform(EM_GETMODIFY, 0, 0), 1);
  Edit->SetText("set");
  Edit->SetText("set");
  EXPECT_EQ(Changes, 2);
  EXPECT_FALSE(Edit->Modified());
  EXPECT_EQ(GetWindowTextString(Edit->Handle()), "set");
  EXPECT_FALSE(Edit->CanUndo());
  Edit->SetModified(true);
  EXPECT_EQ(Edit->Perform(EM_GETMODIFY, 0, 0), 1);
}

TEST_F(EditTest, EditMessagesAsHostsSendThem) {
  Edit->SetText("hello world");
  // A host selects everything with a posted EM_SETSEL(0, -1).
  PostMessageA(Edit->Handle(), EM_SETSEL, 0, -1);
  Pump();
  DWORD Start = 99, End = 99;
  Edit->Perform(EM_GETSEL, WPARAM(&Start), LPARAM(&End));
  EXPECT_EQ(Start, 0u);
  EXPECT_EQ(End, 11u);
  SendMessageA(Edit->Handle(), EM_SETSEL, 6, 8);
  EXPECT_EQ(Edit->SelText(), "wo");
  SendMessageA(Edit->Handle(), EM_SETSEL, WPARAM(-1), 0);
  EXPECT_EQ(Edit->SelLength(), 0);

  // The window's read-only flag is separate from the ReadOnly property.
  SendMessageA(Edit->Handle(), EM_SETREADONLY, 1, 0);
  EXPECT_FALSE(Edit->ReadOnly());
  EXPECT_TRUE(GetWindowLongA(Edit->Handle(), GWL_STYLE) & ES_READONLY);
  Edit->SetFocus();
  InjectText(U"x");
  Pump();
  EXPECT_EQ(Edit->Text(), "hello world");
  EXPECT_EQ(Beeps, 1);
  SendMessageA(Edit->Handle(), EM_SETREADONLY, 0, 0);

  // The formatting rectangle and margins move the text.
  RECT R{};
  SendMessageA(Edit->Handle(), EM_GETRECT, 0, LPARAM(&R));
  EXPECT_EQ(R.left, 1);
  SendMessageA(Edit->Handle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(5, 7));
  SendMessageA(Edit->Handle(), EM_GETRECT, 0, LPARAM(&R));
  RECT Client = Edit->ClientRect();
  EXPECT_EQ(R.left, 5);
  EXPECT_EQ(R.right, Client.right - 7);
  RECT Wanted{20, 2, 100, 15};
  SendMessageA(Edit->Handle(), EM_SETRECTNP, 0, LPARAM(&Wanted));
  SendMessageA(Edit->Handle(), EM_GETRECT, 0, LPARAM(&R));
  EXPECT_EQ(R, Wanted);
  LRESULT Pos = SendMessageA(Edit->Handle(), EM_POSFROMCHAR, 0, 0);
  EXPECT_EQ(GET_X_LPARAM(Pos), 20);
  EXPECT_EQ(SendMessageA(Edit->Handle(), EM_CHARFROMPOS, 0, MAKELPARAM(20, 5)), 0);
  // The limit.
  SendMessageA(Edit->Handle(), EM_LIMITTEXT, 4, 0);
  EXPECT_EQ(SendMessageA(Edit->Handle(), EM_GETLIMITTEXT, 0, 0), 4);
  EXPECT_EQ(Edit->Text(), "hello world");  // a smaller limit does not cut the text
  EXPECT_EQ(SendMessageA(Edit->Handle(), WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS, DLGC_WANTCHARS);
}

// A text the program puts in place of the selection may hold a NUL byte (a memo field's
// value): it goes in whole.
TEST_F(EditTest, ASelectedTextReplacedByOneHoldingANulTakesItWhole) {
  const std::string Nul("a\0b", 3);
  Edit->SetText("one two");
  Edit->SetSelStart(4);
  Edit->SetSelLength(3);
  Edit->SetSelText(Nul);
  EXPECT_EQ(Edit->Text(), "one " + Nul);
  Edit->SetSelStart(4);
  Edit->SetSelLength(3);
  EXPECT_EQ(Edit->SelText(), Nul);
}

TEST_F(EditTest, MouseSelectsAndTheCaretFollows) {
  Edit->SetText("alpha beta gamma");
  auto XOf = [&](int Index) {
    return GET_X_LPARAM(SendMessageA(Edit->Handle(), EM_POSFROMCHAR, WPARAM(Index), 0));
  };
  const int Y = 8;
  POINT From = Edit->ClientToScreen(POINT{XOf(6), Y});
  POINT To = Edit->ClientToScreen(POINT{XOf(10), Y});
  InjectMouseButton(VK_LBUTTON, true, From.x, From.y);
  InjectMouseMove(To.x, To.y);
  InjectMouseButton(VK_LBUTTON, false, To.x, To.y);
  Pump();
  EXPECT_TRUE(Edit->Focused());
  EXPECT_EQ(Edit->SelText(), "beta");
  EXPECT_EQ(GetCapture(), nullptr);
  // The caret is shown in the edit at the end of the selection.
  TCaretInfo Caret = GetCaretInfo();
  EXPECT_EQ(Caret.Window, Edit->Handle());
  EXPECT_EQ(Caret.Position.x, XOf(10));
  EXPECT_EQ(Caret.HideCount, 0);
  // A double click selects the word.
  FClock->Advance(1000);
  POINT Word = Edit->ClientToScreen(POINT{XOf(13), Y});
  InjectMouseClick(VK_LBUTTON, Word.x, Word.y);
  InjectMouseClick(VK_LBUTTON, Word.x, Word.y);
  Pump();
  EXPECT_EQ(Edit->SelText(), "gamma");
  // Shift+click extends from the caret.
  FClock->Advance(1000);
  Edit->SetSelStart(0);
  InjectKey(VK_SHIFT, true);
  InjectMouseClick(VK_LBUTTON, From.x, From.y);
  InjectKey(VK_SHIFT, false);
  Pump();
  EXPECT_EQ(Edit->SelText(), "alpha ");
  // Losing the focus takes the caret away.
  ::SetFocus(Form->Handle());
  Pump();
  EXPECT_NE(GetCaretInfo().Window, Edit->Handle());
}

TEST_F(EditTest, TabIntoTheEditSelectsAllAndRecreationKeepsState) {
  auto* Other = new TEdit(Form);
  Other->SetBounds(10, 50, 100, 24);
  Other->SetParent(Form);
  Edit->SetText("keep me");
  Other->SetFocus();
  Pump();
  InjectKey(VK_SHIFT, true);
  InjectKeyStroke(VK_TAB);
  InjectKey(VK_SHIFT, false);
  Pump();
  ASSERT_TRUE(Edit->Focused());
  EXPECT_EQ(Edit->SelLength(), 7);  // AutoSelect
  InjectKeyStroke(VK_END);
  InjectText(U"!");
  Pump();
  Edit->SetSelStart(2);
  Edit->SetSelLength(3);
  // A changed border style re-creates the window; text, selection, flag and focus stay.
  Edit->SetBorderStyle(bsNone);
  Pump();
  EXPECT_FALSE(GetWindowLongA(Edit->Handle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  EXPECT_EQ(Edit->Text(), "keep me!");
  EXPECT_EQ(GetWindowTextString(Edit->Handle()), "keep me!");
  EXPECT_EQ(Edit->SelText(), "ep ");
  EXPECT_TRUE(Edit->Modified());
  EXPECT_TRUE(Edit->Focused());
}

TEST_F(EditTest, OnKeyPressCanDiscardOrChangeCharacters) {
  Edit->SetFocus();
  Edit->OnKeyPress = TKeyPressEvent([](TObject*, char32_t& Key) {
    if (Key >= U'0' && Key <= U'9') Key = 0;  // no digits
    if (Key == U'ё') Key = U'е';
  });
  InjectText(U"a1ё2b");
  Pump();
  EXPECT_EQ(Edit->Text(), "aеb");
  // AutoSize: the height follows the font.
  const int Before = Edit->Height();
  Edit->Font()->SetSize(20);
  EXPECT_GT(Edit->Height(), Before);
}

// Alt and a letter is the mnemonic of the form's button even while an edit, which takes every
// plain character, has the focus (a file dialog's "File name" field and its buttons); without Alt
// the letter is typed.
TEST_F(EditTest, AltLetterReachesTheFormsButtonFromAnEdit) {
  auto* Go = new TButton(Form);
  Go->SetCaption("&Go");
  Go->SetBounds(10, 50, 80, 24);
  Go->SetParent(Form);
  int Clicks = 0;
  Go->OnClick = TNotifyEvent([&](TObject*) { ++Clicks; });
  Edit->SetFocus();
  Pump();
  InjectText(U"g");
  Pump();
  EXPECT_EQ(Edit->Text(), "g");
  EXPECT_EQ(Clicks, 0);
  InjectKey(VK_MENU, true);
  InjectKeyStroke('G');
  InjectKey(VK_MENU, false);
  Pump();
  EXPECT_EQ(Clicks, 1);
  EXPECT_EQ(Edit->Text(), "g");
}

// A long text pasted at once (a page copied by mistake) is taken in a moment, the caret at its
// end and in sight; the places of its characters come from one measure of the whole text.
TEST_F(EditTest, ALongPastedTextEndsWithTheCaretInSight) {
  std::string Long;
  while (Long.size() < 20000) Long += "word\xC3\xA9 ";
  Clipboard()->SetAsText(Long);
  Edit->SetFocus();
  Pump();
  InjectKey(VK_CONTROL, true);
  InjectKeyStroke('V');
  InjectKey(VK_CONTROL, false);
  Pump();
  EXPECT_EQ(Edit->Text(), Long);
  EXPECT_EQ(size_t(Edit->SelStart()), Utf8Length(Long));
  POINT Caret{};
  ASSERT_TRUE(GetCaretPos(&Caret));
  const RECT Client = Edit->ClientRect();
  EXPECT_GE(Caret.x, Client.left);
  EXPECT_LT(Caret.x, Client.right);
  InjectKeyStroke(VK_HOME);
  Pump();
  ASSERT_TRUE(GetCaretPos(&Caret));
  EXPECT_LE(Caret.x, Client.left + 4);
}

// An edit whose window asks for right-aligned text, as owners that align right or read from the
// right make theirs.
class TRightEdit : public TEdit {
 public:
  using TEdit::TEdit;

 protected:
  void CreateParams(TCreateParams& Params) override {
    TEdit::CreateParams(Params);
    Params.ExStyle |= WS_EX_RIGHT;
  }
};

// A right-aligned edit keeps its text against the right edge while it is edited: what is typed,
// the caret, a click and the selection's band all stand where the text is shown. A text longer
// than the box scrolls as a left-aligned one does.
TEST_F(EditTest, ARightAlignedEditShowsAndEditsItsTextAtTheRight) {
  auto* Right = new TRightEdit(Form);
  Right->SetBounds(10, 40, 200, 24);
  Right->SetParent(Form);
  Right->SetFocus();
  Pump();
  InjectText(U"abc");
  Pump();
  ASSERT_EQ(Right->Text(), "abc");
  const RECT R = Right->EditRect();
  const auto PosOf = [Right](int Index) {
    return int(GET_X_LPARAM(SendMessageA(Right->Handle(), EM_POSFROMCHAR, WPARAM(Index), 0)));
  };
  POINT Caret{};
  ASSERT_TRUE(GetCaretPos(&Caret));
  EXPECT_EQ(Caret.x, R.right - 1) << "the caret after the text stands at the right edge";
  EXPECT_EQ(PosOf(3), R.right - 1);
  EXPECT_GT(PosOf(0), R.left + (R.right - R.left) / 2) << "the text starts well right of the middle";

  // What the screen shows: the ink of the letters and the band's columns, in the text's row.
  const auto Columns = [this, Right](COLORREF Colour, bool Exact) {
    Right->Repaint();
    Pump();
    HDC DC = GetDC(Right->Handle());
    const COLORREF Back = COLORREF(ColorToRGB(clWindow));
    int First = -1, Last = -1;
    for (int Y = 0; Y < Right->ClientHeight(); ++Y)
      for (int X = 0; X < Right->ClientWidth(); ++X) {
        const COLORREF Pixel = GetPixel(DC, X, Y);
        if (Exact ? Pixel != Colour : (Pixel == Back || Pixel == Colour)) continue;
        First = First < 0 ? X : std::min(First, X);
        Last = std::max(Last, X);
      }
    ReleaseDC(Right->Handle(), DC);
    return std::pair{First, Last};
  };
  const auto [InkFrom, InkTo] = Columns(COLORREF(ColorToRGB(clWindow)), false);
  EXPECT_GT(InkFrom, R.left + (R.right - R.left) / 2) << "the letters are drawn at the right";
  EXPECT_GE(InkFrom, PosOf(0) - 1);
  EXPECT_LE(InkTo, R.right);

  // Typing in the middle keeps the text's end at the right; the start moves left.
  const int StartBefore = PosOf(0);
  InjectKeyStroke(VK_LEFT);
  InjectText(U"X");
  Pump();
  EXPECT_EQ(Right->Text(), "abXc");
  EXPECT_LT(PosOf(0), StartBefore);
  EXPECT_EQ(PosOf(4), R.right - 1);
  ASSERT_TRUE(GetCaretPos(&Caret));
  EXPECT_EQ(Caret.x, PosOf(3));

  // A click in the first quarter of "b" puts the caret before it.
  const POINT At = Right->ClientToScreen(POINT{PosOf(1) + (PosOf(2) - PosOf(1)) / 4, 8});
  InjectMouseClick(VK_LBUTTON, At.x, At.y);
  Pump();
  EXPECT_EQ(Right->SelStart(), 1);
  EXPECT_EQ(Right->SelLength(), 0);

  // The band under "bX" covers those letters where they are shown.
  Right->SetSelStart(1);
  Right->SetSelLength(2);
  const auto [BandFrom, BandTo] = Columns(COLORREF(ColorToRGB(clHighlight)), true);
  EXPECT_EQ(BandFrom, PosOf(1));
  EXPECT_EQ(BandTo, PosOf(3) - 1);

  // A text wider than the box: the end is in sight, and Home brings the start to the left edge.
  Right->SetSelStart(4);
  InjectText(std::u32string(60, U'w'));
  Pump();
  ASSERT_TRUE(GetCaretPos(&Caret));
  EXPECT_EQ(Caret.x, R.right - 1);
  InjectKeyStroke(VK_HOME);
  Pump();
  ASSERT_TRUE(GetCaretPos(&Caret));
  EXPECT_EQ(Caret.x, R.left);
  EXPECT_EQ(PosOf(0), R.left);
}
}  // namespace
}  // namespace FormsTest
