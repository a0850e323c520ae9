#pragma once
// The engine's value encodings:
// - stored texts of dates and times ("2024-01-31", "13:05:09.250", "2024-01-31 13:05:09.250"),
//   which sort as they should and read the same in any other tool;
// - time stamps: a day number (0001-01-01 is day 1) and milliseconds since midnight, and the
//   millisecond count of a date and time that the filter blocks and raw records carry;
// - BCD numbers in 34 bytes (see TEngineBcd);
// - the database code page: texts are UTF-8 on both sides, so a conversion only keeps a text
//   inside a byte limit, cut on a character boundary;
// - the value of a column converted to the kind its field type keeps.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/db/dbtypes.h"
#include "platform/db/fieldvalue.h"
#include "platform/rtl/datetime_type.h"

// ----- Dates and times as stored text -----
std::string EngineDateText(TDateTime Value);
std::string EngineTimeText(TDateTime Value);
std::string EngineDateTimeText(TDateTime Value);
// Reads "YYYY-MM-DD", "HH:MM[:SS[.fff]]" or both separated by a blank or "T" (a trailing zone or
// more fraction digits are ignored). False for anything else. Used, when given, receives how many
// characters were read.
bool EngineScanDateTime(std::string_view Text, TDateTime& Value, size_t* Used = nullptr);
// A date or time given as text (a date-time parameter arrives as one) for a column of Column's
// type, in the form that column keeps: a DATE column the day, a TIME column the time of day, a
// DATETIME (or time stamp) column both, as engine text. The text is read in the engine's form or,
// failing that, as the program reads a typed one, in the locale's formats; for a column of dates
// it must hold a date, as a time alone names no day. A text that holds no such value raises the
// conversion error ("'12 Jan 2026' is not a valid date"); an empty one comes back as it is, as do
// other values and other columns' values. A column of times reads a time before a date.
TFieldValue EngineDateForColumn(const TFieldValue& Value, TFieldType Column);
// Whether Text holds a date (maybe with a time) or a time of hours and minutes in the locale's
// formats and is no engine text.
bool EngineIsLocaleDateTimeText(const std::string& Text);
// Whether Text is a time of day alone in the engine's form ("09:30", "09:30:00.5"), which names no
// day and is refused for a column of dates.
bool EngineIsTimeAloneText(const std::string& Text);
// Whether a database server might read Text as a date or a time in a form of its own: it is no
// engine text and holds a digit, or is one of the server's words for a day or a time ("today").
// Such a text given for a column of dates is read by EngineDateForColumn first.
bool EngineMayReadAsDateTime(const std::string& Text);

// ----- Time stamps -----
struct TEngineTimeStamp {
  int32_t Time = 0;  // milliseconds since midnight
  int32_t Date = 0;  // day number, 0001-01-01 = 1
};
TEngineTimeStamp DateTimeToTimeStamp(TDateTime Value);
TDateTime TimeStampToDateTime(const TEngineTimeStamp& Value);
double TimeStampToMSecs(const TEngineTimeStamp& Value);
TEngineTimeStamp MSecsToTimeStamp(double MSecs);

// ----- BCD -----
// Precision digits packed two to a byte, most significant first, of which the last Places are
// decimals; SignPlaces holds the sign in bit 7 and Places in bits 0 to 5.
struct TEngineBcd {
  uint8_t Precision = 0;
  uint8_t SignPlaces = 0;
  uint8_t Fraction[32] = {};
};
static_assert(sizeof(TEngineBcd) == 34);
// Rounds Value to Places decimals. engOK, or engInvalidParameter when Precision is not 1..64,
// Places exceeds Precision, the value is not finite, or its integer part needs more digits than
// Precision - Places.
int EngineFloatToBcd(double Value, int Precision, int Places, TEngineBcd& Bcd);
// engInvalidParameter for a block whose digits are not decimal or whose sizes are impossible.
int EngineBcdToFloat(const TEngineBcd& Bcd, double& Value);

// ----- Code page -----
// The text as the database keeps it, at most MaxBytes bytes, never cutting a character.
std::string EngineToDatabaseText(std::string_view Text, size_t MaxBytes);

// ----- Values -----
// A stored value as the kind the field type keeps: texts of numbers become numbers, texts of
// dates become TDateTime days, numbers of Boolean columns become Booleans. A value that does not
// convert becomes null.
TFieldValue EngineValueForType(const TFieldValue& Value, TFieldType DataType);
// Whether the type keeps its value as text (strings, memos and blobs).
bool EngineIsTextType(TFieldType DataType);
bool EngineIsBlobType(TFieldType DataType);
// Blobs of bytes, not of text (memos): stored and sent as bytes.
bool EngineIsBinaryType(TFieldType DataType);
