// TkvCustomDBGrid: construction and destruction, the shared image lists, the property writers,
// field and column access, horizontal scrolling and the footer geometry. The other concerns of
// the class live in the files named at the top of kvcustomdbgrid.h.

#include "kvcontrols/grid/kvcustomdbgrid.h"

#include <algorithm>
#include <cstring>

#include "kvcontrols/editors/common/kvdrawing.h"
#include "kvcontrols/editors/common/kvhelpers.h"
#include "kvcontrols/editors/common/kvintl.h"
#include "kvcontrols/editors/common/kvprobes.h"
#include "kvcontrols/editors/common/kvtextutils.h"
#include "kvcontrols/grid/kvdbgridimages.h"
#include "kvcontrols/grid/kvdbgridselected.h"
#include "kvcontrols/grid/kvgridhintwindow.h"
#include "kvcontrols/grid/kvibutton.h"
#include "kvcontrols/grid/kvinplaceedit.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/forms/dialogs/messagebox.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TkvCustomDBGrid)

namespace {

// Posted to the grid to say, outside any paint or layout, why a column list is not used.
constexpr UINT KvGridListWarning = WM_USER + 0x241;

// The indicator button of a grid, when it lies in the grid, goes where its corner is now: its own
// bounds writer keeps it in the corner of the grid's reading order.
void PlaceIndicatorButton(TkvCustomDBGrid* Grid) {
  TkvIButton* Button = Grid->IndicatorButton();
  if (Button && Button->Parent() == Grid)
    Button->SetBounds(Button->Left(), Button->Top(), Button->Width(), Button->Height());
}

}  // namespace

// ---- construction ------------------------------------------------------------------------------

TkvCustomDBGrid::TkvCustomDBGrid(TComponent* AOwner) : TCustomGrid(AOwner) {
  kvLoadGridImageLists();
  // The owned objects exist before the first writer of the class library grid runs: the grid's
  // overridden operations read them.
  FDataLink = std::make_unique<TkvGridDataLink>(this);
  FDataLink->SetVisualControl(true);
  FTitleFont = std::make_unique<TFont>();
  FTitleFont->OnChange = TNotifyEvent(this, &TkvCustomDBGrid::TitleFontChanged);
  FSelected = std::make_unique<TStringList>();
  FSelected->OnChange = [this](TStringList& Sender) { SelectedChanged(Sender); };
  FControlType = std::make_unique<TStringList>();
  FPictureMasks = std::make_unique<TStringList>();
  FPlaceholderColumn = std::make_unique<TkvColumn>(this, std::string(), true);
  FPaintBitmap = std::make_unique<TBitmap>();
  FPaintOptions = std::make_unique<TkvGridPaintOptions>(this, FPaintBitmap.get());
  FLineColors = std::make_unique<TkvGridLineColors>();

  // The class library grid's own drawing never runs: the engine paints every cell itself.
  TCustomGrid::SetDefaultDrawing(false);
  TCustomGrid::FOptions = TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine,
                                       goColSizing,     goColMoving,     goEditing,  goTabs};
  TCustomGrid::FScrollBars = ssHorizontal;
  SetColCount(2);
  SetRowCount(2);
  FParentColor = false;
  FColor = clWindow;
}

TkvCustomDBGrid::~TkvCustomDBGrid() {
  if (FEntered) RemoveKeyboardHook();
  FreeLineBrushes();
  FreePaintBuffer();
  kvFreeGridImageLists();
}

void TkvCustomDBGrid::BeforeDestruction() {
  // The data link lets go of its source first, so no notice reaches a grid that is half gone.
  if (FDataLink) FDataLink->SetDataSource(nullptr);
  FColumnCache.clear();
  FreeBookmarks();
  TCustomGrid::BeforeDestruction();
}

void TkvCustomDBGrid::Loaded() {
  TCustomGrid::Loaded();
  SizeColumns();
}

void TkvCustomDBGrid::CreateWnd() {
  // Columns that share the grid's width need no horizontal bar, and the layout run drops it. The
  // window's first messages run that layout while the window is still being made, when dropping
  // the bar (which remakes the window) would leave no window at all: it is made without one.
  const TScrollStyle Bars = TCustomGrid::ScrollBars();
  if (FShowHorzScrollBar && IsProportionalSizing() && (Bars == ssHorizontal || Bars == ssBoth))
    TCustomGrid::FScrollBars = ssNone;
  TCustomGrid::CreateWnd();
  SizeColumns();
  UpdateScrollBar();
  CheckRowChanged();
}

void TkvCustomDBGrid::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomGrid::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (FDataLink && AComponent == DataSource()) SetDataSource(nullptr);
  if (AComponent == reinterpret_cast<TComponent*>(FIndicatorButton)) FIndicatorButton = nullptr;
  if (AComponent == FImageList) FImageList = nullptr;
  if (AComponent == FTitleImageList) FTitleImageList = nullptr;
  if (AComponent == FCellControl) FCellControl = nullptr;
  if (AComponent == FHintWindow) FHintWindow = nullptr;
  for (auto& Item : FColumnCache)
    if (Item->Control == AComponent) Item->Control = nullptr;
}

// ---- property writers ----------------------------------------------------------------------------

TDataSource* TkvCustomDBGrid::DataSource() const {
  return FDataLink ? FDataLink->DataSource() : nullptr;
}

void TkvCustomDBGrid::SetDataSource(TDataSource* Value) {
  if (Value == DataSource()) return;
  FDataLink->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
  LinkActive(FDataLink->Active());
}

TStrings* TkvCustomDBGrid::Selected() const {
  return FSelected.get();
}

void TkvCustomDBGrid::SetSelected(TStrings* Value) {
  if (Value && Value != FSelected.get()) FSelected->Assign(*Value);
}

void TkvCustomDBGrid::SelectedChanged(TStringList&) {
  // A changed column list lays the columns out anew when it rules them; the grid's own width
  // updates write widths into it and need no second run.
  if (!FUseTFields && FColWidthUpdateCount == 0) SizeColumns();
}

TStrings* TkvCustomDBGrid::ControlType() const {
  return FControlType.get();
}

void TkvCustomDBGrid::SetControlType(TStrings* Value) {
  if (Value && Value != FControlType.get()) FControlType->Assign(*Value);
}

TStrings* TkvCustomDBGrid::PictureMasks() const {
  return FPictureMasks.get();
}

void TkvCustomDBGrid::SetPictureMasks(TStrings* Value) {
  if (Value && Value != FPictureMasks.get()) FPictureMasks->Assign(*Value);
}

void TkvCustomDBGrid::SetUseTFields(bool Value) {
  if (FUseTFields == Value) return;
  FUseTFields = Value;
  FOrigColWidths.clear();
  SizeColumns();
}

void TkvCustomDBGrid::SetOptions(const TkvDBGridOptions& Value) {
  if (Value == FOptions) return;
  TGridOptions Grid;
  if (Value.Contains(dgColLines)) Grid = Grid + goFixedVertLine + goVertLine;
  if (Value.Contains(dgRowLines)) Grid.Include(goHorzLine);
  if (!Value.Contains(dgRowLinesDisableFixed)) Grid.Include(goFixedHorzLine);
  if (Value.Contains(dgColumnResize)) Grid = Grid + goColSizing + goColMoving;
  if (Value.Contains(dgRowResize)) Grid.Include(goRowSizing);
  if (Value.Contains(dgTabs)) Grid.Include(goTabs);
  if (Value.Contains(dgRowSelect)) Grid.Include(goRowSelect);
  if (Value.Contains(dgEditing) && !Value.Contains(dgRowSelect)) Grid.Include(goEditing);
  if (Value.Contains(dgAlwaysShowEditor)) Grid.Include(goAlwaysShowEditor);
  TCustomGrid::SetOptions(Grid);
  const TkvDBGridOptions Old = FOptions;
  auto Changed = [&](TkvDBGridOption Option) { return Old.Contains(Option) != Value.Contains(Option); };
  if (Changed(dgWordWrap)) {
    if (auto* Editor = dynamic_cast<TkvInplaceEdit*>(InplaceEditor()))
      Editor->SetWordWrap(Value.Contains(dgWordWrap));
    Invalidate();
  }
  FOptions = Value;
  if (Changed(dgIndicator)) FOrigColWidths.clear();
  constexpr TkvDBGridOption Relayout[] = {dgEditing,
                                          dgAlwaysShowEditor,
                                          dgTitles,
                                          dgIndicator,
                                          dgColLines,
                                          dgRowLines,
                                          dgRowSelect,
                                          dgAlwaysShowSelection,
                                          dgPerfectRowFit,
                                          dgShowFooter,
                                          dgProportionalColResize};
  for (TkvDBGridOption Option : Relayout)
    if (Changed(Option)) {
      SizeColumns();
      break;
    }
}

void TkvCustomDBGrid::SetDefaultDrawing(bool Value) {
  if (FDefaultDrawing == Value) return;
  FDefaultDrawing = Value;
  Invalidate();
}

void TkvCustomDBGrid::SetTitleFont(TFont* Value) {
  if (Value && Value != FTitleFont.get()) FTitleFont->Assign(Value);
}

void TkvCustomDBGrid::TitleFontChanged(TObject*) {
  if (FChangingTitleFont || ComponentState().Contains(csLoading)) return;
  SetParentFont(false);
  if (FOptions.Contains(dgTitles)) SizeColumns();
}

void TkvCustomDBGrid::SetTitleColor(TColor Value) {
  if (FTitleColor == Value) return;
  FTitleColor = Value;
  SizeColumns();
}

void TkvCustomDBGrid::SetFooterColor(TColor Value) {
  if (FFooterColor == Value) return;
  FFooterColor = Value;
  SizeColumns();
}

void TkvCustomDBGrid::SetFooterCellColor(TColor Value) {
  if (FFooterCellColor == Value) return;
  FFooterCellColor = Value;
  SizeColumns();
}

void TkvCustomDBGrid::SetFooterHeight(int32_t Value) {
  // No window is taller than the largest window coordinate; a height beyond it (a damaged form
  // file) overflowed the footer's arithmetic.
  Value = std::clamp<int32_t>(Value, 0, 32767);
  if (FFooterHeight == Value) return;
  FFooterHeight = Value;
  SizeColumns();
}

void TkvCustomDBGrid::SetTitleAlignment(TAlignment Value) {
  if (FTitleAlignment == Value) return;
  FTitleAlignment = Value;
  SizeColumns();
}

void TkvCustomDBGrid::SetTitleLines(int32_t Value) {
  if (Value < 1 || FTitleLines == Value) return;
  FTitleLines = Value;
  SizeColumns();
}

void TkvCustomDBGrid::SetTitleButtons(bool Value) {
  if (FTitleButtons == Value) return;
  FTitleButtons = Value;
  Invalidate();
}

void TkvCustomDBGrid::SetRowHeightPercent(int32_t Value) {
  // 0 or less means the normal height; it lays the rows out like any other value but does not
  // become the height the expand button returns to.
  if (Value <= 0)
    Value = 100;
  else
    FBaseRowHeightPercent = Value;
  if (FRowHeightPercent == Value) return;
  FRowHeightPercent = Value;
  SizeColumns();
}

void TkvCustomDBGrid::RestoreRowHeightPercent() {
  FRowHeightPercent = FBaseRowHeightPercent;
  SizeColumns();
}

void TkvCustomDBGrid::SetShowHorzScrollBar(bool Value) {
  FShowHorzScrollBar = Value;
  SetScrollBars(Value && !IsProportionalSizing() ? ssHorizontal : ssNone);
}

void TkvCustomDBGrid::SetShowVertScrollBar(bool Value) {
  FShowVertScrollBar = Value;
  if (!Value && HandleAllocated()) ShowScrollBar(Handle(), SB_VERT, FALSE);
  UpdateScrollBar();
  // The scroll bar coming or going moves a right-to-left grid's right edge, and the button on it.
  if (UseRightToLeftAlignment()) PlaceIndicatorButton(this);
  Invalidate();
}

void TkvCustomDBGrid::SetLineStyle(TkvGridLineStyle Value) {
  if (FLineStyle == Value) return;
  FLineStyle = Value;
  Invalidate();
}

void TkvCustomDBGrid::SetLineColors(TkvGridLineColors* Value) {
  if (Value && Value != FLineColors.get()) FLineColors->Assign(Value);
}

void TkvCustomDBGrid::SetHideAllLines(bool Value) {
  if (FHideAllLines == Value) return;
  FHideAllLines = Value;
  Invalidate();
}

void TkvCustomDBGrid::SetIndicatorColor(TIndicatorColorType Value) {
  FIndicatorColor = Value;
  SetIndicatorIconColor(Value == icYellow ? clYellow : clBlack);
}

void TkvCustomDBGrid::SetIndicatorIconColor(TColor Value) {
  if (FIndicatorIconColor == Value) return;
  FIndicatorIconColor = Value;
  InvalidateRow(Row());
}

TkvIButton* TkvCustomDBGrid::IndicatorButton() const {
  return FIndicatorButton;
}

void TkvCustomDBGrid::SetIndicatorButton(TkvIButton* Value) {
  if (FIndicatorButton == Value) return;
  FIndicatorButton = Value;
  if (Value) Value->FreeNotification(this);
  SizeColumns();
}

void TkvCustomDBGrid::SetIndicatorWidth(int Value) {
  if (FIndicatorWidth == Value) return;
  FIndicatorWidth = Value;
  SizeColumns();
}

void TkvCustomDBGrid::SetPadColumnStyle(TkvPadColumnStyle Value) {
  if (FPadColumnStyle == Value) return;
  FPadColumnStyle = Value;
  Invalidate();
}

void TkvCustomDBGrid::SetPaintOptions(TkvGridPaintOptions* Value) {
  if (Value && Value != FPaintOptions.get()) FPaintOptions->Assign(Value);
}

TImageList* TkvCustomDBGrid::ImageList() const {
  return FImageList;
}

void TkvCustomDBGrid::SetImageList(TImageList* Value) {
  if (FImageList == Value) return;
  FImageList = Value;
  if (Value) Value->FreeNotification(this);
  Invalidate();
}

TImageList* TkvCustomDBGrid::TitleImageList() const {
  return FTitleImageList;
}

void TkvCustomDBGrid::SetTitleImageList(TImageList* Value) {
  if (FTitleImageList == Value) return;
  FTitleImageList = Value;
  if (Value) Value->FreeNotification(this);
  Invalidate();
}

void TkvCustomDBGrid::SetRowOffset(int Value) {
  if ((Value - FRowOffset) % 2 != 0) FAlternatingParity = !FAlternatingParity;
  FRowOffset = Value;
}

// ---- fields and columns --------------------------------------------------------------------------

TField* TkvCustomDBGrid::Fields(int Index) const {
  if (Index < 0 || Index >= FDataLink->FieldCount()) return nullptr;
  TDataSet* DataSet = FDataLink->DataSet();
  if (!DataSet) return nullptr;
  const int32_t FieldIndex = FDataLink->FieldMap(Index);
  if (FieldIndex < 0 || FieldIndex >= DataSet->FieldCount()) return nullptr;
  return DataSet->Fields()->Fields(FieldIndex);
}

TField* TkvCustomDBGrid::FieldOfDataColumn(int Index) const {
  if (Index < 0 || !FDataLink->Active()) return nullptr;
  return Fields(Index);
}

int TkvCustomDBGrid::DataColumnOf(int ACol) const {
  return FOptions.Contains(dgIndicator) ? ACol - 1 : ACol;
}

int TkvCustomDBGrid::DataRowOf(int ARow) const {
  return FOptions.Contains(dgTitles) ? ARow - 1 : ARow;
}

bool TkvCustomDBGrid::IsDataCell(int ACol, int ARow) const {
  if (!DataSource() || !DataSource()->DataSet()) return false;
  const int DataCol = DataColumnOf(ACol);
  return DataCol >= 0 && DataCol < FDataLink->FieldCount() && DataRowOf(ARow) >= 0;
}

TField* TkvCustomDBGrid::SelectedField() const {
  return Fields(SelectedIndex());
}

void TkvCustomDBGrid::SetSelectedField(TField* Value) {
  if (!Value) return;
  for (int Index = 0; Index < FDataLink->FieldCount(); ++Index) {
    if (Fields(Index) != Value) continue;
    const int ACol = Index + FIndicatorOffset;
    if (ACol < FixedCols()) {
      // A fixed data column is entered directly, once the text typed into the column left is
      // in its own field: the posting that follows writes into the current column's field.
      if (FDataLink->Active()) FDataLink->UpdateRecord();
      HideCellControl();
      MoveColRow(ACol, Row(), false, false);
      InvalidateEditor();
      ColEnter();
    } else if (ACol != Col()) {
      HideCellControl();
      MoveToColumn(Index);
    }
    return;
  }
}

TkvColumn* TkvCustomDBGrid::ColumnOfDataCol(int Index) const {
  if (FDataLink->FieldCount() > 0) {
    if (Index < 0 || Index >= int(FColumns.size())) return FPlaceholderColumn.get();
    return FColumns[size_t(Index)].get();
  }
  if (Index < 0 || Index >= FSelected->Count()) return FPlaceholderColumn.get();
  const std::string Name = kvSelectedLinePart((*FSelected)[Index], kvSelectedName);
  for (const auto& Column : FColumns)
    if (Column->FieldName() == Name) return Column.get();
  return FPlaceholderColumn.get();
}

TkvColumn* TkvCustomDBGrid::FindColumn(const std::string& FieldName) const {
  for (const auto& Column : FColumns)
    if (kvEqualsIgnoreCase(Column->FieldName(), FieldName)) return Column.get();
  return FPlaceholderColumn.get();
}

bool TkvCustomDBGrid::IsDataSetOpen() const {
  return FDataLink->Active() && FDataLink->DataSet() && FDataLink->DataSet()->Active();
}

TkvCacheColInfoItem* TkvCustomDBGrid::ColumnCache(int ACol) const {
  if (ACol < 0 || ACol >= int(FColumnCache.size())) return nullptr;
  return FColumnCache[size_t(ACol)].get();
}

std::string TkvCustomDBGrid::GetFieldText(int DataCol) {
  TField* Field = FieldOfDataColumn(DataCol);
  return Field ? Field->DisplayText() : std::string();
}

int HasIndicatorColumn(const TkvCustomDBGrid* Grid) {
  return Grid && Grid->Options().Contains(dgIndicator) ? 1 : 0;
}

// ---- simple overridable operations ----------------------------------------------------------------

void TkvCustomDBGrid::ShowCellEditor() {
  if (FEditControlOptions.Contains(ecoDisableEditorIfReadOnly) &&
      ColumnOfDataCol(SelectedIndex())->ReadOnly())
    return;
  ShowEditor();
}

bool TkvCustomDBGrid::IsProportionalSizing() const {
  return FOptions.Contains(dgProportionalColResize) && !ColumnsFromFields();
}

bool TkvCustomDBGrid::CanEditGrid() const {
  return FOptions.Contains(dgEditing) && !FReadOnly;
}

void TkvCustomDBGrid::DoTopRowChanged() {
  OnTopRowChanged(this);
}

void TkvCustomDBGrid::DoRowChanged() {
  OnRowChanged(this);
  DoCellChanged();
}

void TkvCustomDBGrid::DoCellChanged() {
  if (FSuppressCellChanged) return;
  CloseChildGrid();
  OnCellChanged(this);
}

void TkvCustomDBGrid::ColEnter() {
  OnColEnter(this);
  DoCellChanged();
}

void TkvCustomDBGrid::ColExit() {
  OnColExit(this);
}

void TkvCustomDBGrid::GetControlInfo(const std::string& FieldName, std::string& Kind,
                                     std::string& Parameters) {
  TComponent* Source = this;
  TDataSet* DataSet = FDataLink->DataSet();
  if (FControlInfoInDataset && DataSet && kvGetControlTypeProp(DataSet)) Source = DataSet;
  kvGetFieldControlType(Source, FieldName, Kind, Parameters);
}

void TkvCustomDBGrid::DoFieldChanged(TField* Field) {
  OnFieldChanged(this, Field);
}

void TkvCustomDBGrid::DoUpdateFooter() {
  OnUpdateFooter(this);
}

void TkvCustomDBGrid::DoInvalidValue(TField* Field) {
  kvGlobalIntl->DoValidationErrorUsingMask(this, Field);
}

void TkvCustomDBGrid::UpdateData() {
  FDataLink->UpdateRecord();
}

bool TkvCustomDBGrid::IsMemoCell(int ACol, int ARow) {
  if (DataRowOf(ARow) < 0) return false;
  TField* Field = FieldOfDataColumn(DataColumnOf(ACol));
  if (!Field) return false;
  const TFieldType Type = Field->DataType();
  return Type == ftMemo || Type == ftOraBlob || Type == ftOraClob || kvIsRichTextField(Field, false);
}

void TkvCustomDBGrid::SplitURLText(const std::string& Text, std::string& Display, std::string& Address) {
  kvSplitURLText(Text, Display, Address);
}

void TkvCustomDBGrid::DoDrawDataCell(const RECT& Rect, TField* Field, TGridDrawState State) {
  OnDrawDataCell(this, Rect, Field, State);
}

// ---- horizontal scrolling -------------------------------------------------------------------------

void TkvCustomDBGrid::TopLeftChanged() {
  HideCellHint();
  // A child grid belongs to its cell: a horizontal scroll closes it.
  if (FLastLeftCol >= 0 && LeftCol() != FLastLeftCol) CloseChildGrid();
  FLastLeftCol = LeftCol();
  TCustomGrid::TopLeftChanged();
  OnLeftColChanged(this, LeftCol());
  if (!HandleAllocated()) return;
  const RECT Client = ClientRect();
  RECT Titles{0, 0, Client.right, FTitleOffset ? RowHeights(0) : 0};
  ::InvalidateRect(Handle(), &Titles, FALSE);
  if (FOptions.Contains(dgShowFooter)) {
    RECT Footer = MirroredRect(GetFooterRect());
    Footer.bottom += 1;
    ::InvalidateRect(Handle(), &Footer, FALSE);
  }
  TGridDrawInfo DrawInfo;
  CalcDrawInfo(DrawInfo);
  const RECT Strip =
      MirroredRect(RECT{DrawInfo.Horz.FullVisBoundary - 1, 0, DrawInfo.Horz.FullVisBoundary, Client.bottom});
  ::InvalidateRect(Handle(), &Strip, FALSE);
}

bool TkvCustomDBGrid::WMHScroll(TMessage& Message) {
  // A background picture behind the data cells stays where it is: the grid repaints whole after
  // the scroll, and the control over the current cell goes rather than slide over the picture.
  const bool Thumb = LOWORD(Message.WParam) == SB_THUMBTRACK;
  if (Thumb || (!FPaintOptions->IsFillDataCells() && !UseRightToLeftAlignment())) return false;
  HideCellControl();
  FCellControl = nullptr;
  if (!AcquireFocusForField()) return true;
  BeginRedrawLock();
  {
    const TScopeExit End([this] { EndRedrawLock(false); });
    TCustomGrid::Dispatch(Message);
    // The editor of a column that scrolled out of sight waits beyond the right edge.
    if (TInplaceEdit* Editor = InplaceEditor(); Editor && Editor->Visible() && Col() >= FixedCols()) {
      const bool Before = Col() < LeftCol();
      const bool Overlapped =
          Col() > FixedCols() && CellRect(Col(), Row()).left < CellRect(Col() - 1, Row()).left;
      if (Before || Overlapped) Editor->SetLeft(Width() + 10);
    }
  }
  // The bar moved its thumb while the window drew nothing: it is drawn again with the cells.
  RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
  return true;
}

// ---- footer geometry ------------------------------------------------------------------------------

int TkvCustomDBGrid::FooterReservedHeight() const {
  if (!FOptions.Contains(dgShowFooter)) return 0;
  const int Height = FFooterHeight ? FFooterHeight : kvTextExtent(Font(), "W").cy + 6;
  return Height + (FOptions.Contains(dgFooter3DCells) ? 2 : 0);
}

int TkvCustomDBGrid::FooterBandHeight() const {
  if (!FOptions.Contains(dgShowFooter)) return 0;
  const int Height = FFooterHeight ? FFooterHeight + 1 : kvTextExtent(Font(), "W").cy + 8;
  return Height + (FOptions.Contains(dgFooter3DCells) ? 2 : 0);
}

RECT TkvCustomDBGrid::ClientRect() const {
  RECT Client = TCustomGrid::ClientRect();
  if (FOptions.Contains(dgShowFooter))
    Client.bottom = std::max(Client.top, Client.bottom - FooterReservedHeight());
  return Client;
}

RECT TkvCustomDBGrid::GetFooterRect() const {
  const RECT Client = ClientRect();
  RECT Footer{0, 0, Client.right, 0};
  if (!FOptions.Contains(dgShowFooter)) {
    Footer.top = Client.bottom + 3;
    Footer.bottom = Footer.top;
    return Footer;
  }
  Footer.top = Client.bottom;
  Footer.bottom =
      FFooterHeight ? Footer.top + FFooterHeight - 1 : Footer.top + kvTextExtent(Font(), "W").cy + 6;
  if (FOptions.Contains(dgFooter3DCells)) Footer.bottom += 2;
  return Footer;
}

void TkvCustomDBGrid::InvalidateFooter() {
  if (!HandleAllocated()) return;
  const RECT Footer = MirroredRect(GetFooterRect());
  ::InvalidateRect(Handle(), &Footer, FALSE);
}

// ---- the column-list warning ---------------------------------------------------------------------

void TkvCustomDBGrid::ReportListProblem(const std::string& ListName, const std::string& Problem,
                                        std::string& Reported) {
  // Said once per problem: a layout runs on every resize, and the same bad list must not ask the
  // user again each time. The box comes from the message queue, never from inside a layout or a
  // paint.
  if (Problem.empty()) {
    Reported.clear();
    return;
  }
  if (Problem == Reported) return;
  Reported = Problem;
  if (HandleAllocated()) PostMessage(Handle(), KvGridListWarning, 0, 0);
}

void TkvCustomDBGrid::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case KvGridListWarning: {
      std::string Text;
      const std::string Who = Name().empty() ? std::string("The grid") : "Grid " + Name();
      if (!FReportedSelectedProblem.empty())
        Text += Who + ": the column list (Selected) cannot be used: " + FReportedSelectedProblem +
                ". The grid shows the fields of the data set instead.";
      if (!FReportedControlTypeProblem.empty()) {
        if (!Text.empty()) Text += "\n";
        Text += Who + ": a ControlType entry cannot be used: " + FReportedControlTypeProblem +
                ". Its column shows plain text.";
      }
      if (!Text.empty()) MessageDlg(Text, mtWarning, TMsgDlgButtons{mbOK}, 0);
      return;
    }
    case WM_PAINT:
      WMPaint(Message);
      return;
    case WM_ERASEBKGND:
      Message.Result = 1;
      return;
    case WM_TIMER:
      if (HintTimerTick(Message.WParam)) return;
      break;
    case CM_MOUSELEAVE:
      ClearLinkHover();
      break;
    case WM_VSCROLL:
      WMVScroll(Message);
      return;
    case WM_HSCROLL:
      if (WMHScroll(Message)) return;
      break;
    case CM_ENTER:
      EnterGrid(Message);
      return;
    case CM_EXIT:
      ExitGrid(Message);
      return;
    case CM_FONTCHANGED:
      TCustomGrid::Dispatch(Message);
      SizeColumns();
      return;
    case CM_BIDIMODECHANGED:
      // An open child grid was laid out from its button's side; it closes, as when the grid is
      // resized. The cell's control and the indicator button go where their cells show now.
      CloseChildGrid();
      TCustomGrid::Dispatch(Message);
      PositionCellControl();
      PlaceIndicatorButton(this);
      return;
    case WM_SIZE:
      CloseChildGrid();
      TCustomGrid::Dispatch(Message);
      FPaintOptions->BackgroundStale = true;
      if (FColWidthUpdateCount == 0) {
        // With dgFixedProportionalResize the fixed data columns keep their widths: the columns
        // after the last of them share the new width, as after that column was sized.
        const int LastFixed = TCustomGrid::FixedCols() - 1;
        const bool KeepFixed = IsProportionalSizing() && FOptions.Contains(dgFixedProportionalResize) &&
                               LastFixed >= 1 && FSizingColumn < 0;
        if (KeepFixed) SetSizingColumn(LastFixed, ColWidths(LastFixed));
        const TScopeExit Spread([this, KeepFixed] {
          if (KeepFixed) SetSizingColumn(-1, 0);
        });
        SizeColumns();
      }
      // Right to left the button hugs the right edge, which moves with the width.
      if (UseRightToLeftAlignment()) PlaceIndicatorButton(this);
      return;
    default:
      break;
  }
  TCustomGrid::Dispatch(Message);
}
