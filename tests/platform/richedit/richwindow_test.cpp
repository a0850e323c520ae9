// The rich-text window through its messages and the real input path: text, lines and ranges,
// the selection and what the parent hears of it, formats, streams, find, undo, the clipboard,
// protection, the length limit, links, typing and clicking, and drawing (on screen and into
// another device context).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/forms/core/clipboard.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"
#include "platform/richedit/rtfreader.h"
#include "platform/user/user.h"
#include "tests/platform/forms/widgets/widgettest.h"
#include "tests/platform/richedit/richwindowtest.h"

namespace RichTest {
namespace {

CHARFORMAT2A CharFormat(DWORD Mask, DWORD Effects) {
  CHARFORMAT2A Record{};
  Record.cbSize = sizeof(Record);
  Record.dwMask = Mask;
  Record.dwEffects = Effects;
  return Record;
}

std::string Line(HWND Rich, int Index) {
  char Buffer[64] = {};
  const WORD Size = sizeof(Buffer) - 1;
  std::memcpy(Buffer, &Size, sizeof(Size));
  const LRESULT Copied = SendMessageA(Rich, EM_GETLINE, WPARAM(Index), LPARAM(Buffer));
  return std::string(Buffer, size_t(Copied));
}

using RichWindow = TRichWindowTest;

TEST_F(RichWindow, TextLinesAndRanges) {
  struct TCase {
    const char* Name;
    const char* Text;
    int Lines;                          // EM_GETLINECOUNT
    std::vector<std::string> GotLines;  // EM_GETLINE of each
    LRESULT LastLineLength;
  };
  const TCase Cases[] = {
      {"empty", "", 1, {""}, 0},
      {"one line", "abc", 1, {"abc"}, 3},
      {"a line end at the end leaves an empty last line", "abc\r\n", 2, {"abc\r", ""}, 0},
      {"every line end becomes a paragraph end", "a\rb\nc\r\nd", 4, {"a\r", "b\r", "c\r", "d"}, 1},
      {"UTF-8 text", "Кириллица\r\nالعربية", 2, {"Кириллица\r", "العربية"}, 7},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    SetText(Case.Text);
    EXPECT_EQ(Send(EM_GETLINECOUNT), Case.Lines);
    for (int Index = 0; Index < Case.Lines; ++Index)
      EXPECT_EQ(Line(Rich, Index), Case.GotLines[size_t(Index)]);
    EXPECT_EQ(Send(EM_LINELENGTH, WPARAM(Send(EM_LINEINDEX, Case.Lines - 1))), Case.LastLineLength);
    EXPECT_EQ(Send(EM_LINEINDEX, Case.Lines), -1);
  }
  SetText("one\r\ntwo\r\nthree");
  EXPECT_EQ(Text(), "one\r\ntwo\r\nthree") << "the window's text ends paragraphs with CR LF";
  EXPECT_EQ(Send(WM_GETTEXTLENGTH), 15);
  char Buffer[32] = {};
  TEXTRANGEA Range{{2, 9}, Buffer};
  EXPECT_EQ(Send(EM_GETTEXTRANGE, 0, LPARAM(&Range)), 7);
  EXPECT_STREQ(Buffer, "e\rtwo\rt") << "ranges count one character per paragraph end";
  EXPECT_EQ(Send(EM_LINEFROMCHAR, 8), 2);
  EXPECT_EQ(Send(EM_EXLINEFROMCHAR, 0, 4), 1);
  // Lines are display lines: a long paragraph wraps into several, unless wrapping is off; a
  // buffer of a line's size gets all of it.
  const std::string Long(10000, 'x');
  SetText(Long);
  EXPECT_GT(Send(EM_GETLINECOUNT), 10);
  Send(EM_SETTARGETDEVICE, 0, 1);
  EXPECT_EQ(Send(EM_GETLINECOUNT), 1);
  EXPECT_EQ(Send(EM_LINELENGTH, 0), 10000);
  std::vector<char> Big(Long.size() + 2);
  const WORD Size = WORD(Big.size());
  std::memcpy(Big.data(), &Size, sizeof(Size));
  EXPECT_EQ(Send(EM_GETLINE, 0, LPARAM(Big.data())), 10000);
}

TEST_F(RichWindow, SelectionAndWhatTheParentHears) {
  SetText("hello world");
  Send(EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_SELCHANGE);
  Host->Notes.clear();
  Select(6, 11);
  EXPECT_EQ(Selection().cpMin, 6);
  EXPECT_EQ(Selection().cpMax, 11);
  ASSERT_EQ(Host->Codes(), (std::vector<std::string>{"SELCHANGE"}));
  EXPECT_EQ(Host->Notes[0].Range.cpMin, 6);
  Host->Notes.clear();
  Send(EM_REPLACESEL, TRUE, LPARAM("there"));
  EXPECT_EQ(Text(), "hello there");
  EXPECT_EQ(Host->Codes(), (std::vector<std::string>{"CHANGE", "SELCHANGE"}))
      << "the text changes before the caret moves";
  EXPECT_EQ(Selection().cpMin, 11);
  Host->Notes.clear();
  Send(EM_SETSEL, 0, -1);
  EXPECT_EQ(Selection().cpMax, 11);
  Send(EM_SETEVENTMASK, 0, 0);
  Host->Notes.clear();
  Select(1, 2);
  Send(EM_REPLACESEL, TRUE, LPARAM("E"));
  EXPECT_TRUE(Host->Notes.empty()) << "without the mask the parent hears nothing";
  EXPECT_EQ(Send(EM_SELECTIONTYPE), SEL_EMPTY);
  Select(0, 3);
  EXPECT_EQ(Send(EM_SELECTIONTYPE), SEL_TEXT | SEL_MULTICHAR);
  EXPECT_EQ(Send(EM_GETMODIFY), TRUE);
  SetText("new");
  EXPECT_EQ(Send(EM_GETMODIFY), FALSE) << "setting the text is no edit";
}

TEST_F(RichWindow, CharacterAndParagraphFormats) {
  SetText("plain bold");
  Select(6, 10);
  CHARFORMAT2A Bold = CharFormat(CFM_BOLD, CFE_BOLD);
  EXPECT_TRUE(Send(EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&Bold)));
  CHARFORMAT2A Got = CharFormat(0, 0);
  Select(0, 10);
  Send(EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&Got));
  EXPECT_FALSE(Got.dwMask & CFM_BOLD) << "bold over part of the selection is mixed";
  EXPECT_TRUE(Got.dwMask & CFM_FACE);
  Select(7, 9);
  CHARFORMATA Short{};
  Short.cbSize = sizeof(Short);
  Send(EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&Short));
  EXPECT_TRUE((Short.dwMask & CFM_BOLD) && (Short.dwEffects & CFE_BOLD));
  CHARFORMAT2A Wrong = Bold;
  Wrong.cbSize = 12;
  EXPECT_FALSE(Send(EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&Wrong)))
      << "a record of no known size is refused";

  // Back colour: the second version has it, the first does not.
  CHARFORMAT2A Back = CharFormat(CFM_BACKCOLOR, 0);
  Back.crBackColor = 0x00FFFF;
  Send(EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&Back));
  Send(EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&Got));
  EXPECT_EQ(Got.crBackColor, 0x00FFFFu);
  EXPECT_FALSE(Got.dwEffects & CFE_AUTOBACKCOLOR);
  Make(ES_MULTILINE, RICHEDIT_CLASS10A);
  SetText("old window");
  Select(0, 3);
  Send(EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&Back));
  Send(EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&Got));
  EXPECT_TRUE(Got.dwEffects & CFE_AUTOBACKCOLOR);

  // Paragraph formats of the selected paragraphs; 156 and 188 byte records.
  SetText("one\r\ntwo\r\nthree");
  Select(1, 5);
  PARAFORMAT2 Para{};
  Para.cbSize = sizeof(Para);
  Para.dwMask = PFM_ALIGNMENT | PFM_SPACEAFTER;
  Para.wAlignment = PFA_CENTER;
  Para.dySpaceAfter = 120;
  EXPECT_TRUE(Send(EM_SETPARAFORMAT, 0, LPARAM(&Para)));
  Select(0, 14);
  PARAFORMAT Old{};
  Old.cbSize = sizeof(Old);
  Send(EM_GETPARAFORMAT, 0, LPARAM(&Old));
  EXPECT_FALSE(Old.dwMask & PFM_ALIGNMENT) << "two centred paragraphs and a left one";
  Select(9, 9);
  PARAFORMAT2 Third{};
  Third.cbSize = sizeof(Third);
  Send(EM_GETPARAFORMAT, 0, LPARAM(&Third));
  EXPECT_EQ(Third.wAlignment, PFA_LEFT);
  Select(4, 4);
  Send(EM_GETPARAFORMAT, 0, LPARAM(&Third));
  EXPECT_EQ(Third.wAlignment, PFA_CENTER);
  EXPECT_EQ(Third.dySpaceAfter, 120);
}

TEST_F(RichWindow, StreamsInAndOut) {
  struct TCase {
    const char* Name;
    std::string Bytes;
    WPARAM Format;
    LONG Chunk;
    std::string Text;  // what the window holds after
    bool Error;
  };
  const TCase Cases[] = {
      {"plain text, all three line ends", "a\nb\rc\r\nd", SF_TEXT, 4096, "a\r\nb\r\nc\r\nd", false},
      {"a CR at a chunk's end stays a line end", "ab\rcd\ref", SF_TEXT, 3, "ab\r\ncd\r\nef", false},
      {"CR LF split over two chunks is one line end", "ab\r\ncd", SF_TEXT, 3, "ab\r\ncd", false},
      {"rich text", R"({\rtf1 {\b bold}\par next})", SF_RTF, 5, "bold\r\nnext", false},
      {"plain text asked for as rich text fails", "just text", SF_RTF, 4096, "", true},
      {"Windows-1252 bytes of an older file", "caf\xE9", SF_TEXT, 4096, "café", false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    SetText("");
    DWORD Error = 0;
    StreamIn(Case.Bytes, Case.Format, &Error, Case.Chunk);
    EXPECT_EQ(Error != 0, Case.Error);
    EXPECT_EQ(Text(), Case.Text);
  }
  // Into the selection, and back out as rich text that keeps the format.
  SetText("[]");
  Select(1, 1);
  StreamIn(R"({\rtf1 {\i in}})", SF_RTF | SFF_SELECTION);
  EXPECT_EQ(Text(), "[in]");
  Select(1, 3);
  const std::string Rtf = StreamOut(SF_RTF | SFF_SELECTION);
  TRichDocument Piece;
  ASSERT_TRUE(ReadRtf(Rtf, TRichCharFormat(), Piece));
  EXPECT_EQ(Piece.Text(), U"in");
  EXPECT_TRUE(Piece.Format(Piece.Paragraph(0).Runs[0].Format).Effects & CFE_ITALIC);
  EXPECT_EQ(StreamOut(SF_TEXT), "[in]");
}

TEST_F(RichWindow, FindsForwardBackwardAndByWords) {
  SetText("Cat catalog cat\r\nCAT");
  struct TCase {
    const char* Name;
    LONG Min, Max;
    WPARAM Flags;
    const char* What;
    LRESULT Found;
  };
  const TCase Cases[] = {
      {"forward, any case", 1, -1, FR_DOWN, "cat", 4},
      {"forward, matching case", 0, -1, FR_DOWN | FR_MATCHCASE, "Cat", 0},
      {"forward, whole words", 1, -1, FR_DOWN | FR_WHOLEWORD, "cat", 12},
      {"forward, beyond the range", 0, 6, FR_DOWN, "catalog", -1},
      {"backward from the end", 20, -1, 0, "cat", 16},
      {"backward down to a limit", 11, 5, 0, "cat", -1},
      {"across a paragraph end", 0, -1, FR_DOWN, "cat\rcat", 12},
      {"nothing to find", 0, -1, FR_DOWN, "", -1},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    FINDTEXTEXA Find{{Case.Min, Case.Max}, Case.What, {}};
    EXPECT_EQ(Send(EM_FINDTEXTEX, Case.Flags, LPARAM(&Find)), Case.Found);
    if (Case.Found >= 0) {
      EXPECT_EQ(Find.chrgText.cpMax - Find.chrgText.cpMin, LONG(std::strlen(Case.What)));
    }
  }
  // A long text is searched a piece at a time (4096 starts from 1: the second begins at 4097):
  // matches and the neighbours that decide a whole word lie on either side of where one piece
  // ends. "cat" at 0, "scat" at 4096, "cat" at 4101.
  SetText("cat" + std::string(4093, '.') + "scat cat" + std::string(5000, '.'));
  const TCase Long[] = {
      {"forward, a match that starts last in a piece", 1, -1, FR_DOWN, "scat", 4096},
      {"forward, a match first in the next piece", 1, -1, FR_DOWN, "cat", 4097},
      {"forward, whole words, the neighbour in the piece before", 1, -1, FR_DOWN | FR_WHOLEWORD, "cat", 4101},
      {"backward from the end", 9104, -1, 0, "cat", 4101},
      {"backward, whole words over a piece", 4100, -1, FR_WHOLEWORD, "cat", 0},
  };
  for (const TCase& Case : Long) {
    SCOPED_TRACE(Case.Name);
    FINDTEXTEXA Find{{Case.Min, Case.Max}, Case.What, {}};
    EXPECT_EQ(Send(EM_FINDTEXTEX, Case.Flags, LPARAM(&Find)), Case.Found);
  }
}

TEST_F(RichWindow, UndoesAndRedoesInSteps) {
  SetFocus(Rich);
  Type(U"one two");  // typing is one step
  Select(0, 3);
  CHARFORMAT2A Bold = CharFormat(CFM_BOLD, CFE_BOLD);
  Send(EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&Bold));
  Select(3, 7);
  Send(EM_REPLACESEL, TRUE, LPARAM(""));
  EXPECT_EQ(Text(), "one");
  EXPECT_TRUE(Send(EM_UNDO));
  EXPECT_EQ(Text(), "one two");
  EXPECT_TRUE(Send(EM_UNDO));
  CHARFORMAT2A Got = CharFormat(0, 0);
  Select(0, 3);
  Send(EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&Got));
  EXPECT_FALSE(Got.dwEffects & CFE_BOLD) << "the format change was undone";
  EXPECT_TRUE(Send(EM_UNDO));
  EXPECT_EQ(Text(), "");
  EXPECT_FALSE(Send(EM_CANUNDO));
  EXPECT_TRUE(Send(EM_REDO));
  EXPECT_TRUE(Send(EM_REDO));
  EXPECT_TRUE(Send(EM_REDO));
  EXPECT_EQ(Text(), "one");
  EXPECT_FALSE(Send(EM_CANREDO));
  Send(EM_SETUNDOLIMIT, 0);
  Send(EM_REPLACESEL, TRUE, LPARAM("x"));
  EXPECT_FALSE(Send(EM_CANUNDO)) << "a limit of 0 keeps nothing";
}

// A format for the whole text also reaches the final mark, which text typed on an empty last
// line takes; undoing it used to leave the mark bold, and redoing it must make it bold again.
TEST_F(RichWindow, UndoingAWholeTextFormatReachesTheLastEmptyLine) {
  for (const bool Redo : {false, true}) {
    SCOPED_TRACE(Redo ? "undone and redone" : "undone");
    SetText("abc\r\n");
    CHARFORMAT2A Bold = CharFormat(CFM_BOLD, CFE_BOLD);
    Send(EM_SETCHARFORMAT, SCF_ALL, LPARAM(&Bold));
    ASSERT_TRUE(Send(EM_UNDO));
    if (Redo) {
      ASSERT_TRUE(Send(EM_REDO));
    }
    Select(4, 4);
    Send(WM_CHAR, 'x');
    EXPECT_EQ(Text(), "abc\r\nx");
    Select(4, 5);
    CHARFORMAT2A Got = CharFormat(0, 0);
    Send(EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&Got));
    EXPECT_EQ((Got.dwEffects & CFE_BOLD) != 0, Redo);
  }
}

TEST_F(RichWindow, KeysAndMouseEdit) {
  SetFocus(Rich);
  Type(U"Hello world");
  EXPECT_EQ(Text(), "Hello world");
  Press(VK_LEFT, {VK_CONTROL});
  Press(VK_LEFT, {VK_SHIFT, VK_CONTROL});
  EXPECT_EQ(Selection().cpMin, 0);
  EXPECT_EQ(Selection().cpMax, 6);
  Press(VK_DELETE);
  EXPECT_EQ(Text(), "world");
  Press(VK_END);
  Press(VK_RETURN);
  Type(U"Кириллица ");
  Press(VK_BACK);
  EXPECT_EQ(Text(), "world\r\nКириллица");
  Press('Z', {VK_CONTROL});
  EXPECT_EQ(Text(), "world\r\nКириллица ") << "the backspace was one step";
  Press('A', {VK_CONTROL});
  EXPECT_EQ(Selection().cpMax, 16);

  // A click places the caret at the nearest character edge; a double click takes the word and
  // its blank; dragging selects.
  SetText("alpha beta gamma");
  const POINT Beta = PointOf(6);
  const POINT Gamma = PointOf(11);
  Click(Beta.x + 1, Beta.y + 3);
  EXPECT_EQ(Selection().cpMin, 6);
  EXPECT_EQ(Selection().cpMax, 6);
  Click(Beta.x + 4, Beta.y + 3, true);
  EXPECT_EQ(Selection().cpMin, 6);
  EXPECT_EQ(Selection().cpMax, 11);
  Drag(PointOf(1).x, Beta.y + 3, Gamma.x, Gamma.y + 3);
  EXPECT_EQ(Selection().cpMin, 1);
  EXPECT_EQ(Selection().cpMax, 11);
  // A read-only window refuses typing with a beep.
  Send(EM_SETREADONLY, TRUE);
  Beeps = 0;
  Type(U"x");
  EXPECT_EQ(Text(), "alpha beta gamma");
  EXPECT_EQ(Beeps, 1);
}

// A paragraph format that moves the text (centring it) left the caret drawn where the text had
// been, until the caret itself moved.
TEST_F(RichWindow, TheCaretFollowsTextAFormatMoves) {
  SetFocus(Rich);
  Type(U"Third");
  Press(VK_LEFT);
  Press(VK_LEFT);
  const POINT Before = PointOf(3);
  PARAFORMAT2 Para{};
  Para.cbSize = sizeof(Para);
  Para.dwMask = PFM_ALIGNMENT;
  Para.wAlignment = PFA_CENTER;
  SendMessageA(Rich, EM_SETPARAFORMAT, 0, LPARAM(&Para));
  const POINT After = PointOf(3);
  ASSERT_GT(After.x, Before.x) << "the text moved";
  POINT Caret{};
  ASSERT_TRUE(GetCaretPos(&Caret));
  EXPECT_EQ(Caret.x, After.x);
  EXPECT_EQ(Caret.y, After.y);
}

TEST_F(RichWindow, ClipboardCarriesRichText) {
  SetText("bold plain");
  Select(0, 4);
  CHARFORMAT2A Bold = CharFormat(CFM_BOLD, CFE_BOLD);
  Send(EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&Bold));
  Send(WM_COPY);
  EXPECT_EQ(Clipboard()->AsText(), "bold");
  EXPECT_TRUE(Send(EM_CANPASTE));
  Select(10, 10);
  Send(WM_PASTE);
  EXPECT_EQ(Text(), "bold plainbold");
  Select(10, 14);
  CHARFORMAT2A Got = CharFormat(0, 0);
  Send(EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&Got));
  EXPECT_TRUE((Got.dwMask & CFM_BOLD) && (Got.dwEffects & CFE_BOLD)) << "pasted with its format";
  // Plain text from elsewhere comes in the format typing takes there.
  Clipboard()->SetAsText("x\r\ny");
  Select(0, 0);
  Send(WM_PASTE);
  EXPECT_EQ(Text(), "x\r\nybold plainbold");
  Send(WM_CUT);
  Select(0, 3);
  Send(WM_CUT);
  EXPECT_EQ(Clipboard()->AsText(), "x\r\ny");
  EXPECT_EQ(Text(), "bold plainbold");
}

TEST_F(RichWindow, EditsByMessageBringTheCaretIntoView) {
  std::string Lines;
  for (int Line = 0; Line < 300; ++Line) Lines += "line " + std::to_string(Line) + "\r\n";
  const LONG End = LONG(Lines.size() - 300);  // each line end counts one character
  const LONG Line250 = LONG(Lines.find("line 250") - 250);
  auto ToTop = [&] { Send(WM_VSCROLL, SB_TOP); };
  struct TCase {
    const char* Name;
    std::function<void()> Edit;
    int CaretLine;
  };
  const TCase Cases[] = {
      {"paste",
       [&] {
         SetText("");
         Clipboard()->SetAsText(Lines);
         Send(WM_PASTE);
       },
       300},
      {"cut",
       [&] {
         SetText(Lines);
         Select(Line250, End);
         ToTop();
         Send(WM_CUT);
       },
       250},
      {"clear",
       [&] {
         SetText(Lines);
         Select(Line250, End);
         ToTop();
         Send(WM_CLEAR);
       },
       250},
      {"undo",
       [&] {
         SetText(Lines);
         Select(End, End);
         Send(EM_REPLACESEL, TRUE, LPARAM("x"));
         ToTop();
         Send(EM_UNDO);
       },
       300},
      {"redo",
       [&] {
         Send(EM_UNDO);
         ToTop();
         Send(EM_REDO);
       },
       300},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Case.Edit();
    const int Caret = int(Send(EM_LINEFROMCHAR, WPARAM(-1)));
    const int First = int(Send(EM_GETFIRSTVISIBLELINE));
    EXPECT_EQ(Caret, Case.CaretLine);
    EXPECT_LE(First, Caret);
    EXPECT_GT(First, Caret - 20) << "a 200-pixel window shows fewer than 20 lines";
  }
}

TEST_F(RichWindow, AScrollBarHiddenWhileTheTextFitsComesBackWhenItGrows) {
  std::string Tall;
  for (int Line = 0; Line < 100; ++Line) Tall += "line\r\n";
  Make(WS_VSCROLL | ES_MULTILINE);
  // Twice round: the bar goes with short text and comes back with long text each time.
  for (int Round = 0; Round < 2; ++Round) {
    SCOPED_TRACE(Round);
    SetText("short");
    EXPECT_FALSE(GetWindowLongA(Rich, GWL_STYLE) & LONG(WS_VSCROLL));
    SetText(Tall);
    EXPECT_TRUE(GetWindowLongA(Rich, GWL_STYLE) & LONG(WS_VSCROLL));
    SCROLLINFO Info{};
    Info.cbSize = sizeof(Info);
    Info.fMask = SIF_RANGE | SIF_PAGE;
    GetScrollInfo(Rich, SB_VERT, &Info);
    EXPECT_GT(Info.nMax, int(Info.nPage));
  }
}

TEST_F(RichWindow, ProtectedTextAsksTheParent) {
  SetText("keep this");
  Select(0, 4);
  CHARFORMAT2A Protect = CharFormat(CFM_PROTECTED, CFE_PROTECTED);
  Send(EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&Protect));
  Send(EM_SETEVENTMASK, 0, ENM_PROTECTED);
  Host->Notes.clear();
  Host->ProtectedAnswer = 1;
  Select(1, 3);
  Send(EM_REPLACESEL, TRUE, LPARAM("X"));
  EXPECT_EQ(Text(), "keep this");
  ASSERT_EQ(Host->Codes(), (std::vector<std::string>{"PROTECTED"}));
  EXPECT_EQ(Host->Notes[0].Range.cpMin, 1);
  Host->ProtectedAnswer = 0;
  Send(EM_REPLACESEL, TRUE, LPARAM("X"));
  EXPECT_EQ(Text(), "kXp this");
  // Text beside the protected part is free.
  Host->Notes.clear();
  Select(5, 5);
  Send(EM_REPLACESEL, TRUE, LPARAM("!"));
  EXPECT_TRUE(Host->Notes.empty());
}

TEST_F(RichWindow, LengthLimit) {
  Send(EM_EXLIMITTEXT, 0, 5);
  SetFocus(Rich);
  Host->Notes.clear();
  Type(U"abcdefg");
  EXPECT_EQ(Text(), "abcde");
  EXPECT_EQ(Host->Codes(), (std::vector<std::string>{"MAXTEXT", "MAXTEXT"}));
  Select(1, 2);
  Send(EM_REPLACESEL, TRUE, LPARAM("XYZ"));
  EXPECT_EQ(Text(), "aXcde") << "an insertion is cut to what fits";
  // A text of exactly the limit loads whole.
  Send(EM_EXLIMITTEXT, 0, 4);
  StreamIn("wxyz", SF_TEXT);
  EXPECT_EQ(Text(), "wxyz");
}

TEST_F(RichWindow, LinksAreShownAndReported) {
  SetText("see http://example.org/page, then");
  Send(EM_AUTOURLDETECT, TRUE);
  Send(EM_SETEVENTMASK, 0, ENM_LINK);
  Host->Notes.clear();
  const POINT Link = PointOf(10);
  Click(Link.x + 2, Link.y + 3);
  std::vector<UINT> Messages;
  for (const TNote& Note : Host->Notes) {
    if (Note.Code != EN_LINK) continue;
    Messages.push_back(Note.Message);
    EXPECT_EQ(Note.Range.cpMin, 4);
    EXPECT_EQ(Note.Range.cpMax, 27) << "the comma after the address is no part of it";
  }
  EXPECT_NE(std::find(Messages.begin(), Messages.end(), WM_LBUTTONDOWN), Messages.end());
  EXPECT_NE(std::find(Messages.begin(), Messages.end(), WM_LBUTTONUP), Messages.end());
  // Off the link nothing is reported.
  Host->Notes.clear();
  const POINT See = PointOf(1);
  Click(See.x + 1, See.y + 3);
  EXPECT_TRUE(Host->Notes.empty());
}

TEST_F(RichWindow, DrawsTextSelectionAndFormatRanges) {
  SetText("Wide text WWWW");
  Select(0, 4);
  SetFocus(Rich);
  Pump();
  UpdateWindow(Rich);
  FormsTest::SaveWindowPng(Host, "richwindow-draws");
  HDC DC = GetDC(Rich);
  const POINT Inside = PointOf(1);
  // The selection is drawn in the highlight colour, and the text is there.
  EXPECT_EQ(GetPixel(DC, Inside.x + 1, Inside.y + 1), GetSysColor(COLOR_HIGHLIGHT));
  int Dark = 0;
  const POINT Far = PointOf(10);
  for (int X = Far.x; X < PointOf(14).x; ++X)
    for (int Y = Far.y; Y < Far.y + 12; ++Y)
      if ((GetPixel(DC, X, Y) & 0xFF) < 128) ++Dark;
  EXPECT_GT(Dark, 10);
  // A selection moved while focused (by a message, by keys, by a drag) is drawn at once where it
  // came and is gone where it was; the other cases of moving ends share the same band rules.
  struct TMove {
    const char* Name;
    LONG Min, Max;
  };
  for (const TMove& Move : {TMove{"apart", 10, 12}, TMove{"end grown", 10, 14}, TMove{"start moved", 5, 14},
                            TMove{"emptied", 2, 2}, TMove{"from nothing", 0, 3}}) {
    SCOPED_TRACE(Move.Name);
    const CHARRANGE Before = Selection();
    Select(Move.Min, Move.Max);
    UpdateWindow(Rich);
    for (LONG Position = 0; Position < 14; ++Position) {
      const POINT At = PointOf(Position);
      const bool Selected = Position >= Move.Min && Position < Move.Max;
      const bool Was = Position >= Before.cpMin && Position < Before.cpMax;
      if (Selected) {
        EXPECT_EQ(GetPixel(DC, At.x + 1, At.y + 1), GetSysColor(COLOR_HIGHLIGHT)) << Position;
      } else if (Was) {
        EXPECT_NE(GetPixel(DC, At.x + 1, At.y + 1), GetSysColor(COLOR_HIGHLIGHT)) << Position;
      }
    }
  }
  ReleaseDC(Rich, DC);

  // Into another device context: measuring and drawing agree on what fits.
  std::string Many;
  for (int Index = 0; Index < 40; ++Index) Many += "line " + std::to_string(Index) + "\r\n";
  SetText(Many);
  HDC Memory = CreateCompatibleDC(nullptr);
  HBITMAP Bitmap = CreateCompatibleBitmap(Memory, 200, 100);
  HGDIOBJ Old = SelectObject(Memory, Bitmap);
  RECT All{0, 0, 200, 100};
  HBRUSH White = CreateSolidBrush(0xFFFFFF);
  FillRect(Memory, &All, White);
  DeleteObject(White);
  FORMATRANGE Range{Memory, Memory, {0, 0, 200 * 15, 100 * 15}, {0, 0, 200 * 15, 100 * 15}, {0, -1}};
  const LRESULT Measured = Send(EM_FORMATRANGE, FALSE, LPARAM(&Range));
  const LRESULT Drawn = Send(EM_FORMATRANGE, TRUE, LPARAM(&Range));
  EXPECT_EQ(Measured, Drawn);
  EXPECT_GT(Drawn, 0);
  EXPECT_LT(Drawn, LRESULT(Many.size()));
  EXPECT_EQ(Send(EM_LINEINDEX, WPARAM(Send(EM_LINEFROMCHAR, WPARAM(Drawn)))), Drawn)
      << "the next page starts at a line";
  // The next page goes on from there, to the end.
  Range.chrg.cpMin = LONG(Drawn);
  EXPECT_GT(Send(EM_FORMATRANGE, TRUE, LPARAM(&Range)), Drawn);
  int Ink = 0;
  for (int X = 0; X < 60; ++X)
    for (int Y = 0; Y < 20; ++Y)
      if ((GetPixel(Memory, X, Y) & 0xFF) < 128) ++Ink;
  EXPECT_GT(Ink, 10);
  Send(EM_FORMATRANGE, FALSE, 0);
  SelectObject(Memory, Old);
  DeleteObject(Bitmap);
  DeleteDC(Memory);
}

// A page break in the text ends the printed page there, however much room is left; the page it
// starts is not ended again by its own break, and the screen shows the text without a gap.
TEST_F(RichWindow, APageBreakEndsThePrintedPage) {
  StreamIn(R"({\rtf1 one\par two\page three\par four\page five})", SF_RTF);
  ASSERT_EQ(Text(), "one\r\ntwo\r\nthree\r\nfour\r\nfive");
  HDC Memory = CreateCompatibleDC(nullptr);
  HBITMAP Bitmap = CreateCompatibleBitmap(Memory, 200, 400);
  HGDIOBJ Old = SelectObject(Memory, Bitmap);
  FORMATRANGE Range{Memory, Memory, {0, 0, 200 * 15, 400 * 15}, {0, 0, 200 * 15, 400 * 15}, {0, -1}};
  // Positions count a paragraph end as one character: "three" starts at 8, "five" at 19.
  const LONG PageStarts[] = {0, 8, 19};
  const LRESULT PageEnds[] = {8, 19, 23};
  for (size_t Page = 0; Page < std::size(PageStarts); ++Page) {
    SCOPED_TRACE(Page);
    Range.chrg.cpMin = PageStarts[Page];
    EXPECT_EQ(Send(EM_FORMATRANGE, FALSE, LPARAM(&Range)), PageEnds[Page]);
    EXPECT_EQ(Send(EM_FORMATRANGE, TRUE, LPARAM(&Range)), PageEnds[Page]);
  }
  Send(EM_FORMATRANGE, FALSE, 0);
  SelectObject(Memory, Old);
  DeleteObject(Bitmap);
  DeleteDC(Memory);
  EXPECT_EQ(PointOf(8).y - PointOf(4).y, PointOf(4).y - PointOf(0).y);
}

TEST_F(RichWindow, DestroyedByItsParentWhileTelling) {
  // A parent that destroys the window in its change handler: typing goes on safely.
  Send(EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_SELCHANGE);
  SetFocus(Rich);
  Host->DestroyOnChange = true;
  const HWND Window = Rich;
  Type(U"ab");
  EXPECT_FALSE(IsWindow(Window));
  Rich = nullptr;
}

}  // namespace
}  // namespace RichTest
