/*
 * Maps engine error codes to fixed English messages and raises them as EDBEngineError. EngineError
 * appends an optional detail to the code's text, and EngineCheck raises only for codes other than
 * engOK, giving callers a one-line check on status returns.
 */
#include "platform/db/engine/engineerror.h"

std::string EngineErrorText(int ErrorCode) {
  // Each known code has a fixed text; a code outside the list falls through to the default, so
  // code 9999 reads "Engine error 9999.".
  switch (ErrorCode) {
    case engOK:
      return "Operation succeeded.";
    case engEndOfList:
      return "At end of list.";
    case engNoSuchEntry:
      return "Configuration entry not found.";
    case engBeginOfFile:
      return "At beginning of table.";
    case engEndOfFile:
      return "At end of table.";
    case engRecordNotFound:
      return "Record not found.";
    case engTableNotFound:
      return "Table does not exist.";
    case engNotADatabase:
      return "File is not a database.";
    case engFileCorrupt:
      return "Database file is damaged.";
    case engFileLocked:
      return "Database file is locked by another user.";
    case engReadOnlyFile:
      return "Database file or folder is read-only.";
    case engDiskFull:
      return "Disk full: the change was not written.";
    case engIOError:
      return "Read or write error on the database file.";
    case engCannotConnect:
      return "Cannot connect to the database server.";
    case engConnectionLost:
      return "Connection to the database server was lost.";
    case engUnknownFieldType:
      return "Field type is not known to the engine.";
    case engNoRowIdentity:
      return "Table rows cannot be identified: the table cannot be opened for use.";
    case engTableExists:
      return "Table already exists.";
    case engFieldNotFound:
      return "Field not found.";
    case engIndexNotFound:
      return "Index does not exist.";
    case engKeyViolation:
      return "Key violation.";
    case engConstraintFailed:
      return "Record does not satisfy the table's constraints.";
    case engReadOnlyCursor:
      return "Cursor is read-only.";
    case engPasswordRequired:
    case engPasswordInvalid:
    // Three password codes share one text, so only the code carried by the exception tells them
    // apart.
    case engPasswordNeeded:
      return "A password is required.";
    case engPrepareFailed:
      return "Statement could not be prepared.";
    case engExecuteFailed:
      return "Statement failed.";
    case engNotSupported:
      return "Capability not supported.";
    case engInvalidHandle:
      return "Invalid handle.";
    case engInvalidParameter:
      return "Invalid parameter.";
    case engQueryLanguageUnknown:
      return "Query language is not supported.";
    case engFilterRefused:
      return "Filter cannot be used on this cursor.";
    case engInvalidFilter:
      return "Filter expression is not valid.";
    case engInvalidOption:
      return "Invalid option.";
    default:
      return "Engine error " + std::to_string(ErrorCode) + ".";
  }
}

void EngineError(int ErrorCode, const std::string& Detail) {
  std::string Message = EngineErrorText(ErrorCode);
  // An empty detail leaves the code's text alone; otherwise the detail follows it on a new line,
  // as in "Record not found." then the table detail.
  if (!Detail.empty()) Message += "\n" + Detail;
  // The exception carries the numeric code as well as the text, so callers can branch on the code
  // without parsing the message.
  throw EDBEngineError(ErrorCode, Message);
}

void EngineCheck(int ErrorCode) {
  // engOK returns silently; any other code throws with its text and no detail.
  if (ErrorCode != engOK) EngineError(ErrorCode);
}
