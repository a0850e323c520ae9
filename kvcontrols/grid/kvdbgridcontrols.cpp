// TkvDBGrid: controls of the form that edit a grid cell. A ControlType entry of an editor kind
// ("Price;CustomEdit;PriceEdit") names a control; the grid makes it its child, binds it to its
// own data source and the cell's field, and lays it over the current cell whenever that cell is
// in such a column, so the user edits the cell with the control (a spin edit, a combo, a lookup
// combo). A date-time field gets a date/time picker the grid makes itself. The other rows show a
// painted image of the control.
//
// The control is placed while the current cell paints and shown after the paint; it is hidden
// again when the cell is left. Keys typed on the grid go to the shown control, and navigation
// keys pressed inside it come back to the grid through the grid's keyboard hook.

#include <array>

#include "kvcontrols/editors/common/kvhelpers.h"
#include "kvcontrols/editors/common/kvprobes.h"
#include "kvcontrols/editors/common/kvtextutils.h"
#include "kvcontrols/editors/picker/kvdatetimepicker.h"
#include "kvcontrols/grid/kvdbgrid.h"
#include "kvcontrols/grid/kvdbgridcontroltype.h"
#include "kvcontrols/grid/kvexpandbutton.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/textfields.h"
#include "platform/forms/core/form.h"
#include "platform/forms/core/screen.h"
#include "platform/forms/edits/edit.h"
#include "platform/gdi/rect.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/input.h"
#include "platform/user/user.h"

namespace {

bool IsInspector(TWinControl* Control) {
  return kvInheritsFromClassName(&Control->ClassType(), "TkvDataInspector");
}

// Focus is in Control or in a window inside it.
bool HoldsFocus(TWinControl* Control) {
  if (!Control || !Control->HandleAllocated()) return false;
  for (HWND Focus = GetFocus(); Focus; Focus = GetParent(Focus))
    if (Focus == Control->Handle()) return true;
  return false;
}

}  // namespace

bool TkvDBGrid::IsCellControlShown() const {
  return !EditControlOptions().Contains(ecoDisableCustomControls) && CanEditGrid() &&
         !ComponentState().Contains(csDesigning) && !Options().Contains(dgRowSelect);
}

TWinControl* TkvDBGrid::FindControlForCell(int ACol, int ARow) {
  if (EditControlOptions().Contains(ecoDisableCustomControls) || !IsDataCell(ACol, ARow)) return nullptr;
  const TkvCacheColInfoItem* Cache = ColumnCache(ACol);
  if (Cache && kvIsEditorCellKind(Cache->CellKind) && Cache->Control) return Cache->Control;
  if (FDateTimePicker && IsDateTimeCell(ACol, ARow)) return FDateTimePicker;
  return nullptr;
}

bool TkvDBGrid::IsDateTimeCell(int ACol, int ARow) {
  return !EditControlOptions().Contains(ecoDisableDateTimePicker) &&
         !EditControlOptions().Contains(ecoDisableCustomControls) && IsDataCell(ACol, ARow) &&
         dynamic_cast<TDateTimeField*>(FieldOfDataColumn(DataColumnOf(ACol)));
}

TWinControl* TkvDBGrid::ControlForCurrentCell() {
  TWinControl* Control = FindControlForCell(Col(), Row());
  if (!Control && IsDateTimeCell(Col(), Row())) Control = CreateDateTimePicker();
  return Control;
}

TkvDBCustomDateTimePicker* TkvDBGrid::CreateDateTimePicker() {
  if (!FDateTimePicker) {
    FDateTimePicker = new TkvDBDateTimePicker(this);
    FDateTimePicker->SetVisible(false);
    FDateTimePicker->FreeNotification(this);
    DoCreateDateTimePicker();
  }
  return FDateTimePicker;
}

void TkvDBGrid::DoCreateDateTimePicker() {
  OnCreateDateTimePicker(this, FDateTimePicker);
}

void TkvDBGrid::Notification(TComponent* AComponent, TOperation Operation) {
  TkvCustomDBGrid::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FDateTimePicker) FDateTimePicker = nullptr;
}

void TkvDBGrid::PrepareCellControl() {
  if (ComponentState().Contains(csDesigning) || Options().Contains(dgRowSelect)) return;
  TWinControl* Control = ControlForCurrentCell();
  if (!Control || !MayShowControl(Control)) return;
  if (Control == FDateTimePicker) {
    TField* Field = SelectedField();
    FDateTimePicker->SetReadOnly(Field &&
                                 (Field->ReadOnly() || ColumnOfDataCol(SelectedIndex())->ReadOnly()));
    if (!HoldsFocus(FDateTimePicker)) FDateTimePicker->SetVisible(false);
  }
  PlaceCellControl(Control);
}

void TkvDBGrid::PlaceCellControl(TWinControl* Control) {
  if (Control->Parent() != this) Control->SetParent(this);
  if (kvGetDataSourceProp(Control) != DataSource()) kvSetDataSourceProp(Control, DataSource());
  if (TField* Field = SelectedField()) {
    std::string Bound;
    kvGetDataFieldProp(Control, Bound);
    if (!kvEqualsIgnoreCase(Bound, Field->FieldName())) kvSetDataFieldProp(Control, Field->FieldName());
  }
  FitControlToCells(Control);
  PositionCellControl();
}

void TkvDBGrid::FitControlToCells(TWinControl* Control) {
  Control->SetCtl3D(false);
  if (IsInspector(Control))
    SetOrdProp(Control, "ScrollBars", ssNone);
  else
    kvSetBorderStyleProp(Control, false);
}

void TkvDBGrid::AttachCellControls() {
  const bool Designing = ComponentState().Contains(csDesigning);
  TDataSet* DataSet = DataLink()->DataSet();
  // A grid read from a form waits for its Loaded; one made by code is never loading.
  if ((FCellControlsAttached && !Designing) || !DataSet || ComponentState().Contains(csLoading) ||
      EditControlOptions().Contains(ecoDisableCustomControls))
    return;
  TStrings* List = ControlType();
  if (ControlInfoInDataset())
    if (TStrings* Own = kvGetControlTypeProp(DataSet)) List = Own;
  const bool SourceDesigning = DataSource() && DataSource()->ComponentState().Contains(csDesigning);
  for (int Index = 0; Index < List->Count(); ++Index) {
    const std::string Entry = (*List)[Index];
    const size_t KindStart = Entry.find(';');
    if (KindStart == std::string::npos) continue;
    const size_t KindEnd = Entry.find(';', KindStart + 1);
    if (KindEnd == std::string::npos) continue;
    const std::string FieldName = Entry.substr(0, KindStart);
    if (!kvIsEditorCellKind(kvCellKindOf(Entry.substr(KindStart + 1, KindEnd - KindStart - 1)))) continue;
    const std::string Parameters = Entry.substr(KindEnd + 1);
    TWinControl* Control = FindCellControl(-1, Parameters);
    if (!Control || SourceDesigning) continue;
    Control->SetVisible(false);
    if (Control->Parent() != this) Control->SetParent(this);
    kvSetDataSourceProp(Control, DataSource());
    kvSetDataFieldProp(Control, FieldName);
    Control->Font()->Assign(Font());
    FitControlToCells(Control);
  }
  FCellControlsAttached = true;
}

void TkvDBGrid::ReattachCellControls() {
  FCellControlsAttached = false;
  AttachCellControls();
  SizeColumns();
  TWinControl* Current = FCellControl;
  if (!Current) return;
  TWinControl* Control = FindControlForCell(Col(), Row());
  if (Control == Current && MayShowControl(Control)) return;
  HideCellControl();
  // A control that could not give the focus back to the grid stays current: it still edits.
  if (FCellControl == Current && !HoldsFocus(Current)) FCellControl = nullptr;
}

void TkvDBGrid::PositionCellControl() {
  TWinControl* Control = FindControlForCell(Col(), Row());
  if (!Control || !MayShowControl(Control)) return;
  FCellControl = Control;
  if (ComponentState().Contains(csDesigning) || Control->Parent() != this) return;
  // The control covers the cell where it shows (mirrored in a right-to-left grid).
  const RECT Cell = MirroredRect(ControlRect(Control, CellRect(Col(), Row())));
  const RECT Bounds = Control->BoundsRect();
  if (Bounds.top != Cell.top || Bounds.left != Cell.left || Bounds.right != Cell.right ||
      Bounds.bottom != Cell.bottom)
    Control->SetBoundsRect(Cell);
}

bool TkvDBGrid::MayShowControl(TWinControl* Control) const {
  // An expand button shows in a read-only or non-editing grid too: it edits nothing.
  return IsCellControlShown() || dynamic_cast<TkvExpandButton*>(Control);
}

RECT TkvDBGrid::ControlRect(TWinControl* Control, RECT Cell) const {
  // The row of an open child grid is as tall as the child; its button keeps the height of a row.
  if (auto* Button = dynamic_cast<TkvExpandButton*>(Control);
      Button && Button->Grid() && Button->Grid()->Visible())
    Cell.bottom = Cell.top + Button->Height();
  return Cell;
}

void TkvDBGrid::DrawCell(int32_t ACol, int32_t ARow, const RECT& ARect, TGridDrawState AState) {
  if (ACol == Col() && ARow == Row() && ShowsControlsNow()) {
    if (TWinControl* Control = ControlForCurrentCell(); Control && MayShowControl(Control)) {
      FCellControl = Control;
      FPlacedThisPaint = true;
      if (Control->Parent() != this) PlaceCellControl(Control);
      // ARect runs along the cells' layout; the control goes where the cell shows.
      const RECT Shown = MirroredRect(ARect);
      const RECT Bounds = Control->BoundsRect();
      if (Bounds.left != Shown.left || Bounds.right != Shown.right || Bounds.top != Shown.top)
        Control->SetBoundsRect(ControlRect(Control, Shown));
      if (AState.Contains(gdSelected) && !ComponentState().Contains(csDesigning))
        GiveCellTextToPlainEdit(Control, ACol, ARow);
    }
  }
  TkvCustomDBGrid::DrawCell(ACol, ARow, ARect, AState);
}

// A plain edit of the form laid over the current cell knows nothing of the record: while the grid
// has the focus it is given the cell's text, so that it shows the current record's value and not
// what it held at another record. A control with a field link of its own reads its field itself
// (a text set from here would count as typed into it), and one the user is typing into keeps
// what is typed.
void TkvDBGrid::GiveCellTextToPlainEdit(TWinControl* Control, int32_t ACol, int32_t ARow) {
  auto* Edit = dynamic_cast<TCustomEdit*>(Control);
  if (!Edit || kvInheritsFromClassName(&Control->ClassType(), "TCustomRichEdit") ||
      Control->Perform(CM_GETDATALINK, 0, 0) != 0)
    return;
  TCustomForm* Form = GetParentForm(this);
  if (!Form || Form->ActiveControl() != this) return;
  if (ChildGridHasFocus() && !Options().Contains(dgAlwaysShowSelection)) return;
  TDataLink* Link = DataLink();
  const int Saved = Link->ActiveRecord();
  Link->SetActiveRecord(DataRowOf(ARow) + RowOffset());
  const TScopeExit Restore([Link, Saved] { Link->SetActiveRecord(Saved); });
  const std::string Text = GetFieldText(DataColumnOf(ACol));
  if (Edit->Text() != Text) Edit->SetText(Text);
}

bool TkvDBGrid::ShowsControlsNow() const {
  return DataLink()->Active() && FEntered;
}

void TkvDBGrid::ShowCellControl() {
  TInplaceEdit* Editor = InplaceEditor();
  const bool EditorFocused = Editor && Editor->Focused();
  // An always-shown editor belongs to every cell without a control of its own: a control still
  // current from before (its entry gone meanwhile) is let go rather than shown beside the grid.
  if ((Focused() || EditorFocused) && !SuppressEditor() && !IsMemoCell(Col(), Row()) &&
      Options().Contains(dgAlwaysShowEditor) && !HasCellControl(Col(), Row())) {
    if (FCellControl) {
      HideCellControl();
      if (!HoldsFocus(FCellControl)) FCellControl = nullptr;
    }
    if (!FCellControl) {
      if (EditorFocused)
        Editor->Invalidate();
      else
        ShowCellEditor();
      return;
    }
  }
  // A grid changed meanwhile to one that shows no cell controls (rows selected whole, no editing,
  // read-only) lets go of the one it showed, also of a focused or dropped-down one: shown again
  // beside the grid it would still take keys and edit the record.
  if (FCellControl && !MayShowControl(FCellControl)) {
    HideCellControl();
    if (!HoldsFocus(FCellControl)) FCellControl = nullptr;
  }
  if (!FCellControl) {
    if (EditorFocused) Editor->Invalidate();
    return;
  }
  if (!FEntered) return;
  TWinControl* Control = FCellControl;
  if (!Control->Visible()) {
    if (!FPlacedThisPaint) Control->SetLeft(Width() + 10);
    Control->SetVisible(true);
    // What it wrote when it last showed is in the record already. Still marked, its first Escape
    // would take back only its own text instead of reaching the grid.
    if (auto* Edit = dynamic_cast<TCustomEdit*>(Control)) Edit->SetModified(false);
  }
  if (FPlacedThisPaint && Options().Contains(dgAlwaysShowEditor) && Control->CanFocus() &&
      !HoldsFocus(Control) && !ChildGridHasFocus()) {
    TCustomForm* Form = GetParentForm(this);
    if (Form && Form->ActiveControl() == this) Control->SetFocus();
  }
  FPlacedThisPaint = false;
  if (InplaceEditor() && InplaceEditor()->Visible()) HideEditor();
}

void TkvDBGrid::HideCellControl() {
  TWinControl* Control = FCellControl;
  if (!Control || !Control->Visible() || Control->Parent() != this) return;
  if (HoldsFocus(Control)) {
    // The grid takes the focus back before the control goes; the control's exit posts its value.
    Control->SetLeft(ClientWidth() + 10);
    if (CanFocus()) SetFocus();
    if (HoldsFocus(Control)) return;
  }
  Control->SetVisible(false);
}

void TkvDBGrid::UpdateData() {
  TkvCustomDBGrid::UpdateData();
  if (FCellControl && FCellControl->Visible()) FCellControl->Perform(CM_EXIT, 0, 0);
}

void TkvDBGrid::ColExit() {
  if (FCellControl && !ComponentState().Contains(csDesigning)) {
    HideCellControl();
    FCellControl = nullptr;
  }
  TkvCustomDBGrid::ColExit();
}

void TkvDBGrid::ColEnter() {
  PrepareCellControl();
  TkvCustomDBGrid::ColEnter();
}

void TkvDBGrid::TopLeftChanged() {
  TkvCustomDBGrid::TopLeftChanged();
  TWinControl* Control = FCellControl;
  if (!Control || !Control->Visible()) return;
  const RECT Cell = MirroredRect(CellRect(Col(), Row()));
  if (IsRectEmpty(&Cell)) {
    HideCellControl();
  } else {
    const RECT Bounds = Control->BoundsRect();
    if (Bounds.left != Cell.left || Bounds.top != Cell.top || Bounds.right != Cell.right ||
        Bounds.bottom != Cell.bottom) {
      HideCellControl();
      Invalidate();
    }
  }
}

void TkvDBGrid::DoExit() {
  HideCellControl();
  HideEditor();
  TkvCustomDBGrid::DoExit();
}

TWinControl* TkvDBGrid::FocusCellControl() {
  TWinControl* Control = FCellControl;
  if (!Control || !Control->Visible() || !IsCellControlShown() || !Control->CanFocus()) return nullptr;
  Control->SetFocus();
  return Control;
}

bool TkvDBGrid::SendAltDownToCellControl() {
  TWinControl* Control = FocusCellControl();
  if (!Control) return false;
  // The control gets the whole stroke at once, with Alt held as the user holds it. A key-down
  // through the queue arrived after the user had let Alt go (a plain Down: the record moved
  // instead), and the stroke's own release, which the focus now sends to the control, must find
  // the control's press already handled, not still on its way.
  std::array<BYTE, 256> Saved{};
  GetKeyboardState(Saved.data());
  std::array<BYTE, 256> Pressed = Saved;
  Pressed[VK_DOWN] |= 0x80;
  Pressed[VK_MENU] |= 0x80;
  SetKeyboardState(Pressed.data());
  const TScopeExit Restore([&Saved] { SetKeyboardState(Saved.data()); });
  constexpr LPARAM AltDown = LPARAM(1) << 29;
  Control->Perform(WM_KEYDOWN, VK_DOWN, AltDown);
  Control->Perform(WM_KEYUP, VK_DOWN, AltDown | (LPARAM(1) << 30) | (LPARAM(1) << 31));
  return true;
}

bool TkvDBGrid::SendKeyToCellControl(WORD Key) {
  TWinControl* Control = FocusCellControl();
  if (!Control) return false;
  // The key goes in at once, not through the queue: a queued key press would be turned into a
  // character again on its way, and the character the user typed follows on its own (the grid
  // forwards it), so the first letter would be typed twice.
  std::array<BYTE, 256> Saved{};
  GetKeyboardState(Saved.data());
  std::array<BYTE, 256> Pressed = Saved;
  Pressed[Key & 0xFF] |= 0x80;
  SetKeyboardState(Pressed.data());
  const TScopeExit Restore([&Saved] { SetKeyboardState(Saved.data()); });
  Control->Perform(WM_KEYDOWN, Key, 0);
  return true;
}
