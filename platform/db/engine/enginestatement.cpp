/*
 * Runs query texts for the data sets and copies cursors into tables, answering every step with an
 * engine code instead of raising. A TEngineStatement keeps its options and its prepared text.
 * Prepare checks the text through the connection, and Execute hands the text back to the
 * connection, wrapping any row source it returns in a result cursor. The table helpers catch
 * EDBEngineError from the connection and return its code. EngineSaveCursorAsTable picks the target
 * database and drops an existing table, then leaves the table creation and row copying to
 * EngineBatchMove.
 */
#include "platform/db/engine/enginestatement.h"

#include "platform/db/database.h"
#include "platform/db/engine/engineerror.h"
#include "platform/db/engine/resultcursor.h"
#include "platform/db/engine/sqliteconnection.h"
#include "platform/db/engine/sqlparams.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/scopeexit.h"

TEngineStatement::TEngineStatement(TEngineConnection& Connection, TEngineQueryLanguage Language)
    : FConnection(Connection), FLanguage(Language) {}

// Keeps the text for ErrorText(), using the engine's fixed text for the code when none is given,
// and returns the code so callers can write "return Failed(...)".
int TEngineStatement::Failed(int Code, const std::string& Text) {
  FErrorText = Text.empty() ? EngineErrorText(Code) : Text;
  return Code;
}

// Any non-zero Value switches an option on. An unknown number answers engInvalidOption with the
// engine's own text.
int TEngineStatement::SetOption(int Option, int64_t Value) {
  switch (Option) {
    case stmtAuxiliaryTables:
      FAuxiliaryTables = Value != 0;
      return engOK;
    case stmtBlankAsZero:
      FBlankAsZero = Value != 0;
      return engOK;
    case stmtLiveResult:
      FLive = Value != 0;
      return engOK;
    default:
      return Failed(engInvalidOption, "");
  }
}

// An unknown option reads as 0 and sets no error text; stmtAuxiliaryTables starts as on.
int64_t TEngineStatement::Option(int Option) const {
  switch (Option) {
    case stmtAuxiliaryTables:
      return FAuxiliaryTables;
    case stmtBlankAsZero:
      return FBlankAsZero;
    case stmtLiveResult:
      return FLive;
    default:
      return 0;
  }
}

// The prepared flag and error text are cleared first, so a failed Prepare leaves the statement
// unprepared and a later Execute refuses it.
int TEngineStatement::Prepare(const std::string& Text) {
  FPrepared = false;
  FErrorText.clear();
  if (FLanguage == TEngineQueryLanguage::QBE)
    return Failed(engQueryLanguageUnknown, "Query-by-example statements are not supported by this engine");
  try {
    // The connection reports a bad text by raising, and the handler turns that into the
    // statement's code and text; FText is kept only once the check passes.
    FConnection.PrepareCheck(Text);
  } catch (const EDBEngineError& Error) {
    return Failed(Error.ErrorCode(), Error.Message());
  }
  FText = Text;
  FPrepared = true;
  return engOK;
}

int TEngineStatement::Execute(std::unique_ptr<TEngineCursor>& Cursor) {
  // The cursor is emptied first, so every failure leaves the caller with none.
  Cursor.reset();
  if (!FPrepared) return Failed(engInvalidHandle, "Statement is not prepared");
  try {
    std::unique_ptr<TEngineRowSource> Rows = FConnection.Execute(FText, {}, {}, FLive, FRowsAffected);
    // No row source means a statement without a result set, which still succeeds.
    if (!Rows) return engOK;
    auto Result = std::make_unique<TEngineResultCursor>(FConnection, *Rows);
    // A live result narrowed by its own WHERE clause takes no further filters.
    if (Result->Live() && SqlHasWord(FText, "WHERE")) Result->SetFilterRefusal(engFilterRefused);
    Cursor = std::move(Result);
    return engOK;
  } catch (const EDBEngineError& Error) {
    return Failed(Error.ErrorCode(), Error.Message());
  }
}

// ---------------------------------------------------------------------------------------------

int EngineDeleteTable(TEngineConnection& Connection, const std::string& TableName) {
  try {
    Connection.DropTable(TableName);
    return engOK;
  } catch (const EDBEngineError& Error) {
    return Error.ErrorCode();
  }
}

int EngineBatchMove(TEngineCursor& Source, TEngineConnection& Target, const std::string& TableName) {
  try {
    // Checked before anything is created, so an existing table is left untouched.
    if (Target.TableExists(TableName)) return engTableExists;
    TEngineTableInfo Info;
    Info.Name = TableName;
    Info.Columns = Source.Columns();
    for (TEngineColumn& Column : Info.Columns) {
      // The copy keeps the values as they are: no counter of its own.
      if (Column.DataType == ftAutoInc) Column.DataType = ftInteger;
      Column.AutoIncrement = false;
    }
    // A transaction is started only when none is open, so a caller's own transaction is joined and
    // left for the caller to commit or roll back.
    const bool Own = !Target.InTransaction();
    if (Own) Target.StartTransaction();
    {
      // Runs only if an exception leaves the block before Dismiss, undoing the created table and
      // any inserted rows.
      TScopeExit Rollback([&] {
        if (Own) Target.Rollback();
      });
      Target.CreateTable(Info);
      // Rows are inserted against the table as the connection actually created it, not against
      // Info.
      const TEngineTableInfo Created = Target.DescribeTable(TableName);
      Source.SetToBegin();
      while (const TEngineRecord* Record = Source.Next()) {
        TEngineRow Row = Record->Values();
        Target.InsertRow(Created, Row);
      }
      if (Own) Target.Commit();
      Rollback.Dismiss();
    }
    return engOK;
  } catch (const EDBEngineError& Error) {
    return Error.ErrorCode();
  }
}

int EngineSaveCursorAsTable(TEngineConnection& Connection, TEngineCursor& Cursor,
                            const std::string& TableName, std::string* ErrorText) {
  try {
    std::unique_ptr<TEngineConnection> Other;
    TEngineConnection* Target = &Connection;
    std::string Name = TableName;
    // For "/data/work/answer.db", a connection is opened on "/data/work" and the table is named
    // "answer.db". Other owns that connection until the function returns.
    if (TableName.find('/') != std::string::npos) {
      TEngineParams Params{{"PATH", ExtractFileDir(TableName)}};
      Other = OpenEngineConnection("STANDARD", Params, nullptr);
      Target = Other.get();
      Name = ExtractFileName(TableName);
    }
    if (Name.empty()) EngineError(engInvalidParameter, "Answer table name missing");
    // Dropping first means EngineBatchMove's engTableExists cannot arise here.
    if (Target->TableExists(Name)) Target->DropTable(Name);
    const int Code = EngineBatchMove(Cursor, *Target, Name);
    // A code returned by the batch move carries only the fixed text for that code. Exceptions
    // raised while opening or dropping keep their full message.
    if (Code != engOK && ErrorText) *ErrorText = EngineErrorText(Code);
    return Code;
  } catch (const EDBEngineError& Error) {
    if (ErrorText) *ErrorText = Error.Message();
    return Error.ErrorCode();
  }
}
