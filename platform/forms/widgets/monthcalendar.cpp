// The month-calendar window. One month is shown: the title (previous button, month name and
// year, next button), the day-name header, six weeks of days starting before the first of the
// month (so the days of the neighbouring months, "trailing" days, fill the grid), an optional
// week-number column at the left and the "Today:" line. Everything is measured from the window's
// font, so the minimum size (MCM_GETMINREQRECT) and the hit test agree with what is painted.
//
// Dates are kept as whole TDateTime days; SYSTEMTIME only crosses the message boundary.

#include "platform/forms/widgets/monthcalendar.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/gdi/textlayout.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/formatsettings.h"
#include "platform/user/user.h"

// Splits Value into its date and time fields. wDayOfWeek counts from Sunday as 0, since DayOfWeek
// counts from Sunday as 1. When the decoded year is 0, wDayOfWeek is left at 0.
SYSTEMTIME DateTimeToSystemTime(TDateTime Value) {
  uint16_t Year = 0, Month = 0, Day = 0, Hour = 0, Min = 0, Sec = 0, MSec = 0;
  DecodeDateTime(Value, Year, Month, Day, Hour, Min, Sec, MSec);
  SYSTEMTIME Result{};
  Result.wYear = Year;
  Result.wMonth = Month;
  Result.wDay = Day;
  Result.wDayOfWeek = Year ? WORD(DayOfWeek(Value) - 1) : 0;
  Result.wHour = Hour;
  Result.wMinute = Min;
  Result.wSecond = Sec;
  Result.wMilliseconds = MSec;
  return Result;
}

// Answers 0 when the date fields make no valid date. A valid date with invalid time fields keeps
// the date and uses midnight.
TDateTime SystemTimeToDateTime(const SYSTEMTIME& Time) {
  TDateTime Date = 0, TimeOfDay = 0;
  if (!TryEncodeDate(Time.wYear, Time.wMonth, Time.wDay, Date)) return 0;
  if (!TryEncodeTime(Time.wHour, Time.wMinute, Time.wSecond, Time.wMilliseconds, TimeOfDay)) TimeOfDay = 0;
  return ComposeDateTime(Date, TimeOfDay);
}

namespace {

// The circle around today and the today mark are red in every colour scheme.
constexpr COLORREF TodayMarkColor = 0x000000FF;
constexpr int Margin = 4;
constexpr int Weeks = 6;

// Per-window data of one calendar. Days are whole TDateTime values, and 0 is used throughout as
// "no day".
struct TMonthCalState {
  HWND Window = nullptr;
  HWND Notify = nullptr;  // the parent at creation: a calendar moved to another parent keeps it
  TDateTime SelStart = 0, SelEnd = 0;
  TDateTime Anchor = 0;  // where a mouse selection began
  int ShownYear = 0, ShownMonth = 0;
  DWORD RangeFlags = 0;
  TDateTime RangeMin = 0, RangeMax = 0;
  // Indexed by the MCSC_ colour constants, from MCSC_BACKGROUND through MCSC_TRAILINGTEXT.
  // MCM_SETCOLOR and MCM_GETCOLOR refuse any index above that.
  COLORREF Colors[6] = {};
  int FirstDay = 0;
  bool FirstDaySet = false;
  bool TodaySet = false;
  TDateTime Today = 0;
  // The most days a multi-select range may span, inclusive. UserSelect and MCM_SETSELRANGE enforce
  // it.
  int MaxSelCount = 7;
  int MonthDelta = 0;              // 0: the number of months shown
  MONTHDAYSTATE DayState[3] = {};  // the month before, the shown month, the month after
  bool DayStateAsked = false;
  HFONT Font = nullptr;
  bool Tracking = false;
};

// Owns each calendar's state, keyed by its window handle. Entries are added lazily by CreateState
// and erased at WM_NCDESTROY. Because each entry is a unique_ptr, a state's address stays the same
// while the table grows.
std::unordered_map<HWND, std::unique_ptr<TMonthCalState>>& States() {
  static std::unordered_map<HWND, std::unique_ptr<TMonthCalState>> Table;
  return Table;
}

TMonthCalState* StateOf(HWND Window) {
  auto Found = States().find(Window);
  return Found == States().end() ? nullptr : Found->second.get();
}

DWORD StyleOf(const TMonthCalState& State) {
  return DWORD(GetWindowLongA(State.Window, GWL_STYLE));
}

// Answers 0 instead of failing for fields that make no date. Callers treat 0 as a rejected date.
TDateTime DayOf(const SYSTEMTIME& Time) {
  TDateTime Result = 0;
  return TryEncodeDate(Time.wYear, Time.wMonth, Time.wDay, Result) ? Result : 0;
}

// Drops any time of day, so the fields sent in notifications and answers carry midnight.
SYSTEMTIME DaySystemTime(TDateTime Day) {
  return DateTimeToSystemTime(std::floor(Day));
}

int YearOf(TDateTime Day) {
  uint16_t Y, M, D;
  DecodeDate(Day, Y, M, D);
  return Y;
}
int MonthOf(TDateTime Day) {
  uint16_t Y, M, D;
  DecodeDate(Day, Y, M, D);
  return M;
}

// Monday 0 ... Sunday 6.
int MondayIndex(TDateTime Day) {
  return (DayOfWeek(Day) + 5) % 7;
}

int EffectiveFirstDay(const TMonthCalState& State) {
  // Both the stored value and the locale's value are counted from Monday as 0, matching
  // MondayIndex.
  return State.FirstDaySet ? State.FirstDay : int(FormatSettings().FirstDayOfWeek) % 7;
}

TDateTime TodayOf(const TMonthCalState& State) {
  // A day set with MCM_SETTODAY wins. Otherwise the current day is read at each call, so the mark
  // follows the clock.
  return State.TodaySet ? State.Today : std::floor(Now());
}

// The first day of the grid: the first day of the week before the first of the month, a whole
// week earlier when the month starts on that day, so that the grid always shows trailing days on
// both sides.
TDateTime GridStart(const TMonthCalState& State) {
  // Example with Monday as the first day: a month whose 1st is a Wednesday has MondayIndex 2 and
  // Offset 2, so the grid starts on the Monday before. A month starting on Monday gives Offset 0,
  // which becomes 7.
  const TDateTime First = EncodeDate(State.ShownYear, State.ShownMonth, 1);
  int Offset = (MondayIndex(First) - EffectiveFirstDay(State) + 7) % 7;
  if (Offset == 0) Offset = 7;
  return First - Offset;
}

// Each bound counts only when its GDTR_ flag is set. The bounds are inclusive.
bool InRange(const TMonthCalState& State, TDateTime Day) {
  if ((State.RangeFlags & GDTR_MIN) && Day < State.RangeMin) return false;
  if ((State.RangeFlags & GDTR_MAX) && Day > State.RangeMax) return false;
  return true;
}

// The first and last days a date can hold: the grids of January of year 1 and of December 9999
// run past them into days that are none (the day before the first decoded as day 0).
TDateTime FirstDate() {
  static const TDateTime Day = EncodeDate(1, 1, 1);
  return Day;
}
TDateTime LastDay() {
  static const TDateTime Day = EncodeDate(9999, 12, 31);
  return Day;
}

// A set range bound wins first. Otherwise the day is kept within the dates a TDateTime can decode.
TDateTime ClampToRange(const TMonthCalState& State, TDateTime Day) {
  if ((State.RangeFlags & GDTR_MIN) && Day < State.RangeMin) return State.RangeMin;
  if ((State.RangeFlags & GDTR_MAX) && Day > State.RangeMax) return State.RangeMax;
  return std::clamp(Day, FirstDate(), LastDay());
}

// The week is numbered by its Thursday's year. Example: a Friday on the 1st of January has
// MondayIndex 4, so Thursday is the 31st of December. Counting from the 1st of January of that
// year gives 365 / 7 = 52, plus 1, so week 53.
int IsoWeek(TDateTime Day) {
  const TDateTime Thursday = Day - MondayIndex(Day) + 3;
  return int((Thursday - EncodeDate(YearOf(Thursday), 1, 1)) / 7) + 1;
}

// ---- layout --------------------------------------------------------------------------------------

struct TLayout {
  // Every size comes from MeasureOn. Painting, hit testing, MCM_GETMINREQRECT and
  // MonthCalGetPartRect therefore share the same numbers.
  int CellWidth = 0, CellHeight = 0, TitleHeight = 0, WeekWidth = 0, TodayHeight = 0;
  int MinWidth = 0, MinHeight = 0;
  RECT Block{}, Title{}, Prev{}, Next{}, MonthText{}, YearText{}, Header{}, Today{};
  int GridLeft = 0, GridTop = 0;
  // Cells are numbered row by row, seven to a row. Index 16 is row 2, column 2.
  RECT Cell(int Index) const {
    const int Row = Index / 7, Column = Index % 7;
    return RECT{GridLeft + Column * CellWidth, GridTop + Row * CellHeight,
                GridLeft + (Column + 1) * CellWidth, GridTop + (Row + 1) * CellHeight};
  }
};

HFONT FontOf(const TMonthCalState& State) {
  return State.Font ? State.Font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

int TextWidthOn(HDC DC, const std::string& Text) {
  SIZE Size{};
  GetTextExtentPointA(DC, Text.c_str(), int(Text.size()), &Size);
  return Size.cx;
}

// Only the first two characters of the short day name are kept.
std::string HeaderName(int MondayBased) {
  // ShortDayNames counts from Sunday.
  const std::string& Name = FormatSettings().ShortDayNames[(MondayBased + 1) % 7];
  return Name.substr(0, std::min<size_t>(2, Name.size()));
}

std::string MonthName(int Month) {
  if (Month < 1 || Month > 12) return std::string();
  return FormatSettings().LongMonthNames[Month - 1];
}

// DC must have the calendar's font selected.
HFONT MakeBoldFont(HFONT Font) {
  // Copies the font's description with only the weight changed. Returns nullptr if the font cannot
  // be read; otherwise the caller owns the new font and must delete it.
  LOGFONTA Log{};
  if (!GetObjectA(Font, sizeof(Log), &Log)) return nullptr;
  Log.lfWeight = FW_BOLD;
  return CreateFontIndirectA(&Log);
}

TLayout MeasureOn(const TMonthCalState& State, HDC DC) {
  TLayout L;
  TEXTMETRICA Metric{};
  GetTextMetricsA(DC, &Metric);
  // A font that reports less than 8 pixels of height is treated as 8 high, so the cells never
  // collapse.
  const int TextHeight = std::max<int>(Metric.tmHeight, 8);
  int Widest = TextWidthOn(DC, "00");
  for (int Day = 0; Day < 7; ++Day) Widest = std::max(Widest, TextWidthOn(DC, HeaderName(Day)));
  // A cell fits the wider of a two-digit day and every two-letter day name, plus 6 pixels of
  // padding.
  L.CellWidth = Widest + 6;
  L.CellHeight = TextHeight + 2;
  L.TitleHeight = TextHeight + 10;
  const DWORD Style = StyleOf(State);
  L.WeekWidth = (Style & MCS_WEEKNUMBERS) ? L.CellWidth : 0;
  L.TodayHeight = (Style & MCS_NOTODAY) ? 0 : L.CellHeight + 4;
  L.MinWidth = 2 * Margin + L.WeekWidth + 7 * L.CellWidth;
  // Example with TextHeight 13 and both optional parts shown: 23 (title) + 4 + 17 (header) + 90
  // (six weeks) + 19 (today line) + 4 = 157 pixels.
  L.MinHeight = L.TitleHeight + Margin + (L.CellHeight + 2) + Weeks * L.CellHeight + L.TodayHeight + Margin;

  RECT Client{};
  GetClientRect(State.Window, &Client);
  // Centres the block in the client area. A client area smaller than the minimum puts the block at
  // the top-left, where it extends past the edges.
  const int Left = std::max(0, int(Client.right - L.MinWidth) / 2);
  const int Top = std::max(0, int(Client.bottom - L.MinHeight) / 2);
  L.Block = RECT{Left, Top, Left + L.MinWidth, Top + L.MinHeight};
  L.Title = RECT{Left, Top, Left + L.MinWidth, Top + L.TitleHeight};
  // The previous and next buttons are squares inset 2 pixels from the title's corners.
  const int Button = L.TitleHeight - 4;
  L.Prev = RECT{Left + 2, Top + 2, Left + 2 + Button, Top + 2 + Button};
  L.Next = RECT{L.Title.right - 2 - Button, Top + 2, L.Title.right - 2, Top + 2 + Button};
  // With no valid shown month, MonthText and YearText stay empty rectangles and no click can hit
  // them.
  if (State.ShownMonth >= 1 && State.ShownMonth <= 12) {
    const std::string Month = MonthName(State.ShownMonth);
    const std::string Year = std::to_string(State.ShownYear);
    // The title is drawn in bold: measured in the regular face, its ends were cut off, and the
    // clicks on them missed the month and year menus.
    HFONT Bold = MakeBoldFont(static_cast<HFONT>(GetCurrentObject(DC, OBJ_FONT)));
    // Regular is set only when the bold face was made and selected, so the restore below runs only
    // in that case.
    HGDIOBJ Regular = Bold ? SelectObject(DC, Bold) : nullptr;
    const int MonthWidth = TextWidthOn(DC, Month), Gap = TextWidthOn(DC, " "),
              YearWidth = TextWidthOn(DC, Year);
    if (Bold) {
      SelectObject(DC, Regular);
      DeleteObject(Bold);
    }
    // Centres "month year" in the title. The two text rectangles below are exactly what HitTest
    // checks for the month and year parts.
    const int TextLeft = Left + (L.MinWidth - MonthWidth - Gap - YearWidth) / 2;
    const int TextTop = Top + (L.TitleHeight - TextHeight) / 2;
    L.MonthText = RECT{TextLeft, TextTop, TextLeft + MonthWidth, TextTop + TextHeight};
    L.YearText = RECT{TextLeft + MonthWidth + Gap, TextTop, TextLeft + MonthWidth + Gap + YearWidth,
                      TextTop + TextHeight};
  }
  // The week-number column, when shown, sits between the margin and the grid.
  L.GridLeft = Left + Margin + L.WeekWidth;
  L.Header = RECT{L.GridLeft, L.Title.bottom + Margin, L.GridLeft + 7 * L.CellWidth,
                  L.Title.bottom + Margin + L.CellHeight};
  L.GridTop = L.Header.bottom + 2;
  if (L.TodayHeight) {
    const int TodayTop = L.GridTop + Weeks * L.CellHeight + 2;
    L.Today = RECT{Left + Margin, TodayTop, L.Block.right - Margin, TodayTop + L.CellHeight};
  }
  return L;
}

// Selects the same font Paint uses, so hit tests see the painted layout.
TLayout Measure(const TMonthCalState& State) {
  HDC DC = GetDC(State.Window);
  HGDIOBJ Old = SelectObject(DC, FontOf(State));
  TLayout L = MeasureOn(State, DC);
  SelectObject(DC, Old);
  ReleaseDC(State.Window, DC);
  return L;
}

bool IsDateHit(UINT Hit) {
  // Removes the previous/next flags, so a day of the shown month and a trailing day of either
  // neighbouring month all count as dates.
  return (Hit & ~(MCHT_NEXT | MCHT_PREV)) == MCHT_CALENDARDATE;
}
bool IsTitleHit(UINT Hit) {
  // Keeps only the high-word part without the previous/next flags, so every part of the title
  // (background, month, year, buttons) counts as a title hit.
  return (Hit & 0xFFFF0000u & ~(MCHT_NEXT | MCHT_PREV)) == MCHT_TITLE;
}

bool Inside(const RECT& R, POINT P) {
  return P.x >= R.left && P.x < R.right && P.y >= R.top && P.y < R.bottom;
}

// Tests the areas in a fixed order: title parts, header, week column, grid, today line, then the
// rest of the block. Day is set only for grid cells that hold a real date.
UINT HitTest(const TMonthCalState& State, const TLayout& L, POINT P, TDateTime& Day) {
  Day = 0;
  if (Inside(L.Title, P)) {
    if (Inside(L.Prev, P)) return MCHT_TITLEBTNPREV;
    if (Inside(L.Next, P)) return MCHT_TITLEBTNNEXT;
    if (Inside(L.MonthText, P)) return MCHT_TITLEMONTH;
    if (Inside(L.YearText, P)) return MCHT_TITLEYEAR;
    return MCHT_TITLEBK;
  }
  // A click on the day names hits no day.
  if (Inside(L.Header, P)) return MCHT_CALENDARDAY;
  const RECT Grid{L.GridLeft, L.GridTop, L.GridLeft + 7 * L.CellWidth, L.GridTop + Weeks * L.CellHeight};
  if (L.WeekWidth && P.x >= L.GridLeft - L.WeekWidth && P.x < L.GridLeft && P.y >= Grid.top &&
      P.y < Grid.bottom)
    return MCHT_CALENDARWEEKNUM;
  if (Inside(Grid, P)) {
    // Example with cells 20 by 15: a point 45 pixels right of and 32 below the grid's corner is
    // row 2, column 2, so Index 16.
    const int Index = (P.y - L.GridTop) / L.CellHeight * 7 + (P.x - L.GridLeft) / L.CellWidth;
    Day = GridStart(State) + Index;
    // The cells before 0001-01-01 and after 9999-12-31 hold no day.
    if (Day < FirstDate() || Day > LastDay()) {
      Day = 0;
      return MCHT_CALENDARBK;
    }
    const int Month = MonthOf(Day);
    if (Month == State.ShownMonth) return MCHT_CALENDARDATE;
    // Days of other months are classed by comparing with the 1st of the shown month, which tells
    // the previous month from the next.
    return Day < EncodeDate(State.ShownYear, State.ShownMonth, 1) ? MCHT_CALENDARDATEPREV
                                                                  : MCHT_CALENDARDATENEXT;
  }
  if (L.TodayHeight && Inside(L.Today, P)) return MCHT_TODAYLINK;
  if (Inside(L.Block, P)) return MCHT_CALENDARBK;
  return MCHT_NOWHERE;
}

// ---- notifications -------------------------------------------------------------------------------

// Each returns false when the window went away while the parent handled the notification.
bool NotifySelection(HWND Window, UINT Code) {
  TMonthCalState* State = StateOf(Window);
  // With no window to notify, this still reports success as long as the calendar exists.
  if (!State || !State->Notify || !IsWindow(State->Notify)) return State != nullptr;
  NMSELCHANGE Note{};
  Note.nmhdr.hwndFrom = Window;
  Note.nmhdr.idFrom = UINT_PTR(GetWindowLongA(Window, GWL_ID));
  Note.nmhdr.code = Code;
  Note.stSelStart = DaySystemTime(State->SelStart);
  Note.stSelEnd = DaySystemTime(State->SelEnd);
  SendMessageA(State->Notify, WM_NOTIFY, Note.nmhdr.idFrom, reinterpret_cast<LPARAM>(&Note));
  // The parent may destroy the calendar while handling the message, which erases its state.
  // Callers stop when this answers false.
  return IsWindow(Window) && StateOf(Window) != nullptr;
}

// Asks the parent which days of the three months the grid touches are bold.
bool AskDayState(HWND Window) {
  TMonthCalState* State = StateOf(Window);
  if (!State) return false;
  // The flag is set before the request, so a paint that triggers it does not ask again. A calendar
  // without MCS_DAYSTATE, or without a live parent, just gets all masks cleared.
  State->DayStateAsked = true;
  std::fill(std::begin(State->DayState), std::end(State->DayState), 0);
  if (!(StyleOf(*State) & MCS_DAYSTATE) || !State->Notify || !IsWindow(State->Notify)) return true;
  NMDAYSTATE Note{};
  Note.nmhdr.hwndFrom = Window;
  Note.nmhdr.idFrom = UINT_PTR(GetWindowLongA(Window, GWL_ID));
  Note.nmhdr.code = MCN_GETDAYSTATE;
  // The month before January of year 1 is no date: the request then starts at month 12 of year
  // 0, the way the request for December 9999 runs on into January 10000, and the parent leaves
  // such a month plain.
  Note.stStart = SYSTEMTIME{};
  // Example: showing March 2024 asks from the 1st of February 2024. Showing January of year 1 asks
  // from month 12 of year 0.
  Note.stStart.wYear = WORD(State->ShownMonth == 1 ? State->ShownYear - 1 : State->ShownYear);
  Note.stStart.wMonth = WORD(State->ShownMonth == 1 ? 12 : State->ShownMonth - 1);
  Note.stStart.wDay = 1;
  const TDateTime First = DayOf(Note.stStart);
  // For year 0, DayOf answers 0, so wDayOfWeek stays 0.
  if (First != 0) Note.stStart.wDayOfWeek = WORD(DayOfWeek(First) - 1);
  Note.cDayState = 3;
  SendMessageA(State->Notify, WM_NOTIFY, Note.nmhdr.idFrom, reinterpret_cast<LPARAM>(&Note));
  // Fetched again because the handler may have freed the state. The old pointer must not be used.
  State = StateOf(Window);
  if (!State) return false;
  // The parent answers by pointing prgDayState at three masks, which are copied. When it leaves
  // the pointer null, all days stay plain.
  if (Note.prgDayState)
    for (int I = 0; I < 3; ++I) State->DayState[I] = Note.prgDayState[I];
  return true;
}

// Shows the month of Day; asks for the bold days when the month changes.
bool ShowMonthOf(HWND Window, TDateTime Day) {
  TMonthCalState* State = StateOf(Window);
  const int Year = YearOf(Day), Month = MonthOf(Day);
  // Staying in the same month neither repaints nor asks the parent again.
  if (State->ShownYear == Year && State->ShownMonth == Month) return true;
  State->ShownYear = Year;
  State->ShownMonth = Month;
  InvalidateRect(Window, nullptr, FALSE);
  return AskDayState(Window);
}

// Selects Day (a range from the anchor with multi-selection) as the user does: shows its
// month and tells the parent when the selection changed.
bool UserSelect(HWND Window, TDateTime Day, bool Extend) {
  TMonthCalState* State = StateOf(Window);
  // The day is first moved inside the range, so neither end of the selection can lie outside it.
  Day = ClampToRange(*State, Day);
  TDateTime Start = Day, End = Day;
  if (Extend && (StyleOf(*State) & MCS_MULTISELECT)) {
    Start = std::min(State->Anchor, Day);
    End = std::max(State->Anchor, Day);
    // The range grows from the anchor up to the allowed number of days.
    const int Span = std::max(1, State->MaxSelCount) - 1;
    if (End - Start > Span) {
      if (Day > State->Anchor)
        End = Start + Span;
      else
        Start = End - Span;
    }
  } else {
    // Without extending, the clicked day becomes the anchor for later shift-clicks and drags.
    State->Anchor = Day;
  }
  // Compared before the new ends are stored, so MCN_SELCHANGE is sent only when the selection
  // really moved.
  const bool Changed = Start != State->SelStart || End != State->SelEnd;
  State->SelStart = Start;
  State->SelEnd = End;
  InvalidateRect(Window, nullptr, FALSE);
  // A false answer means the window was destroyed during the day-state request, so no selection
  // notification follows.
  if (!ShowMonthOf(Window, Day)) return false;
  return Changed ? NotifySelection(Window, MCN_SELCHANGE) : true;
}

// The title buttons: the shown month moves by the month delta and the selection goes along to
// the same day (cut to the month's length).
void Scroll(HWND Window, int Months) {
  TMonthCalState* State = StateOf(Window);
  // The selected day moves by the same number of months. IncMonth shortens it when the target
  // month is shorter.
  const TDateTime Target = IncMonth(State->SelStart, Months);
  const TDateTime FirstShown = IncMonth(EncodeDate(State->ShownYear, State->ShownMonth, 1), Months);
  // The scroll is refused when the month it would show lies outside the years 1601 to 9999.
  if (YearOf(FirstShown) < 1601 || YearOf(FirstShown) > 9999) return;
  // Stops if the window went away while the parent was told of the change.
  if (!UserSelect(Window, Target, false)) return;
  State = StateOf(Window);
  // A clamped selection may stay in the old month; the display still scrolls.
  ShowMonthOf(Window, FirstShown);
}

// ---- painting ------------------------------------------------------------------------------------

void Fill(HDC DC, const RECT& R, COLORREF Color) {
  HBRUSH Brush = CreateSolidBrush(Color);
  FillRect(DC, &R, Brush);
  DeleteObject(Brush);
}

void Triangle(HDC DC, const RECT& R, bool PointsLeft, COLORREF Color) {
  const int Height = R.bottom - R.top;
  // The triangle is a third of the button's height wide and twice that tall. Example: a 19-pixel
  // button gives Size 6, so points 3 pixels either side of the centre and 6 above and below.
  const int Size = std::max(2, Height / 3);
  const int CenterX = (R.left + R.right) / 2, CenterY = (R.top + R.bottom) / 2;
  POINT Points[3];
  if (PointsLeft) {
    Points[0] = POINT{CenterX - Size / 2, CenterY};
    Points[1] = POINT{CenterX + Size / 2, CenterY - Size};
    Points[2] = POINT{CenterX + Size / 2, CenterY + Size};
  } else {
    Points[0] = POINT{CenterX + Size / 2, CenterY};
    Points[1] = POINT{CenterX - Size / 2, CenterY - Size};
    Points[2] = POINT{CenterX - Size / 2, CenterY + Size};
  }
  HBRUSH Brush = CreateSolidBrush(Color);
  HPEN Pen = CreatePen(PS_SOLID, 1, Color);
  HGDIOBJ OldBrush = SelectObject(DC, Brush), OldPen = SelectObject(DC, Pen);
  Polygon(DC, Points, 3);
  SelectObject(DC, OldBrush);
  SelectObject(DC, OldPen);
  DeleteObject(Brush);
  DeleteObject(Pen);
}

void Circle(HDC DC, const RECT& R, COLORREF Color) {
  HPEN Pen = CreatePen(PS_SOLID, 1, Color);
  // The null brush leaves the inside unpainted, so the day's number stays visible within the ring.
  HGDIOBJ OldPen = SelectObject(DC, Pen), OldBrush = SelectObject(DC, GetStockObject(NULL_BRUSH));
  Ellipse(DC, R.left, R.top, R.right, R.bottom);
  SelectObject(DC, OldPen);
  SelectObject(DC, OldBrush);
  DeleteObject(Pen);
}

void Line(HDC DC, int X1, int Y1, int X2, int Y2, COLORREF Color) {
  HPEN Pen = CreatePen(PS_SOLID, 1, Color);
  HGDIOBJ Old = SelectObject(DC, Pen);
  MoveToEx(DC, X1, Y1, nullptr);
  LineTo(DC, X2, Y2);
  SelectObject(DC, Old);
  DeleteObject(Pen);
}

void CenteredText(HDC DC, const std::string& Text, RECT R, COLORREF Color) {
  SetTextColor(DC, Color);
  DrawTextA(DC, Text.c_str(), int(Text.size()), &R, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

bool DayIsBold(const TMonthCalState& State, TDateTime Day) {
  // Index 0 is the month before the shown one, 1 the shown month, 2 the month after. Example:
  // showing March 2024, the 10th of February gives 0 * 12 + 2 - 3 + 1 = 0, and bit 9 of that mask
  // is tested.
  const int Index = (YearOf(Day) - State.ShownYear) * 12 + MonthOf(Day) - State.ShownMonth + 1;
  if (Index < 0 || Index > 2) return false;
  uint16_t Y, M, D;
  DecodeDate(Day, Y, M, D);
  return (State.DayState[Index] >> (D - 1)) & 1u;
}

void Paint(TMonthCalState& State, HDC DC) {
  HFONT Font = FontOf(State);
  HFONT Bold = MakeBoldFont(Font);
  HGDIOBJ OldFont = SelectObject(DC, Font);
  const TLayout L = MeasureOn(State, DC);
  const DWORD Style = StyleOf(State);
  const COLORREF* C = State.Colors;
  SetBkMode(DC, TRANSPARENT);

  RECT Client{};
  GetClientRect(State.Window, &Client);
  // The whole client area is filled first, then the calendar block, because WM_ERASEBKGND is
  // skipped.
  Fill(DC, Client, C[MCSC_BACKGROUND]);
  Fill(DC, L.Block, C[MCSC_MONTHBK]);

  // Title.
  Fill(DC, L.Title, C[MCSC_TITLEBK]);
  Triangle(DC, L.Prev, true, C[MCSC_TITLETEXT]);
  Triangle(DC, L.Next, false, C[MCSC_TITLETEXT]);
  // Month and year are drawn in bold, matching the bold measuring in MeasureOn, when the bold face
  // could be made.
  if (Bold) SelectObject(DC, Bold);
  CenteredText(DC, MonthName(State.ShownMonth), L.MonthText, C[MCSC_TITLETEXT]);
  CenteredText(DC, std::to_string(State.ShownYear), L.YearText, C[MCSC_TITLETEXT]);
  SelectObject(DC, Font);

  // Day names, underlined.
  const int FirstDay = EffectiveFirstDay(State);
  for (int Column = 0; Column < 7; ++Column) {
    RECT R{L.GridLeft + Column * L.CellWidth, L.Header.top, L.GridLeft + (Column + 1) * L.CellWidth,
           L.Header.bottom};
    // Header columns start at the first day of the week, whether set explicitly or taken from the
    // locale.
    CenteredText(DC, HeaderName((FirstDay + Column) % 7), R, C[MCSC_TITLEBK]);
  }
  Line(DC, L.GridLeft, L.Header.bottom, L.GridLeft + 7 * L.CellWidth, L.Header.bottom, C[MCSC_TEXT]);

  // Days.
  const TDateTime Start = GridStart(State);
  const TDateTime Today = TodayOf(State);
  for (int Index = 0; Index < 7 * Weeks; ++Index) {
    const TDateTime Day = Start + Index;
    // Grid days only increase, so the first day past the last date ends the loop. Days before the
    // first date are skipped one by one.
    if (Day > LastDay()) break;       // past the last day a date can hold: blank cells
    if (Day < FirstDate()) continue;  // and before the first
    const bool Trailing = MonthOf(Day) != State.ShownMonth;
    RECT R = L.Cell(Index);
    // Trailing days and days outside the allowed range get the trailing text colour. A selected
    // day overrides it with the title colours.
    COLORREF TextColor = Trailing || !InRange(State, Day) ? C[MCSC_TRAILINGTEXT] : C[MCSC_TEXT];
    if (Day >= State.SelStart && Day <= State.SelEnd) {
      Fill(DC, R, C[MCSC_TITLEBK]);
      TextColor = C[MCSC_TITLETEXT];
    }
    // Only days of the shown month can be bold, even though the masks also cover the neighbouring
    // months.
    const bool IsBold = !Trailing && DayIsBold(State, Day);
    if (IsBold && Bold) SelectObject(DC, Bold);
    uint16_t Y, M, D;
    DecodeDate(Day, Y, M, D);
    CenteredText(DC, std::to_string(D), R, TextColor);
    if (IsBold) SelectObject(DC, Font);
    if (Day == Today && !(Style & MCS_NOTODAYCIRCLE)) Circle(DC, R, TodayMarkColor);
  }

  // Week numbers beside the weeks, split off by a line.
  if (L.WeekWidth) {
    for (int Row = 0; Row < Weeks; ++Row) {
      RECT R{L.GridLeft - L.WeekWidth, L.GridTop + Row * L.CellHeight, L.GridLeft - 2,
             L.GridTop + (Row + 1) * L.CellHeight};
      // Each row is numbered by its Thursday. (3 - MondayIndex(Start) + 7) % 7 steps from the
      // row's first day to that Thursday. Example: a Sunday-first grid has MondayIndex 6, so the
      // offset is 4.
      CenteredText(DC, std::to_string(IsoWeek(Start + Row * 7 + (3 - MondayIndex(Start) + 7) % 7)), R,
                   C[MCSC_TITLEBK]);
    }
    Line(DC, L.GridLeft - 1, L.GridTop, L.GridLeft - 1, L.GridTop + Weeks * L.CellHeight, C[MCSC_TEXT]);
  }

  // "Today:" line.
  if (L.TodayHeight) {
    int TextLeft = L.Today.left;
    // The red ring in front of the text is left out, together with its space, when
    // MCS_NOTODAYCIRCLE is set.
    if (!(Style & MCS_NOTODAYCIRCLE)) {
      Circle(DC, RECT{L.Today.left, L.Today.top, L.Today.left + L.CellWidth, L.Today.bottom}, TodayMarkColor);
      TextLeft += L.CellWidth + 4;
    }
    if (Bold) SelectObject(DC, Bold);
    SetTextColor(DC, C[MCSC_TEXT]);
    const std::string Text = "Today: " + FormatDateTime("ddddd", Today);
    RECT R{TextLeft, L.Today.top, L.Today.right, L.Today.bottom};
    DrawTextA(DC, Text.c_str(), int(Text.size()), &R, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }

  // The original font is put back before the bold one is deleted, so the deleted font is no longer
  // selected.
  SelectObject(DC, OldFont);
  if (Bold) DeleteObject(Bold);
}

// ---- messages ------------------------------------------------------------------------------------

TMonthCalState& CreateState(HWND Window, HWND Parent) {
  // Colours start from the system colours, and the selection, anchor and shown month start at the
  // current day. The returned reference stays valid until WM_NCDESTROY erases the entry.
  auto State = std::make_unique<TMonthCalState>();
  State->Window = Window;
  State->Notify = Parent;
  State->Colors[MCSC_BACKGROUND] = GetSysColor(COLOR_WINDOW);
  State->Colors[MCSC_TEXT] = GetSysColor(COLOR_WINDOWTEXT);
  State->Colors[MCSC_TITLEBK] = GetSysColor(COLOR_ACTIVECAPTION);
  State->Colors[MCSC_TITLETEXT] = GetSysColor(COLOR_WINDOW);
  State->Colors[MCSC_MONTHBK] = GetSysColor(COLOR_WINDOW);
  State->Colors[MCSC_TRAILINGTEXT] = GetSysColor(COLOR_GRAYTEXT);
  const TDateTime Today = std::floor(Now());
  State->SelStart = State->SelEnd = State->Anchor = Today;
  State->ShownYear = YearOf(Today);
  State->ShownMonth = MonthOf(Today);
  TMonthCalState& Result = *State;
  States()[Window] = std::move(State);
  return Result;
}

LRESULT FirstDayAnswer(const TMonthCalState& State) {
  // The low word holds the first day in use. The high word is 1 only when an explicit first day
  // differs from the locale's. Example: an explicit Sunday (6) against a Monday locale gives low
  // word 6, high word 1.
  const bool Differs = State.FirstDaySet && State.FirstDay != int(FormatSettings().FirstDayOfWeek) % 7;
  return LRESULT(MAKELONG(WORD(EffectiveFirstDay(State)), WORD(Differs ? 1 : 0)));
}

LRESULT CalendarMessage(TMonthCalState& State, UINT Message, WPARAM WParam, LPARAM LParam) {
  HWND Window = State.Window;
  // Most selection messages work only in one of the two modes. The single-day messages refuse a
  // multi-select calendar, and the range messages refuse a single-select one.
  const bool Multi = StyleOf(State) & MCS_MULTISELECT;
  auto* Times = reinterpret_cast<SYSTEMTIME*>(LParam);
  switch (Message) {
    case MCM_GETCURSEL:
      if (Multi || !Times) return FALSE;
      *Times = DaySystemTime(State.SelStart);
      return TRUE;
    case MCM_SETCURSEL: {
      if (Multi || !Times) return FALSE;
      const TDateTime Day = DayOf(*Times);
      // Refuses invalid dates and days outside the range. A programmatic change sends no
      // MCN_SELCHANGE.
      if (Day == 0 || !InRange(State, Day)) return FALSE;
      State.SelStart = State.SelEnd = State.Anchor = Day;
      InvalidateRect(Window, nullptr, FALSE);
      ShowMonthOf(Window, Day);
      return TRUE;
    }
    case MCM_GETMAXSELCOUNT:
      return State.MaxSelCount;
    case MCM_SETMAXSELCOUNT:
      if (!Multi || int(WParam) < 1) return FALSE;
      State.MaxSelCount = int(WParam);
      return TRUE;
    case MCM_GETSELRANGE:
      if (!Multi || !Times) return FALSE;
      Times[0] = DaySystemTime(State.SelStart);
      Times[1] = DaySystemTime(State.SelEnd);
      return TRUE;
    case MCM_SETSELRANGE: {
      if (!Multi || !Times) return FALSE;
      TDateTime A = DayOf(Times[0]), B = DayOf(Times[1]);
      if (A == 0 || B == 0) return FALSE;
      if (B < A) std::swap(A, B);
      // MaxSelCount counts days inclusively. With 7, ends 6 days apart are accepted and 7 days
      // apart are refused.
      if (B - A >= State.MaxSelCount || !InRange(State, A) || !InRange(State, B)) return FALSE;
      State.SelStart = State.Anchor = A;
      State.SelEnd = B;
      InvalidateRect(Window, nullptr, FALSE);
      ShowMonthOf(Window, A);
      return TRUE;
    }
    case MCM_GETMONTHRANGE: {
      const TDateTime First = EncodeDate(State.ShownYear, State.ShownMonth, 1);
      // GMR_DAYSTATE answers the grid's first and last days and the 3 months the masks cover. Any
      // other flag answers the shown month's first and last days and 1.
      if (WParam == GMR_DAYSTATE) {
        if (Times) {
          Times[0] = DaySystemTime(GridStart(State));
          Times[1] = DaySystemTime(GridStart(State) + 7 * Weeks - 1);
        }
        return 3;
      }
      if (Times) {
        Times[0] = DaySystemTime(First);
        Times[1] = DaySystemTime(First + DaysInAMonth(State.ShownYear, State.ShownMonth) - 1);
      }
      return 1;
    }
    case MCM_SETDAYSTATE: {
      const auto* Masks = reinterpret_cast<const MONTHDAYSTATE*>(LParam);
      if (!Masks) return FALSE;
      // Takes at most three masks, fewer when WParam says fewer. The rest keep their previous
      // bits.
      for (int I = 0; I < std::min<int>(int(WParam), 3); ++I) State.DayState[I] = Masks[I];
      InvalidateRect(Window, nullptr, FALSE);
      return TRUE;
    }
    case MCM_GETMINREQRECT: {
      auto* Rect = reinterpret_cast<RECT*>(LParam);
      if (!Rect) return FALSE;
      const TLayout L = Measure(State);
      *Rect = RECT{0, 0, L.MinWidth, L.MinHeight};
      return TRUE;
    }
    case MCM_SETCOLOR: {
      // Returns the old colour, or -1 for an index past the last colour.
      if (WParam > MCSC_TRAILINGTEXT) return LRESULT(-1);
      const COLORREF Old = State.Colors[WParam];
      State.Colors[WParam] = COLORREF(LParam);
      InvalidateRect(Window, nullptr, FALSE);
      return LRESULT(Old);
    }
    case MCM_GETCOLOR:
      return WParam > MCSC_TRAILINGTEXT ? LRESULT(-1) : LRESULT(State.Colors[WParam]);
    case MCM_SETTODAY:
      // A null pointer or an invalid date makes today follow the clock again.
      State.TodaySet = Times && DayOf(*Times) != 0;
      if (State.TodaySet) State.Today = DayOf(*Times);
      InvalidateRect(Window, nullptr, FALSE);
      return 0;
    case MCM_GETTODAY:
      if (!Times) return FALSE;
      *Times = DaySystemTime(TodayOf(State));
      return TRUE;
    case MCM_HITTEST: {
      auto* Info = reinterpret_cast<MCHITTESTINFO*>(LParam);
      if (!Info) return LRESULT(-1);
      TDateTime Day = 0;
      Info->uHit = HitTest(State, Measure(State), Info->pt, Day);
      Info->st = Day ? DaySystemTime(Day) : SYSTEMTIME{};
      // Title hits report the 1st of the shown month instead of a grid day.
      if (IsTitleHit(Info->uHit)) {
        // The title's date names the month shown.
        Info->st = SYSTEMTIME{};
        Info->st.wYear = WORD(State.ShownYear);
        Info->st.wMonth = WORD(State.ShownMonth);
        Info->st.wDay = 1;
      }
      return LRESULT(Info->uHit);
    }
    case MCM_SETFIRSTDAYOFWEEK: {
      const LRESULT Previous = FirstDayAnswer(State);
      const int Day = int(LParam);
      // A value outside 0 to 6 goes back to the locale's first day. The answer describes the state
      // before the change.
      State.FirstDaySet = Day >= 0 && Day <= 6;
      State.FirstDay = State.FirstDaySet ? Day : 0;
      InvalidateRect(Window, nullptr, FALSE);
      return Previous;
    }
    case MCM_GETFIRSTDAYOFWEEK:
      return FirstDayAnswer(State);
    case MCM_GETRANGE:
      if (!Times) return 0;
      Times[0] = (State.RangeFlags & GDTR_MIN) ? DaySystemTime(State.RangeMin) : SYSTEMTIME{};
      Times[1] = (State.RangeFlags & GDTR_MAX) ? DaySystemTime(State.RangeMax) : SYSTEMTIME{};
      return State.RangeFlags;
    case MCM_SETRANGE: {
      // A null pointer is accepted only when neither bound is asked for. That clears the range.
      if (!Times && (WParam & (GDTR_MIN | GDTR_MAX))) return FALSE;
      const TDateTime Min = (WParam & GDTR_MIN) ? DayOf(Times[0]) : 0;
      const TDateTime Max = (WParam & GDTR_MAX) ? DayOf(Times[1]) : 0;
      if (((WParam & GDTR_MIN) && Min == 0) || ((WParam & GDTR_MAX) && Max == 0)) return FALSE;
      if ((WParam & GDTR_MIN) && (WParam & GDTR_MAX) && Max < Min) return FALSE;
      // Flag bits other than the two bounds are dropped.
      State.RangeFlags = DWORD(WParam) & (GDTR_MIN | GDTR_MAX);
      State.RangeMin = Min;
      State.RangeMax = Max;
      // The selection never lies outside the range.
      const TDateTime Start = ClampToRange(State, State.SelStart), End = ClampToRange(State, State.SelEnd);
      if (Start != State.SelStart || End != State.SelEnd) {
        // A selection pulled inside the new range also moves the anchor and the shown month. The
        // parent is not notified.
        State.SelStart = State.Anchor = Start;
        State.SelEnd = End;
        ShowMonthOf(Window, Start);
      }
      InvalidateRect(Window, nullptr, FALSE);
      return TRUE;
    }
    case MCM_GETMONTHDELTA:
      // An unset delta (0) is reported as 1 month, the step the title buttons use.
      return State.MonthDelta ? State.MonthDelta : 1;
    case MCM_SETMONTHDELTA: {
      const LRESULT Previous = State.MonthDelta;
      State.MonthDelta = std::max(0, int(WParam));
      return Previous;
    }
    default:
      return 0;
  }
}

POINT PointOf(LPARAM LParam) {
  // The short casts keep the sign of coordinates left of or above the window, which arrive while
  // the mouse is captured.
  return POINT{short(LOWORD(LParam)), short(HIWORD(LParam))};
}

void MouseDown(HWND Window, LPARAM LParam) {
  TMonthCalState* State = StateOf(Window);
  TDateTime Day = 0;
  const UINT Hit = HitTest(*State, Measure(*State), PointOf(LParam), Day);
  const int Delta = State->MonthDelta ? State->MonthDelta : 1;
  if (Hit == MCHT_TITLEBTNPREV) {
    Scroll(Window, -Delta);
  } else if (Hit == MCHT_TITLEBTNNEXT) {
    Scroll(Window, Delta);
  } else if (Hit == MCHT_TODAYLINK) {
    const TDateTime Today = TodayOf(*State);
    // Today's link selects only when today is within the range. MCN_SELECT follows only if the
    // window survived the selection.
    if (InRange(*State, Today) && UserSelect(Window, Today, false)) NotifySelection(Window, MCN_SELECT);
  } else if (Hit == MCHT_CALENDARDATE) {
    // Capturing keeps mouse moves and the release coming outside the window. Tracking makes
    // WM_MOUSEMOVE extend the range and WM_LBUTTONUP send MCN_SELECT.
    SetCapture(Window);
    State->Tracking = true;
    // Shift extends from the anchor. This only matters with MCS_MULTISELECT.
    UserSelect(Window, Day, GetKeyState(VK_SHIFT) < 0);
  } else if (IsDateHit(Hit)) {
    // A trailing day scrolls to its month at once; the grid under the mouse changes with it, so
    // there is nothing left to drag over.
    if (UserSelect(Window, Day, GetKeyState(VK_SHIFT) < 0)) NotifySelection(Window, MCN_SELECT);
  }
}

void KeyDown(HWND Window, WPARAM Key) {
  TMonthCalState* State = StateOf(Window);
  // Keys always move from the selection's start and collapse any range to one day.
  const TDateTime Current = State->SelStart;
  uint16_t Y, M, D;
  DecodeDate(Current, Y, M, D);
  TDateTime Target = Current;
  switch (Key) {
    case VK_LEFT:
      Target = Current - 1;
      break;
    case VK_RIGHT:
      Target = Current + 1;
      break;
    case VK_UP:
      Target = Current - 7;
      break;
    case VK_DOWN:
      Target = Current + 7;
      break;
    case VK_PRIOR:
      Target = IncMonth(Current, -1);
      break;
    case VK_NEXT:
      Target = IncMonth(Current, 1);
      break;
    case VK_HOME:
      // Home and End stay within the month of the current selection, not the shown month.
      Target = EncodeDate(Y, M, 1);
      break;
    case VK_END:
      Target = EncodeDate(Y, M, DaysInAMonth(Y, M));
      break;
    default:
      return;
  }
  // Targets outside the years 1601 to 9999 are ignored.
  if (YearOf(Target) < 1601 || YearOf(Target) > 9999) return;
  UserSelect(Window, Target, false);
}

}  // namespace

LRESULT MonthCalWindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  TMonthCalState* State = StateOf(Window);
  if (!State) {
    // A window that is being destroyed without a state never gets one.
    if (Message == WM_NCDESTROY) return DefWindowProcA(Window, Message, WParam, LParam);
    HWND Parent = GetParent(Window);
    if (Message == WM_NCCREATE || Message == WM_CREATE) {
      const auto* Create = reinterpret_cast<const CREATESTRUCTA*>(LParam);
      // During creation, the parent comes from the create data, since GetParent may not answer
      // yet.
      if (Create && Create->hwndParent) Parent = Create->hwndParent;
    }
    State = &CreateState(Window, Parent);
  }
  // The whole MCM_ range goes to CalendarMessage, which answers 0 to the codes it does not handle.
  if (Message >= MCM_FIRST && Message <= MCM_SETMONTHDELTA)
    return CalendarMessage(*State, Message, WParam, LParam);
  switch (Message) {
    case WM_NCDESTROY:
      if (GetCapture() == Window) ReleaseCapture();
      // Frees the state. Pointers to it held across a notification are then stale, which is why
      // the notification helpers look it up again.
      States().erase(Window);
      return DefWindowProcA(Window, Message, WParam, LParam);
    case WM_SETFONT:
      State->Font = reinterpret_cast<HFONT>(WParam);
      // LParam asks for a redraw with the new font. The font handle is stored but not owned.
      if (LParam) InvalidateRect(Window, nullptr, FALSE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(State->Font);
    case WM_ERASEBKGND:
      return 1;  // the painting covers every pixel
    case WM_PAINT:
    case WM_PRINTCLIENT: {
      // The parent is first asked for bold days at the first paint. A false answer means the
      // window was destroyed meanwhile.
      if (!State->DayStateAsked) {
        if (!AskDayState(Window)) return 0;
        State = StateOf(Window);
      }
      // A DC in WParam, as WM_PRINTCLIENT sends, is painted directly without BeginPaint.
      if (WParam) {
        Paint(*State, reinterpret_cast<HDC>(WParam));
        return 0;
      }
      PAINTSTRUCT Info{};
      HDC DC = BeginPaint(Window, &Info);
      if (DC) Paint(*State, DC);
      EndPaint(Window, &Info);
      return 0;
    }
    case WM_SIZE:
    // The layout is centred on the client size and depends on style bits, so both changes repaint.
    case WM_STYLECHANGED:
      InvalidateRect(Window, nullptr, FALSE);
      break;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so a second quick click arrives as a double-click and is handled
    // like a press.
    case WM_LBUTTONDBLCLK:
      MouseDown(Window, LParam);
      return 0;
    case WM_MOUSEMOVE:
      if (State->Tracking) {
        TDateTime Day = 0;
        const UINT Hit = HitTest(*State, Measure(*State), PointOf(LParam), Day);
        // While dragging, only days of the shown month extend the range. Trailing days would
        // change the grid under the mouse.
        if (Hit == MCHT_CALENDARDATE) UserSelect(Window, Day, true);
      }
      return 0;
    case WM_LBUTTONUP:
      if (State->Tracking) {
        State->Tracking = false;
        if (GetCapture() == Window) ReleaseCapture();
        NotifySelection(Window, MCN_SELECT);
      }
      return 0;
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
      // Losing capture ends a drag without MCN_SELECT.
      State->Tracking = false;
      if (Message == WM_CANCELMODE && GetCapture() == Window) ReleaseCapture();
      break;
    case WM_KEYDOWN:
      KeyDown(Window, WParam);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(Window, Message, WParam, LParam);
}

void InitMonthCalendarClass() {
  static std::once_flag Registered;
  // call_once registers the class only once, even when called from several threads.
  std::call_once(Registered, [] {
    WNDCLASSA Class{};
    Class.style = CS_DBLCLKS;
    Class.lpfnWndProc = MonthCalWindowProc;
    Class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    Class.lpszClassName = MONTHCAL_CLASS;
    RegisterClassA(&Class);
  });
}

bool MonthCalGetPartRect(HWND Window, UINT Hit, const SYSTEMTIME* Day, RECT& Rect) {
  TMonthCalState* State = StateOf(Window);
  if (!State) return false;
  const TLayout L = Measure(*State);
  switch (Hit) {
    case MCHT_TITLEMONTH:
      Rect = L.MonthText;
      return true;
    case MCHT_TITLEYEAR:
      Rect = L.YearText;
      return true;
    case MCHT_TITLEBTNPREV:
      Rect = L.Prev;
      return true;
    case MCHT_TITLEBTNNEXT:
      Rect = L.Next;
      return true;
    case MCHT_TODAYLINK:
      Rect = L.Today;
      // The rectangle is empty and false is answered when MCS_NOTODAY hides the line.
      return L.TodayHeight != 0;
    case MCHT_CALENDARDATE: {
      if (!Day) return false;
      const TDateTime Target = DayOf(*Day);
      // The cell is the date's distance in days from the grid's first day. Dates not on the
      // current grid answer false.
      const int Index = int(Target - GridStart(*State));
      if (Target == 0 || Index < 0 || Index >= 7 * Weeks) return false;
      Rect = L.Cell(Index);
      return true;
    }
    default:
      return false;
  }
}

// Overrides the parent chosen at creation. For a live window that has had no message yet, the
// state is created now with this window as the receiver of notifications.
void MonthCalSetNotifyWindow(HWND Window, HWND Notify) {
  if (TMonthCalState* State = StateOf(Window)) {
    State->Notify = Notify;
  } else if (IsWindow(Window)) {
    CreateState(Window, Notify);
  }
}
