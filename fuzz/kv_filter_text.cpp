// Arbitrary text as a table's filter text. The compiler must end with a block or one of its
// errors, never write past the literal pool; a block must be what the engine reads (its header
// telling its own size) and must evaluate on rows of every kind, blanks included.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kvcontrols/grid/kvfiltercompiler.h"
#include "platform/db/engine/engineerror.h"
#include "platform/db/engine/filterblock.h"
#include "platform/rtl/assertion.h"

namespace {

// Eleven fields, one of each kind the filter can name. The list is static, so every input compiles
// against the same names in the same order.
const std::vector<TkvFilterField>& Fields() {
  static const std::vector<TkvFilterField> List = {
      {"Name", ftString, 20}, {"Age", ftInteger}, {"Born", ftDate},      {"Salary", ftFloat},
      {"Active", ftBoolean},  {"At", ftDateTime}, {"Small", ftSmallint}, {"Notes", ftMemo},
      {"Price", ftBCD, 2},    {"Start", ftTime},  {"Big", ftLargeint},
  };
  return List;
}

// Each field's name, type and size, in the same order, so the decoder reads the column numbers the
// compiler wrote.
std::vector<TEngineColumn> Columns() {
  std::vector<TEngineColumn> Result;
  for (const TkvFilterField& Field : Fields()) Result.push_back({Field.Name, Field.DataType, Field.Size});
  return Result;
}

// Three rows: one with ordinary values, a blank row of eleven empty values, and one of edge values
// such as empty strings, zero, negative zero and 32767.
std::vector<TEngineRow> Rows() {
  return {
      {TFieldValue("Smith"), TFieldValue(40), TFieldValue(30000.0), TFieldValue(1.5), TFieldValue(true),
       TFieldValue(45000.25), TFieldValue(-3), TFieldValue("memo"), TFieldValue(12.5), TFieldValue(0.5),
       TFieldValue(int64_t{1} << 40)},
      TEngineRow(11),
      {TFieldValue(""), TFieldValue(0), TFieldValue(-700000.0), TFieldValue(-0.0), TFieldValue(false),
       TFieldValue(3e6), TFieldValue(32767), TFieldValue(""), TFieldValue(0.0), TFieldValue(0.99999),
       TFieldValue(0)},
  };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static const std::vector<TEngineColumn> EngineColumns = Columns();
  static const std::vector<TEngineRow> Samples = Rows();
  const std::string Text(reinterpret_cast<const char*>(Data), Size);
  const TkvFilterResult Result = kvCompileFilter(Text, Fields());
  // A refused text must leave no block behind.
  if (Result.Error != TkvFilterError::None) {
    KORCAM_ASSERT(Result.Block.empty());
    return 0;
  }
  const TkvFilterBlock& Block = Result.Block;
  // The header is ten bytes. The field at offset 2 gives the total size, offset 4 the entry count
  // and offset 8 where the literals start.
  KORCAM_ASSERT(Block.size() >= 10);
  uint16_t Total = 0, Count = 0, LiteralStart = 0;
  std::memcpy(&Total, Block.data() + 2, 2);
  std::memcpy(&Count, Block.data() + 4, 2);
  std::memcpy(&LiteralStart, Block.data() + 8, 2);
  KORCAM_ASSERT(Total == Block.size());
  // The entries are 14 bytes each and follow the header. For example, 3 entries put the literals
  // at 10 + 42 = 52.
  KORCAM_ASSERT(LiteralStart == 10 + 14 * static_cast<size_t>(Count));
  KORCAM_ASSERT(Block.size() - LiteralStart <= kvFilterPoolSize);
  std::unique_ptr<TFilterExpression> Expression;
  const auto Decoded = TFilterExpression::Decode(Block.data(), Block.size(), EngineColumns, Expression);
  KORCAM_ASSERT(Decoded == engOK);
  // The answers are ignored; evaluating each row only has to finish.
  for (const TEngineRow& Row : Samples) Expression->Accepts(Row);
  return 0;
}
