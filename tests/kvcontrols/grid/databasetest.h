#pragma once
// What the tests of the data-aware controls over data sets share: in-memory data sets made and
// filled in one call, and, over the database engine (SQLite), a shown borderless form in the
// screen's corner owning an open database on a folder of the test's own, with tables made and
// filled on it in one call.

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/database.h"
#include "platform/db/memorydataset.h"
#include "platform/db/table.h"
#include "platform/forms/core/form.h"
#include "tests/platform/forms/controltest.h"
#include "tests/platform/rtl/temp_folder.h"

namespace FormsTest {

// The name the tables and queries of these tests reach the database by.
inline constexpr const char* TestDatabase = "kvdbtest";

struct TTestColumn {
  const char* Name;
  TFieldType Type;
  int32_t Size = 0;
};

// An open in-memory data set owned by Owner, with the fields Columns and the records Rows (one
// value per field, in order), on its first record.
TMemoryDataSet* MakeMemorySet(TComponent* Owner, std::initializer_list<TTestColumn> Columns,
                              const std::vector<std::vector<TFieldValue>>& Rows);

class TDatabaseFormTest : public TFormsTest {
 protected:
  // The form is 640 pixels wide and Height high.
  explicit TDatabaseFormTest(int Height);
  void SetUp() override;
  void TearDown() override;

  // Table, set to the table Name of the database with the fields Columns (none required); its
  // indexes may be added before it is made.
  static void DefineTable(TTable* Table, const std::string& Name, std::initializer_list<TTestColumn> Columns);
  // Makes the table Table defines, opens it, appends Rows (one value per field, in order) and
  // goes back to the first record.
  static void CreateAndFill(TTable* Table, const std::vector<std::vector<TFieldValue>>& Rows);

  std::unique_ptr<TTempFolder> Folder;
  TForm* Form = nullptr;
  TDatabase* Database = nullptr;

 private:
  int FormHeight;
};

}  // namespace FormsTest
