// The inspector as a grid: the redraw lock, column widths and the caption-width limits, row
// heights, vertical scrolling as the program drives it, points to items, and items bound to a
// data set.

#include <gtest/gtest.h>

#include <string>

#include "kvcontrols/editors/inspector/kvinspector.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/memorydataset.h"
#include "platform/user/input.h"
#include "platform/user/paint.h"
#include "platform/user/scrollbar.h"
#include "tests/platform/forms/controltest.h"

namespace FormsTest {
namespace {

// Fixture: a borderless 240 by 200 inspector with 30 items and fixed 20-pixel rows, so 10 rows fit
// in view and the table can scroll by 20 rows.
class InspectorGridTest : public TFormsTest {
 protected:
  void SetUp() override {
    TFormsTest::SetUp();
    Form = new TForm(nullptr, 0);
    Form->SetBounds(0, 0, 320, 300);
    Inspector = new TkvDataInspector(Form);
    Inspector->SetName("Inspector");
    Inspector->SetBorderStyle(bsNone);
    Inspector->SetBounds(0, 0, 240, 200);
    // A fixed height makes the row arithmetic of the tests exact: row N spans N*20 to N*20+19, so
    // y 45 falls in row 2 when no row is scrolled off.
    Inspector->SetDefaultRowHeight(20);
    Inspector->SetParent(Form);
    for (int Index = 0; Index < 30; ++Index) {
      TkvInspectorItem* Item = Inspector->Items()->Add();
      Item->SetCaption("Option " + std::to_string(Index));
      Item->SetTagString("Key" + std::to_string(Index));
    }
    // Rows are rebuilt once, after all 30 items exist, so that row index and item index agree in
    // the tests below.
    Inspector->RebuildRows();
    Form->Show();
    Pump();
  }
  void TearDown() override {
    Form->Free();
    TFormsTest::TearDown();
  }
  // True when the window has a pending invalid region, that is, when a repaint was asked for since
  // the last Settle; FALSE leaves the background unerased.
  bool HasUpdate() {
    RECT Rect{};
    return GetUpdateRect(Inspector->Handle(), &Rect, FALSE) != 0;
  }
  // Pumps the queued messages first, then validates the whole client area, so that a later
  // HasUpdate sees only invalidations made after this call.
  void Settle() {
    Pump();
    ValidateRect(Inspector->Handle(), nullptr);
  }

  TForm* Form = nullptr;
  TkvDataInspector* Inspector = nullptr;
};

// Each case is a script of single-letter steps run against the lock; the WM_SETREDRAW wParams seen
// and the final update state are then compared.
TEST_F(InspectorGridTest, RedrawLockSequences) {
  struct TCase {
    const char* Name;
    const char* Steps;           // L lock, 0 unlock, 1 unlock with repaint, H hide, S show, P paint
    const char* RedrawMessages;  // wParams of WM_SETREDRAW in order
    bool Repainted;
  };
  const TCase Cases[] = {
      {"nested pairs repaint once, at the outermost unlock", "LL01", "0 1", true},
      {"a pair without repaint request", "L0", "0 1", false},
      {"unlock without lock switches redrawing on", "1", "1", true},
      {"a lock while hidden does nothing", "HLSP1", "1", true},
      // A table hidden between a lock and its unlock must not keep the counter up: the next
      // pair still switches redrawing off and on and repaints.
      {"hidden between lock and unlock", "LH1SPL1", "0 0 1", true},
  };
  // Only WM_SETREDRAW is logged, so Seen becomes the wParams of the redraw switches in order: 0
  // for off, 1 for on.
  Log.Attach(Inspector, "Inspector");
  Log.Only = {WM_SETREDRAW};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Settling before clearing keeps repaints left over from the previous case out of this case's
    // result.
    Settle();
    Log.Clear();
    for (const char* Step = Case.Steps; *Step; ++Step) {
      switch (*Step) {
        case 'L':
          Inspector->LockRedraw();
          break;
        case '0':
          Inspector->UnlockRedraw(false);
          break;
        case '1':
          Inspector->UnlockRedraw(true);
          break;
        case 'H':
          Inspector->Hide();
          break;
        case 'S':
          Inspector->Show();
          break;
        // A mid-script paint clears the update region, so Repainted reflects only the steps after
        // the last P: in "HLSP1" the repaint from Show is swallowed, and only the final unlock
        // with repaint leaves an update.
        case 'P':
          Settle();
          break;
      }
    }
    std::string Seen;
    for (const TLoggedControlMessage& Entry : Log.Entries())
      Seen += (Seen.empty() ? "" : " ") + std::to_string(Entry.WParamValue);
    EXPECT_EQ(Seen, Case.RedrawMessages);
    EXPECT_EQ(HasUpdate(), Case.Repainted);
    // Whatever the order of hiding and locking, every script must leave the counter at zero and
    // the window visible.
    EXPECT_EQ(Inspector->RedrawLockCount(), 0);
    EXPECT_TRUE(IsWindowVisible(Inspector->Handle()));
  }
}

// The caption width is clamped to the range from 10 to client width minus 20: with a width of 120,
// a value of 150 becomes 100.
TEST_F(InspectorGridTest, CaptionWidthIsLimitedToTheClientWidth) {
  struct TCase {
    const char* Name;
    int ControlWidth;
    int Value;
    int Expected;
  };
  const TCase Cases[] = {
      {"below the minimum", 240, 5, 10},
      {"inside the range", 240, 60, 60},
      {"up to client width - 20", 120, 150, 100},
      {"exactly the maximum", 120, 100, 100},
  };
  // Few rows: no scroll bar, so the client is as wide as the control.
  for (int Index = 29; Index >= 5; --Index) Inspector->Items()->Items(Index)->SetVisible(false);
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Inspector->SetBounds(0, 0, Case.ControlWidth, 200);
    // With a vertical scroll bar the client would be narrower than the control and every expected
    // width would be off.
    ASSERT_EQ(Inspector->ClientWidth(), Case.ControlWidth);
    Inspector->SetCaptionWidth(Case.Value);
    EXPECT_EQ(Inspector->CaptionWidth(), Case.Expected);
    EXPECT_EQ(Inspector->ColWidths(0), Case.Expected);
    // The value column takes the rest: for 240 and 60 it is 180.
    EXPECT_EQ(Inspector->ColWidths(1), Case.ControlWidth - Case.Expected)
        << "the value column takes the rest";
  }
  // A hidden caption column stays hidden and keeps the width it would come back with.
  Inspector->SetBounds(0, 0, 240, 200);
  Inspector->SetCaptionWidth(80);
  // Options is a set, and the plus adds the hide flag to the options already set.
  Inspector->SetOptions(Inspector->Options() + ovHideCaptionColumn);
  EXPECT_EQ(Inspector->ColWidths(0), 0);
  Inspector->SetCaptionWidth(50);
  EXPECT_EQ(Inspector->ColWidths(0), 0);
  // The 50 set while the column is hidden does not replace the stored 80.
  EXPECT_EQ(Inspector->CaptionWidth(), 80);
}

// The data width 300 - 100 = 200 splits into three columns of 200 / 3 = 66; the caption column
// then gets 300 - 198 = 102, taking the 2 pixels left over.
TEST_F(InspectorGridTest, SeveralDataColumnsShareTheDataWidth) {
  for (int Index = 29; Index >= 5; --Index) Inspector->Items()->Items(Index)->SetVisible(false);
  Inspector->SetBounds(0, 0, 300, 200);
  ASSERT_EQ(Inspector->ClientWidth(), 300);
  Inspector->SetCaptionWidth(100);
  Inspector->SetDataColumns(3);
  EXPECT_EQ(Inspector->ColCount(), 4);
  for (int Col = 1; Col <= 3; ++Col) EXPECT_EQ(Inspector->ColWidths(Col), 66) << Col;
  EXPECT_EQ(Inspector->ColWidths(0), 300 - 3 * 66) << "the caption column takes the remainder";
}

TEST_F(InspectorGridTest, RowHeightsFollowDefaultCellHeightAndFont) {
  Inspector->Items()->Items(2)->SetCellHeight(35);
  EXPECT_EQ(Inspector->RowHeights(0), 20);
  EXPECT_EQ(Inspector->RowHeights(2), 35);
  // A cell height of 0 means the item has no height of its own, so the row falls back to the
  // default of 20.
  Inspector->Items()->Items(2)->SetCellHeight(0);
  EXPECT_EQ(Inspector->RowHeights(2), 20);

  // DefaultRowHeight 0: the rows follow the font, and a larger font gives taller rows.
  Inspector->SetDefaultRowHeight(0);
  const int Natural = Inspector->RowHeights(0);
  EXPECT_EQ(Natural, Inspector->NaturalRowHeight());
  Inspector->Font()->SetSize(Inspector->Font()->Size() * 2);
  // Row heights are read again only after the rows are rebuilt with the doubled font.
  Inspector->RebuildRows();
  EXPECT_GT(Inspector->RowHeights(0), Natural);
  // A fixed height wins over the font again.
  Inspector->SetDefaultRowHeight(20);
  EXPECT_EQ(Inspector->RowHeights(5), 20);
}

TEST_F(InspectorGridTest, LineDownScrollsOneRowAndUnlocks) {
  ASSERT_EQ(Inspector->TopRow(), 0);
  // The program scrolls the table with this very message.
  SendMessage(Inspector->Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(Inspector->TopRow(), 1);
  EXPECT_EQ(Inspector->RedrawLockCount(), 0);
  EXPECT_TRUE(IsWindowVisible(Inspector->Handle())) << "redrawing is on again";
  // With row 1 now at the top, y 5 lies in the first visible row and x 150 in the value column, so
  // the hit is item 1.
  EXPECT_EQ(Inspector->ItemAtPoint(150, 5), Inspector->Items()->Items(1));
  // The wheel scrolls the same way.
  Inspector->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), 0);
  EXPECT_EQ(Inspector->TopRow(), 2);
  for (int Step = 0; Step < 40; ++Step) SendMessage(Inspector->Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
  // 30 rows with 10 in view: the top row can go no further than 20.
  EXPECT_EQ(Inspector->TopRow(), 30 - 10) << "stops with the last row at the bottom";
}

TEST_F(InspectorGridTest, ItemAtPoint) {
  Inspector->SetCaptionWidth(100);
  TkvInspectorItem* Third = Inspector->Items()->Items(2);
  EXPECT_EQ(Inspector->ItemAtPoint(10, 45), Third) << "over the caption";
  EXPECT_EQ(Inspector->ItemAtPoint(150, 45), Third) << "over the value of the same row";
  // Only three rows: the space below them holds no item.
  for (int Index = 29; Index >= 3; --Index) Inspector->Items()->Items(Index)->SetVisible(false);
  // y 70 falls in row 3, and only rows 0 to 2 remain visible.
  EXPECT_EQ(Inspector->ItemAtPoint(150, 70), nullptr);
  Inspector->IndicatorRow()->SetEnabled(true);
  // The indicator row takes the first 20 pixels, pushing item 0 down to y 20 to 39.
  EXPECT_EQ(Inspector->ItemAtPoint(150, 5), nullptr) << "the indicator row";
  EXPECT_EQ(Inspector->ItemAtPoint(150, 25), Inspector->Items()->Items(0));
}

TEST_F(InspectorGridTest, BoundItemFollowsItsRecord) {
  auto* Set = new TMemoryDataSet(Form);
  Set->FieldDefs()->Add("Name", ftString, 20);
  Set->FieldDefs()->Add("Enabled", ftString, 5);
  Set->Open();
  Set->AppendRecord({"first", "True"});
  Set->AppendRecord({"second", "False"});
  auto* Source = new TDataSource(Form);
  Source->SetDataSet(Set);

  TkvInspectorItem* Name = Inspector->Items()->Items(0);
  TkvInspectorItem* Flag = Inspector->Items()->Items(1);
  // IsChecked is compared against these entries: the record's "True" checks the item, "False" does
  // not.
  Flag->PickList()->Items()->Add("True");
  Flag->PickList()->Items()->Add("False");
  Inspector->SetDataSource(Source);
  Name->SetDataField("Name");
  Flag->SetDataField("enabled");  // field names ignore case
  // An item takes over the inspector's source rather than keeping its own copy.
  Name->SetDataSource(Source);
  // Setting the same source on an item leaves it sharing the inspector's, not holding its own.
  EXPECT_FALSE(Name->HasOwnDataSource());
  EXPECT_EQ(Name->DataSource(), Source);

  Set->First();
  EXPECT_EQ(Name->CurrentValue(), "first");
  EXPECT_TRUE(Flag->IsChecked());
  // Moving the cursor changes the values read with no refresh call in between.
  Set->Next();
  EXPECT_EQ(Name->CurrentValue(), "second");
  EXPECT_FALSE(Flag->IsChecked());
  EXPECT_EQ(Inspector->FindItemByDataField("NAME"), Name);

  // Writing the check state goes into the record, and the item's text follows the field.
  Flag->SetChecked(true);
  EXPECT_EQ(Set->FieldByName("Enabled")->AsString(), "True");
  EXPECT_EQ(Flag->EditText(), "True");
  Set->Post();
  Set->First();
  EXPECT_EQ(Name->CurrentValue(), "first");
  Set->Last();
  EXPECT_EQ(Set->FieldByName("Enabled")->AsString(), "True");

  // A read-only inspector refuses the write.
  Inspector->SetReadOnly(true);
  Flag->SetChecked(false);
  EXPECT_EQ(Set->FieldByName("Enabled")->AsString(), "True");
  // The source is unhooked before TearDown frees the form together with the set and source it
  // owns.
  Inspector->SetDataSource(nullptr);
}

TEST_F(InspectorGridTest, UnboundInspectorWithoutItemsShowsTheFields) {
  auto* Set = new TMemoryDataSet(Form);
  Set->FieldDefs()->Add("Name", ftString, 20);
  Set->FieldDefs()->Add("Count", ftInteger);
  Set->Open();
  Set->AppendRecord({"only", 3});
  auto* Source = new TDataSource(Form);
  Source->SetDataSet(Set);
  // With no items, binding makes one item per field in field order: Name, then Count, so item 1
  // reads "3".
  Inspector->Items()->Clear();
  Inspector->SetDataSource(Source);
  ASSERT_EQ(Inspector->Items()->Count(), 2) << "one row per field, made when the data set became active";
  EXPECT_EQ(Inspector->Items()->Items(1)->Caption(), "Count");
  EXPECT_EQ(Inspector->Items()->Items(1)->DataField(), "Count");
  EXPECT_EQ(Inspector->Items()->Items(1)->CurrentValue(), "3");
  Inspector->SetDataSource(nullptr);
}

// A filtered table has no record numbers: its record bar offers five places instead.
class TUnnumberedDataSet : public TMemoryDataSet {
 public:
  using TMemoryDataSet::TMemoryDataSet;
  // Reporting no sequence makes the record bar work by places instead of record numbers.
  bool IsSequenced() const override { return false; }
};

TEST_F(InspectorGridTest, RecordBarThumbChoosesTheRecord) {
  Inspector->Items()->Clear();
  TkvInspectorItem* Number = Inspector->Items()->Add();
  Number->SetDataField("Number");
  // The horizontal bar is the record bar that the thumb tests below drive.
  Inspector->SetScrollBars(ssHorizontal);
  // Adds an integer field, fills it with 1 to Records, goes to the first record, binds a new
  // source and pumps so the bar is set up.
  const auto Bind = [&](TMemoryDataSet* Set, int Records) {
    Set->FieldDefs()->Add("Number", ftInteger);
    Set->Open();
    for (int Index = 1; Index <= Records; ++Index) Set->AppendRecord({Index});
    Set->First();
    auto* Source = new TDataSource(Form);
    Source->SetDataSet(Set);
    Inspector->SetDataSource(Source);
    Pump();
  };
  // The thumb position travels in the high word of wParam, which holds at most 65535.
  const auto Thumb = [&](int Position) {
    SendMessage(Inspector->Handle(), WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, Position), 0);
  };

  {
    SCOPED_TRACE("without record numbers");
    auto* Set = new TUnnumberedDataSet(Form);
    Bind(Set, 10);
    Thumb(4);
    EXPECT_EQ(Set->FieldByName("Number")->AsInteger(), 10) << "the last place is the last record";
    Thumb(1);
    // With one data column one record is in view, so from record 10 the place before the middle
    // steps back to 9.
    EXPECT_EQ(Set->FieldByName("Number")->AsInteger(), 9) << "back by the records in view";
    Thumb(3);
    EXPECT_EQ(Set->FieldByName("Number")->AsInteger(), 10) << "forward by the records in view";
    Thumb(1);
    Thumb(0);
    Thumb(2);
    EXPECT_EQ(Set->FieldByName("Number")->AsInteger(), 9) << "the first and the middle place stay put";
    Inspector->SetDataSource(nullptr);
  }
  {
    SCOPED_TRACE("a record number past wParam's 16 bits");
    auto* Set = new TMemoryDataSet(Form);
    // 70000 does not fit in the 16 bits of wParam, so the thumb is dragged with real mouse input
    // rather than sent as a message.
    Bind(Set, 70000);
    RECT Bar{};
    ASSERT_TRUE(GetScrollBarRect(Inspector->Handle(), SB_HORZ, &Bar));
    int Start = 0, Length = 0;
    ASSERT_TRUE(GetScrollThumb(Inspector->Handle(), SB_HORZ, &Start, &Length));
    const int Y = (Bar.top + Bar.bottom) / 2;
    // Start is measured from the bar's left edge; grabbing the middle of the thumb keeps the press
    // on it.
    const int GrabX = Bar.left + Start + Length / 2;
    InjectMouseButton(VK_LBUTTON, true, GrabX, Y);
    Pump();
    InjectMouseMove(Bar.right + 500, Y);  // far past the end: the last position
    Pump();
    InjectMouseButton(VK_LBUTTON, false, Bar.right + 500, Y);
    Pump();
    // Dragging past the end must reach the last record, 70000, beyond the 16-bit range.
    EXPECT_EQ(Set->FieldByName("Number")->AsInteger(), 70000);
    Inspector->SetDataSource(nullptr);
  }
}

}  // namespace
}  // namespace FormsTest
