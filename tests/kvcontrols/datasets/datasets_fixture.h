#pragma once
// Fixtures of the data-set tests: the message boxes the code shows (answered with their default
// button and kept for the test), and the library's table over the People table of the engine
// tests, on SQLite and on the tests' PostgreSQL cluster.

#include <memory>
#include <string>
#include <vector>

#include "kvcontrols/grid/kvtable.h"
#include "platform/forms/dialogs/messagebox.h"
#include "platform/rtl/stringlist.h"
#include "tests/platform/db/engine_fixture.h"

class TShownMessages {
 public:
  TShownMessages();
  ~TShownMessages();
  TShownMessages(const TShownMessages&) = delete;
  TShownMessages& operator=(const TShownMessages&) = delete;
  std::vector<std::string> Texts;

 private:
  TMessageBoxSink FPrevious;
};

class TDataSetTest : public TEngineTest {
 protected:
  // A closed TkvTable on the test's database.
  TOwned<TkvTable> MakeKvTable(const std::string& TableName = "People", const std::string& IndexName = "");
  // The ID of the current record (0 when the data set is empty).
  static int CurrentId(TDataSet& DataSet);
  TShownMessages Messages;
};

// A string list of these lines, for the list properties' writers.
std::unique_ptr<TStringList> Lines(const std::vector<std::string>& Texts);
// Fills a list the data set owns (the same as its writer, which copies).
void SetLines(TStrings* List, const std::vector<std::string>& Texts);
