// The month-calendar window: the MCM_ message tables (selection, range, day state, colours,
// first day of the week, hit tests), mouse and keys injected through the real input path with
// the notifications recorded in order, and the rendered calendar.

#include "platform/forms/widgets/monthcalendar.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/rtl/datetime.h"
#include "platform/user/input.h"
#include "tests/platform/forms/controltest.h"
#include "tests/platform/forms/widgets/widgettest.h"

namespace FormsTest {
namespace {

// A control whose window is the calendar window (subclassed, as a wrapping control makes it),
// hearing its own notifications.
class TCalendarHost : public TWinControl {
  KORCAM_CLASS(TCalendarHost, TWinControl)

 public:
  // Marks the host as a tab stop; the key cases in MouseAndKeysNotifyInOrder send their keystrokes
  // to it after SetFocus.
  explicit TCalendarHost(TComponent* AOwner) : TWinControl(AOwner) { SetTabStop(true); }
  // Calendar style bits (MCS_ values) ORed into the window style by CreateParams, so they must be
  // set before the handle is created, as Make does before SetParent and Show.
  DWORD ExtraStyle = 0;
  // One recorded notification: its code with the selection's start and end, or for MCN_GETDAYSTATE
  // the first month asked for and an End of 0.
  struct TNote {
    UINT Code;
    TDateTime Start, End;
  };
  // Notifications in the order they arrived; Make clears it once the window is sized, so a test
  // sees only what its own actions caused.
  std::vector<TNote> Notes;
  // Masks handed back to every MCN_GETDAYSTATE request, one per month, where bit n bolds day n+1
  // (1 | 1 << 14 bolds the 1st and the 15th).
  MONTHDAYSTATE Answer[3] = {};

 protected:
  // Keeps the base parameters but swaps in MonthCalWindowProc, so the control's own window is the
  // calendar and TWinControl subclasses it.
  void CreateParams(TCreateParams& Params) override {
    TWinControl::CreateParams(Params);
    Params.Style |= ExtraStyle;
    Params.WindowClass.lpfnWndProc = MonthCalWindowProc;
  }
  // Once the handle exists, directs the calendar's notifications to that same handle, so they
  // arrive in WndProc below rather than at the form.
  void CreateWnd() override {
    TWinControl::CreateWnd();
    MonthCalSetNotifyWindow(Handle(), Handle());
  }
  // Handles WM_NOTIFY itself: a day-state request is answered by pointing prgDayState at Answer;
  // every other code is read as NMSELCHANGE, which carries both the start and the end of the
  // selection.
  void WndProc(TMessage& Message) override {
    if (Message.Msg == WM_NOTIFY) {
      auto* Header = reinterpret_cast<NMHDR*>(Message.LParam);
      if (Header->code == MCN_GETDAYSTATE) {
        auto* Request = reinterpret_cast<NMDAYSTATE*>(Message.LParam);
        Request->prgDayState = Answer;
        Notes.push_back({Header->code, SystemTimeToDateTime(Request->stStart), 0});
      } else {
        auto* Change = reinterpret_cast<NMSELCHANGE*>(Message.LParam);
        Notes.push_back(
            {Header->code, SystemTimeToDateTime(Change->stSelStart), SystemTimeToDateTime(Change->stSelEnd)});
      }
      // The notification is consumed here and never reaches the base class.
      return;
    }
    TWinControl::WndProc(Message);
  }
};
KORCAM_REGISTER_CLASS(TCalendarHost)

SYSTEMTIME St(int Year, int Month, int Day) {
  // Shorthand for a SYSTEMTIME on the given date at midnight.
  return DateTimeToSystemTime(EncodeDate(Year, Month, Day));
}

class MonthCalendarTest : public TFormsTest {
 protected:
  void SetUp() override {
    TFormsTest::SetUp();
    // Fixes now at noon (the .5 of a day) on 2003-01-20, so today, the starting selection and the
    // today link all fall on the 20th in every test.
    FClock->SetNow(EncodeDate(2003, 1, 20) + 0.5);
    Form = NewForm<TForm>(nullptr);
    Form->SetBounds(100, 100, 320, 260);
    // A plain single-selection calendar; tests needing other styles call Make again.
    Make(0);
  }
  void TearDown() override {
    Form->Free();
    TFormsTest::TearDown();
  }
  // Frees any previous host, so only one calendar exists at a time. The new one starts at 20 by 20
  // and is then resized to MCM_GETMINREQRECT, which lays out exactly one month; the form is shown
  // first because the query needs the handle.
  void Make(DWORD Style) {
    if (Calendar) Calendar->Free();
    Calendar = new TCalendarHost(Form);
    Calendar->ExtraStyle = Style;
    Calendar->SetParent(Form);
    Calendar->SetBounds(10, 10, 20, 20);
    Form->Show();
    RECT Min{};
    // Being an ASSERT inside a helper, a failure here ends only Make, not the calling test.
    ASSERT_TRUE(Send(MCM_GETMINREQRECT, 0, &Min));
    Calendar->SetBounds(10, 10, Min.right, Min.bottom);
    Pump();
    Calendar->Notes.clear();
  }
  // Pointer overload for messages whose LPARAM is a structure; the overload below takes plain
  // integers.
  template <typename T>
  LRESULT Send(UINT Message, WPARAM W, T* L) {
    return SendMessageA(Calendar->Handle(), Message, W, reinterpret_cast<LPARAM>(L));
  }
  LRESULT Send(UINT Message, WPARAM W, LPARAM L) { return SendMessageA(Calendar->Handle(), Message, W, L); }
  // Valid only on single-selection calendars: on MCS_MULTISELECT, MCM_GETCURSEL fails, as
  // MultiSelectRange shows.
  TDateTime CurSel() {
    SYSTEMTIME T{};
    EXPECT_TRUE(Send(MCM_GETCURSEL, 0, &T));
    return SystemTimeToDateTime(T);
  }
  // Middle of the part's rectangle in calendar client coordinates; Day chooses the cell for
  // MCHT_CALENDARDATE. A cell spanning 10 to 30 gives 20.
  POINT Center(UINT Part, const SYSTEMTIME* Day = nullptr) {
    RECT R{};
    EXPECT_TRUE(MonthCalGetPartRect(Calendar->Handle(), Part, Day, R));
    return POINT{(R.left + R.right) / 2, (R.top + R.bottom) / 2};
  }
  // Pumps after the click so the notifications have landed before the caller inspects Notes.
  void ClickPart(UINT Part, const SYSTEMTIME* Day = nullptr) {
    const POINT P = Center(Part, Day);
    ClickAt(Calendar, P.x, P.y);
    Pump();
  }
  // Renders Notes as "CODE yyyy-mm-dd" of each start date, so a whole sequence compares as one
  // vector; any code other than SELCHANGE or SELECT is labelled DAYSTATE.
  std::vector<std::string> NoteNames() const {
    std::vector<std::string> Names;
    for (const auto& Note : Calendar->Notes)
      Names.push_back(std::string(Note.Code == MCN_SELCHANGE ? "SELCHANGE "
                                  : Note.Code == MCN_SELECT  ? "SELECT "
                                                             : "DAYSTATE ") +
                      FormatDateTime("yyyy-mm-dd", Note.Start));
    return Names;
  }
  TForm* Form = nullptr;
  TCalendarHost* Calendar = nullptr;
};

TEST_F(MonthCalendarTest, SelectionAndRangeMessages) {
  // Starts on today, shows its month.
  EXPECT_EQ(CurSel(), EncodeDate(2003, 1, 20));
  // 15 January to 10 March 2003; today, the 20th, lies inside it.
  SYSTEMTIME Range[2] = {St(2003, 1, 15), St(2003, 3, 10)};
  struct TCase {
    const char* Name;
    SYSTEMTIME Day;
    LRESULT Expected;
    TDateTime After;
  };
  // Cases run in order on the same calendar, so a refused date leaves the previous case's
  // selection: both refusals still read 3 February.
  const TCase Cases[] = {
      {"inside the range", St(2003, 2, 3), TRUE, EncodeDate(2003, 2, 3)},
      {"before the minimum is refused", St(2003, 1, 14), FALSE, EncodeDate(2003, 2, 3)},
      {"after the maximum is refused", St(2003, 3, 11), FALSE, EncodeDate(2003, 2, 3)},
      {"the limits themselves", St(2003, 3, 10), TRUE, EncodeDate(2003, 3, 10)},
      {"no valid date", SYSTEMTIME{2003, 2, 0, 30, 0, 0, 0, 0}, FALSE, EncodeDate(2003, 3, 10)},
  };
  // Both flags set, so both limits are taken.
  ASSERT_TRUE(Send(MCM_SETRANGE, GDTR_MIN | GDTR_MAX, Range));
  // The selection moved into the range with it.
  EXPECT_EQ(CurSel(), EncodeDate(2003, 1, 20));
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(Send(MCM_SETCURSEL, 0, &Case.Day), Case.Expected);
    EXPECT_EQ(CurSel(), Case.After);
  }
  SYSTEMTIME Read[2] = {};
  // The answer is the set of limits now in force.
  EXPECT_EQ(Send(MCM_GETRANGE, 0, Read), LRESULT(GDTR_MIN | GDTR_MAX));
  EXPECT_EQ(SystemTimeToDateTime(Read[0]), EncodeDate(2003, 1, 15));
  EXPECT_EQ(SystemTimeToDateTime(Read[1]), EncodeDate(2003, 3, 10));
  // A narrower range pulls the selection to its edge; a crossed range is refused.
  SYSTEMTIME Narrow[2] = {St(2003, 1, 15), St(2003, 2, 1)};
  // Only GDTR_MAX is passed, so the minimum is dropped (the read below answers GDTR_MAX alone),
  // and the selection of 10 March is pulled back to 1 February.
  EXPECT_TRUE(Send(MCM_SETRANGE, GDTR_MAX, Narrow));
  EXPECT_EQ(CurSel(), EncodeDate(2003, 2, 1));
  EXPECT_EQ(Send(MCM_GETRANGE, 0, Read), LRESULT(GDTR_MAX));
  SYSTEMTIME Crossed[2] = {St(2003, 5, 1), St(2003, 2, 1)};
  // A minimum of 1 May after a maximum of 1 February is refused, and the earlier range stays.
  EXPECT_FALSE(Send(MCM_SETRANGE, GDTR_MIN | GDTR_MAX, Crossed));
  // Visible month: the selection's.
  SYSTEMTIME Months[2] = {};
  // One month is visible, the selection's February, which runs from the 1st to the 28th in 2003.
  EXPECT_EQ(Send(MCM_GETMONTHRANGE, GMR_VISIBLE, Months), 1);
  EXPECT_EQ(SystemTimeToDateTime(Months[0]), EncodeDate(2003, 2, 1));
  EXPECT_EQ(SystemTimeToDateTime(Months[1]), EncodeDate(2003, 2, 28));
  // Programmatic changes are not reported.
  for (const auto& Note : Calendar->Notes) EXPECT_NE(Note.Code, MCN_SELCHANGE);
  // Single-selection calendars have no range selection.
  EXPECT_FALSE(Send(MCM_SETSELRANGE, 0, Range));
  EXPECT_FALSE(Send(MCM_GETSELRANGE, 0, Range));
}

TEST_F(MonthCalendarTest, MultiSelectRange) {
  Make(MCS_MULTISELECT);
  SYSTEMTIME T{};
  EXPECT_FALSE(Send(MCM_GETCURSEL, 0, &T));
  // Lets at most five days be selected.
  EXPECT_TRUE(Send(MCM_SETMAXSELCOUNT, 5, LPARAM(0)));
  EXPECT_EQ(Send(MCM_GETMAXSELCOUNT, 0, LPARAM(0)), 5);
  // Given backwards as the 9th to the 6th; it is accepted and read back in order.
  SYSTEMTIME Backwards[2] = {St(2003, 1, 9), St(2003, 1, 6)};
  EXPECT_TRUE(Send(MCM_SETSELRANGE, 0, Backwards));
  SYSTEMTIME Read[2] = {};
  EXPECT_TRUE(Send(MCM_GETSELRANGE, 0, Read));
  EXPECT_EQ(SystemTimeToDateTime(Read[0]), EncodeDate(2003, 1, 6));
  EXPECT_EQ(SystemTimeToDateTime(Read[1]), EncodeDate(2003, 1, 9));
  // The 1st to the 5th is five days counting both ends and fits; the 1st to the 6th is six and is
  // refused.
  SYSTEMTIME Longest[2] = {St(2003, 1, 1), St(2003, 1, 5)}, TooLong[2] = {St(2003, 1, 1), St(2003, 1, 6)};
  EXPECT_TRUE(Send(MCM_SETSELRANGE, 0, Longest));
  EXPECT_FALSE(Send(MCM_SETSELRANGE, 0, TooLong));
  // Restores the 6th to the 9th, so the drag below starts on the 6th, held in Read[0].
  EXPECT_TRUE(Send(MCM_SETSELRANGE, 0, Backwards));
  // Dragging from the 6th to the 20th stops at five days.
  PressAt(Calendar, Center(MCHT_CALENDARDATE, &Read[0]).x, Center(MCHT_CALENDARDATE, &Read[0]).y);
  // A drag from the 6th to the 20th would cover fifteen days; with a limit of five it ends at 6 +
  // 4 = the 10th.
  const SYSTEMTIME Far = St(2003, 1, 20);
  ReleaseAt(Calendar, Center(MCHT_CALENDARDATE, &Far).x, Center(MCHT_CALENDARDATE, &Far).y);
  Pump();
  EXPECT_TRUE(Send(MCM_GETSELRANGE, 0, Read));
  EXPECT_EQ(SystemTimeToDateTime(Read[0]), EncodeDate(2003, 1, 6));
  EXPECT_EQ(SystemTimeToDateTime(Read[1]), EncodeDate(2003, 1, 10));
  // After the drag, the last notification is MCN_SELECT, carrying the clipped end.
  ASSERT_FALSE(Calendar->Notes.empty());
  EXPECT_EQ(Calendar->Notes.back().Code, MCN_SELECT);
  EXPECT_EQ(Calendar->Notes.back().End, EncodeDate(2003, 1, 10));
}

TEST_F(MonthCalendarTest, ColoursFirstDayTodayAndDelta) {
  // MCM_SETCOLOR answers the previous colour, which for the title background is the system's
  // active-caption colour.
  EXPECT_EQ(Send(MCM_SETCOLOR, MCSC_TITLEBK, LPARAM(0x00112233)), LRESULT(GetSysColor(COLOR_ACTIVECAPTION)));
  EXPECT_EQ(Send(MCM_GETCOLOR, MCSC_TITLEBK, LPARAM(0)), LRESULT(0x00112233));
  // An index past the colour slots is refused with -1.
  EXPECT_EQ(Send(MCM_SETCOLOR, 6, LPARAM(0)), LRESULT(-1));
  // The first day answers the previous day in the low word and "not the locale's" in the high.
  const int Locale = FormatSettings().FirstDayOfWeek;
  EXPECT_EQ(Send(MCM_GETFIRSTDAYOFWEEK, 0, LPARAM(0)), LRESULT(Locale));
  // The next day after the locale's, wrapping from 6 to 0, so it always differs from Locale.
  const int Other = (Locale + 1) % 7;
  EXPECT_EQ(Send(MCM_SETFIRSTDAYOFWEEK, 0, LPARAM(Other)), LRESULT(Locale));
  // Low word is the chosen day; a high word of 1 marks it as not the locale's.
  EXPECT_EQ(Send(MCM_GETFIRSTDAYOFWEEK, 0, LPARAM(0)), LRESULT(MAKELONG(Other, 1)));
  // The grid starts on that day: the day-state range begins on it.
  SYSTEMTIME Grid[2] = {};
  // The day-state range covers three months, including partly shown ones, across a 42-cell grid of
  // six weeks, so its last day is 41 days after its first.
  EXPECT_EQ(Send(MCM_GETMONTHRANGE, GMR_DAYSTATE, Grid), 3);
  // (DayOfWeek + 5) % 7 converts the RTL's numbering onto the 0 to 6 numbering of
  // MCM_SETFIRSTDAYOFWEEK: a DayOfWeek of 2 becomes 0, and 1 becomes 6.
  EXPECT_EQ((DayOfWeek(SystemTimeToDateTime(Grid[0])) + 5) % 7, Other);
  EXPECT_EQ(SystemTimeToDateTime(Grid[1]) - SystemTimeToDateTime(Grid[0]), 41);
  // The grid begins with trailing days before January.
  EXPECT_LT(SystemTimeToDateTime(Grid[0]), EncodeDate(2003, 1, 1));
  SYSTEMTIME Today = St(2003, 7, 4), Read{};
  // Overrides today with 4 July; sending a null pointer below goes back to the clock's day, the
  // 20th.
  Send(MCM_SETTODAY, 0, &Today);
  EXPECT_TRUE(Send(MCM_GETTODAY, 0, &Read));
  EXPECT_EQ(SystemTimeToDateTime(Read), EncodeDate(2003, 7, 4));
  Send(MCM_SETTODAY, 0, LPARAM(0));
  EXPECT_TRUE(Send(MCM_GETTODAY, 0, &Read));
  EXPECT_EQ(SystemTimeToDateTime(Read), EncodeDate(2003, 1, 20));
  // While no delta has been set, the get answers 1 (one month shows), yet the set returns 0, the
  // value previously set explicitly.
  EXPECT_EQ(Send(MCM_GETMONTHDELTA, 0, LPARAM(0)), 1);
  EXPECT_EQ(Send(MCM_SETMONTHDELTA, 3, LPARAM(0)), 0);
  EXPECT_EQ(Send(MCM_GETMONTHDELTA, 0, LPARAM(0)), 3);
}

TEST_F(MonthCalendarTest, HitTestParts) {
  struct TCase {
    const char* Name;
    UINT Part;
    SYSTEMTIME Day;
    UINT Expected;
    // The date reported with the hit; title parts report the 1st of the shown month, and the today
    // link reports none (0).
    TDateTime Date;  // the hit's date (the title's names the month)
  };
  const TCase Cases[] = {
      {"previous button", MCHT_TITLEBTNPREV, {}, MCHT_TITLEBTNPREV, EncodeDate(2003, 1, 1)},
      {"next button", MCHT_TITLEBTNNEXT, {}, MCHT_TITLEBTNNEXT, EncodeDate(2003, 1, 1)},
      {"month name", MCHT_TITLEMONTH, {}, MCHT_TITLEMONTH, EncodeDate(2003, 1, 1)},
      {"year", MCHT_TITLEYEAR, {}, MCHT_TITLEYEAR, EncodeDate(2003, 1, 1)},
      {"a day of the month", MCHT_CALENDARDATE, St(2003, 1, 15), MCHT_CALENDARDATE, EncodeDate(2003, 1, 15)},
      {"a trailing day before", MCHT_CALENDARDATE, St(2002, 12, 31), MCHT_CALENDARDATEPREV,
       EncodeDate(2002, 12, 31)},
      {"a trailing day after", MCHT_CALENDARDATE, St(2003, 2, 1), MCHT_CALENDARDATENEXT,
       EncodeDate(2003, 2, 1)},
      {"the today line", MCHT_TODAYLINK, {}, MCHT_TODAYLINK, 0},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    MCHITTESTINFO Info{};
    Info.cbSize = sizeof(Info);
    Info.pt = Center(Case.Part, &Case.Day);
    EXPECT_EQ(Send(MCM_HITTEST, 0, &Info), LRESULT(Case.Expected));
    EXPECT_EQ(Info.uHit, Case.Expected);
    EXPECT_EQ(SystemTimeToDateTime(Info.st), Case.Date);
  }
  // The day-name header lies between the title and the first week.
  RECT Title{}, Day{};
  const SYSTEMTIME First = St(2003, 1, 1);
  MonthCalGetPartRect(Calendar->Handle(), MCHT_TITLEYEAR, nullptr, Title);
  MonthCalGetPartRect(Calendar->Handle(), MCHT_CALENDARDATE, &First, Day);
  MCHITTESTINFO Info{};
  // Six pixels above the first day's cell lands in the row of day names.
  Info.pt = POINT{(Day.left + Day.right) / 2, Day.top - 6};
  EXPECT_EQ(Send(MCM_HITTEST, 0, &Info), LRESULT(MCHT_CALENDARDAY));
}

TEST_F(MonthCalendarTest, MouseAndKeysNotifyInOrder) {
  // Gives the calendar the focus so the injected keys below reach it.
  Calendar->SetFocus();
  Pump();
  struct TCase {
    const char* Name;
    std::function<void()> Action;
    std::vector<std::string> Notes;
    TDateTime Selected;
  };
  const SYSTEMTIME Day15 = St(2003, 1, 15), Trailing = St(2003, 2, 1);
  // Each case starts from the previous case's selection: previous-button from 1 February gives 1
  // January, Right gives the 2nd, Down adds seven days to reach the 9th, End gives the 31st, and
  // PgDn goes to February, whose last day in 2003 is the 28th.
  const std::vector<TCase> Cases = {
      {"click a day: change, then select on release",
       [&] { ClickPart(MCHT_CALENDARDATE, &Day15); },
       {"SELCHANGE 2003-01-15", "SELECT 2003-01-15"},
       EncodeDate(2003, 1, 15)},
      {"click the same day: only the select",
       [&] { ClickPart(MCHT_CALENDARDATE, &Day15); },
       {"SELECT 2003-01-15"},
       EncodeDate(2003, 1, 15)},
      {"a trailing day shows its month at once",
       [&] { ClickPart(MCHT_CALENDARDATE, &Trailing); },
       {"SELCHANGE 2003-02-01", "SELECT 2003-02-01"},
       EncodeDate(2003, 2, 1)},
      {"previous button: the day goes along",
       [&] { ClickPart(MCHT_TITLEBTNPREV); },
       {"SELCHANGE 2003-01-01"},
       EncodeDate(2003, 1, 1)},
      {"Right arrow",
       [&] {
         InjectKeyStroke(VK_RIGHT);
         Pump();
       },
       {"SELCHANGE 2003-01-02"},
       EncodeDate(2003, 1, 2)},
      {"Down arrow",
       [&] {
         InjectKeyStroke(VK_DOWN);
         Pump();
       },
       {"SELCHANGE 2003-01-09"},
       EncodeDate(2003, 1, 9)},
      {"End: last day of the month",
       [&] {
         InjectKeyStroke(VK_END);
         Pump();
       },
       {"SELCHANGE 2003-01-31"},
       EncodeDate(2003, 1, 31)},
      {"PgDn: cut to February",
       [&] {
         InjectKeyStroke(VK_NEXT);
         Pump();
       },
       {"SELCHANGE 2003-02-28"},
       EncodeDate(2003, 2, 28)},
      {"Home",
       [&] {
         InjectKeyStroke(VK_HOME);
         Pump();
       },
       {"SELCHANGE 2003-02-01"},
       EncodeDate(2003, 2, 1)},
      {"the today line selects today",
       [&] { ClickPart(MCHT_TODAYLINK); },
       {"SELCHANGE 2003-01-20", "SELECT 2003-01-20"},
       EncodeDate(2003, 1, 20)},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Only this case's notifications are compared.
    Calendar->Notes.clear();
    Case.Action();
    EXPECT_EQ(NoteNames(), Case.Notes);
    EXPECT_EQ(CurSel(), Case.Selected);
  }
  // Keys never leave the range.
  SYSTEMTIME Range[2] = {St(2003, 1, 18), St(2003, 1, 22)};
  // The selection is the 20th; Down would reach the 27th but stops at the 22nd, and PgUp would go
  // into December but stops at the 18th.
  Send(MCM_SETRANGE, GDTR_MIN | GDTR_MAX, Range);
  InjectKeyStroke(VK_DOWN);
  Pump();
  EXPECT_EQ(CurSel(), EncodeDate(2003, 1, 22));
  InjectKeyStroke(VK_PRIOR);
  Pump();
  EXPECT_EQ(CurSel(), EncodeDate(2003, 1, 18));
}

TEST_F(MonthCalendarTest, RendersMonthWithSelectionTodayAndBoldDays) {
  // Day-state styling asks the host for bold days, answered from Answer; week numbers widen the
  // layout.
  Make(MCS_DAYSTATE | MCS_WEEKNUMBERS);
  // Bold the 1st and 15th of every month asked for.
  for (auto& Mask : Calendar->Answer) Mask = 1u | (1u << 14);
  // Each month shown asks again, for the month before it and the two after.
  SYSTEMTIME Selected = St(2003, 2, 8);
  // Moving to February and back to January shows each month once, so the host is asked twice.
  Send(MCM_SETCURSEL, 0, &Selected);
  Selected = St(2003, 1, 8);
  Send(MCM_SETCURSEL, 0, &Selected);
  Send(MCM_SETCOLOR, MCSC_TITLEBK, LPARAM(0x00804000));
  Pump();
  // Paints now, so the new title colour is in the window before pixels are read.
  Calendar->Repaint();
  // The February view asks from 1 January and the January view from 1 December, each starting one
  // month before the month shown.
  EXPECT_EQ(NoteNames(), (std::vector<std::string>{"DAYSTATE 2003-01-01", "DAYSTATE 2002-12-01"}));
  const std::string Png = SaveWindowPng(Calendar, "monthcalendar_window");
  // Title band and the selected cell in the title colour; today circled in red.
  RECT Prev{}, Cell{}, TodayCell{};
  const SYSTEMTIME Today = St(2003, 1, 20);
  MonthCalGetPartRect(Calendar->Handle(), MCHT_TITLEBTNPREV, nullptr, Prev);
  MonthCalGetPartRect(Calendar->Handle(), MCHT_CALENDARDATE, &Selected, Cell);
  MonthCalGetPartRect(Calendar->Handle(), MCHT_CALENDARDATE, &Today, TodayCell);
  // Top-left corner of the previous button lies in the title band.
  EXPECT_EQ(PixelAt(Calendar, Prev.left, Prev.top), TColor(0x00804000));
  // One pixel inside the corner of the selected cell's highlight.
  EXPECT_EQ(PixelAt(Calendar, Cell.left + 1, Cell.top + 1), TColor(0x00804000));
  // Red in TColor's byte order; the circle crosses the top middle of today's cell.
  EXPECT_EQ(PixelAt(Calendar, (TodayCell.left + TodayCell.right) / 2, TodayCell.top), TColor(0x000000FF));
  // Without the circle style the cell's top middle is the month background.
  Make(MCS_NOTODAYCIRCLE);
  Send(MCM_SETCURSEL, 0, &Selected);
  Calendar->Repaint();
  MonthCalGetPartRect(Calendar->Handle(), MCHT_CALENDARDATE, &Today, TodayCell);
  // The saved picture's path is printed if this check fails.
  EXPECT_EQ(PixelAt(Calendar, (TodayCell.left + TodayCell.right) / 2, TodayCell.top),
            TColor(ColorToRGB(clWindow)))
      << Png;
}

}  // namespace
}  // namespace FormsTest
