// TkvCustomDBGrid: editing and the keyboard. The grid does its own navigation instead of the
// class library grid's: Up and Down move the data set (Down past the last record appends one),
// Left and Right move between data columns with the column notices, Tab walks the columns and
// wraps into the next or previous record, Insert and Ctrl+Delete add and remove records, Escape
// discards the edit. Entering and leaving the grid posts or drops the pending edit.
//
// The in-place editor edits the current field's text; the grid keeps a copy of that text, and
// the data link writes it into the field (kvdbgridrecords.cpp) when the cell or record is left.
// Every key checks the data link first: a key that arrives while the data set is closed does
// nothing, so it can never reach a record other than the one shown.

#include <algorithm>

#include "kvcontrols/editors/common/kvhelpers.h"
#include "kvcontrols/grid/kvcustomdbgrid.h"
#include "kvcontrols/grid/kvexpandbutton.h"
#include "kvcontrols/grid/kvinplaceedit.h"
#include "platform/classes/object.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/textfields.h"
#include "platform/forms/core/form.h"
#include "platform/forms/core/screen.h"
#include "platform/forms/dialogs/messagebox.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/user.h"

namespace {

bool IsBlobField(TField* Field) {
  switch (Field->DataType()) {
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
    case ftOraClob:
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---- the editing hooks ----------------------------------------------------------------------------

int32_t TkvCustomDBGrid::FirstCurrentCol() const {
  return FOptions.Contains(dgFixedEditable) ? std::min(FIndicatorOffset, TCustomGrid::FixedCols())
                                            : FixedCols();
}

TInplaceEdit* TkvCustomDBGrid::CreateEditor() {
  return new TkvInplaceEdit(this);
}

bool TkvCustomDBGrid::CanEditAcceptKey(char32_t Key) {
  TField* Field = FDataLink->Active() && FDataLink->FieldCount() > 0 ? SelectedField() : nullptr;
  return Field && Field->IsValidChar(Key);
}

int32_t TkvCustomDBGrid::GetEditLimit() {
  TField* Field = SelectedField();
  return dynamic_cast<TStringField*>(Field) ? Field->Size() : 0;
}

bool TkvCustomDBGrid::CanEditModify() {
  if (!FDataLink->Active() || FDataLink->ReadOnly() || FReadOnly || FDataLink->FieldCount() == 0)
    return false;
  TDataSet* DataSet = FDataLink->DataSet();
  if (!DataSet) return false;
  // An empty data set can only be edited by inserting the record.
  if (DataSet->Bof() && DataSet->Eof() && DataSet->State() == dsBrowse &&
      !FKeyOptions.Contains(dgAllowInsert))
    return false;
  TField* Field = SelectedField();
  if (!Field) return false;
  if (!Field->CanModify()) {
    const bool Derived = Field->Calculated() || Field->Lookup();
    if (!(FEditCalculated && Derived && !Field->ReadOnly())) return false;
  }
  if (ColumnOfDataCol(SelectedIndex())->ReadOnly()) return false;
  FDataLink->Edit();
  const bool Editing = FDataLink->Editing();
  if (Editing) FDataLink->SetModified(true);
  return Editing;
}

bool TkvCustomDBGrid::CanEditShow() {
  if (FSuppressEditor || !FDataLink->Active() || FDataLink->FieldCount() == 0) return false;
  return TCustomGrid::CanEditShow();
}

std::string TkvCustomDBGrid::GetEditText(int32_t ACol, int32_t) {
  TField* Field = FieldOfDataColumn(DataColumnOf(ACol));
  FEditField = Field;
  FEditText = Field ? Field->Text() : std::string();
  return FEditText;
}

void TkvCustomDBGrid::SetEditText(int32_t, int32_t, const std::string& Value) {
  FEditText = Value;
}

std::string TkvCustomDBGrid::GetEditMask(int32_t ACol, int32_t) {
  TField* Field = FieldOfDataColumn(DataColumnOf(ACol));
  return Field ? Field->EditMask() : std::string();
}

// ---- moving between records ---------------------------------------------------------------------

bool TkvCustomDBGrid::InsertingUntouched() const {
  TDataSet* DataSet = FDataLink->DataSet();
  return DataSet && DataSet->State() == dsInsert && !DataSet->Modified() && !FDataLink->Modified();
}

void TkvCustomDBGrid::NextRecord(bool MayAppend) {
  TDataSet* DataSet = FDataLink->DataSet();
  if (!DataSet) return;
  if (InsertingUntouched()) {
    // A new record nobody typed into: Down past it drops it, and at the end stays on it.
    if (DataSet->Eof()) return;
    DataSet->Cancel();
  } else if (DataSet->Eof() && FDataLink->ActiveRecord() < FDataLink->RecordCount() - 1 &&
             DataSet->State() != dsInsert) {
    FDataLink->SetActiveRecord(FDataLink->ActiveRecord() + 1);
  } else {
    DataSet->Next();
  }
  // A handler of the move may have closed the data set: there is nothing to append to then.
  if (!FDataLink->Active() || FDataLink->DataSet() != DataSet) return;
  // A read-only grid never appends (its editing keys add nothing either).
  if (MayAppend && DataSet->Eof() && DataSet->CanModify() && FOptions.Contains(dgEditing) &&
      FKeyOptions.Contains(dgAllowInsert) && !FReadOnly && DataSet->State() != dsInsert) {
    HideCellControl();
    DataSet->Append();
  }
}

void TkvCustomDBGrid::PriorRecord() {
  TDataSet* DataSet = FDataLink->DataSet();
  if (!DataSet) return;
  if (InsertingUntouched() && DataSet->Eof()) {
    DataSet->Cancel();
  } else if (DataSet->Bof() && FDataLink->ActiveRecord() > 0) {
    FDataLink->SetActiveRecord(FDataLink->ActiveRecord() - 1);
  } else {
    DataSet->Prior();
  }
}

void TkvCustomDBGrid::DeleteFromKey() {
  TDataSet* DataSet = FDataLink->DataSet();
  if (!FKeyOptions.Contains(dgAllowDelete) || FReadOnly || !DataSet || !DataSet->CanModify() ||
      !FOptions.Contains(dgEditing) || (DataSet->Bof() && DataSet->Eof() && DataSet->State() == dsBrowse))
    return;
  if (FOptions.Contains(dgConfirmDelete) &&
      MessageDlg("Delete record?", mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}, 0) != mrOk)
    return;
  // The dialog ran a message loop: the data set may have closed meanwhile.
  if (!FDataLink->Active() || FDataLink->DataSet() != DataSet) return;
  DataSet->Delete();
  HideEditor();
}

// ---- moving between columns ---------------------------------------------------------------------

void TkvCustomDBGrid::MoveToColumn(int DataCol) {
  if (!FDataLink->Active()) return;
  FDataLink->UpdateRecord();
  const int Count = FDataLink->FieldCount();
  if (Count == 0) return;
  DataCol = std::clamp(DataCol, 0, Count - 1);
  if (!FOptions.Contains(dgFixedEditable)) DataCol = std::max(DataCol, FixedCols() - FIndicatorOffset);
  DataCol = std::min(DataCol, Count - 1);
  const int Current = SelectedIndex();
  if (DataCol == Current) return;
  if (!FInColExit) {
    FInColExit = true;
    const TScopeExit Clear([this] { FInColExit = false; });
    ColExit();
    // The notice moved the column itself: that move stands.
    if (SelectedIndex() != Current) return;
  }
  const int Target = DataCol + FIndicatorOffset;
  const bool AutoEditor = !FSuppressEditor && FOptions.Contains(dgAlwaysShowEditor);
  HideEditor();
  if (AutoEditor && !HasCellControl(Target, Row())) HideCellControl();
  const int OldLeft = LeftCol();
  if (FOptions.Contains(dgFixedEditable) && Target < FixedCols()) {
    MoveColRow(Target, Row(), true, false);
  } else if (FOptions.Contains(dgFixedEditable)) {
    MoveColRow(Target, Row(), true, false);
    MakeColumnVisible(Target);
  } else {
    SetCol(Target);
  }
  if (AutoEditor && !HasCellControl(Target, Row()) && !IsMemoCell(Target, Row()) &&
      !(FEditControlOptions.Contains(ecoDisableEditorIfReadOnly) && ColumnOfDataCol(DataCol)->ReadOnly()))
    ShowCellEditor();
  ColEnter();
  if (LeftCol() != OldLeft && HandleAllocated()) {
    // The fixed columns' edge line moved with the scrolled columns.
    TGridDrawInfo DrawInfo;
    CalcDrawInfo(DrawInfo);
    const RECT Strip = MirroredRect(
        RECT{DrawInfo.Horz.FixedBoundary - 1, 0, DrawInfo.Horz.FixedBoundary, ClientRect().bottom});
    ::InvalidateRect(Handle(), &Strip, FALSE);
  }
}

void TkvCustomDBGrid::MakeColumnVisible(int ACol) {
  if (!HandleAllocated() || ACol < FixedCols() || ACol >= ColCount()) return;
  TGridDrawInfo DrawInfo;
  CalcDrawInfo(DrawInfo);
  int NewLeft = LeftCol();
  if (ACol < LeftCol()) {
    NewLeft = ACol;
  } else if (ACol > DrawInfo.Horz.LastFullVisibleCell) {
    // The smallest left column from which ACol still fits whole.
    const int Room = DrawInfo.Horz.GridExtent - DrawInfo.Horz.FixedBoundary;
    int Used = 0;
    NewLeft = ACol;
    for (int Index = ACol; Index >= FixedCols(); --Index) {
      Used += ColWidths(Index) + DrawInfo.Horz.EffectiveLineWidth;
      if (Used > Room) break;
      NewLeft = Index;
    }
  } else {
    return;
  }
  if (NewLeft == LeftCol()) return;
  // One repaint for the scroll and whatever the top-left notice changes.
  BeginRedrawLock();
  {
    const TScopeExit End([this] { EndRedrawLock(false); });
    SetLeftCol(NewLeft);
  }
  Invalidate();
}

void TkvCustomDBGrid::TabMove(bool Backward) {
  const int Count = FDataLink->FieldCount();
  if (Count == 0) return;
  const int FirstScrolling = std::max(0, FixedCols() - FIndicatorOffset);
  const bool FixedEditable = FOptions.Contains(dgFixedEditable);
  const bool ExitsOnLast = FOptions.Contains(dgTabExitsOnLastCol);
  const int Start = SelectedIndex();
  int Next = Start;
  // Every column is looked at once per direction and record: a grid without tab stops stops.
  for (int Steps = 0; Steps <= 2 * Count + 1; ++Steps) {
    Next += Backward ? -1 : 1;
    if (Backward && (FixedEditable ? Next < 0 : Next < FirstScrolling)) {
      HideCellControl();
      if (ExitsOnLast) {
        if (TCustomForm* Form = GetParentForm(this)) Form->Perform(WM_NEXTDLGCTL, 1, 0);
        return;
      }
      if (TabStops(Count - 1 + FIndicatorOffset) && Start != Count - 1) FSuppressEditor = true;
      PriorRecord();
      Next = Count - 1;
    } else if (!Backward && Next >= Count) {
      HideCellControl();
      if (ExitsOnLast) {
        if (TCustomForm* Form = GetParentForm(this)) Form->Perform(WM_NEXTDLGCTL, 0, 0);
        return;
      }
      if (Start == 0 && TabStops(FIndicatorOffset)) FSuppressEditor = true;
      NextRecord();
      Next = 0;
    }
    if (Next == Start) {
      FSuppressEditor = false;
      return;
    }
    if (TabStops(Next + FIndicatorOffset)) {
      FSuppressEditor = false;
      if (!Backward && FixedEditable && Next == FirstScrolling)
        Next = std::max(Next, LeftCol() - FIndicatorOffset);
      const int Target = Next + FIndicatorOffset;
      if (!FixedEditable || Target >= FixedCols()) {
        MoveToColumn(Next);
      } else {
        // A fixed data column is entered directly; the scrolled columns go back to the start.
        FDataLink->UpdateRecord();
        HideCellControl();
        MoveColRow(Target, Row(), true, false);
        ColEnter();
        InvalidateEditor();
        if (LeftCol() != FixedCols()) SetLeftCol(FixedCols());
      }
      return;
    }
    FSuppressEditor = false;
  }
}

// ---- the keys ---------------------------------------------------------------------------------------

void TkvCustomDBGrid::KeyDown(WORD& Key, TShiftState Shift) {
  // The open child grid of the current row takes the keys while it has the focus.
  if (ChildGridHasFocus()) return;
  {
    // The handler may free the grid: its key then moves, adds or deletes no record. The key is
    // spent, so the published grid's own keys stop as well.
    const TObjectProtector Protect(this);
    TCustomControl::KeyDown(Key, Shift);
    if (!Protect.Alive()) {
      Key = 0;
      return;
    }
  }
  if (Key == 0 || !FDataLink->Active() || !FDataLink->DataSet() || !CanGridAcceptKey(Key, Shift)) return;
  TDataSet* DataSet = FDataLink->DataSet();
  if (Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN) {
    Update();
    // The embedded control of the old row stays where it was until the grid repaints: out of
    // sight meanwhile.
    if (FCellControl) FCellControl->SetLeft(ClientWidth() + 10);
    if (!AcquireFocusForField()) return;
  }
  const bool Ctrl = Shift.Contains(ssCtrl);
  if (!Ctrl && UseRightToLeftAlignment()) {
    if (Key == VK_LEFT)
      Key = VK_RIGHT;
    else if (Key == VK_RIGHT)
      Key = VK_LEFT;
  }
  const bool RowSelect = FOptions.Contains(dgRowSelect);
  if (Ctrl) {
    switch (Key) {
      case VK_PRIOR:
      case VK_UP:
        FDataLink->MoveBy(-FDataLink->ActiveRecord());
        break;
      case VK_NEXT:
      case VK_DOWN:
        FDataLink->MoveBy(FDataLink->BufferCount() - FDataLink->ActiveRecord() - 1);
        break;
      case VK_END:
        DataSet->Last();
        break;
      case VK_HOME:
        DataSet->First();
        break;
      case VK_LEFT:
        // Ctrl+Left closes a child grid: this one (from inside it) or the one the row shows.
        if (auto* Outer = dynamic_cast<TkvCustomDBGrid*>(Parent()); Outer && Outer->InheritsFrom("TkvDBGrid"))
          Outer->CloseChildGrid();
        else if (CurrentExpandButton())
          CloseChildGrid();
        else
          MoveToColumn(0);
        break;
      case VK_RIGHT:
        if (TkvExpandButton* Button = CurrentExpandButton()) {
          if (!IsChildGridShown()) SetExpandState(Button, true);
        } else {
          MoveToColumn(FDataLink->FieldCount() - 1);
        }
        break;
      case VK_DELETE:
        DeleteFromKey();
        Key = 0;
        break;
      default:
        break;
    }
    return;
  }
  // A key that comes from a control inside the cell's control (a radio group's button) first
  // brings the focus back to the grid.
  const bool MovingKey = Key == VK_TAB || Key == VK_RETURN || (Key >= VK_PRIOR && Key <= VK_DOWN) ||
                         Key == VK_INSERT || Key == VK_DELETE;
  if (MovingKey && FCellControl && Screen && Screen->ActiveControl() &&
      Screen->ActiveControl()->Parent() == FCellControl) {
    if (CanFocus()) SetFocus();
    if (!AcquireFocusForField()) return;
  }
  switch (Key) {
    case VK_TAB:
      if (!Shift.Contains(ssAlt)) TabMove(Shift.Contains(ssShift));
      break;
    case VK_RETURN:
      if (FKeyOptions.Contains(dgEnterToTab)) TabMove(Shift.Contains(ssShift));
      break;
    case VK_ESCAPE:
      FDataLink->ResetEdit();
      if (!FOptions.Contains(dgAlwaysShowEditor)) {
        HideEditor();
      } else if (OnCheckValue) {
        if (auto* Editor = dynamic_cast<TkvInplaceEdit*>(InplaceEditor()))
          Editor->IsTextValid(Editor->Text());
      }
      break;
    case VK_PRIOR:
      FDataLink->MoveBy(-VisibleRowCount());
      break;
    case VK_NEXT:
      FDataLink->MoveBy(VisibleRowCount());
      break;
    case VK_END:
      if (FDataLink->FieldCount() == 1 || RowSelect)
        DataSet->Last();
      else
        MoveToColumn(FDataLink->FieldCount() - 1);
      break;
    case VK_HOME:
      if (FDataLink->FieldCount() == 1 || RowSelect)
        DataSet->First();
      else
        MoveToColumn(0);
      break;
    case VK_LEFT:
      if (RowSelect)
        PriorRecord();
      else
        MoveToColumn(SelectedIndex() - 1);
      break;
    case VK_RIGHT:
      if (RowSelect) {
        NextRecord();
      } else if (FOptions.Contains(dgFixedEditable) && Col() == FixedCols() - 1) {
        MoveToColumn(LeftCol() - FIndicatorOffset);
      } else {
        MoveToColumn(SelectedIndex() + 1);
      }
      break;
    case VK_UP:
      PriorRecord();
      break;
    case VK_DOWN:
      NextRecord();
      break;
    case VK_INSERT:
      if (!FReadOnly && FOptions.Contains(dgEditing) && FKeyOptions.Contains(dgAllowInsert) &&
          DataSet->CanModify())
        DataSet->Insert();
      break;
    case VK_F2:
      if (TField* Field = SelectedField(); Field && !IsBlobField(Field) && !HasCellControl(Col(), Row()))
        SetEditorMode(true);
      break;
    default:
      break;
  }
}

void TkvCustomDBGrid::KeyPress(char32_t& Key) {
  if (Key == 13 && FKeyOptions.Contains(dgEnterToTab)) Key = 9;
  const bool Enter = Key == 13;
  const bool AlwaysEditor = FOptions.Contains(dgAlwaysShowEditor);
  if (Enter && !AlwaysEditor && FDataLink->Active()) FDataLink->UpdateRecord();
  {
    // OnKeyPress runs in there and may free the grid: the key is spent then.
    const TObjectProtector Protect(this);
    TCustomGrid::KeyPress(Key);
    if (!Protect.Alive()) {
      Key = 0;
      return;
    }
  }
  if (!Enter || AlwaysEditor) return;
  const bool CanShow = CanEditShow();
  if (!CanShow && EditorMode()) HideEditor();
  // A control of the cell that takes line breaks (a memo) gets its Enter back.
  if (!CanShow || (FCellControl && kvGetWantReturnsProp(FCellControl))) Key = 13;
}

// ---- entering and leaving the grid ---------------------------------------------------------------

void TkvCustomDBGrid::EnterGrid(TMessage& Message) {
  TCustomGrid::Dispatch(Message);
  FEntered = true;
  InstallKeyboardHook();
  Invalidate();
}

void TkvCustomDBGrid::ExitGrid(TMessage& Message) {
  RemoveKeyboardHook();
  if (FDataLink->Active()) {
    try {
      TDataSet* DataSet = FDataLink->DataSet();
      if (FOptions.Contains(dgCancelOnExit) && InsertingUntouched()) {
        if (CanCancelOnExit())
          DataSet->Cancel();
        else
          DataSet->Post();
      } else {
        FDataLink->UpdateRecord();
      }
    } catch (const std::exception&) {
      // A text the field refuses keeps the user in the grid to mend it.
      if (CanFocus()) SetFocus();
      return;
    }
  }
  if (!FOptions.Contains(dgAlwaysShowSelection)) InvalidateRow(Row());
  TCustomGrid::Dispatch(Message);
  FEntered = false;
  Invalidate();
}
