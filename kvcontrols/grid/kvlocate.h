#pragma once
// The locate engine: moves a data set to the first (or the next) record whose value in one field
// matches a search text, exactly, at its start or anywhere, with or without case.
//
// On a table whose current index leads with the field it searches the index (FindKey,
// FindNearest). Otherwise it reads the records one by one: through the engine cursor for the
// fields the engine stores, so that the data set neither moves nor repaints its controls until a
// match is found (the engine may test the rows in place), and by moving the data set, with its
// controls disabled, for calculated and lookup fields. A failed search leaves the data set on the
// record where it started.
//
// Without case both texts are compared after the fixed Unicode upper-casing. An exact search on a
// float field compares numbers ("2.50" finds 2.5). Values are compared as the texts the engine's
// values give (FieldValueToText): a date-time compares by its date only.

#include <cstdint>
#include <string>

#include "platform/db/dbtypes.h"
#include "platform/db/fieldvalue.h"

class TDataSet;
class TField;

enum : uint8_t { kvMatchExact = 0, kvMatchStart = 1, kvMatchAnywhere = 2 };

bool kvLocateRecord(bool FromFirst, TDataSet* DataSet, const std::string& FieldName, const std::string& Value,
                    uint8_t MatchType, bool CaseSensitive, bool UseLocate);

// SearchText arrives upper-cased when not CaseSensitive; FieldText is upper-cased here then.
// Exact: equal texts; start: FieldText begins with SearchText; anywhere: contains it. An empty
// SearchText matches only an empty field, and only under exact. Other match types: False.
bool MatchText(const std::string& FieldText, const std::string& SearchText, uint8_t MatchType,
               bool CaseSensitive);
// The same on a memo field's text; rich text (RichText, or a text that begins like rich text) is
// compared as its plain text.
bool MatchMemoText(TField* Field, const std::string& SearchText, bool RichText, bool CaseSensitive,
                   uint8_t MatchType);

// The text of a stored value as the locate engine compares it, by the field's type: numbers in
// decimal (floats as FloatToStr writes them), Booleans "True"/"False", dates and date-times as
// the date, times as the time; a blank value and other types give the empty text.
std::string FieldValueToText(TFieldType DataType, const TFieldValue& Value);
// The same read from a field's slot of a raw engine record (platform/db/engine/rawrecord.h).
void FieldBufferToText(TField* Field, const uint8_t* Buffer, std::string& Text);

// For a table: whether the index definition named like IndexName lacks the case-insensitive
// option. False when none matches and for other data sets.
bool kvIndexIsCaseSensitive(TDataSet* DataSet);

// The current record when its field already equals Value (exactly when CaseSensitive, else with
// A-Z folded), otherwise the locate engine from the first record.
bool kvLocateFieldValue(TDataSet* DataSet, const std::string& Value, const std::string& FieldName,
                        uint8_t MatchType, bool CaseSensitive);
