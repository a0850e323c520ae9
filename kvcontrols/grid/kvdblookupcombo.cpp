/*
 * A database-bound lookup combo: the edit shows a display text while its data field holds a key,
 * and a popup grid (FGrid) lists rows of a lookup table from which a row can be picked. The lookup
 * table, field, columns, options and control-type properties are forwarded to that grid. Keys,
 * paste, clicks on the edit and presses on the button open the list through DropDown, which sizes
 * and places it with GridHeight, PositionDropDown and ColumnsWidth. The list closes through
 * CloseUp, with TakeHighlightedRecord and AcceptGridValue taking the chosen row. Typed text starts
 * a timer-driven search, and SavedDisplayText/SavedValue hold what Escape restores. A thread mouse
 * hook, kept in static members shared by every combo, posts CM_CANCELMODE to the focused combo
 * when a press lands outside both it and its open list.
 */
#include "kvcontrols/grid/kvdblookupcombo.h"

#include <algorithm>

#include "kvcontrols/editors/common/kvdrawing.h"
#include "kvcontrols/editors/common/kvframe.h"
#include "kvcontrols/editors/common/kvhelpers.h"
#include "kvcontrols/editors/common/kvprobes.h"
#include "kvcontrols/editors/common/kvtextutils.h"
#include "kvcontrols/grid/kvdbgridselected.h"
#include "kvcontrols/grid/kvquery.h"
#include "kvcontrols/grid/kvtable.h"
#include "platform/classes/object.h"
#include "platform/db/datalink.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/dbconsts.h"
#include "platform/db/field.h"
#include "platform/forms/core/form.h"
#include "platform/forms/core/screen.h"
#include "platform/forms/dialogs/messagebox.h"
#include "platform/gdi/rect.h"
#include "platform/gdi/sysmetrics.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/unicode.h"
#include "platform/user/input.h"
#include "platform/user/monitor.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TkvDropDownGridOptions)
KORCAM_REGISTER_CLASS(TkvDBCustomLookupCombo)
KORCAM_REGISTER_CLASS(TkvDBLookupCombo)

HHOOK TkvDBCustomLookupCombo::FMouseHook = nullptr;
// The combo whose DropDown last called InstallMouseHook. Together with FMouseHook it is shared by
// every combo, and RemoveMouseHook clears both at once.
TkvDBCustomLookupCombo* TkvDBCustomLookupCombo::FHookOwner = nullptr;

// Tells whether a key can change the search text: backspace, space, delete, codes 0x30 through
// 0x6F (the digit, letter and numeric-pad keys) and any code above 0x91. KeyDown uses it to start
// an auto drop-down, and KeyUp uses it to start a search and to send the Modified notice.
bool kvIsLookupSearchKey(WORD Key) {
  return Key == VK_BACK || Key == VK_SPACE || Key == VK_DELETE || (Key >= 0x30 && Key <= 0x6F) || Key > 0x91;
}

// Copies the three option values from another TkvDropDownGridOptions. Any other source, null
// included, is handed to TPersistent::Assign.
void TkvDropDownGridOptions::Assign(TPersistent* Source) {
  if (auto* Other = dynamic_cast<TkvDropDownGridOptions*>(Source)) {
    FTitleLines = Other->FTitleLines;
    FColor = Other->FColor;
    FTitleAlignment = Other->FTitleAlignment;
    return;
  }
  TPersistent::Assign(Source);
}

// ---- construction ---------------------------------------------------------------------------------

TkvDBCustomLookupCombo::TkvDBCustomLookupCombo(TComponent* AOwner) : TkvDBCustomCombo(AOwner) {
  // The options object is owned here for the combo's lifetime. SetDropDownGridOptions copies
  // values into it and never keeps the caller's pointer.
  FDropDownGridOptions = std::make_unique<TkvDropDownGridOptions>();
  SetButtonStyle(cbsDownArrow);
  FControlStyle.Include(csReplicatable);
  // The field holds a key while the edit shows a display text: the combo answers the field
  // link's notices itself.
  FDataLink->OnDataChange = TNotifyEvent(this, &TkvDBCustomLookupCombo::DataChange);
  FDataLink->OnEditingChange = TNotifyEvent(this, &TkvDBCustomLookupCombo::EditingChange);
  FDataLink->OnUpdateData = TNotifyEvent(this, &TkvDBCustomLookupCombo::UpdateDataHandler);
  FDataLink->OnActiveChange = TNotifyEvent(this, &TkvDBCustomLookupCombo::ActiveChange);
  // The click handler is emptied because the button acts on press through ButtonPress. Its mouse
  // moves feed ButtonDrag, so a held press can slide straight into the open list.
  Button()->OnClick = TNotifyEvent();
  Button()->OnMouseDown = TMouseEvent(this, &TkvDBCustomLookupCombo::ButtonPress);
  Button()->OnMouseMove = TMouseMoveEvent(this, &TkvDBCustomLookupCombo::ButtonDrag);

  // The host hears the mouse leave, also when it leaves the button inside it (the button passes
  // it on to the host as a child's leave).
  FHostWindowProc = ButtonHost()->WindowProc;
  // The saved procedure runs first, and BeforeDestruction puts it back. Both lambdas capture this,
  // so they must not be called once the combo is gone.
  ButtonHost()->WindowProc = [this](TMessage& Message) {
    FHostWindowProc(Message);
    if (Message.Msg == CM_MOUSELEAVE) HostMouseLeft();
  };
  FButtonWindowProc = Button()->WindowProc;
  Button()->WindowProc = [this](TMessage& Message) {
    FButtonWindowProc(Message);
    // Only the button's own leave (LParam 0) is passed on, with the button itself as LParam. The
    // host's wrapper above then runs HostMouseLeft, and a leave that is already forwarded is not
    // sent back again.
    if (Message.Msg == CM_MOUSELEAVE && Message.LParam == 0)
      ButtonHost()->Perform(CM_MOUSELEAVE, 0, LPARAM(Button()));
  };

  // The popup grid starts with zero height; DropDown gives it a real height each time it opens.
  // Its click takes the row as the combo's value.
  FGrid = new TkvPopupGrid(this);
  FGrid->SetBounds(0, 0, FGrid->Width(), 0);
  FGrid->OnClick = TNotifyEvent(this, &TkvDBCustomLookupCombo::AcceptGridValue);
  FGrid->SetCtl3D(Ctl3D());
  FGrid->SetPadColumnStyle(pcsPlain);
  FGrid->SetOptions(TkvDBLookupListOptions{});
  // The combo takes a fixed height of 25 at construction.
  SetBounds(Left(), Top(), Width(), 25);

  FSearchTimer = new TTimer(this);
  FSearchTimer->SetEnabled(false);
  // 200 ms is the default search delay, and SetSearchDelay falls back to the same value.
  FSearchTimer->SetInterval(200);
  FSearchTimer->OnTimer = TNotifyEvent(this, &TkvDBCustomLookupCombo::SearchTimerTick);
}

TkvDBCustomLookupCombo::~TkvDBCustomLookupCombo() = default;

void TkvDBCustomLookupCombo::BeforeDestruction() {
  // The hook serves every lookup combo; only the combo whose drop-down installed it takes it
  // away, so freeing another combo leaves an open drop-down able to close on a click elsewhere.
  if (FHookOwner == this) RemoveMouseHook();
  // The saved window procedures go back in place so the lambdas capturing this stop being called.
  // The link handlers are emptied so no notice arrives while the combo is torn down.
  if (Button()) Button()->WindowProc = FButtonWindowProc;
  if (ButtonHost()) ButtonHost()->WindowProc = FHostWindowProc;
  FDataLink->OnDataChange = TNotifyEvent();
  FDataLink->OnUpdateData = TNotifyEvent();
  FDataLink->OnActiveChange = TNotifyEvent();
  FDataLink->OnEditingChange = TNotifyEvent();
  if (FSearchTimer) FSearchTimer->SetEnabled(false);
  // After FGrid is freed and nulled, every forwarding property below sees null and answers null,
  // an empty default or nothing.
  FreeAndNil(FGrid);
  TkvDBCustomCombo::BeforeDestruction();
}

// ---- properties -----------------------------------------------------------------------------------

TDataSet* TkvDBCustomLookupCombo::LookupTable() const {
  // FGrid is null only after BeforeDestruction, so callers during teardown get null rather than a
  // dangling grid.
  return FGrid ? FGrid->LookupTable() : nullptr;
}

void TkvDBCustomLookupCombo::SetLookupTable(TDataSet* Value) {
  if (FGrid) FGrid->SetLookupTable(Value);
}

const std::string& TkvDBCustomLookupCombo::LookupField() const {
  // A function-static empty value is returned by reference, so the reference stays valid when
  // there is no grid.
  static const std::string None;
  return FGrid ? FGrid->LookupField() : None;
}

void TkvDBCustomLookupCombo::SetLookupField(const std::string& Value) {
  if (!FGrid) return;
  FGrid->SetLookupField(Value);
  // The key fields are rebuilt for the new name. DataChange(nullptr) then refreshes the shown
  // text, so a changed lookup field takes effect at once.
  FGrid->BuildKeyFields(true);
  DataChange(nullptr);
}

TStrings* TkvDBCustomLookupCombo::Selected() const {
  return FGrid ? FGrid->Selected() : nullptr;
}

void TkvDBCustomLookupCombo::SetSelected(TStrings* Value) {
  if (FGrid) FGrid->SetSelected(Value);
}

const TkvDBLookupListOptions& TkvDBCustomLookupCombo::Options() const {
  static const TkvDBLookupListOptions None;
  return FGrid ? FGrid->Options() : None;
}

void TkvDBCustomLookupCombo::SetOptions(const TkvDBLookupListOptions& Value) {
  if (FGrid) FGrid->SetOptions(Value);
}

TStrings* TkvDBCustomLookupCombo::ControlType() const {
  return FGrid ? FGrid->ControlType() : nullptr;
}

void TkvDBCustomLookupCombo::SetControlType(TStrings* Value) {
  if (FGrid) FGrid->SetControlType(Value);
}

void TkvDBCustomLookupCombo::SetDropDownGridOptions(TkvDropDownGridOptions* Value) {
  FDropDownGridOptions->Assign(Value);
}

void TkvDBCustomLookupCombo::SetSearchDelay(int32_t Value) {
  FSearchDelay = Value;
  // A zero or negative delay is kept in FSearchDelay, but the timer falls back to 200 ms. For
  // example, SetSearchDelay(0) gives an interval of 200 and SetSearchDelay(350) gives 350.
  FSearchTimer->SetInterval(uint32_t(Value > 0 ? Value : 200));
}

void TkvDBCustomLookupCombo::SetUseTFields(bool Value) {
  FUseTFields = Value;
  if (FGrid) FGrid->SetUseTFields(Value);
}

TDataSource* TkvDBCustomLookupCombo::DataSource() const {
  return TkvDBCustomEdit::DataSource();
}

void TkvDBCustomLookupCombo::SetDataSource(TDataSource* Value) {
  // A data source over the lookup table itself is refused with EInvalidOperation. This check runs
  // only when both a value and a lookup table are set.
  if (Value && LookupTable() && Value->DataSet() == LookupTable())
    throw EInvalidOperation(SLookupSourceError);
  TkvDBCustomEdit::SetDataSource(Value);
}

const std::string& TkvDBCustomLookupCombo::DataField() const {
  return TkvDBCustomEdit::DataField();
}

void TkvDBCustomLookupCombo::SetDataField(const std::string& Value) {
  TkvDBCustomEdit::SetDataField(Value);
  // Changing the data field also derives the lookup field again, so the two stay paired.
  DeriveLookupField();
}

bool TkvDBCustomLookupCombo::ReadOnly() const {
  return TkvDBCustomEdit::ReadOnly();
}

void TkvDBCustomLookupCombo::SetReadOnly(bool Value) {
  // The read-only flag goes to the link, and the window's read-only state is then taken from
  // CanEdit, which also weighs style and drop-down state.
  FDataLink->SetReadOnly(Value);
  SetWindowReadOnly(!CanEdit());
}

void TkvDBCustomLookupCombo::Notification(TComponent* AComponent, TOperation Operation) {
  TkvDBCustomCombo::Notification(AComponent, Operation);
  // The image list is handed to the grid on each drop-down, so a freed list is forgotten here
  // before the next open.
  if (Operation == opRemove && AComponent == FImageList) FImageList = nullptr;
}

// ---- tests used throughout -------------------------------------------------------------------------

bool TkvDBCustomLookupCombo::IsBound() const {
  // Bound means the data link resolved a field; without one, Escape and clearing act on the lookup
  // value instead of the record.
  return Field() != nullptr;
}

bool TkvDBCustomLookupCombo::CanType() const {
  // Typing is allowed while the list is open, in the drop-down style, or when auto drop-down is
  // on, so a list-style combo can still take the keys that open its list.
  return IsDroppedDown() || FStyle == kvdotdot::csDropDown || FAutoDropDown;
}

bool TkvDBCustomLookupCombo::IsEditStyle() const {
  return IsDroppedDown() || FStyle == kvdotdot::csDropDown;
}

bool TkvDBCustomLookupCombo::HasEditableText() const {
  return CanType();
}

bool TkvDBCustomLookupCombo::IsDroppedDown() const {
  return FGrid && FGrid->Visible();
}

bool TkvDBCustomLookupCombo::IsLinkBound() const {
  TField* F = Field();
  // A calculated or lookup field gets its value from other fields. CanEdit then asks the source's
  // state, and KeyUp clears such a field through WriteLinkFields.
  return F && (F->Calculated() || F->Lookup());
}

bool TkvDBCustomLookupCombo::DisplayIsKey() const {
  // With no grid, display and key count as the same.
  return !FGrid || FGrid->DisplayField == FGrid->ValueField;
}

bool TkvDBCustomLookupCombo::IsDetailLookupTable() const {
  auto* Table = dynamic_cast<TTable*>(LookupTable());
  return Table && Table->MasterSource();
}

bool TkvDBCustomLookupCombo::CanEdit() const {
  bool Result;
  TDataSource* Source = DataSource();
  if (!Source) {
    Result = true;
  } else if (DataField().empty() || (FDataLink->Editing() && CanType())) {
    Result = true;
  } else if (IsLinkBound()) {
    Result = Source->State() == dsInsert || Source->State() == dsEdit || Source->AutoEdit();
  } else {
    Result = false;
  }
  // Example: with the list-style combo closed and a data source but no DataField, Result starts
  // true and then becomes FAutoDropDown. So without auto drop-down, the closed list-style combo
  // cannot be edited. A bound plain field whose link is not editing gives false before this step.
  if (Result && !IsDroppedDown() && FStyle == kvdotdot::csDropDownList) Result = FAutoDropDown;
  return Result && !ReadOnly();
}

void TkvDBCustomLookupCombo::BeginEdit() {
  // IgnoreDataChange is raised only for the span of FDataLink->Edit(). A parent DB grid keeps its
  // cell controls during that call, and TScopeExit lowers both even if Edit throws.
  IgnoreDataChange = true;
  auto* Grid = kvParentIsDBGrid(this) ? dynamic_cast<TkvCustomDBGrid*>(Parent()) : nullptr;
  if (Grid) Grid->SetKeepCellControls(true);
  const TScopeExit Lower([this, Grid] {
    IgnoreDataChange = false;
    if (Grid) Grid->SetKeepCellControls(false);
  });
  FDataLink->Edit();
}

void TkvDBCustomLookupCombo::StartEdit() {
  BeginEdit();
}

void TkvDBCustomLookupCombo::SelectAllIfTyping() {
  if (CanType() && HandleAllocated()) SelectAll();
}

// ---- window ---------------------------------------------------------------------------------------

void TkvDBCustomLookupCombo::CreateWnd() {
  // Once the window exists, the edit rectangle is set and the grid's handle is created, so
  // PositionDropDown and SetWindowPos can act on it. The text is then refreshed from the field.
  TkvDBCustomCombo::CreateWnd();
  SetEditRect();
  FGrid->HandleNeeded();
  DataChange(nullptr);
}

void TkvDBCustomLookupCombo::Loaded() {
  TkvDBCustomCombo::Loaded();
  // After streamed properties are loaded, the shown text is brought in line with the field.
  DataChange(nullptr);
}

// ---- the drop-down ----------------------------------------------------------------------------------

void TkvDBCustomLookupCombo::AddDisplayColumn(TDataSet* Table) {
  // A column is added only when none is chosen yet. The line has the form name, tab, width, tab,
  // title, which ColumnsWidth reads back; for example, field NAME with width 20 and label Name
  // gives "NAME\t20\tName".
  TStrings* Columns = FGrid->Selected();
  if (Columns->Count() > 0) return;
  TField* Display = nullptr;
  if (IsLinkBound()) {
    // A calculated or lookup field shows the grid's display field. Otherwise the first name of the
    // semicolon-separated LookupField is used, so "NAME;CODE" shows NAME.
    Display = FGrid->DisplayField;
  } else {
    TStringList Names;
    kvSplitToList(LookupField(), ";", Names);
    if (Names.Count() > 0) Display = Table->FindField(Names[0]);
  }
  if (Display)
    Columns->Add(Display->FieldName() + "\t" + std::to_string(Display->DisplayWidth()) + "\t" +
                 Display->DisplayLabel());
}

void TkvDBCustomLookupCombo::DropDown() {
  // When display and key are the same, typed text is first written to the field, except during an
  // auto drop-down.
  if (DisplayIsKey() && !AutoDropping) FDataLink->UpdateRecord();
  // A custom search saves the current text and key so that Escape can put them back.
  if (OnPerformCustomSearch) {
    FDataLink->UpdateRecord();
    SavedDisplayText = Text();
    SavedValue = FGrid->KeyValue;
  }
  // The drop-down's handlers may free the combo; it opens from the button's messages as well as
  // its own, so the free waits, and a combo on its way out opens nothing.
  const TObjectProtector Alive(this);
  if (OnBeforeDropDown) OnBeforeDropDown(this);
  if (!Alive.Alive()) return;
  TDataSet* Table = LookupTable();
  // Without a lookup table, a warning is shown and nothing opens.
  if (!Table) {
    MessageDlg("No lookup table specified!", mtWarning, TMsgDlgButtons{mbOK}, 0);
    return;
  }
  FGrid->SetColor(FDropDownGridOptions->Color());
  FGrid->SetTitleLines(FDropDownGridOptions->TitleLines());
  FGrid->SetTitleAlignment(FDropDownGridOptions->TitleAlignment());
  // The colour and title options are applied even when nothing opens. The list stays shut when it
  // is already open or the combo is 20 pixels wide or narrower.
  if (FGrid->Visible() || Width() <= 20) return;
  FGrid->Font()->Assign(Font());

  // -1 clears any highlighted row left from a previous open.
  FGrid->HighlightRow = -1;
  AddDisplayColumn(Table);
  TStrings* Columns = FGrid->Selected();
  if (!AutoDropping) {
    // A detail query's rows belong to its master's current record. The combo's record goes into
    // edit before the list looks for its current value, so that the list is filled for the
    // record in the state the pick will write into.
    auto* Query = dynamic_cast<TkvQuery*>(Table);
    TDataSet* Own = DataSource() ? DataSource()->DataSet() : nullptr;
    if (Query && Query->DataSource() && Own && Own->CanModify()) BeginEdit();
    FGrid->FindCurrentValue(true);
  }
  // With TFields in use, the selected column lines are applied to the open table's fields.
  if (FUseTFields && Table->Active()) kvApplySelectedFields(Table, *Columns);
  FGrid->SizeColumns();
  // OnDropDown may free the combo, so the guard is checked again before anything touches it.
  if (OnDropDown) OnDropDown(this);
  if (!Alive.Alive()) return;

  DropDownRows = FDropDownCount > 0 ? FDropDownCount : 1;
  const int T = FGrid->TitleRows();
  // A shown row line adds one pixel to each row's height.
  const int L = FGrid->Options().Contains(loRowLines) ? 1 : 0;
  // Example: with 1 title row of 1 line, 8 rows, a row height of 18 and row lines on, the height
  // is (1*1+8)*(18+1)+3*1+2 = 176.
  const auto GridHeight = [&] {
    return (T * FGrid->TitleLines() + DropDownRows) * (FGrid->DefaultRowHeight() + L) + 3 * T + 2;
  };
  FGrid->SetHeight(GridHeight());
  // SizeWhileHidden is held only while the hidden grid is placed and counts its rows, and it is
  // lowered even on an exception.
  FGrid->SizeWhileHidden = true;
  {
    const TScopeExit Lower([this] { FGrid->SizeWhileHidden = false; });
    PositionDropDown();
    FGrid->UpdateRowCount();
  }
  FGrid->SetImageList(FImageList);

  if (!FGrid->Options().Contains(loFixedDropDownHeight)) {
    auto* KvTable = dynamic_cast<TkvTable*>(Table);
    // Tables that narrow their search or sync SQL by range keep the full row count even when few
    // records are buffered.
    const bool KeepsHeight = KvTable && (KvTable->NarrowSearch() || KvTable->SyncSQLByRange());
    const int Buffered = FGrid->DataLink()->RecordCount();
    if (Buffered < DropDownRows && !KeepsHeight) {
      // Fewer records than rows: the list shrinks to them and needs no vertical scroll bar.
      const std::string Kept = Text();
      // The text and selection are kept because changing the scroll bar and placing the grid may
      // alter the edit's text.
      const int KeptStart = SelStart(), KeptLength = SelLength();
      DropDownRows = std::max(Buffered, 1);
      FGrid->SetHeight(GridHeight());
      // IgnoreDataChange is raised only around hiding the scroll bar.
      IgnoreDataChange = true;
      {
        const TScopeExit Lower([this] { IgnoreDataChange = false; });
        FGrid->SetShowVertScrollBar(false);
      }
      PositionDropDown();
      if (Text() != Kept) SetText(Kept);
      // During an auto drop-down with match text, the completed selection stays as typed. For
      // example, typing "Ab" completed to "Abbot" keeps start 2 and length 3. Otherwise the caret
      // goes to the end of the text.
      if (FShowMatchText && AutoDropping) {
        SetSelStart(KeptStart);
        SetSelLength(KeptLength);
      } else {
        SetSelStart(int32_t(Utf8Length(Text())));
      }
    } else if (!FGrid->ShowVertScrollBar()) {
      IgnoreDataChange = true;
      const TScopeExit Lower([this] { IgnoreDataChange = false; });
      FGrid->SetShowVertScrollBar(true);
    }
  }
  // Without a lookup field, the grid searches by the edit's own text.
  if (LookupField().empty()) FGrid->DisplayText = Text();
  FGrid->ApplySelected();
  FGrid->UpdateRowCount();
  FGrid->UpdateScrollBar();
  FGrid->SetVisible(true);
  // SWP_NOACTIVATE shows the list on top without taking activation, and focus is put back on the
  // combo right after.
  if (FGrid->HandleAllocated())
    SetWindowPos(FGrid->Handle(), HWND_TOP, FGrid->Left(), FGrid->Top(), FGrid->Width(), FGrid->Height(),
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);

  // LastSearchText is the baseline that KeyPress and KeyUp compare against to decide whether a new
  // search is needed.
  LastSearchText = FGrid->DisplayText;
  if (HandleAllocated()) ::SetFocus(Handle());
  SetWindowReadOnly(!CanEdit());
  if (!AutoDropping) {
    // A partial match selection after position 0 is left alone; otherwise the whole text is
    // selected when typing is possible.
    if (!(FShowMatchText && SelLength() >= 1 && SelStart() > 0)) SelectAllIfTyping();
  }
  if (HandleAllocated()) ShowCaret(Handle());
  Invalidate();
  // The hook is installed on every open, and this combo becomes FHookOwner.
  InstallMouseHook();
}

void TkvDBCustomLookupCombo::PositionDropDown() {
  if (Width() <= 20 || !HandleAllocated()) return;
  const POINT Origin = ClientToScreen(POINT{0, 0});
  const bool Bordered = BorderStyle() != bsNone;
  int Height = FGrid->Height();
  // The list sits just below the combo, overlapping its bottom border by one pixel when it has
  // one.
  int Y = Origin.y + this->Height() - (Bordered ? 1 : 0);
  // The monitor the combo is on: the list opens above at that monitor's foot, and no wider than
  // the room to that monitor's edge, not across onto the next one or below a shorter one.
  const RECT Own{Origin.x, Origin.y, Origin.x + Width(), Origin.y + this->Height()};
  // The list is placed above only when it would pass the work area's foot, and goes back below if
  // placing it above would pass the top.
  MONITORINFO Monitor;
  GetMonitorInfoA(MonitorFromRect(&Own, MONITOR_DEFAULTTONEAREST), &Monitor);
  const RECT& Work = Monitor.rcWork;
  if (Work.bottom < Y + Height) Y = Origin.y - Height + 1;
  if (Y < Work.top) Y = Origin.y + this->Height() - 1;

  const int LineWidth = FGrid->GridLineWidth();
  int Wanted = FDropDownWidth;
  // With FDropDownWidth 0, the width asked for is the sum of the columns, one grid line per column
  // and the button width.
  if (Wanted == 0) Wanted = ColumnsWidth(0) + FGrid->ColCount() * LineWidth + GetButtonWidth();
  int X, Cx;
  // Right-aligned lists keep their right edge at the combo's. Example: combo width 200 at x 100,
  // asked width 350, monitor left 0: Cx = max(196, min(298, 350)) = 298 and X = 100+1+200-298 = 3.
  if (FDropDownAlignment == taRightJustify) {
    Cx = std::max(Width() - 4, std::min(int(Origin.x + Width() - 2 - Monitor.rcMonitor.left), Wanted));
    X = Origin.x + 1 + Width() - Cx;
  } else {
    // The list is never narrower than the combo minus 4, even when less room is left to the
    // monitor's edge.
    Cx = std::max(Width() - 4, std::min(int(Monitor.rcMonitor.right - Origin.x - 2), Wanted));
    X = Origin.x;
  }
  const int T = FGrid->TitleRows();
  const int L = FGrid->Options().Contains(loRowLines) ? 1 : 0;
  // When the width cannot fit every column but the last, the height is recomputed to make room for
  // a horizontal scroll bar.
  if (Cx <= ColumnsWidth(1) + FGrid->ColCount() * LineWidth + GetButtonWidth() + 1 && DropDownRows > 0)
    Height =
        GetSystemMetrics(SM_CYHSCROLL) + (FGrid->DefaultRowHeight() + L) * (T + DropDownRows) + 5 - 2 * L;
  FGrid->SetBounds(X, Y, Cx, Height);
  TCustomForm* Form = GetParentForm(this);
  // On a stay-on-top form the list must be topmost too, or it would open behind the form.
  const HWND After = Form && Form->FormStyle() == fsStayOnTop ? HWND_TOPMOST : HWND_TOP;
  if (FGrid->HandleAllocated()) SetWindowPos(FGrid->Handle(), After, X, Y, Cx, Height, SWP_NOACTIVATE);
}

int TkvDBCustomLookupCombo::ColumnsWidth(int Skip) {
  // The total starts with a scroll thumb's width plus one. Skip leaves the last Skip columns out,
  // as PositionDropDown does with 1 to test whether a horizontal scroll bar is needed.
  int Total = GetSystemMetrics(SM_CXHTHUMB) + 1;
  TCanvas* Canvas = FGrid->PaintBitmap()->Canvas();
  const int LineWidth = FGrid->GridLineWidth();
  const bool Titles = FGrid->Options().Contains(loTitles);
  TDataSet* Table = LookupTable();
  TStrings* Columns = FGrid->Selected();
  const int Count = FGrid->ColCount() - Skip;
  for (int Index = 0; Index < Count; ++Index) {
    Canvas->Font()->Assign(FGrid->Font());
    const int Zero = Canvas->TextWidth("0");
    int Width = 0;
    std::string Title;
    // With TFields in use, a column without a field adds nothing.
    if (FUseTFields) {
      TField* Field = FGrid->Fields(Index);
      if (!Field) continue;
      Width = Zero * Field->DisplayWidth() + LineWidth;
      Title = Field->DisplayLabel();
    } else {
      // Column lines beyond those chosen end the count.
      if (Index >= Columns->Count()) break;
      const std::string& Line = (*Columns)[Index];
      int Characters = 0;
      // Without a width in the line, the named field's DisplayWidth is used, or 10 characters when
      // no field is found.
      if (!kvSelectedWidthOf(Line, Characters)) {
        TField* Field = Table ? Table->FindField(kvSelectedLinePart(Line, kvSelectedName)) : nullptr;
        Characters = Field ? Field->DisplayWidth() : 10;
      }
      // Example: with a "0" 7 pixels wide, 10 characters and a 1-pixel grid line, the column is 71
      // pixels wide.
      Width = Zero * Characters + LineWidth;
      Title = kvSelectedLinePart(Line, kvSelectedTitle);
    }
    // With titles shown, a title wider than its data widens the column.
    if (Titles) {
      Canvas->Font()->Assign(FGrid->TitleFont());
      Width = std::max(Width, Canvas->TextWidth(Title));
    }
    Total += Width;
  }
  return Total;
}

// ---- the button -------------------------------------------------------------------------------------

void TkvDBCustomLookupCombo::ButtonPress(TObject*, TMouseButton Button, TShiftState, int, int) {
  // Only the left button acts.
  if (Button != mbLeft) return;
  const bool WasOpen = IsDroppedDown();
  // A closed, unfocused combo takes focus first. The press goes on only if focus arrived, or if
  // the combo is the active control of an MDI child form.
  if (!WasOpen && !Focused()) {
    if (CanFocus()) SetFocus();
    TCustomForm* Form = GetParentForm(this);
    const bool Arrived =
        Focused() || (Form && Form->FormStyle() == fsMDIChild && Form->ActiveControl() == this);
    if (!Arrived) return;
  }
  if (!WasOpen && IsDroppedDown()) return;  // the focus change opened it already
  if (WasOpen) {
    // A pending search runs before the value is taken, so the pick matches the text typed last.
    RunPendingSearch();
    if (ValueInList) AcceptGridValue(this);
    CloseUp(true);
  } else {
    DropDown();
  }
}

// Only a left-button drag that the button still captures is forwarded to the list.
void TkvDBCustomLookupCombo::ButtonDrag(TObject*, TShiftState Shift, int X, int Y) {
  if (Shift.Contains(ssLeft) && Button()->MouseCapture()) ForwardDragToDropDown(Button(), X, Y);
}

void TkvDBCustomLookupCombo::ForwardDragToDropDown(TControl* Control, int X, int Y) {
  // The point is moved from the control's coordinates to the list's, and only a point inside the
  // list's client area takes over the press.
  if (!IsDroppedDown() || !FGrid->HandleAllocated()) return;
  const POINT Screen = Control->ClientToScreen(POINT{X, Y});
  const POINT InGrid = FGrid->ScreenToClient(Screen);
  const RECT Client = FGrid->ClientRect();
  if (!PtInRect(&Client, InGrid)) return;
  // The control's press ends where it is, and the list takes over the held button.
  Control->Perform(WM_LBUTTONUP, 0, MAKELPARAM(WORD(X), WORD(Y)));
  if (Control->MouseCapture()) Control->SetMouseCapture(false);
  SendMessage(FGrid->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(WORD(InGrid.x), WORD(InGrid.y)));
}

void TkvDBCustomLookupCombo::HostMouseLeft() {
  // Over a transparent frame a flat button's hot face is drawn on what lies behind the host; when
  // the mouse leaves, that background is painted again so the hot face does not stay.
  TWinControl* Host = ButtonHost();
  // Only a flat button on a transparent frame, with the combo unfocused, needs its background
  // painted again.
  if (!Host || !Host->HandleAllocated() || !ButtonEffects()->Flat() || Focused() ||
      !Frame()->IsTransparentInEffect())
    return;
  if (kvIsParentTransparent(Host)) {
    kvInvalidateTransparentParents(Host);
  } else if (TWinControl* Behind = Parent(); Behind && Behind->HandleAllocated()) {
    const POINT Origin = Behind->ScreenToClient(Host->ClientToScreen(POINT{0, 0}));
    const RECT Area{Origin.x, Origin.y, Origin.x + Host->Width(), Origin.y + Host->Height()};
    InvalidateRect(Behind->Handle(), &Area, FALSE);
  }
  Host->Repaint();
}

void TkvDBCustomLookupCombo::DrawButtonGlyph(TCanvas* Canvas, const RECT& Rect, bool& UseDefault,
                                             bool Pressed, bool Enabled) {
  // Calls the base DrawButton directly, so the override below does not call itself.
  TkvDBCustomCombo::DrawButton(Canvas, Rect, UseDefault, Pressed, Enabled);
}

void TkvDBCustomLookupCombo::DrawButton(TCanvas* Canvas, const RECT& Rect, bool& DefaultPaint, bool Pressed,
                                        bool Enabled) {
  // Drawing goes through DrawButtonGlyph.
  DrawButtonGlyph(Canvas, Rect, DefaultPaint, Pressed, Enabled);
}

// ---- keys ------------------------------------------------------------------------------------------

void TkvDBCustomLookupCombo::CommitFromKey() {
  // Shared by Tab, Enter-to-Tab and Enter: take the highlighted row, accept it when ValueInList,
  // close the list, and select the text.
  TakeHighlightedRecord();
  if (ValueInList) AcceptGridValue(this);
  CloseUp(true);
  SelectAllIfTyping();
}

bool TkvDBCustomLookupCombo::HandleKeyMessage(WORD Key) {
  // A true result makes Dispatch mark the key message as handled.
  if (Key == VK_ESCAPE && !kvParentIsCustomDBGrid(this)) {
    // An open drop-down closes on the key itself; a changed text goes back to what it was.
    if (IsDroppedDown()) return false;
    if (Modified()) {
      EscapeRestore();
      return true;
    }
  }
  // No commit happens while an auto drop-down is under way.
  if (AutoDropping) return false;
  auto* Grid = dynamic_cast<TkvCustomDBGrid*>(Parent());
  const bool EnterToTab = Grid && Grid->KeyOptions().Contains(dgEnterToTab);
  // Tab, or Enter when the parent grid turns Enter into Tab, commits the open list. It still
  // returns false, so the key goes on to move focus.
  if ((Key == VK_TAB || (Key == VK_RETURN && EnterToTab)) && IsDroppedDown()) CommitFromKey();
  return false;
}

void TkvDBCustomLookupCombo::EscapeRestore() {
  // The pending search is dropped first so it cannot overwrite the restored text. The link is then
  // reset with IgnoreDataChange raised.
  DropPendingSearch();
  FGrid->DisplayText = SavedDisplayText;
  FGrid->KeyValue = SavedValue;
  SetText(SavedDisplayText);
  IgnoreDataChange = true;
  const TScopeExit Lower([this] { IgnoreDataChange = false; });
  FDataLink->Reset();
}

void TkvDBCustomLookupCombo::KeyDown(WORD& Key, TShiftState Shift) {
  // The Alt state is read from the keyboard as well, since the passed Shift may lack it.
  if (GetKeyState(VK_MENU) < 0) Shift.Include(ssAlt);
  const bool Alt = Shift.Contains(ssAlt);
  const bool Dropped = IsDroppedDown();
  // With the list closed, a parent grid may take the key first.
  if (!Dropped && kvParentIsGrid(this) && HandGridKey(Key, Shift)) return;
  // A list-style combo without the clear key ignores Backspace and Delete while closed.
  if ((Key == VK_BACK || Key == VK_DELETE) && FStyle == kvdotdot::csDropDownList && !FAllowClearKey &&
      !Dropped) {
    Key = 0;
    return;
  }
  // A search key with auto drop-down on marks the auto drop-down, which KeyUp acts on and lowers.
  if (kvIsLookupSearchKey(Key) && FAutoDropDown && !Dropped) AutoDropping = true;
  TkvCustomMaskEdit::KeyDown(Key, Shift);
  // Backspace, Insert and Delete put the record into edit when typing is possible, and are dropped
  // when editing is not allowed.
  if (Key == VK_BACK || Key == VK_INSERT || Key == VK_DELETE) {
    if (CanType()) BeginEdit();
    if (!CanEdit()) Key = 0;
  } else if (!CanType() && !IsLinkBound() &&
             (Key == VK_END || Key == VK_HOME || Key == VK_LEFT || Key == VK_RIGHT)) {
    Key = 0;
  }
  // While open, paging, arrows and F4 move the grid. Closed, Alt with a move key, or F4 alone,
  // opens it.
  const bool Move = Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN;
  if (Dropped && (Move || Key == VK_F4)) {
    BeginEdit();
    // Moves reach the grid only when it may write: no data source, an editing link, or a
    // link-bound field, and not read-only.
    if ((!DataSource() || FDataLink->Editing() || IsLinkBound()) && !ReadOnly())
      FGrid->Perform(WM_KEYDOWN, Key, 0);
    Key = 0;
  } else if (!Dropped && ((Alt && Move) || (Key == VK_F4 && !Alt))) {
    DropDown();
    Key = 0;
  } else if (Dropped && Key == VK_ESCAPE) {
    Key = 0;
  }
  // With match text, Backspace or Delete in an open list sets the SkipCompletion marker. Any other
  // key that was not zeroed clears LastSearchText, so the next KeyUp sees a change.
  if (FShowMatchText && (Key == VK_BACK || Key == VK_DELETE)) {
    if (Dropped) LastSearchText = SkipCompletion;
  } else if (Key) {
    LastSearchText.clear();
  }
}

void TkvDBCustomLookupCombo::KeyPress(char32_t& Key) {
  // A parent grid's key-press handler runs first, and a key it zeroes goes no further.
  if (kvParentIsGrid(this))
    if (auto* Grid = dynamic_cast<TWinControl*>(Parent()); Grid && Grid->OnKeyPress) {
      Grid->OnKeyPress(Grid, Key);
      if (Key == 0) return;
    }
  const bool Dropped = IsDroppedDown();
  // With a picture mask, keys 32 to 254 go to the mask edit. A key it consumed that changed the
  // text moves the caret to the end and refreshes the lookup.
  if (PictureMaskInUse() && Key >= 32 && Key <= 254) {
    if (CanType()) BeginEdit();
    if (CanEdit()) {
      SetWindowReadOnly(false);
      const std::string Before = Text();
      TkvCustomMaskEdit::KeyPress(Key);
      if (Key == 0 && Text() != Before) {
        SetSelStart(int32_t(Utf8Length(Text())));
        if (Dropped || FShowMatchText) {
          AutoDropping = true;
          const TScopeExit Lower([this] { AutoDropping = false; });
          RefreshLookup();
        }
        return;
      }
    }
  }
  // Backspace (8) and Ctrl+X (24) are refused in a closed auto-dropping list-style combo without
  // the clear key.
  if (FAutoDropDown && FStyle == kvdotdot::csDropDownList && !FAllowClearKey && !Dropped &&
      (Key == 8 || Key == 24)) {
    Key = 0;
    return;
  }
  // The text this key will make, to tell whether the search has something new to look for.
  if (Dropped) {
    const std::u32string Now = Utf8ToUtf32(Text());
    const size_t Start = std::min(size_t(std::max(SelStart(), 0)), Now.size());
    const size_t End = std::min(Start + size_t(std::max(SelLength(), 0)), Now.size());
    std::u32string Next;
    // Example: with text "Abc", start 1 and no selection, Backspace gives "bc" and 'x' gives
    // "Axbc". With "b" selected, Backspace gives "Ac".
    if (Key == 8)
      Next = Start != End ? Now.substr(0, Start) + Now.substr(End)
                          : Now.substr(0, Start ? Start - 1 : 0) + Now.substr(Start);
    else
      Next = Now.substr(0, Start) + std::u32string(1, Key) + Now.substr(End);
    // A one-character last search always counts as changed.
    const bool Changed = Utf32ToUtf8(Next) != LastSearchText || Utf8Length(LastSearchText) == 1;
    // A printable key with a changed text, or Backspace when loSearchOnBackspace is set, starts
    // the delayed search.
    if ((Changed && Key > 31) || (Key == 8 && FGrid->Options().Contains(loSearchOnBackspace)))
      StartSearchTimer();
  }
  // Enter in an open list commits it, and the caret is shown again.
  if (Key == 13 && Dropped) {
    CommitFromKey();
    if (HandleAllocated()) ShowCaret(Handle());
    Key = 0;
    return;
  }
  // Escape drops the pending search, closes the list without taking a row, and puts back the text
  // and key saved on entry or drop-down.
  if (Key == 27) {
    DropPendingSearch();
    if (Dropped) CloseUp(false);
    if (IsBound()) {
      FGrid->DisplayText = SavedDisplayText;
      FGrid->KeyValue = SavedValue;
      SetText(SavedDisplayText);
      SetModified(false);
      {
        IgnoreDataChange = true;
        const TScopeExit Lower([this] { IgnoreDataChange = false; });
        FDataLink->Reset();
      }
      SelectAllIfTyping();
      auto* Host = dynamic_cast<TWinControl*>(Parent());
      TCustomForm* Form = GetParentForm(this);
      // Focus moves to the parent when the combo cannot take typing, or when it was closed inside
      // a DB grid.
      if (Host && (!CanType() || (!Dropped && kvParentIsCustomDBGrid(this))) && Form && Form->Visible() &&
          Host->CanFocus())
        Host->SetFocus();
    } else {
      // Unbound, the saved text and key are applied as the lookup value.
      SetDisplayValue(SavedDisplayText);
      SetLookupValue(SavedValue);
      SelectAllIfTyping();
    }
    Key = 0;
    return;
  }
  // A typed key of a field that holds what is typed must suit that field.
  if (!Dropped && Key > 31 && DisplayIsKey() && !FAutoDropDown && !FShowMatchText && CanType())
    if (TField* F = Field(); F && !F->IsValidChar(Key)) {
      MessageBeep(0);
      Key = 0;
      return;
    }
  // Backspace, Ctrl+V, Ctrl+X and printable keys need the record in edit. Tab and Enter are
  // swallowed.
  if (Key == 8 || Key == 22 || Key == 24 || Key >= 32) {
    if (CanType()) BeginEdit();
    if (!CanEdit()) {
      Key = 0;
      return;
    }
    SetWindowReadOnly(false);
  } else if (Key == 9 || Key == 13) {
    Key = 0;
    return;
  }
  TkvCustomMaskEdit::KeyPress(Key);
}

void TkvDBCustomLookupCombo::KeyUp(WORD& Key, TShiftState Shift) {
  const bool Dropped = IsDroppedDown();
  // With the clear key allowed, clearing an open list's empty text empties the key, the display
  // text and the highlight.
  if (FAllowClearKey && (Key == VK_DELETE || Key == VK_BACK)) {
    if (Dropped && !IsLinkBound() && Text().empty()) {
      if (IsBound()) {
        BeginEdit();
        FDataLink->Modified();
      }
      FGrid->KeyValue.clear();
      FGrid->DisplayText.clear();
      FGrid->HighlightRow = -1;
      Key = 0;
    } else if (!Dropped && SelLength() == int32_t(Utf8Length(Text()))) {
      // An empty text counts as wholly selected: in a drop-down style the edit has already
      // deleted it by now, and the clear was skipped, the key kept and the old name put back.
      if (IsLinkBound()) {
        // A link-bound field is cleared through all three key values and written back through
        // WriteLinkFields.
        SetText("");
        FGrid->KeyValue.clear();
        FGrid->KeyValue2.clear();
        FGrid->KeyValue3.clear();
        bool Changed = false;
        // The changed flag that WriteLinkFields returns is not read here.
        WriteLinkFields(Changed);
      } else {
        SetText("");
        if (IsBound()) {
          BeginEdit();
          FDataLink->Modified();
          FGrid->KeyValue.clear();
        } else {
          SetLookupValue("");
        }
      }
      Key = 0;
    }
  }
  TkvCustomMaskEdit::KeyUp(Key, Shift);
  // The search runs for a search key when the text differs from the last search, or when the last
  // search was one character.
  if ((Text() != LastSearchText || Utf8Length(LastSearchText) == 1) && kvIsLookupSearchKey(Key)) {
    const bool Erasing = (Key == VK_BACK || Key == VK_DELETE) && FShowMatchText;
    // A narrowed table with an empty query list and empty text has its range reset.
    if (auto* Table = dynamic_cast<TkvTable*>(LookupTable());
        Table && Table->Query()->Count() == 0 && Table->NarrowSearch() && Text().empty())
      Table->ResetRange();
    // Backspace and Delete in a closed list-style combo without the clear key end the auto
    // drop-down here.
    if ((Key == VK_BACK || Key == VK_DELETE) && FStyle == kvdotdot::csDropDownList && !FAllowClearKey &&
        !Dropped) {
      Key = 0;
      AutoDropping = false;
      return;
    }
    // The condition lines here pick the path: match-text completion with the list closed, or auto
    // drop-down.
    if (!Dropped && !FAutoDropDown && FShowMatchText && FStyle == kvdotdot::csDropDown && !Text().empty() &&
        !Erasing) {
      // Completion without a drop-down.
      ApplyLookupOrder(true);
      // AutoDropping is held only for the refresh and lowered even on an exception.
      AutoDropping = true;
      const TScopeExit Lower([this] { AutoDropping = false; });
      RefreshLookup();
    } else if (!Dropped && FAutoDropDown && !Text().empty()) {
      // The lookup is refreshed before DropDown, so the list opens already on the match.
      ApplyLookupOrder(true);
      AutoDropping = true;
      const TScopeExit Lower([this] { AutoDropping = false; });
      RefreshLookup();
      DropDown();
    }
  }
  // AutoDropping is always lowered at the end of KeyUp, whichever path ran.
  AutoDropping = false;
  // A search key with the list closed still tells a bound link that the record was modified.
  if (kvIsLookupSearchKey(Key) && !IsDroppedDown() && IsBound()) FDataLink->Modified();
}

// ---- focus and messages -----------------------------------------------------------------------------

void TkvDBCustomLookupCombo::DoEnter() {
  // The grid takes the text shown on entry as its display text before the base enter logic runs.
  FGrid->DisplayText = Text();
  TkvDBCustomCombo::DoEnter();
  // While the not-in-list handling is running, entry keeps the modified flag and the saved text
  // and key.
  if (!InNotInList) SetModified(false);
  if (!IsDroppedDown() && !InNotInList) {
    SavedDisplayText = Text();
    SavedValue = FGrid->KeyValue;
  }
}

void TkvDBCustomLookupCombo::CMExit(TMessage& Message) {
  // An exit that happens during the not-in-list handling is ignored.
  if (InNotInList) return;
  TkvDBCustomCombo::CMExit(Message);
  HasFocus = false;
  Invalidate();
}

void TkvDBCustomLookupCombo::Change() {
  // The link is told of changes only while it is editing. MarkModifiedOnChange also sets the
  // control's modified flag.
  if (FDataLink->Editing()) {
    FDataLink->Modified();
    if (MarkModifiedOnChange) SetModified(true);
  }
  TkvCustomMaskEdit::Change();
}

void TkvDBCustomLookupCombo::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CN_KEYDOWN:
      // At design time keys are not intercepted.
      if (!ComponentState().Contains(csDesigning) && HandleKeyMessage(Message.CharCode())) {
        Message.Result = 1;
        return;
      }
      // Tab, Enter and Escape on an open list return Result 0 without the base class, so the
      // base's handling of those keys is skipped while the list is open.
      if (IsDroppedDown() && (Message.CharCode() == VK_TAB || Message.CharCode() == VK_RETURN ||
                              Message.CharCode() == VK_ESCAPE)) {
        Message.Result = 0;
        return;
      }
      break;
    case CM_ENTER:
      TkvDBCustomCombo::Dispatch(Message);
      HasFocus = true;
      Invalidate();
      return;
    case CM_VISIBLECHANGED:
      TkvDBCustomCombo::Dispatch(Message);
      ShowPendingName();
      return;
    case WM_KILLFOCUS:
      TkvDBCustomCombo::Dispatch(Message);
      // Losing focus runs a pending search. An emptied, modified text without the clear key takes
      // the highlighted row, and the list is then closed.
      if (IsDroppedDown()) RunPendingSearch();
      if (IsDroppedDown() && Modified() && !FAllowClearKey && Text().empty()) TakeHighlightedRecord();
      CloseUp(true);
      return;
    // A modified text that is not in the list is still marked as a link modification.
    case CM_CANCELMODE: {
      if (Modified() && !ValueInList) {
        BeginEdit();
        if (FDataLink->Editing()) FDataLink->Modified();
      }
      // The sender in LParam is one of the combo's own parts when the cancel comes from inside,
      // and the list stays open then. The hook posts LParam 0, which closes it.
      auto* Sender = reinterpret_cast<TControl*>(Message.LParam);
      if (Sender && (Sender == this || Sender == ButtonHost() || Sender == Button() || Sender == FGrid))
        return;
      if (IsDroppedDown()) {
        TakeHighlightedRecord();
        if (ValueInList) AcceptGridValue(this);
      }
      CloseUp(true);
      return;
    }
    // Paste is refused for a closed auto-dropping combo. In an open list, the new text restarts
    // the search from scratch.
    case WM_PASTE:
      if (CanType()) BeginEdit();
      if (CanEdit() && !(FAutoDropDown && !IsDroppedDown())) {
        SetWindowReadOnly(false);
        TkvDBCustomCombo::Dispatch(Message);
        FDataLink->Modified();
        if (IsDroppedDown()) {
          LastSearchText.clear();
          RefreshLookup();
        }
      }
      return;
    case WM_CUT:
      if (CanType()) BeginEdit();
      if (CanEdit()) TkvDBCustomCombo::Dispatch(Message);
      return;
    // An edit-style combo places the caret. A closed list-style combo opens on the press through
    // the base handler.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // A list-style combo has no text to place a caret in: a click on it closes its open list
      // as it opened it.
      if (FStyle == kvdotdot::csDropDownList && IsDroppedDown()) {
        CloseUp(true);
        return;
      }
      const bool OpensList = !IsEditStyle();
      TkvDBCustomCombo::Dispatch(Message);
      // The press that opened the list stays with the combo, so that dragged into the list it
      // becomes a press there and the release picks a row, as from the button.
      FPressOpenedList = OpensList && IsDroppedDown();
      if (FPressOpenedList) SetMouseCapture(true);
      return;
    }
    case WM_MOUSEMOVE:
      // The captured drag is handed to the list with signed coordinates taken from LParam.
      if (FPressOpenedList && (Message.WParam & MK_LBUTTON) && MouseCapture())
        ForwardDragToDropDown(this, short(LOWORD(Message.LParam)), short(HIWORD(Message.LParam)));
      break;
    case WM_LBUTTONUP:
      // The release ends the capture taken on the press.
      if (FPressOpenedList) {
        FPressOpenedList = false;
        if (MouseCapture()) SetMouseCapture(false);
      }
      break;
    case WM_MOUSEWHEEL:
      // Each wheel message moves the grid by one row, down for a negative delta. The wheel is
      // swallowed while the list is open.
      if (IsDroppedDown()) {
        if (FGrid->DataLink()->Active()) {
          BeginEdit();
          const short Delta = short(HIWORD(Message.WParam));
          FGrid->Perform(WM_KEYDOWN, Delta < 0 ? VK_DOWN : VK_UP, 0);
        }
        Message.Result = 1;
        return;
      }
      break;
    case WM_PAINT:
      // The drop-down follows the combo when the form moved under an open list.
      if (IsDroppedDown()) PositionDropDown();
      break;
    default:
      break;
  }
  TkvDBCustomCombo::Dispatch(Message);
}

// ---- the mouse hook --------------------------------------------------------------------------------

void TkvDBCustomLookupCombo::InstallMouseHook() {
  // One hook serves the thread for all combos, but FHookOwner is updated on every call.
  if (!FMouseHook)
    FMouseHook = SetWindowsHookEx(WH_MOUSE, &TkvDBCustomLookupCombo::LookupComboMouseHook, nullptr,
                                  GetCurrentThreadId());
  FHookOwner = this;
}

void TkvDBCustomLookupCombo::RemoveMouseHook() {
  // Removing the hook also forgets its owner.
  if (FMouseHook) UnhookWindowsHookEx(FMouseHook);
  FMouseHook = nullptr;
  FHookOwner = nullptr;
}

LRESULT TkvDBCustomLookupCombo::LookupComboMouseHook(int Code, WPARAM WParam, LPARAM LParam) {
  // The next hook is always called first, and its result is returned on every path.
  const LRESULT Result = CallNextHookEx(FMouseHook, Code, WParam, LParam);
  if (Code < 0 || (WParam != WM_LBUTTONDOWN && WParam != WM_NCLBUTTONDOWN)) return Result;
  // The combo acted on is the screen's active control, not FHookOwner.
  auto* Combo = Screen ? dynamic_cast<TkvDBCustomLookupCombo*>(Screen->ActiveControl()) : nullptr;
  if (!Combo || !Combo->IsDroppedDown() || !Combo->HandleAllocated() || !Combo->FGrid->HandleAllocated())
    return Result;
  const POINT Point = reinterpret_cast<const MOUSEHOOKSTRUCT*>(LParam)->pt;
  RECT GridRect{}, ComboRect{};
  GetWindowRect(Combo->FGrid->Handle(), &GridRect);
  GetWindowRect(Combo->Handle(), &ComboRect);
  // A press outside both the open list and the combo posts CM_CANCELMODE with LParam 0, which
  // Dispatch treats as a press from outside.
  if (!PtInRect(&GridRect, Point) && !PtInRect(&ComboRect, Point))
    PostMessage(Combo->Handle(), CM_CANCELMODE, 0, 0);
  return Result;
}
