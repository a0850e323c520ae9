#pragma once
// Filter-expression blocks: the binary form in which a filter condition reaches the engine, and
// the engine's reading and evaluation of it.
//
// Block layout (little-endian): a 10-byte header (16-bit version 1, total size, node count n,
// node start 10, literal start 10 + 14n), n node slots of 14 bytes, then the literal pool.
// Offsets of nodes count from the node area, offsets of literals from the pool.
//   operator  uint32 class 2, uint32 code, uint16 left offset, uint16 right offset
//             codes: = 3, <> 4, > 5, < 6, >= 7, <= 8, AND 10, OR 11, + 16, - 17, * 18, / 19
//   field     uint32 class 4, uint32 13, uint16 field number, uint16 name offset (0-ended name)
//   constant  uint32 class 5, uint32 14, uint16 literal type, uint16 size, uint16 value offset
//             types: string 1 (0-ended), date 2 (int32 day number), Boolean 4 (int16, non-zero
//             true), small integer 5 (int16), integer 6 (int32), float 7 (double), BCD 8 (34 bytes,
//             TEngineBcd), time 10 (int32 ms), date and time 11 (double ms)
// The root is the node at offset 0. Fields are found by name (ASCII case ignored); their numbers
// in the block are not used.
//
// How a block compares (the engine's rules):
// - Texts compare byte by byte, with case. A text and a number compare as numbers when the text is
//   one, else as texts.
// - Dates, times and date-times compare as whole milliseconds of their time stamps.
// - A blank field equals only another blank or an empty text, and sorts before every value, so
//   "Amount < 10" keeps blank amounts and "Amount > 0" drops them.
// - Arithmetic works on numbers (dates as days); a blank operand, a text that is no number, or a
//   division by zero gives blank.
// - AND and OR take each side as a condition; a field or constant standing as a condition is
//   true when it is neither blank, 0, False nor an empty text.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/db/engine/enginetypes.h"

// The deepest node a block may hold (the root is at depth 0): deeper trees are refused before
// their reading can exhaust the stack, so whatever writes blocks keeps its trees within it.
constexpr int FilterBlockMaxDepth = 256;

class TFilterExpression {
 public:
  ~TFilterExpression();
  // Reads a block of Size bytes for a cursor with Columns. engOK, or engInvalidFilter for a
  // block that is malformed (bad header, offsets outside the block, cycles, an unknown operator
  // or literal type, nodes shared between places so that the tree they stand for is deeper than
  // FilterBlockMaxDepth or larger than a block could hold written out), or engFieldNotFound
  // naming no column of the cursor. A node shared by a few places (one field compared twice) is
  // read once.
  static int Decode(const uint8_t* Block, size_t Size, const std::vector<TEngineColumn>& Columns,
                    std::unique_ptr<TFilterExpression>& Expression);
  bool Accepts(const TEngineRow& Row) const;
  // The columns the block reads, in column order.
  const std::vector<int>& Columns() const { return FColumns; }

  struct TNode;

 private:
  TFilterExpression() = default;
  std::vector<std::unique_ptr<TNode>> FNodes;
  const TNode* FRoot = nullptr;
  std::vector<TFieldType> FTypes;
  std::vector<int> FColumns;
};

// Operator codes and literal types, for writers of blocks.
enum TFilterOperator : uint32_t {
  fopEqual = 3,
  fopNotEqual = 4,
  fopGreater = 5,
  fopLess = 6,
  fopGreaterOrEqual = 7,
  fopLessOrEqual = 8,
  fopAnd = 10,
  fopOr = 11,
  fopAdd = 16,
  fopSubtract = 17,
  fopMultiply = 18,
  fopDivide = 19,
};

enum TFilterLiteralType : uint16_t {
  fltString = 1,
  fltDate = 2,
  fltBoolean = 4,
  fltSmallint = 5,
  fltInteger = 6,
  fltFloat = 7,
  fltBCD = 8,
  fltTime = 10,
  fltDateTime = 11,
};
