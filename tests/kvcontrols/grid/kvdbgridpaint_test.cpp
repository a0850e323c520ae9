// Painting of the data grid: a grid over the sales records looked at as PNG ($KORCAM_TEST_IMAGES
// or /tmp/korcam-forms-images/), the two paint modes giving one picture, and the pixels the
// painting rules fix: backgrounds of an inactive grid, line styles, the indicator colour, the
// padding below the last record, check-box and picture cells, group headers.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "kvcontrols/editors/common/kvdrawing.h"
#include "kvcontrols/editors/common/kvintl.h"
#include "kvcontrols/grid/kvdbgridimages.h"
#include "platform/forms/graphics/bitmap.h"
#include "platform/forms/graphics/imagelist.h"
#include "platform/gdi/text.h"
#include "platform/rtl/streams.h"
#include "tests/kvcontrols/grid/gridtest.h"
#include "tests/platform/forms/widgets/widgettest.h"

namespace FormsTest {
namespace {

// Records the check boxes the grid draws.
class TCheckLogGrid : public TkvDBGrid {
  KORCAM_CLASS(TCheckLogGrid, TkvDBGrid)

 public:
  explicit TCheckLogGrid(TComponent* AOwner) : TkvDBGrid(AOwner) {}
  struct TDrawn {
    int Row;
    bool Checked;
  };
  std::vector<TDrawn> Drawn;
  void DrawCheckBox(const RECT& Rect, int DataCol, bool Checked, int Row) override {
    Drawn.push_back({Row, Checked});
    TkvDBGrid::DrawCheckBox(Rect, DataCol, Checked, Row);
  }
};

KORCAM_REGISTER_CLASS(TCheckLogGrid)

class GridPaintTest : public TGridTest {
 protected:
  // The grid's client pixel (x, y).
  TColor At(TkvCustomDBGrid* Grid, int X, int Y) { return PixelAt(Grid, X, Y); }
  // A point inside the data cell of (column, row), away from its text.
  POINT InsideCell(TkvCustomDBGrid* Grid, int ACol, int ARow) {
    const RECT Cell = Grid->CellRect(ACol, ARow);
    return POINT{Cell.right - 2, Cell.top + 1};
  }
};

TEST_F(GridPaintTest, BothPaintModesGiveOnePicture) {
  FillSales(12);
  auto* Grid = MakeGrid(420, 200);
  Grid->SetFocus();
  Set->MoveBy(2);
  Paint();
  SaveWindowPng(Form, "kvdbgrid_sales");
  std::vector<TColor> Direct;
  for (int Y = 0; Y < Grid->ClientHeight(); Y += 3)
    for (int X = 0; X < Grid->ClientWidth(); X += 3) Direct.push_back(At(Grid, X, Y));
  const TkvGridPaintStyle Saved = kvGlobalIntl->GridPaintStyle();
  kvGlobalIntl->SetGridPaintStyle(gpsBitmapCanvas);
  Grid->Invalidate();
  Paint();
  kvGlobalIntl->SetGridPaintStyle(Saved);
  size_t Index = 0, Differences = 0;
  for (int Y = 0; Y < Grid->ClientHeight(); Y += 3)
    for (int X = 0; X < Grid->ClientWidth(); X += 3) Differences += At(Grid, X, Y) != Direct[Index++];
  EXPECT_EQ(Differences, 0u);
  EXPECT_GT(Grid->PaintBitmap()->Width(), 0) << "the buffered mode painted into the grid's bitmap";
}

TEST_F(GridPaintTest, InactiveGridShowsTitleColorAndGridColor) {
  auto* Grid = MakeGrid(300, 120);
  Grid->SetTitleColor(clYellow);
  Paint();
  EXPECT_EQ(At(Grid, 3, 3), TColor(0x00FFFF)) << "the fixed corner";
  const RECT Data = Grid->CellRect(1, 1);
  EXPECT_EQ(At(Grid, Data.left + 5, Data.top + 5), TColor(0xFFFFFF)) << "the data area";
}

// Taking the background picture away (an empty picture assigned) shows the grid's own colours at
// the next paint: the title row, the fixed column and the data cells all showed the old picture,
// since the images made from it were never rebuilt without one.
TEST_F(GridPaintTest, ClearingTheBackgroundPictureShowsThePlainGridAgain) {
  FillSales(6);
  auto* Grid = MakeGrid(300, 160);
  Grid->SetTitleColor(clYellow);
  auto Picture = std::make_unique<TBitmap>();
  Picture->SetSize(16, 16);
  Picture->Canvas()->Brush()->SetColor(TColor(0x80C0FF));
  Picture->Canvas()->FillRect(RECT{0, 0, 16, 16});
  TPicture Holder;
  Holder.SetGraphic(Picture.get());
  Grid->PaintOptions()->SetBackgroundBitmap(&Holder);
  Grid->PaintOptions()->SetBackgroundOptions({coFillDataCells, coBlendFixedRow, coBlendFixedColumn});
  Grid->Invalidate();
  Paint();
  const POINT Title = InsideCell(Grid, 1, 0), Fixed = InsideCell(Grid, 0, 2), Data = InsideCell(Grid, 2, 3);
  ASSERT_EQ(At(Grid, Data.x, Data.y), TColor(0x80C0FF)) << "the picture under the data cells";
  ASSERT_NE(At(Grid, Title.x, Title.y), TColor(0x00FFFF)) << "the tinted picture under the titles";

  TPicture Empty;
  Grid->PaintOptions()->SetBackgroundBitmap(&Empty);
  Paint();
  SaveWindowPng(Form, "kvdbgrid_clearedbackground");
  EXPECT_FALSE(Grid->PaintOptions()->IsFillDataCells());
  EXPECT_EQ(At(Grid, Data.x, Data.y), TColor(0xFFFFFF)) << "the grid's colour";
  EXPECT_EQ(At(Grid, Title.x, Title.y), TColor(0x00FFFF)) << "the title colour";
  EXPECT_EQ(At(Grid, Fixed.x, Fixed.y), TColor(0x00FFFF)) << "the fixed column's colour";
}

// The title row shows the picture tinted with the title colour: a new title colour, or a title
// row made taller, shows at the next paint (the old tint stayed, and the added part of the row
// had no picture, until the grid was resized).
TEST_F(GridPaintTest, TheTintedTitleRowFollowsTheTitleColourAndHeight) {
  FillSales(6);
  auto* Grid = MakeGrid(300, 160);
  auto Picture = std::make_unique<TBitmap>();
  Picture->SetSize(16, 16);
  Picture->Canvas()->Brush()->SetColor(TColor(0x80C0FF));
  Picture->Canvas()->FillRect(RECT{0, 0, 16, 16});
  TPicture Holder;
  Holder.SetGraphic(Picture.get());
  Grid->PaintOptions()->SetBackgroundBitmap(&Holder);
  Grid->PaintOptions()->SetBackgroundOptions({coBlendFixedRow});
  Grid->SetTitleColor(clYellow);
  Grid->Invalidate();
  Paint();
  const POINT Title = InsideCell(Grid, 1, 0);
  // Each channel v becomes v + c div 2 - 128: yellow takes the blue away.
  ASSERT_EQ(At(Grid, Title.x, Title.y), TColor(0x00BFFE));

  Grid->SetTitleColor(clWhite);
  Paint();
  EXPECT_EQ(At(Grid, Title.x, Title.y), TColor(0x7FBFFE)) << "white darkens by one step only";

  const int Before = Grid->RowHeights(0);
  Grid->SetTitleLines(2);
  Paint();
  ASSERT_GT(Grid->RowHeights(0), Before + 4);
  const RECT Cell = Grid->CellRect(1, 0);
  EXPECT_EQ(At(Grid, Cell.right - 2, Cell.bottom - 2), TColor(0x7FBFFE)) << "the row's added part";
  SaveWindowPng(Form, "kvdbgrid_tintedtitles");
}

TEST_F(GridPaintTest, DynamicLinesAreSingleOnWhiteAnd3DOnColour) {
  FillSales(4);
  auto* Grid = MakeGrid(300, 150);
  const RECT Cell = Grid->CellRect(1, 2);
  const int X = Cell.left + 10;
  struct TCase {
    const char* Name;
    TColor Color;
    TColor Bottom;  // the line under the row
    TColor Top;     // the cell's first pixel row
  };
  const TCase Cases[] = {
      {"white: single silver lines", clWhite, TColor(0xC0C0C0), TColor(0xFFFFFF)},
      {"coloured: shadow below, highlight on top", clYellow, ColorToRGB(clBtnShadow),
       ColorToRGB(clBtnHighlight)},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Grid->SetColor(Case.Color);
    Paint();
    EXPECT_EQ(At(Grid, X, Cell.bottom), Case.Bottom);
    EXPECT_EQ(At(Grid, X, Cell.top), Case.Top);
  }
}

TEST_F(GridPaintTest, IndicatorIconTakesItsColourOnTheCurrentRowOnly) {
  FillSales(4);
  auto* Grid = MakeGrid(300, 150);
  Grid->SetIndicatorIconColor(clRed);
  Set->Next();
  Paint();
  auto RedIn = [&](int ARow) {
    const RECT Cell = Grid->CellRect(0, ARow);
    int Red = 0;
    for (int Y = Cell.top; Y < Cell.bottom; ++Y)
      for (int X = Cell.left; X < Cell.right; ++X) Red += At(Grid, X, Y) == TColor(0x0000FF);
    return Red;
  };
  EXPECT_GT(RedIn(2), 5) << "the arrow of the current record";
  EXPECT_EQ(RedIn(1), 0);
  EXPECT_EQ(RedIn(3), 0);
  Grid->SetIndicatorColor(icYellow);
  EXPECT_EQ(Grid->IndicatorIconColor(), clYellow);
}

// The row of the current record takes the active-record colour while the grid has the focus (the
// current cell itself keeps the highlight); other rows and a grid left keep the plain colour.
TEST_F(GridPaintTest, TheCurrentRecordsRowTakesTheActiveRecordColour) {
  struct TCase {
    const char* Name;
    TkvDBGridOptions Added;
    bool Focused;
    TColor OtherCellOfTheRow, CurrentCell;
  };
  const TCase Cases[] = {
      {"focused", {}, true, clRed, clHighlight},
      {"focused, row select: the current cell as well", {dgRowSelect}, true, clRed, clRed},
      {"left without always-shown selection", {}, false, clWindow, clWindow},
      {"left with always-shown selection", {dgAlwaysShowSelection}, false, clRed, clHighlight},
  };
  FillSales(5);
  auto* Other = new TkvDBGrid(Form);
  PlaceGrid(Other, 50, 50);
  Other->SetLeft(450);
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    auto* Grid = MakeGrid(400, 150);
    Grid->SetOptions(Grid->Options() + Case.Added);
    Grid->PaintOptions()->SetActiveRecordColor(clRed);
    Set->First();
    Set->Next();
    if (Case.Focused)
      Grid->SetFocus();
    else
      Other->SetFocus();
    Grid->Invalidate();
    Paint();
    const POINT Current = InsideCell(Grid, Grid->Col(), 2);
    const POINT OtherCell = InsideCell(Grid, Grid->Col() + 1, 2);
    const POINT OtherRow = InsideCell(Grid, Grid->Col() + 1, 3);
    EXPECT_EQ(At(Grid, OtherCell.x, OtherCell.y), ColorToRGB(Case.OtherCellOfTheRow));
    EXPECT_EQ(At(Grid, Current.x, Current.y), ColorToRGB(Case.CurrentCell));
    EXPECT_EQ(At(Grid, OtherRow.x, OtherRow.y), ColorToRGB(clWindow));
    Grid->Free();
  }
}

TEST_F(GridPaintTest, AreaBelowTheLastRecordIsPaddedByStyle) {
  FillSales(2);
  auto* Grid = MakeGrid(300, 200);
  const int Y = Grid->CellRect(1, 2).bottom + 20;
  struct TCase {
    const char* Name;
    TkvPadColumnStyle Style;
    TColor Expected;
  };
  const TCase Cases[] = {
      {"header and data", pcsPadHeaderAndData, ColorToRGB(clBtnFace)},
      {"plain", pcsPlain, TColor(0xFFFFFF)},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Grid->SetPadColumnStyle(Case.Style);
    Paint();
    EXPECT_EQ(At(Grid, 40, Y), Case.Expected);
  }
}

TEST_F(GridPaintTest, CheckBoxCellsCompareWithTheCheckedValueIgnoringCase) {
  FillSales(4);
  Set->FieldByName("Born")->SetVisible(false);
  auto* Grid = MakeGrid<TCheckLogGrid>(500, 150);
  Grid->ControlType()->Add("Active;CheckBox;TRUE;FALSE");
  Grid->SizeColumns();
  Paint();
  ASSERT_EQ(Grid->Drawn.size(), 4u);
  for (const auto& Drawn : Grid->Drawn) EXPECT_EQ(Drawn.Checked, Drawn.Row % 2 == 0) << "row " << Drawn.Row;
  // A ControlType list that cannot be used is said once and paints plain text.
  Grid->Drawn.clear();
  Boxes.clear();
  Grid->ControlType()->Clear();
  Grid->ControlType()->Add("Active;Checkbox;TRUE;FALSE");
  Grid->SizeColumns();
  Grid->Invalidate();
  Paint();
  EXPECT_TRUE(Grid->Drawn.empty());
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_NE(Boxes[0].Text.find("no known kind"), std::string::npos) << Boxes[0].Text;
}

// A word-wrapped cell a little over one line high has a text rectangle (the cell less its margins)
// of one line: its text stays on that line, as without word wrap. It wrapped after the first word
// and showed the top of a cut-off second line.
TEST_F(GridPaintTest, WrappedTextInACellOfOneTextLineStaysOnItsLine) {
  FillSales(3);
  Set->First();
  Set->Edit();
  Set->FieldByName("Name")->SetAsString("Alpha beta g");
  Set->Post();
  Set->FieldByName("Name")->SetDisplayWidth(7);
  auto* Grid = MakeGrid(300, 150);
  const UINT Flags = DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;
  HDC DC = Grid->Canvas()->Handle();
  // The row heights where the cell is more than one line high but its text rectangle (top margin
  // 2 with row lines, 1 off the bottom) is not.
  std::vector<int> Heights;
  for (int Height = 10; Height < 60; ++Height)
    if (!kvIsOneLineHigh(DC, RECT{0, 0, 80, Height}, Flags) &&
        kvIsOneLineHigh(DC, RECT{0, 2, 80, Height - 1}, Flags))
      Heights.push_back(Height);
  ASSERT_FALSE(Heights.empty());
  auto CellPixels = [&] {
    Grid->Invalidate();
    Paint();
    const RECT Cell = Grid->CellRect(1, 1);
    std::vector<TColor> Pixels;
    for (int Y = Cell.top; Y < Cell.bottom; ++Y)
      for (int X = Cell.left; X < Cell.right; ++X) Pixels.push_back(At(Grid, X, Y));
    return Pixels;
  };
  for (const int Height : Heights) {
    SCOPED_TRACE(Height);
    Grid->SetDefaultRowHeight(Height);
    Grid->SetOptions(Grid->Options() - dgWordWrap);
    const std::vector<TColor> Plain = CellPixels();
    Grid->SetOptions(Grid->Options() + dgWordWrap);
    EXPECT_TRUE(CellPixels() == Plain);
  }
  SaveWindowPng(Form, "kvdbgrid_wraponeline");
}

TEST_F(GridPaintTest, PictureCellsShowTheirBlobAndIgnoreWhatIsNoPicture) {
  auto* Pictures = new TMemoryDataSet(Form);
  Pictures->FieldDefs()->Add("Title", ftString, 10);
  Pictures->FieldDefs()->Add("Picture", ftGraphic);
  Pictures->Open();
  TBitmap Red;
  Red.SetSize(8, 8);
  Red.Canvas()->Brush()->SetColor(clRed);
  Red.Canvas()->FillRect(RECT{0, 0, 8, 8});
  TMemoryStream Stream;
  Red.SaveToStream(Stream);
  std::string Bmp(size_t(Stream.Size()), '\0');
  Stream.SetPosition(0);
  Stream.ReadBuffer(Bmp.data(), int32_t(Bmp.size()));
  // The 8-byte header some stores put before the picture: 1, 256 and the length of the rest.
  std::string Headed = std::string("\x01\x00\x00\x01", 4);
  const uint32_t Length = uint32_t(Bmp.size());
  for (int Byte = 0; Byte < 4; ++Byte) Headed += char((Length >> (8 * Byte)) & 0xFF);
  Headed += Bmp;
  Pictures->AppendRecord({"plain", Bmp});
  Pictures->AppendRecord({"garbage", std::string("not a picture at all")});
  Pictures->AppendRecord({"headed", Headed});
  Pictures->AppendRecord({"empty", TFieldValue()});
  Pictures->First();
  Source->SetDataSet(Pictures);
  auto* Grid = MakeGrid(300, 150);
  Grid->ControlType()->Add("Picture;Bitmap;Stretch To Fit;Source Copy");
  Grid->SizeColumns();
  Paint();
  SaveWindowPng(Form, "kvdbgrid_pictures");
  struct TCase {
    int Row;
    bool Red;
  };
  constexpr TCase Cases[] = {{1, true}, {2, false}, {3, true}, {4, false}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Row);
    const RECT Cell = Grid->CellRect(2, Case.Row);
    EXPECT_EQ(At(Grid, (Cell.left + Cell.right) / 2, (Cell.top + Cell.bottom) / 2) == TColor(0x0000FF),
              Case.Red);
  }
}

TEST_F(GridPaintTest, ColumnsOfOneGroupShareAHeader) {
  FillSales(3);
  auto* Grid = MakeGrid(400, 150);
  TStringList Selected;
  Selected.Add("Name\t8\tWho");
  Selected.Add("Amount\t6\tSum\tF\tMoney");
  Selected.Add("Count\t4\tHow many\tF\tMoney");
  Grid->SetSelected(&Selected);
  Grid->SetUseTFields(false);
  Grid->SetTitleLines(2);
  int First = -1, Last = -1;
  RECT Header{};
  Grid->GetGroupHeaderRect(2, 0, First, Last, false, Header);
  EXPECT_EQ(First, 2);
  EXPECT_EQ(Last, 3);
  const RECT Amount = Grid->CellRect(2, 0);
  EXPECT_EQ(Header.left, Amount.left);
  EXPECT_EQ(Header.right, Amount.left + Grid->ColWidths(2) + 1 + Grid->ColWidths(3));
  EXPECT_EQ(Header.bottom - Header.top, Grid->RowHeights(0) / 2);
  RECT Title{};
  Grid->GetTitleRect(3, 0, Title);
  EXPECT_EQ(Title.top, Grid->RowHeights(0) / 2) << "a grouped title takes the lower half";
  Grid->GetTitleRect(1, 0, Title);
  EXPECT_EQ(Title.top, 0);
  Paint();
  SaveWindowPng(Form, "kvdbgrid_groups");
}

TEST_F(GridPaintTest, FooterBandHoldsTheColumnsFooterTexts) {
  FillSales(3);
  auto* Grid = MakeGrid(400, 160);
  int Updates = 0;
  Grid->OnUpdateFooter = TNotifyEvent([&](TObject*) { ++Updates; });
  const int Height = Grid->ClientHeight();
  Grid->SetOptions(Grid->Options() + dgShowFooter);
  EXPECT_LT(Grid->ClientHeight(), Height) << "the footer leaves the cells less room";
  Grid->FindColumn("Amount")->SetFooterValue("Total");
  std::vector<std::string> Footers;
  Grid->OnDrawFooterCell =
      TkvDrawFooterCellEvent([&](TObject*, TCanvas*, RECT, TField* Field, const std::string& Text, bool&) {
        Footers.push_back((Field ? Field->FieldName() : std::string("?")) + "=" + Text);
      });
  Grid->Invalidate();
  Paint();
  SaveWindowPng(Form, "kvdbgrid_footer");
  EXPECT_NE(std::find(Footers.begin(), Footers.end(), "Amount=Total"), Footers.end());
  const RECT Footer = Grid->GetFooterRect();
  EXPECT_EQ(Footer.top, Grid->ClientHeight());
}

}  // namespace
}  // namespace FormsTest

namespace FormsTest {
namespace {

// The footer's texts were drawn into a rectangle given right edge first on a right-to-left grid,
// which draws nothing: the footer cells showed their frames and no text.
TEST_F(GridPaintTest, FooterTextsShowInBothDirections) {
  FillSales(3);
  for (const bool RightToLeft : {false, true}) {
    SCOPED_TRACE(RightToLeft ? "right to left" : "left to right");
    auto* Grid = MakeGrid(400, 160);
    if (RightToLeft) Grid->SetBiDiMode(bdRightToLeft);
    Grid->SetOptions(Grid->Options() + dgShowFooter);
    Grid->FindColumn("Name")->SetFooterValue("Names");
    Grid->FindColumn("Amount")->SetFooterValue("Total");
    Grid->Invalidate();
    Paint();
    SaveWindowPng(Form, RightToLeft ? "kvdbgrid_footer_rtl" : "kvdbgrid_footer_ltr");
    // Only the text is dark inside the band: its frames are shadow and highlight lines, and its
    // black line runs along the bottom.
    const RECT Band = Grid->GetFooterRect();
    const RECT Name = Grid->MirroredRect(Grid->CellRect(Grid->IndicatorOffset(), 0));
    int Black = 0;
    for (int Y = int(Band.top) + 3; Y < int(Band.bottom) - 3; ++Y)
      for (int X = int(Name.left); X < int(Name.right); ++X) {
        const uint32_t Pixel = uint32_t(At(Grid, X, Y));
        Black += (Pixel & 0xFF) < 0x60 && ((Pixel >> 8) & 0xFF) < 0x60 && ((Pixel >> 16) & 0xFF) < 0x60;
      }
    EXPECT_GT(Black, 10) << "the footer text is drawn in its cell";
    Grid->Free();
  }
}

TEST_F(GridPaintTest, RightToLeftGridMirrorsItsCells) {
  FillSales(4);
  auto* Grid = MakeGrid(300, 120);
  Paint();
  std::vector<TColor> LeftToRight;
  const int Width = Grid->ClientWidth();
  const int Y = Grid->CellRect(1, 2).bottom;  // the row line under the second record
  for (int X = 0; X < Width; ++X) LeftToRight.push_back(At(Grid, X, Y));
  Grid->SetBiDiMode(bdRightToLeft);
  Grid->Invalidate();
  Paint();
  SaveWindowPng(Form, "kvdbgrid_righttoleft");
  // The row line (silver on white) lies where the mirrored picture puts it.
  int Same = 0, Silver = 0;
  for (int X = 0; X < Width; ++X) {
    if (LeftToRight[size_t(X)] != TColor(0xC0C0C0)) continue;
    ++Silver;
    Same += At(Grid, Width - 1 - X, Y) == TColor(0xC0C0C0);
  }
  EXPECT_GT(Silver, 100);
  EXPECT_GE(Same, Silver - 4) << "the mirrored row line";
}

// A check-box cell shows its box where the left-to-right box shows mirrored: in the middle of the
// cell either way.
TEST_F(GridPaintTest, RightToLeftCheckBoxCellsShowTheirBoxMirrored) {
  FillSales(3);
  auto* Grid = MakeGrid(300, 120);
  Grid->ControlType()->Add("Name;CheckBox;Yes;No");
  Grid->SizeColumns();
  const int Width = Grid->ClientWidth();
  const RECT Cell = Grid->CellRect(Grid->IndicatorOffset(), 2);
  const int Y = (Cell.top + Cell.bottom) / 2;
  // The first and last x inside the cell where the box's frame shows on the row through its middle.
  const auto BoxSpan = [&](int Left, int Right) {
    int First = -1, Last = -1;
    for (int X = Left + 1; X < Right - 1; ++X) {
      if (At(Grid, X, Y) == TColor(0xFFFFFF)) continue;
      if (First < 0) First = X;
      Last = X;
    }
    return std::pair<int, int>{First, Last};
  };
  Paint();
  const auto LeftToRight = BoxSpan(Cell.left, Cell.right);
  ASSERT_GE(LeftToRight.first, 0);
  Grid->SetBiDiMode(bdRightToLeft);
  Grid->Invalidate();
  Paint();
  const auto RightToLeft = BoxSpan(Width - Cell.right, Width - Cell.left);
  EXPECT_NEAR(RightToLeft.first, Width - 1 - LeftToRight.second, 1);
  EXPECT_NEAR(RightToLeft.second, Width - 1 - LeftToRight.first, 1);
}

// The check mark of a checked box reads the same in a right-to-left grid: a sign, not mirrored
// like the cells.
TEST_F(GridPaintTest, RightToLeftCheckBoxCellsKeepTheirCheckMark) {
  FillSales(3);
  auto* Grid = MakeGrid(300, 120);
  Grid->ControlType()->Add("Name;CheckBox;Name2;No");
  Grid->SizeColumns();
  const int Width = Grid->ClientWidth();
  const RECT Cell = Grid->CellRect(Grid->IndicatorOffset(), 3);  // Name2: checked
  Paint();
  // The box: the bounding rectangle of the pixels that are not white inside the cell.
  RECT Box{Cell.right, Cell.bottom, Cell.left, Cell.top};
  for (int Y = Cell.top + 1; Y < Cell.bottom - 1; ++Y)
    for (int X = Cell.left + 1; X < Cell.right - 1; ++X)
      if (At(Grid, X, Y) != TColor(0xFFFFFF)) {
        Box = RECT{std::min<LONG>(Box.left, X), std::min<LONG>(Box.top, Y), std::max<LONG>(Box.right, X + 1),
                   std::max<LONG>(Box.bottom, Y + 1)};
      }
  ASSERT_LT(Box.left, Box.right);
  const auto Pixels = [&](int Left) {
    std::vector<TColor> Found;
    for (int Y = Box.top; Y < Box.bottom; ++Y)
      for (int X = 0; X < Box.right - Box.left; ++X) Found.push_back(At(Grid, Left + X, Y));
    return Found;
  };
  const std::vector<TColor> LeftToRight = Pixels(Box.left);
  Grid->SetBiDiMode(bdRightToLeft);
  Grid->Invalidate();
  Paint();
  // The mirrored canvas may place the box a pixel off the exact mirror; the mark is the same.
  bool Same = false;
  for (const int Shift : {0, -1, 1}) Same |= Pixels(Width - Box.right + Shift) == LeftToRight;
  EXPECT_TRUE(Same) << "the box and its mark as left to right";
  SaveWindowPng(Grid, "kvdbgrid_righttoleft_checkmark");
}

}  // namespace
}  // namespace FormsTest

namespace FormsTest {
namespace {

// Records the rows whose cells the grid paints.
class TRowLogGrid : public TkvDBGrid {
  KORCAM_CLASS(TRowLogGrid, TkvDBGrid)

 public:
  explicit TRowLogGrid(TComponent* AOwner) : TkvDBGrid(AOwner) {}
  std::set<int> Rows;
  void DrawCell(int32_t ACol, int32_t ARow, const RECT& ARect, TGridDrawState AState) override {
    Rows.insert(ARow);
    TkvDBGrid::DrawCell(ACol, ARow, ARect, AState);
  }
};

KORCAM_REGISTER_CLASS(TRowLogGrid)

// A scroll by a few records paints only the rows that came in and the rows whose current mark
// changed, and what it leaves on the screen is the picture a full paint gives.
TEST_F(GridPaintTest, ScrollByFewRecordsRepaintsOnlyTheRowsThatChanged) {
  FillSales(200);
  auto* Grid = MakeGrid<TRowLogGrid>(300, 200);
  Grid->SetFocus();
  const int Visible = Grid->VisibleRowCount();
  ASSERT_GT(Visible, 5);
  struct TCase {
    const char* Name;
    int Start;     // records moved from the first before the scroll
    bool AtTop;    // then the current mark goes up to the first row
    int Distance;  // the scroll
    size_t MostRows;
  };
  const TCase Cases[] = {
      // The rows that came in, the row that lost the current mark, and the row above them whose
      // line borders them.
      {"one record in at the bottom", Visible - 1, false, 1, 3},
      {"three records in at the bottom", Visible - 1, false, 3, 5},
      {"one record in at the top", 2 * Visible, true, -1, 3},
  };
  auto Picture = [&] {
    std::vector<TColor> Pixels;
    for (int Y = 0; Y < Grid->ClientHeight(); ++Y)
      for (int X = 0; X < Grid->ClientWidth(); ++X) Pixels.push_back(At(Grid, X, Y));
    return Pixels;
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Set->First();
    Set->MoveBy(Case.Start);
    if (Case.AtTop) Set->MoveBy(1 - Grid->Row());
    Grid->Invalidate();
    Paint();
    Grid->Rows.clear();
    Set->MoveBy(Case.Distance);
    Paint();
    EXPECT_LE(Grid->Rows.size(), Case.MostRows);
    const std::vector<TColor> Scrolled = Picture();
    Grid->Invalidate();
    Paint();
    EXPECT_EQ(Grid->Rows.size(), size_t(Visible + 1)) << "a full paint: the titles and every record";
    const std::vector<TColor> Full = Picture();
    size_t Differences = 0;
    for (size_t Index = 0; Index < Full.size(); ++Index) Differences += Scrolled[Index] != Full[Index];
    EXPECT_EQ(Differences, 0u);
  }
}

}  // namespace
}  // namespace FormsTest

namespace FormsTest {
namespace {

// An image-index cell shows the image its number names and nothing for a number past the list; a
// link cell shows the text before its "#" in the link colour, the address after it hidden.
TEST_F(GridPaintTest, ImageIndexAndLinkCellsPaintTheirValues) {
  FillSales(5);
  Set->FieldByName("Born")->SetVisible(false);
  Set->FieldByName("Amount")->SetVisible(false);
  Set->First();
  Set->Edit();
  Set->FieldByName("Name")->SetAsString("Home#http://example.org/a/long/path");
  Set->Post();
  Set->Next();
  Set->Edit();
  Set->FieldByName("Name")->SetAsString("Home");
  Set->Post();
  Set->Last();
  auto* Images = new TImageList(Form);
  Images->SetSize(8, 8);
  for (TColor Colour : {clRed, clLime}) {
    TBitmap Square;
    Square.SetSize(8, 8);
    Square.Canvas()->Brush()->SetColor(Colour);
    Square.Canvas()->FillRect(RECT{0, 0, 8, 8});
    Images->Add(&Square, nullptr);
  }
  auto* Grid = MakeGrid(300, 150);
  Grid->SetImageList(Images);
  Grid->ControlType()->Add("Count;ImageIndex");
  Grid->ControlType()->Add("Name;URL-Link");
  Grid->SizeColumns();
  Grid->Invalidate();
  Paint();
  SaveWindowPng(Form, "kvdbgrid_cellkinds");
  ASSERT_EQ(Grid->ControlTypeProblem(), "");
  struct TCase {
    int Row;  // Count is Row - 1
    TColor Centre;
  };
  constexpr TCase Cases[] = {{1, TColor(0x0000FF)}, {2, TColor(0x00FF00)}, {3, TColor(0xFFFFFF)}};
  const int CountCol = 2;
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Row);
    const RECT Cell = Grid->CellRect(CountCol, Case.Row);
    EXPECT_EQ(At(Grid, (Cell.left + Cell.right) / 2, (Cell.top + Cell.bottom) / 2), Case.Centre);
  }
  // The two link cells read "Home" alike, in blue.
  const RECT First = Grid->CellRect(1, 1), Second = Grid->CellRect(1, 2);
  int Blue = 0, Differences = 0;
  for (int Y = 0; Y < First.bottom - First.top; ++Y)
    for (int X = 0; X < First.right - First.left; ++X) {
      const TColor Pixel = At(Grid, First.left + X, First.top + Y);
      Blue += Pixel == TColor(0xFF0000);
      Differences += Pixel != At(Grid, Second.left + X, Second.top + Y);
    }
  EXPECT_GT(Blue, 10);
  EXPECT_EQ(Differences, 0) << "the address is not shown";
}

}  // namespace
}  // namespace FormsTest

namespace FormsTest {
namespace {

// A title image sits at the side its attributes name, its margin from the edge; a centred image
// takes the whole title (no text).
TEST_F(GridPaintTest, TitleImagesSitWhereTheirAttributesSay) {
  FillSales(2);
  auto* Images = new TImageList(Form);
  Images->SetSize(6, 6);
  TBitmap Square;
  Square.SetSize(6, 6);
  Square.Canvas()->Brush()->SetColor(clRed);
  Square.Canvas()->FillRect(RECT{0, 0, 6, 6});
  Images->Add(&Square, nullptr);
  auto* Grid = MakeGrid(400, 120);
  Grid->SetTitleImageList(Images);
  const int AmountCol = 2;
  const RECT Title = Grid->CellRect(AmountCol, 0);
  const LONG Width = Grid->ColWidths(AmountCol);
  const LONG Middle = (Title.top + Title.bottom) / 2;
  struct TCase {
    const char* Name;
    int Alignment;
    LONG RedFrom;  // the image's first column
  };
  const TCase Cases[] = {
      {"left", 0, Title.left + 3},
      {"right", 1, Title.left + Width - 6 - 3},
      {"centred", 2, Title.left + (Width - 6) / 2},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Grid->OnCalcTitleImage =
        TkvCalcTitleImageEvent([&](TObject*, TField* Field, TkvTitleImageAttributes& Attributes) {
          if (Field->FieldName() != "Amount") return;
          Attributes.ImageIndex = 0;
          Attributes.Alignment = Case.Alignment;
        });
    Grid->Invalidate();
    Paint();
    EXPECT_NE(At(Grid, Case.RedFrom - 1, Middle), TColor(0x0000FF));
    EXPECT_EQ(At(Grid, Case.RedFrom, Middle), TColor(0x0000FF));
    EXPECT_EQ(At(Grid, Case.RedFrom + 5, Middle), TColor(0x0000FF));
    EXPECT_NE(At(Grid, Case.RedFrom + 6, Middle), TColor(0x0000FF));
  }
  // Another field's title has none.
  const RECT Name = Grid->CellRect(1, 0);
  for (LONG X = Name.left; X < Name.right; ++X) ASSERT_NE(At(Grid, X, Middle), TColor(0x0000FF)) << X;
}

}  // namespace
}  // namespace FormsTest

namespace FormsTest {
namespace {

// A footer height beyond any window (a damaged form file) overflowed the footer's arithmetic; a
// grid of no size and one larger than the screen paint too, in either direction.
TEST_F(GridPaintTest, FramesOfExtremeSizesPaint) {
  FillSales(3);
  for (const bool RightToLeft : {false, true}) {
    SCOPED_TRACE(RightToLeft ? "right to left" : "left to right");
    auto* Grid = MakeGrid(400, 160);
    if (RightToLeft) Grid->SetBiDiMode(bdRightToLeft);
    Grid->SetOptions(Grid->Options() + dgShowFooter + dgFooter3DCells);
    Grid->FindColumn("Amount")->SetFooterValue("Total");
    Grid->SetFooterHeight(2147483647);
    EXPECT_LE(Grid->FooterHeight(), 32767);
    EXPECT_GE(Grid->ClientHeight(), 0);
    Grid->Invalidate();
    Paint();
    Grid->SetFooterHeight(0);
    for (const int Size : {0, 30000}) {
      Grid->SetBounds(0, 0, Size, Size);
      Grid->Invalidate();
      Paint();
    }
    Grid->Free();
  }
}

}  // namespace
}  // namespace FormsTest
