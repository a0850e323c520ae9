// TkvCustomDBGrid: the layout run. It decides the columns (the data set's visible fields, or the
// entries of the Selected list), their widths and tab stops, widths kept in proportion to the
// grid's width, the row heights, and the per-column cache of ControlType entries that painting
// reads.
//
// A Selected list is checked before it rules the columns: a list that does not parse, asks for a
// width that is not a number or out of range, or names a field the open data set lacks is not
// used at all. The grid then shows the data set's own fields and keeps the list untouched (a
// stored layout must survive a run against a data set that lacks one of its fields), and says so
// once.

#include <algorithm>
#include <cmath>

#include "kvcontrols/editors/common/kvdrawing.h"
#include "kvcontrols/editors/common/kvhelpers.h"
#include "kvcontrols/editors/common/kvpaintoptions.h"
#include "kvcontrols/editors/common/kvprobes.h"
#include "kvcontrols/editors/common/kvtextutils.h"
#include "kvcontrols/grid/kvcustomdbgrid.h"
#include "kvcontrols/grid/kvdbgridcontroltype.h"
#include "kvcontrols/grid/kvdbgridselected.h"
#include "kvcontrols/grid/kvibutton.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/forms/core/form.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/user/user.h"

namespace {

// Restores a counter on every way out of a run.
struct TCountGuard {
  int& Counter;
  explicit TCountGuard(int& Value) : Counter(Value) { ++Counter; }
  ~TCountGuard() { --Counter; }
  TCountGuard(const TCountGuard&) = delete;
  TCountGuard& operator=(const TCountGuard&) = delete;
};

}  // namespace

int TkvCustomDBGrid::TextHeightOf(TFont* AFont, const char* Text) {
  return kvTextExtent(AFont, Text).cy;
}

int TkvCustomDBGrid::TextWidthOf(TFont* AFont, const std::string& Text) {
  return kvTextExtent(AFont, Text).cx;
}

int TkvCustomDBGrid::TitleWidthOf(const std::string& Title) {
  // A "~" starts another title line; the widest line decides.
  int Widest = 0;
  size_t Start = 0;
  for (;;) {
    const size_t Tilde = Title.find('~', Start);
    const std::string Line =
        Title.substr(Start, Tilde == std::string::npos ? std::string::npos : Tilde - Start);
    Widest = std::max(Widest, TextWidthOf(FTitleFont.get(), Line));
    if (Tilde == std::string::npos) break;
    Start = Tilde + 1;
  }
  return Widest + 4;
}

// ---- the checks of the lists ------------------------------------------------------------------------

bool TkvCustomDBGrid::CheckSelectedList() {
  FSelectedProblem.clear();
  if (!FUseTFields && FDataLink->DataSet())
    FSelectedProblem = kvCheckSelectedList(*FSelected, FDataLink->Active() ? FDataLink->DataSet() : nullptr);
  ReportListProblem("Selected", FSelectedProblem, FReportedSelectedProblem);
  return FSelectedProblem.empty();
}

void TkvCustomDBGrid::CheckControlTypeList() {
  TDataSet* DataSet = FDataLink->DataSet();
  TStrings* List = FControlType.get();
  if (FControlInfoInDataset && DataSet)
    if (TStrings* Own = kvGetControlTypeProp(DataSet)) List = Own;
  FControlTypeProblem = kvCheckControlTypeList(*List, FDataLink->Active() ? DataSet : nullptr);
  ReportListProblem("ControlType", FControlTypeProblem, FReportedControlTypeProblem);
}

// A field dropped from the data set's table or query leaves its entries behind in the lists the data
// set keeps for its fields. They can never apply again, and a ControlType entry naming no field
// would be reported on every open: they are dropped, and the list is checked again so that a
// warning already on its way about them is not shown. A closed data set may have no fields yet,
// so its lists are left alone.
void TkvCustomDBGrid::PruneDataSetFieldEntries() {
  TDataSet* DataSet = FDataLink->DataSet();
  if (!FControlInfoInDataset || !DataSet || !DataSet->Active()) return;
  kvPruneFieldEntries(DataSet, kvGetLookupFieldsProp(DataSet), kvGetLookupLinksProp(DataSet),
                      kvGetControlTypeProp(DataSet));
  CheckControlTypeList();
}

// ---- the layout run ---------------------------------------------------------------------------------

void TkvCustomDBGrid::SizeColumns() {
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying) || !HandleAllocated() ||
      FLayoutCount > 0)
    return;
  TCountGuard Layout(FLayoutCount);
  FLayoutClientWidth = ClientWidth();
  TCountGuard WidthUpdate(FColWidthUpdateCount);
  FTitleOffset = 0;

  if (FShowHorzScrollBar && IsProportionalSizing() &&
      (TCustomGrid::ScrollBars() == ssHorizontal || TCustomGrid::ScrollBars() == ssBoth))
    SetShowHorzScrollBar(FShowHorzScrollBar);

  if (FOptions.Contains(dgTitles)) FTitleOffset = 1;
  UpdateRowHeights();
  FIndicatorOffset = FOptions.Contains(dgIndicator) ? 1 : 0;

  FDataLink->ClearFieldMap();
  CheckSelectedList();
  if (FDataLink->Active()) BuildColumns();

  const int Count =
      ColumnsFromFields() || FDataLink->FieldCount() > 0 ? FDataLink->FieldCount() : FSelected->Count();
  SetColCount(std::max(Count, 1) + FIndicatorOffset);
  if (FixedCols() != FIndicatorOffset) SetFixedCols(FIndicatorOffset);
  if (FOptions.Contains(dgIndicator)) {
    SetColWidths(0, FIndicatorWidth);
    if (Col() == 0) SetCol(1);
  }

  HideCellControl();
  UpdateRowCount();
  const int Visible = VisibleRowCount();
  ApplySelected();
  if (VisibleRowCount() != Visible) UpdateRowCount();
  UpdateFooter();

  SyncCurrentRow();
  FURLHoverCol = FURLHoverRow = -1;
  Invalidate();
  // The tinted title and fixed-column images were made with the title colour and the title row's
  // height of their time: either changed, they are made again before the next paint.
  const TkvBitmap* TitleBand = FPaintOptions->FixedRowCopy();
  if (FPaintOptions->FixedRowColor != FTitleColor || FPaintOptions->FixedColumnColor != FTitleColor ||
      (TitleBand && TitleBand->Height() != std::max(RowHeights(0), 0)))
    FPaintOptions->BackgroundStale = true;
  FPaintOptions->FixedRowColor = FTitleColor;
  FPaintOptions->FixedColumnColor = FTitleColor;
}

void TkvCustomDBGrid::BuildColumns() {
  TDataSet* DataSet = FDataLink->DataSet();
  if (!DataSet) return;
  if (ColumnsFromFields()) {
    for (TField* Field : *DataSet->Fields())
      if (Field->Visible()) FDataLink->AddFieldToMap(Field->FieldName());
  } else {
    // The list passed its check, so every name is a field of the open data set; a closed one
    // maps nothing and the entries stay as they are.
    for (int Index = 0; Index < FSelected->Count(); ++Index)
      FDataLink->AddFieldToMap(kvSelectedLinePart((*FSelected)[Index], kvSelectedName));
  }
  std::vector<std::unique_ptr<TkvColumn>> Columns;
  for (int Index = 0; Index < FDataLink->FieldCount(); ++Index) {
    TField* Field = Fields(Index);
    auto Column = std::make_unique<TkvColumn>(this, Field ? Field->FieldName() : std::string());
    for (const auto& Old : FColumns)
      if (Old->FieldName() == Column->FieldName()) {
        Column->SetFooterValue(Old->FooterValue());
        break;
      }
    Columns.push_back(std::move(Column));
  }
  FColumns = std::move(Columns);
}

void TkvCustomDBGrid::UpdateRowHeights() {
  CloseChildGrid();
  const int Allowance = LineAllowance();
  const int TextHeight = TextHeightOf(Font(), "W");
  const int DataHeight = (TextHeight + 2 + Allowance) * FRowHeightPercent / 100;
  if (DataHeight != TCustomGrid::DefaultRowHeight()) TCustomGrid::SetDefaultRowHeight(DataHeight);
  if (!FOptions.Contains(dgTitles) || RowCount() < 1) return;
  int TitleHeight;
  if (Parent() && Parent()->InheritsFrom("TCustomGrid"))
    TitleHeight = FTitleLines * (TextHeight + 3 + Allowance) - 1;
  else
    TitleHeight = FTitleLines * TextHeightOf(FTitleFont.get(), "W") + 4;
  if (Allowance == 0) ++TitleHeight;
  if (FOptions.Contains(dgIndicator) && FIndicatorButton) {
    const int Tallest = std::max(TitleHeight, FIndicatorButton->Height());
    TitleHeight = Tallest + (Allowance == 0 ? 1 : -1);
  }
  SetRowHeights(0, TitleHeight);
}

void TkvCustomDBGrid::ApplySelected() {
  TDataSet* DataSet = FDataLink->DataSet();
  if (!DataSource() || !DataSet) return;
  const bool FromFields = ColumnsFromFields();
  const int Count = FromFields ? FDataLink->FieldCount() : FSelected->Count();
  const bool Proportional = IsProportionalSizing();
  bool FirstProportionalRun = false;
  if (Proportional) {
    if (FOrigColWidths.empty()) {
      FirstProportionalRun = true;
      FOrigColWidths.assign(size_t(Count + 1), 0);
    } else {
      FOrigColWidths.assign(size_t(Count + 1), 0);
      for (int ACol = 0; ACol < std::min(ColCount(), Count + 1); ++ACol)
        FOrigColWidths[size_t(ACol)] = int16_t(std::clamp(ColWidths(ACol), 0, 32767));
    }
  }
  const int ZeroWidth = TextWidthOf(Font(), "0");
  const bool WidenForTitles =
      !Proportional && FOptions.Contains(dgTitles) && !FOptions.Contains(dgNoLimitColSize);
  for (int DataCol = 0; DataCol < Count; ++DataCol) {
    const int ACol = DataCol + FIndicatorOffset;
    if (ACol >= ColCount()) break;
    std::string Line = FromFields ? std::string() : (*FSelected)[DataCol];
    TField* Field =
        FromFields ? Fields(DataCol) : DataSet->FindField(kvSelectedLinePart(Line, kvSelectedName));
    int Width;
    int Characters = 0;
    if (FromFields)
      Width = Field ? Field->DisplayWidth() * ZeroWidth + 4 : 64;
    else if (kvSelectedWidthOf(Line, Characters))
      Width = Characters * ZeroWidth + 4;
    else
      Width = Field ? Field->DisplayWidth() * ZeroWidth + 4 : 64;
    if (WidenForTitles) {
      std::string Title;
      if (FromFields)
        Title = Field ? Field->DisplayLabel() : std::string();
      else if (std::count(Line.begin(), Line.end(), '\t') >= 2)
        Title = kvSelectedLinePart(Line, kvSelectedTitle);
      else
        Title = Field ? Field->DisplayLabel() : std::string();
      Width = std::max(Width, TitleWidthOf(Title));
    }
    if (FirstProportionalRun)
      FOrigColWidths[size_t(ACol)] = int16_t(std::clamp(Width, 0, 32767));
    else
      SetColWidths(ACol, Width);
    if (Field) {
      const bool ColumnReadOnly = !FromFields && kvSelectedLinePart(Line, kvSelectedReadOnly) == "T";
      SetTabStops(ACol, !Field->ReadOnly() && !ColumnReadOnly && (FEditCalculated || !Field->Calculated()));
    }
  }
  if (Proportional && Count > 0) ResizeColumnsProportionally();
  FColumnCache.clear();
  RebuildColumnCache();
  FLayoutClientWidth = ClientWidth();
}

void TkvCustomDBGrid::ResizeColumnsProportionally() {
  if (ColumnsFromFields() || FSelected->Count() == 0 || int(FOrigColWidths.size()) < ColCount()) return;
  TCountGuard WidthUpdate(FColWidthUpdateCount);
  const int L = FOptions.Contains(dgColLines) ? 1 : 0;
  const int C = std::max(1, TextWidthOf(Font(), "0"));
  const int M = 2 * C + 4;
  auto Orig = [this](int ACol) { return int(FOrigColWidths[size_t(ACol)]); };
  const int Last = ColCount() - 1;
  int Start = 0;
  int Rest = -1;
  const bool WholeGrid = FSizingColumn < 0;
  if (WholeGrid) {
    for (int ACol = FIndicatorOffset; ACol <= Last; ++ACol) Rest += Orig(ACol) + L;
  } else {
    const int Sized = FSizingColumn;
    const std::string Group = ColumnOfDataCol(Sized - FIndicatorOffset)->GroupName();
    if (!Group.empty()) {
      int First = Sized, LastOfGroup = Sized;
      RECT Header{};
      GetGroupHeaderRect(Sized, 0, First, LastOfGroup, false, Header);
      if (Sized == LastOfGroup) {
        int Delta = ColWidths(Sized) - FSizingWidthBefore;
        int Sum = 0;
        for (int ACol = First; ACol <= LastOfGroup; ++ACol)
          Sum += (ACol == Sized ? FSizingWidthBefore : Orig(ACol)) + L;
        for (int ACol = First; ACol <= LastOfGroup && Sum > 0; ++ACol) {
          const int NewWidth = ACol == Sized ? std::max(M, FSizingWidthBefore + Delta)
                                             : std::max(M, int(int64_t(Orig(ACol)) * (Sum + Delta) / Sum));
          SetColWidths(ACol, NewWidth);
          Delta += Orig(ACol) - NewWidth;
          Sum -= Orig(ACol);
        }
      }
    }
    Start = Sized;
    for (int ACol = Sized + 1; ACol <= Last; ++ACol) Rest += Orig(ACol) + L;
  }
  if (Rest <= 0) return;
  int Available;
  if (WholeGrid && FIndicatorOffset == 0) {
    Available = ClientWidth() - 2;
  } else {
    // The room after the start column in reading order. The cells are laid out from the left in
    // either direction (a right-to-left grid only shows them mirrored), so it lies right of the
    // start cell's layout place.
    const RECT StartCell = CellRect(Start, 0);
    Available = ClientWidth() - StartCell.right - 2;
  }
  if (FShowVertScrollBar && Width() - ClientWidth() <= 9) Available -= GetSystemMetrics(SM_CXHTHUMB) + 1;
  for (int ACol = WholeGrid ? FIndicatorOffset : Start + 1; ACol <= Last && Rest != 0; ++ACol) {
    const int Share = int(int64_t(Orig(ACol) + 1) * Available / Rest);
    int NewWidth = std::max(M, ((Share - 4) / C) * C + 4);
    if (ACol == Last) NewWidth = std::max(Available, 0);
    SetColWidths(ACol, NewWidth);
    SetSelectedEntryPart(FSelected.get(), std::string(), std::to_string((NewWidth - 4) / C),
                         ACol - FIndicatorOffset, kvSelectedWidth);
    Available -= NewWidth + L;
    Rest -= Orig(ACol) + L;
  }
}

void TkvCustomDBGrid::RebuildColumnCache() {
  FColumnCache.clear();
  CheckControlTypeList();
  for (int ACol = 0; ACol < ColCount(); ++ACol) {
    auto Item = std::make_unique<TkvCacheColInfoItem>();
    if (TField* Field = FieldOfDataColumn(ACol - FIndicatorOffset); Field && ACol >= FIndicatorOffset) {
      GetControlInfo(Field->FieldName(), Item->Kind, Item->Parameters);
      Item->CellKind = kvCellKindOf(Item->Kind);
      if (kvIsEditorCellKind(Item->CellKind)) {
        Item->PaintAlways = kvControlTypeParameter(Item->Parameters, 1) == "T";
        Item->Control = FindCellControl(ACol, Item->Parameters);
        if (!Item->Control) {
          Item->PaintAlways = false;
          Item->Kind.clear();
          Item->CellKind = TkvCellKind::None;
        } else {
          Item->Control->FreeNotification(this);
        }
      }
    }
    FColumnCache.push_back(std::move(Item));
  }
}

TWinControl* TkvCustomDBGrid::FindCellControl(int, const std::string& Parameters) {
  // ControlName, or Frame.ControlName: on the grid's owner form (ecoSearchOwnerForm) or on its
  // parent form; a control not found on a frame is looked for on the owner of the data set.
  const std::string Name = kvControlTypeParameter(Parameters, 0);
  if (Name.empty()) return nullptr;
  TComponent* Form = FEditControlOptions.Contains(ecoSearchOwnerForm)
                         ? kvGetOwnerFormOrFrame(this)
                         : static_cast<TComponent*>(GetParentForm(this));
  TComponent* Found = nullptr;
  const size_t Dot = Name.find('.');
  if (Dot == std::string::npos) {
    if (Form) Found = Form->FindComponent(Name);
  } else {
    const std::string FrameName = Name.substr(0, Dot);
    const std::string ControlName = Name.substr(Dot + 1);
    TComponent* Frame = Form ? Form->FindComponent(FrameName) : nullptr;
    if (Frame && kvInheritsFromClassName(&Frame->ClassType(), "TCustomFrame"))
      Found = Frame->FindComponent(ControlName);
    else if (TDataSet* DataSet = FDataLink->DataSet(); DataSet && DataSet->Owner())
      Found = DataSet->Owner()->FindComponent(ControlName);
  }
  auto* Control = dynamic_cast<TWinControl*>(Found);
  return Control == this ? nullptr : Control;
}
