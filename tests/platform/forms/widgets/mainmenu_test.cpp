// The menu bar of a form: its room in the frame, menus dropped down by clicks on the titles and by
// Alt with a title's letter, Left and Right moving between the menus, shortcuts (the title's
// handler first, a disabled item's key left to the focused control), pictures, and a pop-up menu
// whose items a window draws and whose pick comes back to it as a command.

#include "platform/forms/widgets/mainmenu.h"

#include <gtest/gtest.h>

#include "platform/forms/edits/edit.h"
#include "platform/forms/graphics/bitmap.h"
#include "platform/forms/graphics/imagelist.h"
#include "platform/gdi/shapes.h"
#include "platform/user/button.h"
#include "platform/user/input.h"
#include "tests/platform/forms/controltest.h"
#include "tests/platform/forms/widgets/widgettest.h"

namespace FormsTest {
namespace {

// Fixture: a form whose edit holds the focus, with a bar of three titles (File, Edit, Help); every
// item made by Add logs its caption when its handler runs, so tests check the order of handlers by
// comparing Log.
class MainMenuTest : public TFormsTest {
 protected:
  void SetUp() override {
    TFormsTest::SetUp();
    Form = NewForm<TForm>(nullptr);
    Form->SetBounds(100, 100, 320, 240);
    Edit = new TEdit(Form);
    Edit->SetParent(Form);
    Edit->SetBounds(8, 8, 120, 21);
    Bar = new TMainMenu(Form);
    File = Add(nullptr, "&File", scNone);
    Open = Add(File, "&Open", scCtrl | 'O');
    Add(File, "-", scNone);
    Quit = Add(File, "&Quit", scNone);
    EditMenu = Add(nullptr, "&Edit", scNone);
    Undo = Add(EditMenu, "&Undo", scCtrl | 'Z');
    Help = Add(nullptr, "&Help", scNone);
    About = Add(Help, "&About", scNone);
    Form->Show();
    // The edit is focused before the bar is attached, so keys the menu does not take go to it, as
    // the Ctrl+Z case relies on.
    Edit->SetFocus();
    Pump();
    // Read before SetMenu, so the first test can measure the bar's row as the difference in client
    // height.
    ClientWithoutBar = Form->ClientHeight();
    Form->SetMenu(Bar);
    Pump();
  }
  void TearDown() override {
    Form->Free();
    TFormsTest::TearDown();
  }
  // Items are owned by the form, so Form->Free in TearDown frees them; a null Parent makes the
  // item a title on the bar. Each handler appends the caption with its ampersand, e.g. "&File;".
  TMenuItem* Add(TMenuItem* Parent, const char* Caption, TShortCut Keys) {
    auto* Item = new TMenuItem(Form);
    Item->SetCaption(Caption);
    Item->SetShortCut(Keys);
    Item->OnClick = TNotifyEvent([this, Caption](TObject*) { Log += std::string(Caption) + ";"; });
    (Parent ? Parent : Bar->Items())->Add(Item);
    return Item;
  }
  // The screen point in the middle of a title.
  POINT Title(int Index) {
    // The title rectangles are offset by the form's window corner, not its client corner: they are
    // taken as window coordinates, above the client area.
    RECT Window{};
    GetWindowRect(Form->Handle(), &Window);
    const RECT R = Bar->TitleRects()[size_t(Index)];
    return POINT{Window.left + (R.left + R.right) / 2, Window.top + (R.top + R.bottom) / 2};
  }
  void ClickTitle(int Index) {
    const POINT At = Title(Index);
    // The pointer is moved over the title before the press, so the bar sees it there when the
    // button goes down.
    InjectMouseMove(At.x, At.y);
    InjectMouseButton(VK_LBUTTON, true, At.x, At.y);
    InjectMouseButton(VK_LBUTTON, false, At.x, At.y);
  }
  // Runs Steps while the bar's menus show, starting with Start.
  void WhileOpen(const std::function<void()>& Start, std::vector<std::function<void()>> Steps) {
    // The steps run one by one while the menu loop waits; the third lambda ends any menu still
    // showing with no pick. The checks after Pump expect every step run, that lambda not needed to
    // escape, and no menu left.
    TIdleScript Script(FClock.Get(), std::move(Steps), [this] {
      if (Bar->Showing()) Bar->Showing()->Finish(nullptr);
    });
    // Start drops a menu down; Pump then runs the menu's loop, during which the script's steps
    // fire.
    Start();
    Pump();
    EXPECT_TRUE(Script.Finished());
    EXPECT_FALSE(Script.Escaped());
    EXPECT_EQ(Bar->Showing(), nullptr);
  }
  std::string Shown() {
    TPopupMenuWindow* Window = Bar->Showing();
    // The first entry's caption tells which menu is down; "none" when no menu shows or it has no
    // entries.
    return Window && Window->EntryCount() > 0 ? Window->Entry(0)->Caption() : std::string("none");
  }

  TForm* Form = nullptr;
  TEdit* Edit = nullptr;
  TMainMenu* Bar = nullptr;
  TMenuItem *File, *Open, *Quit, *EditMenu, *Undo, *Help, *About;
  int ClientWithoutBar = 0;
  bool CanUndo = false;
  std::string Log;
};

TEST_F(MainMenuTest, TheBarTakesItsRowFromTheClientArea) {
  EXPECT_EQ(Form->ClientHeight(), ClientWithoutBar - TMainMenu::BarHeight());
  const std::vector<RECT> Titles = Bar->TitleRects();
  ASSERT_EQ(Titles.size(), 3u);
  EXPECT_LT(Titles[0].right, Titles[1].right);
  // Titles sit edge to edge: each starts where the one before it ends.
  EXPECT_EQ(Titles[0].right, Titles[1].left);
  // A hidden title takes no room; the bar's row stays.
  Help->SetVisible(false);
  // The point where Help's title stood now hits no title.
  EXPECT_EQ(Bar->TitleAt(Title(2)), -1);
  Form->SetMenu(nullptr);
  // Without a menu the client gets its row back.
  EXPECT_EQ(Form->ClientHeight(), ClientWithoutBar);
}

TEST_F(MainMenuTest, TitlesDropTheirMenusDown) {
  struct TCase {
    const char* Name;
    std::function<void()> Start;
    std::vector<std::function<void()>> Steps;
    const char* Log;
  };
  // Each case: Start drops a menu, Steps run while it shows, and Log expects the title's caption
  // when its menu opens, then any picked item's after it closes.
  const TCase Cases[] = {
      // The title's handler runs first; a pick runs after the menu is gone.
      {"click a title, Down, Enter",
       [&] { ClickTitle(0); },
       {[&] {
         EXPECT_EQ(Shown(), "&Open");
         InjectKeyStroke(VK_DOWN);
         InjectKeyStroke(VK_RETURN);
       }},
       "&File;&Open;"},
      {"Alt+E, then the item's letter",
       [&] {
         // Alt is held around E, so E acts as a title letter and drops the Edit menu.
         InjectKey(VK_MENU, true);
         InjectKeyStroke('E');
         InjectKey(VK_MENU, false);
       },
       {[&] {
         EXPECT_EQ(Shown(), "&Undo");
         // The letter after the ampersand in "&Undo" picks that item.
         InjectKeyStroke('U', U"u");
       }},
       "&Edit;&Undo;"},
      {"Right and Left move between the menus, wrapping",
       [&] { ClickTitle(0); },
       {[&] { InjectKeyStroke(VK_RIGHT); },
        [&] {
          EXPECT_EQ(Shown(), "&Undo");
          InjectKeyStroke(VK_LEFT);
        },
        [&] {
          EXPECT_EQ(Shown(), "&Open");
          InjectKeyStroke(VK_LEFT);
        },
        [&] {
          EXPECT_EQ(Shown(), "&About");
          InjectKeyStroke(VK_ESCAPE);
        }},
       "&File;&Edit;&File;&Help;"},
      {"the mouse on another title opens its menu; a second press closes it",
       [&] { ClickTitle(0); },
       {[&] {
          const POINT At = Title(2);
          // A move alone over another title, with a menu down, switches to that title's menu and
          // runs its handler.
          InjectMouseMove(At.x, At.y);
        },
        [&] {
          EXPECT_EQ(Shown(), "&About");
          const POINT At = Title(2);
          // A press on the open menu's own title closes it with nothing picked.
          InjectMouseButton(VK_LBUTTON, true, At.x, At.y);
          InjectMouseButton(VK_LBUTTON, false, At.x, At.y);
        }},
       "&File;&Help;"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Log.clear();
    FClock->Advance(1000);
    WhileOpen(Case.Start, Case.Steps);
    EXPECT_EQ(Log, Case.Log);
    // After each case no title is left marked as dropped.
    EXPECT_EQ(Bar->DroppedIndex(), -1);
  }
}

TEST_F(MainMenuTest, ShortcutsRunTheirItemsAfterTheTitle) {
  // The title's handler may disable the item: its key then goes on to the focused control.
  EditMenu->OnClick = TNotifyEvent([this](TObject*) {
    Log += "Edit;";
    Undo->SetEnabled(CanUndo);
  });
  Edit->SetText("abc");
  Edit->SetSelStart(3);
  // Ctrl+O runs File's handler, then Open's; Ctrl+Z runs Edit's handler, which disables Undo, so
  // Undo's handler does not run.
  InjectKey(VK_CONTROL, true);
  InjectKeyStroke('O');
  InjectKeyStroke('Z');
  InjectKey(VK_CONTROL, false);
  Pump();
  EXPECT_EQ(Log, "&File;&Open;Edit;");
  // Nothing ran on Ctrl+Z; the edit had the key.
  Log.clear();
  CanUndo = true;
  InjectKey(VK_CONTROL, true);
  InjectKeyStroke('Z');
  InjectKey(VK_CONTROL, false);
  Pump();
  // With CanUndo set the title's handler keeps Undo enabled, so Undo runs after it.
  EXPECT_EQ(Log, "Edit;&Undo;");
  // A hidden title's items have no shortcuts.
  Log.clear();
  // Hiding the File title takes Ctrl+O away with it.
  File->SetVisible(false);
  InjectKey(VK_CONTROL, true);
  InjectKeyStroke('O');
  InjectKey(VK_CONTROL, false);
  Pump();
  EXPECT_EQ(Log, "");
}

TEST_F(MainMenuTest, PopupItemsDrawnByAWindowAndPickedAsCommands) {
  TPopupMenu* Popup = new TPopupMenu(Form);
  auto* Red = new TMenuItem(Form);
  Red->SetCaption("Red");
  // This value comes back as itemData in WM_MEASUREITEM, where the form's window procedure checks
  // it.
  Red->SetOwnerDrawData(0x1234);
  Popup->Items()->Add(Red);
  auto* Plain = new TMenuItem(Form);
  Plain->SetCaption("Plain");
  Popup->Items()->Add(Plain);
  // Each item gets its own command number, and FindItem maps the number back to the item.
  EXPECT_NE(Red->Command(), Plain->Command());
  EXPECT_EQ(Popup->FindItem(Red->Command()), Red);

  std::vector<std::string> Seen;
  // The old window procedure is captured by value and given everything else; measure and draw are
  // answered here without passing them on.
  Form->WindowProc = [&, Old = Form->WindowProc](TMessage& Message) {
    if (Message.Msg == WM_MEASUREITEM) {
      auto* Item = reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam);
      EXPECT_EQ(Item->CtlType, ODT_MENU);
      EXPECT_EQ(Item->itemData, 0x1234u);
      // The script then expects an entry exactly 30 high and at least 100 wide.
      Item->itemWidth = 100;
      Item->itemHeight = 30;
      Seen.push_back("measure");
      return;
    }
    if (Message.Msg == WM_DRAWITEM) {
      auto* Item = reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam);
      // Only Red is drawn by the window, so every draw request names Red's command.
      EXPECT_EQ(Item->itemID, Red->Command());
      Seen.push_back((Item->itemState & ODS_SELECTED) ? "draw selected" : "draw");
      return;
    }
    if (Message.Msg == WM_COMMAND) Seen.push_back("command " + std::to_string(LOWORD(Message.WParam)));
    Old(Message);
  };
  bool Picked = false;
  TIdleScript Script(FClock.Get(),
                     {[&] {
                        TPopupMenuWindow* Window = Popup->Window();
                        ASSERT_NE(Window, nullptr);
                        // The size asked for, and a check column before it.
                        EXPECT_EQ(Window->EntryRect(0).bottom - Window->EntryRect(0).top, 30);
                        EXPECT_GE(Window->EntryRect(0).right - Window->EntryRect(0).left, 100);
                        // Down highlights Red, the first entry, which is then drawn selected;
                        // Return picks it.
                        InjectKeyStroke(VK_DOWN);
                      },
                      [&] { InjectKeyStroke(VK_RETURN); }},
                     [&] { Popup->CloseMenu(); });
  // TrackPopup returns whether an item was picked; the pick reaches the form as WM_COMMAND with
  // the item's command in the low word.
  Picked = Popup->TrackPopup(200, 200, Form->Handle());
  EXPECT_TRUE(Picked);
  EXPECT_TRUE(Script.Finished());
  ASSERT_FALSE(Seen.empty());
  EXPECT_EQ(Seen.front(), "measure");
  EXPECT_NE(std::find(Seen.begin(), Seen.end(), "draw selected"), Seen.end());
  // The pick is the window's to act on; the item's own handler has not run.
  EXPECT_EQ(Seen.back(), "command " + std::to_string(Red->Command()));
  EXPECT_EQ(Log, "");
}

TEST_F(MainMenuTest, PicturesOfTheItems) {
  auto* Images = new TImageList(Form);
  TBitmap Picture;
  Picture.SetSize(16, 16);
  Picture.Canvas()->Brush()->SetColor(clRed);
  Picture.Canvas()->FillRect(RECT{0, 0, 16, 16});
  // The white corner pixel becomes transparent through the white mask; the picture's middle stays
  // red.
  Picture.Canvas()->SetPixels(0, 0, clWhite);
  Images->AddMasked(&Picture, clWhite);
  Bar->SetImages(Images);
  Open->SetImageIndex(0);
  WhileOpen([&] { ClickTitle(0); }, {[&] {
              TPopupMenuWindow* Window = Bar->Showing();
              ASSERT_NE(Window, nullptr);
              // Repainted before the pixel is read, so the entry is drawn with its image.
              Window->Repaint();
              const RECT R = Window->EntryRect(0);
              HDC DC = GetDC(Window->Handle());
              // The picture sits at the entry's left end: 8 pixels in is the middle of the 16-wide
              // image.
              EXPECT_EQ(GetPixel(DC, R.left + 8, (R.top + R.bottom) / 2), RGB(255, 0, 0));
              ReleaseDC(Window->Handle(), DC);
              SaveWindowPng(Window, "mainmenu_pictures");
              InjectKeyStroke(VK_ESCAPE);
            }});
  // A freed list is forgotten.
  Images->Free();
  EXPECT_EQ(Bar->Images(), nullptr);
}

}  // namespace
}  // namespace FormsTest
