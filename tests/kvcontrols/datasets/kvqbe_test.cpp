// The query-by-example data set, answer tables and database aliases.

#include "kvcontrols/grid/kvqbe.h"

#include "datasets_fixture.h"
#include "kvcontrols/grid/kvquery.h"
#include "kvcontrols/grid/kvtablesearch.h"
#include "platform/db/engine/engineerror.h"
#include "platform/db/engine/enginestatement.h"
#include "platform/db/session.h"

namespace {

TEST(KvQBE, TildeMarkersTakeTheirValues) {
  using TParams = std::vector<std::pair<std::string, std::string>>;
  struct TCase {
    const char* Name;
    const char* Line;
    TParams Params;
    const char* Text;
  };
  const TCase Cases[] = {
      {"no parameters: one blank for the marker", "Age > ~limit", {}, "Age >  "},
      {"a value", "City | ~city |", {{"City", "Oslo"}}, "City | Oslo |"},
      {"names compare with case folded", "~LIMIT", {{"limit", "10"}}, "10"},
      // Whole names: "~ab" is never the parameter "a" followed by "b", whatever the list's order.
      {"a name that begins another", "~ab ~a", {{"a", "1"}, {"ab", "2"}}, "2 1"},
      {"the same the other way round", "~ab ~a", {{"ab", "2"}, {"a", "1"}}, "2 1"},
      {"name characters", "x~p#_1,y", {{"p#_1", "v"}}, "xv,y"},
      {"a tilde alone", "a ~ b", {}, "a   b"},
      {"values are not read again", "~a", {{"a", "~a"}}, "~a"},
      {"a name given again takes its last value", "~limit", {{"limit", "10"}, {"LIMIT", "20"}}, "20"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(kvSubstituteQBEParams(Case.Line, Case.Params), Case.Text);
  }
}

using TKvQBETest = TDataSetTest;

TEST_P(TKvQBETest, TheEngineReadsNoQueryByExample) {
  CreatePeople();
  TOwned<TkvQBE> Qbe(new TkvQBE(nullptr));
  Qbe->SetDatabaseName("kvtest");
  Qbe->SetQBE(Lines({"Query", "People | Name  |", "       | Check |", "EndQuery"}).get());
  std::vector<int> Errors;
  Qbe->OnError = TkvQBEErrorEvent([&](TkvQBE*, int32_t Code) { Errors.push_back(Code); });
  try {
    Qbe->Open();
    ADD_FAILURE() << "opened without a cursor";
  } catch (const EDatabaseError& Error) {
    EXPECT_EQ(Error.Message().substr(0, 28), "Error creating cursor handle");
  }
  EXPECT_EQ(Errors, std::vector<int>{engQueryLanguageUnknown});
  EXPECT_FALSE(Qbe->Active());
  // Without text there is nothing to run.
  Qbe->SetQBE(Lines({""}).get());
  EXPECT_THROW(Qbe->Open(), EDatabaseError);
}

// A handler of OnError may free the data set (the window showing the query closes): the open
// still reports that no cursor could be made, and the data set goes once it has.
TEST_P(TKvQBETest, AQBEFreedFromItsErrorEventGoesAfterTheOpen) {
  CreatePeople();
  auto* Qbe = new TkvQBE(nullptr);
  Qbe->SetDatabaseName("kvtest");
  Qbe->SetQBE(Lines({"Query", "People | Name  |", "       | Check |", "EndQuery"}).get());
  Qbe->OnError = TkvQBEErrorEvent([](TkvQBE* Failed, int32_t) { Failed->Free(); });
  const std::shared_ptr<const TObjectLife> Life = Qbe->LifeToken();
  EXPECT_THROW(Qbe->Open(), EDatabaseError);
  EXPECT_FALSE(Life->Alive);
}

// A QBE whose text runs as SQL here, so that what follows a result can be seen: the first try
// asks for a password, statements without rows give none.
class TSqlQBE : public TkvQBE {
 public:
  using TkvQBE::TkvQBE;
  int PrepareQuery(std::unique_ptr<TEngineCursor>& Cursor) override {
    ++Runs;
    if (AskPassword && Runs == 1) return engPasswordRequired;
    TEngineStatement Statement(*DBHandle(), TEngineQueryLanguage::SQL);
    int Code = Statement.Prepare(QBE()->Text());
    if (Code == engOK) Code = Statement.Execute(Cursor);
    return Code;
  }
  bool AskPassword = false;
  int Runs = 0;
};

TEST_P(TKvQBETest, ResultsBecomeAnswerTables) {
  CreatePeople();
  TOwned<TSqlQBE> Qbe(new TSqlQBE(nullptr));
  Qbe->SetDatabaseName("kvtest");
  Qbe->SetAnswerTable("Answer");
  Qbe->AskPassword = true;
  int Asked = 0;
  Session()->OnPassword = TPasswordEvent([&](TObject*, bool& Continue) { Continue = ++Asked == 1; });
  Qbe->SetQBE(Lines({"SELECT \"ID\", \"Name\" FROM \"People\" WHERE \"Age\" > 30 ORDER BY \"ID\""}).get());
  Qbe->Open();
  Session()->OnPassword = nullptr;
  EXPECT_EQ(Asked, 1);
  EXPECT_EQ(Qbe->Runs, 2) << "run again once the password came";
  EXPECT_EQ(Ids(*Qbe), (std::vector<int>{1, 3, 4, 6}));
  TOwned<TTable> Answer = MakeTable("Answer");
  Answer->Open();
  EXPECT_EQ(Ids(*Answer), (std::vector<int>{1, 3, 4, 6}));
  Answer->Close();

  // A text with no result set opens on nothing and raises nothing.
  Qbe->Close();
  Qbe->AskPassword = false;
  Qbe->SetQBE(Lines({"UPDATE \"People\" SET \"Age\" = \"Age\" WHERE 1 = 0"}).get());
  EXPECT_NO_THROW(Qbe->Open());
  EXPECT_TRUE(Qbe->IsEmpty());
  EXPECT_TRUE(Messages.Texts.empty());
}

TEST_P(TKvQBETest, QueriesKeepTheirResultUnderAnAlias) {
  CreatePeople();
  TTempFolder Work;
  const std::string Alias = "kvanswers" + std::to_string(static_cast<int>(GetParam()));
  Session()->AddStandardAlias(Alias, Work.Path().string(), "");
  std::string Path;
  GetAliasPath(Alias, Path);
  EXPECT_EQ(Path, Work.Path().string());
  GetAliasPath("kvnosuchalias", Path);
  EXPECT_EQ(Path, "");

  TOwned<TkvQuery> Query(new TkvQuery(nullptr));
  Query->SetDatabaseName("kvtest");
  Query->SQL()->Add("SELECT \"ID\", \"City\" FROM \"People\" WHERE \"City\" = 'Oslo' ORDER BY \"ID\"");
  Query->SetAnswerTable(":" + Alias + ":answer.db");
  Query->Open();
  EXPECT_EQ(Ids(*Query), (std::vector<int>{1, 3, 5})) << "the query shows its rows after keeping them";
  TOwned<TTable> Kept(new TTable(nullptr));
  Kept->SetDatabaseName(Alias);
  Kept->SetTableName("answer.db");
  Kept->Open();
  EXPECT_EQ(Ids(*Kept), (std::vector<int>{1, 3, 5}));
  Kept->Close();

  // A name whose alias is unknown is refused with a message; the query still opens.
  Query->Close();
  Query->SetAnswerTable(":kvnosuchalias:answer.db");
  Query->Open();
  EXPECT_EQ(Messages.Texts, std::vector<std::string>{"Invalid Alias in QBE"});
  EXPECT_EQ(Ids(*Query).size(), 3u);
  Query->Close();
  Session()->DeleteAlias(Alias);
}

// An answer table replaces a table of its name, but not one the statement reads: the table
// became the rows the query found, without its keys and indexes. The query still opens and
// shows its rows; a table it does not read is replaced as before.
TEST_P(TKvQBETest, AnAnswerTableTheQueryReadsKeepsTheTable) {
  CreatePeople();
  TOwned<TkvQuery> Query(new TkvQuery(nullptr));
  Query->SetDatabaseName("kvtest");
  const char* Statements[] = {
      "SELECT \"ID\", \"City\" FROM \"People\" WHERE \"City\" = 'Oslo' ORDER BY \"ID\"",
      "SELECT P.\"ID\", P.\"City\" FROM \"Other\" O, \"People\" P WHERE P.\"City\" = 'Oslo' AND O.\"ID\" = 1 "
      "ORDER BY P.\"ID\"",
  };
  {
    TOwned<TTable> Other = MakeTable("Other");
    Other->FieldDefs()->Add("ID", ftInteger, 0, false);
    Other->CreateTable();
    Other->Open();
    Other->AppendRecord({1});
  }
  for (const char* Statement : Statements) {
    SCOPED_TRACE(Statement);
    Messages.Texts.clear();
    Query->Close();
    Query->SQL()->Clear();
    Query->SQL()->Add(Statement);
    Query->SetAnswerTable("People");
    Query->Open();
    EXPECT_EQ(Ids(*Query), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(Messages.Texts,
              std::vector<std::string>{"The answer cannot replace a table the query reads (People)"});
    Query->Close();
    TOwned<TTable> People = MakeTable("People");
    People->Open();
    EXPECT_EQ(Ids(*People), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_NE(People->FindField("Age"), nullptr);
  }

  // Named through an alias of the database's own folder, it is the same table.
  if (GetParam() == TBackend::SQLite) {
    Messages.Texts.clear();
    Session()->AddStandardAlias("kvsamefolder", Folder->Path().string() + "/", "");
    Query->SetAnswerTable(":kvsamefolder:People");
    Query->Open();
    EXPECT_EQ(Messages.Texts, std::vector<std::string>{"The answer cannot replace a table the query reads (" +
                                                       Folder->Path().string() + "/People)"});
    Query->Close();
    Session()->DeleteAlias("kvsamefolder");
    TOwned<TTable> People = MakeTable("People");
    People->Open();
    EXPECT_EQ(Ids(*People), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  }

  // The table a statement does not read takes the answer.
  Messages.Texts.clear();
  Query->SQL()->Clear();
  Query->SQL()->Add("SELECT \"ID\", \"City\" FROM \"People\" WHERE \"City\" = 'Oslo' ORDER BY \"ID\"");
  Query->SetAnswerTable("Other");
  Query->Open();
  EXPECT_TRUE(Messages.Texts.empty());
  Query->Close();
  TOwned<TTable> Other = MakeTable("Other");
  Other->Open();
  EXPECT_EQ(Ids(*Other), (std::vector<int>{1, 3, 5}));
}

INSTANTIATE_TEST_SUITE_P(Backends, TKvQBETest, ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL),
                         BackendName);

}  // namespace
