// The grid's column layout kept between runs: the bytes written into an INI section, what a stored
// layout reads back as, the warnings of an unusable store, and layouts that are refused.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvcontrols/editors/common/kvintl.h"
#include "kvcontrols/grid/kviniattributes.h"
#include "platform/db/fieldclasses.h"
#include "platform/db/fielddefs.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/registry.h"
#include "tests/kvcontrols/grid/gridtest.h"
#include "tests/platform/forms/forms_fixture.h"

namespace FormsTest {
namespace {

std::vector<std::string> LinesOf(const TStrings& List) {
  std::vector<std::string> Result;
  for (int Index = 0; Index < List.Count(); ++Index) Result.push_back(List[Index]);
  return Result;
}

void SetLines(TStrings& List, const std::vector<std::string>& Values) {
  List.Clear();
  for (const auto& Value : Values) List.Add(Value);
}

class GridLayoutStoreTest : public TGridTest {
 protected:
  void SetUp() override {
    TGridTest::SetUp();
    const std::string Test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    SetRegistryStorePath(ScratchPath(Test + ".reg"));
    IniName = ScratchPath(Test + ".ini");
    DeleteFile(IniName);
    Form->SetName("Form1");
  }
  void TearDown() override {
    SetRegistryStorePath("");
    TGridTest::TearDown();
  }
  // A grid named DBGrid1 that stores its layout into IniName (section Form1DBGrid1 by default).
  TkvDBGrid* LayoutGrid(bool UseTFields) {
    auto* Grid = new TkvDBGrid(Form);
    Grid->SetName("DBGrid1");
    Grid->SetUseTFields(UseTFields);
    Grid->IniAttributes()->SetFileName(IniName);
    return Grid;
  }

  std::string IniName;
};

TEST_F(GridLayoutStoreTest, SavingWritesEachSelectedLineAsOneEntryOfTheSection) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Selected;
    const char* Delimiter;
    const char* Before;
    const char* After;
  };
  const TCase Cases[] = {
      {"a line without flag gets F; a group only when it is set",
       {"Name\t12\tCustomer", "Amount\t10\tSum\tT\t", "Born\t8\tBorn\tF\tDates"},
       ";;",
       "",
       "[Form1DBGrid1]\r\nName=12;;Customer;;F\r\nAmount=10;;Sum;;T\r\nBorn=8;;Born;;F;;Dates\r\n"},
      {"the chosen delimiter",
       {"Name\t12\tCustomer\tT"},
       "|",
       "",
       "[Form1DBGrid1]\r\nName=12|Customer|T\r\n"},
      {"the section is replaced, other sections stay",
       {"Count\t4\tN"},
       ";;",
       "[Other]\r\nk=v\r\n[Form1DBGrid1]\r\nOld=1;;x;;F\r\n",
       "[Other]\r\nk=v\r\n\r\n[Form1DBGrid1]\r\nCount=4;;N;;F\r\n"},
      // The data set lacks the field this run; the entry must survive for the next run.
      {"an entry for a missing field is kept",
       {"Gone\t5\tOld column", "Name\t12\tCustomer"},
       ";;",
       "",
       "[Form1DBGrid1]\r\nGone=5;;Old column;;F\r\nName=12;;Customer;;F\r\n"},
  };
  FillSales(3);
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    if (*Case.Before)
      WriteFileBytes(IniName, Case.Before);
    else
      DeleteFile(IniName);
    auto* Grid = LayoutGrid(false);
    PlaceGrid(Grid, 400, 200);
    SetLines(*Grid->Selected(), Case.Selected);
    Grid->IniAttributes()->SetDelimiter(Case.Delimiter);
    Grid->IniAttributes()->SetEnabled(true);
    Grid->Free();
    EXPECT_EQ(ReadFileBytes(IniName), Case.After);
  }
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(GridLayoutStoreTest, SavingFieldColumnsWritesTheFieldsWidthsLabelsAndReadOnlyFlags) {
  FillSales(3);
  auto* Grid = LayoutGrid(true);
  PlaceGrid(Grid, 400, 200);
  Set->FieldByName("Name")->SetDisplayLabel("Customer");
  Set->FieldByName("Name")->SetDisplayWidth(14);
  Set->FieldByName("Amount")->SetReadOnly(true);
  // A column made read-only in the grid counts as well. The group a column stands under is the
  // grid's alone and goes with it: the next start takes its columns from what is stored, and the
  // group headings were gone after one run.
  SetLines(*Grid->Selected(), {"Count\t4\tCount\tT", "Born\t8\tBorn\tF\tDates"});
  Grid->SaveColumnLayout();
  EXPECT_EQ(ReadFileBytes(IniName),
            "[Form1DBGrid1]\r\nName=14;;Customer;;F\r\nAmount=10;;Amount;;T\r\nBorn=10;;Born;;F;;Dates\r\n"
            "Count=11;;Count;;T\r\nActive=5;;Active;;F\r\n");
  Grid->Free();
}

TEST_F(GridLayoutStoreTest, AnEntryTheFileCannotHoldFailsTheSaveAndKeepsTheStoredLayout) {
  FillSales(3);
  const std::string Stored = "[Form1DBGrid1]\r\nName=14;;Customer;;F\r\n";
  WriteFileBytes(IniName, Stored);
  auto* Grid = LayoutGrid(true);
  PlaceGrid(Grid, 400, 200);
  Set->FieldByName("Count")->SetDisplayLabel("Two\r\nlines");
  EXPECT_THROW(Grid->SaveColumnLayout(), EIniFileException);
  EXPECT_EQ(ReadFileBytes(IniName), Stored);
  Grid->Free();
}

TEST_F(GridLayoutStoreTest, LoadingTakesAValidLayoutAndRefusesOneThatDoesNotValidate) {
  struct TCase {
    const char* Name;
    const char* Stored;
    bool CheckNewFields;
    std::vector<std::string> Selected;
    const char* Warning;
  };
  const std::vector<std::string> Before = {"Count\t4\tN", "Name\t12\tCustomer"};
  const TCase Cases[] = {
      {"every part read back",
       "[Form1DBGrid1]\nName=12;;Customer;;F\nAmount=10;;Sum;;T;;Figures\n",
       false,
       {"Name\t12\tCustomer\tF", "Amount\t10\tSum\tT\tFigures"},
       ""},
      {"a title holding the delimiter comes back cut",
       "[Form1DBGrid1]\nName=12;;Cust;;omer;;F\n",
       false,
       {"Name\t12\tCust\tomer\tF"},
       ""},
      {"columns the layout lacks follow it",
       "[Form1DBGrid1]\nname=9;;Who;;F\n",
       true,
       {"name\t9\tWho\tF", "Count\t4\tN"},
       ""},
      {"an empty section changes nothing", "[Other]\nk=v\n", false, Before, ""},
      {"a value without the delimiter", "[Form1DBGrid1]\nName=12;;Customer;;F\nAmount=10\n", false, Before,
       "Key Delimiter Not Found"},
      {"a width that is not a number", "[Form1DBGrid1]\nName=wide;;Customer;;F\n", false, Before,
       "The column layout stored in Form1DBGrid1 is not used: line 1 \"Name wide Customer F\" has no width "
       "from 0 "
       "to 4096 characters"},
      {"an empty width", "[Form1DBGrid1]\nName=;;Customer;;F\n", false, Before,
       "The column layout stored in Form1DBGrid1 is not used: line 1 \"Name  Customer F\" has no width from "
       "0 "
       "to 4096 characters"},
      {"an entry without a name", "[Form1DBGrid1]\n=4;;x\n", false, Before,
       "The column layout stored in Form1DBGrid1 is not used: line 1 \" 4 x\" is not name, width and title "
       "separated by tabs"},
  };
  FillSales(3);
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    WriteFileBytes(IniName, Case.Stored);
    auto* Grid = LayoutGrid(false);
    PlaceGrid(Grid, 400, 200);
    SetLines(*Grid->Selected(), Before);
    Grid->IniAttributes()->SetCheckNewFields(Case.CheckNewFields);
    Boxes.clear();
    Grid->LoadColumnLayout();
    EXPECT_EQ(LinesOf(*Grid->Selected()), Case.Selected);
    if (*Case.Warning) {
      ASSERT_EQ(Boxes.size(), 1u);
      EXPECT_EQ(Boxes[0].Text, Case.Warning);
      EXPECT_EQ(Boxes[0].DlgType, mtWarning);
    } else {
      EXPECT_TRUE(Boxes.empty());
    }
    Grid->Free();
  }
}

TEST_F(GridLayoutStoreTest, AnUnusableStoreWarnsAndOnlyTheDelimiterWarningShowsWhileDestroying) {
  struct TCase {
    const char* Name;
    bool Registry;
    std::string FileName;
    const char* Delimiter;
    const char* Warning;
    bool WarnsWhileDestroying;
  };
  const TCase Cases[] = {
      {"registry without a key", true, "", ";;", "FileName required when saving to registry", false},
      {"a folder that does not exist", false, ScratchPath("no-such-folder") + "/grid.ini", ";;",
       "Directory does not exist", false},
      {"no delimiter", false, IniName, "", "Key delimiter required", true},
  };
  const std::string SavedIni = kvGlobalIntl->IniFileName();
  kvGlobalIntl->SetIniFileName("");
  FillSales(3);
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    auto* Grid = LayoutGrid(false);
    PlaceGrid(Grid, 400, 200);
    SetLines(*Grid->Selected(), {"Name\t12\tCustomer"});
    Grid->IniAttributes()->SetSaveToRegistry(Case.Registry);
    Grid->IniAttributes()->SetFileName(Case.FileName);
    Grid->IniAttributes()->SetDelimiter(Case.Delimiter);
    for (bool Loading : {false, true}) {
      Boxes.clear();
      if (Loading)
        Grid->LoadColumnLayout();
      else
        Grid->SaveColumnLayout();
      ASSERT_EQ(Boxes.size(), 1u);
      EXPECT_EQ(Boxes[0].Text, Case.Warning);
    }
    EXPECT_EQ(LinesOf(*Grid->Selected()), std::vector<std::string>{"Name\t12\tCustomer"});
    Boxes.clear();
    Grid->IniAttributes()->SetEnabled(true);
    Grid->Free();
    EXPECT_EQ(Boxes.size(), Case.WarnsWhileDestroying ? 1u : 0u);
    EXPECT_FALSE(FileExists(IniName));
  }
  kvGlobalIntl->SetIniFileName(SavedIni);
}

TEST_F(GridLayoutStoreTest, ARegistryLayoutIsReadBackWhenTheNextGridMakesItsWindow) {
  FillSales(3);
  auto* Saved = LayoutGrid(false);
  Saved->IniAttributes()->SetSaveToRegistry(true);
  Saved->IniAttributes()->SetFileName("Software\\Sales");
  Saved->IniAttributes()->SetSectionName("Columns");
  Saved->IniAttributes()->SetDelimiter("|");
  Saved->IniAttributes()->SetEnabled(true);
  PlaceGrid(Saved, 400, 200);
  SetLines(*Saved->Selected(), {"Name\t12\tCustomer\tT\tWho", "Amount\t10\tSum"});
  Saved->Free();

  TRegistry Registry;
  ASSERT_TRUE(Registry.OpenKeyReadOnly("\\Software\\Sales\\Columns"));
  EXPECT_EQ(Registry.ReadString("Name"), "12|Customer|T|Who");
  EXPECT_EQ(Registry.ReadString("Amount"), "10|Sum|F");

  auto* Loaded = new TkvDBGrid(Form);
  Loaded->SetUseTFields(false);
  Loaded->IniAttributes()->SetSaveToRegistry(true);
  Loaded->IniAttributes()->SetFileName("Software\\Sales");
  Loaded->IniAttributes()->SetSectionName("Columns");
  Loaded->IniAttributes()->SetDelimiter("|");
  Loaded->IniAttributes()->SetEnabled(true);
  PlaceGrid(Loaded, 400, 200);
  Loaded->HandleNeeded();
  EXPECT_EQ(LinesOf(*Loaded->Selected()),
            (std::vector<std::string>{"Name\t12\tCustomer\tT\tWho", "Amount\t10\tSum\tF"}));
  EXPECT_EQ(Loaded->ColCount(), 3);  // indicator and the two stored columns
  Loaded->IniAttributes()->SetEnabled(false);
  Loaded->Free();
}

TEST_F(GridLayoutStoreTest, LoadedFieldLayoutOrdersRelabelsAndHidesTheFields) {
  FillSales(3);
  WriteFileBytes(IniName, "[Form1DBGrid1]\nCount=6;;Pieces;;F\nName=14;;Customer;;F\n");
  auto* Grid = LayoutGrid(true);
  PlaceGrid(Grid, 400, 200);
  Grid->LoadColumnLayout();
  EXPECT_EQ(Set->Fields()->Fields(0)->FieldName(), "Count");
  EXPECT_EQ(Set->Fields()->Fields(1)->FieldName(), "Name");
  EXPECT_EQ(Set->FieldByName("Count")->DisplayLabel(), "Pieces");
  EXPECT_EQ(Set->FieldByName("Name")->DisplayWidth(), 14);
  EXPECT_FALSE(Set->FieldByName("Amount")->Visible());
  EXPECT_EQ(Grid->FieldCount(), 2);
  Grid->Free();
}

// A grid of the data set's own fields has no column list before a layout is put on it, so a field
// added to the table since the layout was stored found nothing to be kept from and stayed hidden
// for good, CheckNewFields or not. It follows the stored columns now; without CheckNewFields it
// stays hidden, as the stored layout says.
TEST_F(GridLayoutStoreTest, WithCheckNewFieldsAFieldAddedSinceTheLayoutWasStoredFollowsIt) {
  for (const bool CheckNewFields : {false, true}) {
    SCOPED_TRACE(CheckNewFields ? "CheckNewFields" : "stored columns only");
    Set->Close();
    FillSales(3);
    WriteFileBytes(IniName, "[Form1DBGrid1]\nCount=6;;Pieces;;F\nName=14;;Customer;;F\n");
    auto* Grid = LayoutGrid(true);
    Grid->IniAttributes()->SetCheckNewFields(CheckNewFields);
    PlaceGrid(Grid, 400, 200);
    Grid->LoadColumnLayout();
    std::vector<std::string> Shown;
    for (int Index = 0; Index < Grid->FieldCount(); ++Index)
      Shown.push_back(Grid->Fields(Index)->FieldName());
    if (CheckNewFields)
      EXPECT_EQ(Shown, (std::vector<std::string>{"Count", "Name", "Amount", "Born", "Active"}));
    else
      EXPECT_EQ(Shown, (std::vector<std::string>{"Count", "Name"}));
    EXPECT_EQ(Set->FieldByName("Count")->DisplayLabel(), "Pieces");
    Grid->Free();
  }
  EXPECT_TRUE(Boxes.empty());
}

// A program opens its tables after the form shows, so the layout is read while the grid has no
// fields to put it on. It used to stay in Selected unused, and the default columns were saved over
// it when the grid was freed: the user's layout was lost for good.
TEST_F(GridLayoutStoreTest, ALayoutReadBeforeTheFieldsExistIsAppliedWhenTheLinkBecomesActive) {
  const std::string Stored = "[Form1DBGrid1]\r\nCount=11;;Pieces;;F\r\nName=33;;Customer;;F\r\n";
  for (bool SourceBeforeWindow : {true, false}) {
    SCOPED_TRACE(SourceBeforeWindow ? "the table opens after the window is made"
                                    : "the data source is set after the window is made");
    WriteFileBytes(IniName, Stored);
    // Fields in their first order for the records, whatever the last round made of them.
    Set->Close();
    FillSales(3);
    if (SourceBeforeWindow) Set->Close();
    auto* Grid = LayoutGrid(true);
    Grid->IniAttributes()->SetEnabled(true);
    Grid->SetParent(Form);
    Grid->SetBounds(10, 10, 400, 200);
    if (SourceBeforeWindow) Grid->SetDataSource(Source);
    Grid->HandleNeeded();
    ASSERT_EQ(Grid->Selected()->Count(), 2);
    if (SourceBeforeWindow)
      Set->Open();
    else
      Grid->SetDataSource(Source);
    Pump();
    ASSERT_EQ(Grid->FieldCount(), 2);
    EXPECT_EQ(Grid->Fields(0)->FieldName(), "Count");
    EXPECT_EQ(Set->FieldByName("Count")->DisplayLabel(), "Pieces");
    EXPECT_EQ(Set->FieldByName("Name")->DisplayWidth(), 33);
    Grid->Free();
    EXPECT_EQ(ReadFileBytes(IniName), Stored);
  }
  EXPECT_TRUE(Boxes.empty());
}

// The layout read at the start was put onto the fields again each time the data set opened, so a
// refresh by Close and Open put back the stored columns over those the user had moved and sized
// since (and the grid then stored those at the end of the run).
TEST_F(GridLayoutStoreTest, ColumnsTheUserMovedAndSizedSurviveTheDataSetOpeningAgain) {
  const std::string Stored = "[Form1DBGrid1]\r\nCount=11;;Pieces;;T\r\nName=33;;Customer;;F;;Who\r\n";
  for (bool OwnFields : {false, true}) {
    SCOPED_TRACE(OwnFields ? "fields of the program's own, kept across the close"
                           : "fields made anew by every open");
    WriteFileBytes(IniName, Stored);
    Set->Close();
    if (OwnFields) {
      for (int Index = 0; Index < Set->FieldDefs()->Count(); ++Index) {
        const TFieldDef* Def = Set->FieldDefs()->Items(Index);
        TField* Field = CreateFieldForType(Def->DataType(), Form);
        Field->SetFieldName(Def->Name());
        if (Def->DataType() == ftString) Field->SetSize(Def->Size());
        Field->SetDataSet(Set);
      }
    }
    FillSales(3);
    auto* Grid = LayoutGrid(true);
    Grid->IniAttributes()->SetEnabled(true);
    PlaceGrid(Grid, 400, 200);
    ASSERT_EQ(Grid->FieldCount(), 2);
    ASSERT_EQ(Grid->Fields(0)->FieldName(), "Count");
    // The user drags Name before Count and widens Count.
    Grid->MoveColumn(2, 1);
    ASSERT_EQ(Grid->Fields(0)->FieldName(), "Name");
    Grid->SetColWidths(2, Grid->ColWidths(2) + 60);
    const int Widened = Set->FieldByName("Count")->DisplayWidth();
    ASSERT_GT(Widened, 11);

    Set->Close();
    Set->Open();
    Pump();
    ASSERT_EQ(Grid->FieldCount(), 2);
    EXPECT_EQ(Grid->Fields(0)->FieldName(), "Name");
    EXPECT_EQ(Grid->Fields(1)->FieldName(), "Count");
    EXPECT_EQ(Set->FieldByName("Count")->DisplayWidth(), Widened);
    EXPECT_EQ(Set->FieldByName("Count")->DisplayLabel(), "Pieces");
    EXPECT_FALSE(Set->FieldByName("Amount")->Visible());
    // The grid's own parts of the columns stay with them.
    EXPECT_EQ(LinesOf(*Grid->Selected()),
              (std::vector<std::string>{"Name\t33\tCustomer\tF\tWho",
                                        "Count\t" + std::to_string(Widened) + "\tPieces\tT"}));
    Grid->Free();
    EXPECT_EQ(ReadFileBytes(IniName), "[Form1DBGrid1]\r\nName=33;;Customer;;F;;Who\r\nCount=" +
                                          std::to_string(Widened) + ";;Pieces;;T\r\n");
  }
  EXPECT_TRUE(Boxes.empty());
}

// A data set often goes before the grid that shows it: the program closes its tables when its
// window closes, a data module made after the window is freed first, or the form frees a data set
// it made after the grid. The grid then had no fields left to store when it was freed, and the
// columns the user had moved and sized in this run were lost.
TEST_F(GridLayoutStoreTest, TheLayoutIsStoredWhenTheDataSetGoesBeforeTheGrid) {
  enum TEnd { ClosedFirst, FreedFirst, SourceFreedByTheForm, DataSetFreedByTheForm };
  for (const TEnd End : {ClosedFirst, FreedFirst, SourceFreedByTheForm, DataSetFreedByTheForm}) {
    SCOPED_TRACE(End == ClosedFirst            ? "the data set is closed before the form is freed"
                 : End == FreedFirst           ? "the data set is freed before the form"
                 : End == SourceFreedByTheForm ? "the form frees the data source, then the data set"
                                               : "the form frees the data set, then the data source");
    DeleteFile(IniName);
    if (!Form) {
      Form = new TForm(nullptr, 0);
      Form->SetName("Form1");
      Form->SetBounds(0, 0, 640, 480);
      Form->Show();
    }
    auto* Grid = LayoutGrid(true);
    Grid->IniAttributes()->SetEnabled(true);
    // A data set of its own, made after the grid: its form frees it first (the last made first).
    TDataSource* NotesSource = End == DataSetFreedByTheForm ? new TDataSource(Form) : nullptr;
    auto* Notes = new TMemoryDataSet(Form);
    Notes->FieldDefs()->Add("Title", ftString, 10);
    Notes->FieldDefs()->Add("Pages", ftInteger);
    Notes->FieldDefs()->Add("Author", ftString, 10);
    if (!NotesSource) NotesSource = new TDataSource(Form);
    NotesSource->SetDataSet(Notes);
    Notes->Open();
    Notes->AppendRecord({"One", 10, "Ann"});
    Grid->SetParent(Form);
    Grid->SetBounds(10, 10, 400, 200);
    Grid->SetDataSource(NotesSource);
    Pump();
    ASSERT_EQ(Grid->FieldCount(), 3);
    // The user drags Author to the front and widens Title.
    Grid->MoveColumn(3, 1);
    Grid->SetColWidths(2, Grid->ColWidths(2) + 60);
    const std::string Widened = std::to_string(Notes->FieldByName("Title")->DisplayWidth());
    ASSERT_NE(Widened, "10");
    if (End == ClosedFirst) Notes->Close();
    if (End == FreedFirst) {
      NotesSource->Free();
      Notes->Free();
    }
    Form->Free();
    Form = nullptr;
    EXPECT_EQ(ReadFileBytes(IniName), "[Form1DBGrid1]\r\nAuthor=10;;Author;;F\r\nTitle=" + Widened +
                                          ";;Title;;F\r\nPages=11;;Pages;;F\r\n");
  }
  EXPECT_TRUE(Boxes.empty());
}

// A layout stored for columns renamed since named none of the fields: every field was hidden, the
// grid stood empty, and an empty grid stored nothing that could mend it at the next start.
TEST_F(GridLayoutStoreTest, ALayoutNamingNoneOfTheFieldsLeavesTheColumnsAsTheyWere) {
  FillSales(3);
  WriteFileBytes(IniName, "[Form1DBGrid1]\nCustomer=12;;Customer;;F\nTotal=10;;Total;;F\n");
  auto* Grid = LayoutGrid(true);
  PlaceGrid(Grid, 400, 200);
  const int Columns = Grid->FieldCount();
  ASSERT_GT(Columns, 0);
  Grid->LoadColumnLayout();
  EXPECT_EQ(Grid->FieldCount(), Columns);
  for (int Index = 0; Index < Set->FieldCount(); ++Index)
    EXPECT_TRUE(Set->Fields()->Fields(Index)->Visible());
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Text,
            "The column layout stored in Form1DBGrid1 is not used: it names none of the fields");
  Boxes.clear();
  Grid->Free();
}

TEST(IniAttributesTest, ReplaceAllTextScansLeftToRightWithoutOverlap) {
  struct TCase {
    const char* Text;
    const char* Find;
    const char* Expected;
  };
  const TCase Cases[] = {
      {"a;;b;;c", ";;", "a\tb\tc"}, {";;;", ";;", "\t;"}, {"a;;;;b", ";;", "a\t\tb"},
      {"abc", "", "abc"},           {"", ";;", ""},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(kvReplaceAllText(Case.Text, Case.Find, "\t"), Case.Expected) << Case.Text;
}

}  // namespace
}  // namespace FormsTest
