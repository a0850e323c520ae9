// The grid's text export: the bytes of delimited and fixed-width files, quoting that keeps columns
// and records apart, and the data set left on the record the grid showed.

#include <gtest/gtest.h>

#include <string>

#include "kvcontrols/grid/kvexport.h"
#include "platform/rtl/fileutils.h"
#include "tests/kvcontrols/grid/gridtest.h"
#include "tests/platform/forms/forms_fixture.h"

namespace FormsTest {
namespace {

class GridExportTest : public TGridTest {
 protected:
  // A grid over two sales records that exports only Name and Count (the last field, Active, is
  // refused, so delimited lines end with the delimiter); the second name holds a quote, a comma
  // and a semicolon.
  TkvDBGrid* ExportGrid() {
    FillSales(2);
    Set->Last();
    Set->Edit();
    Set->FieldByName("Name")->SetAsString("A \"b\",c;d");
    Set->Post();
    Set->First();
    // Count's title is longer than its width: fixed-width rows are padded to the title.
    Set->FieldByName("Name")->SetDisplayWidth(10);
    Set->FieldByName("Count")->SetDisplayWidth(4);
    auto* Grid = MakeGrid();
    Grid->OnExportField = TkvExportFieldEvent([](TObject*, TField* Field, bool& Accept) {
      Accept = Field->FieldName() == "Name" || Field->FieldName() == "Count";
    });
    FileName = ScratchPath(::testing::UnitTest::GetInstance()->current_test_info()->name() + std::string(".txt"));
    Grid->ExportOptions()->SetFileName(FileName);
    return Grid;
  }
  std::string FileName;
};

TEST_F(GridExportTest, TextFilesHoldTheExportedColumnsOfEveryRecord) {
  struct TCase {
    const char* Name;
    TkvExportSaveOptions Options;
    const char* Delimiter;
    const char* Bytes;
  };
  const TCase Cases[] = {
      {"quoted, inner quotes doubled", TkvExportSaveOptions{esoShowHeader, esoDblQuoteFields}, ",",
       "\"Name\",\"Count\",\r\n\"Name0\",\"0\",\r\n\"A \"\"b\"\",c;d\",\"1\",\r\n"},
      {"unquoted: only the value that needs it is quoted", TkvExportSaveOptions{esoShowHeader, esoShowRecordNo}, ";",
       "#;Name;Count;\r\n1;Name0;0;\r\n2;\"A \"\"b\"\",c;d\";1;\r\n"},
      {"no header", TkvExportSaveOptions{}, "\t", "Name0\t0\t\r\n\"A \"\"b\"\",c;d\"\t1\t\r\n"},
      // Name is 10 characters wide and left-aligned, Count 4 (rows: its title's 5) and
      // right-aligned, 2 more each with quotes; longer values are not cut. The last column is
      // refused, so a blank follows Count.
      {"fixed width", TkvExportSaveOptions{esoShowHeader, esoShowRecordNo}, "",
       "       # Name       Count \r\n"
       "       1 Name0          0 \r\n"
       "       2 A \"b\",c;d      1 \r\n"},
      {"fixed width, quoted", TkvExportSaveOptions{esoShowHeader, esoDblQuoteFields}, "",
       "\"Name\"       \"Count\" \r\n"
       "\"Name0\"          \"0\" \r\n"
       "\"A \"\"b\"\",c;d\"     \"1\" \r\n"},
      {"selected only, nothing selected", TkvExportSaveOptions{esoShowHeader, esoSaveSelectedOnly}, ",",
       "Name,Count,\r\n"},
  };
  auto* Grid = ExportGrid();
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Grid->ExportOptions()->SetOptions(Case.Options);
    Grid->ExportOptions()->SetDelimiter(Case.Delimiter);
    Grid->ExportOptions()->ExportToFile();
    EXPECT_EQ(ReadFileBytes(FileName), Case.Bytes);
  }
}

TEST_F(GridExportTest, ALineEndInAValueStaysInsideItsRecord) {
  auto* Grid = ExportGrid();
  Set->Edit();
  Set->FieldByName("Name")->SetAsString("one\r\ntwo");
  Set->Post();
  Grid->ExportOptions()->SetOptions(TkvExportSaveOptions{});
  Grid->ExportOptions()->ExportToFile();
  EXPECT_EQ(ReadFileBytes(FileName), "\"one\r\ntwo\",0,\r\n\"A \"\"b\"\",c;d\",1,\r\n");
  Grid->ExportOptions()->SetDelimiter("");
  Grid->ExportOptions()->ExportToFile();
  EXPECT_EQ(ReadFileBytes(FileName), "one  two       0 \r\nA \"b\",c;d      1 \r\n");
}

TEST_F(GridExportTest, TheSelectedRecordsAreWrittenInRecordOrderAndTheCurrentRecordStays) {
  auto* Grid = ExportGrid();
  Grid->OnMultiSelectRecord = TkvSelectRecordEvent([](TObject*, bool, bool& Accept) { Accept = true; });
  Set->Last();
  Grid->SelectRecord();
  Set->First();
  Grid->SelectRecord();
  Set->Last();
  Grid->ExportOptions()->SetOptions(TkvExportSaveOptions{esoSaveSelectedOnly, esoShowRecordNo});
  Grid->ExportOptions()->ExportToFile();
  EXPECT_EQ(ReadFileBytes(FileName), "1,Name0,0,\r\n2,\"A \"\"b\"\",c;d\",1,\r\n");
  EXPECT_EQ(Set->RecNo(), 2);
}

TEST_F(GridExportTest, AFileThatCannotBeMadeRaisesBeforeAnyRecordIsVisited) {
  auto* Grid = ExportGrid();
  Set->Last();
  int Asked = 0;
  Grid->OnExportField = TkvExportFieldEvent([&Asked](TObject*, TField*, bool&) { ++Asked; });
  Grid->ExportOptions()->SetFileName(ScratchPath("no-such-folder") + "/out.txt");
  EXPECT_THROW(Grid->ExportOptions()->ExportToFile(), EFCreateError);
  EXPECT_EQ(Asked, 0);
  EXPECT_EQ(Set->RecNo(), 2);
}

}  // namespace
}  // namespace FormsTest
