// The library's rich edit on a real X server, driven as a user drives it: clicks and keys sent as
// X events from another connection put the caret, type Latin, Cyrillic and Arabic letters (the
// last two from a keyboard layout put on four keys for the test, as a user's layout switch does),
// select a word with a click and a Shift+click and make it bold with Ctrl+B. The server then
// shows what the control painted. A right click opens the default menu on the server, and a click
// on its Find item opens the find dialog with the selected word. The editor window is driven the
// same way: typing, shortcuts, a ruler drag and its menu bar. Rich text travels with other
// programs through the clipboard: theirs is pasted with its formats, ours is offered as RTF. The
// pictures are kept to be looked at.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "kvcontrols/grid/kvricheditdb.h"
#include "kvcontrols/grid/kvrichform.h"
#include "kvcontrols/grid/kvrichruler.h"
#include "kvcontrols/grid/kvtrackicon.h"
#include "platform/backends/headless/headless.h"
#include "platform/forms/core/application.h"
#include "platform/forms/core/form.h"
#include "platform/forms/dialogs/finddialogsession.h"
#include "platform/forms/widgets/menus.h"
#include "platform/richedit/richedit.h"
#include "platform/user/user.h"
#include "tests/platform/backends/x11/demorender.h"

// Xlib last: its macros (Below, GrayScale...) would meet the library's names.
#include <X11/keysym.h>

#include "tests/platform/backends/x11/x11formtest.h"
#include "tests/platform/backends/x11/x11selectionpeers.h"

using namespace X11Test;

namespace {

class X11RichEdit : public TX11FormTest {
 protected:
  void TearDown() override {
    if (Application) Application->OnIdle = nullptr;
    SetFindDialogScript(nullptr);
    if (Form) Form->Free();
    TX11FormTest::TearDown();
  }
  // Where a character's caret place lies in the form's client area (the X window of the form).
  POINT FormPoint(int32_t Position) {
    POINT At{};
    SendMessageA(Edit->Handle(), EM_POSFROMCHAR, WPARAM(&At), LPARAM(Position));
    POINT Point{At.x + 1, At.y + 4};
    MapWindowPoints(Edit->Handle(), Form->Handle(), &Point, 1);
    return Point;
  }
  void Click(int32_t Position, bool Shift = false) {
    const POINT At = FormPoint(Position);
    if (Shift) Other->SendKey(Id, XK_Shift_L, true);
    const unsigned State = Shift ? ShiftMask : 0;
    Other->SendButton(Id, Button1, true, At.x, At.y, State);
    Other->SendButton(Id, Button1, false, At.x, At.y, State | Button1Mask);
    if (Shift) Other->SendKey(Id, XK_Shift_L, false, ShiftMask);
    PumpFor(100);
    // A loaded server may deliver the release later than that: wait until the caret stands where
    // the click put it (the moving end of a Shift+click's selection).
    PumpUntil(
        [&] { return Edit->SelStart() == Position || Edit->SelStart() + Edit->SelLength() == Position; },
        3000);
  }
  void Key(KeySym Symbol, unsigned State = 0) {
    Other->SendKey(Id, Symbol, true, State);
    Other->SendKey(Id, Symbol, false, State);
  }
  void Keycode(unsigned Code) {
    Other->SendKeycode(Id, Code, true);
    Other->SendKeycode(Id, Code, false);
  }
  std::string Line(int Index) { return Edit->Lines()->Strings(Index); }
  // The form with the edit on the server, focused, holding Text.
  void ShowForm(const std::string& Text) {
    Form = new TForm(nullptr, 0);
    Form->SetCaption("Rich edit");
    Form->SetBounds(40, 40, 560, 230);
    Edit = new TkvDBRichEdit(Form);
    Edit->SetParent(Form);
    Edit->SetBounds(8, 8, 536, 180);
    Edit->Font()->SetSize(14);
    Edit->SetText(Text);
    Id = ShowOnServer(Form);
    ASSERT_NE(Id, 0u);
    ASSERT_EQ(GetActiveWindow(), Form->Handle());
  }
  void CtrlKey(KeySym Symbol) {
    Other->SendKey(Id, XK_Control_L, true);
    Key(Symbol, ControlMask);
    Other->SendKey(Id, XK_Control_L, false, ControlMask);
  }
  bool LineIs(int Index, const std::string& Text) {
    return PumpUntil([&] { return Line(Index) == Text; }, 3000);
  }
  // Puts Symbols on the four keys from Q on, types them in order and puts the keys back.
  void TypeWithLayout(const std::vector<KeySym>& Symbols) {
    Display* Server = Other->Get();
    const unsigned First = XKeysymToKeycode(Server, XK_q);
    const int Count = int(Symbols.size());
    int PerCode = 0;
    KeySym* Saved = XGetKeyboardMapping(Server, KeyCode(First), Count, &PerCode);
    const std::vector<KeySym> Original(Saved, Saved + size_t(PerCode) * size_t(Count));
    XFree(Saved);
    XChangeKeyboardMapping(Server, int(First), 1, const_cast<KeySym*>(Symbols.data()), Count);
    XSync(Server, False);
    PumpFor(100);
    for (int Index = 0; Index < Count; ++Index) Keycode(First + unsigned(Index));
    PumpFor(150);
    XChangeKeyboardMapping(Server, int(First), PerCode, const_cast<KeySym*>(Original.data()), Count);
    XSync(Server, False);
    PumpFor(100);
  }

  TForm* Form = nullptr;
  TkvDBRichEdit* Edit = nullptr;
  ::Window Id = 0;
};

TEST_F(X11RichEdit, TypingSelectingAndBoldThroughTheServer) {
  ShowForm(
      "Latin: the quick brown fox\r\n"
      "\xD0\x9A\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBB\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB0: "
      "\xD1\x81\xD1\x8A\xD0\xB5\xD1\x88\xD1\x8C\r\n"  // Кириллица: съешь
      "\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9: "
      "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7");  // العربية: مرحبا
  if (HasFatalFailure()) return;

  // A click at the end of the first line, then Latin keys.
  const int32_t FirstEnd = int32_t(Line(0).size());
  Click(FirstEnd);
  ASSERT_TRUE(Edit->Focused());
  EXPECT_EQ(Edit->SelStart(), FirstEnd);
  for (KeySym Symbol : {XK_space, XK_j, XK_u, XK_m, XK_p, XK_s}) Key(Symbol);
  EXPECT_TRUE(LineIs(0, "Latin: the quick brown fox jumps")) << Line(0);

  // Cyrillic on the second line: Down and End put the caret at its end.
  Key(XK_Down);
  Key(XK_End);
  Key(XK_space);
  TypeWithLayout({XK_Cyrillic_de, XK_Cyrillic_o, XK_Cyrillic_em, XK_Cyrillic_a});
  EXPECT_TRUE(LineIs(1,
                     "\xD0\x9A\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBB\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB0: "
                     "\xD1\x81\xD1\x8A\xD0\xB5\xD1\x88\xD1\x8C \xD0\xB4\xD0\xBE\xD0\xBC\xD0\xB0"))
      << Line(1);

  // Arabic at the end of the document (Ctrl+End), typed right to left.
  Other->SendKey(Id, XK_Control_L, true);
  Key(XK_End, ControlMask);
  Other->SendKey(Id, XK_Control_L, false, ControlMask);
  Key(XK_space);
  TypeWithLayout({XK_Arabic_seen, XK_Arabic_lam, XK_Arabic_alef, XK_Arabic_meem});
  EXPECT_TRUE(LineIs(2,
                     "\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9: "
                     "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85"))
      << Line(2);

  // A click before "quick" and a Shift+click after it select the word; Ctrl+B makes it bold.
  Click(11);
  Click(16, true);
  EXPECT_EQ(Edit->SelText(), "quick");
  Other->SendKey(Id, XK_Control_L, true);
  Key(XK_b, ControlMask);
  Other->SendKey(Id, XK_Control_L, false, ControlMask);
  ASSERT_TRUE(PumpUntil([&] { return Edit->SelAttributes()->Style().Contains(fsBold); }));
  Edit->SetSelStart(12);
  Edit->SetSelLength(0);
  EXPECT_TRUE(Edit->SelAttributes()->Style().Contains(fsBold));
  Edit->SetSelStart(18);
  EXPECT_FALSE(Edit->SelAttributes()->Style().Contains(fsBold)) << "brown stays as it was";

  // What the server shows is what the control painted.
  EXPECT_TRUE(ShowsItsStore(Form->Handle(), Id, "kvrichedit"));

  // A right click on "brown" keeps the selection and opens the default menu; the menu runs its
  // own loop, so what happens while it shows is done from the idle handler: once the server
  // shows the menu as painted, the screen is kept and its Find item clicked.
  Edit->SetSelStart(11);
  Edit->SetSelLength(5);
  std::string Searched;
  SetFindDialogScript([&](TFindDialogSession& Session) { Searched = Session.FindText(); });
  TPopupMenu* Menu = Edit->GetPopupMenu();
  ASSERT_NE(Menu, nullptr);
  bool Clicked = false;
  int Waits = 0;
  Application->OnIdle = TIdleEvent([&](TObject*, bool& Done) {
    TPopupMenuWindow* Shows = Menu->Window();
    if (!Shows || Clicked) return;
    Done = false;
    const ::Window MenuId = X11WindowOf(Shows->Handle());
    if (!MenuId || !Other->Viewable(MenuId)) return;
    int MenuWidth = 0, MenuHeight = 0;
    const std::vector<uint32_t> Painted = ExpectedPixels(Shows->Handle(), MenuWidth, MenuHeight);
    if (Other->Pixels(MenuId, MenuWidth, MenuHeight) != Painted && ++Waits < 20000) return;
    SaveScreen("kvrichedit-x11-menu");
    for (int Index = 0; Index < Shows->EntryCount(); ++Index) {
      if (Shows->Entry(Index)->Caption() != "Fin&d") continue;
      const RECT Entry = Shows->EntryRect(Index);
      const int X = (Entry.left + Entry.right) / 2, Y = (Entry.top + Entry.bottom) / 2;
      Other->SendButton(MenuId, Button1, true, X, Y);
      Other->SendButton(MenuId, Button1, false, X, Y, Button1Mask);
      Clicked = true;
    }
  });
  const POINT Brown = FormPoint(18);
  Other->SendButton(Id, Button3, true, Brown.x, Brown.y);
  Other->SendButton(Id, Button3, false, Brown.x, Brown.y, Button3Mask);
  EXPECT_TRUE(PumpUntil([&] { return !Searched.empty(); }));
  Application->OnIdle = nullptr;
  EXPECT_TRUE(Clicked) << "the menu showed its Find item";
  EXPECT_EQ(Searched, "quick") << "the find dialog starts from the selection";
  EXPECT_EQ(Edit->SelText(), "quick");
}

TEST_F(X11RichEdit, RichTextOfOtherProgramsIsPastedAndOursIsOffered) {
  ShowForm("before after");
  if (HasFatalFailure()) return;
  // Another program's copy offers rich text beside its text: Ctrl+V pastes it with its bold
  // (the keys' releases arrive while the paste waits for that program).
  {
    TOtherOwner Owner(Server->Name(), "CLIPBOARD",
                      {{"UTF8_STRING", "Pasted"}, {"text/rtf", R"({\rtf1\ansi {\b Pasted} })"}});
    PumpFor(20);
    Click(7);
    CtrlKey(XK_v);
    ASSERT_TRUE(PumpUntil([&] { return Edit->Text() == "before Pasted after"; })) << Edit->Text();
  }
  Edit->SetSelStart(8);
  Edit->SetSelLength(0);
  EXPECT_TRUE(Edit->SelAttributes()->Style().Contains(fsBold)) << "the format came with it";

  // Ctrl+C offers the selection as rich text too; the other program reads it back.
  Click(0);
  Click(6, true);
  CtrlKey(XK_c);
  PumpFor(50);
  Display* Peer = Other->Get();
  ::Window Requestor = XCreateSimpleWindow(Peer, Other->Root(), 0, 0, 1, 1, 0, 0, 0);
  const Atom Property = Other->Intern("TEST_TRANSFER");
  XConvertSelection(Peer, Other->Intern("CLIPBOARD"), Other->Intern("text/rtf"), Property, Requestor,
                    CurrentTime);
  XFlush(Peer);
  XEvent Event{};
  ASSERT_TRUE(PumpUntil([&] { return XCheckTypedWindowEvent(Peer, Requestor, SelectionNotify, &Event); }));
  ASSERT_NE(Event.xselection.property, 0u) << "text/rtf is offered";
  Atom Type = 0;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  XGetWindowProperty(Peer, Requestor, Property, 0, 1 << 20, True, AnyPropertyType, &Type, &Format, &Count,
                     &After, &Data);
  ASSERT_NE(Data, nullptr);
  const std::string Rtf(reinterpret_cast<char*>(Data), Count);
  XFree(Data);
  XDestroyWindow(Peer, Requestor);
  EXPECT_EQ(Rtf.rfind("{\\rtf1", 0), 0u) << Rtf;
  EXPECT_NE(Rtf.find("before"), std::string::npos) << Rtf;
}

TEST_F(X11RichEdit, EditorWindowThroughTheServer) {
  ShowForm("one two");
  if (HasFatalFailure()) return;
  Edit->SetEditorOptions(Edit->EditorOptions() + reoNoConfirmation);
  // The editor runs its own modal loop: what happens meanwhile is done from the idle handler, one
  // phase after the other, each once what the last one did has arrived.
  int Phase = 0;
  int Waits = 0;
  ::Window EditorId = 0;
  bool ShownAsPainted = false;
  const auto Start = std::chrono::steady_clock::now();
  // From the editor's window coordinates to its X window's (which starts at the menu bar).
  const auto ToX = [](TkvRichEditForm* F, POINT Window) {
    RECT Outer{};
    GetWindowRect(F->Handle(), &Outer);
    POINT Corner{0, 0};
    ClientToScreen(F->Handle(), &Corner);
    return POINT{Window.x - (Corner.x - Outer.left),
                 Window.y - (Corner.y - Outer.top - GetSystemMetrics(SM_CYMENU))};
  };
  const auto ClientToX = [&](TkvRichEditForm* F, TControl* Control, POINT At) {
    POINT Screen = Control->ClientToScreen(At);
    RECT Outer{};
    GetWindowRect(F->Handle(), &Outer);
    return ToX(F, POINT{Screen.x - Outer.left, Screen.y - Outer.top});
  };
  const auto Ctrl = [&](KeySym Symbol) {
    Other->SendKey(EditorId, XK_Control_L, true);
    Other->SendKey(EditorId, Symbol, true, ControlMask);
    Other->SendKey(EditorId, Symbol, false, ControlMask);
    Other->SendKey(EditorId, XK_Control_L, false, ControlMask);
  };
  Application->OnIdle = TIdleEvent([&](TObject*, bool& Done) {
    auto* F = static_cast<TkvRichEditForm*>(Edit->EditorForm());
    if (!F) return;
    Done = false;
    if (std::chrono::steady_clock::now() - Start > std::chrono::seconds(30)) {
      ADD_FAILURE() << "stuck in phase " << Phase;
      F->SetModalResult(mrAbort);
      return;
    }
    PARAFORMAT2 Format{};
    switch (Phase) {
      case 0: {
        EditorId = X11WindowOf(F->Handle());
        if (!EditorId || !Other->Viewable(EditorId)) return;
        // A click after the text puts the caret there.
        POINT At{};
        SendMessageA(F->RichEdit1->Handle(), EM_POSFROMCHAR, WPARAM(&At), 7);
        const POINT X = ClientToX(F, F->RichEdit1, POINT{At.x + 2, At.y + 4});
        Other->SendButton(EditorId, Button1, true, X.x, X.y);
        Other->SendButton(EditorId, Button1, false, X.x, X.y, Button1Mask);
        ++Phase;
        return;
      }
      case 1:
        if (!F->RichEdit1->Focused() || F->RichEdit1->SelStart() != 7) return;
        for (KeySym Symbol : {XK_space, XK_s, XK_i, XK_x}) {
          Other->SendKey(EditorId, Symbol, true);
          Other->SendKey(EditorId, Symbol, false);
        }
        ++Phase;
        return;
      case 2:
        if (F->RichEdit1->Text() != "one two six") return;
        // The Select All item's shortcut, then the form's Ctrl+B.
        Ctrl(XK_a);
        Ctrl(XK_b);
        ++Phase;
        return;
      case 3: {
        if (!F->RichEdit1->SelAttributes()->Style().Contains(fsBold) || !F->BoldButton->Down()) return;
        // The first-line marker dragged two ticks (24 pixels) in.
        TkvTrackIcon* Icon = F->Ruler->FirstLineIcon;
        const POINT X = ClientToX(F, Icon, POINT{Icon->Width() / 2, Icon->Height() / 2});
        Other->SendMotion(EditorId, X.x, X.y);
        Other->SendButton(EditorId, Button1, true, X.x, X.y);
        Other->SendMotion(EditorId, X.x + 12, X.y, Button1Mask);
        Other->SendMotion(EditorId, X.x + 24, X.y, Button1Mask);
        Other->SendButton(EditorId, Button1, false, X.x + 24, X.y, Button1Mask);
        ++Phase;
        return;
      }
      case 4: {
        F->RichEdit1->GetParagraphFormat(Format);
        if (Format.dxStartIndent != 360) return;
        // The View menu from the bar.
        const RECT Title = F->MainMenu1->TitleRects()[size_t(F->View1->MenuIndex())];
        const POINT X = ToX(F, POINT{(Title.left + Title.right) / 2, (Title.top + Title.bottom) / 2});
        Other->SendMotion(EditorId, X.x, X.y);
        Other->SendButton(EditorId, Button1, true, X.x, X.y);
        Other->SendButton(EditorId, Button1, false, X.x, X.y, Button1Mask);
        ++Phase;
        return;
      }
      case 5: {
        TPopupMenuWindow* Menu = F->MainMenu1->Showing();
        if (!Menu) return;
        const ::Window MenuId = X11WindowOf(Menu->Handle());
        if (!MenuId || !Other->Viewable(MenuId)) return;
        int Width = 0, Height = 0;
        const std::vector<uint32_t> Painted = ExpectedPixels(Menu->Handle(), Width, Height);
        if (Other->Pixels(MenuId, Width, Height) != Painted && ++Waits < 20000) return;
        SaveScreen("kvrichform-x11-menu");
        for (int Index = 0; Index < Menu->EntryCount(); ++Index) {
          if (Menu->Entry(Index) != F->Ruler1) continue;
          const RECT Entry = Menu->EntryRect(Index);
          const int X = (Entry.left + Entry.right) / 2, Y = (Entry.top + Entry.bottom) / 2;
          Other->SendMotion(MenuId, X, Y);
          Other->SendButton(MenuId, Button1, true, X, Y);
          Other->SendButton(MenuId, Button1, false, X, Y, Button1Mask);
        }
        Waits = 0;
        ++Phase;
        return;
      }
      case 6: {
        if (F->Ruler->Visible() || F->MainMenu1->Showing()) return;
        // The server shows the window, menu bar and all, as it was painted.
        int Width = 0, Height = 0;
        const std::vector<uint32_t> Painted = ExpectedPixels(F->Handle(), Width, Height);
        const std::vector<uint32_t> Shown = Other->Pixels(EditorId, Width, Height);
        if (Shown != Painted && ++Waits < 20000) return;
        ShownAsPainted = Shown == Painted;
        SaveScreenImagePng(TScreenImage{Width, Height, Shown}, PictureFolder() + "/kvrichform-x11.png");
        // Save and exit.
        Ctrl(XK_s);
        ++Phase;
        return;
      }
      default:
        return;
    }
  });
  const bool Result = Edit->ExecuteEditor();
  Application->OnIdle = nullptr;
  EXPECT_EQ(Phase, 7);
  EXPECT_TRUE(ShownAsPainted) << "see " << PictureFolder();
  EXPECT_TRUE(Result);
  EXPECT_EQ(Edit->Text(), "one two six");
  Edit->SetSelStart(1);
  Edit->SetSelLength(0);
  EXPECT_TRUE(Edit->SelAttributes()->Style().Contains(fsBold));
  PARAFORMAT2 Format{};
  Edit->GetParagraphFormat(Format);
  EXPECT_EQ(Format.dxStartIndent, 360);
}

}  // namespace
