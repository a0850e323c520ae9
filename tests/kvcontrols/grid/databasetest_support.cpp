/*
 * Builds what the database tests share. MakeMemorySet returns a filled in-memory set.
 * TDatabaseFormTest gives each test a temporary folder, a borderless form and a database opened on
 * that folder and owned by the form. Tables are defined with DefineTable and then made and filled
 * with CreateAndFill.
 */
#include "tests/kvcontrols/grid/databasetest.h"

namespace FormsTest {

TMemoryDataSet* MakeMemorySet(TComponent* Owner, std::initializer_list<TTestColumn> Columns,
                              const std::vector<std::vector<TFieldValue>>& Rows) {
  // Owner frees the set along with itself, so callers never delete it.
  auto* Set = new TMemoryDataSet(Owner);
  for (const TTestColumn& Column : Columns)
    Set->FieldDefs()->Add(Column.Name, Column.Type, Column.Size, false);
  // The field definitions are all added before Open, which builds the fields from them; records
  // can only be appended once the set is open.
  Set->Open();
  for (const std::vector<TFieldValue>& Row : Rows) Set->AppendRecord(Row);
  Set->First();
  return Set;
}

TDatabaseFormTest::TDatabaseFormTest(int Height) : FormHeight(Height) {}

void TDatabaseFormTest::SetUp() {
  TFormsTest::SetUp();
  Folder = std::make_unique<TTempFolder>();
  Form = new TForm(nullptr, 0);
  Form->SetBorderStyle(bsNone);
  Form->SetBounds(0, 0, 640, FormHeight);
  // Owned by the form, so the Form->Free in TearDown closes it before the folder is removed.
  Database = new TDatabase(Form);
  Database->SetDatabaseName(TestDatabase);
  // Pointing the database at the test's own folder means every test starts with no tables.
  Database->Params()->Add("PATH=" + Folder->Path().string());
  Database->SetDriverName("STANDARD");
  Database->Open();
}

void TDatabaseFormTest::TearDown() {
  // The form owns the database and every data set: its files are closed before the folder goes.
  if (Form) Form->Free();
  Folder.reset();
  TFormsTest::TearDown();
}

void TDatabaseFormTest::DefineTable(TTable* Table, const std::string& Name,
                                    std::initializer_list<TTestColumn> Columns) {
  Table->SetDatabaseName(TestDatabase);
  Table->SetTableName(Name);
  for (const TTestColumn& Column : Columns)
    Table->FieldDefs()->Add(Column.Name, Column.Type, Column.Size, false);
}

void TDatabaseFormTest::CreateAndFill(TTable* Table, const std::vector<std::vector<TFieldValue>>& Rows) {
  // CreateTable builds the table from the name and fields DefineTable set, so DefineTable has to
  // come first.
  Table->CreateTable();
  Table->Open();
  for (const std::vector<TFieldValue>& Row : Rows) Table->AppendRecord(Row);
  Table->First();
}

}  // namespace FormsTest
