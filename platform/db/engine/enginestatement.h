#pragma once
// Engine statements, the way the library's data sets run query texts: allocate a statement of a
// query language on a connection, set options, prepare a text, execute it into a cursor (none for
// a statement without a result set), and release it. Every step answers with an engine code; the
// text of the last failure is kept for the caller's message.
//
// SQL runs on the connection's own dialect. The query-by-example language is not understood by
// this engine: preparing a QBE text answers engQueryLanguageUnknown, and the data sets take the
// failure path they have for engine errors.

#include <memory>
#include <string>

#include "platform/db/engine/engineconnection.h"
#include "platform/db/engine/enginecursor.h"

enum class TEngineQueryLanguage { SQL, QBE };

// Statement options (their numbers are fixed by the library's code).
inline constexpr int stmtAuxiliaryTables = 393254;
inline constexpr int stmtBlankAsZero = 393251;
inline constexpr int stmtLiveResult = 393255;

class TEngineStatement {
 public:
  TEngineStatement(TEngineConnection& Connection, TEngineQueryLanguage Language);

  TEngineQueryLanguage Language() const { return FLanguage; }
  // engOK, or engInvalidOption for a number the engine does not know.
  int SetOption(int Option, int64_t Value);
  int64_t Option(int Option) const;
  // engOK, engPrepareFailed (with ErrorText) or engQueryLanguageUnknown.
  int Prepare(const std::string& Text);
  // Runs the prepared text. A statement with a result set gives a cursor over it (live when the
  // stmtLiveResult option asks and the statement allows it; a live result with a WHERE clause
  // refuses filters); one without gives none. The connection's code on failure.
  int Execute(std::unique_ptr<TEngineCursor>& Cursor);
  int64_t RowsAffected() const { return FRowsAffected; }
  const std::string& ErrorText() const { return FErrorText; }

 private:
  int Failed(int Code, const std::string& Text);

  TEngineConnection& FConnection;
  TEngineQueryLanguage FLanguage;
  std::string FText;
  bool FPrepared = false;
  bool FAuxiliaryTables = true;
  bool FBlankAsZero = false;
  bool FLive = false;
  int64_t FRowsAffected = 0;
  std::string FErrorText;
};

// ----- Tables made from cursors -----
// Deletes a table; engTableNotFound when there is none.
int EngineDeleteTable(TEngineConnection& Connection, const std::string& TableName);
// Creates TableName from the cursor's columns and copies the cursor's visible rows into it (the
// cursor is left after its last row). engTableExists when the table exists.
int EngineBatchMove(TEngineCursor& Source, TEngineConnection& Target, const std::string& TableName);
// Keeps a cursor's rows as a table, replacing one of that name. A name with a folder part
// ("/data/work/answer.db") goes to the database of that folder; a bare name to Connection's.
// The engine's code; ErrorText (when given) receives the text of a failure.
int EngineSaveCursorAsTable(TEngineConnection& Connection, TEngineCursor& Cursor,
                            const std::string& TableName, std::string* ErrorText = nullptr);
