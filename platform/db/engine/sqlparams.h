#pragma once
// Named parameters in SQL text: ":Name" outside quotes and comments (a "::" cast and a ":" inside
// a word are left alone). Quotes are '...', "...", `...`, a name in [...] (not an array's or a
// subscript's brackets) and dollar-quoted texts. The engine rewrites them into a provider's
// positional placeholders.

#include <functional>
#include <string>
#include <vector>

struct TSqlParamText {
  // The text with each parameter replaced by Placeholder(n), n counting from 0 in text order.
  std::string Sql;
  // The parameter names in text order (a name used twice appears twice).
  std::vector<std::string> Names;
};

TSqlParamText ParseSqlParams(const std::string& Sql, const std::function<std::string(int)>& Placeholder);
// Whether the text holds Word (ASCII case ignored) as a whole word outside quotes and comments.
bool SqlHasWord(const std::string& Sql, const std::string& Word);
// Whether the text names Name (ASCII case ignored): as a whole word outside quotes and comments,
// or as a name in double quotes, backquotes or brackets. A table read by a statement is named
// there (a qualified name ends with it), but so may be a column or an alias of that name.
bool SqlHasName(const std::string& Sql, const std::string& Name);
// A column named in SQL text: Qualifier (a table name or an alias; empty when not given) and Name,
// unquoted. A column an INSERT writes is Inserted, without a qualifier (it belongs to the table
// the statement writes); when the statement lists no columns, Name is empty and Position gives
// the value's place in the row, which is the table's column of that number.
struct TSqlColumnRef {
  std::string Qualifier;
  std::string Name;
  bool Inserted = false;
  int Position = -1;
  bool Empty() const { return Name.empty() && Position < 0; }
};
// For each of Count positional parameters written "?N" or "$N" (N from 1), the column it is
// compared with or written into: "column op ?N" or "?N op column" (op one of = == <> != < <= >
// >=, so also "SET column = ?N"), "column [NOT] BETWEEN ?N AND x", "column [NOT] BETWEEN x AND
// ?N", "column [NOT] IN (..., ?N, ...)", "SET (column, ...) = (..., ?N, ...)", and a value of
// "INSERT [OR x] INTO table [AS alias] [(column, ...)] VALUES (..., ?N, ...)[, (...)]" (or
// "REPLACE INTO"), or a result column "?N [[AS] alias]" of the SELECT such an INSERT takes its
// rows from (each part of a UNION, INTERSECT or EXCEPT); an INSERT may follow a "WITH" clause of
// common tables. Empty where the parameter is used any other way (inside a calculation, as a
// function's argument, beside an expression).
std::vector<TSqlColumnRef> SqlParamColumns(const std::string& Sql, size_t Count);
// The position just after the leading SELECT keyword (after blanks and comments), or npos.
size_t SqlSelectKeywordEnd(const std::string& Sql);
