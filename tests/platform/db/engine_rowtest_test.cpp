// Row tests the engine runs in place: the cursor's search for the next row that passes a test,
// and a table cursor whose keyset is read through its expression filters; both must give what
// reading every row one by one gives.

#include <cstring>
#include <stdexcept>

#include "engine_fixture.h"
#include "platform/db/engine/engineerror.h"
#include "platform/db/engine/filterblock.h"

namespace {

constexpr int RowCount = 600;

// The block of "Amount < Limit".
std::vector<uint8_t> AmountBelow(int32_t Limit) {
  std::vector<uint8_t> Block(10 + 42 + 11, 0);
  auto Put16 = [&](size_t At, uint16_t Value) { std::memcpy(Block.data() + At, &Value, 2); };
  auto Put32 = [&](size_t At, uint32_t Value) { std::memcpy(Block.data() + At, &Value, 4); };
  Put16(0, 1);
  Put16(2, static_cast<uint16_t>(Block.size()));
  Put16(4, 3);
  Put16(6, 10);
  Put16(8, 52);
  // Slot 0: the "<" with its sides at 28 and 14.
  Put32(10, 2);
  Put32(14, fopLess);
  Put16(18, 28);
  Put16(20, 14);
  // Slot 1: the constant, 4 bytes at pool offset 7.
  Put32(24, 5);
  Put32(28, 14);
  Put16(32, fltInteger);
  Put16(34, 4);
  Put16(36, 7);
  // Slot 2: the field, its name at pool offset 0.
  Put32(38, 4);
  Put32(42, 13);
  Put16(46, 1);
  Put16(48, 0);
  std::memcpy(Block.data() + 52, "Amount", 7);
  std::memcpy(Block.data() + 59, &Limit, 4);
  return Block;
}

class TRowTestTest : public TEngineTest {
 protected:
  // Items: ID 1 to 600, Code = a text that sorts otherwise, Amount = ID modulo 50.
  void CreateItems() {
    TOwned<TTable> Table = MakeTable("Items");
    Table->FieldDefs()->Add("ID", ftInteger, 0, false);
    Table->FieldDefs()->Add("Code", ftString, 10, false);
    Table->FieldDefs()->Add("Amount", ftInteger, 0, false);
    Table->IndexDefs()->Add("PrimaryKey", "ID", TIndexOptions{ixPrimary, ixUnique});
    Table->IndexDefs()->Add("ByCode", "Code", TIndexOptions{});
    Table->CreateTable();
    Table->Open();
    Database->StartTransaction();
    for (int Id = 1; Id <= RowCount; ++Id)
      Table->AppendRecord({Id, std::to_string((Id * 7919) % 1000), Id % 50});
    Database->Commit();
  }

  static std::vector<int64_t> AllWhere(TEngineCursor& Cursor, const TEngineRowTest& Test, bool InPlace) {
    std::vector<int64_t> Ids;
    Cursor.SetToBegin();
    for (;;) {
      const TEngineRecord* Record = nullptr;
      if (InPlace) {
        Record = Cursor.NextWhere(Test);
      } else {
        while ((Record = Cursor.Next()) && !Test.Test(Record->Values())) {
        }
      }
      if (!Record) break;
      Ids.push_back(Record->Value(0).Integer());
    }
    return Ids;
  }
};

TEST_P(TRowTestTest, NextWhereFindsWhatReadingEveryRowFinds) {
  CreateItems();
  // Passes rarely (few rows, beyond the first look ahead) and often.
  TEngineRowTest Rare{{0}, [](const TEngineRow& Row) { return Row[0].Integer() % 97 == 0; }};
  TEngineRowTest Often{{2}, [](const TEngineRow& Row) { return Row[2].Integer() > 5; }};
  for (const char* Index : {"", "ByCode"}) {
    SCOPED_TRACE(Index);
    TOwned<TTable> Table = MakeTable("Items", Index);
    Table->Open();
    TEngineCursor& Cursor = *Table->Handle();
    for (bool Filtered : {false, true}) {
      SCOPED_TRACE(Filtered ? "with an expression filter" : "without filters");
      TEngineFilterHandle Handle = 0;
      if (Filtered) {
        const std::vector<uint8_t> Block = AmountBelow(40);
        ASSERT_EQ(Cursor.AddFilter(nullptr, 1, false, Block.data(), Block.size(), nullptr, Handle), engOK);
        ASSERT_EQ(Cursor.ActivateFilter(Handle), engOK);
      }
      for (const TEngineRowTest* Test : {&Rare, &Often}) {
        const std::vector<int64_t> Expected = AllWhere(Cursor, *Test, false);
        ASSERT_FALSE(Expected.empty());
        EXPECT_EQ(AllWhere(Cursor, *Test, true), Expected);
      }
      // From a place in the middle.
      Cursor.SetToBegin();
      for (int Step = 0; Step < 300; ++Step) Cursor.Next();
      const int64_t From = Cursor.CurrentId();
      std::vector<int64_t> Expected;
      while (const TEngineRecord* Record = Cursor.Next())
        if (Rare.Test(Record->Values())) Expected.push_back(Record->Value(0).Integer());
      ASSERT_TRUE(Cursor.SetToId(From));
      std::vector<int64_t> Found;
      while (const TEngineRecord* Record = Cursor.NextWhere(Rare))
        Found.push_back(Record->Value(0).Integer());
      EXPECT_EQ(Found, Expected);
      if (Filtered) Cursor.DropFilter(Handle);
    }
  }
}

TEST_P(TRowTestTest, ATestThatFailsFailsTheSearch) {
  CreateItems();
  TOwned<TTable> Table = MakeTable("Items");
  Table->Open();
  TEngineRowTest Failing{{0}, [](const TEngineRow& Row) -> bool {
                           if (Row[0].Integer() == 500) throw std::runtime_error("test failed");
                           return false;
                         }};
  Table->Handle()->SetToBegin();
  EXPECT_THROW(Table->Handle()->NextWhere(Failing), std::runtime_error);
  // The cursor works on.
  Table->Handle()->SetToBegin();
  EXPECT_TRUE(Table->Handle()->Next());
}

TEST_P(TRowTestTest, AFilteredKeysetKeepsTheCursorsPlace) {
  CreateItems();
  TOwned<TTable> Table = MakeTable("Items");
  Table->Open();
  TEngineCursor& Cursor = *Table->Handle();
  // On ID 45 (Amount 45), which the filter drops: the record the data set shows next (the current
  // row, else the next one) is the row after it.
  ASSERT_TRUE(Cursor.SetToId(45));
  const std::vector<uint8_t> Block = AmountBelow(40);
  TEngineFilterHandle Handle = 0;
  ASSERT_EQ(Cursor.AddFilter(nullptr, 1, false, Block.data(), Block.size(), nullptr, Handle), engOK);
  ASSERT_EQ(Cursor.ActivateFilter(Handle), engOK);
  const TEngineRecord* Record = Cursor.Current();
  if (!Record) Record = Cursor.Next();
  ASSERT_TRUE(Record);
  EXPECT_EQ(Record->Value(0).Integer(), 50);
  EXPECT_EQ(Cursor.VisibleCount(), RowCount / 50 * 40);
  // Where the provider tests rows in place, the keyset holds only the rows the filter passes.
  if (GetParam() == TBackend::SQLite) {
    EXPECT_EQ(Cursor.SpanCount(), RowCount / 50 * 40);
  }
  ASSERT_EQ(Cursor.DropFilter(Handle), engOK);
  Record = Cursor.Next();
  ASSERT_TRUE(Record);
  EXPECT_EQ(Record->Value(0).Integer(), 51) << "the keyset is whole again, the cursor where it was";
  EXPECT_EQ(Cursor.SpanCount(), RowCount);
}

INSTANTIATE_TEST_SUITE_P(Providers, TRowTestTest, ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL),
                         BackendName);

}  // namespace
