// TkvDBGrid: the records the user selected (by bookmarks), the check-box cells and the keys and
// clicks of the published grid on top of the engine's. A selected record stays selected while
// the data set scrolls; painting asks each shown row through a cache built at the start of every
// paint. A check-box cell flips its field between the two values of its ControlType entry; the
// "selected" marker column flips the record's selection instead.

#include <algorithm>

#include "kvcontrols/editors/common/kvhelpers.h"
#include "kvcontrols/editors/common/kvtextutils.h"
#include "kvcontrols/editors/edits/kvedit.h"
#include "kvcontrols/grid/kvdbgrid.h"
#include "kvcontrols/grid/kvdbgridcontroltype.h"
#include "kvcontrols/grid/kvradiogroup.h"
#include "kvcontrols/grid/kvricheditdb.h"
#include "platform/classes/object.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/user.h"

namespace {

// A bookmark compare answers 0 (same) or 2 (the data set cannot tell) for the same record.
bool SameRecord(int Compared) {
  return Compared == 0 || Compared == 2;
}

}  // namespace

// ---- the selection -----------------------------------------------------------------------------

int TkvDBGrid::CurrentDataRow() const {
  return Options().Contains(dgTitles) ? Row() - 1 : Row();
}

bool TkvDBGrid::IsBookmarkSelected(const TBookmark& Bookmark) const {
  TDataSet* DataSet = DataLink()->DataSet();
  if (!DataSet || Bookmark.empty()) return false;
  for (const TBookmark& Selected : FSelectedBookmarks)
    if (SameRecord(DataSet->CompareBookmarks(Bookmark, Selected))) return true;
  return false;
}

bool TkvDBGrid::IsCurrentRecordSelected() {
  TDataSet* DataSet = DataLink()->DataSet();
  if (!DataLink()->Active() || !DataSet || DataSet->State() == dsEdit || DataSet->State() == dsInsert)
    return false;
  return IsBookmarkSelected(DataSet->GetBookmark());
}

bool TkvDBGrid::IsRowSelected(int DataRow) {
  const int Index = DataRow + RowOffset();
  return DataRow >= 0 && Index >= 0 && Index < int(FSelectionCache.size()) && FSelectionCache[size_t(Index)];
}

void TkvDBGrid::UpdateSelectionCache() {
  TkvGridDataLink* Link = DataLink();
  const int Rows = Link->Active() ? Link->RecordCount() : 0;
  FSelectionCache.assign(size_t(std::max(Rows, 0)), false);
  TDataSet* DataSet = Link->DataSet();
  if (FSelectedBookmarks.empty() || Rows == 0 || !DataSet || DataSet->State() == dsEdit ||
      DataSet->State() == dsInsert)
    return;
  const int Saved = Link->ActiveRecord();
  const TScopeExit Restore([Link, Saved] { Link->SetActiveRecord(Saved); });
  for (int Index = 0; Index < Rows; ++Index) {
    Link->SetActiveRecord(Index);
    FSelectionCache[size_t(Index)] = IsBookmarkSelected(DataSet->GetBookmark());
  }
}

void TkvDBGrid::DataChanged() {
  // Every change of the contents is checked, not only one that took the record current before it:
  // changes made while the data set's controls were disabled reach the grid as this one notice when
  // they are enabled again, after any number of deletes, wherever the cursor then stands. A walk
  // asks each selected record once, less than the paint's cache asks it for every shown row.
  // A filter only hides records, and a hidden record's bookmark is as invalid as a deleted one's:
  // while the data set shows part of its records the selection is kept whole (it shows and
  // exports only what is shown) and checked again once every record shows.
  TDataSet* DataSet = DataLink()->DataSet();
  if (!FSelectedBookmarks.empty() && DataSet && DataSet->Active() && !DataSet->Filtered() &&
      DataSet->IsSequenced())
    std::erase_if(FSelectedBookmarks,
                  [DataSet](const TBookmark& Selected) { return !DataSet->BookmarkValid(Selected); });
  TkvCustomDBGrid::DataChanged();
}

bool TkvDBGrid::AcceptSelection(bool Selecting) {
  bool Accept = true;
  OnMultiSelectRecord(this, Selecting, Accept);
  return Accept;
}

void TkvDBGrid::SelectRecord() {
  TDataSet* DataSet = DataLink()->DataSet();
  if (!DataLink()->Active() || !DataSet) return;
  DataSet->CheckBrowseMode();
  const TBookmark Current = DataSet->GetBookmark();
  if (Current.empty() || IsBookmarkSelected(Current) || !AcceptSelection(true)) return;
  FSelectedBookmarks.push_back(Current);
  InvalidateRow(Row());
}

void TkvDBGrid::UnselectRecord() {
  TDataSet* DataSet = DataLink()->DataSet();
  if (!DataLink()->Active() || !DataSet || !IsCurrentRecordSelected() || !AcceptSelection(false)) return;
  const TBookmark Current = DataSet->GetBookmark();
  std::erase_if(FSelectedBookmarks, [&](const TBookmark& Selected) {
    return SameRecord(DataSet->CompareBookmarks(Current, Selected));
  });
  InvalidateRow(Row());
}

void TkvDBGrid::UnselectAll() {
  bool Accept = true;
  OnMultiSelectAllRecords(this, false, Accept);
  if (!Accept) return;
  FSelectedBookmarks.clear();
  std::fill(FSelectionCache.begin(), FSelectionCache.end(), false);
  Invalidate();
}

void TkvDBGrid::UnselectRecords(const TBookmark& From, const TBookmark& To) {
  TDataSet* DataSet = DataLink()->DataSet();
  if (!DataSet) return;
  // On or after From and on or before To; a refused record stays and the walk goes on. A record
  // a filter hides lies in no range of the records shown: it keeps its selection, as the filter
  // leaves it selected, for when the filter goes.
  const bool Hiding = DataSet->Filtered();
  for (size_t Index = 0; Index < FSelectedBookmarks.size();) {
    const TBookmark& Selected = FSelectedBookmarks[Index];
    if (Hiding && !DataSet->BookmarkValid(Selected)) {
      ++Index;
      continue;
    }
    const int AfterFrom = DataSet->CompareBookmarks(Selected, From);
    const int BeforeTo = DataSet->CompareBookmarks(To, Selected);
    if (AfterFrom != -1 && BeforeTo != -1 && AcceptSelection(false))
      FSelectedBookmarks.erase(FSelectedBookmarks.begin() + ptrdiff_t(Index));
    else
      ++Index;
  }
  Invalidate();
}

void TkvDBGrid::SelectRecordRange(const TBookmark& Current, const TBookmark& Anchor) {
  TDataSet* DataSet = DataLink()->DataSet();
  if (!DataSet || Current.empty() || Anchor.empty()) return;
  const bool CurrentFirst = DataSet->CompareBookmarks(Current, Anchor) == -1;
  const TBookmark Start = CurrentFirst ? Current : Anchor;
  const TBookmark Stop = CurrentFirst ? Anchor : Current;
  const int RowBefore = CurrentDataRow();
  {
    DataSet->DisableControls();
    const TScopeExit Enable([DataSet, &Current] {
      if (DataSet->BookmarkValid(Current)) DataSet->GotoBookmark(Current);
      DataSet->EnableControls();
    });
    // Records already selected inside the range are taken once: they leave and join again.
    UnselectRecords(Start, Stop);
    // What is still selected inside the range is only what refused to leave (usually nothing):
    // the walk asks that short list, not the whole selection, which grows with every record.
    std::vector<TBookmark> Stayed;
    for (const TBookmark& Selected : FSelectedBookmarks)
      if (DataSet->CompareBookmarks(Selected, Start) != -1 && DataSet->CompareBookmarks(Stop, Selected) != -1)
        Stayed.push_back(Selected);
    auto HasStayed = [&](const TBookmark& Here) {
      for (const TBookmark& Selected : Stayed)
        if (SameRecord(DataSet->CompareBookmarks(Here, Selected))) return true;
      return false;
    };
    DataSet->GotoBookmark(Start);
    while (!DataSet->Eof()) {
      const TBookmark Here = DataSet->GetBookmark();
      if (!HasStayed(Here) && AcceptSelection(true)) FSelectedBookmarks.push_back(Here);
      if (SameRecord(DataSet->CompareBookmarks(Here, Stop)) || DataSet->CompareBookmarks(Here, Stop) == 1)
        break;
      DataSet->Next();
    }
  }
  RestoreShownRow(RowBefore);
  Invalidate();
}

void TkvDBGrid::SelectRange(const TBookmark& Current, const TBookmark& Anchor) {
  SelectRecordRange(Current, Anchor);
}

void TkvDBGrid::RestoreShownRow(int RowBefore) {
  TDataSet* DataSet = DataLink()->DataSet();
  if (!DataSet || RowBefore < 0 || CurrentDataRow() == RowBefore) return;
  TkvGridDataLink* Link = DataLink();
  const int Wanted = std::min(RowBefore, std::max(0, Link->RecordCount() - 1));
  const int Active = Link->ActiveRecord();
  if (Wanted == Active || Wanted >= Link->BufferCount()) return;
  // A walk that stays inside the rows shown scrolls nothing: the record is pushed to the top edge
  // (it shows too high) or the bottom edge (too low) first, then walked back by what was really
  // moved, which leaves it in the wanted row.
  DataSet->DisableControls();
  const int Moved = DataSet->MoveBy(Active < Wanted ? -Wanted : Link->BufferCount() - 1 - Wanted);
  DataSet->MoveBy(-Moved);
  DataSet->EnableControls();
}

void TkvDBGrid::SortSelectedBookmarks() {
  TDataSet* DataSet = DataLink()->DataSet();
  if (!DataSet) return;
  std::stable_sort(
      FSelectedBookmarks.begin(), FSelectedBookmarks.end(),
      [&](const TBookmark& A, const TBookmark& B) { return DataSet->CompareBookmarks(A, B) == -1; });
}

// ---- check-box cells -------------------------------------------------------------------------------

void TkvDBGrid::ToggleCheckBox(int ACol, int ARow) {
  std::string Checked, Unchecked;
  if (!GetCellControlInfo(ACol, ARow, Checked, Unchecked)) return;
  const int DataCol = DataColumnOf(ACol);
  TField* Field = FieldOfDataColumn(DataCol);
  if (!Field || Field->ReadOnly() || ColumnOfDataCol(DataCol)->ReadOnly()) return;
  if (IsSelectedCheckBoxColumn(ACol)) {
    if (IsCurrentRecordSelected())
      UnselectRecord();
    else
      SelectRecord();
    InvalidateCell(ACol, ARow);
    return;
  }
  TDataSource* Source = DataSource();
  TDataSet* DataSet = DataLink()->DataSet();
  if (!Source || !DataSet) return;
  const TDataSetState State = DataSet->State();
  if (!(Source->AutoEdit() || State == dsEdit || State == dsInsert) || !DataSet->CanModify()) return;
  if (DataSet->Bof() && DataSet->Eof() && State == dsBrowse && !KeyOptions().Contains(dgAllowInsert)) return;
  DataLink()->Edit();
  if (!DataLink()->Editing()) return;
  Field->SetText(kvEqualsIgnoreCase(Field->DisplayText(), Checked) ? Unchecked : Checked);
  InvalidateCell(ACol, ARow);
}

// ---- fixed data columns ------------------------------------------------------------------------------

int32_t TkvDBGrid::FixedCols() const {
  return FDataFixedCols;
}

void TkvDBGrid::SetFixedCols(int32_t Value) {
  // Any count is kept; one that leaves no column to scroll is simply not applied.
  FDataFixedCols = Value;
  SizeColumns();
}

void TkvDBGrid::ApplyFixedCols() {
  const int Wanted = FDataFixedCols + IndicatorOffset();
  if (TCustomGrid::FixedCols() == Wanted || !IsDataSetOpen() || Wanted >= ColCount() || FDataFixedCols < 0)
    return;
  TCustomGrid::SetFixedCols(Wanted);
  if (Options().Contains(dgFixedEditable) && LeftCol() == Wanted && Row() < RowCount())
    MoveColRow(IndicatorOffset(), Row(), true, false);
  if (IndicatorOffset() > 0) SetTabStops(0, false);
}

void TkvDBGrid::ApplySelected() {
  ApplyFixedCols();
  TkvCustomDBGrid::ApplySelected();
}

// ---- cell texts --------------------------------------------------------------------------------------

void TkvDBGrid::SetLoadAllRTF(bool Value) {
  if (FLoadAllRTF == Value) return;
  FLoadAllRTF = Value;
  Invalidate();
}

void TkvDBGrid::SetMemoAttributes(const TkvMemoAttributes& Value) {
  if (FMemoAttributes == Value) return;
  FMemoAttributes = Value;
  Invalidate();
}

std::string TkvDBGrid::GetFieldText(int DataCol) {
  TField* Field = FieldOfDataColumn(DataCol);
  if (!Field) return std::string();
  if (Field->IsBlob()) {
    std::string Kind, Parameters;
    GetControlInfo(Field->FieldName(), Kind, Parameters);
    if (Kind == "RichEdit") return RichTextCellText(Field);
  }
  if (Field->DataType() != ftMemo && Field->DataType() != ftOraClob) {
    // A control that names the stored values its own way (a combo box's map list, a radio
    // group's items) shows those names over the current cell: every other row shows them too.
    const TkvCacheColInfoItem* Cache = ColumnCache(DataCol + (Options().Contains(dgIndicator) ? 1 : 0));
    if (Cache && Cache->Control && kvIsEditorCellKind(Cache->CellKind)) {
      if (auto* Edit = dynamic_cast<TkvDBCustomEdit*>(Cache->Control)) {
        std::string Text;
        if (Edit->GetDisplayText(Field->AsString(), Text)) {
          FMappedText = true;
          return Text;
        }
      } else if (auto* Group = dynamic_cast<TkvRadioGroup*>(Cache->Control)) {
        return Group->GetCaptionOfValue(Field->AsString());
      }
    }
    return TkvCustomDBGrid::GetFieldText(DataCol);
  }
  TDataSet* DataSet = DataLink()->DataSet();
  if (DataSet && DataSet->IsEmpty() && DataSet->State() != dsInsert) return std::string();
  if (!FMemoAttributes.Contains(mGridShow)) return "(Memo)";
  try {
    return Field->AsString();
  } catch (const std::exception&) {
    return "(Memo)";
  }
}

// Rich text shows as its words, not as the codes it is stored in nor as a blob's mark: a hidden
// rich edit reads the value as the column's own rich edit would. Unless LoadAllRTF asks for the
// whole value, only the first part of a long one is read, enough for a cell.
std::string TkvDBGrid::RichTextCellText(TField* Field) {
  if (!FCellRichEdit) {
    FCellRichEdit = new TkvDBRichEdit(this);
    FCellRichEdit->SetVisible(false);
    FCellRichEdit->SetBorderStyle(bsNone);
    FCellRichEdit->SetParent(this);
  }
  TRichProtectClass Protect;
  const TRichEditProtectChange Saved = FCellRichEdit->OnProtectChange;
  FCellRichEdit->OnProtectChange = TRichEditProtectChange(&Protect, &TRichProtectClass::AllowChange);
  const TScopeExit Restore([this, &Saved] { FCellRichEdit->OnProtectChange = Saved; });
  const std::string Stored = Field->AsString();
  if (Stored.compare(0, 5, "{\\rtf") != 0)
    FCellRichEdit->Lines()->SetText(Stored);
  else if (FLoadAllRTF)
    FCellRichEdit->LoadFromBlob(Field);
  else
    FCellRichEdit->LoadFieldPreview(Field, 2);
  return FCellRichEdit->Text();
}

// ---- cells with a control of their own ---------------------------------------------------------------

bool TkvDBGrid::HasCellControl(int ACol, int ARow) {
  if (!IsDataCell(ACol, ARow)) return false;
  const TkvCacheColInfoItem* Cache = ColumnCache(ACol);
  if (!Cache) return false;
  switch (Cache->CellKind) {
    case TkvCellKind::CheckBox:
    case TkvCellKind::Bitmap:
    case TkvCellKind::ImageIndex:
      return true;
    default:
      return FindControlForCell(ACol, ARow) != nullptr || IsDateTimeCell(ACol, ARow);
  }
}

bool TkvDBGrid::CanEditShow() {
  if (!TkvCustomDBGrid::CanEditShow()) return false;
  if (Options().Contains(dgAlwaysShowEditor) && !Focused() && InplaceEditor() && !InplaceEditor()->Visible())
    return false;
  return !HasCellControl(Col(), Row()) && !IsMemoCell(Col(), Row());
}

// ---- keys and clicks ------------------------------------------------------------------------------------

void TkvDBGrid::KeyDown(WORD& Key, TShiftState Shift) {
  // Alt+Down opens the list of the control shown over the cell.
  if (Key == VK_DOWN && Shift.Contains(ssAlt)) {
    if (SendAltDownToCellControl()) {
      Key = 0;
      return;
    }
  }
  TkvCustomDBGrid::KeyDown(Key, Shift);
  if (Key == 0 || !DataLink()->Active() || !CanGridAcceptKey(Key, Shift)) return;
  // F2 on a rich-text cell is its rich edit's (which opens its own editor): the memo dialog would
  // show the stored codes. Only a rich-text cell without such a control falls to the dialog.
  if (Key == VK_F2 && (CanEditGrid() || IsMemoCell(Col(), Row()))) {
    const TkvCacheColInfoItem* Cache = ColumnCache(Col());
    TWinControl* Control = FindControlForCell(Col(), Row());
    if (Cache && Cache->CellKind == TkvCellKind::RichEdit && Control && Control->HandleAllocated()) {
      Control->Perform(WM_KEYDOWN, VK_F2, 0);
      InvalidateCell(Col(), Row());
      return;
    }
  }
  if (Key == VK_F2 && IsMemoCell(Col(), Row())) {
    ExecuteCellMemo();
    return;
  }
  // The grid keeps Space for a check-box cell and for the record selection; a control shown over
  // the cell takes it like any other editing key (a check box of the form toggles on it).
  const bool SpaceForControl =
      Key == VK_SPACE && IsCellControlShown() && FindControlForCell(Col(), Row()) != nullptr;
  if ((Key != VK_SPACE || SpaceForControl) && HasCellControl(Col(), Row()) && CanEditGrid()) {
    // F2 and the keys that change text hand the cell to its control.
    if (Key == VK_F2)
      FocusCellControl();
    else if (kvIsEditingKey(Key) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt))
      SendKeyToCellControl(Key);
    return;
  }
  if (Key == VK_DELETE) {
    // Delete on a plain cell deletes in its text, as a typed character replaces it: the editor
    // opens with the text selected and takes the key.
    if (CanEditGrid() && !IsMemoCell(Col(), Row()) && !HasCellControl(Col(), Row())) {
      ShowCellEditor();
      if (TInplaceEdit* Editor = InplaceEditor(); Editor && Editor->Visible())
        Editor->Perform(WM_KEYDOWN, VK_DELETE, 0);
    }
    return;
  }
  if (Key != VK_SPACE) return;
  if (Options().Contains(dgRowSelect) && Options().Contains(dgMultiSelect)) {
    if (IsCurrentRecordSelected())
      UnselectRecord();
    else
      SelectRecord();
    return;
  }
  if (CanEditGrid() || IsSelectedCheckBoxColumn(Col())) ToggleCheckBox(Col(), Row());
}

void TkvDBGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  {
    // A grid freed by a handler of the click (OnMouseDown, a column notice) toggles no check box.
    const TObjectProtector Protect(this);
    TkvCustomDBGrid::MouseDown(Button, Shift, X, Y);
    if (!Protect.Alive()) return;
  }
  if (Button != mbLeft || !DataLink()->Active()) return;
  const TGridCoord Cell = MouseCoord(X, Y);
  // A click on an edited fixed cell opens its editor as on any other cell.
  if (Options().Contains(dgFixedEditable) && Options().Contains(dgEditing) && FGridState == gsNormal &&
      Options().Contains(dgAlwaysShowEditor) && IsDataCell(Cell.X, Cell.Y) && Cell.X == Col() &&
      Cell.Y == Row() && !HasCellControl(Cell.X, Cell.Y) && !IsMemoCell(Cell.X, Cell.Y))
    ShowCellEditor();
  if (!IsDataCell(Cell.X, Cell.Y) || Cell.X != Col() || Cell.Y != Row()) return;
  // The double click's press opens the dialog, after OnDblClick has run for it, and only on the
  // current cell once the press has settled where it landed.
  if (Shift.Contains(ssDouble) && IsMemoCell(Cell.X, Cell.Y)) {
    ExecuteCellMemo();
    return;
  }
  if (!CanEditGrid() && !IsSelectedCheckBoxColumn(Cell.X)) return;
  const bool Double = Shift.Contains(ssDouble);
  if (Double != EditControlOptions().Contains(ecoCheckboxSingleClick)) ToggleCheckBox(Cell.X, Cell.Y);
}

void TkvDBGrid::Paint() {
  UpdateSelectionCache();
  TkvCustomDBGrid::Paint();
}

void TkvDBGrid::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_CHAR) {
    // A character typed on a cell with a control of its own goes to that control when it shows;
    // a check box, a picture or a memo takes no typing.
    const char32_t Key = char32_t(Message.WParam);
    if ((Key == 8 || Key >= 32) && (HasCellControl(Col(), Row()) || IsMemoCell(Col(), Row()))) {
      if (TWinControl* Control = CanEditGrid() ? FocusCellControl() : nullptr)
        PostMessage(Control->Handle(), WM_CHAR, Message.WParam, 0);
      return;
    }
  }
  TkvCustomDBGrid::Dispatch(Message);
  if (Message.Msg == WM_PAINT) ShowCellControl();
}
