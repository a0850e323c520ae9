// The library's rich edit control: its window class and the fall-back, its Lines (whole long
// lines), streaming in with the plain-text retry and the failure, the streamed form properties,
// the content kept when the window is made again, the length limit on reload, highlight
// removal, links that open, the keys that leave a grid cell, the formatting rectangle on a form,
// in a grid cell and in an inspector row, and embedded objects that cannot exist here.
#include "kvcontrols/grid/kvrichedit.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "kvcontrols/editors/inspector/kvinspector.h"
#include "kvcontrols/grid/kvricheditole.h"
#include "platform/classes/formreader.h"
#include "platform/forms/grids/grids.h"
#include "platform/richedit/rtfreader.h"
#include "platform/shell/launcher.h"
#include "platform/shell/modules.h"
#include "platform/user/input.h"
#include "platform/user/user.h"
#include "tests/kvcontrols/richedit/kvrichtest.h"

namespace KvRichTest {
namespace {

std::string ClassOf(HWND Window) {
  char Name[64] = {};
  GetClassNameA(Window, Name, sizeof(Name));
  return Name;
}

using KvRichEdit = TKvRichTest;

TEST_F(KvRichEdit, RunsOnTheSecondWindowVersionOrFallsBack) {
  EXPECT_EQ(ClassOf(Edit->Handle()), "TkvDBRichEdit");
  WNDCLASSA Class{};
  GetClassInfoA(nullptr, "TkvDBRichEdit", &Class);
  WNDCLASSA Second{};
  GetClassInfoA(nullptr, RICHEDIT_CLASSA, &Second);
  EXPECT_EQ(Class.cbWndExtra, Second.cbWndExtra);
  EXPECT_EQ(Edit->RichEditVersion(), 2);
  EXPECT_NE(Edit->LibHandle(), nullptr);
  EXPECT_NE(Edit->RichEditOle(), nullptr) << "an object interface that holds nothing";
  EXPECT_EQ(Edit->RichEditOle()->GetObjectCount(), 0);

  // Without the second version's library the first version serves, silently; without it the
  // back colour cannot be set.
  SetModuleAvailable("riched20", false);
  auto* Old = new TkvDBRichEdit(Form);
  Old->SetParent(Form);
  Old->SetBounds(10, 220, 100, 40);
  EXPECT_NE(Old->Handle(), nullptr);
  EXPECT_EQ(Old->LibHandle(), nullptr);
  SetModuleAvailable("riched20", true);
  Old->SetRichEditVersion(1);
  Old->SetText("abc");
  Old->SelectAll();
  Old->SetSelectionBackColor(clYellow);
  EXPECT_EQ(Old->GetSelectionBackColor(), ColorToRGB(Old->Color()));
}

TEST_F(KvRichEdit, LinesAreWholeAndCounted) {
  struct TCase {
    const char* Name;
    const char* Text;
    int Count;
  };
  for (const TCase& Case : {TCase{"empty", "", 0}, TCase{"a line and its end", "abc\r\n", 1},
                            TCase{"two lines", "ab\r\ncd", 2}}) {
    SCOPED_TRACE(Case.Name);
    Edit->SetText(Case.Text);
    EXPECT_EQ(Edit->Lines()->Count(), Case.Count);
  }
  // A line that exists takes the text before it; past the last line the text goes after a
  // non-empty line before, and nowhere after an empty one.
  struct TInsert {
    const char* Name;
    const char* Text;
    int Index;
    const char* Expected;
  };
  for (const TInsert& Case :
       {TInsert{"after a last line without end", "one", 1, "one\r\ntwo"},
        TInsert{"at the empty line after an end", "one\r\n", 1, "one\r\ntwo\r\n"},
        TInsert{"past the empty line", "one\r\n", 2, "one\r\n"},
        TInsert{"before the first", "one", 0, "two\r\none"}, TInsert{"below zero", "one", -1, "one"}}) {
    SCOPED_TRACE(Case.Name);
    Edit->SetText(Case.Text);
    Edit->Lines()->Insert(Case.Index, "two");
    EXPECT_EQ(Edit->Text(), Case.Expected);
  }
  // A line longer than any fixed buffer comes whole (with and without the size word's range),
  // a NUL and letters of several bytes in it included.
  Edit->SetWordWrap(false);
  for (size_t Length : {5000u, 20000u}) {
    SCOPED_TRACE(Length);
    std::string Line(Length, 'k');
    Line.replace(3, 1, std::string(1, '\0'));
    Line.replace(7, 1, "\xD0\x96");
    Edit->SetText(Line + "\r\nnext");
    EXPECT_EQ(Edit->Lines()->Strings(0), Line);
    EXPECT_EQ(Edit->Lines()->Strings(1), "next");
    EXPECT_EQ(Edit->Lines()->Text(), Line + "\nnext\n");
  }
}

class TFailingStream : public TMemoryStream {
 public:
  int32_t Read(void*, int32_t) override { throw EReadError("Stream read error"); }
};

TEST_F(KvRichEdit, StreamsInWithTheRetryAndItsFailure) {
  auto In = [&](const std::string& Bytes, bool Selection) {
    TMemoryStream Stream;
    Stream.Write(Bytes.data(), int32_t(Bytes.size()));
    Stream.SetPosition(0);
    Edit->StreamIn(Stream, Selection, 0);
  };
  In("first\nsecond\rthird", false);
  EXPECT_EQ(Edit->Text(), "first\r\nsecond\r\nthird") << "not rich text: read again as text";
  In(R"({\rtf1 {\b rich}})", false);
  EXPECT_EQ(Edit->Text(), "rich");
  Edit->SelectAll();
  Edit->SetSelStart(4);
  In("plain into the selection", true);
  EXPECT_EQ(Edit->Text(), "rich") << "into the selection there is no retry";
  TFailingStream Broken;
  EXPECT_THROW(Edit->StreamIn(Broken, false, 0), EOutOfResources);
}

TEST_F(KvRichEdit, FormPropertiesCarryTheContent) {
  LoadRtf(R"({\rtf1 saved {\b bold} text})");
  const std::string Text = WriteComponentText(Form);
  EXPECT_NE(Text.find("RichEditVersion = 2"), std::string::npos) << Text;
  EXPECT_NE(Text.find("Data = {"), std::string::npos) << Text;
  EXPECT_EQ(Text.find("Lines"), std::string::npos) << "the content goes as Data only";

  auto* Copy = new TForm(nullptr, 0);
  ReadComponentText(Copy, Text);
  auto* Read = dynamic_cast<TkvDBRichEdit*>(Copy->FindComponent("RichEdit1"));
  ASSERT_NE(Read, nullptr);
  Copy->Show();
  EXPECT_EQ(Read->Text(), "saved bold text");
  Read->SetSelStart(6);
  Read->SetSelLength(4);
  EXPECT_TRUE(Read->SelAttributes()->Style().Contains(fsBold));
  EXPECT_EQ(ClassOf(Read->Handle()), "TkvDBRichEdit");
  Copy->Free();

  // An older stream has no version (the first version's window) and keeps the rich-text source
  // as the plain text of Lines, which becomes rich text.
  std::string Older = Text.substr(0, Text.find("    RichEditVersion = 2"));
  Older += "    Lines.Strings = (\n      '{\\rtf1 old '\n      '{\\b bold}}')\n  end\nend\n";
  auto* Old = new TForm(nullptr, 0);
  ReadComponentText(Old, Older);
  auto* OldEdit = dynamic_cast<TkvDBRichEdit*>(Old->FindComponent("RichEdit1"));
  ASSERT_NE(OldEdit, nullptr);
  EXPECT_EQ(OldEdit->RichEditVersion(), 1);
  Old->Show();
  EXPECT_EQ(OldEdit->Text(), "old bold");
  OldEdit->SetSelStart(4);
  OldEdit->SetSelLength(4);
  EXPECT_TRUE(OldEdit->SelAttributes()->Style().Contains(fsBold));
  Old->Free();

  // A plain control comes back plain.
  Edit->SetPlainText(true);
  Edit->SetText("just text");
  auto* Plain = new TForm(nullptr, 0);
  ReadComponentText(Plain, WriteComponentText(Form));
  auto* PlainEdit = dynamic_cast<TkvDBRichEdit*>(Plain->FindComponent("RichEdit1"));
  ASSERT_NE(PlainEdit, nullptr);
  Plain->Show();
  EXPECT_TRUE(PlainEdit->PlainText());
  EXPECT_EQ(PlainEdit->Text(), "just text");
  Plain->Free();
}

TEST_F(KvRichEdit, ContentSurvivesTheWindowMadeAgain) {
  LoadRtf(R"({\rtf1 kept {\i slanted}})");
  const HWND Before = Edit->Handle();
  Edit->SetOleOptions({reoDisableOLE});
  EXPECT_NE(Edit->Handle(), Before);
  EXPECT_EQ(Edit->Text(), "kept slanted");
  Select(5, 7);
  EXPECT_TRUE(Edit->SelAttributes()->Style().Contains(fsItalic));
  EXPECT_EQ(Edit->RichEditOle(), nullptr);
  // A limit of n still takes back a text of exactly n characters.
  Edit->SetMaxLength(12);
  Edit->SetRichEditVersion(1);
  EXPECT_EQ(Edit->Text(), "kept slanted");
  EXPECT_EQ(Edit->MaxLength(), 12);
  // A plain-text control gets its text back as text, not the rich-text source it was kept in.
  Edit->SetMaxLength(0);
  Edit->SetPlainText(true);
  Edit->SetText("plain {words} \\par");
  Edit->SetOleOptions({});
  EXPECT_EQ(Edit->Text(), "plain {words} \\par");
  EXPECT_TRUE(Edit->PlainText());
  // Every character of its words comes back, the control characters of a pasted or stored text
  // (a form feed, an escape) too.
  Edit->SetText("page\fnext \x1b[1m end");
  Edit->SetOleOptions({reoDisableOLE});
  EXPECT_EQ(Edit->Text(), "page\fnext \x1b[1m end");
}

TEST_F(KvRichEdit, RemovingTheHighlightLeavesEscapedTextAlone) {
  Edit->SetText("marked \\highlight3 text");
  Select(0, 6);
  Edit->SetSelectionBackColor(clYellow);
  Select(0, 23);
  Edit->RemoveHighlight();
  EXPECT_EQ(Edit->Text(), "marked \\highlight3 text");
  for (int Start : {0, 10}) {
    SCOPED_TRACE(Start);
    Select(Start, 1);
    CHARFORMAT2A Format{};
    Format.cbSize = sizeof(Format);
    SendMessageA(Edit->Handle(), EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&Format));
    EXPECT_TRUE(Format.dwEffects & CFE_AUTOBACKCOLOR) << "no highlight is left";
  }
  // A text ending in a backslash, written "\\", right before the control word: the word is the
  // control word and goes (it used to be taken for text and kept in what is saved).
  LoadRtf(R"({\rtf1{\colortbl;\red255\green255\blue0;}path C:\\{\highlight1 marked} end})");
  Select(0, static_cast<int>(Edit->Text().size()));
  Edit->RemoveHighlight();
  EXPECT_EQ(Edit->Text(), "path C:\\marked end");
  EXPECT_EQ(Rtf().find("highlight1"), std::string::npos) << Rtf();
}

TEST_F(KvRichEdit, LinksOpenWhenClicked) {
  struct TRecorder : TProgramLauncher {
    std::vector<std::string> Opened;
    int Launch(const TLaunchRequest& Request) override {
      Opened.push_back(Request.Arguments.empty() ? std::string() : Request.Arguments.back());
      return 0;
    }
  } Launcher;
  TProgramLauncher* Before = SetProgramLauncher(&Launcher);
  std::vector<std::string>& Opened = Launcher.Opened;
  Edit->SetAutoURLDetect(true);
  Edit->SetText("go to http://example.org now");
  POINT At{};
  SendMessageA(Edit->Handle(), EM_POSFROMCHAR, WPARAM(&At), 10);
  auto Click = [&](POINT Where) {
    POINT Screen = Where;
    ClientToScreen(Edit->Handle(), &Screen);
    InjectMouseMove(Screen.x, Screen.y);
    InjectMouseClick(VK_LBUTTON, Screen.x, Screen.y);
    Pump();
    // Clicks apart, not a double click.
    Advance(1000, 500);
  };
  Click(POINT{At.x + 2, At.y + 4});
  ASSERT_EQ(Opened.size(), 1u);
  EXPECT_EQ(Opened[0], "http://example.org");
  // A handler that clears UseDefault opens it itself (or not at all).
  std::string Asked;
  Edit->OnURLOpen = TkvURLOpenEvent([&](TkvCustomRichEdit*, std::string URL, bool& UseDefault) {
    Asked = URL;
    UseDefault = false;
  });
  Click(POINT{At.x + 2, At.y + 4});
  EXPECT_EQ(Asked, "http://example.org");
  EXPECT_EQ(Opened.size(), 1u);
  // A press off the link opens nothing.
  Asked.clear();
  POINT Off{};
  SendMessageA(Edit->Handle(), EM_POSFROMCHAR, WPARAM(&Off), 1);
  Click(POINT{Off.x + 1, Off.y + 4});
  EXPECT_TRUE(Asked.empty());
  SetProgramLauncher(Before);
}

TEST_F(KvRichEdit, InsideAGridTheKeysThatLeaveTheCellGoToTheGrid) {
  auto* Grid = new TDrawGrid(Form);
  Grid->SetParent(Form);
  Grid->SetBounds(10, 10, 380, 250);
  std::vector<WORD> GridKeys;
  Grid->OnKeyDown = TKeyEvent([&](TObject*, WORD& Key, TShiftState) { GridKeys.push_back(Key); });
  Edit->SetParent(Grid);
  Edit->SetBounds(20, 20, 200, 40);
  Edit->SetWantReturns(false);
  Edit->SetText("in a cell");
  struct TCase {
    const char* Name;
    std::initializer_list<int> Keys;  // the last is the one that counts; those before are held
    bool TabsOption;
    bool Leaves;             // the grid takes the focus and the key
    bool Navigates = false;  // the form moves the focus on in its tab order
  };
  const TCase Cases[] = {
      {"Up", {VK_UP}, false, true},
      {"Page Down", {VK_NEXT}, false, true},
      {"Escape, nothing changed", {VK_ESCAPE}, false, true},
      {"Enter without WantReturns", {VK_RETURN}, false, true},
      {"Tab with the grid's goTabs", {VK_TAB}, true, true},
      {"Tab without it", {VK_TAB}, false, false, true},
      {"Ctrl+End", {VK_CONTROL, VK_END}, false, true},
      {"End alone stays", {VK_END}, false, false},
      {"Left stays", {VK_LEFT}, false, false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TGridOptions Options = Grid->Options();
    if (Case.TabsOption)
      Options.Include(goTabs);
    else
      Options.Exclude(goTabs);
    Grid->SetOptions(Options);
    Edit->SetFocus();
    Pump();
    ASSERT_TRUE(Edit->Focused());
    GridKeys.clear();
    const int Last = *(Case.Keys.end() - 1);
    for (int Held : Case.Keys)
      if (Held != Last) InjectKey(Held, true);
    InjectKeyStroke(Last);
    for (int Held : Case.Keys)
      if (Held != Last) InjectKey(Held, false);
    Pump();
    if (Case.Navigates)
      EXPECT_FALSE(Edit->Focused());
    else
      EXPECT_EQ(Grid->Focused(), Case.Leaves);
    EXPECT_EQ(std::count(GridKeys.begin(), GridKeys.end(), WORD(Last)) > 0, Case.Leaves)
        << "the grid handles the key";
    EXPECT_EQ(Edit->Text(), "in a cell") << "no tab or line went into the text";
  }
  Edit->SetParent(Form);
}

TEST_F(KvRichEdit, TheFormattingRectangleFollowsTheHost) {
  auto* Grid = new TDrawGrid(Form);
  Grid->SetParent(Form);
  Grid->SetBounds(0, 0, 300, 200);
  auto* Inspector = new TkvDataInspector(Form);
  Inspector->SetParent(Form);
  Inspector->SetBounds(0, 0, 300, 200);
  Edit->SetGutterWidth(6);
  struct TCase {
    const char* Name;
    TWinControl* Host;
    TBorderStyle Border;
    LONG Left, Top, BottomLess;  // BottomLess: how far the bottom lies above the control's height
  };
  const TCase Cases[] = {
      {"on a form", Form, bsSingle, 4, 2, 2},
      {"borderless on a form", Form, bsNone, 4, 2, 2},
      {"borderless in a grid cell", Grid, bsNone, 5, 1, 0},
      {"borderless in an inspector row", Inspector, bsNone, 4, 0, 0},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Edit->SetParent(Case.Host);
    Edit->SetBorderStyle(Case.Border);
    Edit->SetBounds(10, 10, 200, 60);
    Pump();
    RECT Rect{};
    SendMessageA(Edit->Handle(), EM_GETRECT, 0, LPARAM(&Rect));
    EXPECT_EQ(Rect.left, Case.Left);
    EXPECT_EQ(Rect.top, Case.Top);
    EXPECT_EQ(Rect.right, Edit->ClientWidth() - 2);
    EXPECT_EQ(Rect.bottom, Edit->Height() - Case.BottomLess);
  }
  Edit->SetParent(Form);
  // A gutter past what window coordinates hold lays the rectangle out at their end.
  for (const int32_t Gutter : {INT32_MAX, INT32_MIN}) {
    Edit->SetGutterWidth(Gutter);
    RECT Rect{};
    SendMessageA(Edit->Handle(), EM_GETRECT, 0, LPARAM(&Rect));
    EXPECT_EQ(Rect.left, (Gutter > 0 ? INT16_MAX : INT16_MIN) - 2);
  }
}

TEST_F(KvRichEdit, ObjectsAndTheWordProcessorAreNotFound) {
  EXPECT_FALSE(Edit->InsertObjectDialog());
  EXPECT_FALSE(Edit->ObjectPropertiesDialog());
  Boxes.clear();
  EXPECT_FALSE(Edit->PrintWithWord(""));
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_TRUE(Edit->SpellCheck());
  // Drop effects follow the keys held.
  TRichEditOleCallback Callback(Edit);
  struct TCase {
    DWORD Keys, Allowed, Expected;
  };
  for (const TCase& Case :
       {TCase{MK_CONTROL | MK_SHIFT, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, DROPEFFECT_LINK},
        TCase{MK_CONTROL, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_COPY},
        TCase{0, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_MOVE},
        TCase{MK_CONTROL, DROPEFFECT_MOVE, DROPEFFECT_MOVE}}) {
    DWORD Effect = Case.Allowed;
    Callback.GetDragDropEffect(false, Case.Keys, Effect);
    EXPECT_EQ(Effect, Case.Expected);
  }
}

}  // namespace
}  // namespace KvRichTest
