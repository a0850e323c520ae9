#pragma once
// Installing filters on a data set's engine cursor: the compiled filter text of a table, and the
// callback filters through which the library's data sets run their OnFilter events. A data set
// keeps the engine's handle of each filter it installed (0 for none) and hands it to these
// routines, which drop the previous filter before they add another.

#include <string>

#include "platform/db/engine/enginecursor.h"

class TDBDataSet;
class TTable;

// Compiles Text for Table and makes it the table's engine filter (an empty Text removes it).
//   - A closed table that is not being opened (Opening) keeps no filter: FilterHandle is cleared
//     and the result is True.
//   - A table of the engine's own kinds: a text that does not compile, or that the engine
//     refuses, leaves the table without a filter and gives False; otherwise the filter is added
//     and activated. An open table then shows its records again under the new filter.
//   - A table of an Xbase driver passes the text to the driver's own query routine. No such
//     driver is part of this engine, so a filter text for one is refused (False); an empty text
//     switches every engine filter of the cursor off.
bool ApplyFilterText(const std::string& Text, TTable* Table, TEngineFilterHandle& FilterHandle, bool Opening);

// Reads an open data set's records again around the record it stands on after its filter
// changed, and marks the start or the end of the data when that record is the first or the last
// one the filter passes (a plain re-read marks neither).
void ShowFilteredRecords(TDBDataSet* DataSet);

// Deactivates and drops the filter of FilterHandle on the data set's cursor and clears the handle.
void DropFilter(TDBDataSet* DataSet, TEngineFilterHandle& FilterHandle);

// Drops the present callback filter; with a Routine, adds one that the engine calls for every
// record (client data: the data set) and activates it. False when the data set has no cursor or
// the engine refuses the filter (FilterHandle is then cleared). An open data set shows its records
// again either way.
bool ApplyFilterCallback(TEngineFilterCallback Routine, TDBDataSet* DataSet,
                         TEngineFilterHandle& FilterHandle);
