/*
 * Wraps the system month-calendar window so that its value, selection range and limits live in the
 * control's own fields (FDateTime, FStartDate/FEndDate, FMinDate/FMaxDate) and are sent to the
 * window with MCM_ messages while it exists; CreateWnd sends them again whenever the window is
 * made. A day count of 0 stands for "no date" throughout, so a zero limit is no limit. WndProc
 * holds back clicks on title parts and on days outside the limits and passes them to MouseDown,
 * which steps months, clamps to the limits or opens the month and year popup menus. WM_NOTIFY goes
 * to CNNotify, which takes selection changes and fills bold-day requests from OnCalcBoldDay. The
 * date setters check the limits and raise EDateTimeError, while SetDateTime clamps without
 * raising.
 */
#include "kvcontrols/editors/picker/kvmonthcalendar.h"

#include <algorithm>
#include <cmath>

#include "kvcontrols/editors/common/kvdrawing.h"
#include "kvcontrols/editors/common/kvhelpers.h"
#include "kvcontrols/editors/common/kvintl.h"
#include "kvcontrols/editors/picker/kvmonthcalendarlogic.h"
#include "platform/forms/core/screen.h"
#include "platform/forms/dialogs/inputbox.h"
#include "platform/forms/graphics/font.h"
#include "platform/gdi/text.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/sysutils.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TCalendarPopupMenu)
KORCAM_REGISTER_CLASS(TkvMonthCalendar)

namespace {

// Truncates toward zero, so 2.75 gives 2 and -1.25 gives -1; day 0 is what the rest of the file
// reads as "no date".
TDateTime WholeDay(TDateTime Value) {
  return std::trunc(Value);
}

// The time of day as a positive fraction: before 30 December 1899 the day count is negative and
// the time of day counts away from it.
TDateTime TimeOfDay(TDateTime Value) {
  // For -1.25 this gives 0.25, the same time of day that WholeDay's -1 was cut from.
  return std::fabs(Value - std::trunc(Value));
}

[[noreturn]] void RaiseAboveMax(TDateTime MaxDate) {
  throw EDateTimeError(Format("Date exceeds maximum of %s", DateToStr(MaxDate)));
}

[[noreturn]] void RaiseBelowMin(TDateTime MinDate) {
  throw EDateTimeError(Format("Date is less than minimum of %s", DateToStr(MinDate)));
}

// The day Day of Year / Month, cut to the month's length (0 when there is no such month).
TDateTime CutDay(int Year, int Month, int Day) {
  // A day past the month's end becomes its last day: day 31 in a 30-day month gives day 30. A zero
  // result is read by callers as "no date".
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12) return 0;
  return EncodeDate(Year, Month, std::min(Day, DaysInAMonth(Year, Month)));
}

// DecodeDate fills 16-bit unsigned parts; they are copied into ints so that callers can do signed
// month and year arithmetic.
void Parts(TDateTime Value, int& Year, int& Month, int& Day) {
  uint16_t Y = 0, M = 0, D = 0;
  DecodeDate(Value, Y, M, D);
  Year = Y;
  Month = M;
  Day = D;
}

// A menu closed by a press of the left button: that press goes on to the calendar, and when it
// is on the same title part it only closes the menu. A menu closed by a key or a pick leaves
// the next click free to open it again.
bool ClosedByPress() {
  // Peeks at WM_LBUTTONDOWN with PM_NOREMOVE, so the pending press stays in the queue and the
  // calendar still receives it.
  MSG Pending{};
  return GetKeyState(VK_LBUTTON) < 0 ||
         PeekMessageA(&Pending, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE);
}

// The answer buffer of the day-state request: as many months as a calendar asks for at most.
MONTHDAYSTATE DayStateAnswer[14];

}  // namespace

// ---- TCalendarPopupMenu ----------------------------------------------------------------------------

void TCalendarPopupMenu::Popup(int X, int Y) {
  // IsPopupMenuShowing reads this state while the menu is up; the scope guard clears it even if
  // Popup throws.
  FShowing = true;
  const TScopeExit Restore([this] { FShowing = false; });
  TPopupMenu::Popup(X, Y);
}

// ---- construction --------------------------------------------------------------------------------

TkvMonthCalendar::TkvMonthCalendar(TComponent* AOwner) : TWinControl(AOwner) {
  InitMonthCalendarClass();
  FCalColors = std::make_unique<TkvDateTimeColors>(this);
  FPopupYearOptions = std::make_unique<TkvPopupYearOptions>();
  // Starts at the current date and time; CreateWnd selects it once the window exists.
  FDateTime = Now();
  SetControlStyle(ControlStyle() + csClickEvents + csOpaque + csDoubleClicks + csFixedHeight);
  SetColor(clWindow);
  SetParentColor(false);
  SetTabStop(true);
  // The default size; once a window exists, SetBounds raises it to the size the window reports it
  // needs.
  SetBounds(Left(), Top(), 155, 160);
  // Built once, with the items in month order. MonthClick finds the chosen month by matching the
  // item's caption against LongMonthNames, so the captions must stay those names.
  FMonthMenu = new TCalendarPopupMenu(this);
  FMonthMenu->SetAutoHotkeys(maManual);
  FMonthMenu->SetAlignment(paRight);
  for (int Month = 1; Month <= 12; ++Month) {
    auto* Item = new TMenuItem(FMonthMenu);
    Item->SetCaption(FormatSettings().LongMonthNames[Month - 1]);
    Item->OnClick = TNotifyEvent(this, &TkvMonthCalendar::MonthClick);
    FMonthMenu->Items()->Add(Item);
  }
}

TkvMonthCalendar::~TkvMonthCalendar() = default;

// Copies into the owned object; passing the owned object itself changes nothing.
void TkvMonthCalendar::SetCalColors(TkvDateTimeColors* Value) {
  if (Value != FCalColors.get()) FCalColors->Assign(Value);
}

void TkvMonthCalendar::SetPopupYearOptions(TkvPopupYearOptions* Value) {
  if (Value != FPopupYearOptions.get()) FPopupYearOptions->Assign(Value);
}

// When this is false the setters only store their values, and CreateWnd selects them later.
bool TkvMonthCalendar::WindowReady() const {
  return HandleAllocated() || Parent() || ParentWindow();
}

void TkvMonthCalendar::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  // Options become MCS_ styles fixed at creation, which is why SetOptions recreates the window.
  Params.WindowClass.lpfnWndProc = MonthCalWindowProc;
  if (FOptions.Contains(mdoDayState)) Params.Style |= MCS_DAYSTATE;
  if (FOptions.Contains(mdoMultiSelect)) Params.Style |= MCS_MULTISELECT;
  if (FOptions.Contains(mdoWeekNumbers)) Params.Style |= MCS_WEEKNUMBERS;
  if (FOptions.Contains(mdoNoTodayCircle)) Params.Style |= MCS_NOTODAYCIRCLE;
  if (FOptions.Contains(mdoNoToday)) Params.Style |= MCS_NOTODAY;
  if (FBorderStyle == bsSingle) Params.Style |= WS_BORDER;
  // Drops the redraw-on-resize class styles and adds CS_DBLCLKS, so WM_LBUTTONDBLCLK reaches
  // WndProc.
  Params.WindowClass.style = (Params.WindowClass.style & ~(CS_HREDRAW | CS_VREDRAW)) | CS_DBLCLKS;
}

void TkvMonthCalendar::CreateWnd() {
  TWinControl::CreateWnd();
  // The control hears its window's notifications wherever the window is re-parented.
  MonthCalSetNotifyWindow(Handle(), Handle());
  // The font is set before AdjustSize so the minimum size is measured with it.
  SendMessageA(Handle(), WM_SETFONT, WPARAM(Font()->Handle()), 0);
  // The limits go in before the selection, so the date selected next is already checked against
  // them.
  SetRange(FMaxDate, FMinDate);
  if (FOptions.Contains(mdoMultiSelect)) {
    SendMessageA(Handle(), MCM_SETMAXSELCOUNT, WPARAM(FMaxSelectCount), 0);
    // A stored range is restored only when both of its ends are set; otherwise the single date is
    // selected.
    if (WholeDay(FEndDate) != 0 && WholeDay(FStartDate) != 0)
      SetSelRange(FEndDate, FStartDate);
    else
      SetDateTime(FDateTime);
  } else {
    SetDateTime(FDateTime);
  }
  FCalColors->ApplyColors();
  ApplyFirstDayOfWeek();
  AdjustSize();
}

void TkvMonthCalendar::Loaded() {
  TWinControl::Loaded();
  // Properties streamed in after a window already existed take effect through a fresh CreateWnd.
  if (HandleAllocated()) RecreateWnd();
}

// ---- value ---------------------------------------------------------------------------------------

void TkvMonthCalendar::SetDate(TDateTime Value) {
  // Only the date part is compared, so a value on the same day but with another time changes
  // nothing; the time of FDateTime is kept.
  if (WholeDay(Value) == WholeDay(FDateTime)) return;
  // Composed with the day's sign: a plain sum put the time of day onto the next day on either side
  // of 30 December 1899.
  const TDateTime Candidate = ComposeDateTime(WholeDay(Value), TimeOfDay(FDateTime));
  // A candidate of day 0 is "no date": it is not stored, and the control is only repainted.
  if (Candidate == 0) {
    Invalidate();
    return;
  }
  // Both limits are checked before anything changes, so a raise here leaves the value as it was.
  if (FMaxDate != 0 && WholeDay(Candidate) > WholeDay(FMaxDate)) RaiseAboveMax(FMaxDate);
  if (FMinDate != 0 && WholeDay(Candidate) < WholeDay(FMinDate)) RaiseBelowMin(FMinDate);
  // A refused or failed change shows the date kept again.
  TScopeExit Rollback([this] { SetDateTime(FDateTime); });
  SetDateTime(Candidate);
  Rollback.Dismiss();
}

void TkvMonthCalendar::SetTime(TDateTime Value) {
  // Only the time is compared here, and the stored day is kept.
  if (TimeOfDay(Value) == TimeOfDay(FDateTime)) return;
  const TDateTime Candidate = ComposeDateTime(WholeDay(FDateTime), TimeOfDay(Value));
  if (Candidate == 0) {
    Invalidate();
    return;
  }
  SetDateTime(Candidate);
}

void TkvMonthCalendar::SetDateTime(TDateTime X) {
  // Clamps without raising: a value past a limit becomes that limit, time included, and a negative
  // day with no minimum becomes day 1.
  if (FMaxDate != 0 && WholeDay(X) > WholeDay(FMaxDate))
    X = FMaxDate;
  else if (FMinDate != 0 && WholeDay(X) < WholeDay(FMinDate))
    X = FMinDate;
  else if (FMinDate == 0 && WholeDay(X) < 0)
    X = EncodeDate(1899, 12, 31);
  // In multi-select mode a single date collapses the range to that date.
  if (FOptions.Contains(mdoMultiSelect)) FStartDate = FEndDate = X;
  // FDateTime changes only when the window accepted the date, or when there is no window yet.
  if (SelectDate(X)) FDateTime = X;
}

bool TkvMonthCalendar::SelectDate(TDateTime X) {
  if (FOptions.Contains(mdoMultiSelect)) return SetSelRange(X, X);
  // Without a window the value waits for CreateWnd, which selects it.
  if (!WindowReady()) return true;
  SYSTEMTIME Time = DateTimeToSystemTime(X);
  // MCM_SETCURSEL returns nonzero on success; a zero result leaves FDateTime unchanged.
  return SendMessageA(Handle(), MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&Time)) != 0;
}

bool TkvMonthCalendar::SetSelRange(TDateTime A, TDateTime B) {
  if (!FOptions.Contains(mdoMultiSelect)) return false;
  // The ends are put in order and their times dropped: A = 5.5 and B = 3.2 give the range 3 to 5.
  FStartDate = WholeDay(std::min(A, B));
  FEndDate = WholeDay(std::max(A, B));
  if (!WindowReady()) return true;
  SYSTEMTIME Range[2] = {DateTimeToSystemTime(FStartDate), DateTimeToSystemTime(FEndDate)};
  return SendMessageA(Handle(), MCM_SETSELRANGE, 0, reinterpret_cast<LPARAM>(Range)) != 0;
}

// A value on day 0 is ignored. A value beyond a limit stores that limit before raising, so
// FStartDate holds the limit after the exception.
void TkvMonthCalendar::SetStartDate(TDateTime Value) {
  if (WholeDay(Value) == 0) {
    Invalidate();
    return;
  }
  if (FMaxDate != 0 && WholeDay(Value) > WholeDay(FMaxDate)) {
    FStartDate = FMaxDate;
    RaiseAboveMax(FMaxDate);
  }
  if (FMinDate != 0 && WholeDay(Value) < WholeDay(FMinDate)) {
    FStartDate = FMinDate;
    RaiseBelowMin(FMinDate);
  }
  FStartDate = Value;
  // The range reaches the window only once both ends are set and they lie on different days.
  if (FEndDate != 0 && WholeDay(FEndDate) != WholeDay(FStartDate)) SetSelRange(FStartDate, FEndDate);
}

void TkvMonthCalendar::SetEndDate(TDateTime Value) {
  if (WholeDay(Value) == 0) {
    Invalidate();
    return;
  }
  if (FMaxDate != 0 && WholeDay(Value) > WholeDay(FMaxDate)) {
    FEndDate = FMaxDate;
    RaiseAboveMax(FMaxDate);
  }
  if (FMinDate != 0 && WholeDay(Value) < WholeDay(FMinDate)) {
    FEndDate = FMinDate;
    RaiseBelowMin(FMinDate);
  }
  FEndDate = Value;
  if (FStartDate != 0 && WholeDay(FEndDate) != WholeDay(FStartDate)) SetSelRange(FStartDate, FEndDate);
}

void TkvMonthCalendar::SetMaxDate(TDateTime Value) {
  // Checked before the equality test, so a maximum below the minimum raises even when it equals
  // the current maximum. A zero value clears the limit.
  if (Value != 0 && FMinDate != 0 && Value < FMinDate) RaiseBelowMin(FMinDate);
  if (Value == FMaxDate) return;
  SetRange(Value, FMinDate);
  FMaxDate = Value;
}

void TkvMonthCalendar::SetMinDate(TDateTime Value) {
  // Zero is never above a set maximum, so clearing the minimum always gets past this check.
  if (FMaxDate != 0 && Value > FMaxDate) RaiseAboveMax(FMaxDate);
  if (Value == FMinDate) return;
  // The window gets the new limit before the field is stored; SetRange reads only its arguments.
  SetRange(FMaxDate, Value);
  FMinDate = Value;
}

void TkvMonthCalendar::SetRange(TDateTime Max, TDateTime Min) {
  // A zero limit leaves its flag out, and the window then ignores that end of the array.
  DWORD Flags = 0;
  if (Min != 0) Flags |= GDTR_MIN;
  if (Max != 0) Flags |= GDTR_MAX;
  if (!WindowReady()) return;
  SYSTEMTIME Range[2] = {DateTimeToSystemTime(WholeDay(Min)), DateTimeToSystemTime(WholeDay(Max))};
  // Clearing both limits also reaches the window, so an earlier range does not linger.
  SendMessageA(Handle(), MCM_SETRANGE, Flags, reinterpret_cast<LPARAM>(Range));
}

void TkvMonthCalendar::SetFirstDayOfWeek(TkvCalDayOfWeek Value) {
  FFirstDayOfWeek = Value;
  if (HandleAllocated()) ApplyFirstDayOfWeek();
}

void TkvMonthCalendar::ApplyFirstDayOfWeek() {
  // The locale counts like the calendar window: Monday 0 ... Sunday 6.
  const int Day =
      FFirstDayOfWeek == kvdowLocaleDefault ? int(FormatSettings().FirstDayOfWeek) % 7 : int(FFirstDayOfWeek);
  SendMessageA(Handle(), MCM_SETFIRSTDAYOFWEEK, 0, LPARAM(Day));
}

void TkvMonthCalendar::SetOptions(const TkvMonthOptions& Value) {
  if (Value == FOptions) return;
  FOptions = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TkvMonthCalendar::SetBorderStyle(TBorderStyle Value) {
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TkvMonthCalendar::SetMaxSelectCount(int32_t Value) {
  if (Value == FMaxSelectCount) return;
  FMaxSelectCount = Value;
  // Sent at once when a window exists; otherwise CreateWnd sends it.
  if (HandleAllocated()) SendMessageA(Handle(), MCM_SETMAXSELCOUNT, WPARAM(Value), 0);
}

void TkvMonthCalendar::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // Our window lays itself out anew on every size, so a size change needs no new window; it
  // only never goes below what the month needs.
  if (HandleAllocated()) {
    RECT Min{};
    if (SendMessageA(HandleIfAllocated(), MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&Min))) {
      const int Border = FBorderStyle == bsSingle ? 2 : 0;
      // For example, a minimum rectangle 164 wide with a single border (2) keeps the width at 166
      // or more.
      AWidth = std::max<int>(AWidth, Min.right + Border);
      AHeight = std::max<int>(AHeight, Min.bottom + Border);
    }
  }
  TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TkvMonthCalendar::AdjustSize() {
  if (!HandleAllocated()) return;
  // Sends the current bounds through SetBounds again, so the minimum is applied after the font or
  // the window changes.
  SetBounds(Left(), Top(), Width(), Height());
}

bool TkvMonthCalendar::IsPopupMenuShowing() const {
  return (FYearMenu && FYearMenu->IsShowing()) || (FMonthMenu && FMonthMenu->IsShowing());
}

void TkvMonthCalendar::FocusIfVisible() {
  if (Visible() && CanFocus()) SetFocus();
}

void TkvMonthCalendar::Change() {
  if (OnChange) OnChange(this);
}

// ---- messages ------------------------------------------------------------------------------------

UINT TkvMonthCalendar::HitTest(int X, int Y, SYSTEMTIME& Day) const {
  // Info.st is filled by the window only for hits that have a date; otherwise it stays zeroed.
  MCHITTESTINFO Info{};
  Info.cbSize = sizeof(Info);
  Info.pt = POINT{X, Y};
  SendMessageA(HandleIfAllocated(), MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&Info));
  Day = Info.st;
  return Info.uHit;
}

bool TkvMonthCalendar::OutsideRange(int Year, int Month, int Day) const {
  // Parts that make no date report false, so they are not blocked. A day past the month's end is
  // tested as the last day.
  if (Year > 9999 || Day < 1 || Day > 31) return false;
  const TDateTime Date = CutDay(Year, Month, Day);
  if (Date == 0) return false;
  if (FMinDate != 0 && Date < WholeDay(FMinDate)) return true;
  if (FMaxDate != 0 && Date > WholeDay(FMaxDate)) return true;
  return false;
}

void TkvMonthCalendar::WndProc(TMessage& Message) {
  // The interception below works only on a visible window at run time.
  if (HandleAllocated() && IsWindowVisible(HandleIfAllocated()) && !ComponentState().Contains(csDesigning)) {
    // The coordinates are cast through short so points left of or above the window come out
    // negative.
    const int X = short(LOWORD(Message.LParam)), Y = short(HIWORD(Message.LParam));
    SYSTEMTIME Day{};
    switch (Message.Msg) {
      case WM_MOUSEMOVE:
      case WM_LBUTTONUP: {
        // The window would track or select a day outside the range: it never sees the message.
        const UINT Hit = HitTest(X, Y, Day);
        // The NEXT and PREV bits are masked out so the grey days of neighbouring months count as
        // dates too.
        if ((Hit & ~(MCHT_NEXT | MCHT_PREV)) == MCHT_CALENDARDATE &&
            OutsideRange(Day.wYear, Day.wMonth, Day.wDay)) {
          if (Message.Msg == WM_LBUTTONUP) {
            // The button-up never reaches the window, so any capture it holds is released here.
            if (GetCapture() == HandleIfAllocated()) ReleaseCapture();
            MouseUp(mbLeft, KeysToShiftState(WORD(Message.WParam)), X, Y);
          }
          return;
        }
        break;
      }
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK: {
        // Recorded before the click is handled, because the click closes the open menu; MouseDown
        // uses these flags to toggle.
        FYearMenuWasShowing = FYearMenu && FYearMenu->IsShowing();
        FMonthMenuWasShowing = FMonthMenu->IsShowing();
        const UINT Hit = HitTest(X, Y, Day);
        const bool OnTitle = Hit == MCHT_TITLEMONTH || Hit == MCHT_TITLEYEAR || Hit == MCHT_TITLEBTNPREV ||
                             Hit == MCHT_TITLEBTNNEXT;
        const bool OnBlockedDay = (Hit & ~(MCHT_NEXT | MCHT_PREV)) == MCHT_CALENDARDATE &&
                                  OutsideRange(Day.wYear, Day.wMonth, Day.wDay);
        // At run time on a visible window these clicks do not reach the window: MouseDown handles
        // them alone.
        if (OnTitle || OnBlockedDay) {
          MouseDown(mbLeft, KeysToShiftState(WORD(Message.WParam)), X, Y);
          return;
        }
        break;
      }
      default:
        break;
    }
  }
  TWinControl::WndProc(Message);
}

void TkvMonthCalendar::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_NOTIFY:
      // Only notifications sent by this control's own window are handled; any other WM_NOTIFY goes
      // to the base class.
      if (HandleAllocated() && reinterpret_cast<NMHDR*>(Message.LParam)->hwndFrom == HandleIfAllocated()) {
        CNNotify(Message);
        return;
      }
      break;
    case CM_COLORCHANGED:
      TWinControl::Dispatch(Message);
      Invalidate();
      return;
    case CM_FONTCHANGED:
      TWinControl::Dispatch(Message);
      if (HandleAllocated()) {
        // An lParam of 1 asks the window to redraw with the new font.
        SendMessageA(Handle(), WM_SETFONT, WPARAM(Font()->Handle()), 1);
        AdjustSize();
      }
      return;
    case CM_SHOWINGCHANGED:
      // Reset whenever visibility changes, so the next title click after showing opens its menu.
      FMonthMenuClosed = false;
      FYearMenuClosed = false;
      break;
    case CN_KEYDOWN:
      // PgUp, PgDn and the arrows belong to the calendar, not to the form's dialog keys.
      if (!ComponentState().Contains(csDesigning)) {
        const WORD Key = WORD(Message.WParam);
        const bool Ctrl = GetKeyState(VK_CONTROL) < 0;
        if ((Key == VK_PRIOR || Key == VK_NEXT || (Key >= VK_LEFT && Key <= VK_DOWN)) &&
            (!Ctrl || kvParentIsGrid(this))) {
          // A result of 0 leaves the key out of dialog-key handling, so it reaches the calendar
          // and KeyDown; Ctrl with these keys goes to the form unless the parent is a grid.
          Message.Result = 0;
          return;
        }
      }
      break;
    default:
      break;
  }
  TWinControl::Dispatch(Message);
}

void TkvMonthCalendar::CNNotify(TMessage& Message) {
  auto* Header = reinterpret_cast<NMHDR*>(Message.LParam);
  if (Header->code == MCN_SELCHANGE) {
    const auto* Note = reinterpret_cast<NMSELCHANGE*>(Message.LParam);
    const TDateTime OldStart = FStartDate, OldEnd = FEndDate;
    const TDateTime Start = SystemTimeToDateTime(Note->stSelStart);
    // The start is raised to the minimum if below it; the maximum is not checked here.
    FStartDate = (FMinDate != 0 && Start < WholeDay(FMinDate)) ? FMinDate : WholeDay(Start);
    if (FOptions.Contains(mdoMultiSelect)) {
      const TDateTime End = SystemTimeToDateTime(Note->stSelEnd);
      FEndDate = (FMinDate != 0 && End < WholeDay(FMinDate)) ? FMinDate : WholeDay(End);
      // Change for a dragged range is fired once, from MouseUp, and not on every step of the drag.
      if (FStartDate != OldStart || FEndDate != OldEnd) FSelRangeDirty = true;
    } else {
      FEndDate = FStartDate;
    }
    // A single-day selection on a new day goes through SetDate, which keeps the stored time of
    // day.
    if (WholeDay(FStartDate) == WholeDay(FEndDate) && WholeDay(FStartDate) != WholeDay(FDateTime)) {
      SetDate(FStartDate);
      Change();
    }
    Message.Result = 0;
    return;
  }
  if (Header->code == MCN_GETDAYSTATE) {
    // While loading no answer is filled in, but the notification is still marked as handled.
    if (!ComponentState().Contains(csLoading)) FillDayState(*reinterpret_cast<NMDAYSTATE*>(Message.LParam));
    Message.Result = 0;
    return;
  }
  TWinControl::Dispatch(Message);
}

void TkvMonthCalendar::FillDayState(NMDAYSTATE& Request) {
  // At most 14 months are answered; any beyond that are left untouched.
  const int Count = std::min<int>(Request.cDayState, int(std::size(DayStateAnswer)));
  for (int I = 0; I < Count; ++I) {
    int Month = 0, Year = 0;
    kvDayStateMonth(Request.stStart.wMonth, Request.stStart.wYear, I, Month, Year);
    DayStateAnswer[I] = 0;
    // Months outside years 1 to 9999 get no bold days.
    if (Year >= 10000 || Year < 1) continue;
    for (int Day = 1; Day <= DaysInAMonth(Year, Month); ++Day) {
      bool Accept = false;
      if (OnCalcBoldDay) OnCalcBoldDay(this, EncodeDate(Year, Month, Day), Month, Day, Year, Accept);
      // Bit Day - 1 marks a day: day 1 is bit 0 and day 31 is bit 30.
      if (Accept) DayStateAnswer[I] |= MONTHDAYSTATE(1) << (Day - 1);
    }
  }
  // The window reads the buffer after this call returns, which is why it lives at namespace scope;
  // every calendar shares it.
  Request.prgDayState = DayStateAnswer;
}

// ---- mouse ---------------------------------------------------------------------------------------

TDateTime TkvMonthCalendar::CutDate(int Year, int Month) const {
  // Keeps the current day of the month, cut to the target month's length.
  int Y = 0, M = 0, D = 0;
  Parts(FDateTime, Y, M, D);
  return CutDay(Year, Month, D);
}

void TkvMonthCalendar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbRight) {
    TWinControl::MouseDown(Button, Shift, X, Y);
    return;
  }
  // A calendar owned by a class inheriting from TkvDBCustomDateTimePicker is not focused by the
  // click.
  if (!(Owner() && kvInheritsFromClassName(&Owner()->ClassType(), "TkvDBCustomDateTimePicker")))
    FocusIfVisible();
  SYSTEMTIME Day{};
  const UINT Hit = HandleAllocated() ? HitTest(X, Y, Day) : MCHT_NOWHERE;
  const bool OnDay = (Hit & ~(MCHT_NEXT | MCHT_PREV)) == MCHT_CALENDARDATE;
  try {
    // The day is 0 when the press is not on a date, while month and year come from whatever the
    // window returned.
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y, Day.wMonth, OnDay ? Day.wDay : 0, Day.wYear);
  } catch (...) {
    // A failing handler ends the press without a message; the menus count as not just closed.
    FMonthMenuClosed = false;
    FYearMenuClosed = false;
    return;
  }
  // WndProc sends only blocked days here, so such a click selects the nearest limit in place of
  // the day.
  if (OnDay && Day.wDay >= 1 && Day.wDay <= 31) {
    FMonthMenuClosed = false;
    FYearMenuClosed = false;
    const TDateTime Date = CutDay(Day.wYear, Day.wMonth, Day.wDay);
    // A day beyond a limit selects the limit itself.
    if (FMaxDate != 0 && Date > WholeDay(FMaxDate)) {
      SetDate(FMaxDate);
      Change();
    } else if (FMinDate != 0 && Date < WholeDay(FMinDate)) {
      SetDate(FMinDate);
      Change();
    }
    return;
  }
  if (Hit == MCHT_TITLEBTNPREV || Hit == MCHT_TITLEBTNNEXT) {
    TitleButton(Hit == MCHT_TITLEBTNNEXT);
    return;
  }
  if (Hit == MCHT_TITLEYEAR) {
    // A click on the title that closed the menu must not open it again.
    const bool Toggled = (FYearMenuWasShowing || FYearMenuClosed) && FClickedTitleMonth == Day.wMonth;
    FYearMenuClosed = false;
    if (Toggled) return;
    FClickedTitleMonth = Day.wMonth;
    FTitleYear = Day.wYear;
    FTitleMonth = Day.wMonth;
    ShowYearMenu(X, Y);
    return;
  }
  if (Hit == MCHT_TITLEMONTH) {
    const bool Toggled = (FMonthMenuWasShowing || FMonthMenuClosed) && FClickedTitleMonth == Day.wMonth;
    FMonthMenuClosed = false;
    if (Toggled) return;
    FClickedTitleMonth = Day.wMonth;
    FTitleYear = Day.wYear;
    FTitleMonth = Day.wMonth;
    ShowMonthMenu(X, Y);
    return;
  }
  FMonthMenuClosed = false;
  FYearMenuClosed = false;
}

void TkvMonthCalendar::TitleButton(bool Next) {
  SYSTEMTIME Visible[2] = {};
  SendMessageA(Handle(), MCM_GETMONTHRANGE, GMR_VISIBLE, reinterpret_cast<LPARAM>(Visible));
  const int Delta = int(SendMessageA(Handle(), MCM_GETMONTHDELTA, 0, 0));
  const SYSTEMTIME& From = Next ? Visible[1] : Visible[0];
  // Months are counted from year 0: the last visible month 12 of 2000 plus a delta of 1 gives
  // 2000*12 + 11 + 1 = 24012, which is year 2001, month 1.
  int MonthIndex = From.wYear * 12 + (From.wMonth - 1) + (Next ? Delta : -Delta);
  const int Year = MonthIndex / 12, Month = MonthIndex % 12 + 1;
  if (Year > 9999) {
    MessageBeep(0);
    return;
  }
  // A month before January of year 1 is no date: it lies before any minimum, which it becomes,
  // and without a minimum there is nowhere to go. (Taken as the date 0 it passed every limit.)
  const bool BeforeFirstMonth = Year < 1;
  if (BeforeFirstMonth && FMinDate == 0) {
    MessageBeep(0);
    return;
  }
  // Any target here is clamped to the limits with a beep, and then selected and reported.
  TDateTime Target = BeforeFirstMonth ? 0 : CutDate(Year, Month);
  if (FMinDate != 0 && (BeforeFirstMonth || Target < WholeDay(FMinDate))) {
    Target = FMinDate;
    MessageBeep(0);
  } else if (FMaxDate != 0 && Target > WholeDay(FMaxDate)) {
    Target = FMaxDate;
    MessageBeep(0);
  }
  SetDate(Target);
  Change();
}

void TkvMonthCalendar::ShowMonthMenu(int X, int Y) {
  int CurrentYear = 0, CurrentMonth = 0, CurrentDay = 0;
  Parts(FDateTime, CurrentYear, CurrentMonth, CurrentDay);
  for (int Month = 1; Month <= 12; ++Month) {
    TMenuItem* Item = FMonthMenu->Items()->Items(Month - 1);
    // The title's month is checked. A month is disabled when the current day in it falls outside
    // the limits.
    Item->SetChecked(Month == FTitleMonth);
    const TDateTime Date = CutDay(FTitleYear, Month, CurrentDay);
    Item->SetEnabled(
        !((FMaxDate != 0 && Date > WholeDay(FMaxDate)) || (FMinDate != 0 && Date < WholeDay(FMinDate))));
  }
  // Below the month name, its right edge at the name's right end.
  SYSTEMTIME Day{};
  int Bottom = Y, Right = X;
  while (Bottom < Height() && HitTest(X, Bottom, Day) == MCHT_TITLEMONTH) ++Bottom;
  while (Right < Width() && HitTest(Right, Y, Day) == MCHT_TITLEMONTH) ++Right;
  const POINT At = ClientToScreen(POINT{Right, Bottom});
  FMonthMenu->Popup(At.x, At.y);
  // Checked after Popup returns, once the menu has closed.
  FMonthMenuClosed = ClosedByPress();
}

void TkvMonthCalendar::ShowYearMenu(int X, int Y) {
  if (!FYearMenu) {
    FYearMenu = new TCalendarPopupMenu(this);
    FYearMenu->SetAutoHotkeys(maManual);
  }
  // Rebuilt every time, since its entries depend on the title year, the current date and the
  // limits.
  FYearMenu->Items()->Clear();
  int CurrentYear = 0, CurrentMonth = 0, CurrentDay = 0;
  Parts(FDateTime, CurrentYear, CurrentMonth, CurrentDay);
  const std::string EditCaption = kvGlobalIntl->MonthCalendar()->PopupYearLabel();
  const auto Entries = kvBuildYearMenu(*FPopupYearOptions, EditCaption, FTitleYear, CurrentMonth, CurrentDay,
                                       FMinDate, FMaxDate);
  bool First = true;
  for (const auto& Entry : Entries) {
    auto* Item = new TMenuItem(FYearMenu);
    Item->SetCaption(Entry.Caption);
    Item->SetChecked(Entry.Checked);
    Item->SetEnabled(Entry.Enabled);
    if (Entry.BarBreak) Item->SetBreak(mbBarBreak);
    // With ShowEditYear the first entry opens the year box. Entries whose Year is 0 get no click
    // handler.
    if (First && FPopupYearOptions->ShowEditYear())
      Item->OnClick = TNotifyEvent(this, &TkvMonthCalendar::EditYearClick);
    else if (Entry.Year != 0)
      Item->OnClick = TNotifyEvent(this, &TkvMonthCalendar::YearClick);
    First = false;
    FYearMenu->Items()->Add(Item);
  }
  // Below the year, its left edge at the year's left end.
  SYSTEMTIME Day{};
  int Bottom = Y, Left = X;
  while (Bottom < Height() && HitTest(X, Bottom, Day) == MCHT_TITLEYEAR) ++Bottom;
  while (Left > 0 && HitTest(Left - 1, Y, Day) == MCHT_TITLEYEAR) --Left;
  if (FPopupYearOptions->ShowEditYear() && FPopupYearOptions->YearsPerColumn() != 1) {
    // The edit item's column stands to the left of the years.
    HDC DC = GetDC(Handle());
    HGDIOBJ Old = SelectObject(DC, Font()->Handle());
    SIZE Size{};
    GetTextExtentPointA(DC, EditCaption.c_str(), int(EditCaption.size()), &Size);
    SelectObject(DC, Old);
    ReleaseDC(Handle(), DC);
    // Scaled from 96 pixels per inch: text 60 pixels wide at 144 gives (60 + 45) * 144 / 96 = 157.
    Left -= (Size.cx + 45) * Screen->PixelsPerInch() / 96;
  }
  const POINT At = ClientToScreen(POINT{Left, Bottom});
  FYearMenu->Popup(At.x, At.y);
  FYearMenuClosed = ClosedByPress();
}

void TkvMonthCalendar::MonthClick(TObject* Sender) {
  auto* Item = dynamic_cast<TMenuItem*>(Sender);
  if (!Item) return;
  const auto& Names = FormatSettings().LongMonthNames;
  // The month comes from the caption, so an unknown caption does nothing.
  const auto Found = std::find(Names.begin(), Names.end(), Item->Caption());
  if (Found == Names.end()) return;
  const int Month = int(Found - Names.begin()) + 1;
  SYSTEMTIME Visible[2] = {};
  SendMessageA(Handle(), MCM_GETMONTHRANGE, GMR_VISIBLE, reinterpret_cast<LPARAM>(Visible));
  // Scroll first: the first of the month as far from the first visible month as the choice
  // lies from the clicked month.
  const int Index = Visible[0].wYear * 12 + (Visible[0].wMonth - 1) + (Month - FClickedTitleMonth);
  SelectDate(EncodeDate(Index / 12, Index % 12 + 1, 1));
  const TDateTime Before = FDateTime;
  SetDate(CutDate(FTitleYear, Month));
  // Choosing the month already shown leaves the value alone; the window must show it again
  // instead of the first it was scrolled to.
  if (FDateTime == Before) SelectDate(FDateTime);
  Change();
}

void TkvMonthCalendar::YearClick(TObject* Sender) {
  auto* Item = dynamic_cast<TMenuItem*>(Sender);
  if (!Item) return;
  // A caption that is not a number gives FTitleYear, which ChooseYear ignores.
  ChooseYear(StrToIntDef(Item->Caption(), FTitleYear));
}

void TkvMonthCalendar::EditYearClick(TObject*) {
  int CurrentYear = 0, CurrentMonth = 0, CurrentDay = 0;
  Parts(FDateTime, CurrentYear, CurrentMonth, CurrentDay);
  const TkvEditYearBounds Bounds = kvEditYearBounds(CurrentMonth, CurrentDay, FMinDate, FMaxDate,
                                                    kvGlobalIntl->MonthCalendar()->EnterYearPrompt());
  // A range set while the calendar showed a date outside it can leave no year at all for the shown
  // month and day: the box could then never be answered, not even by cancelling.
  if (Bounds.HasLow && Bounds.HasHigh && Bounds.Low > Bounds.High) {
    MessageBeep(0);
    return;
  }
  int Default = FTitleYear;
  if (Bounds.HasLow) Default = std::max(Default, Bounds.Low);
  if (Bounds.HasHigh) Default = std::min(Default, Bounds.High);
  const bool Unbounded = !Bounds.HasLow && !Bounds.HasHigh;
  // Only a bounded box shows the prompt text; an unbounded one shows a single space.
  const std::string Prompt = Unbounded ? " " : "Enter New Year:";
  int Year = 0;
  // Asked again until the answer is a whole year within the bounds; cancelling gives the default.
  for (;;) {
    const std::string Answer = InputBox(Bounds.Caption, Prompt, std::to_string(Default));
    // An answer that is not a whole number, or that lies out of the bounds or years 1 to 9999,
    // opens the box again.
    if (!TryStrToInt(Answer, Year)) continue;
    if ((Bounds.HasLow && Year < Bounds.Low) || (Bounds.HasHigh && Year > Bounds.High)) continue;
    if (Year < 1 || Year > 9999) continue;
    break;
  }
  ChooseYear(Year);
}

void TkvMonthCalendar::ChooseYear(int Year) {
  // The title year and years outside 1 to 9999 change nothing.
  if (Year == FTitleYear || Year < 1 || Year > 9999) return;
  SYSTEMTIME Visible[2] = {};
  SendMessageA(Handle(), MCM_GETMONTHRANGE, GMR_VISIBLE, reinterpret_cast<LPARAM>(Visible));
  // Going forward scrolls from the last visible month, going back from the first, so the chosen
  // year's view starts where the title was.
  const int Month = Year > FTitleYear ? Visible[1].wMonth : Visible[0].wMonth;
  SelectDate(EncodeDate(Year, Month, 1));
  int CurrentYear = 0, CurrentMonth = 0, CurrentDay = 0;
  Parts(FDateTime, CurrentYear, CurrentMonth, CurrentDay);
  const TDateTime Before = FDateTime;
  // The current month and day are kept in the new year; the day is cut to the month's length.
  SetDate(CutDay(Year, CurrentMonth, CurrentDay));
  if (FDateTime == Before) SelectDate(FDateTime);
  Change();
}

void TkvMonthCalendar::MouseMove(TShiftState Shift, int X, int Y) {
  SYSTEMTIME Day{};
  const UINT Hit = HandleAllocated() ? HitTest(X, Y, Day) : MCHT_NOWHERE;
  const bool OnDay = (Hit & ~(MCHT_NEXT | MCHT_PREV)) == MCHT_CALENDARDATE;
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y, Day.wMonth, OnDay ? Day.wDay : 0, Day.wYear);
  TWinControl::MouseMove(Shift, X, Y);
}

void TkvMonthCalendar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  SYSTEMTIME Day{};
  const UINT Hit = HandleAllocated() ? HitTest(X, Y, Day) : MCHT_NOWHERE;
  const bool OnDay = (Hit & ~(MCHT_NEXT | MCHT_PREV)) == MCHT_CALENDARDATE;
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y, Day.wMonth, OnDay ? Day.wDay : 0, Day.wYear);
  TWinControl::MouseUp(Button, Shift, X, Y);
  // Fires the Change held back by CNNotify for a range changed while the button was down.
  if (FOptions.Contains(mdoMultiSelect) && FSelRangeDirty) {
    FSelRangeDirty = false;
    Change();
  }
}

// ---- keys ----------------------------------------------------------------------------------------

void TkvMonthCalendar::KeyDown(WORD& Key, TShiftState Shift) {
  TWinControl::KeyDown(Key, Shift);
  // Only PgUp, PgDn and the arrows go on to the calendar handling below.
  if (Key != VK_PRIOR && Key != VK_NEXT && (Key < VK_LEFT || Key > VK_DOWN)) return;
  if (FOptions.Contains(mdoMultiSelect)) {
    SYSTEMTIME Range[2] = {};
    SendMessageA(Handle(), MCM_GETSELRANGE, 0, reinterpret_cast<LPARAM>(Range));
    const TDateTime Start = SystemTimeToDateTime(Range[0]), End = SystemTimeToDateTime(Range[1]);
    // Paging while a range of several days is selected is consumed, and nothing moves.
    if ((Key == VK_PRIOR || Key == VK_NEXT) && End > Start) {
      Key = 0;
      return;
    }
    if (Shift.Contains(ssShift) && Key != VK_PRIOR && Key != VK_NEXT) {
      // The end away from the current date moves.
      const int Step = (Key == VK_LEFT || Key == VK_UP ? -1 : 1) * (Key == VK_UP || Key == VK_DOWN ? 7 : 1);
      // When the current date is the start, the end moves; otherwise the start does.
      if (WholeDay(FDateTime) == Start)
        SetSelRange(Start, End + Step);
      else
        SetSelRange(Start + Step, End);
      Change();
      Key = 0;
      return;
    }
  }
  const TDateTime Target = kvCalendarKeyTarget(Key, FDateTime, FMinDate, FMaxDate);
  // SetDate runs only when the day changes, but Change fires for every key that reaches here.
  if (WholeDay(Target) != WholeDay(FDateTime)) SetDate(Target);
  Change();
  Key = 0;
}
