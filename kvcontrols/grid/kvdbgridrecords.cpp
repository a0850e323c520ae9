// TkvCustomDBGrid: how the grid follows its data set. The rows of the grid are the record buffers
// of its data link (BufferCount is set to the rows that fit), the current row is the link's active
// record, and the data set's notices (active, changed, scrolled, editing, record changed, update)
// arrive through the link and end here. Scrolling by records moves the window contents when few
// rows move; the vertical scroll bar shows the record number of a sequenced data set, or five
// positions (first, before, middle, after, last) of one that is not.
//
// Everything runs on the user-interface thread inside the data set's notifications.

#include <algorithm>
#include <cmath>

#include "kvcontrols/editors/common/kvdatetextutils.h"
#include "kvcontrols/editors/common/kvhelpers.h"
#include "kvcontrols/grid/kvcustomdbgrid.h"
#include "kvcontrols/grid/kvinplaceedit.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/numericfields.h"
#include "platform/db/textfields.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/user.h"

int TkvCustomDBGrid::LineAllowance() const {
  return FOptions.Contains(dgRowLines) || !FOptions.Contains(dgRowLinesDisableFixed) ? 1 : 0;
}

void TkvCustomDBGrid::FreeBookmarks() {
  FLastBookmark.clear();
  FLastMasterBookmark.clear();
  FHaveLastBookmark = false;
}

// ---- the link's notices ------------------------------------------------------------------------------

void TkvCustomDBGrid::LinkActive(bool Active) {
  if (ComponentState().Contains(csDestroying)) return;
  // Text typed before the link came or went was meant for a record of the data set it showed
  // then: the next column move or post must not write it into whatever record is current now.
  FDataLink->SetModified(false);
  if (!Active) HideEditor();
  SizeColumns();
  UpdateScrollBar();
  // The record Shift selects from belongs to the data set (or the opening) it was clicked in.
  if (Active) FShiftAnchor.clear();
  FreeBookmarks();
  if (Active) {
    if (HandleAllocated()) {
      if (Col() != FLastCol) ColEnter();
      FLastCol = Col();
    } else {
      FColEnterPending = true;
    }
    FFooterNeedsUpdate = true;
  } else {
    FLastCol = -1;
  }
}

void TkvCustomDBGrid::DataChanged() {
  if (!HandleAllocated()) return;
  UpdateFooter();
  if (!FKeepCellControls) {
    TDataSet* DataSet = FDataLink->DataSet();
    const TDataSetState State = DataSource() ? DataSource()->State() : dsInactive;
    if (State == dsInsert && DataSet && !(DataSet->Bof() && DataSet->Eof())) HideCellControl();
    if (State == dsBrowse) HideCellControl();
  }
  UpdateRowCount();
  UpdateScrollBar();
  SyncCurrentRow();
  InvalidateEditor();
  Invalidate();
  CheckRowChanged();
}

void TkvCustomDBGrid::LinkEditingChanged() {
  if (FOptions.Contains(dgIndicator)) InvalidateCell(0, Row());
  const TDataSetState State = DataSource() ? DataSource()->State() : dsInactive;
  if (State == dsEdit || State == dsInsert) FFooterNeedsUpdate = true;
}

void TkvCustomDBGrid::LinkFocusControl(TField*& Field) {
  if (!Field) return;
  SetSelectedField(Field);
  if (SelectedField() == Field && AcquireFocusForField()) Field = nullptr;
}

bool TkvCustomDBGrid::AcquireFocusForField() {
  if (!FAcquireFocus || !CanFocus() || ComponentState().Contains(csDesigning)) return true;
  SetFocus();
  return Focused() || (InplaceEditor() && InplaceEditor()->Focused());
}

void TkvCustomDBGrid::LinkRecordChanged(TField* Field) {
  if (!Field || !FDataLink->InUpdateData()) {
    RefreshFieldCells(Field);
    FDataLink->SetModified(false);
  }
  const TDataSetState State = DataSource() ? DataSource()->State() : dsInactive;
  if (Field && (State == dsEdit || State == dsInsert)) {
    DoFieldChanged(Field);
    FFieldUnchanged = true;
  }
}

void TkvCustomDBGrid::RefreshFieldCells(TField* Field) {
  if (!HandleAllocated()) return;
  if (Field) {
    for (int DataCol = 0; DataCol < FDataLink->FieldCount(); ++DataCol)
      if (Fields(DataCol) == Field) InvalidateCell(DataCol + FIndicatorOffset, Row());
  } else {
    InvalidateRow(Row());
  }
  TField* Current = SelectedField();
  if (Field && Field != Current) return;
  if (Current && Current->Text() != FEditText) {
    InvalidateEditor();
    if (InplaceEditor()) InplaceEditor()->Deselect();
  }
}

void TkvCustomDBGrid::LinkUpdateData() {
  if (FDataLink->Modified()) PostEditText();
  FDataLink->SetModified(false);
}

void TkvCustomDBGrid::LinkLayoutChanged() {
  // The layout run maps the columns anew and refreshes the editor from the field then under the
  // cursor, so typed text goes into its field first. Only while the current column still leads
  // to the field the editor was filled from: a field moved by index shifts the map under the
  // cursor before this notice, and the text would land in another field. The columns follow
  // the fields even when the text is refused.
  const TScopeExit Layout([this] { SizeColumns(); });
  if (FDataLink->Modified() && FEditField && SelectedField() == FEditField) FDataLink->UpdateRecord();
}

// ---- rows ----------------------------------------------------------------------------------------------

void TkvCustomDBGrid::UpdateRowCount() {
  if (FInRowCountUpdate) return;
  FInRowCountUpdate = true;
  const TScopeExit Restore([this] { FInRowCountUpdate = false; });
  // A row-select grid (or one that edits its fixed columns) keeps its horizontal place while the
  // rows are counted again.
  const bool KeepLeft =
      FOptions.Contains(dgRowSelect) || (FOptions.Contains(dgFixedEditable) && LeftCol() <= FixedCols());
  const int SavedLeft = LeftCol();
  if (KeepLeft) BeginRedrawLock();

  if (FTitleOffset >= RowCount()) SetRowCount(FTitleOffset + 1);
  if (FixedRows() != FTitleOffset) SetFixedRows(FTitleOffset);
  if (IsDataSetOpen() && FDataLink->RecordCount() > 0) {
    // As many rows as fit: count them on a grid that certainly has more rows than fit.
    SetRowCount(1000);
    const int Visible = VisibleRowCount();
    if (Visible < FDataLink->BufferCount() && Row() >= Visible + FTitleOffset) {
      Invalidate();
      DoTopRowChanged();
    }
    FDataLink->SetBufferCount(Visible);
    SetRowCount(FDataLink->RecordCount() + FTitleOffset);
    SyncCurrentRow();
  } else {
    SetRowCount(FTitleOffset + 1);
  }

  if (KeepLeft) {
    if (SavedLeft < ColCount() && SavedLeft != LeftCol()) SetLeftCol(SavedLeft);
    EndRedrawLock(false);
    Invalidate();
  }
}

void TkvCustomDBGrid::SyncCurrentRow() {
  if (!FDataLink->Active()) return;
  int Target = FDataLink->ActiveRecord() + FTitleOffset - FRowOffset;
  if (Target != Row()) {
    if (!FOptions.Contains(dgAlwaysShowEditor)) HideEditor();
    if (Target > VisibleRowCount() + FTitleOffset - 1 || Target >= RowCount()) {
      UpdateRowCount();
      Target = std::min(VisibleRowCount() + FTitleOffset - 1, RowCount() - 1);
    }
    Target = std::max(Target, FixedRows());
    if (Target != Row() && Target < RowCount()) MoveColRow(Col(), Target, false, false);
  }
  if (Parent() && kvInheritsFromClassName(&Parent()->ClassType(), "TkvDBCustomLookupcombo")) return;
  TField* Field = SelectedField();
  // Text the user is typing differs from its field by design: a layout run (a resize, a font or
  // an option) must not take it back. A record that changed under the editor has written or
  // dropped the typed text before, and the editor then follows the field.
  if (FDataLink->Modified() && Field == FEditField) return;
  if (Field && Field->Text() != FEditText) InvalidateEditor();
}

void TkvCustomDBGrid::InvalidateIndicatorRow() {
  if (!FOptions.Contains(dgIndicator) || !HandleAllocated()) return;
  if (FIndicatorRow >= 0) InvalidateCell(0, FIndicatorRow);
  InvalidateCell(0, Row());
}

void TkvCustomDBGrid::ScrollData(int Distance) {
  if (!HandleAllocated()) return;
  const RECT OldRow = MirroredRect(BoxRect(0, Row(), ColCount() - 1, Row()));
  UpdateScrollBar();
  SyncCurrentRow();
  const RECT NewRow = MirroredRect(BoxRect(0, Row(), ColCount() - 1, Row()));
  // The old current row is marked before the rows move, so that the mark moves with its record;
  // the new one is marked where it is after the move.
  ::InvalidateRect(Handle(), &OldRow, FALSE);
  const TScopeExit MarkNewRow([Window = Handle(), &NewRow] { ::InvalidateRect(Window, &NewRow, FALSE); });
  if (!FOptions.Contains(dgAlwaysShowEditor)) HideEditor();
  if (Distance != 0) {
    // The editor of an always-shown editor grid comes back on every way out, also when painting
    // the scroll fails.
    {
      const TScopeExit Reshow([this] {
        if (FOptions.Contains(dgAlwaysShowEditor) && !HasCellControl(Col(), Row()) &&
            !IsMemoCell(Col(), Row()))
          ShowCellEditor();
      });
      HideCellControl();
      if (std::abs(Distance) > VisibleRowCount()) {
        // A jump past every visible row: nothing on screen can be reused.
        Invalidate();
      } else {
        if (Distance % 2 != 0) FAlternatingParity = !FAlternatingParity;
        if (FPaintOptions->FastRecordScrolling()) {
          TGridDrawInfo DrawInfo;
          CalcDrawInfo(DrawInfo);
          const RECT Client = ClientRect();
          // Only the rows move: the line under the last one and the padding below it stay where
          // they are, and the rows that come in are exactly the strip the move leaves behind.
          const TGridAxisDrawInfo& Vert = DrawInfo.Vert;
          const int Bottom = Vert.GridBoundary < Vert.GridExtent ? Vert.GridBoundary - Vert.EffectiveLineWidth
                                                                 : Vert.GridBoundary;
          const RECT Rows{0, Vert.FixedBoundary, Client.right, Bottom};
          const int Step = TCustomGrid::DefaultRowHeight() + LineAllowance();
          ScrollWindowEx(Handle(), 0, -Distance * Step, &Rows, &Rows, nullptr, nullptr, SW_INVALIDATE);
          InvalidateIndicatorRow();
        } else {
          TGridDrawInfo DrawInfo;
          CalcDrawInfo(DrawInfo);
          const RECT Client = ClientRect();
          const RECT Below{0, FOptions.Contains(dgTitles) ? DrawInfo.Vert.FixedBoundary : 0, Client.right,
                           Client.bottom};
          ::InvalidateRect(Handle(), &Below, FALSE);
        }
      }
    }
    // Unlike a small scroll, a jump also moves the top row and the current record: both notices
    // fire for it as well, so a listener never keeps the record it had before the jump.
    DoTopRowChanged();
  }
  CheckRowChanged();
}

// ---- the vertical scroll bar ------------------------------------------------------------------------

void TkvCustomDBGrid::UpdateScrollBar() {
  if (!FShowVertScrollBar || !IsDataSetOpen() || !HandleAllocated()) return;
  TDataSet* DataSet = FDataLink->DataSet();
  const bool Sequenced = DataSet->IsSequenced();
  if (Sequenced) DataSet->UpdateCursorPos();
  SCROLLINFO Old{};
  Old.cbSize = sizeof(Old);
  Old.fMask = SIF_ALL;
  GetScrollInfo(Handle(), SB_VERT, &Old);
  SCROLLINFO New{};
  New.cbSize = sizeof(New);
  New.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  if (Sequenced) {
    // The rows that fit (the link buffers that many), not the rows the records fill.
    const int Visible = FDataLink->BufferCount();
    New.nMin = 1;
    New.nPage = UINT(Visible);
    New.nMax = DataSet->RecordCount() + Visible - 1;
    New.nPos = DataSet->State() < dsInsert ? DataSet->RecNo() : Old.nPos;
  } else {
    New.nMin = 0;
    New.nMax = 4;
    New.nPage = 0;
    New.nPos = FDataLink->Bof() ? 0 : FDataLink->Eof() ? 4 : 2;
  }
  if (New.nMax - New.nMin <= 1) {
    // A bar with nothing to scroll shows disabled over a wide range instead of vanishing.
    New.nMin = 1;
    New.nMax = 1001;
    New.nPage = 1000;
  }
  // A bar hidden while it was switched off keeps its last values; shown again, it must be written
  // even when they still hold, or it would stay away until the record moved.
  const bool Hidden = !(GetWindowLongA(Handle(), GWL_STYLE) & WS_VSCROLL);
  if (!Hidden && New.nMin == Old.nMin && New.nMax == Old.nMax && New.nPage == Old.nPage &&
      New.nPos == Old.nPos)
    return;
  // Only the bar is drawn again: a window asked to redraw its bar invalidates its client area as
  // well, and every scroll by one record would then paint every row again.
  SetScrollInfo(Handle(), SB_VERT, &New, FALSE);
  if (IsWindowVisible(Handle())) SendMessage(Handle(), WM_NCPAINT, 1, 0);
}

void TkvCustomDBGrid::ScrollToFivePosition(int Position) {
  TDataSet* DataSet = FDataLink->DataSet();
  if (!DataSet) return;
  switch (Position) {
    case 0:
      DataSet->First();
      break;
    case 1:
      FDataLink->MoveBy(-VisibleRowCount());
      break;
    case 3:
      FDataLink->MoveBy(VisibleRowCount());
      break;
    case 4:
      DataSet->Last();
      break;
    default:
      break;
  }
}

void TkvCustomDBGrid::WMVScroll(TMessage& Message) {
  HideCellControl();
  if (!FDataLink->Active() || !AcquireFocusForField()) return;
  // Taking the focus ran the OnExit of the control that had it, which may have closed or freed
  // the data set: then there are no records to scroll through.
  if (!IsDataSetOpen()) return;
  TDataSet* DataSet = FDataLink->DataSet();
  switch (LOWORD(DWORD(Message.WParam))) {
    // The arrows move as Up and Down do: an untouched new record is dropped, not left behind
    // with a further step. The down arrow never appends.
    case SB_LINEUP:
      PriorRecord();
      break;
    case SB_LINEDOWN:
      NextRecord(false);
      break;
    case SB_PAGEUP:
      FDataLink->MoveBy(-VisibleRowCount());
      break;
    case SB_PAGEDOWN:
      FDataLink->MoveBy(VisibleRowCount());
      break;
    case SB_THUMBPOSITION: {
      if (!DataSet->IsSequenced()) {
        ScrollToFivePosition(int(HIWORD(DWORD(Message.WParam))));
        break;
      }
      SCROLLINFO Info{};
      Info.cbSize = sizeof(Info);
      Info.fMask = SIF_ALL;
      GetScrollInfo(Handle(), SB_VERT, &Info);
      const int Before = DataSet->RecNo();
      DataSet->CheckBrowseMode();
      if (Info.nTrackPos <= 1)
        DataSet->First();
      else if (Info.nTrackPos < DataSet->RecordCount())
        DataSet->SetRecNo(Info.nTrackPos);
      else
        DataSet->Last();
      if (DataSet->RecNo() != Before) DoTopRowChanged();
      break;
    }
    case SB_TOP:
      DataSet->First();
      break;
    case SB_BOTTOM:
      DataSet->Last();
      break;
    default:
      break;
  }
}

bool TkvCustomDBGrid::DoMouseWheelDown(TShiftState, POINT) {
  if (FDataLink->Active() && FDataLink->DataSet()) FDataLink->DataSet()->Next();
  return true;
}

bool TkvCustomDBGrid::DoMouseWheelUp(TShiftState, POINT) {
  if (FDataLink->Active() && FDataLink->DataSet()) FDataLink->DataSet()->Prior();
  return true;
}

// ---- row, cell and footer notices -------------------------------------------------------------------

void TkvCustomDBGrid::CheckRowChanged() {
  const bool SavedSuppress = FSuppressCellChanged;
  TDataSet* DataSet = FDataLink->DataSet();
  if (DataSource() && DataSet && DataSet->Active() && (OnRowChanged || OnCellChanged || OnUpdateFooter)) {
    const TBookmark New = DataSet->GetBookmark();
    bool Changed;
    if (!FHaveLastBookmark) {
      Changed = true;
    } else if (!New.empty()) {
      const int Compared = DataSet->CompareBookmarks(New, FLastBookmark);
      Changed = FLastBookmark.empty() || (Compared != 0 && Compared != 2);
    } else {
      Changed = DataSource()->State() == dsInsert && !FLastBookmark.empty();
    }
    if (Changed) {
      DoRowChanged();
      FSuppressCellChanged = true;
    }
    FLastBookmark = New;
    FHaveLastBookmark = true;
  }
  if (FColEnterPending) {
    FColEnterPending = false;
    ColEnter();
    DoUpdateFooter();
  }
  FSuppressCellChanged = SavedSuppress;
  HideCellHint();
}

void TkvCustomDBGrid::UpdateFooter() {
  if (!OnUpdateFooter || !HandleAllocated() || !DataSource() || DataSource()->State() != dsBrowse) return;
  TDataSet* DataSet = FDataLink->DataSet();
  if (!DataSet) return;
  bool Due = FFooterNeedsUpdate;
  if (!Due) {
    TDataSource* Master = kvGetDataSourceProp(DataSet);
    if (!Master) Master = kvGetMasterSourceProp(DataSet);
    if (Master && Master->DataSet() && Master->DataSet()->Active()) {
      const TBookmark Current = Master->DataSet()->GetBookmark();
      if (!Current.empty()) {
        const int Compared = Master->DataSet()->CompareBookmarks(Current, FLastMasterBookmark);
        if (Compared != 0 && Compared != 2) Due = true;
        FLastMasterBookmark = Current;
      }
    }
  }
  if (!Due && !FLastBookmark.empty() && !DataSet->BookmarkValid(FLastBookmark)) Due = true;
  if (Due) DoUpdateFooter();
  FFooterNeedsUpdate = false;
}

// ---- posting -------------------------------------------------------------------------------------------

void TkvCustomDBGrid::PostEditText() {
  if (FDataLink->FieldCount() == 0) return;
  TField* Field = SelectedField();
  if (!Field) return;
  // A text the column's picture does not match is not posted (the editor only refuses what can
  // never fit while typing: a text left short reaches here), unless the picture lets it out.
  if (auto* Editor = dynamic_cast<TkvInplaceEdit*>(InplaceEditor());
      Editor && !Editor->Picture()->PictureMask().empty() && !Editor->Picture()->AllowInvalidExit() &&
      !Editor->IsTextValid(Editor->Text())) {
    kvReportInvalidValue(Field, [&] { DoInvalidValue(Field); });
    return;
  }
  const std::string Text = FEditText;
  if (KeepsFieldUnchangedMark()) FFieldUnchanged = Field->Text() == Text;
  auto* Numeric = dynamic_cast<TNumericField*>(Field);
  if (dynamic_cast<TDateTimeField*>(Field) && kvIsDateText(Text)) {
    // The date as the library scans it (two-digit years in its window), the time as the class
    // library reads the whole text.
    TDateTime Value = kvDateTextToValue(Text);
    TDateTime WithTime = 0;
    if (TryStrToDateTime(Text, WithTime)) Value += std::fabs(WithTime - std::trunc(WithTime));
    Field->SetAsDateTime(Value);
  } else if (Numeric && !Text.empty() && !Numeric->DisplayFormat().empty() &&
             (Field->DataType() == ftSmallint || Field->DataType() == ftInteger ||
              Field->DataType() == ftWord || Field->DataType() == ftLargeint ||
              Field->DataType() == ftAutoInc || Field->DataType() == ftFloat ||
              Field->DataType() == ftCurrency)) {
    long double Value = 0;
    if (kvFormattedTextToFloat(Text, Value, Numeric->DisplayFormat())) {
      if (dynamic_cast<TFloatField*>(Field))
        kvSetFloatNumber(Field, Value, Text);
      else
        kvSetWholeNumber(Field, Value, Text);
    } else {
      Field->SetText(Text);
    }
  } else {
    Field->SetText(Text);
  }
  if (KeepsFieldUnchangedMark() && !FFieldUnchanged) DoFieldChanged(Field);
}
