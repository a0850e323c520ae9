// The filter compiler: filter texts to the engine's block, byte for byte where the layout is the
// point, and back to the records the engine keeps on a prepared table.

#include "kvcontrols/grid/kvfiltercompiler.h"

#include <cstring>
#include <functional>
#include <memory>

#include "datasets_fixture.h"
#include "platform/db/engine/encodings.h"
#include "platform/db/engine/engineerror.h"
#include "platform/db/engine/filterblock.h"
#include "platform/rtl/datetime.h"

namespace {

const std::vector<TkvFilterField> Fields = {
    {"Name", ftString, 20}, {"City", ftString, 20}, {"A", ftInteger},   {"B", ftInteger},
    {"C", ftInteger},       {"Amount", ftInteger},  {"Price", ftFloat}, {"Active", ftBoolean},
    {"Born", ftDate},       {"At", ftDateTime},     {"Start", ftTime},  {"Cost", ftBCD, 2},
    {"Small", ftSmallint},  {"Big", ftLargeint},    {"Notes", ftMemo},
};

struct TSlot {
  uint32_t Class = 0, Code = 0;
  uint16_t A = 0, B = 0, C = 0;
};

uint16_t U16(const TkvFilterBlock& Block, size_t At) {
  uint16_t Value;
  std::memcpy(&Value, Block.data() + At, sizeof Value);
  return Value;
}

TSlot SlotAt(const TkvFilterBlock& Block, size_t Offset) {
  TSlot Slot;
  const size_t At = 10 + Offset;
  std::memcpy(&Slot.Class, Block.data() + At, 4);
  std::memcpy(&Slot.Code, Block.data() + At + 4, 4);
  Slot.A = U16(Block, At + 8);
  Slot.B = U16(Block, At + 10);
  Slot.C = U16(Block, At + 12);
  return Slot;
}

// The pool bytes of a constant slot.
std::vector<uint8_t> ConstantBytes(const TkvFilterBlock& Block, const TSlot& Slot) {
  const size_t Pool = U16(Block, 8);
  return std::vector<uint8_t>(Block.begin() + static_cast<std::ptrdiff_t>(Pool + Slot.C),
                              Block.begin() + static_cast<std::ptrdiff_t>(Pool + Slot.C + Slot.B));
}

template <class T>
std::vector<uint8_t> BytesOf(T Value) {
  std::vector<uint8_t> Bytes(sizeof Value);
  std::memcpy(Bytes.data(), &Value, sizeof Value);
  return Bytes;
}

// "A + A + ... + A > 0" with Terms fields, TAB-separated (a blank would join them into one
// name): its deepest field lies Terms - 1 levels below the root.
std::string ChainOf(int Terms) {
  std::string Text = "A";
  for (int Index = 1; Index < Terms; ++Index) Text += "\t+\tA";
  return Text + "\t>\t0";
}

TkvFilterBlock Compile(const std::string& Text) {
  const TkvFilterResult Result = kvCompileFilter(Text, Fields);
  EXPECT_EQ(Result.Error, TkvFilterError::None) << Text;
  return Result.Block;
}

TEST(KvFilterCompiler, WritesTheEngineBlockByteForByte) {
  // One comparison of a field with a quoted text: the field goes to the last slot, the constant
  // before it, the operator to slot 0; names and values in the pool in that order.
  const TkvFilterBlock Expected = {
      0x01, 0x00, 0x3f, 0x00, 0x03, 0x00, 0x0a, 0x00, 0x34, 0x00,                          // header
      0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x1c, 0x00, 0x0e, 0x00, 0x00, 0x00,  // =
      0x05, 0x00, 0x00, 0x00, 0x0e, 0x00, 0x00, 0x00, 0x01, 0x00, 0x06, 0x00, 0x05, 0x00,  // "Jones"
      0x04, 0x00, 0x00, 0x00, 0x0d, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,  // Name
      'N',  'a',  'm',  'e',  0x00, 'J',  'o',  'n',  'e',  's',  0x00,
  };
  EXPECT_EQ(Compile("Name = \"Jones\""), Expected);

  // Two comparisons under AND: 7 nodes, the AND at offset 0 with its sides at 56 and 14; the
  // fields numbered in the order they are written.
  const TkvFilterBlock Both = Compile("A = 1 AND B = 2");
  ASSERT_EQ(Both.size(), 120u);
  EXPECT_EQ(U16(Both, 4), 7);
  const TSlot And = SlotAt(Both, 0);
  EXPECT_EQ(And.Class, 2u);
  EXPECT_EQ(And.Code, 10u);
  EXPECT_EQ(And.A, 56);
  EXPECT_EQ(And.B, 14);
  const TSlot FieldA = SlotAt(Both, 84), FieldB = SlotAt(Both, 42);
  EXPECT_EQ(FieldA.Class, 4u);
  EXPECT_EQ(FieldA.A, 1) << "A is written first";
  EXPECT_EQ(FieldB.A, 2);
  const TSlot One = SlotAt(Both, 70);
  EXPECT_EQ(One.Class, 5u);
  EXPECT_EQ(One.A, fltInteger);
  EXPECT_EQ(ConstantBytes(Both, One), BytesOf<int32_t>(1));
}

struct TConstantCase {
  const char* Name;
  std::string Text;
  uint16_t LiteralType;
  std::vector<uint8_t> Bytes;
};

TEST(KvFilterCompiler, ConstantsTakeTheTypeOfTheirField) {
  TEngineBcd Bcd;
  ASSERT_EQ(EngineFloatToBcd(12.5, 32, 2, Bcd), engOK);
  const TDateTime Day = EncodeDate(2003, 9, 25);
  const TDateTime Moment = Day + EncodeTime(13, 5, 9, 0);
  const TConstantCase Cases[] = {
      {"integer", "Amount > 10", fltInteger, BytesOf<int32_t>(10)},
      {"quoted text loses its quotes", "Name = \"Smith \"", fltString, {'S', 'm', 'i', 't', 'h', ' ', 0}},
      {"unquoted text loses trailing blanks", "Name = Smith   ", fltString, {'S', 'm', 'i', 't', 'h', 0}},
      {"float", "Price >= 2.5", fltFloat, BytesOf<double>(2.5)},
      {"Boolean T", "Active = True", fltBoolean, BytesOf<int16_t>(-1)},
      {"Boolean t", "Active = \"t\"", fltBoolean, BytesOf<int16_t>(-1)},
      {"Boolean other", "Active = Yes", fltBoolean, BytesOf<int16_t>(0)},
      {"date: day number", "Born = \"" + DateToStr(Day) + "\"", fltDate,
       BytesOf<int32_t>(DateTimeToTimeStamp(Day).Date)},
      {"date-time without a blank reads as a date", "At < \"" + DateToStr(Day) + "\"", fltDateTime,
       BytesOf<double>(TimeStampToMSecs(DateTimeToTimeStamp(Day)))},
      {"date-time", "At = \"" + DateTimeToStr(Moment) + "\"", fltDateTime,
       BytesOf<double>(TimeStampToMSecs(DateTimeToTimeStamp(Moment)))},
      {"time: milliseconds", "Start = \"13:05:09\"", fltTime, BytesOf<int32_t>(47109000)},
      {"BCD with the field's decimals", "Cost = 12.5", fltBCD, BytesOf(Bcd)},
      {"small integer", "Small = -3", fltSmallint, BytesOf<int16_t>(-3)},
      // Its low 16 bits would be another number, which records holding 1 would equal.
      {"a number no small integer holds is written whole", "Small = 65537", fltInteger,
       BytesOf<int32_t>(65537)},
      // Types without a literal of their own compare as text, which the engine reads by value.
      {"large integer as text", "Big = 5", fltString, {'5', 0}},
  };
  for (const TConstantCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const TkvFilterBlock Block = Compile(Case.Text);
    ASSERT_FALSE(Block.empty());
    ASSERT_EQ(U16(Block, 4), 3);
    const TSlot Constant = SlotAt(Block, 14);
    EXPECT_EQ(Constant.Class, 5u);
    EXPECT_EQ(Constant.A, Case.LiteralType);
    EXPECT_EQ(Constant.B, Case.Bytes.size());
    EXPECT_EQ(ConstantBytes(Block, Constant), Case.Bytes);
  }
}

struct TFailureCase {
  const char* Name;
  std::string Text;
  TkvFilterError Error;
  const char* FieldName;
};

TEST(KvFilterCompiler, GivesNoFilterRatherThanAWrongOne) {
  const TFailureCase Cases[] = {
      {"a constant on the left", "1 = Amount", TkvFilterError::FieldNotFound, "1"},
      {"a name runs over * and blanks", "Price * 2 > 10", TkvFilterError::FieldNotFound, "Price * 2"},
      {"missing )", "(A = 1", TkvFilterError::Syntax, ""},
      {"unclosed quote", "Name = \"Jo", TkvFilterError::Syntax, ""},
      {"empty text", "", TkvFilterError::Syntax, ""},
      // Relations outside the six used to compile into a block holding the field alone.
      {"==", "A == 1", TkvFilterError::Syntax, ""},
      {"=<", "A =< 1", TkvFilterError::Syntax, ""},
      {"><", "A >< 1", TkvFilterError::Syntax, ""},
      // Text left over was ignored: the filter would have meant something else.
      {"trailing text", "Amount > 10 junk", TkvFilterError::Syntax, ""},
      {"a character no token starts with", "Amount > 10 & B = 1", TkvFilterError::Syntax, ""},
      {"a thousands separator", "Price > 40,000", TkvFilterError::Syntax, ""},
      {"a semicolon", "Amount > 10 ;", TkvFilterError::Syntax, ""},
      {"a bar for OR", "Amount > 10 | Amount < 2", TkvFilterError::Syntax, ""},
      {"constant that swallows AND", "Name = Jones AND City = X", TkvFilterError::Syntax, ""},
      {"quoted number for a number", "Amount > \"10\"", TkvFilterError::Conversion, ""},
      {"no number", "Price = abc", TkvFilterError::Conversion, ""},
      {"no date", "Born = \"someday\"", TkvFilterError::Conversion, ""},
      {"text beyond 255 bytes", "Name = \"" + std::string(256, 'x') + "\"", TkvFilterError::TooLarge, ""},
      {"pool beyond 1000 bytes",
       [] {
         std::string Text = "Name = \"" + std::string(200, 'a') + "\"";
         for (int Index = 0; Index < 5; ++Index) Text += " OR Name = \"" + std::string(200, 'b') + "\"";
         return Text;
       }(),
       TkvFilterError::TooLarge, ""},
      {"nesting beyond what is read", std::string(5000, '(') + "A = 1" + std::string(5000, ')'),
       TkvFilterError::Syntax, ""},
      {"operands of AND are conditions", "(A = 1) AND (Junk)", TkvFilterError::FieldNotFound, "Junk"},
      // Without parentheses a chain of operators nests as deep as it is long; the engine reads no
      // block deeper than its limit, so such a text must not compile into one.
      {"a chain deeper than a block holds", ChainOf(FilterBlockMaxDepth + 40), TkvFilterError::Syntax, ""},
  };
  for (const TFailureCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const TkvFilterResult Result = kvCompileFilter(Case.Text, Fields);
    EXPECT_EQ(Result.Error, Case.Error);
    EXPECT_EQ(Result.FieldName, Case.FieldName);
    EXPECT_TRUE(Result.Block.empty());
  }
}

TEST(KvFilterCompiler, AChainAsDeepAsTheEngineReadsCompilesAndIsRead) {
  const TkvFilterBlock Block = Compile(ChainOf(FilterBlockMaxDepth));
  ASSERT_FALSE(Block.empty());
  std::vector<TEngineColumn> Columns;
  for (const TkvFilterField& Field : Fields) Columns.push_back({Field.Name, Field.DataType, Field.Size});
  std::unique_ptr<TFilterExpression> Expression;
  EXPECT_EQ(TFilterExpression::Decode(Block.data(), Block.size(), Columns, Expression), engOK);
}

TEST(KvFilterCompiler, OperatorsBindAsReadersExpect) {
  // AND before OR: the root is the OR.
  EXPECT_EQ(SlotAt(Compile("A = 1 OR B = 2 AND C = 3"), 0).Code, static_cast<uint32_t>(fopOr));
  EXPECT_EQ(SlotAt(Compile("A = 1 AND B = 2 OR C = 3"), 0).Code, static_cast<uint32_t>(fopOr));
  // "/" associates to the left: (A / B) / 4, whose left side is the first division.
  const TkvFilterBlock Division = Compile("(A)/(B)/(4) > 1");
  const TSlot Greater = SlotAt(Division, 0);
  const TSlot Outer = SlotAt(Division, Greater.A);
  ASSERT_EQ(Outer.Code, static_cast<uint32_t>(fopDivide));
  EXPECT_EQ(SlotAt(Division, Outer.A).Code, static_cast<uint32_t>(fopDivide));
  EXPECT_EQ(SlotAt(Division, Outer.B).Class, 5u) << "the 4 is a constant of A's type";
  // A name on the right that is a field is a field; a constant right of an expression takes the
  // type of the field that leads it.
  EXPECT_EQ(SlotAt(Compile("A = B"), 14).Class, 4u);
  const TkvFilterBlock Product = Compile("(Price)*(2) > 10");
  EXPECT_EQ(SlotAt(Product, 14).A, fltFloat);
}

// ---- back to records ------------------------------------------------------------------------------

struct TFilterCase {
  const char* Name;
  std::string Text;
  std::vector<int> Ids;
};

using TKvFilterTest = TDataSetTest;

TEST_P(TKvFilterTest, FilterTextsKeepTheMatchingRecords) {
  CreatePeople();
  const TFilterCase Cases[] = {
      {"quoted text, with case", "City = \"Oslo\"", {1, 3, 5}},
      {"unquoted text", "City = Oslo", {1, 3, 5}},
      {"texts compare with case", "Name <> \"smith\"", {2, 3, 4, 5, 6, 7}},
      {"a name beyond ASCII", "Name = Émile", {6}},
      {"integer", "Age > 30", {1, 3, 4, 6}},
      {"AND", "Age > 30 AND City = \"Oslo\"", {1, 3}},
      {"AND binds tighter than OR", "City = \"Paris\" OR Age < 20 AND City = \"Bergen\"", {6, 7}},
      {"parentheses", "(City = \"Paris\" OR Age < 20) AND City = \"Bergen\"", {7}},
      {"arithmetic", "(Age)*(2) <= 50", {2, 5, 7}},
      {"addition", "(Age)+(1) = 41", {1}},
      {"float", "Salary >= 40000", {1, 4}},
      {"a negative fraction", "Salary > -1.5", {1, 2, 3, 4, 5, 6, 7}},
      {"a negative number before AND", "Age > -5 AND City = \"Oslo\"", {1, 3, 5}},
      {"Boolean", "Active = True", {1, 3, 5, 7}},
      {"Boolean false", "Active = F", {2, 4, 6}},
      // A date holds "/": unquoted it would read as a number and a name.
      {"date", "Born = \"" + DateToStr(EncodeDate(1984, 1, 2)) + "\"", {1}},
      {"a field on the right", "Age < Salary", {1, 2, 3, 4, 5, 6, 7}},
      {"lines joined", "Age = 25 OR Age = 19", {2, 5, 7}},
  };
  TOwned<TkvTable> Table = MakeKvTable();
  Table->Open();
  for (const TFilterCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Table->SetkvFilter(Lines({Case.Text}).get());
    EXPECT_EQ(Ids(*Table), Case.Ids);
    EXPECT_TRUE(Messages.Texts.empty());
  }
  // Lines are joined by AND whatever they hold: the OR of the first stays inside it.
  Table->SetkvFilter(Lines({"City = \"Oslo\" OR City = \"Paris\"", "Age > 30"}).get());
  EXPECT_EQ(Ids(*Table), (std::vector<int>{1, 3, 6}));
  Table->SetkvFilter(Lines({}).get());
  EXPECT_EQ(Ids(*Table).size(), People.size()) << "the empty text removes the filter";
}

// A word constant travels as its low 16 bits, the same bits a negative small integer has: read
// as signed, 40000 became -25536 and every comparison above 32767 went the wrong way.
TEST_P(TKvFilterTest, AWordFieldComparesAboveTheSignedRange) {
  {
    TOwned<TTable> Create = MakeTable("Words");
    Create->FieldDefs()->Add("ID", ftAutoInc, 0, false);
    Create->FieldDefs()->Add("W", ftWord, 0, false);
    Create->CreateTable();
    Create->Open();
    for (int Word : {10, 40000, 65535}) {
      Create->Append();
      Create->FieldByName("W")->SetAsInteger(Word);
      Create->Post();
    }
  }
  TOwned<TkvTable> Table = MakeKvTable("Words");
  Table->Open();
  // PostgreSQL has no unsigned 16-bit type and gives the column back as an integer; the records
  // found must be the same.
  if (GetParam() == TBackend::SQLite) {
    ASSERT_EQ(Table->FieldByName("W")->DataType(), ftWord);
  }
  const TFilterCase Cases[] = {
      {"equal above the signed range", "W = 40000", {2}},
      {"less than", "W < 40000", {1}},
      {"from the first unsigned-only value", "W >= 32768", {2, 3}},
      {"the largest word", "W = 65535", {3}},
      {"small values as before", "W > 100", {2, 3}},
      // Numbers no word can hold are compared as they are, not by their low 16 bits.
      {"every word is above minus one", "W > -1", {1, 2, 3}},
      {"no word is minus one", "W = -1", {}},
      {"no word is past the largest", "W = 70000", {}},
  };
  for (const TFilterCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Table->SetkvFilter(Lines({Case.Text}).get());
    EXPECT_EQ(Ids(*Table), Case.Ids);
    EXPECT_TRUE(Messages.Texts.empty());
  }
}

// A small-integer constant travelled as its low 16 bits whatever its size: 40000 became -25536,
// so "S < 40000" kept only the values below -25536 and "S = 40000" found -25536.
TEST_P(TKvFilterTest, ASmallIntegerFieldComparesNumbersItCannotHold) {
  {
    TOwned<TTable> Create = MakeTable("Smalls");
    Create->FieldDefs()->Add("ID", ftAutoInc, 0, false);
    Create->FieldDefs()->Add("S", ftSmallint, 0, false);
    Create->CreateTable();
    Create->Open();
    for (int Small : {-25536, -3, 100, 32767}) {
      Create->Append();
      Create->FieldByName("S")->SetAsInteger(Small);
      Create->Post();
    }
  }
  TOwned<TkvTable> Table = MakeKvTable("Smalls");
  Table->Open();
  ASSERT_EQ(Table->FieldByName("S")->DataType(), ftSmallint);
  const TFilterCase Cases[] = {
      {"every small integer is below", "S < 40000", {1, 2, 3, 4}},
      {"none is above", "S > 40000", {}},
      {"none equals", "S = 40000", {}},
      {"every one is above", "S > -40000", {1, 2, 3, 4}},
      {"values it holds as before", "S >= -3", {2, 3, 4}},
      {"the smallest", "S = -25536", {1}},
  };
  for (const TFilterCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Table->SetkvFilter(Lines({Case.Text}).get());
    EXPECT_EQ(Ids(*Table), Case.Ids);
    EXPECT_TRUE(Messages.Texts.empty());
  }
}

TEST_P(TKvFilterTest, AFilterThatDoesNotCompileFiltersNothing) {
  CreatePeople();
  TOwned<TkvTable> Table = MakeKvTable();
  Table->Open();
  Table->SetkvFilter(Lines({"City = \"Oslo\""}).get());
  ASSERT_EQ(Ids(*Table), (std::vector<int>{1, 3, 5}));
  // The filter in force goes too: nothing keeps working under a handle nobody holds.
  Table->SetkvFilter(Lines({"Age > \"30\""}).get());
  EXPECT_EQ(Messages.Texts, std::vector<std::string>{"Fail to set filter"});
  EXPECT_EQ(Ids(*Table).size(), People.size());
  Messages.Texts.clear();
  Table->SetkvFilter(Lines({"Nope = 1"}).get());
  EXPECT_EQ(Messages.Texts,
            (std::vector<std::string>{"Nope\rField not found in Table. ", "Fail to set filter"}));

  // A stored filter that does not compile no longer keeps the table from opening.
  Table->Close();
  Messages.Texts.clear();
  Table->SetkvFilter(Lines({"Age > \"30\""}).get());
  Table->Open();
  EXPECT_TRUE(Table->Active());
  EXPECT_TRUE(Messages.Texts.empty()) << "at open the result is not shown";
  EXPECT_EQ(Ids(*Table).size(), People.size());
}

// A filter set while a record is edited used to read the records again under the open edit: the
// typed value was gone and the next Post wrote into whichever record the table then stood on.
TEST_P(TKvFilterTest, AFilterSetDuringAnEditPostsTheEditFirst) {
  CreatePeople();
  TOwned<TkvTable> Table = MakeKvTable();
  Table->Open();
  auto AgeOf = [&](int Id) {
    TOwned<TTable> Check = MakeTable("People");
    Check->Open();
    EXPECT_TRUE(Check->Locate("ID", TFieldValue(Id), {}));
    return Check->FieldByName("Age")->AsInteger();
  };
  const int SecondAge = AgeOf(2);
  const std::function<void()> Filters[] = {
      [&] { Table->SetkvFilter(Lines({"City = \"Bergen\""}).get()); },
      [&] {
        Table->SetOnFilter(TkvTableFilterEvent([](TDataSet* DataSet, bool& Accept) {
          Accept = DataSet->FieldByName("City")->AsString() == "Bergen";
        }));
      },
  };
  int Typed = 90;
  for (const std::function<void()>& SetFilter : Filters) {
    Table->SetkvFilter(Lines({}).get());
    Table->SetOnFilter(nullptr);
    Table->First();
    ASSERT_EQ(CurrentId(*Table), 1);
    Table->Edit();
    Table->FieldByName("Age")->SetAsInteger(++Typed);
    SetFilter();
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(AgeOf(1), Typed) << "the edit is kept";
    EXPECT_EQ(AgeOf(2), SecondAge) << "and written into no other record";
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, TKvFilterTest, ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL),
                         BackendName);

}  // namespace
