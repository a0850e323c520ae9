#pragma once
// The engine's result codes and its exception. Engine calls that the library's data sets make
// directly (statements, filters, configuration lists) answer with a code, as a C-style engine
// does; the class-library layer above turns a non-zero code into EDBEngineError, which carries the
// code so that callers can tell "not found" from a real failure.
//
// The codes are the engine's own numbering. A few have fixed values because the library's code
// tests for them: 8712 (no such configuration entry), 10024 (table not found) and 10497 to 10499
// (the engine needs a password).

#include <string>

#include "platform/rtl/exceptions.h"

enum TEngineResult : int {
  engOK = 0,
  // Lists and cursors.
  engBeginOfFile = 8705,
  engEndOfFile = 8706,
  engEndOfList = 8707,
  engRecordNotFound = 8710,
  engNoSuchEntry = 8712,
  // Tables, files and connections.
  engTableNotFound = 10024,
  engNotADatabase = 10025,
  engFileCorrupt = 10026,
  engFileLocked = 10027,
  engReadOnlyFile = 10028,
  engDiskFull = 10029,
  engIOError = 10030,
  engCannotConnect = 10031,
  engConnectionLost = 10032,
  engUnknownFieldType = 10033,
  engNoRowIdentity = 10034,
  engTableExists = 10035,
  engFieldNotFound = 10036,
  engIndexNotFound = 10037,
  engKeyViolation = 10038,
  engConstraintFailed = 10039,
  engReadOnlyCursor = 10040,
  // Passwords.
  engPasswordRequired = 10497,
  engPasswordInvalid = 10498,
  engPasswordNeeded = 10499,
  // Statements.
  engPrepareFailed = 12545,
  engExecuteFailed = 12546,
  engNotSupported = 12547,
  engInvalidHandle = 12548,
  engInvalidParameter = 12549,
  engQueryLanguageUnknown = 12550,
  // Filters.
  engFilterRefused = 13057,
  engInvalidFilter = 13058,
  engInvalidOption = 13059,
};

// A failure the engine reports. Message is the engine's text (with the provider's own detail
// after a line end where it has one).
class EDBEngineError : public EDatabaseError {
 public:
  EDBEngineError(int ErrorCode, const std::string& Message)
      : EDatabaseError(Message), FErrorCode(ErrorCode) {}
  const char* ClassName() const override { return "EDBEngineError"; }
  int ErrorCode() const { return FErrorCode; }

 private:
  int FErrorCode;
};

// The engine's fixed text for a code ("Table does not exist.").
std::string EngineErrorText(int ErrorCode);
// Raises EDBEngineError with the code's text, followed by Detail on a line of its own when given.
[[noreturn]] void EngineError(int ErrorCode, const std::string& Detail = std::string());
// Raises for a non-zero code; returns otherwise.
void EngineCheck(int ErrorCode);
