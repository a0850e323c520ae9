// A date typed as text names the same day wherever the library reads it: in a field, in a query's
// parameter, in a filter and in a search. Each reader once had its own rule for two-digit years,
// so one text found one record through a query and another through a search.

#include "datasets_fixture.h"
#include "kvcontrols/editors/common/kvdatetextutils.h"
#include "kvcontrols/grid/kvlocate.h"
#include "kvcontrols/grid/kvquery.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/datetime.h"

namespace {

// One day of January 2 per century half: a two-digit year that slid with the clock found the
// record a hundred years away.
struct TDay {
  int Id;
  int Year;
};
const TDay Days[] = {{1, 1945}, {2, 2045}, {3, 1960}, {4, 2060}, {5, 1950},
                     {6, 2050}, {7, 1949}, {8, 2049}, {9, 1999}, {10, 2099}};

struct TTextCase {
  const char* Text;
  int Id;
};
// Read in 2026 with the default month-day-year order; a month may be its short name.
const TTextCase TwoDigitYears[] = {{"1/2/45", 2}, {"1/2/60", 3}, {"1/2/50", 5},   {"1/2/49", 8},
                                   {"1/2/99", 9}, {"1/2/00", 0}, {"Jan/2/45", 2}, {"jan/2/1960", 3}};

class TKvDateTextTest : public TDataSetTest {
 protected:
  void SetUp() override {
    TDataSetTest::SetUp();
    if (IsSkipped()) return;
    TOwned<TTable> Maker = MakeTable("Days");
    Maker->FieldDefs()->Add("ID", ftInteger, 0, false);
    Maker->FieldDefs()->Add("Day", ftDate, 0, false);
    Maker->IndexDefs()->Add("ByDay", "Day", TIndexOptions{});
    Maker->CreateTable();
    Maker->Open();
    for (const TDay& Day : Days) Maker->AppendRecord({Day.Id, EncodeDate(Day.Year, 1, 2)});
    Maker->Close();
  }

  static TDateTime DayOf(int Id) {
    for (const TDay& Day : Days)
      if (Day.Id == Id) return EncodeDate(Day.Year, 1, 2);
    return EncodeDate(2000, 1, 2);
  }
};

TEST_P(TKvDateTextTest, ATwoDigitYearNamesOneDayInEveryReader) {
  const TScopedManualClock Clock(EncodeDate(2026, 6, 15));
  TOwned<TkvTable> Table = MakeKvTable("Days", "ByDay");
  Table->Open();
  TOwned<TkvQuery> Untyped(new TkvQuery(nullptr));
  Untyped->SetDatabaseName("kvtest");
  Untyped->SQL()->SetText("SELECT \"ID\" FROM \"Days\" WHERE \"Day\" = :D");
  TOwned<TkvQuery> Typed(new TkvQuery(nullptr));
  Typed->SetDatabaseName("kvtest");
  Typed->SQL()->SetText("SELECT \"ID\" FROM \"Days\" WHERE \"Day\" = :D");
  Typed->ParamByName("D")->SetDataType(ftDate);
  const std::vector<int> None;
  for (const TTextCase& Case : TwoDigitYears) {
    SCOPED_TRACE(Case.Text);
    const std::vector<int> Expected = Case.Id ? std::vector<int>{Case.Id} : None;
    const TDateTime Day = DayOf(Case.Id);

    // The date editors' own reading.
    TDateTime Scanned = 0;
    ASSERT_TRUE(kvTryScanDate(Case.Text, Scanned));
    EXPECT_EQ(Scanned, Day);

    // A field given the text, and a field's text read back as a date.
    Table->First();
    Table->Edit();
    Table->FieldByName("Day")->SetAsString(Case.Text);
    EXPECT_EQ(Table->FieldByName("Day")->AsDateTime(), Day);
    Table->Cancel();

    // A query's parameter, untyped (meeting the column) and typed as a date.
    Untyped->Close();
    Untyped->ParamByName("D")->SetAsString(Case.Text);
    Untyped->Open();
    EXPECT_EQ(Ids(*Untyped), Expected);
    Typed->Close();
    Typed->ParamByName("D")->SetAsString(Case.Text);
    Typed->Open();
    EXPECT_EQ(Ids(*Typed), Expected);

    // A filter.
    Table->SetkvFilter(Lines({std::string("Day = \"") + Case.Text + "\""}).get());
    EXPECT_EQ(Ids(*Table), Expected);
    Table->SetkvFilter(Lines({}).get());

    // A search through the index, and the data set's own Locate.
    Table->First();
    EXPECT_EQ(kvLocateRecord(true, Table.get(), "Day", Case.Text, kvMatchExact, false, false), Case.Id != 0);
    EXPECT_EQ(CurrentId(*Table), Case.Id ? Case.Id : Days[0].Id);
    Table->First();
    EXPECT_EQ(Table->Locate("Day", TFieldValue(std::string(Case.Text)), {}), Case.Id != 0);
    EXPECT_EQ(CurrentId(*Table), Case.Id ? Case.Id : Days[0].Id);
  }
  EXPECT_TRUE(Messages.Texts.empty());
}

// Month names written out, blanks between the parts and a server's own words are no date the
// library reads (its texts are numbers, or the locale's short month names, between the locale's
// date separator). A server read them for a plain text meeting a column of dates, so the same statement
// wrote a day on one database and was refused on the other; now each reader refuses them alike.
TEST_P(TKvDateTextTest, DatesTheLibraryDoesNotReadAreRefusedOnEveryEngine) {
  TOwned<TkvTable> Table = MakeKvTable("Days");
  Table->Open();
  const int Count = Table->RecordCount();
  for (const char* Text : {"12 Jan 2026", "January 12, 2026", "Jan 12 2026", "today", "20260112", "9:30",
                           "12", "09:30", "09:30:00"}) {
    SCOPED_TRACE(Text);
    EXPECT_FALSE(kvIsDateText(Text));
    const std::string Message = std::string("'") + Text + "' is not a valid date";
    TOwned<TkvQuery> Insert(new TkvQuery(nullptr));
    Insert->SetDatabaseName("kvtest");
    Insert->SQL()->SetText("INSERT INTO \"Days\" (\"ID\", \"Day\") VALUES (99, :D)");
    Insert->ParamByName("D")->SetAsString(Text);
    try {
      Insert->ExecSQL();
      ADD_FAILURE() << "written";
    } catch (const EConvertError& Error) {
      EXPECT_EQ(Error.Message(), Message);
    }
    TOwned<TkvQuery> Find(new TkvQuery(nullptr));
    Find->SetDatabaseName("kvtest");
    Find->SQL()->SetText("SELECT \"ID\" FROM \"Days\" WHERE \"Day\" = :D");
    Find->ParamByName("D")->SetAsString(Text);
    EXPECT_THROW(Find->Open(), EConvertError);
    Find->ParamByName("D")->SetDataType(ftDate);
    Find->ParamByName("D")->SetAsString(Text);
    EXPECT_THROW(Find->Open(), EConvertError);

    Table->First();
    Table->Edit();
    EXPECT_THROW(Table->FieldByName("Day")->SetAsString(Text), EConvertError);
    Table->Cancel();

    Messages.Texts.clear();
    Table->SetkvFilter(Lines({std::string("Day = \"") + Text + "\""}).get());
    EXPECT_EQ(Messages.Texts, std::vector<std::string>{"Fail to set filter"});
    Table->SetkvFilter(Lines({}).get());
  }
  Table->Refresh();
  EXPECT_EQ(Table->RecordCount(), Count);
}

INSTANTIATE_TEST_SUITE_P(Backends, TKvDateTextTest, ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL),
                         BackendName);

}  // namespace
