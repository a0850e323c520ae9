#pragma once
// Incremental search of a table by its index (what the lookup combo runs while the user types),
// switching a table's index near its current record, and the two engine routines of the
// query-by-example data set: the folder behind a database alias and keeping a query's result as
// a named answer table.

#include <memory>
#include <string>

#include "platform/db/dbtypes.h"

class TDataSet;
class TEngineCursor;
class TField;
class TIndexDef;
class TTable;

// Whether Text suits a field type: integers (an optional "-" before digits), floats (the locale's
// decimal separator), dates, times and date-times; the empty text passes the number tests. Every
// other type takes any text.
bool kvIsTextValidForType(TFieldType FieldType, const std::string& Text);
bool kvIsTextValidForField(TField* Field, const std::string& Text);
// False for no field; an empty Text only for fields outside the number, date and time types.
bool kvIsValidSearchText(TField* Field, const std::string& Text);
bool kvIsNumericFieldType(TFieldType FieldType);

// Moves the table to the first record whose index field KeyIndex (0 to 3; the earlier index
// fields keep the current record's values) begins with Text: by narrowing it to a range
// (NarrowSearch), by a range on a server's database (SyncSQLByRange), by a partial-key Locate or
// by the nearest key. Whether the record reached matches; False without moving for a text that
// does not suit the key's type.
bool kvSearchTableByIndex(TDataSet* Table, const std::string& Text, int KeyIndex);
// Makes IndexDef the table's index; on a server's database (with SyncSQLByRange) the table is
// opened again on it, ranged from the current record's key.
void kvSwitchIndexKeepRecord(TTable* Table, TIndexDef* IndexDef);

// The folder of a database alias (the "path" entry of its configuration list); empty when the
// alias is unknown or has none.
void GetAliasPath(const std::string& Alias, std::string& Path);
// Keeps the result of a query's cursor as the table AnswerTable (":Alias:file" names a file in
// the alias's folder). False, with a message, when the name or the engine fails.
bool kvSaveAnswerTable(TDataSet* DataSet, TEngineCursor* Cursor, const std::string& AnswerTable);
