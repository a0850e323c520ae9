// The option tables as the window shows them: every row the user can see has its hint, the hint
// follows the mouse from row to row ("Show Hints" switches it off), and the lines painted over
// the cells (group separators, the selected value's shadow, the bar between caption and value).

#include <gtest/gtest.h>

#include <functional>

#include "app/shell/optionhints.h"
#include "platform/backends/headless/headless.h"
#include "platform/forms/core/clipboard.h"
#include "platform/forms/graphics/bitmap.h"
#include "platform/forms/graphics/canvas.h"
#include "platform/rtl/fileutils.h"
#include "platform/user/input.h"
#include "tests/app/picturetest.h"

namespace {

class OptionRows : public TAppTest {
 protected:
  void SetUp() override {
    TAppTest::SetUp();
    SyntheticCameraSettings().Present = false;
  }
  // The mouse over the middle of a row's caption (the table scrolls it into sight first).
  void Hover(TkvInspectorItem* Item, int Dx = 0) {
    TkvDataInspector* Table = Item->GetInspector();
    const RECT Cell = Table->CellRect(0, Table->RowOfItem(Item));
    ASSERT_LT(Cell.top, Cell.bottom) << Item->TagString() << " is not in sight";
    const POINT At =
        Table->ClientToScreen(POINT{(Cell.left + Cell.right) / 2 + Dx, (Cell.top + Cell.bottom) / 2});
    InjectMouseMove(At.x, At.y);
    Pump();
  }
  // Expands every row and brings Item into sight.
  TkvInspectorItem* Show(TkvInspectorItem* Item) {
    TkvDataInspector* Table = Item->GetInspector();
    for (TkvInspectorItem* Row = Table->FirstItem(true); Row; Row = Row->NextItem(true, false))
      Row->SetExpanded(true);
    Table->SetActiveItem(Item);
    Pump();
    return Item;
  }
};

// A key spelled otherwise than in the table (two blanks, a misspelling, another case) would leave
// its row without a hint.
TEST_F(OptionRows, EveryRowInSightHasAHintAndHiddenRowsNone) {
  Start();
  for (TkvDataInspector* Table : {FormGhost->InspectorOptions, FormGhost->InspectorImageEffects}) {
    SCOPED_TRACE(Table->Name());
    for (TkvInspectorItem* Item = Table->FirstItem(true); Item; Item = Item->NextItem(true, false))
      EXPECT_FALSE(GetOptionHint(Item->TagString()).empty()) << Item->TagString();
  }
  for (const char* Key : {"One message during N minutes", "Misc", "PanelWidth", "FTP Upload", "show hints",
                          "Picture Save Last"})
    EXPECT_EQ(GetOptionHint(Key), "") << Key;
  EXPECT_EQ(GetOptionHint("Translucent Gamer"), "Program translucency enabled.");
  EXPECT_EQ(GetOptionHint("Picture  Save Last").substr(0, 16), "Number of files ");
}

TEST_F(OptionRows, TheHintFollowsTheMouseFromRowToRow) {
  // The Image page shows its table beside a picture of the album.
  ForceDirectories(Path("My Pictures"));
  WriteJpegFile(Path("My Pictures/p.jpg"), 8, 6, [](int, int) { return 0x808080u; });
  WriteText("korcam.ini", "[Options]\nSelectedPathName=" + Path("My Pictures/p.jpg") + "\n");
  Start();
  TkvDataInspector* Table = FormGhost->InspectorOptions;
  Hover(Show(Option("Text horisontal placement")));
  EXPECT_EQ(Table->Hint(), "Horizontal coordinate for text caption.");
  // A new row's hint comes at once.
  EXPECT_EQ(Application->HintPause(), 1);
  // Within the row it stays.
  Hover(Option("Text horisontal placement"), 5);
  EXPECT_EQ(Table->Hint(), "Horizontal coordinate for text caption.");
  // (Scrolled into sight, the row lies where the last one did: the mouse must move for it.)
  Hover(Show(Option("Translucent Gamer")), 3);
  EXPECT_EQ(Table->Hint(), "Program translucency enabled.");

  // A row without a hint (the layout rows, shown here) takes it away and the pause returns.
  Option("Misc")->SetVisible(true);
  Hover(Show(Option("PanelWidth")));
  EXPECT_EQ(Table->Hint(), "");
  EXPECT_EQ(Application->HintPause(), 500);

  // The Image page's table shares the sentences.
  FormGhost->vcButtonGroupTitlevcShapeBtnImage->Click();
  Pump();
  Hover(Show(ImageOption("Rotation Angle")));
  EXPECT_EQ(FormGhost->InspectorImageEffects->Hint(), GetOptionHint("Rotation Angle"));

  // "Show Hints" off: the hints go at once and stay away.
  FormGhost->vcButtonGroupTitlevcShapeBtnWebCam->Click();
  Pump();
  Hover(Show(Option("Text horisontal placement")));
  ASSERT_NE(Table->Hint(), "");
  Option("Show Hints")->SetChecked(false);
  FormGhost->InspectorOptionsItems1Items11ItemChanged(nullptr, nullptr, "0");
  EXPECT_EQ(Table->Hint(), "");
  EXPECT_EQ(FormGhost->InspectorImageEffects->Hint(), "");
  Hover(Show(Option("Time horisontal placement")));
  EXPECT_EQ(Table->Hint(), "");
}

// A row's editor and its button lie over the table, which hears no mouse move while the mouse is
// over them: come onto the watermark file's dialog button straight from the row above (or from
// beside the table, or where a closing dialog leaves it), the mouse gets that button's own row's
// hint, in the status bar and in the hint window. "Show Hints" takes the editors' hints away too.
TEST_F(OptionRows, TheMouseOverARowsEditorGetsThatRowsHint) {
  Start();
  TkvInspectorItem* Row = Show(Option("Picture file"));
  TkvDataInspector* Table = FormGhost->InspectorOptions;
  const RECT Cell = Table->CellRect(1, Table->RowOfItem(Row));
  const POINT Value =
      Table->ClientToScreen(POINT{(Cell.left + Cell.right) / 2, (Cell.top + Cell.bottom) / 2});
  InjectMouseClick(VK_LBUTTON, Value.x, Value.y);
  Pump();
  Hover(Option("Enable picture stamp"));
  ASSERT_EQ(Table->Hint(), GetOptionHint("Enable picture stamp"));
  TControl* Button = FormGhost->kvDBComboDlgPictureStamp->Button();
  ASSERT_EQ(FindDragTarget(Button->ClientToScreen(POINT{2, 2}), true), Button);
  const auto OverTheButton = [&] {
    for (int Dx : {0, 1}) {
      const POINT At = Button->ClientToScreen(POINT{Button->Width() / 2 + Dx, Button->Height() / 2});
      InjectMouseMove(At.x, At.y);
      Pump();
    }
    Application->Idle();
    Advance(600);
  };
  OverTheButton();
  const std::string Wanted = GetOptionHint(Row->TagString());
  ASSERT_FALSE(Wanted.empty());
  EXPECT_EQ(Application->Hint(), Wanted);
  ASSERT_TRUE(Application->HintWindow());
  EXPECT_TRUE(Application->HintWindow()->Active());
  EXPECT_EQ(Application->HintWindow()->Caption(), Wanted);

  Option("Show Hints")->SetChecked(false);
  FormGhost->InspectorOptionsItems1Items11ItemChanged(nullptr, nullptr, "0");
  Hover(Option("Enable picture stamp"));
  OverTheButton();
  EXPECT_EQ(Application->Hint(), "");
  EXPECT_FALSE(Application->HintWindow()->Active());

  Option("Show Hints")->SetChecked(true);
  FormGhost->InspectorOptionsItems1Items11ItemChanged(nullptr, nullptr, "1");
  Hover(Option("Enable picture stamp"));
  OverTheButton();
  EXPECT_EQ(Application->Hint(), Wanted);
}

// The lines over the cells, read from the screen: a black line above a group's row (caption and
// value), the status bar's blue between caption and value on every row, and a shadow under the
// selected value.
TEST_F(OptionRows, LinesOverTheCells) {
  THeadlessBackend Backend{1024, 768};
  Start();
  TkvDataInspector* Table = FormGhost->InspectorOptions;
  TkvInspectorItem* Group = Option("Preferences");
  TkvInspectorItem* Row = Option("Video Window Size");
  Table->SetActiveItem(Row);
  Table->Repaint();
  Pump();
  const TScreenImage Window = Backend.CaptureWindow(FormGhost->Handle());
  RECT Outer{};
  GetWindowRect(FormGhost->Handle(), &Outer);
  const auto Pixel = [&](int X, int Y) {
    const POINT At = Table->ClientToScreen(POINT{X, Y});
    return Window.At(At.x - Outer.left, At.y - Outer.top);
  };
  const RECT Caption = Table->CellRect(0, Table->RowOfItem(Group));
  const RECT Value = Table->CellRect(1, Table->RowOfItem(Group));
  ASSERT_LT(Value.top, Value.bottom);
  // The table's dotted row lines come over the cells afterwards: every other pixel stays black.
  const auto BlackAlong = [&](const RECT& Cell) {
    int Black = 0;
    for (int X = Cell.left + 2; X < Cell.right - 4; ++X) Black += Pixel(X, Cell.top - 1) == 0x000000u;
    return Black * 2 >= Cell.right - Cell.left - 8;
  };
  EXPECT_TRUE(BlackAlong(Caption)) << "group line, caption";
  EXPECT_TRUE(BlackAlong(Value)) << "group line, value";
  EXPECT_EQ(Pixel(Caption.right - 2, (Caption.top + Caption.bottom) / 2), 0xB5DDFBu) << "the bar";
  const RECT Selected = Table->CellRect(1, Table->RowOfItem(Row));
  const uint32_t Shadow = 0x808080;  // the button shadow colour of the desktop's scheme
  EXPECT_EQ(Pixel((Selected.left + Selected.right) / 2, Selected.bottom - 1), Shadow)
      << "the selected value's shadow";
}

// What scrolling leaves on the screen is what a full repaint shows: the scroll bar that the
// expanded rows brought, no old editor buttons where it lies, and no empty boxes where the
// editors of rows without the focus have their buttons.
TEST_F(OptionRows, ScrollingLeavesWhatAFullRepaintShows) {
  THeadlessBackend Backend{1024, 768};
  Start();
  TkvDataInspector* Table = FormGhost->InspectorOptions;
  Keys({VK_F9});
  ASSERT_TRUE(GetWindowLongA(Table->Handle(), GWL_STYLE) & WS_VSCROLL)
      << "every row open needs the scroll bar";
  std::vector<uint32_t> Before = Shown(Backend, Table);
  EXPECT_TRUE(Before == Repainted(Backend, Table)) << "after the rows opened";
  const POINT At = Table->ClientToScreen(POINT{100, 100});
  for (int Turn = 0; Turn < 6; ++Turn) {
    InjectMouseWheel(-WHEEL_DELTA, At.x, At.y);
    Pump();
  }
  ASSERT_GT(Table->TopRow(), 0);
  Before = Shown(Backend, Table);
  EXPECT_TRUE(Before == Repainted(Backend, Table)) << "after the wheel";

  // The character set's combo, in a row without the focus: no empty white box at its right.
  TkvInspectorItem* Charset = Option("Charset");
  ASSERT_NE(Table->GetActiveItem(), Charset);
  const RECT Value = Table->CellRect(1, Table->RowOfItem(Charset));
  ASSERT_LT(Value.top, Value.bottom);
  const TScreenImage Window = Backend.CaptureWindow(FormGhost->Handle());
  RECT Outer{};
  GetWindowRect(FormGhost->Handle(), &Outer);
  int White = 0;
  for (int Y = Value.top + 3; Y < Value.bottom - 3; ++Y)
    for (int X = Value.right - 14; X < Value.right - 3; ++X) {
      const POINT P = Table->ClientToScreen(POINT{X, Y});
      White += Window.At(P.x - Outer.left, P.y - Outer.top) == 0xFFFFFFu;
    }
  EXPECT_EQ(White, 0);
}

// Paging the table with the scroll bar while a row's list is its editor leaves on the screen what
// a full repaint shows: the row's value neither blank nor the picture of the row that stood there.
TEST_F(OptionRows, PagingWithARowsListOpenLeavesWhatAFullRepaintShows) {
  THeadlessBackend Backend{1024, 768};
  Start();
  TkvDataInspector* Table = FormGhost->InspectorOptions;
  TkvInspectorItem* Format = Show(Option("JPEG"));
  Table->SetTopRow(Table->FixedRows());
  Pump();
  const RECT Cell = Table->CellRect(1, Table->RowOfItem(Format));
  ASSERT_LT(Cell.top, Cell.bottom);
  const POINT At = Table->ClientToScreen(POINT{(Cell.left + Cell.right) / 2, (Cell.top + Cell.bottom) / 2});
  InjectMouseClick(VK_LBUTTON, At.x, At.y);
  Pump();
  ASSERT_EQ(Table->GetActiveItem(), Format);
  for (const WPARAM Page : {SB_PAGEDOWN, SB_PAGEUP}) {
    SCOPED_TRACE(Page == SB_PAGEDOWN ? "down" : "up");
    const int32_t Top = Table->TopRow();
    SendMessage(Table->Handle(), WM_VSCROLL, Page, 0);
    SendMessage(Table->Handle(), WM_VSCROLL, SB_ENDSCROLL, 0);
    Pump();
    ASSERT_NE(Table->TopRow(), Top);
    const std::vector<uint32_t> Before = Shown(Backend, Table);
    EXPECT_TRUE(Before == Repainted(Backend, Table));
  }
}

// Choosing a character set changes the window's font, which its controls take: the window then
// shows what a full repaint shows (the page buttons and the table stayed blank until a resize).
TEST_F(OptionRows, ACharacterSetChosenLeavesTheWindowWhole) {
  THeadlessBackend Backend{1024, 768};
  Start();
  for (const char* Charset : {"Greek", "Western"}) {
    SCOPED_TRACE(Charset);
    FormGhost->kvDBComboBoxCharSet->SetText(Charset);
    Pump();
    const std::vector<uint32_t> Before = Shown(Backend, FormGhost);
    EXPECT_TRUE(Before == Repainted(Backend, FormGhost));
  }
}

// The font list drops down over the window from F4 and Alt+Down, as a window of its own: one made
// the child of the table's editor would be cut off at the row.
TEST_F(OptionRows, TheFontListDropsDownOverTheWindow) {
  THeadlessBackend Backend{1024, 768};
  Start();
  TvcFontCombo* Combo = FormGhost->vcFontComboText;
  // A click on the row's caption gives the list the focus.
  Hover(Show(Option("Font Text Stamp")));
  POINT At{};
  GetCursorPos(&At);
  InjectMouseClick(VK_LBUTTON, At.x, At.y);
  Pump();
  ASSERT_TRUE(Combo->Focused());
  ASSERT_FALSE(Combo->GetDroppedDown());
  const TScreenImage Closed = Backend.CaptureScreen();
  Keys({VK_F4});
  ASSERT_TRUE(Combo->GetDroppedDown()) << "F4";
  const HWND List = Combo->PopupPanel()->Handle();
  EXPECT_EQ(GetAncestor(List, GA_ROOT), List);
  RECT Area{};
  GetWindowRect(List, &Area);
  const TScreenImage Open = Backend.CaptureScreen();
  int Changed = 0;
  for (int Y = Area.top; Y < Area.bottom; ++Y)
    for (int X = Area.left; X < Area.right; ++X) Changed += Open.At(X, Y) != Closed.At(X, Y);
  EXPECT_GT(Changed, (Area.right - Area.left) * (Area.bottom - Area.top) / 2)
      << "the list shows on the screen";
  Keys({VK_ESCAPE});
  EXPECT_FALSE(Combo->GetDroppedDown());
  InjectKey(VK_MENU, true);
  InjectKeyStroke(VK_DOWN);
  InjectKey(VK_MENU, false);
  Pump();
  EXPECT_TRUE(Combo->GetDroppedDown()) << "Alt+Down";
  Keys({VK_ESCAPE});
  EXPECT_FALSE(Combo->GetDroppedDown());
}

// With a font or colour row's list open, the arrow keys move in the list; they neither close it
// nor move the table to another row.
TEST_F(OptionRows, ArrowsStayInAnOpenFontOrColourList) {
  THeadlessBackend Backend{1024, 768};
  Start();
  TkvDataInspector* Table = FormGhost->InspectorOptions;
  const struct {
    const char* Key;
    TvcCustomCombo* Combo;
  } Cases[] = {{"Font Text Stamp", FormGhost->vcFontComboText},
               {"Color Text Stamp", FormGhost->vcColorComboText}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Key);
    TkvInspectorItem* Row = Show(Option(Case.Key));
    const RECT Cell = Table->CellRect(1, Table->RowOfItem(Row));
    const POINT At = Table->ClientToScreen(POINT{Cell.left + 8, (Cell.top + Cell.bottom) / 2});
    InjectMouseClick(VK_LBUTTON, At.x, At.y);
    Pump();
    ASSERT_TRUE(Case.Combo->Focused());
    // A click on the colour list's face opens it already.
    if (!Case.Combo->GetDroppedDown()) Keys({VK_F4});
    ASSERT_TRUE(Case.Combo->GetDroppedDown());
    Keys({VK_DOWN, VK_DOWN, VK_UP});
    EXPECT_TRUE(Case.Combo->GetDroppedDown());
    EXPECT_EQ(Table->GetActiveItem(), Row);
    Keys({VK_ESCAPE});
    EXPECT_FALSE(Case.Combo->GetDroppedDown());
    EXPECT_EQ(Table->GetActiveItem(), Row);
  }
}

// Enter in a text row moves on to the next row, whose list shows the row's value at once.
TEST_F(OptionRows, EnterMovesOnToTheNextRowWithItsValueShown) {
  THeadlessBackend Backend{1024, 768};
  Start();
  TkvDataInspector* Table = FormGhost->InspectorOptions;
  TkvInspectorItem* Text = Show(Option("Text/Text"));
  const RECT Cell = Table->CellRect(1, Table->RowOfItem(Text));
  const POINT At = Table->ClientToScreen(POINT{(Cell.left + Cell.right) / 2, (Cell.top + Cell.bottom) / 2});
  InjectMouseClick(VK_LBUTTON, At.x, At.y);
  Pump();
  Keys({VK_RETURN});
  TkvInspectorItem* Format = Option("Text Format");
  EXPECT_EQ(Table->GetActiveItem(), Format);
  EXPECT_EQ(FormGhost->kvDBComboBoxTextFormat->Text(), Format->EditText());
  EXPECT_EQ(Format->EditText(), "MM/dd HH:mm:ss am/pm");
  // The list with its button painted, as a full repaint shows it.
  const std::vector<uint32_t> Before = Shown(Backend, Table);
  EXPECT_TRUE(Before == Repainted(Backend, Table));
}

// The file, folder, driver and picture rows change only through their dialog or list: the
// editing keys that are not characters (Delete, Shift+Delete, Shift+Insert) must not change them
// either, or a deleted letter of the driver's name loses the camera at the next start.
TEST_F(OptionRows, RowsChangedOnlyThroughTheirDialogTakeNoEditingKeys) {
  THeadlessBackend Backend{1024, 768};
  SyntheticCameraSettings().Present = true;
  Start();
  TkvDataInspector* Table = FormGhost->InspectorOptions;
  const char* const Rows[] = {"Select driver",
                              "Picture Target Folder",
                              "Motion detection Target folder",
                              "Log File",
                              "Launch Program File name",
                              "Play Sound File name",
                              "Play  capture sound File name",
                              "Picture file",
                              "Alpha Blend Bitmap"};
  for (const char* Key : Rows)
    if (Option(Key)->EditText().empty()) Option(Key)->SetEditText(Path("some/where.bmp"));
  Clipboard()->SetAsText("/pasted");
  for (const char* Key : Rows) {
    SCOPED_TRACE(Key);
    TkvInspectorItem* Row = Show(Option(Key));
    const std::string Before = Row->EditText();
    ASSERT_FALSE(Before.empty());
    const RECT Cell = Table->CellRect(1, Table->RowOfItem(Row));
    const POINT At = Table->ClientToScreen(POINT{Cell.left + 8, (Cell.top + Cell.bottom) / 2});
    InjectMouseClick(VK_LBUTTON, At.x, At.y);
    Pump();
    ASSERT_EQ(Table->GetActiveItem(), Row);
    Keys({VK_HOME, VK_DELETE, VK_BACK, 'A'});
    InjectKey(VK_SHIFT, true);
    InjectKeyStroke(VK_DELETE);
    InjectKeyStroke(VK_INSERT);
    InjectKey(VK_SHIFT, false);
    Pump();
    Keys({VK_END, VK_DELETE, VK_BACK});
    // The row is left for the next one, which stores what the editor holds.
    Table->SetActiveItem(Option("Video Window Size"));
    Pump();
    EXPECT_EQ(Row->EditText(), Before);
  }
}

// A click on a row's caption shows the row's editor whole, its button included, as a full
// repaint shows it: the rows must not paint over the editors lying on them.
TEST_F(OptionRows, AClickedRowShowsItsEditorWhole) {
  THeadlessBackend Backend{1024, 768};
  Start();
  TkvDataInspector* Table = FormGhost->InspectorOptions;
  Show(Option("Text/Text"));
  for (const char* Key : {"Text Format", "Text/Text", "GMTText"}) {
    SCOPED_TRACE(Key);
    Hover(Option(Key));
    POINT At{};
    GetCursorPos(&At);
    InjectMouseClick(VK_LBUTTON, At.x, At.y);
    Pump();
    EXPECT_EQ(Table->GetActiveItem(), Option(Key));
    const std::vector<uint32_t> Before = Shown(Backend, Table);
    EXPECT_TRUE(Before == Repainted(Backend, Table));
  }
}

// The lists of the value column drop down as wide as their widest entry, though the column is
// narrower, and never narrower than the row's field, which a wider options panel widens.
TEST_F(OptionRows, RowListsAreAsWideAsTheirEntriesAndTheirField) {
  Start();
  for (TkvDBComboBox* List : {FormGhost->kvDBComboBoxTimeFormat, FormGhost->kvDBComboBoxTextFormat,
                              FormGhost->kvDBComboBoxSelectDriver, FormGhost->kvDBComboBoxCharSet}) {
    SCOPED_TRACE(List->Name());
    TBitmap Measure;
    Measure.Canvas()->Font()->Assign(List->Font());
    ASSERT_GT(List->Items()->Count(), 0);
    for (const int FieldWidth : {60, 600}) {
      List->SetWidth(FieldWidth);
      List->DropDown();
      Pump();
      ASSERT_TRUE(List->IsDroppedDown());
      const int Shown = List->ListBox()->Width();
      List->CloseUp(false);
      Pump();
      EXPECT_GE(Shown, FieldWidth);
      for (int Index = 0; Index < List->Items()->Count(); ++Index)
        EXPECT_GT(Shown, Measure.Canvas()->TextWidth(List->Items()->Strings(Index)) + 4)
            << List->Items()->Strings(Index);
    }
  }
}

// The font row without the focus shows its font as any value is shown, not highlighted as the
// choice of a focused list.
TEST_F(OptionRows, AFontRowWithoutTheFocusIsNotHighlighted) {
  THeadlessBackend Backend{1024, 768};
  Start();
  TkvDataInspector* Table = FormGhost->InspectorOptions;
  TkvInspectorItem* Font = Show(Option("Font Text Stamp"));
  Table->SetActiveItem(Option("Text/Text"));
  Pump();
  ASSERT_NE(Table->GetActiveItem(), Font);
  const RECT Cell = Table->CellRect(1, Table->RowOfItem(Font));
  ASSERT_LT(Cell.top, Cell.bottom);
  const TScreenImage Window = Backend.CaptureWindow(FormGhost->Handle());
  RECT Outer{};
  GetWindowRect(FormGhost->Handle(), &Outer);
  const uint32_t Highlight = uint32_t(ColorToRGB(clHighlight));
  const uint32_t Wanted = ((Highlight & 0xFF) << 16) | (Highlight & 0xFF00) | ((Highlight >> 16) & 0xFF);
  int Highlighted = 0;
  for (int Y = Cell.top; Y < Cell.bottom; ++Y)
    for (int X = Cell.left; X < Cell.right; ++X) {
      const POINT P = Table->ClientToScreen(POINT{X, Y});
      Highlighted += Window.At(P.x - Outer.left, P.y - Outer.top) == Wanted;
    }
  EXPECT_EQ(Highlighted, 0);
}

// A row's value without the focus stands on the table's own background whatever editor the row
// has: the font row showed its font in a white box where the colour and number rows show the
// table's face. The pixel line just under the cell's top lies above the text and the glyph.
TEST_F(OptionRows, PickerRowsWithoutTheFocusShowTheTablesBackground) {
  THeadlessBackend Backend{1024, 768};
  Start();
  TkvDataInspector* Table = FormGhost->InspectorOptions;
  Show(Option("Color Text Stamp"));
  Table->SetActiveItem(Option("Text/Text"));
  Pump();
  const TScreenImage Window = Backend.CaptureWindow(FormGhost->Handle());
  RECT Outer{};
  GetWindowRect(FormGhost->Handle(), &Outer);
  const uint32_t Face = uint32_t(ColorToRGB(Table->Color()));
  const uint32_t Wanted = ((Face & 0xFF) << 16) | (Face & 0xFF00) | ((Face >> 16) & 0xFF);
  for (const char* Key : {"Font Text Stamp", "Color Text Stamp", "Text Font Size"}) {
    TkvInspectorItem* Row = Option(Key);
    ASSERT_NE(Table->GetActiveItem(), Row);
    const RECT Cell = Table->CellRect(1, Table->RowOfItem(Row));
    ASSERT_LT(Cell.top, Cell.bottom) << Key << " is not in sight";
    int Other = 0;
    for (int X = Cell.left + 2; X < Cell.right - 20; ++X) {
      const POINT P = Table->ClientToScreen(POINT{X, Cell.top + 1});
      Other += Window.At(P.x - Outer.left, P.y - Outer.top) != Wanted;
    }
    EXPECT_EQ(Other, 0) << Key;
  }
}

// A number typed past its row's range reads as typed until its editor is left, and the table
// writes the row's text back into the editor whenever it paints the row: the program takes the
// number at the range's end all the same, while typing, after the row is left and after the table
// is painted (a translucency of 2055 made the window wholly transparent, a rate of 500 woke the
// preview 500 times a second). The row then shows the number taken, as a click elsewhere leaves it.
TEST_F(OptionRows, ANumberTypedPastItsRangeReachesTheProgramAtTheRangesEnd) {
  WriteText("korcam.ini",
            "[Options]\nTranslucent=True\nTransparency value=20\nEnable Image Effects=True\n"
            "Image Effects Sponge=True\nSponge Value=10\n");
  Start();
  const auto Alpha = [] {
    BYTE Value = 255;
    GetLayeredWindowAttributes(FormGhost->Handle(), nullptr, &Value, nullptr);
    return int(Value);
  };
  const struct {
    const char* Key;
    const char32_t* Typed;
    std::function<int()> Taken;
    int Expected;
    const char* Shown;
  } Cases[] = {
      {"Transparency value", U"2055", Alpha, 12, "95"},
      {"Preview Rate", U"500", [] { return int(DataModule1->TimerPreview->Interval()); }, 33, "30"},
      {"Sponge Value", U"90000", [] { return FormGhost->ImageMain->BitmapOptions()->Sponge(); }, 500, "500"},
      {"Transparency value", U"0", Alpha, 252, "1"},
  };
  TkvDataInspector* Table = FormGhost->InspectorOptions;
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Key);
    Table->SetFocus();
    TkvInspectorItem* Row = Show(Option(Case.Key));
    auto* Editor = dynamic_cast<TkvDBSpinEdit*>(Row->CustomControl());
    ASSERT_NE(Editor, nullptr);
    ASSERT_TRUE(Editor->Focused());
    Editor->SelectAll();
    InjectText(Case.Typed);
    Pump();
    EXPECT_EQ(Case.Taken(), Case.Expected) << "while typing";
    InjectKeyStroke(VK_TAB);
    Pump();
    ASSERT_NE(Table->GetActiveItem(), Row);
    EXPECT_EQ(Case.Taken(), Case.Expected) << "the row left";
    // The row, and so the settings file, holds the number the program took.
    EXPECT_EQ(Row->EditText(), Case.Shown);
    Table->Repaint();
    Pump();
    EXPECT_EQ(Case.Taken(), Case.Expected) << "the table painted";
  }
}

// A row may keep a value its editor's range does not reach ("Picture Value" keeps "60" while its
// editor runs 0 to 59): the keyboard passing through the row, forwards or back, leaves the value
// as it is and announces nothing, so the picture timer keeps its minute. A number typed there
// past the range still reaches the row at the range's end.
TEST_F(OptionRows, PassingThroughARowLeavesAValueItsEditorDoesNotReach) {
  Start();
  TkvDataInspector* Table = FormGhost->InspectorOptions;
  TkvInspectorItem* Value = Option("Picture Value");
  ASSERT_EQ(Value->EditText(), "60");
  const uint32_t Interval = DataModule1->TimerSaveLocally->Interval();
  ASSERT_EQ(Interval, 60000u);
  Table->SetFocus();
  const struct {
    const char* Name;
    const char* From;  // the row next to it, where the pass starts
    int Key;
    bool Shifted;
  } Passes[] = {
      {"Tab from the row above", "Picture Interval", VK_TAB, false},
      {"Enter from the row above", "Picture Interval", VK_RETURN, false},
      {"Shift+Tab from the row below", "Picture Period", VK_TAB, true},
  };
  for (const auto& Pass : Passes) {
    SCOPED_TRACE(Pass.Name);
    Show(Option(Pass.From));
    for (int Step = 0; Step < 2; ++Step) {
      if (Pass.Shifted) InjectKey(VK_SHIFT, true);
      InjectKeyStroke(Pass.Key);
      if (Pass.Shifted) InjectKey(VK_SHIFT, false);
      Pump();
      if (Step == 0) {
        ASSERT_EQ(Table->GetActiveItem(), Value);
      }
    }
    ASSERT_NE(Table->GetActiveItem(), Value);
    EXPECT_EQ(Value->EditText(), "60");
    EXPECT_EQ(DataModule1->TimerSaveLocally->Interval(), Interval);
  }

  TkvInspectorItem* Row = Show(Value);
  auto* Editor = dynamic_cast<TkvDBSpinEdit*>(Row->CustomControl());
  ASSERT_NE(Editor, nullptr);
  ASSERT_TRUE(Editor->Focused());
  Editor->SelectAll();
  InjectText(U"75");
  Pump();
  InjectKeyStroke(VK_TAB);
  Pump();
  EXPECT_EQ(Value->EditText(), "59") << "typed past the range";
  EXPECT_EQ(DataModule1->TimerSaveLocally->Interval(), 59000u);
}

}  // namespace
