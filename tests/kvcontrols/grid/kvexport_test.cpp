// The grid's text export: the bytes of delimited and fixed-width files, quoting that keeps columns
// and records apart, and the data set left on the record the grid showed.

#include "kvcontrols/grid/kvexport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "kvcontrols/editors/combos/kvcombobox.h"
#include "kvcontrols/grid/kvcheckbox.h"
#include "kvcontrols/grid/kvradiogroup.h"
#include "platform/forms/core/clipboard.h"
#include "platform/forms/graphics/font.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/formatsettings.h"
#include "tests/kvcontrols/grid/gridtest.h"
#include "tests/platform/forms/forms_fixture.h"

namespace FormsTest {
namespace {

void SetLinesOf(TStrings& List, const std::vector<std::string>& Values) {
  List.Clear();
  for (const auto& Value : Values) List.Add(Value);
}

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
    FileName =
        ScratchPath(::testing::UnitTest::GetInstance()->current_test_info()->name() + std::string(".txt"));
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
      {"unquoted: only the value that needs it is quoted",
       TkvExportSaveOptions{esoShowHeader, esoShowRecordNo}, ";",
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
  // A SYLK record is one line: a line end of either kind becomes a blank (a lone line feed used to
  // end the record inside its quotes).
  Grid->ExportOptions()->SetExportType(kvgetSYLK);
  for (const char* Value : {"one\r\ntwo", "one\ntwo", "one\rtwo"}) {
    SCOPED_TRACE(Value);
    Set->Edit();
    Set->FieldByName("Name")->SetAsString(Value);
    Set->Post();
    Grid->ExportOptions()->ExportToFile();
    const std::string Sheet = ReadFileBytes(FileName);
    EXPECT_NE(Sheet.find("C;K\"one two\"\r\n"), std::string::npos);
    EXPECT_EQ(Sheet.find("one\n"), std::string::npos);
    EXPECT_EQ(Sheet.find("one\r"), std::string::npos);
  }
}

// The walk over the records runs with the controls disabled: the text typed into a cell was never
// handed to the field, and the record was left with its edit cancelled.
TEST_F(GridExportTest, TextTypedIntoACellIsPostedAndExported) {
  auto* Grid = ExportGrid();
  Grid->ExportOptions()->SetOptions(TkvExportSaveOptions{});
  Grid->SetFocus();
  Pump();
  InjectText(U"Zed");
  Pump();
  ASSERT_EQ(Set->State(), dsEdit);
  Grid->ExportOptions()->ExportToFile();
  EXPECT_EQ(ReadFileBytes(FileName).rfind("Zed,0,\r\n", 0), 0u) << ReadFileBytes(FileName);
  EXPECT_EQ(Set->State(), dsBrowse);
  Set->First();
  EXPECT_EQ(Set->FieldByName("Name")->AsString(), "Zed");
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

// An export visits every record and comes back to the current one: the grid shows it in the row
// it stood in, whether that lay above or below the grid's middle.
TEST_F(GridExportTest, TheCurrentRecordKeepsItsRowOnTheGrid) {
  FillSales(40);
  auto* Grid = MakeGrid(400, 200);
  Grid->ExportOptions()->SetFileName(ScratchPath("TheCurrentRecordKeepsItsRowOnTheGrid.txt"));
  Grid->SetFocus();
  Pump();
  for (int Ups : {8, 1}) {
    SCOPED_TRACE(std::to_string(Ups) + " rows up");
    Set->First();
    Pump();
    for (int Step = 0; Step < 20 + Ups; ++Step) {
      InjectKeyStroke(Step < 20 ? VK_DOWN : VK_UP);
      Pump();
    }
    const int Row = Grid->Row();
    const int RecNo = Set->RecNo();
    Grid->ExportOptions()->ExportToFile();
    Pump();
    EXPECT_EQ(Set->RecNo(), RecNo);
    EXPECT_EQ(Grid->Row(), Row);
  }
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

// The walk lets messages through after every record: the user closing the window then freed the
// form, and the grid and its export options with it, under the walk. The window goes once the
// export has ended, with every record written.
TEST_F(GridExportTest, AWindowClosedDuringTheExportGoesWhenTheExportEnds) {
  auto* Grid = ExportGrid();
  Grid->ExportOptions()->SetOptions(TkvExportSaveOptions{});
  const auto Life = Form->LifeToken();
  Form->OnClose = TCloseEvent([](TObject*, TCloseAction& Action) { Action = caFree; });
  Form->Close();
  Grid->ExportOptions()->ExportToFile();
  EXPECT_TRUE(Life->Alive);
  EXPECT_EQ(ReadFileBytes(FileName), "Name0,0,\r\n\"A \"\"b\"\",c;d\",1,\r\n");
  Pump();
  EXPECT_FALSE(Life->Alive);
  if (!Life->Alive) Form = nullptr;
}

// A data set of another window may go while the export lets messages through: the export stops
// as it does for a data set closed under it, instead of walking on over the freed records.
TEST_F(GridExportTest, ADataSetClosedOrFreedDuringTheExportStopsIt) {
  for (const bool Freed : {false, true}) {
    SCOPED_TRACE(Freed ? "freed" : "closed");
    auto* Grid = ExportGrid();
    Form->OnClose = TCloseEvent([this, Freed](TObject*, TCloseAction& Action) {
      Action = caNone;
      if (Freed)
        FreeAndNil(Set);
      else
        Set->Close();
    });
    PostMessageA(Form->Handle(), WM_CLOSE, 0, 0);
    try {
      Grid->ExportOptions()->ExportToFile();
      ADD_FAILURE() << "the export ended as if every record was written";
    } catch (const EDatabaseError& Error) {
      EXPECT_EQ(Error.Message(), "Cannot perform this operation on a closed dataset");
    }
    Pump();
    Grid->Free();
  }
}

// The HTML of the two records, with a caption and record numbers; every text from the data or
// the options comes out as entities, so a reader finds the cells as they were.
TEST_F(GridExportTest, AnHTMLTableEscapesEveryTextAndClosesInOrder) {
  auto* Grid = ExportGrid();
  Set->Edit();
  Set->FieldByName("Name")->SetAsString("<b>&\"x\"</b>");
  Set->Post();
  Grid->ExportOptions()->SetExportType(kvgetHTML);
  Grid->ExportOptions()->SetOptions(TkvExportSaveOptions{esoShowHeader, esoShowTitle, esoShowRecordNo});
  Grid->ExportOptions()->SetTitleName("Sales & more");
  Grid->ExportOptions()->ExportToFile();
  const std::string Style = "STYLE=\"font-family: MS Sans Serif;font-size: 8pt;color:#000000;\"";
  const std::string Row = "<TR VALIGN=\"TOP\" " + Style +
                          ">\r\n<TD WIDTH=\"0*\" NOWRAP ALIGN=\"right\" scope=\"row\" " + Style +
                          " BGCOLOR=#d4d0c8>";
  EXPECT_EQ(ReadFileBytes(FileName),
            "<HTML>\r\n<HEAD>\r\n<TITLE>" + FileName +
                "</TITLE>\r\n</HEAD>\r\n<BODY>\r\n"
                "<TABLE ALIGN=Center BORDER=\"1\" CELLPADDING=\"1\" CELLSPACING=\"0\" dir=\"LTR\" "
                "BGCOLOR=#ffffff>\r\n"
                "<THEAD>\r\n<TR " +
                Style +
                " BGCOLOR=#d4d0c8>\r\n"
                "<TH colspan=\"6\" scope=\"colgroup\">Sales &amp; more</TH>\r\n</TR>\r\n"
                "<TR " +
                Style +
                " ALIGN=left>\r\n"
                "<TD ALIGN=\"CENTER\" " +
                Style +
                " SCOPE=\"col\" bgcolor=#d4d0c8 RowSpan=\"2\">#</TD>\r\n"
                "<TD ALIGN=\"left\" SCOPE=\"col\" bgcolor=#d4d0c8 RowSpan=\"2\">Name</TD>\r\n"
                "<TD ALIGN=\"left\" SCOPE=\"col\" bgcolor=#d4d0c8 RowSpan=\"2\">Count</TD>\r\n"
                "</TR>\r\n<TR></TR>\r\n</THEAD>\r\n<TBODY>\r\n" +
                Row +
                "1</TD>\r\n"
                "<TD NOWRAP ALIGN=\"left\" WIDTH=\"64\" "
                "SCOPE=\"row\">&lt;b&gt;&amp;&quot;x&quot;&lt;/b&gt;</TD>\r\n"
                "<TD NOWRAP ALIGN=\"right\" WIDTH=\"33\" SCOPE=\"row\">0</TD>\r\n</TR>\r\n" +
                Row +
                "2</TD>\r\n"
                "<TD NOWRAP ALIGN=\"left\" WIDTH=\"64\" SCOPE=\"row\">A &quot;b&quot;,c;d</TD>\r\n"
                "<TD NOWRAP ALIGN=\"right\" WIDTH=\"33\" SCOPE=\"row\">1</TD>\r\n</TR>\r\n"
                "</TBODY>\r\n</TABLE>\r\n</BODY>\r\n</HTML>\r\n");
}

// The page names no character set: readers then take its bytes for their own 8-bit code page, and
// "Müller" came out as "MÃ¼ller". Characters beyond ASCII go as character references, from the
// data, the titles and the caption alike, so the page is ASCII and reads the same everywhere.
TEST_F(GridExportTest, HTMLWritesCharactersBeyondASCIIAsReferences) {
  auto* Grid = ExportGrid();
  Set->Edit();
  Set->FieldByName("Name")->SetAsString("M\u00fcller \u65e5\U0001F600");
  Set->Post();
  Set->FieldByName("Count")->SetDisplayLabel("Gr\u00f6\u00dfe");
  Grid->ExportOptions()->SetExportType(kvgetHTML);
  Grid->ExportOptions()->SetOptions(TkvExportSaveOptions{esoShowHeader, esoShowTitle});
  Grid->ExportOptions()->SetTitleName("Caf\u00e9");
  Grid->ExportOptions()->ExportToFile();
  const std::string Page = ReadFileBytes(FileName);
  for (const char* Part : {">M&#252;ller &#26085;&#128512;</TD>", ">Gr&#246;&#223;e</TD>", ">Caf&#233;</TH>"})
    EXPECT_NE(Page.find(Part), std::string::npos) << Part;
  EXPECT_TRUE(
      std::all_of(Page.begin(), Page.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; }));
}

TEST_F(GridExportTest, HTMLTitleRowsPutAGroupOverItsColumnsAndLinksOnlyWebAndMailAddresses) {
  FillSales(1);
  Set->Edit();
  Set->FieldByName("Name")->SetAsString("javascript:alert(1)");
  Set->Post();
  auto* Grid = MakeGrid();
  Grid->ControlType()->Add("Name;URL-Link");
  Grid->SetUseTFields(false);
  SetLinesOf(*Grid->Selected(),
             {"Name\t10\tName\tF\tWho", "Count\t4\tCount\tF\tWho", "Amount\t8\tSum~Total"});
  Grid->ExportOptions()->SetExportType(kvgetHTML);
  Grid->ExportOptions()->SetOptions(TkvExportSaveOptions{esoShowHeader, esoEmbedURL});
  const std::string File = ScratchPath("groups.html");
  Grid->ExportOptions()->SetFileName(File);
  Grid->ExportOptions()->ExportToFile();
  const std::string Text = ReadFileBytes(File);
  const std::string Style = "STYLE=\"font-family: MS Sans Serif;font-size: 8pt;color:#000000;\"";
  EXPECT_NE(
      Text.find(
          "<TR " + Style +
          " ALIGN=left>\r\n"
          "<TD SCOPE=\"col\" bgcolor=#d4d0c8 ALIGN=CENTER ColSpan=\"2\">Who</TD>\r\n"
          "<TD ALIGN=\"left\" SCOPE=\"col\" bgcolor=#d4d0c8 RowSpan=\"2\">Sum<BR>Total</TD>\r\n</TR>\r\n"
          "<TR " +
          Style +
          " ALIGN=left>\r\n"
          "<TD ALIGN=\"left\" SCOPE=\"col\" bgcolor=#d4d0c8 >Name</TD>\r\n"
          "<TD ALIGN=\"left\" SCOPE=\"col\" bgcolor=#d4d0c8 >Count</TD>\r\n</TR>\r\n</THEAD>"),
      std::string::npos)
      << Text;
  EXPECT_EQ(Text.find("<TR></TR>"), std::string::npos);
  EXPECT_EQ(Text.find("<A href"), std::string::npos) << "a script address is no link";

  Set->Edit();
  Set->FieldByName("Name")->SetAsString("Go#jo@ex");
  Set->Post();
  Grid->ExportOptions()->ExportToFile();
  EXPECT_NE(ReadFileBytes(File).find("<A href=\"MailTo:jo@ex\">Go</A>"), std::string::npos)
      << ReadFileBytes(File);
}

TEST_F(GridExportTest, WithNothingSelectedHTMLSaysSoAndSYLKAndTextWriteNoRows) {
  auto* Grid = ExportGrid();
  Grid->ExportOptions()->SetExportType(kvgetHTML);
  Grid->ExportOptions()->SetOptions(TkvExportSaveOptions{esoSaveSelectedOnly});
  Grid->ExportOptions()->ExportToFile();
  EXPECT_NE(
      ReadFileBytes(FileName).find("</THEAD>\r\n<TBODY>\r\n<TR BGCOLOR=#d4d0c8><TH colspan=5 scope=colgroup>"
                                   "No Records Selected</TH></TR>\r\n</TBODY>\r\n"),
      std::string::npos);
  Grid->ExportOptions()->SetExportType(kvgetSYLK);
  Grid->ExportOptions()->ExportToFile();
  const std::string SYLK = ReadFileBytes(FileName);
  EXPECT_NE(SYLK.find("B;Y0;X2\r\n"), std::string::npos) << SYLK;
  EXPECT_EQ(SYLK.find("C;K"), std::string::npos) << SYLK;
  Grid->ExportOptions()->SetExportType(kvgetXML);
  Grid->ExportOptions()->ExportToFile();
  EXPECT_EQ(ReadFileBytes(FileName), "");
}

// Every field type of the sales records: numbers, dates and booleans as values, texts in quotes
// with their semicolons doubled; the bounds count the title line and the fonts come before them.
TEST_F(GridExportTest, ASYLKSheetHoldsTitlesValuesFormatsAndFonts) {
  auto* Grid = ExportGrid();
  Grid->OnExportField = TkvExportFieldEvent();
  Grid->ExportOptions()->SetExportType(kvgetSYLK);
  Grid->ExportOptions()->SetOptions(TkvExportSaveOptions{esoShowHeader, esoShowRecordNo});
  // A comma as the decimal separator must not reach the sheet.
  TFormatSettings Comma = FormatSettings();
  Comma.DecimalSeparator = ',';
  TScopedFormatSettings Scoped(Comma);
  Set->Edit();
  Set->FieldByName("Born")->SetAsDateTime(EncodeDate(2003, 9, 25));
  Set->Post();
  Grid->ExportOptions()->ExportToFile();
  EXPECT_EQ(
      ReadFileBytes(FileName),
      "ID;PQRK 3000;N;E\r\nP;PGeneral\r\nP;Pm/d/yyyy\r\nP;FMS Sans Serif;M160\r\nB;Y3;X6\r\nF;G;M255\r\n"
      "F;W1 1 10\r\nF;W2 2 10\r\nF;W3 3 10\r\nF;W4 4 10\r\nF;W5 5 4\r\nF;W6 6 5\r\n"
      "F;SLRTM0;FG0C;Y1;X1\r\nC;K\"#\"\r\n"
      "F;SLRTBM0;FG0L;Y1;X2\r\nC;K\"Name\"\r\nF;SLRTBM0;FG0L;Y1;X3\r\nC;K\"Amount\"\r\n"
      "F;SLRTBM0;FG0L;Y1;X4\r\nC;K\"Born\"\r\nF;SLRTBM0;FG0L;Y1;X5\r\nC;K\"Count\"\r\n"
      "F;SLRTBM0;FG0L;Y1;X6\r\nC;K\"Active\"\r\n\r\n"
      "F;SLRTBM0;FG0L;Y2;X1\r\nC;K1\r\nF;SLTRBM0;FG0L;Y2;X2\r\nC;K\"Name0\"\r\n"
      "F;P0;SLTRBM0;FG0R;Y2;X3\r\nC;K0\r\nF;P1;SLTRBM0;FG0L;Y2;X4\r\nC;K37889\r\n"
      "F;SLTRBM0;FG0R;Y2;X5\r\nC;K0\r\nF;SLTRBM0;FG0L;Y2;X6\r\nC;KTRUE\r\n"
      "F;SLRTBM0;FG0L;Y3;X1\r\nC;K2\r\nF;SLTRBM0;FG0L;Y3;X2\r\nC;K\"A \"b\",c;;d\"\r\n"
      "F;P0;SLTRBM0;FG0R;Y3;X3\r\nC;K1.5\r\nF;P1;SLTRBM0;FG0L;Y3;X4\r\nC;K37623\r\n"
      "F;SLTRBM0;FG0R;Y3;X5\r\nC;K1\r\nF;SLTRBM0;FG0L;Y3;X6\r\nC;KFALSE\r\nE");
}

// A number cell holding NaN or an infinity was written as a bare "NAN" or "INF", which is no value
// a SYLK reader knows: the sheet did not open. Such a cell goes as the grid's text, quoted.
TEST_F(GridExportTest, ASYLKCellThatIsNoNumberGoesAsText) {
  auto* Grid = ExportGrid();
  Grid->OnExportField = TkvExportFieldEvent(
      [](TObject*, TField* Field, bool& Accept) { Accept = Field->FieldName() == "Amount"; });
  Grid->ExportOptions()->SetExportType(kvgetSYLK);
  Grid->ExportOptions()->SetOptions(TkvExportSaveOptions{});
  const double Values[] = {std::numeric_limits<double>::quiet_NaN(),
                           -std::numeric_limits<double>::infinity()};
  Set->First();
  for (const double Value : Values) {
    Set->Edit();
    Set->FieldByName("Amount")->SetAsFloat(Value);
    Set->Post();
    Set->Next();
  }
  Set->First();
  const std::string First = Set->FieldByName("Amount")->DisplayText();
  Set->Next();
  const std::string Second = Set->FieldByName("Amount")->DisplayText();
  Grid->ExportOptions()->ExportToFile();
  const std::string Sheet = ReadFileBytes(FileName);
  EXPECT_NE(Sheet.find("F;P0;SLTRBM0;FG0R;Y1;X1\r\nC;K\"" + First + "\"\r\n"), std::string::npos) << Sheet;
  EXPECT_NE(Sheet.find("F;P0;SLTRBM0;FG0R;Y2;X1\r\nC;K\"" + Second + "\"\r\n"), std::string::npos) << Sheet;
}

// esoAddControls: cells of check-box and control-edited columns become form controls in HTML,
// and a number a control shows as a text goes into SYLK as that text.
TEST_F(GridExportTest, FormControlsStandForTheCellsOfControlColumns) {
  FillSales(2);
  auto* Grid = MakeGrid();
  auto* Pick = new TkvRadioGroup(Form);
  Pick->SetName("Pick");
  Pick->SetParent(Form);
  Pick->SetVisible(false);
  for (const char* Item : {"Zero", "One & more"}) Pick->Items()->Add(Item);
  Pick->Values()->Add("0");
  Pick->Values()->Add("1");
  auto* Flag = new TkvCheckBox(Form);
  Flag->SetName("Flag");
  Flag->SetParent(Form);
  Flag->SetVisible(false);
  Flag->SetValueChecked("1;Y");
  Flag->SetDisplayValueChecked("yes");
  Flag->SetDisplayValueUnchecked("no");
  auto* Choice = new TkvDBComboBox(Form);
  Choice->SetName("Choice");
  Choice->SetParent(Form);
  Choice->SetVisible(false);
  Choice->SetMapList(true);
  Choice->Items()->Add("none\t0");
  Choice->Items()->Add("one\t1");
  Grid->OnExportField = TkvExportFieldEvent([](TObject*, TField* Field, bool& Accept) {
    Accept = Field->FieldName() == "Count" || Field->FieldName() == "Active";
  });
  TkvExportOptions* Options = Grid->ExportOptions();
  Options->SetFileName(ScratchPath("controls.txt"));
  auto Export = [&](const char* CountEntry, TkvGridExportType Type, TkvExportSaveOptions With) {
    SetLinesOf(*Grid->ControlType(), {"Active;CheckBox;True;False", CountEntry});
    Grid->SizeColumns();
    Options->SetExportType(Type);
    Options->SetOptions(With);
    Options->ExportToFile();
    return ReadFileBytes(Options->FileName());
  };
  const std::string Checked = "<input align=\"middle\" type=\"checkbox\" checked >";
  const std::string Unchecked = "<INPUT ALIGN=\"middle\" TYPE=\"checkbox\" >";

  std::string Html = Export("Count;CustomEdit;Pick", kvgetHTML, TkvExportSaveOptions{esoAddControls});
  // Record 1: Count 0, Active; record 2: Count 1, not active.
  EXPECT_NE(
      Html.find("<input align=\"middle\" type=\"radio\" value=\"0\" name=\"radio1\" checked>Zero<BR>\r\n"
                "<input align=\"middle\" type=\"radio\" value=\"1\" name=\"radio1\">One &amp; more<BR>\r\n"),
      std::string::npos)
      << Html;
  EXPECT_NE(Html.find("name=\"radio2\" checked>One &amp; more"), std::string::npos) << Html;
  EXPECT_NE(Html.find("<TD NOWRAP WIDTH=\"34\" SCOPE=\"row\">" + Checked + "</TD>"), std::string::npos)
      << Html;
  EXPECT_NE(Html.find("<TD NOWRAP WIDTH=\"34\" SCOPE=\"row\">" + Unchecked + "</TD>"), std::string::npos)
      << Html;
  Html = Export("Count;CustomEdit;Flag", kvgetHTML, TkvExportSaveOptions{esoAddControls});
  EXPECT_EQ(Html.find(">0</TD>"), std::string::npos) << "record 1's count is a check box";
  EXPECT_NE(Html.find(Checked + "</TD>\r\n<TD NOWRAP WIDTH=\"34\" SCOPE=\"row\">" + Unchecked),
            std::string::npos)
      << "record 2: count 1 is checked, not active";
  Html = Export("Count;CustomEdit;Choice", kvgetHTML, TkvExportSaveOptions{esoAddControls});
  EXPECT_NE(
      Html.find(
          "<Select Name=\"kvCombo2\">\r\n<Option Value=\"0\">none\r\n<Option Value=\"1\" selected>one\r\n"
          "</Select>\r\n"),
      std::string::npos)
      << Html;
  Html = Export("Count;CustomEdit;Choice", kvgetHTML, TkvExportSaveOptions{});
  EXPECT_EQ(Html.find("<Select"), std::string::npos);
  EXPECT_EQ(Html.find("checkbox"), std::string::npos);

  struct TCase {
    const char* Entry;
    TkvExportSaveOptions With;
    const char* Record1;
    const char* Record2;
  };
  const TCase Cases[] = {
      {"Count;CustomEdit;Flag", TkvExportSaveOptions{esoAddControls}, "C;K\"no\"", "C;K\"yes\""},
      {"Count;CustomEdit;Pick", TkvExportSaveOptions{esoAddControls}, "C;K\"Zero\"", "C;K\"One & more\""},
      {"Count;CustomEdit;Choice", TkvExportSaveOptions{esoAddControls}, "C;K\"none\"", "C;K\"one\""},
      {"Count;CustomEdit;Flag", TkvExportSaveOptions{}, "C;K0", "C;K1"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Entry);
    const std::string Sheet = Export(Case.Entry, kvgetSYLK, Case.With);
    EXPECT_NE(Sheet.find(std::string("Y1;X1\r\n") + Case.Record1 + "\r\n"), std::string::npos) << Sheet;
    EXPECT_NE(Sheet.find(std::string("Y2;X1\r\n") + Case.Record2 + "\r\n"), std::string::npos) << Sheet;
  }
}

// The clipboard holds what the file would: text as text, SYLK also as CF_SYLK, HTML under
// "HTML Format" behind its header of offsets; beside each the records as tab-separated text.
TEST_F(GridExportTest, TheClipboardHoldsTheExportBesideTabSeparatedText) {
  auto* Grid = ExportGrid();
  TkvExportOptions* Options = Grid->ExportOptions();
  const UINT Html = RegisterClipboardFormat("HTML Format");
  const UINT Tabbed = RegisterClipboardFormat("text/tab-separated-values");
  struct TCase {
    const char* Name;
    TkvGridExportType Type;
    UINT Own;  // the type's own format beside the text, 0 for none
  };
  const TCase Cases[] = {{"text", kvgetTxt, 0}, {"SYLK", kvgetSYLK, CF_SYLK}, {"HTML", kvgetHTML, Html}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Options->SetExportType(Case.Type);
    Options->SetOptions(TkvExportSaveOptions{esoShowHeader, esoShowRecordNo});
    Options->ExportToFile();
    const std::string File = ReadFileBytes(FileName);
    ASSERT_TRUE(DeleteFile(FileName));
    Clipboard()->SetAsText("before");
    Options->SetOptions(TkvExportSaveOptions{esoShowHeader, esoShowRecordNo, esoClipboard});
    Options->ExportToFile();
    EXPECT_FALSE(FileExists(FileName)) << "the clipboard takes the place of the file";
    const std::string Text = Clipboard()->AsText();
    if (Case.Type == kvgetHTML) {
      EXPECT_EQ(HTMLFormatDocument(Text), "<!--StartFragment-->\r\n" + File + "<!--EndFragment-->");
      EXPECT_EQ(Text, kvHTMLClipboardText(File));
    } else {
      EXPECT_EQ(Text, File);
    }
    if (Case.Own) {
      EXPECT_EQ(Clipboard()->AsFormat(Case.Own), Text);
    }
    EXPECT_EQ(Clipboard()->HasFormat(CF_SYLK), Case.Type == kvgetSYLK);
    EXPECT_EQ(Clipboard()->HasFormat(Html), Case.Type == kvgetHTML);
    EXPECT_EQ(Clipboard()->AsFormat(Tabbed), "#\tName\tCount\n1\tName0\t0\n2\tA \"b\",c;d\t1\n");
  }
  // A tab inside a value stays inside its cell.
  Set->First();
  Set->Edit();
  Set->FieldByName("Name")->SetAsString("a\tb\r\nc");
  Set->Post();
  Options->SetOptions(TkvExportSaveOptions{esoClipboard});
  Options->ExportToFile();
  EXPECT_EQ(Clipboard()->AsFormat(Tabbed), "a b  c\t0\nA \"b\",c;d\t1\n");
  // XML writes nothing and leaves the clipboard empty.
  Options->SetExportType(kvgetXML);
  Options->ExportToFile();
  EXPECT_EQ(Clipboard()->FormatCount(), 0);
  EXPECT_FALSE(FileExists(FileName));
}

// The header's offsets are bytes of the whole text: the document from StartHTML to EndHTML, and
// the fragment exactly between its two markers, for readers that cut there.
TEST(HTMLClipboardTextTest, OffsetsPointBetweenTheMarkers) {
  const std::string Table = "<TABLE></TABLE>";
  const std::string Text = kvHTMLClipboardText(Table);
  EXPECT_EQ(Text.substr(0, 157),
            "Version:0.9\r\nStartHTML:0000000157\r\nEndHTML:0000000212\r\nStartFragment:0000000177\r\n"
            "EndFragment:0000000194\r\nStartSelection:0000000177\r\nEndSelection:0000000194\r\n");
  EXPECT_EQ(Text.size(), 212u);
  EXPECT_EQ(Text.substr(177, 194 - 177), "\r\n" + Table);
  // Several-byte characters count as their bytes.
  const std::string Wide = kvHTMLClipboardText("<P>Камера</P>");
  const size_t End = Wide.find("<!--EndFragment-->");
  EXPECT_NE(
      Wide.find("EndFragment:" + std::string(10 - std::to_string(End).size(), '0') + std::to_string(End)),
      std::string::npos)
      << Wide;
  EXPECT_EQ(HTMLFormatDocument(Wide), Wide.substr(157));
}

TEST(SYLKFontTest, StyleLettersFollowOneS) {
  struct TCase {
    TFontStyles Styles;
    const char* Record;
  };
  const TCase Cases[] = {
      {TFontStyles{}, "P;FArial;M200"},
      {TFontStyles{fsBold, fsItalic}, "P;FArial;M200;SBI"},
      {TFontStyles{fsUnderline}, "P;FArial;M200;SU"},
      {TFontStyles{fsBold, fsUnderline, fsStrikeOut}, "P;FArial;M200;SBUS"},
  };
  for (const auto& Case : Cases) {
    TFont Font;
    Font.SetName("Arial");
    Font.SetSize(10);
    Font.SetStyle(Case.Styles);
    EXPECT_EQ(kvSYLKFontRecord(&Font), Case.Record);
  }
}

}  // namespace
}  // namespace FormsTest
