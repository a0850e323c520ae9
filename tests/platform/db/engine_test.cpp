// The engine's own pieces: filter blocks on a cursor (expression and callback filters), the
// collation that SQLite and the engine share, raw records, BCD numbers and time stamps, and the
// configuration list.

#include <cstring>
#include <functional>
#include <random>

#include "engine_fixture.h"
#include "platform/db/engine/collation.h"
#include "platform/db/engine/encodings.h"
#include "platform/db/engine/engineerror.h"
#include "platform/db/engine/filterblock.h"
#include "platform/db/engine/sqliteconnection.h"
#include "platform/rtl/datetime.h"

namespace {

// Writes filter blocks: nodes are added children first; the last one added is the root.
class TBlockWriter {
 public:
  // Appends the name with a terminating zero to the pool, and records a node holding the field's
  // 1-based number and the name's pool offset.
  int Field(const std::string& Name) {
    const auto Offset = static_cast<uint16_t>(FPool.size());
    FPool.insert(FPool.end(), Name.begin(), Name.end());
    FPool.push_back(0);
    return AddNode({4, 13, static_cast<uint32_t>(++FFields), Offset, 0});
  }
  // The node holds the text's length plus one, for its terminating zero, and its pool offset.
  int Text(const std::string& Value) {
    const auto Offset = static_cast<uint16_t>(FPool.size());
    FPool.insert(FPool.end(), Value.begin(), Value.end());
    FPool.push_back(0);
    return AddNode({5, 14, fltString, static_cast<uint32_t>(Value.size() + 1), Offset});
  }
  template <class T>
  int Constant(TFilterLiteralType Type, T Value) {
    // The value's bytes are copied into the pool as they lie in memory, so a TEngineBcd goes in
    // whole.
    const auto Offset = static_cast<uint16_t>(FPool.size());
    FPool.resize(FPool.size() + sizeof Value);
    std::memcpy(FPool.data() + Offset, &Value, sizeof Value);
    return AddNode({5, 14, Type, sizeof Value, Offset});
  }
  int Operator(TFilterOperator Code, int Left, int Right) {
    // Left and Right are node indexes, and Block() turns them into slot offsets.
    return AddNode({2, Code, static_cast<uint32_t>(Left), static_cast<uint32_t>(Right), 0});
  }
  // Root last added: slots are laid out so that it lands at offset 0.
  std::vector<uint8_t> Block() const {
    // Layout: a 10-byte header of five 16-bit fields, then 14 bytes per node, then the pool. All
    // numbers are written little-endian byte by byte.
    const size_t Count = FNodes.size();
    std::vector<uint8_t> Result(10 + 14 * Count);
    auto Put16 = [&](size_t At, uint32_t Value) {
      Result[At] = static_cast<uint8_t>(Value);
      Result[At + 1] = static_cast<uint8_t>(Value >> 8);
    };
    auto Put32 = [&](size_t At, uint32_t Value) {
      for (int Byte = 0; Byte < 4; ++Byte) Result[At + Byte] = static_cast<uint8_t>(Value >> (8 * Byte));
    };
    // Reverses the order of the slots, so the last node added lands at offset 0. With 3 nodes,
    // node 2 is at 0, node 1 at 14 and node 0 at 28.
    auto OffsetOf = [&](int Node) {
      return static_cast<uint32_t>((Count - 1 - static_cast<size_t>(Node)) * 14);
    };
    for (size_t Index = 0; Index < Count; ++Index) {
      const TNode& Node = FNodes[Index];
      const size_t At = 10 + OffsetOf(static_cast<int>(Index));
      Put32(At, Node.Class);
      Put32(At + 4, Node.Code);
      // Only operator nodes point to other nodes; field and constant nodes keep their raw numbers.
      if (Node.Class == 2) {
        Put16(At + 8, OffsetOf(static_cast<int>(Node.A)));
        Put16(At + 10, OffsetOf(static_cast<int>(Node.B)));
      } else if (Node.Class == 4) {
        Put16(At + 8, Node.A);
        Put16(At + 10, Node.B);
      } else {
        Put16(At + 8, Node.A);
        Put16(At + 10, Node.B);
        Put16(At + 12, Node.C);
      }
    }
    Result.insert(Result.end(), FPool.begin(), FPool.end());
    Put16(0, 1);
    Put16(2, static_cast<uint32_t>(Result.size()));
    Put16(4, static_cast<uint32_t>(Count));
    Put16(6, 10);
    // The header gives the block's total size, the node count, where the slots begin (10) and
    // where the pool begins.
    Put16(8, static_cast<uint32_t>(10 + 14 * Count));
    return Result;
  }

 private:
  struct TNode {
    uint32_t Class, Code, A, B, C;
  };
  int AddNode(TNode Node) {
    FNodes.push_back(Node);
    return static_cast<int>(FNodes.size()) - 1;
  }
  std::vector<TNode> FNodes;
  std::vector<uint8_t> FPool;
  uint32_t FFields = 0;
};

using TFilterTest = TEngineTest;

// Build writes one expression; Ids are the People IDs it must keep, in ID order.
struct TFilterCase {
  const char* Name;
  std::function<void(TBlockWriter&)> Build;
  std::vector<int> Ids;
};

TEST_P(TFilterTest, ExpressionBlocksFilterTheCursor) {
  CreatePeople();
  const TFilterCase Cases[] = {
      {"text equal, with case",
       [](TBlockWriter& W) { W.Operator(fopEqual, W.Field("City"), W.Text("Oslo")); },
       {1, 3, 5}},
      {"text compares bytes",
       [](TBlockWriter& W) { W.Operator(fopGreater, W.Field("Name"), W.Text("Z")); },
       {1, 5, 6, 7}},
      {"integer and AND",
       [](TBlockWriter& W) {
         // Age > 30 and City = "Oslo" keep ID 1 (40) and ID 3 (31); ID 5 is 25.
         const int Age = W.Operator(fopGreater, W.Field("Age"), W.Constant<int32_t>(fltInteger, 30));
         const int City = W.Operator(fopEqual, W.Field("City"), W.Text("Oslo"));
         W.Operator(fopAnd, Age, City);
       },
       {1, 3}},
      {"OR",
       [](TBlockWriter& W) {
         // The three constants are int16, int32 and double, so the comparisons must widen each
         // type to the field's. Age < 20 keeps ID 7 (19) and Age >= 52 keeps ID 4.
         const int Young = W.Operator(fopLess, W.Field("Age"), W.Constant<int16_t>(fltSmallint, 20));
         const int Old = W.Operator(fopGreaterOrEqual, W.Field("Age"), W.Constant<double>(fltFloat, 52));
         W.Operator(fopOr, Young, Old);
       },
       {4, 7}},
      {"arithmetic",
       [](TBlockWriter& W) {
         // Age × 2 <= 50 means Age <= 25: IDs 2 and 5 (25) and 7 (19).
         const int Twice = W.Operator(fopMultiply, W.Field("Age"), W.Constant<int32_t>(fltInteger, 2));
         W.Operator(fopLessOrEqual, Twice, W.Constant<int32_t>(fltInteger, 50));
       },
       {2, 5, 7}},
      {"date as day number",
       [](TBlockWriter& W) {
         // CreatePeople set Born for ID 1 to 1984-01-02, so only ID 1 matches its day number.
         W.Operator(fopEqual, W.Field("Born"),
                    W.Constant<int32_t>(fltDate, DateTimeToTimeStamp(EncodeDate(1984, 1, 2)).Date));
       },
       {1}},
      {"Boolean",
       [](TBlockWriter& W) { W.Operator(fopEqual, W.Field("Active"), W.Constant<int16_t>(fltBoolean, -1)); },
       {1, 3, 5, 7}},
      {"BCD",
       [](TBlockWriter& W) {
         // The BCD constant is added first, so it is node 0, and the operator below refers to it
         // by that index; Age ≠ 31 drops only ID 3.
         TEngineBcd Bcd;
         EngineFloatToBcd(31.0, 32, 2, Bcd);
         W.Constant(fltBCD, Bcd);
         W.Operator(fopNotEqual, W.Field("Age"), 0);
       },
       {1, 2, 4, 5, 6, 7}},
  };
  // Each case builds its own block and opens a fresh table on People.
  for (const TFilterCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TBlockWriter Writer;
    Case.Build(Writer);
    const std::vector<uint8_t> Block = Writer.Block();
    TOwned<TTable> Table = MakeTable("People");
    Table->Open();
    TEngineFilterHandle Handle = 0;
    ASSERT_EQ(Table->Handle()->AddFilter(nullptr, 1, false, Block.data(), Block.size(), nullptr, Handle),
              engOK);
    ASSERT_EQ(Table->Handle()->ActivateFilter(Handle), engOK);
    // Refresh makes the data set reread through the cursor with the filter now active.
    Table->Refresh();
    EXPECT_EQ(Ids(*Table), Case.Ids);
    EXPECT_EQ(IdsBackwards(*Table), Case.Ids);
    EXPECT_EQ(Table->RecordCount(), static_cast<int>(Case.Ids.size()));
    // IsSequenced() is expected to be false while the filter is active.
    EXPECT_FALSE(Table->IsSequenced());
    ASSERT_EQ(Table->Handle()->DeactivateFilter(Handle), engOK);
    Table->Refresh();
    // Once the filter is deactivated, all 7 rows show again; the filter stays on the cursor until
    // it is dropped.
    EXPECT_EQ(Table->RecordCount(), 7);
    EXPECT_EQ(Table->Handle()->DropFilter(Handle), engOK);
    // A dropped handle is refused a second time.
    EXPECT_EQ(Table->Handle()->DropFilter(Handle), engInvalidHandle);
  }
}

TEST_P(TFilterTest, CallbacksSeeRawRecordsAndBadBlocksAreRefused) {
  CreatePeople();
  // ByName orders case-insensitively, and Émile sorts after Z, so Age > 30 gives Brown (3), smith
  // (1), Smith (4), Émile (6).
  TOwned<TTable> Table = MakeTable("People", "ByName");
  Table->Open();
  int Calls = 0;
  TEngineFilterHandle Handle = 0;
  ASSERT_EQ(Table->Handle()->AddFilter(
                &Calls, 1, false, nullptr, 0,
                [](void* Client, const TEngineRecord& Record) {
                  // Counts calls through the client pointer given to AddFilter.
                  ++*static_cast<int*>(Client);
                  // Age is field 3: an int32 slot.
                  int32_t Age = 0;
                  std::memcpy(&Age, Record.FieldBuffer(3), sizeof Age);
                  return Age > 30 ? 1 : 0;
                },
                Handle),
            engOK);
  // Its result is not checked here; the order and the IDs that Ids() reads show whether the filter
  // took hold.
  Table->Handle()->ActivateFilter(Handle);
  Table->Refresh();
  EXPECT_EQ(Ids(*Table), (std::vector<int>{3, 1, 4, 6}));
  EXPECT_GT(Calls, 0);
  // FindKey skips the records the filter hides.
  EXPECT_FALSE(Table->FindKey({"Adams"}));
  EXPECT_TRUE(Table->FindKey({"smith"}));
  EXPECT_EQ(Table->FieldByName("ID")->AsInteger(), 1);

  // Four bytes, shorter than the 10-byte header that Block() writes.
  const uint8_t Short[] = {1, 0, 9, 0};
  EXPECT_EQ(Table->Handle()->AddFilter(nullptr, 1, false, Short, sizeof Short, nullptr, Handle),
            engInvalidFilter);
  TBlockWriter Writer;
  // The block is well formed, but People has no field of this name.
  Writer.Operator(fopEqual, Writer.Field("Nope"), Writer.Text("x"));
  const std::vector<uint8_t> Unknown = Writer.Block();
  EXPECT_EQ(Table->Handle()->AddFilter(nullptr, 1, false, Unknown.data(), Unknown.size(), nullptr, Handle),
            engFieldNotFound);
}

TEST_P(TFilterTest, RawScanDoesNotMoveTheDataSet) {
  CreatePeople();
  TOwned<TTable> Table = MakeTable("People");
  Table->Open();
  // The data set stands on ID 2; SyncCursor brings the engine cursor to that row before the raw
  // scan begins after it.
  Table->Next();
  Table->SyncCursor();
  std::vector<int64_t> Seen;
  while (const TEngineRecord* Record = Table->GetNextRawRecord()) {
    Seen.push_back(Record->Value(0).Integer());
    if (Record->Value(0).Integer() == 5) break;
  }
  EXPECT_EQ(Seen, (std::vector<int64_t>{3, 4, 5}));
  EXPECT_EQ(Table->FieldByName("ID")->AsInteger(), 2);
  // Resync moves the data set to where the raw scan left the cursor, ID 5, and Next then goes on
  // from there.
  Table->Resync({rmExact, rmCenter});
  EXPECT_EQ(Table->FieldByName("ID")->AsInteger(), 5);
  Table->Next();
  EXPECT_EQ(Table->FieldByName("ID")->AsInteger(), 6);
}

// A block written by hand may let two places share one node. A field compared twice is read
// once and filters as written out; sharing that stands for a tree too wide to evaluate (each
// AND over the same node twice doubles it) or deeper than a block may be is refused, not left
// to hang or exhaust the stack on the first record.
TEST(TFilterBlockTest, SharedNodes) {
  // Decode is called here without a database: a single int32 column named Age.
  const std::vector<TEngineColumn> Columns{{"Age", ftInteger}};
  const struct {
    const char* Name;
    std::function<void(TBlockWriter&)> Build;
    int Status;
  } Cases[] = {
      {"one field compared twice",
       [](TBlockWriter& W) {
         // One field node is the left side of both comparisons.
         const int Age = W.Field("Age");
         W.Operator(fopAnd, W.Operator(fopGreater, Age, W.Constant<int32_t>(fltInteger, 20)),
                    W.Operator(fopLess, Age, W.Constant<int32_t>(fltInteger, 40)));
       },
       engOK},
      {"each AND over one node twice, forty times",
       [](TBlockWriter& W) {
         int Below = W.Operator(fopGreater, W.Field("Age"), W.Constant<int32_t>(fltInteger, 20));
         // After 40 levels the root stands for 2^40 evaluations of the comparison, though the
         // block holds only 43 nodes.
         for (int Level = 0; Level < 40; ++Level) Below = W.Operator(fopAnd, Below, Below);
       },
       engInvalidFilter},
      {"a shared chain reached again at depth",
       [](TBlockWriter& W) {
         // Shared is 200 ORs deep, and Other puts 200 more on top of it, so Other is about 400
         // levels deep.
         const int No = W.Constant<int16_t>(fltBoolean, 0);
         int Shared = W.Operator(fopGreater, W.Field("Age"), W.Constant<int32_t>(fltInteger, 20));
         for (int Level = 0; Level < 200; ++Level) Shared = W.Operator(fopOr, Shared, No);
         int Other = Shared;
         for (int Level = 0; Level < 200; ++Level) Other = W.Operator(fopOr, Other, No);
         W.Operator(fopAnd, Shared, Other);
       },
       engInvalidFilter},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TBlockWriter Writer;
    Case.Build(Writer);
    const std::vector<uint8_t> Block = Writer.Block();
    std::unique_ptr<TFilterExpression> Expression;
    ASSERT_EQ(TFilterExpression::Decode(Block.data(), Block.size(), Columns, Expression), Case.Status);
    if (Case.Status != engOK) {
      EXPECT_EQ(Expression, nullptr);
      continue;
    }
    // 30 is inside the range (20, 40), and both bounds are exclusive.
    EXPECT_TRUE(Expression->Accepts({TFieldValue(30)}));
    EXPECT_FALSE(Expression->Accepts({TFieldValue(40)}));
    EXPECT_FALSE(Expression->Accepts({TFieldValue(20)}));
    // Age is listed once, even though two places read it.
    EXPECT_EQ(Expression->Columns(), std::vector<int>{0});
  }
}

INSTANTIATE_TEST_SUITE_P(Providers, TFilterTest, ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL),
                         BackendName);

// SQLite reads a case-insensitive index in the engine's own order, so nothing needs sorting again.
TEST(TCollationTest, SQLiteIndexOrderAgreesWithTheEngine) {
  // A TSQLiteConnection is used on its own here, without a database component.
  TTempFolder Folder;
  TSQLiteConnection Connection(Folder.File("c.sqlite"), TSQLiteOptions());
  TEngineTableInfo Info;
  Info.Name = "Words";
  Info.Columns.push_back({"Word", ftString, 40});
  // The last flag is taken to be the case-insensitive one: the order read back below is checked
  // case-insensitively.
  Info.Indexes.push_back({"ByWord", {"Word"}, "", false, false, false, true});
  Connection.CreateTable(Info);
  const std::vector<std::string> Pieces = {"a", "B", "z", "Z", "_", "é",  "É", "ß",
                                           "ø", "Ø", "1", " ", "~", "ab", "Ab"};
  // The fixed seed gives the same 400 words on every run, each of 1 to 4 pieces.
  std::mt19937 Random(7);
  Connection.StartTransaction();
  for (int Row = 0; Row < 400; ++Row) {
    std::string Word;
    const int Length = static_cast<int>(Random() % 4) + 1;
    for (int Piece = 0; Piece < Length; ++Piece) Word += Pieces[Random() % Pieces.size()];
    TEngineRow Values{TFieldValue(Word)};
    Connection.InsertRow(Info, Values);
  }
  Connection.Commit();
  TEngineOrder Order;
  Order.Columns = {0};
  Order.CaseInsensitive = true;
  std::vector<int64_t> Ids;
  std::vector<TFieldValue> Keys;
  // Reads the keys in the order SQLite gives for the case-insensitive order, without sorting them
  // again.
  Connection.ReadKeyset(Info, Order, Ids, Keys);
  ASSERT_EQ(Keys.size(), 400u);
  // Each pair of neighbours must be in non-decreasing order under the engine's own
  // case-insensitive comparison.
  for (size_t Index = 1; Index < Keys.size(); ++Index)
    ASSERT_LE(EngineCompareValues(Keys[Index - 1], Keys[Index], true), 0)
        << Keys[Index - 1].String() << " before " << Keys[Index].String();
}

TEST(TCollationTest, ComparesAsDocumented) {
  struct TCase {
    const char* A;
    const char* B;
    bool CaseInsensitive;
    int Order;
  };
  const TCase Cases[] = {
      {"abc", "ABC", true, 0}, {"abc", "ABC", false, 1}, {"é", "É", true, 0},
      {"Z", "é", true, -1},    {"_", "a", true, 1},  // "_" sorts after "A", the upper case of "a"
      {"ab", "a", true, 1},    {"", "a", false, -1},
  };
  // Order is -1, 0 or 1: "ab" after "a" shows that a prefix sorts first, and "" before "a" with
  // case shows the same.
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::string(Case.A) + " / " + Case.B);
    EXPECT_EQ(EngineCompareText(Case.A, Case.B, Case.CaseInsensitive), Case.Order);
  }
  // The prefix test folds case, é included, only when asked to; a prefix longer than the text
  // never matches.
  EXPECT_TRUE(EngineTextStartsWith("Émile", "ém", true));
  EXPECT_FALSE(EngineTextStartsWith("Émile", "ém", false));
  EXPECT_FALSE(EngineTextStartsWith("Em", "Emi", true));
}

TEST(TEncodingTest, BcdTimeStampsAndCodePage) {
  struct TBcdCase {
    double Value;
    int Precision, Places;
    int Status;
    double Back;
  };
  // 12.345 with 2 places reads back as 12.35; 123456 has six digits, more than the precision of 5
  // allows; 1e300 fits no precision.
  const TBcdCase Cases[] = {
      {12.345, 32, 2, engOK, 12.35},
      {-0.5, 32, 1, engOK, -0.5},
      {0.0, 32, 4, engOK, 0.0},
      {123456.0, 5, 0, engInvalidParameter, 0},
      {1e300, 32, 2, engInvalidParameter, 0},
  };
  for (const TBcdCase& Case : Cases) {
    SCOPED_TRACE(Case.Value);
    TEngineBcd Bcd;
    ASSERT_EQ(EngineFloatToBcd(Case.Value, Case.Precision, Case.Places, Bcd), Case.Status);
    if (Case.Status != engOK) continue;
    // Back starts at 1, so the 0.0 case shows that the value was written.
    double Back = 1;
    ASSERT_EQ(EngineBcdToFloat(Bcd, Back), engOK);
    EXPECT_DOUBLE_EQ(Back, Case.Back);
  }
  TEngineBcd Broken;
  Broken.Precision = 2;
  Broken.Fraction[0] = 0xAF;
  double Ignored = 0;
  // A BCD value whose digit bytes do not hold valid digits is refused rather than read.
  EXPECT_EQ(EngineBcdToFloat(Broken, Ignored), engInvalidParameter);

  // Day 1 is 0001-01-01; the TDateTime epoch is day 693594.
  EXPECT_EQ(DateTimeToTimeStamp(EncodeDate(1, 1, 1)).Date, 1);
  // TDateTime 0 is day 693594 of this count.
  EXPECT_EQ(DateTimeToTimeStamp(0).Date, 693594);
  // Numbers far outside the calendar stay in range instead of overflowing.
  EXPECT_EQ(DateTimeToTimeStamp(1e300).Date, 100000000 + 693594);
  EXPECT_EQ(DateTimeToTimeStamp(-1e300).Date, -100000000 + 693594);
  // INT32_MIN as the date field converts without overflow.
  EXPECT_EQ(TimeStampToDateTime({0, INT32_MIN}), static_cast<double>(INT32_MIN) - 693594);
  const TDateTime Moment = EncodeDateTime(2024, 2, 29, 13, 5, 9, 250);
  const TEngineTimeStamp Stamp = DateTimeToTimeStamp(Moment);
  // 13:05:09.250 is (785 × 60 + 9) × 1000 + 250 = 47109250 milliseconds.
  EXPECT_EQ(Stamp.Time, ((13 * 60 + 5) * 60 + 9) * 1000 + 250);
  EXPECT_NEAR(TimeStampToDateTime(MSecsToTimeStamp(TimeStampToMSecs(Stamp))), Moment, 1e-9);
  EXPECT_EQ(EngineDateTimeText(Moment), "2024-02-29 13:05:09.250");
  TDateTime Read = 0;
  // A 'T' separator, a two-digit fraction and a 'Z' suffix are accepted; 30 February is not a
  // date.
  ASSERT_TRUE(EngineScanDateTime("2024-02-29T13:05:09.25Z", Read));
  EXPECT_NEAR(Read, Moment, 1e-9);
  EXPECT_FALSE(EngineScanDateTime("2024-02-30", Read));

  // The code page keeps whole characters inside the byte limit.
  EXPECT_EQ(EngineToDatabaseText("aéb", 2), "a");
  EXPECT_EQ(EngineToDatabaseText("aéb", 3), "aé");
}

TEST(TEngineConfigTest, AliasesAndTheConfigurationList) {
  TEngineConfig Config;
  std::vector<std::string> Problems;
  Config.Parse(
      "[Work]\nTYPE=standard\nPATH=/data/work\n\n[]\nx=1\n[Odd]\nTYPE=PARADOXX\n[Sales]\nTYPE=POSTGRESQL\n"
      "CONNECTION=host=/tmp dbname=sales\n",
      &Problems);
  // Of the five sections, three become aliases, and the parser reports two problems.
  EXPECT_EQ(Config.Aliases().size(), 3u);
  EXPECT_EQ(Problems.size(), 2u);
  TEngineParams Entries;
  // Alias lookup ignores case: "work" finds [Work].
  EXPECT_EQ(Config.OpenList("\\Databases\\work\\db info", Entries), engOK);
  ASSERT_EQ(Entries.size(), 2u);
  EXPECT_EQ(Entries[1], (std::pair<std::string, std::string>{"PATH", "/data/work"}));
  // An unknown alias and a path outside \Databases both give engNoSuchEntry.
  EXPECT_EQ(Config.OpenList("\\Databases\\Nowhere\\db info", Entries), engNoSuchEntry);
  EXPECT_EQ(Config.OpenList("\\Drivers\\x", Entries), engNoSuchEntry);
  // What is written reads back the same.
  TEngineConfig Again;
  // Text() writes the configuration out, and parsing it again must give the same aliases and
  // parameters, including a value that itself contains "=".
  Again.Parse(Config.Text());
  ASSERT_EQ(Again.Aliases().size(), 3u);
  EXPECT_EQ(Again.Find("Sales")->Param("CONNECTION"), "host=/tmp dbname=sales");

  // A type that keeps quotes after the reader took its pair off is written back quoted, so saving
  // twice does not strip a pair each time.
  TEngineConfig Quotes;
  Quotes.Parse("[Q]\nTYPE=\"\"\"\"\n");
  ASSERT_EQ(Quotes.Find("Q")->Type, "\"\"");
  TEngineConfig Saved;
  Saved.Parse(Quotes.Text());
  EXPECT_EQ(Saved.Find("Q")->Type, "\"\"");
  EXPECT_EQ(Saved.Text(), Quotes.Text());
}

TEST(TSessionTest, AliasesNameFoldersAndTemporaryDatabases) {
  TTempFolder Folder;
  TSession* Default = Session();
  // Alias names ignore case, as IsAlias("kvwork") shows.
  Default->AddStandardAlias("KvWork", Folder.Path().string(), "");
  EXPECT_TRUE(Default->IsAlias("kvwork"));
  TEngineParams Entries;
  EXPECT_EQ(Default->OpenConfigList("\\Databases\\KvWork\\db info", Entries), engOK);
  {
    // The table names the alias without any database component, so the session makes a temporary
    // one for it.
    TOwned<TTable> Table(new TTable(nullptr));
    Table->SetDatabaseName("KvWork");
    Table->SetTableName("Notes");
    Table->FieldDefs()->Add("Text", ftMemo);
    Table->CreateTable();
    Table->Open();
    Table->AppendRecord({"hello"});
    EXPECT_EQ(Default->FindDatabase("KvWork")->DataSetCount(), 1);
    EXPECT_TRUE(Default->FindDatabase("KvWork")->Temporary());
  }
  // The temporary database went with its last data set.
  EXPECT_EQ(Default->FindDatabase("KvWork"), nullptr);
  TStringList Names;
  Default->GetTableNames("KvWork", Names);
  EXPECT_EQ(Names.Text(), "Notes\n");
  Default->DeleteAlias("KvWork");
  EXPECT_FALSE(Default->IsAlias("KvWork"));
}

// A server that goes away under open data sets: the user still cancels and closes them (each
// step quiet, or one clear error that leaves the data set usable), and the database reconnects
// when it is closed and opened again once the server is back.
class TLostServerTest : public TEngineTest {};

// Runs a step that may meet the lost connection: it either succeeds or fails with an engine
// error that says so, never with anything else.
void QuietOrConnectionLost(const std::function<void()>& Step) {
  // Any exception other than EDBEngineError passes through and fails the test.
  try {
    Step();
  } catch (const EDBEngineError& Error) {
    // An engine error with any other message fails the test, but it does not stop it.
    EXPECT_NE(Error.Message().find("Connection to the database server was lost"), std::string::npos)
        << Error.Message();
  }
}

TEST_P(TLostServerTest, CancelAndCloseAfterTheServerStops) {
  // SetUp has already skipped the test if the cluster is not running.
  const TPostgresCluster& Cluster = TPostgresCluster::Instance();
  CreatePeople();
  TOwned<TTable> Table = MakeTable("People");
  Table->Open();
  TOwned<TTable> Editing = MakeTable("People");
  Editing->Open();
  TOwned<TQuery> Query(new TQuery(nullptr));
  Query->SetDatabaseName("kvtest");
  Query->SQL()->SetText("SELECT \"Name\" FROM \"People\" WHERE \"Age\" > :Age");
  Query->Prepare();
  Query->ParamByName("Age")->SetAsInteger(30);
  Query->Open();
  // Table is left in edit with an unposted change, and Query is open, when the server stops.
  Table->Edit();
  Table->FieldByName("Name")->SetAsString("typed");

  // A fast stop, so the open connections are cut.
  ASSERT_TRUE(Cluster.StopServer());
  // A refresh that fails leaves nothing read ahead: the cancel below has to go to the server.
  EXPECT_THROW(Editing->Refresh(), EDBEngineError);
  Editing->Append();
  Editing->FieldByName("Name")->SetAsString("new");
  // A failed post leaves the data set in edit, so the user can still cancel.
  EXPECT_THROW(Table->Post(), EDBEngineError);
  EXPECT_EQ(Table->State(), dsEdit);
  QuietOrConnectionLost([&] { Table->Cancel(); });
  EXPECT_EQ(Table->State(), dsBrowse);
  QuietOrConnectionLost([&] { Editing->Cancel(); });
  EXPECT_EQ(Editing->State(), dsBrowse);
  // The record given up must not stay on show as if it had been stored.
  EXPECT_TRUE(Editing->IsEmpty() || Editing->FieldByName("Name")->AsString() != "new");
  // The database still thinks it is connected, but the server is gone.
  EXPECT_THROW(Database->StartTransaction(), EDBEngineError);
  Query->Close();
  Query->UnPrepare();
  Table->Close();
  // Edit on a closed data set raises the data set error, not an engine one.
  EXPECT_THROW(Table->Edit(), EDatabaseError);
  Editing->Edit();
  // Closing the database closes the data set still editing, without a word.
  Database->Close();
  EXPECT_FALSE(Editing->Active());
  // A failed open leaves the database disconnected.
  EXPECT_THROW(Database->Open(), EDBEngineError);
  EXPECT_FALSE(Database->Connected());

  ASSERT_TRUE(Cluster.StartServer());
  // Reconnects through the same parameters once the server is back.
  Database->Open();
  Table->Open();
  // The first row still reads "smith": the edit "typed" was never stored.
  EXPECT_EQ(Table->FieldByName("Name")->AsString(), "smith");
  Query->Open();
  // Age > 30 holds for 4 of the People rows: ages 40, 31, 52 and 33.
  EXPECT_EQ(Query->RecordCount(), 4);
}

// Only PostgreSQL: the test stops and starts a server.
INSTANTIATE_TEST_SUITE_P(Providers, TLostServerTest, ::testing::Values(TBackend::PostgreSQL), BackendName);

}  // namespace
