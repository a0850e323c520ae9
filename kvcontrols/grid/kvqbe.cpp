#include "kvcontrols/grid/kvqbe.h"

#include "kvcontrols/editors/common/kvhelpers.h"
#include "kvcontrols/grid/kvtablesearch.h"
#include "platform/db/database.h"
#include "platform/db/engine/encodings.h"
#include "platform/db/engine/engineerror.h"
#include "platform/db/engine/enginestatement.h"
#include "platform/db/engine/resultcursor.h"
#include "platform/db/session.h"
#include "platform/forms/core/screen.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"

KORCAM_REGISTER_CLASS(TkvQBE)

namespace {

const char* const QBEFilterRefused = "Local Filtering is not supported on this QBE.";

bool IsParamNameChar(char C) {
  return C == '#' || C == '_' || (C >= '0' && C <= '9') || (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z');
}

// The rows of a text that has no result set: the data set opens on nothing.
class TNoRows : public TEngineRowSource {
 public:
  const std::vector<TEngineColumn>& Columns() const override { return FColumns; }
  bool Next(TEngineRow&) override { return false; }

 private:
  std::vector<TEngineColumn> FColumns;
};

}  // namespace

std::string kvSubstituteQBEParams(const std::string& Line,
                                  const std::vector<std::pair<std::string, std::string>>& Params) {
  std::string Result;
  size_t Position = 0;
  while (Position < Line.size()) {
    const size_t Tilde = Line.find('~', Position);
    if (Tilde == std::string::npos) {
      Result += Line.substr(Position);
      break;
    }
    Result += Line.substr(Position, Tilde - Position);
    size_t End = Tilde + 1;
    while (End < Line.size() && IsParamNameChar(Line[End])) ++End;
    const std::string Name = LowerCase(Line.substr(Tilde + 1, End - Tilde - 1));
    // A whole name: "~ab" is never the parameter "a" followed by a "b". The list is read from
    // its end, so that a name given again takes the value given last.
    const auto Param = std::find_if(Params.rbegin(), Params.rend(), [&Name](const auto& Entry) {
      return !Name.empty() && LowerCase(Entry.first) == Name;
    });
    Result += Param != Params.rend() ? EngineToDatabaseText(Param->second, 255) : std::string(" ");
    Position = End;
  }
  return Result;
}

TkvQBE::TkvQBE(TComponent* AOwner)
    : TDBDataSet(AOwner),
      TkvDataSetExtras(static_cast<TDBDataSet&>(*this)),
      FQBELines(std::make_unique<TStringList>()) {}

TkvQBE::~TkvQBE() {
  DestroyDataSet();
  FreeLookupTables();
}

KV_DATASET_EXTRAS_ACCESSORS(TkvQBE)

void TkvQBE::BeforeDestruction() {
  // The cached lookup tables are components this data set owns, and Free destroys owned
  // components before any destructor runs: freed there, they would stay in the cache for the
  // destructor to free again. They go first, once the data set is closed.
  DestroyDataSet();
  FreeLookupTables();
  TDBDataSet::BeforeDestruction();
}

void TkvQBE::SetOnFilter(const TkvQBEFilterEvent& Value) {
  FOnFilter = Value;
  FollowFilterEvent(QBEFilterRefused);
}

TStrings* TkvQBE::QBE() const {
  return FQBELines.get();
}

void TkvQBE::SetQBE(TStrings* Value) {
  const bool WasActive = Active();
  if (WasActive) Close();
  FQBELines->Assign(*Value);
  if (WasActive) Open();
}

bool TkvQBE::IsSequenced() const {
  return TDBDataSet::IsSequenced() && !FOnFilter;
}

void TkvQBE::DataEvent(TDataEvent Event, intptr_t Info) {
  TDBDataSet::DataEvent(Event, Info);
  DataEventSent(Event);
}

// ---- running the text ----------------------------------------------------------------------------

int TkvQBE::PrepareQuery(std::unique_ptr<TEngineCursor>& Cursor) {
  Cursor.reset();
  TStringList Lines;
  for (int Line = 0; Line < FQBELines->Count(); ++Line) {
    const std::string& Text = (*FQBELines)[Line];
    Lines.Add(Text.find('~') == std::string::npos ? Text : kvSubstituteQBEParams(Text, FParams));
  }
  TEngineConnection* Connection = DBHandle();
  if (!Connection) EngineError(engInvalidHandle, "no database");
  TEngineStatement Statement(*Connection, TEngineQueryLanguage::QBE);
  EngineCheck(Statement.SetOption(stmtAuxiliaryTables, FAuxiliaryTables ? 1 : 0));
  if (FBlankAsZero) EngineCheck(Statement.SetOption(stmtBlankAsZero, 1));
  int Code = Statement.Prepare(kvJoinLinesToText(Lines, false));
  if (Code != engOK) {
    OnError(this, Code);
    return Code;
  }
  {
    const TCursor Saved = Screen->Cursor();
    Screen->SetCursor(crHourGlass);
    TScopeExit Restore([Saved] { Screen->SetCursor(Saved); });
    Code = Statement.Execute(Cursor);
  }
  if (Code != engOK) OnError(this, Code);
  return Code;
}

std::unique_ptr<TEngineCursor> TkvQBE::RunQuery() {
  for (;;) {
    std::unique_ptr<TEngineCursor> Cursor;
    const int Code = PrepareQuery(Cursor);
    if (Code == engPasswordRequired || Code == engPasswordInvalid || Code == engPasswordNeeded) {
      if (Session()->GetPassword()) continue;
      return nullptr;
    }
    if (Code != engOK) EngineError(Code);
    if (!Cursor) {
      FNoResult = true;
      return nullptr;
    }
    kvSaveAnswerTable(this, Cursor.get(), FAnswerTable);
    return Cursor;
  }
}

std::unique_ptr<TEngineCursor> TkvQBE::CreateHandle() {
  if (FPrepared) {
    FPrepared = false;
    return std::move(FPreparedCursor);
  }
  FNoResult = false;
  if (FQBELines->Count() == 0 || (*FQBELines)[0].empty()) return nullptr;
  try {
    return RunQuery();
  } catch (const Exception&) {
    // The engine's failure went to OnError; opening reports the missing cursor.
    return nullptr;
  }
}

void TkvQBE::OpenCursor(bool InfoQuery) {
  // A query that cannot be prepared leaves no half-made cursor for the next open to take.
  TScopeExit Unprepare([this] {
    FPreparedCursor.reset();
    FPrepared = false;
    DestroyHandle();
  });
  OpenDatabase();
  FPreparedCursor = CreateHandle();
  if (FNoResult) {
    // A text without a result set (an action query) opens on nothing and raises nothing.
    TNoRows Nothing;
    FPreparedCursor = std::make_unique<TEngineResultCursor>(*DBHandle(), Nothing);
  }
  FPrepared = true;
  Unprepare.Dismiss();
  TDBDataSet::OpenCursor(InfoQuery);
}

void TkvQBE::CloseCursor() {
  TDBDataSet::CloseCursor();
  CursorClosed();
  FPreparedCursor.reset();
  FPrepared = false;
}

void TkvQBE::DoAfterOpen() {
  TDBDataSet::DoAfterOpen();
  if (FOnFilter) FollowFilterEvent(QBEFilterRefused);
}

void TkvQBE::DoOnCalcFields() {
  CalcLookupFields();
  TDBDataSet::DoOnCalcFields();
}

int TkvQBE::GetNextRecords() {
  const int Result = TDBDataSet::GetNextRecords();
  RecordsFetched();
  return Result;
}
