// TkvCustomDBGrid: cell hints. With dgShowCellHint, a cell whose text does not fit shows its
// whole text in a hint window laid over the cell as soon as the mouse enters it. The hint goes
// when the mouse leaves the cell or the grid, when the mouse is pressed, and after a while
// (HintHidePause, but at least 16 ticks of the grid's 250 ms hint timer).

#include <algorithm>

#include "kvcontrols/editors/common/kvdrawing.h"
#include "kvcontrols/grid/kvcustomdbgrid.h"
#include "kvcontrols/grid/kvgridhintwindow.h"
#include "platform/db/field.h"
#include "platform/forms/core/application.h"
#include "platform/forms/graphics/brush.h"
#include "platform/forms/graphics/font.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/rect.h"
#include "platform/gdi/text.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/monitor.h"
#include "platform/user/user.h"

namespace {

constexpr UINT_PTR HintTimerId = 0x4B48;
constexpr int HintInterval = 250;

bool GivesHintText(TField* Field) {
  switch (Field->DataType()) {
    case ftBlob:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
      return false;
    default:
      return true;
  }
}

}  // namespace

void TkvCustomDBGrid::CreateCellHintWindow() {
  FHintWindow = new TkvGridHintWindow(this);
  FHintWindow->SetColor(clInfoBk);
  FHintWindow->Font()->Assign(Font());
  FHintWindow->Font()->SetColor(clInfoText);
}

void TkvCustomDBGrid::HideCellHint() {
  FHintTicks = 0;
  if (HandleAllocated()) KillTimer(Handle(), HintTimerId);
  if (!FHintWindow) return;
  TkvGridHintWindow* Window = FHintWindow;
  FHintWindow = nullptr;
  Window->Free();
}

void TkvCustomDBGrid::UpdateCellHint(int X, int Y) {
  if (!FOptions.Contains(dgShowCellHint) || !FDataLink->Active()) return;
  const TGridCoord Cell = MouseCoord(X, Y);
  if (Cell == FLastHintCell) return;
  HideCellHint();
  FLastHintCell = Cell;
  if (Cell.X < FIndicatorOffset || Cell.Y < FTitleOffset || !IsDataCell(Cell.X, Cell.Y)) return;
  // The current cell being edited shows its whole text already.
  if (Cell == FCurrent &&
      ((InplaceEditor() && InplaceEditor()->Visible()) || (FCellControl && FCellControl->Visible())))
    return;
  const int DataCol = DataColumnOf(Cell.X);
  TField* Field = FieldOfDataColumn(DataCol);
  const int Record = DataRowOf(Cell.Y) + FRowOffset;
  if (!Field || !GivesHintText(Field) || Record < 0 || Record >= FDataLink->RecordCount()) return;
  std::string Text;
  // The cell draws its text in the font its colour handler gives it (a larger or bold font cuts
  // off what the grid's own font would fit): the text is measured and shown in that font.
  TFont CellFont;
  CellFont.Assign(Font());
  {
    const int Saved = FDataLink->ActiveRecord();
    FDataLink->SetActiveRecord(Record);
    const TScopeExit Restore([Link = FDataLink.get(), Saved] { Link->SetActiveRecord(Saved); });
    FMappedText = false;
    Text = GetFieldText(DataCol);
    if (Text.empty()) return;
    TBrush CellBrush;
    CellBrush.SetColor(Color());
    TGridDrawState State;
    if (Cell == FCurrent) State.Include(gdSelected);
    const int DataRow = DataRowOf(Cell.Y);
    FCalcCol = DataCol;
    FCalcRow = DataRow;
    DoCalcCellColors(Field, State, IsRowHighlighted(Cell.X, DataRow, State, Text), &CellFont, &CellBrush);
  }
  const RECT CellArea = CellRect(Cell.X, Cell.Y);
  const int CellWidth = CellArea.right - CellArea.left, CellHeight = CellArea.bottom - CellArea.top;
  UINT Flags = DT_NOPREFIX;
  if (FOptions.Contains(dgWordWrap)) Flags |= DT_WORDBREAK | DT_EDITCONTROL;
  if (Text.find('\t') != std::string::npos) Flags |= DT_EXPANDTABS;
  const SIZE Needed = kvMeasureText(&CellFont, Text, std::max(CellWidth - 4, 1), Flags);
  if (Needed.cy <= CellHeight && Needed.cx < CellWidth - 1) return;

  CreateCellHintWindow();
  FHintWindow->Font()->Assign(&CellFont);
  FHintWindow->Font()->SetColor(clInfoText);
  FHintWindow->Alignment = FMappedText ? taLeftJustify : Field->Alignment();
  bool WordWrap = true, DoDefault = true;
  const int InitialMaxHeight = CellHeight - 2;
  int32_t MaxHeight = InitialMaxHeight;
  // The monitor the cell is on: the hint is no wider than it, and turns to end at the cell's right
  // where it would run past that monitor's right edge onto the next one.
  const RECT CellOnScreen = MirroredRect(CellArea);
  const POINT CellCorner = ClientToScreen(POINT{CellOnScreen.left, CellOnScreen.top});
  MONITORINFO Monitor;
  GetMonitorInfoA(MonitorFromPoint(CellCorner, MONITOR_DEFAULTTONEAREST), &Monitor);
  // Less the hint's own margin of 8, so that the widest hint still fits on it whole.
  int32_t MaxWidth = Monitor.rcMonitor.right - Monitor.rcMonitor.left - 8;
  FHintWindow->SetCaption(Text);
  OnCreateHintWindow(this, FHintWindow, Field, CellArea, WordWrap, MaxWidth, MaxHeight, DoDefault);
  DoCreateHintWindow();
  MaxWidth = std::max<int32_t>(MaxWidth, CellWidth - 4);
  if (!DoDefault || !FHintWindow) return;
  FHintWindow->WordWrap = WordWrap;
  SIZE Size = kvMeasureText(FHintWindow->Font(), Text, std::max(MaxWidth, 1),
                            DT_NOPREFIX | (WordWrap ? DT_WORDBREAK : 0));
  Size.cx = std::min<LONG>(Size.cx, MaxWidth);
  Size.cy = std::min<LONG>(Size.cy, MaxHeight);
  RECT Place = CellArea;
  Place.bottom -= 2;
  if (MaxHeight != InitialMaxHeight) Place.bottom = std::max<LONG>(Place.bottom, Place.top + Size.cy);
  const bool RightSide =
      FHintWindow->Alignment != taLeftJustify ||
      (CellArea.left + Size.cx + 8 > MaxWidth && CellCorner.x + Size.cx + 8 > Monitor.rcMonitor.right);
  if (RightSide)
    Place.left = Place.right - Size.cx - 8;
  else
    Place.right = Place.left + Size.cx + 8;
  // Over the cell where it shows: a right-to-left grid shows its cells mirrored.
  Place = MirroredRect(Place);
  const POINT TopLeft = ClientToScreen(POINT{Place.left, Place.top - 1});
  // Four pixels more below than the cell gives: the hint draws its text 2 pixels down inside a
  // border, and the cell's own height cut the text's foot off.
  RECT OnScreen{TopLeft.x, TopLeft.y, TopLeft.x + (Place.right - Place.left),
                TopLeft.y + (Place.bottom - Place.top) + 4};
  // Moved onto the cell's monitor where it would reach past one of its sides: the hint window
  // holds itself to the monitor of its corner, which may be the other one.
  if (OnScreen.right > Monitor.rcMonitor.right)
    OffsetRect(&OnScreen, Monitor.rcMonitor.right - OnScreen.right, 0);
  if (OnScreen.left < Monitor.rcMonitor.left)
    OffsetRect(&OnScreen, Monitor.rcMonitor.left - OnScreen.left, 0);
  FHintWindow->ActivateHint(OnScreen, Text);
  FHintTicks = 0;
  if (HandleAllocated()) SetTimer(Handle(), HintTimerId, HintInterval, nullptr);
}

bool TkvCustomDBGrid::HintTimerTick(WPARAM TimerId) {
  if (TimerId != HintTimerId) return false;
  if (!FHintWindow) {
    HideCellHint();
    return true;
  }
  POINT Cursor{};
  GetCursorPos(&Cursor);
  const POINT Local = ScreenToClient(Cursor);
  RECT Cell = CellRect(FLastHintCell.X, FLastHintCell.Y);
  InflateRect(&Cell, 1, 1);
  const RECT Client = ClientRect();
  const POINT InLayout{MirroredX(Local.x), Local.y};
  if (PtInRect(&Cell, InLayout) && PtInRect(&Client, Local)) {
    const int Limit = std::max(Application ? Application->HintHidePause() / HintInterval : 0, 16);
    if (++FHintTicks > Limit) HideCellHint();
  } else {
    HideCellHint();
    FLastHintCell = TGridCoord{0, 0};
  }
  return true;
}
