// The owner-drawn radio button (mark geometry, images, clicks inside a grid) and the radio group
// (layout in columns, the writers' limits, values and captions, field binding, keys at the ends,
// and the copies a grid paints of a bound group, each row with its own value).

#include <gtest/gtest.h>

#include <array>

#include "kvcontrols/grid/kvgroupbutton.h"
#include "kvcontrols/grid/kvradiogroup.h"
#include "platform/forms/graphics/bitmap.h"
#include "platform/forms/graphics/imagelist.h"
#include "platform/user/user.h"
#include "tests/kvcontrols/grid/gridtest.h"
#include "tests/platform/forms/widgets/widgettest.h"

namespace FormsTest {
namespace {

std::array<LONG, 4> Edges(const RECT& R) {
  return {R.left, R.top, R.right, R.bottom};
}

class RadioTest : public TGridTest {
 protected:
  TkvRadioGroup* MakeGroup(TWinControl* Parent, std::initializer_list<const char*> Items, int Width = 200,
                           int Height = 100) {
    auto* Group = new TkvRadioGroup(Form);
    Group->SetParent(Parent);
    Group->SetBounds(10, 220, Width, Height);
    Group->SetCaption("Choice");
    for (const char* Item : Items) Group->Items()->Add(Item);
    Pump();
    return Group;
  }
};

TEST_F(RadioTest, MarkSitsOnTheAlignmentSideCentredVertically) {
  auto* Button = new TkvRadioButton(Form);
  Button->SetParent(Form);
  Button->SetBounds(10, 10, 100, 20);
  Button->SetCaption("Choice");
  struct TCase {
    const char* Name;
    TLeftRight Alignment;
    int ButtonY;
    std::array<LONG, 4> Mark;
  };
  const TCase Cases[] = {
      {"mark left", taRightJustify, 0, {0, 4, 13, 17}},
      {"mark right", taLeftJustify, 0, {86, 4, 99, 17}},
      {"moved down", taRightJustify, 2, {0, 6, 13, 19}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Button->SetAlignment(Case.Alignment);
    Button->Indents()->SetButtonY(Case.ButtonY);
    RECT Mark{};
    Button->GetButtonRect(Mark);
    EXPECT_EQ(Edges(Mark), Case.Mark);
  }
  Button->SetAlignment(taRightJustify);
  Button->Indents()->SetButtonY(0);
  RECT Text{};
  Button->GetTextRect(Text);
  EXPECT_EQ(Text.left, 13 + 2) << "the caption starts two pixels after the mark";
}

TEST_F(RadioTest, ASingleImageReplacesOnlyTheUncheckedMark) {
  auto* Images = new TImageList(Form);
  Images->SetSize(13, 13);
  TBitmap Blue;
  Blue.SetSize(13, 13);
  Blue.Canvas()->Brush()->SetColor(clBlue);
  Blue.Canvas()->FillRect(RECT{0, 0, 13, 13});
  Images->Add(&Blue, nullptr);
  auto* Button = new TkvRadioButton(Form);
  Button->SetParent(Form);
  Button->SetBounds(10, 10, 100, 20);
  Button->SetImages(Images);
  Pump();
  Form->Update();
  EXPECT_EQ(PixelAt(Button, 6, 10), TColor(0xFF0000)) << "unchecked: image 0";
  Button->SetChecked(true);
  Pump();
  Button->Update();
  EXPECT_NE(PixelAt(Button, 2, 10), TColor(0xFF0000)) << "checked without image 1: the system's mark";
  // The list going away leaves the button drawing its own marks.
  Images->Free();
  EXPECT_EQ(Button->Images(), nullptr);
}

// Right to left, a mark of images wider than the system's mark is mirrored whole: its left
// edge moves by its own width, not by the system mark's 13 pixels.
TEST_F(RadioTest, RightToLeftMirrorsAnImageMarkWithItsOwnWidth) {
  auto* Images = new TImageList(Form);
  Images->SetSize(19, 19);
  TBitmap Blue;
  Blue.SetSize(19, 19);
  Blue.Canvas()->Brush()->SetColor(clBlue);
  Blue.Canvas()->FillRect(RECT{0, 0, 19, 19});
  Images->Add(&Blue, nullptr);
  auto* Button = new TkvRadioButton(Form);
  Button->SetParent(Form);
  Button->SetBounds(10, 10, 100, 20);
  Button->SetAlignment(taRightJustify);
  Button->SetImages(Images);
  Button->SetBiDiMode(bdRightToLeft);
  Pump();
  Form->Update();
  RECT Mark{};
  Button->GetButtonRect(Mark);
  const LONG Width = Mark.right - Mark.left;
  ASSERT_GT(Width, 13);
  const LONG Right = Button->ClientWidth() - Mark.left;
  EXPECT_EQ(PixelAt(Button, Right - Width + 1, 10), TColor(0xFF0000)) << "the image's left edge";
  EXPECT_EQ(PixelAt(Button, Right - 2, 10), TColor(0xFF0000)) << "its right edge";
}

// Right to left the glyph is mirrored with the mark and the caption, so it stays between them
// instead of lying over the caption (or, with the mark on the other side, over the mark).
TEST_F(RadioTest, RightToLeftMirrorsTheGlyphWithTheCaption) {
  auto* Glyphs = new TImageList(Form);
  Glyphs->SetSize(16, 16);
  TBitmap Blue;
  Blue.SetSize(16, 16);
  Blue.Canvas()->Brush()->SetColor(clBlue);
  Blue.Canvas()->FillRect(RECT{0, 0, 16, 16});
  Glyphs->Add(&Blue, nullptr);
  for (const TLeftRight Alignment : {taRightJustify, taLeftJustify}) {
    SCOPED_TRACE(Alignment == taRightJustify ? "mark first" : "mark last");
    auto* Button = new TkvRadioButton(Form);
    Button->SetParent(Form);
    Button->SetBounds(10, 10, 200, 24);
    Button->SetCaption("Caption");
    Button->SetAlignment(Alignment);
    Button->SetGlyphImages(Glyphs);
    Button->SetBiDiMode(bdRightToLeft);
    Pump();
    Form->Update();
    RECT Glyph{};
    Button->GetGlyphRect(Glyph);
    const int Unmirrored = (Glyph.left + Glyph.right) / 2;
    const int Mirrored = Button->ClientWidth() - Unmirrored;
    EXPECT_EQ(PixelAt(Button, Mirrored, 12), TColor(0xFF0000)) << "the glyph at its mirrored place";
    EXPECT_NE(PixelAt(Button, Unmirrored, 12), TColor(0xFF0000)) << "nothing blue at the left-to-right place";
    Button->Free();
  }
}

TEST_F(RadioTest, ButtonsFillColumnsTopToBottom) {
  auto* Group = MakeGroup(Form, {"a", "b", "c", "d", "e"});
  Group->SetColumns(2);
  ASSERT_EQ(Group->ButtonCount(), 5);
  auto Left = [&](int Index) { return Group->Buttons(Index)->Left(); };
  auto Top = [&](int Index) { return Group->Buttons(Index)->Top(); };
  EXPECT_EQ(Left(0), Left(2)) << "three rows in the first column";
  EXPECT_LT(Left(2), Left(3));
  EXPECT_EQ(Left(3), Left(4));
  EXPECT_EQ(Top(0), Top(3));
  EXPECT_EQ(Top(1), Top(4));
  EXPECT_LT(Top(1), Top(2));
  for (int Index = 0; Index < 5; ++Index) EXPECT_TRUE(Group->Buttons(Index)->Visible());

  // Without spacing the last column and row take what is left, so the buttons cover the area:
  // 196 pixels (200 less 4 for the buttons' frames) in three columns of 65, 65 and 66; 101
  // pixels in rows of 50 and 51.
  Group->SetHeight(101);
  Group->SetShowBorder(false);
  Group->SetNoSpacing(true);
  Group->SetColumns(3);
  EXPECT_EQ(Group->Buttons(0)->Width(), 65);
  EXPECT_EQ(Group->Buttons(4)->Width(), 66);
  EXPECT_EQ(Group->Buttons(0)->Height(), 50);
  EXPECT_EQ(Group->Buttons(1)->Height(), 51);
}

TEST_F(RadioTest, WritersKeepColumnsAndItemIndexInRange) {
  auto* Group = MakeGroup(Form, {"a", "b", "c"});
  struct TCase {
    int Written;
    int Columns;
  };
  for (const auto& Case : {TCase{0, 1}, TCase{20, 16}, TCase{3, 3}}) {
    Group->SetColumns(Case.Written);
    EXPECT_EQ(Group->Columns(), Case.Columns) << "written " << Case.Written;
  }
  for (const auto& Case : {TCase{7, 2}, TCase{-5, -1}, TCase{1, 1}}) {
    Group->SetItemIndex(Case.Written);
    EXPECT_EQ(Group->ItemIndex(), Case.Columns) << "written " << Case.Written;
  }
  EXPECT_TRUE(Group->Buttons(1)->Checked());
  EXPECT_FALSE(Group->Buttons(0)->Checked());
  // Fewer items than the chosen index: the choice follows the last item.
  Group->Items()->Delete(2);
  Group->Items()->Delete(1);
  EXPECT_EQ(Group->ItemIndex(), 0);
  EXPECT_EQ(Group->ButtonCount(), 1);
}

TEST_F(RadioTest, TransparentGroupLetsTheFormShowThroughWhenSwitchedWhileShown) {
  // The form paints a picture of its own (here plain lime); a transparent group shows it around
  // and under its buttons, an opaque one its own face. Switching on a shown group must do the
  // same as switching before the window exists.
  Form->OnPaint = TNotifyEvent([this](TObject*) {
    Form->Canvas()->Brush()->SetColor(clLime);
    Form->Canvas()->FillRect(Form->ClientRect());
  });
  auto* Group = MakeGroup(Form, {"One", "Two"}, 200, 100);
  Group->SetItemIndex(0);
  Paint();
  const TColor Face = ColorToRGB(Group->Color());
  // Inside the frame, below the last button, and in a button's client area past its caption.
  const POINT Inside{100, 92};
  const TGroupButton* First = Group->Buttons(0);
  const POINT InButton{First->Left() + First->Width() - 5, First->Top() + 2};
  auto ShownAt = [&](POINT P) { return PixelAt(Group, P.x, P.y); };
  EXPECT_EQ(ShownAt(Inside), Face);
  EXPECT_EQ(ShownAt(InButton), Face);

  Group->SetTransparent(true);
  Paint();
  EXPECT_EQ(ShownAt(Inside), clLime);
  EXPECT_EQ(ShownAt(InButton), clLime);

  Group->SetTransparent(false);
  Paint();
  EXPECT_EQ(ShownAt(Inside), Face);
  EXPECT_EQ(ShownAt(InButton), Face);
  SaveWindowPng(Form, "kvradiogroup_transparent_switched");
}

// The focused button of a transparent group stays see-through only while TransparentActiveItem
// asks for it: switching either setting off gives the focused button its own face again.
TEST_F(RadioTest, ActiveItemTransparencyFollowsBothSettings) {
  auto* Group = MakeGroup(Form, {"One", "Two"});
  auto AlwaysTransparent = [&] {
    return Group->Buttons(0)->AlwaysTransparent() && Group->Buttons(1)->AlwaysTransparent();
  };
  struct TStep {
    bool Transparent, ActiveItem, Expected;
  };
  for (const TStep& Step : {TStep{true, true, true}, TStep{true, false, false}, TStep{true, true, true},
                            TStep{false, true, false}, TStep{true, true, true}}) {
    Group->SetTransparent(Step.Transparent);
    Group->SetTransparentActiveItem(Step.ActiveItem);
    Pump();
    EXPECT_EQ(AlwaysTransparent(), Step.Expected)
        << "Transparent " << Step.Transparent << ", TransparentActiveItem " << Step.ActiveItem;
  }
}

TEST_F(RadioTest, ValuesMapToItemsAndCaptions) {
  auto* Group = MakeGroup(Form, {"Yes", "No", "Maybe"});
  Group->Values()->Add("Y");
  Group->Values()->Add("");  // an empty value line: the item's caption is its value
  struct TCase {
    int Index;
    const char* Value;
  };
  for (const auto& Case : {TCase{0, "Y"}, TCase{1, "No"}, TCase{2, "Maybe"}, TCase{3, ""}}) {
    EXPECT_EQ(Group->GetItemValue(Case.Index), Case.Value) << "item " << Case.Index;
  }
  EXPECT_EQ(Group->GetCaptionOfValue("Y"), "Yes");
  EXPECT_EQ(Group->GetCaptionOfValue("y"), "") << "values compare exactly";

  int Changes = 0;
  Group->OnChange = TNotifyEvent([&](TObject*) { ++Changes; });
  Group->SetValue("No");
  EXPECT_EQ(Group->ItemIndex(), 1);
  Group->SetValue("No");
  EXPECT_EQ(Changes, 1) << "the same value twice is one change";
  Group->SetValue("Never");
  EXPECT_EQ(Group->ItemIndex(), -1);
  EXPECT_EQ(Changes, 2) << "an unmatched value still changes";
}

// A group bound to no field keeps the item it was given when its values are filled in or replaced
// afterwards; its value becomes that item's new value.
TEST_F(RadioTest, UnboundGroupKeepsItsChoiceWhenItsValuesChange) {
  auto* Group = MakeGroup(Form, {"Yes", "No", "Maybe"});
  Group->SetItemIndex(1);
  ASSERT_EQ(Group->Value(), "No");
  Group->Values()->Add("Y");
  Group->Values()->Add("N");
  EXPECT_EQ(Group->ItemIndex(), 1) << "values filled in";
  EXPECT_EQ(Group->Value(), "N");
  TStringList Replacement;
  Replacement.Add("1");
  Replacement.Add("0");
  Replacement.Add("?");
  Group->SetValues(&Replacement);
  EXPECT_EQ(Group->ItemIndex(), 1) << "values replaced";
  EXPECT_EQ(Group->Value(), "0");
  EXPECT_TRUE(Group->Buttons(1)->Checked());
  // Nothing chosen stays nothing chosen.
  Group->SetValue("none of them");
  Group->Values()->Clear();
  EXPECT_EQ(Group->ItemIndex(), -1);
}

TEST_F(RadioTest, BoundGroupFollowsAndWritesItsField) {
  FillSales(3);
  auto* Group = MakeGroup(Form, {"On", "Off"});
  Group->Values()->Add("True");
  Group->Values()->Add("False");
  Group->SetDataSource(Source);
  Group->SetDataField("Active");
  EXPECT_EQ(Group->ItemIndex(), 0) << "record 0 is active";
  Set->Next();
  EXPECT_EQ(Group->ItemIndex(), 1);
  // Choosing a button writes its value when the record is posted.
  ClickAt(Group->Buttons(0), 6, Group->Buttons(0)->Height() / 2);
  Pump();
  EXPECT_EQ(Group->Value(), "True");
  Set->Post();
  EXPECT_TRUE(Set->FieldByName("Active")->AsBoolean());
  // A read-only group refuses the click.
  Group->SetReadOnly(true);
  ClickAt(Group->Buttons(1), 6, Group->Buttons(1)->Height() / 2);
  Pump();
  EXPECT_EQ(Group->ItemIndex(), 0);
}

// A group bound before its items and values are filled already holds the field's value; the item
// of that value must show as soon as the lists name it, without waiting for the record to move.
TEST_F(RadioTest, BoundGroupShowsItsValueOnceItemsAndValuesArrive) {
  FillSales(3);
  auto* Group = MakeGroup(Form, {});
  Group->SetDataSource(Source);
  Group->SetDataField("Active");
  ASSERT_EQ(Group->Value(), "True");
  int Changes = 0;
  Group->OnChange = TNotifyEvent([&](TObject*) { ++Changes; });
  auto Refill = [](TStrings* List, std::initializer_list<const char*> Lines) {
    List->Clear();
    for (const char* Line : Lines) List->Add(Line);
  };
  Group->Items()->Add("On");
  Group->Items()->Add("Off");
  EXPECT_EQ(Group->ItemIndex(), -1) << "no item has the value yet";
  Group->Values()->Add("True");
  Group->Values()->Add("False");
  EXPECT_EQ(Group->ItemIndex(), 0) << "values filled";
  // Reordered values move the choice with them.
  Refill(Group->Values(), {"False", "True"});
  EXPECT_EQ(Group->ItemIndex(), 1) << "values reordered";
  // Items whose own text is the value: the items' change is enough.
  Group->Values()->Clear();
  Refill(Group->Items(), {"False", "True", "Unknown"});
  EXPECT_EQ(Group->ItemIndex(), 1) << "items named by value";
  EXPECT_EQ(Changes, 0) << "the value itself never changed";
  EXPECT_EQ(Set->State(), dsBrowse);
  EXPECT_EQ(Group->Value(), "True");
}

// A program may free the group from its OnChange (the user's pick ends a question): neither the
// group nor the clicked button may be touched once the handler returns.
TEST_F(RadioTest, AnOnChangeHandlerMayFreeTheGroup) {
  FillSales(3);
  {
    SCOPED_TRACE("value set by the program");
    auto* Group = MakeGroup(Form, {"On", "Off"});
    Group->OnChange = TNotifyEvent([](TObject* Sender) { Sender->Free(); });
    const auto Life = Group->LifeToken();
    Group->SetValue("On");
    EXPECT_FALSE(Life->Alive);
  }
  for (const bool Bound : {false, true}) {
    SCOPED_TRACE(Bound ? "bound group clicked" : "group clicked");
    auto* Group = MakeGroup(Form, {"On", "Off"});
    if (Bound) {
      Group->Values()->Add("True");
      Group->Values()->Add("False");
      Group->SetDataSource(Source);
      Group->SetDataField("Active");
    }
    std::string Picked;
    Group->OnChange = TNotifyEvent([&](TObject* Sender) {
      Picked = static_cast<TkvRadioGroup*>(Sender)->Value();
      Sender->Free();
    });
    const auto Life = Group->LifeToken();
    ClickAt(Group->Buttons(1), 6, Group->Buttons(1)->Height() / 2);
    Pump();
    EXPECT_FALSE(Life->Alive);
    EXPECT_EQ(Picked, Bound ? "False" : "Off");
  }
}

// The same for a bound group whose value comes from the record: the field data link that called
// the group's handler is the group's own and goes with it, so it must not be touched afterwards,
// whichever of the data set's events brought the new value.
TEST_F(RadioTest, ABoundGroupFreedByItsOnChangeOnADataSetEventGoesCleanly) {
  struct TCase {
    const char* Name;
    void (*Act)(TMemoryDataSet& Set);
    std::string Value;  // what OnChange saw
  };
  const TCase Cases[] = {
      {"record move", [](TMemoryDataSet& Set) { Set.Next(); }, "False"},
      {"field written",
       [](TMemoryDataSet& Set) {
         Set.Edit();
         Set.FieldByName("Active")->SetAsBoolean(false);
       },
       "False"},
      {"changed while controls were held back",
       [](TMemoryDataSet& Set) {
         Set.DisableControls();
         Set.Edit();
         Set.FieldByName("Active")->SetAsBoolean(false);
         Set.Post();
         Set.EnableControls();
       },
       "False"},
      {"data set closed", [](TMemoryDataSet& Set) { Set.Close(); }, ""},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    FillSales(3);
    auto* Group = MakeGroup(Form, {"On", "Off"});
    Group->Values()->Add("True");
    Group->Values()->Add("False");
    Group->SetDataSource(Source);
    Group->SetDataField("Active");
    ASSERT_EQ(Group->Value(), "True");
    std::string Seen = "(none)";
    Group->OnChange = TNotifyEvent([&](TObject* Sender) {
      Seen = static_cast<TkvRadioGroup*>(Sender)->Value();
      Sender->Free();
    });
    const auto Life = Group->LifeToken();
    Case.Act(*Set);
    Pump();
    EXPECT_FALSE(Life->Alive);
    EXPECT_EQ(Seen, Case.Value);
  }
}

TEST_F(RadioTest, ArrowPastTheLastButtonGoesToTheGrid) {
  FillSales(3);
  auto* Grid = MakeGrid(400, 150);
  auto* Group = MakeGroup(Grid, {"a", "b"}, 120, 60);
  Group->SetLeft(20);
  Group->SetTop(20);
  Pump();
  Group->Buttons(1)->SetFocus();
  Pump();
  ASSERT_TRUE(Group->Buttons(1)->Focused());
  Keys({VK_RIGHT});
  EXPECT_TRUE(Grid->Focused()) << "the grid takes the focus and the key";
  // Outside a grid the key has no effect.
  auto* Alone = MakeGroup(Form, {"a", "b"});
  Alone->Buttons(1)->SetFocus();
  Pump();
  Keys({VK_DOWN});
  EXPECT_TRUE(Alone->Buttons(1)->Focused());
}

TEST_F(RadioTest, GridPaintsEachRowsValueIntoACopyOfTheGroup) {
  FillSales(4);
  Set->FieldByName("Born")->SetVisible(false);
  Set->FieldByName("Amount")->SetVisible(false);
  auto* Grid = MakeGrid(400, 150);
  auto* Group = MakeGroup(Grid, {"On", "Off"}, 100, 20);
  Group->SetName("Switch");
  Group->SetColumns(2);
  Group->Values()->Add("True");
  Group->Values()->Add("False");
  Group->SetDataSource(Source);
  Group->SetDataField("Active");
  Group->SetVisible(false);
  Grid->ControlType()->Add("Active;CustomEdit;Switch");
  Grid->SizeColumns();
  ASSERT_TRUE(Grid->ColumnCache(3));
  ASSERT_EQ(Grid->ColumnCache(3)->Control, Group);
  Paint();
  SaveWindowPng(Form, "kvdbgrid_radiocopies");
  // The dot of a checked mark is the darkest pixel in the middle of the mark.
  auto CheckedButton = [&](int ARow) {
    const RECT Cell = Grid->CellRect(3, ARow);
    int Found = -1;
    for (int Index = 0; Index < 2; ++Index) {
      RECT Mark{};
      Group->Buttons(Index)->GetButtonRect(Mark);
      const int X = Cell.left + Group->Buttons(Index)->Left() + (Mark.left + Mark.right) / 2;
      const int Y = Cell.top + Group->Buttons(Index)->Top() + (Mark.top + Mark.bottom) / 2;
      if (PixelAt(Grid, X, Y) == TColor(0)) Found = Index;
    }
    return Found;
  };
  EXPECT_EQ(CheckedButton(2), 1) << "record 1 is not active";
  EXPECT_EQ(CheckedButton(3), 0) << "record 2 is active";
  EXPECT_EQ(CheckedButton(4), 1);
}

}  // namespace
}  // namespace FormsTest
