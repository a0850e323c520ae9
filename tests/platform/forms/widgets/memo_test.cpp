// The memo: lines typed and edited by keys, word wrap, Lines, scrolling by keys, bars and the
// wheel, the mouse, which keys the form keeps, and a picture of it.

#include "platform/forms/edits/memo.h"

#include <gtest/gtest.h>

#include "platform/forms/core/clipboard.h"
#include "platform/forms/widgets/buttons.h"
#include "platform/gdi/colors.h"
#include "platform/gdi/shapes.h"
#include "platform/user/input.h"
#include "platform/user/paint.h"
#include "platform/user/scrollbar.h"
#include "tests/platform/forms/controltest.h"
#include "tests/platform/forms/forms_fixture.h"
#include "tests/platform/forms/widgets/widgettest.h"

namespace FormsTest {
namespace {

class MemoTest : public TFormsTest {
 protected:
  void SetUp() override {
    TFormsTest::SetUp();
    Form = NewForm<TForm>(nullptr);
    Form->SetBounds(100, 100, 320, 240);
    Memo = new TMemo(Form);
    Memo->SetBounds(10, 10, 200, 120);
    Memo->SetWordWrap(false);
    Memo->SetParent(Form);
    Form->Show();
    Pump();
    Memo->SetFocus();
    Pump();
  }
  void TearDown() override {
    Form->Free();
    TFormsTest::TearDown();
  }
  // A key with Ctrl and/or Shift held.
  void Chord(int Key, bool Ctrl, bool Shift = false) {
    if (Ctrl) InjectKey(VK_CONTROL, true);
    if (Shift) InjectKey(VK_SHIFT, true);
    InjectKeyStroke(Key);
    if (Shift) InjectKey(VK_SHIFT, false);
    if (Ctrl) InjectKey(VK_CONTROL, false);
    Pump();
  }
  LRESULT Send(UINT Message, WPARAM W = 0, LPARAM L = 0) {
    return SendMessageA(Memo->Handle(), Message, W, L);
  }
  TForm* Form;
  TMemo* Memo;
};

// One step of a key script: text typed, or a key with modifiers.
struct TStep {
  std::u32string Text;
  int Key = 0;
  bool Ctrl = false;
  bool Shift = false;
};
TStep T(std::u32string Text) {
  return {std::move(Text)};
}
TStep K(int Key, bool Ctrl = false, bool Shift = false) {
  return {U"", Key, Ctrl, Shift};
}

struct TMemoCase {
  const char* Name;
  std::string Start;
  int Caret;  // SelStart before
  std::vector<TStep> Steps;
  std::string Expected;
  int SelStart;
  int SelLength = 0;
  bool WantReturns = true;
  bool WantTabs = false;
};

const TMemoCase MemoCases[] = {
    {"Enter types CR LF", "", 0, {T(U"ab"), K(VK_RETURN), T(U"c")}, "ab\r\nc", 5},
    {"Ctrl+Enter types a break without WantReturns",
     "",
     0,
     {T(U"a"), K(VK_RETURN), K(VK_RETURN, true), T(U"b")},
     "a\r\nb",
     4,
     0,
     false},
    {"Left and Right step over CR LF at once",
     "ab\r\ncd",
     2,
     {K(VK_RIGHT), T(U"X"), K(VK_LEFT), K(VK_LEFT), T(U"Y")},
     "abY\r\nXcd",
     3},
    {"Backspace after a break joins the lines", "ab\r\ncd", 4, {K(VK_BACK)}, "abcd", 2},
    {"Delete before a break joins the lines", "ab\r\ncd", 2, {K(VK_DELETE)}, "abcd", 2},
    {"Up and Down keep the column over a short line",
     "abcdef\r\nx\r\nabcdef",
     4,
     {K(VK_DOWN), K(VK_DOWN), T(U"|")},
     "abcdef\r\nx\r\nabcd|ef",
     16},
    {"Down on the last line stays on it", "ab\r\ncd", 5, {K(VK_DOWN), T(U"!")}, "ab\r\nc!d", 6},
    {"Home and End of a line, Ctrl for the text",
     "ab\r\ncd\r\nef",
     5,
     {K(VK_HOME), T(U"<"), K(VK_END), T(U">"), K(VK_HOME, true), T(U"["), K(VK_END, true), T(U"]")},
     "[ab\r\n<cd>\r\nef]",
     14},
    {"Shift+Down selects to the same column below",
     "abc\r\ndef",
     1,
     {K(VK_DOWN, false, true)},
     "abc\r\ndef",
     1,
     5},
    {"Tab types a tab with WantTabs", "", 0, {T(U"a"), K(VK_TAB), T(U"b")}, "a\tb", 3, 0, true, true},
    {"Enter types nothing without WantReturns", "ab", 2, {K(VK_RETURN)}, "ab", 2, 0, false},
};

// The selection's band lies under the letters a Delete or a copy would take, where the line
// shows them: the first stored letters of a Hebrew word are shown at its right.
TEST_F(MemoTest, TheSelectionBandLiesUnderTheSelectedLettersWhereTheyAreShown) {
  Memo->Font()->SetName("DejaVu Sans");
  Memo->Font()->SetSize(14);
  Memo->SetText("\u05D0\u05D1\u05D2\u05D3 abc\r\nnext");
  Pump();
  const auto Bands = [this](int Start, int Length) {
    Memo->SetSelStart(Start);
    Memo->SetSelLength(Length);
    Memo->Repaint();
    Pump();
    HDC DC = GetDC(Memo->Handle());
    const COLORREF Band = COLORREF(ColorToRGB(clHighlight));
    // The band's top row, above the letters' ink.
    int Row = 0;
    for (bool Found = false; !Found && Row < Memo->ClientHeight(); Row += Found ? 0 : 1)
      for (int X = 0; X < Memo->ClientWidth() && !Found; ++X) Found = GetPixel(DC, X, Row) == Band;
    std::vector<std::pair<int, int>> Runs;
    for (int X = 0; X < Memo->ClientWidth(); ++X) {
      if (GetPixel(DC, X, Row) != Band) continue;
      if (!Runs.empty() && Runs.back().second == X - 1)
        Runs.back().second = X;
      else
        Runs.emplace_back(X, X);
    }
    ReleaseDC(Memo->Handle(), DC);
    return Runs;
  };
  const auto Second = Bands(1, 1), Word = Bands(0, 4);
  ASSERT_EQ(Second.size(), 1u);
  ASSERT_EQ(Word.size(), 1u);
  EXPECT_GT(Second[0].first, Word[0].first);
  EXPECT_LT(Second[0].second, Word[0].second);
  const auto Across = Bands(3, 3);  // the last stored Hebrew letter, the blank and "a"
  ASSERT_EQ(Across.size(), 2u);
  EXPECT_EQ(Across[0].first, Word[0].first) << "that letter is shown at the word's left";
}

// The caret stands beside the letter before it where that letter is shown, and a click finds the
// letter shown under it; a line after a tab keeps its own pieces.
TEST_F(MemoTest, TheCaretAndClicksFollowRightToLeftLettersWhereTheyAreShown) {
  Memo->Font()->SetName("DejaVu Sans");
  Memo->Font()->SetSize(14);
  Memo->SetText("\u05D0\u05D1\u05D2\u05D3 abc\r\nx\t\u05D0\u05D1");
  Pump();
  const int Left = Memo->EditRect().left;
  const auto X = [this](size_t Position) { return Memo->PosFromChar(Position).x; };
  EXPECT_EQ(X(4), Left) << "the word's last stored letter is shown at its left";
  EXPECT_GT(X(0), X(1));
  EXPECT_GT(X(1), X(4));
  EXPECT_GT(X(5), X(0));
  const int Y = Memo->PosFromChar(0).y + 2;
  EXPECT_EQ(Memo->CharFromPoint(Left + 1, Y), 4u);
  EXPECT_EQ(Memo->CharFromPoint(X(0) - 1, Y), 0u) << "the right edge of the first stored letter";
  // After the tab: "x", the tab, then alef and bet shown bet first.
  const size_t Second = 10;  // the second line's start
  EXPECT_LT(X(Second + 4), X(Second + 3)) << "after bet the caret stands at the pair's left";
  EXPECT_GT(X(Second + 3), X(Second + 2));
  const int Y2 = Memo->PosFromChar(Second).y + 2;
  EXPECT_EQ(Memo->CharFromPoint(X(Second + 4) + 1, Y2), Second + 4);
}

// Without word wrap a long right-to-left line scrolls to where the caret is shown, not to its
// stored place: typing on at the line's end and Home both keep the caret in view.
TEST_F(MemoTest, ALongRightToLeftLineScrollsToTheCaretWhereItIsShown) {
  Memo->Font()->SetName("DejaVu Sans");
  Memo->Font()->SetSize(14);
  Pump();
  std::u32string Typed;
  for (int Word = 0; Word < 12; ++Word) Typed += U"\u05E9\u05DC\u05D5\u05DD ";
  Typed += U"\u05D0";
  for (char32_t Code : Typed) Send(WM_CHAR, WPARAM(Code));
  Pump();
  const RECT R = Memo->EditRect();
  const auto InView = [&] {
    const int X = Memo->PosFromChar(Memo->SelStart()).x;
    EXPECT_GE(X, R.left);
    EXPECT_LE(X, R.right);
  };
  InView();
  InjectKeyStroke(VK_HOME);
  Pump();
  InView();
}

TEST_F(MemoTest, KeySequencesTable) {
  for (const auto& Case : MemoCases) {
    SCOPED_TRACE(Case.Name);
    Memo->SetWantReturns(Case.WantReturns);
    Memo->SetWantTabs(Case.WantTabs);
    Memo->SetText(Case.Start);
    Memo->SetFocus();
    Pump();
    Memo->SetSelStart(Case.Caret);
    for (const TStep& Step : Case.Steps) {
      if (!Step.Text.empty()) {
        InjectText(Step.Text);
        Pump();
      } else {
        Chord(Step.Key, Step.Ctrl, Step.Shift);
      }
    }
    EXPECT_EQ(Memo->Text(), Case.Expected);
    EXPECT_EQ(Memo->SelStart(), Case.SelStart);
    EXPECT_EQ(Memo->SelLength(), Case.SelLength);
  }
}

TEST_F(MemoTest, PastedBreaksBecomeCRLFAndTheLimitNeverSplitsOne) {
  Clipboard()->SetAsText("one\ntwo\rthree");
  Chord('V', true);
  EXPECT_EQ(Memo->Text(), "one\r\ntwo\r\nthree");
  // Room for "x" and the CR of a break: the break does not go in half.
  Memo->SetText("");
  Memo->SetMaxLength(2);
  Clipboard()->SetAsText("x\r\ny");
  Beeps = 0;
  Chord('V', true);
  EXPECT_EQ(Memo->Text(), "x");
  EXPECT_EQ(Beeps, 1);
}

TEST_F(MemoTest, WordWrapBreaksAtBlanksAndLinesKeepTheTextsOwnLines) {
  Memo->SetWordWrap(true);
  Pump();
  // Wider than the box: wraps after a blank; a word wider than a whole line breaks inside it.
  const std::string Long = "alpha beta gamma delta epsilon zeta eta theta";
  Memo->SetText(Long + "\r\n" + std::string(80, 'w'));
  const LRESULT Count = Send(EM_GETLINECOUNT);
  EXPECT_GT(Count, 3);
  for (LRESULT Line = 1; Line < Count; ++Line) {
    const LRESULT Start = Send(EM_LINEINDEX, WPARAM(Line));
    const char Before = (Memo->Text())[size_t(Start - 1)];
    // Every display line of the first paragraph starts after a blank; the w's after the break or
    // inside the word.
    if (Start <= LRESULT(Long.size())) {
      EXPECT_EQ(Before, ' ') << "line " << Line;
    }
    RECT R{};
    Send(EM_GETRECT, 0, LPARAM(&R));
    const POINT End = Memo->PosFromChar(size_t(Start + Send(EM_LINELENGTH, WPARAM(Start))));
    // A line's text ends inside the box (its blank may hang past).
    EXPECT_LE(End.x, R.right + 8) << "line " << Line;
  }
  // Word wrap changes no text: Lines has the two lines the text has.
  ASSERT_EQ(Memo->Lines()->Count(), 2);
  EXPECT_EQ(Memo->Lines()->Strings(0), Long);
  // Down moves by display lines.
  Memo->SetSelStart(0);
  Chord(VK_DOWN, false);
  EXPECT_EQ(Send(EM_LINEFROMCHAR, WPARAM(-1)), 1);
  EXPECT_EQ(Memo->CaretPos().y, 0);
  // Without word wrap the same text is two lines.
  Memo->SetWordWrap(false);
  Pump();
  EXPECT_EQ(Send(EM_GETLINECOUNT), 2);
  EXPECT_EQ(Memo->Text(), Long + "\r\n" + std::string(80, 'w'));
}

TEST_F(MemoTest, LinesEditTheTextAndReadItsBytesBack) {
  TStrings* Lines = Memo->Lines();
  Lines->Add("one");
  Lines->Add("two");
  EXPECT_EQ(Memo->Text(), "one\r\ntwo\r\n");
  Lines->Insert(1, "between");
  Lines->SetStrings(0, "first");
  Lines->Delete(2);
  EXPECT_EQ(Memo->Text(), "first\r\nbetween\r\n");
  ASSERT_EQ(Lines->Count(), 2);
  EXPECT_EQ(Lines->Strings(1), "between");
  // A text with LF alone (as files and fields on this system hold it) reads by lines and keeps
  // its bytes: reading it in and out changes nothing.
  const std::string Unix = "a\nb\n\nc";
  Lines->SetText(Unix);
  EXPECT_EQ(Lines->Count(), 4);
  EXPECT_EQ(Lines->Strings(2), "");
  EXPECT_EQ(Lines->Strings(3), "c");
  EXPECT_EQ(Lines->Text(), Unix);
  // Appending after a last line without its break starts a new line.
  Lines->Add("d");
  EXPECT_EQ(Memo->Text(), Unix + "\r\nd\r\n");
  EXPECT_THROW(Lines->Strings(9), EStringListError);
  EXPECT_THROW(Lines->Delete(-1), EStringListError);
  Lines->Clear();
  EXPECT_EQ(Lines->Count(), 0);
  // Assigning to Lines copies, and the property reads by name (hosts ask "WantReturns").
  TStringList Source;
  Source.Add("x");
  Memo->SetLines(&Source);
  EXPECT_EQ(Lines->Strings(0), "x");
  EXPECT_EQ(GetOrdProp(Memo, "WantReturns"), 1);
}

TEST_F(MemoTest, ScrollsToTheCaretByKeysBarsAndWheel) {
  Memo->SetScrollBars(ssVertical);
  Pump();
  std::string Text;
  for (int Line = 0; Line < 40; ++Line) Text += "line " + std::to_string(Line) + "\r\n";
  Memo->SetText(Text);
  Memo->SetFocus();
  Chord(VK_END, true);
  const LRESULT Top = Send(EM_GETFIRSTVISIBLELINE);
  EXPECT_GT(Top, 30);
  SCROLLINFO Info{};
  Info.cbSize = sizeof(Info);
  Info.fMask = SIF_ALL;
  GetScrollInfo(Memo->Handle(), SB_VERT, &Info);
  EXPECT_EQ(Info.nPos, Top);
  EXPECT_EQ(Info.nMax, 40);  // 41 lines: the text ends with a break
  // The caret's line is shown: its position lies inside the box.
  const POINT Caret = Memo->PosFromChar(size_t(Memo->SelStart()));
  EXPECT_GE(Caret.y, 0);
  EXPECT_LT(Caret.y, Memo->ClientHeight());
  // The bar scrolls a page up; the wheel three lines down.
  Send(WM_VSCROLL, SB_PAGEUP, 0);
  const LRESULT Paged = Send(EM_GETFIRSTVISIBLELINE);
  EXPECT_LT(Paged, Top);
  const POINT Middle = ScreenPointOf(Memo, 50, 50);
  InjectMouseWheel(-WHEEL_DELTA, Middle.x, Middle.y);
  Pump();
  EXPECT_EQ(Send(EM_GETFIRSTVISIBLELINE), Paged + 3);
  Send(WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(Send(EM_GETFIRSTVISIBLELINE), 0);
  // PageDown moves the caret by a page of lines.
  Chord(VK_HOME, true);
  Chord(VK_NEXT, false);
  EXPECT_GT(Send(EM_LINEFROMCHAR, WPARAM(-1)), 3);
}

// A box of lines whose window asks for right-aligned text, as an owner that reads from the right
// makes its own.
class TRightMemo : public TMemo {
 public:
  using TMemo::TMemo;

 protected:
  void CreateParams(TCreateParams& Params) override {
    TMemo::CreateParams(Params);
    Params.ExStyle |= WS_EX_RIGHT;
  }
};

// Right-aligned, every line ends at the right edge: typed text, the caret, a click, Up and Down
// and the selection's band all stand where each line is shown.
TEST_F(MemoTest, ARightAlignedBoxSetsEachLineAgainstTheRightEdge) {
  auto* Right = new TRightMemo(Form);
  Right->SetBounds(10, 10, 200, 120);
  Right->SetParent(Form);
  Right->SetFocus();
  Pump();
  InjectText(U"ab");
  InjectKeyStroke(VK_RETURN);
  InjectText(U"abcdef");
  Pump();
  ASSERT_EQ(Right->Text(), "ab\r\nabcdef");
  const RECT R = Right->EditRect();
  const auto X = [Right](size_t Position) { return Right->PosFromChar(Position).x; };
  POINT Caret{};
  ASSERT_TRUE(GetCaretPos(&Caret));
  EXPECT_EQ(Caret.x, R.right - 1) << "the caret after the typed line stands at the right edge";
  EXPECT_EQ(X(2), R.right - 1) << "the first line ends at the right edge";
  EXPECT_EQ(X(10), R.right - 1) << "so does the second";
  EXPECT_GT(X(0), X(4)) << "the shorter line starts further right";
  EXPECT_GT(X(0), R.left + (R.right - R.left) / 2);

  // The letters' ink lies where the positions say.
  Right->Repaint();
  Pump();
  const int Y0 = Right->PosFromChar(0).y, Height = Right->PosFromChar(4).y - Y0;
  int InkFrom = -1;
  for (int Y = Y0; Y < Y0 + Height; ++Y)
    for (int Col = 0; Col < Right->ClientWidth(); ++Col)
      if (PixelAt(Right, Col, Y) != ColorToRGB(clWindow) && (InkFrom < 0 || Col < InkFrom)) InkFrom = Col;
  EXPECT_GE(InkFrom, X(0) - 1) << "the first line is drawn at the right";

  // Up from the second line's end keeps the shown x: the first line's end, not its third letter.
  InjectKeyStroke(VK_UP);
  Pump();
  EXPECT_EQ(Right->SelStart(), 2);
  InjectKeyStroke(VK_DOWN);
  Pump();
  EXPECT_EQ(Right->SelStart(), 10);

  // A click in the first quarter of the second line's "c" puts the caret before it.
  const int Y1 = Right->PosFromChar(4).y + 3;
  ClickAt(Right, X(6) + (X(7) - X(6)) / 4, Y1);
  Pump();
  EXPECT_EQ(Right->SelStart(), 6);
  EXPECT_EQ(Right->CharFromPoint(X(6) + (X(7) - X(6)) / 4, Y1), 6u);

  // The band under "cd" covers those letters where they are shown.
  Right->SetSelStart(6);
  Right->SetSelLength(2);
  Right->Repaint();
  Pump();
  int BandFrom = -1, BandTo = -1;
  for (int Col = 0; Col < Right->ClientWidth(); ++Col)
    if (PixelAt(Right, Col, Y1 - 2) == ColorToRGB(clHighlight)) {
      if (BandFrom < 0) BandFrom = Col;
      BandTo = Col;
    }
  EXPECT_EQ(BandFrom, X(6));
  EXPECT_EQ(BandTo, X(8) - 1);
}

TEST_F(MemoTest, AClickPlacesTheCaretOnTheLineUnderIt) {
  Memo->SetText("first\r\nsecond\r\nthird");
  const POINT At = Memo->PosFromChar(10);  // "sec|ond"
  ClickAt(Memo, At.x + 1, At.y + 3);
  Pump();
  EXPECT_EQ(Memo->SelStart(), 10);
  EXPECT_EQ(Memo->CaretPos().y, 1);
  EXPECT_EQ(Memo->CaretPos().x, 3);
  // A drag down to the third line selects across the break (later than a double click).
  Advance(1000);
  const POINT To = Memo->PosFromChar(17);
  PressAt(Memo, At.x + 1, At.y + 3);
  MoveTo(Memo, To.x, To.y + 3);
  ReleaseAt(Memo, To.x, To.y + 3);
  Pump();
  EXPECT_EQ(Memo->SelText(), "ond\r\nth");
}

TEST_F(MemoTest, TheFormKeepsEnterAndTabOnlyWhenTheMemoDoesNotWantThem) {
  auto* Ok = new TButton(Form);
  Ok->SetBounds(10, 150, 75, 25);
  Ok->SetDefault(true);
  Ok->SetParent(Form);
  auto* Other = new TButton(Form);
  Other->SetBounds(100, 150, 75, 25);
  Other->SetParent(Form);
  int Clicks = 0;
  Ok->OnClick = TNotifyEvent([&](TObject*) { ++Clicks; });
  Memo->SetFocus();
  Pump();
  InjectKeyStroke(VK_RETURN);
  Pump();
  EXPECT_EQ(Clicks, 0);
  EXPECT_EQ(Memo->Text(), "\r\n");
  Memo->SetWantReturns(false);
  InjectKeyStroke(VK_RETURN);
  Pump();
  EXPECT_EQ(Clicks, 1);
  EXPECT_EQ(Memo->Text(), "\r\n");
  // Tab moves on unless the memo wants it.
  Memo->SetWantTabs(true);
  InjectKeyStroke(VK_TAB);
  Pump();
  EXPECT_TRUE(Memo->Focused());
  Memo->SetWantTabs(false);
  InjectKeyStroke(VK_TAB);
  Pump();
  EXPECT_FALSE(Memo->Focused());
}

TEST_F(MemoTest, Picture) {
  Memo->SetWordWrap(true);
  Memo->SetScrollBars(ssVertical);
  Pump();
  Memo->SetText(
      "A memo wraps its lines at the box's width.\r\n\tA tab, and a second line\r\n\r\n"
      "Ж and ü count as one character each.\r\nmore\r\nmore\r\nmore\r\nmore\r\nlast");
  Memo->SetFocus();
  Memo->SetSelStart(2);
  Memo->SetSelLength(20);
  Pump();
  const std::string Path = SaveWindowPng(Form, "memo");
  EXPECT_FALSE(Path.empty());
}

}  // namespace
}  // namespace FormsTest
