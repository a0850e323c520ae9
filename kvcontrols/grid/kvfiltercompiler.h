#pragma once
// The filter compiler: a table's filter text ("Amount > 100 AND Name = "Smith"") turned into the
// engine's filter-expression block (layout in platform/db/engine/filterblock.h), so that the
// engine itself skips the records that do not match.
//
// The text is read by a small recursive-descent parser into a tree on a node stack, and the tree
// is written out in post-order: each node into its 14-byte slot, filled from the last slot
// backwards so that the root lands in slot 0, field names and constant values appended to the
// literal pool in the same order.
//
// Grammar (operators of one line bind alike and associate to the left; AND binds tighter than OR,
// as a reader of "A = 1 OR B = 2 AND C = 3" expects):
//   L := C { OR C }          C := R { AND R }
//   R := E [ relation E ]    relation: =  <>  <  >  <=  >=
//   E := T { (+|-) T }       T := P { (*|/) P }
//   P := "(" L ")" | operand
// An operand is a name, a number or a double-quoted string. A name runs over blanks and over the
// characters + - * /, so "Price * 2" is one name and "(Price)*(2)" a product; AND and OR are words
// only right after a complete relation. The whole text must be read: an operator outside the six
// relations ("==", "=<") or text left over gives no filter rather than a filter on something
// else.
//
// The operand on the left of an operator must be a field of the table; one on the right that
// names a field is a field too, any other is a constant written as the type of the field that
// leads its left side (the field types map to the block's literal types; a field type without a
// literal type of its own takes its constant as text, which the engine compares by value). A
// constant that does not convert to that type, a constant text longer than 255 bytes, and a text
// whose names and constants do not fit the 1000-byte literal pool all give no filter.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/dbtypes.h"

class TDataSet;

// A field the filter may name: its name, type and size (decimals of a BCD field).
struct TkvFilterField {
  std::string Name;
  TFieldType DataType = ftUnknown;
  int32_t Size = 0;
};

using TkvFilterBlock = std::vector<uint8_t>;

enum class TkvFilterError {
  None,
  // The text does not parse (a missing ")", an unclosed quote, an unknown operator, text left
  // over, nesting or length beyond what a block holds).
  Syntax,
  // An operand that must be a field is none; FieldName says which.
  FieldNotFound,
  // A constant does not convert to its field's type.
  Conversion,
  // The names and constants do not fit the literal pool, or a constant text exceeds 255 bytes.
  TooLarge,
};

struct TkvFilterResult {
  // Empty unless Error is None.
  TkvFilterBlock Block;
  TkvFilterError Error = TkvFilterError::None;
  std::string FieldName;
};

// The bytes the literal pool may hold.
inline constexpr size_t kvFilterPoolSize = 1000;

// Compiles Text for a table with Fields (names compared with a-z folded). No window is shown.
TkvFilterResult kvCompileFilter(const std::string& Text, const std::vector<TkvFilterField>& Fields);

// The data fields of a data set, as the compiler sees them.
std::vector<TkvFilterField> kvFilterFieldsOf(TDataSet* Table);

// The library's compilation for a table: the block, or an empty block (no filter) when the text
// does not compile. A missing field is reported first with a warning box naming it.
TkvFilterBlock CompileFilterText(const std::string& Text, TDataSet* Table);
