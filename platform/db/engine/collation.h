#pragma once
// The engine's one order of values. Texts compare byte by byte (which is code-point order for
// UTF-8), or, without case, code point by code point after the fixed Unicode upper-casing of the
// run-time library; null comes before every value; numbers, dates and Booleans by value.
//
// The same comparison orders a table cursor's keys, finds keys and bounds ranges, evaluates
// filters, and is registered into SQLite as the collation "KVNOCASE" that case-insensitive
// indexes are declared with, so that what SQLite reads in index order and what the engine expects
// agree.

#include <cstddef>
#include <string_view>

#include "platform/db/fieldvalue.h"

inline constexpr const char* EngineNoCaseCollation = "KVNOCASE";

// < 0, 0 or > 0.
int EngineCompareText(std::string_view A, std::string_view B, bool CaseInsensitive);
int EngineCompareValues(const TFieldValue& A, const TFieldValue& B, bool CaseInsensitive);
// Compares the first Count values of two keys; Descending reverses the result.
int EngineCompareKeys(const TFieldValue* A, const TFieldValue* B, size_t Count, bool CaseInsensitive,
                      bool Descending);
// Whether Text begins with Prefix under the same comparison.
bool EngineTextStartsWith(std::string_view Text, std::string_view Prefix, bool CaseInsensitive);
