// Arbitrary bytes as a filter-expression block handed to the engine: the decoder must accept a
// well-formed block or answer with an error code, never read outside the block or loop, and an
// accepted block must evaluate on rows of every kind (blanks included) without failing.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/db/engine/engineerror.h"
#include "platform/db/engine/filterblock.h"

namespace {

std::vector<TEngineColumn> Columns() {
  return {{"Name", ftString, 20},  {"Age", ftInteger}, {"Born", ftDate},      {"Salary", ftFloat},
          {"Active", ftBoolean},   {"At", ftDateTime}, {"Small", ftSmallint}, {"Notes", ftMemo},
          {"Price", ftBCD, 2, 32}, {"Time", ftTime}};
}

std::vector<TEngineRow> Rows() {
  return {
      {TFieldValue("Smith"), TFieldValue(40), TFieldValue(30000.0), TFieldValue(1.5), TFieldValue(true),
       TFieldValue(45000.25), TFieldValue(-3), TFieldValue("memo"), TFieldValue(12.5), TFieldValue(0.5)},
      TEngineRow(10),
      {TFieldValue(""), TFieldValue(0), TFieldValue(-700000.0), TFieldValue(-0.0), TFieldValue(false),
       TFieldValue(3e6), TFieldValue(32767), TFieldValue(""), TFieldValue(0.0), TFieldValue(0.99999)},
  };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static const std::vector<TEngineColumn> Fields = Columns();
  static const std::vector<TEngineRow> Samples = Rows();
  // The block in a buffer of exactly its size, so that any read past it is caught.
  const std::vector<uint8_t> Block(Data, Data + Size);
  std::unique_ptr<TFilterExpression> Expression;
  const int Status = TFilterExpression::Decode(Block.data(), Block.size(), Fields, Expression);
  if (Status != engOK) {
    if (Expression) __builtin_trap();
    if (Status != engInvalidFilter && Status != engFieldNotFound) __builtin_trap();
    return 0;
  }
  for (const TEngineRow& Row : Samples) {
    const bool First = Expression->Accepts(Row);
    if (Expression->Accepts(Row) != First) __builtin_trap();
  }
  return 0;
}
