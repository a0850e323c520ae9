// Arbitrary text as an SQL statement whose :name parameters the engine rewrites. The scan must
// end, find only names of word characters, number the placeholders from 0 in order, and change
// nothing but the parameters: putting ":" and the found name back in place of each placeholder
// gives the statement byte for byte, whatever quotes, comments or brackets it leaves open. The
// search for the column a parameter is compared with or written into, and the search for a name
// the statement reads, must end on any text.
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/engine/sqlparams.h"
#include "platform/rtl/assertion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string Sql(reinterpret_cast<const char*>(Data), Size);
  int Expected = 0;
  const TSqlParamText Numbered = ParseSqlParams(Sql, [&](int Index) {
    KORCAM_ASSERT(Index == Expected);
    ++Expected;
    return "$" + std::to_string(Index + 1);
  });
  KORCAM_ASSERT(size_t(Expected) == Numbered.Names.size());
  for (const std::string& Name : Numbered.Names) {
    KORCAM_ASSERT(!Name.empty());
    for (char Ch : Name)
      KORCAM_ASSERT(std::isalnum(static_cast<unsigned char>(Ch)) || Ch == '_' ||
                    static_cast<unsigned char>(Ch) >= 0x80);
  }
  const TSqlParamText Restored =
      ParseSqlParams(Sql, [&](int Index) { return ":" + Numbered.Names.at(size_t(Index)); });
  KORCAM_ASSERT(Restored.Names == Numbered.Names);
  KORCAM_ASSERT(Restored.Sql == Sql);

  const size_t SelectEnd = SqlSelectKeywordEnd(Sql);
  if (SelectEnd != std::string::npos) {
    KORCAM_ASSERT(SelectEnd >= 6 && SelectEnd <= Sql.size());
    std::string Keyword = Sql.substr(SelectEnd - 6, 6);
    for (char& Ch : Keyword) Ch = static_cast<char>(std::toupper(static_cast<unsigned char>(Ch)));
    KORCAM_ASSERT(Keyword == "SELECT");
    KORCAM_ASSERT(SqlHasWord(Sql, "select"));
  }
  SqlHasWord(Sql, "ORDER");

  // The name of a table the statement may read: a plain word of the text is such a name wherever
  // the scan finds it as a word, and no text names the empty name.
  KORCAM_ASSERT(!SqlHasName(Sql, ""));
  size_t WordEnd = Sql.size();
  while (WordEnd > 0 &&
         !(std::isalnum(static_cast<unsigned char>(Sql[WordEnd - 1])) || Sql[WordEnd - 1] == '_'))
    --WordEnd;
  size_t WordStart = WordEnd;
  while (WordStart > 0 &&
         (std::isalnum(static_cast<unsigned char>(Sql[WordStart - 1])) || Sql[WordStart - 1] == '_'))
    --WordStart;
  const std::string LastWord = Sql.substr(WordStart, WordEnd - WordStart);
  if (SqlHasWord(Sql, LastWord)) KORCAM_ASSERT(SqlHasName(Sql, LastWord));

  // The column each parameter is compared with: one answer per parameter, on the numbered text and
  // on the text as given (which may hold markers like "?2" or "$9" of its own).
  KORCAM_ASSERT(SqlParamColumns(Numbered.Sql, Numbered.Names.size()).size() == Numbered.Names.size());
  const std::vector<TSqlColumnRef> Columns = SqlParamColumns(Sql, 4);
  KORCAM_ASSERT(Columns.size() == 4);
  // A place in a row is only ever given for an inserted value, and then without a name.
  for (const TSqlColumnRef& Ref : Columns)
    KORCAM_ASSERT(Ref.Position < 0 || (Ref.Inserted && Ref.Name.empty() && Ref.Qualifier.empty()));
  return 0;
}
