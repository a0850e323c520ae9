/*
 * Runs the engine-cursor data set: opening attaches to a database through the session and builds
 * the cursor, and closing releases both in reverse order. Records move from cursor to record
 * buffers by copying row values and turning each record's 64-bit id into an 8-byte bookmark.
 * Posting, goto-bookmark and record numbers map back to the cursor through that id. FHandle,
 * FDatabase and FCursorOpen are shared by every method here. The OnFilterRecord filter is applied
 * by reading records into scratch buffers, and those buffers are kept per nesting depth so
 * handlers may nest.
 */
#include "platform/db/dbdataset.h"

#include <cstring>

#include "platform/db/database.h"
#include "platform/db/dbconsts.h"
#include "platform/db/field.h"
#include "platform/db/session.h"
#include "platform/rtl/scopeexit.h"

KORCAM_REGISTER_CLASS(TDBDataSet)

TDBDataSet::TDBDataSet(TComponent* AOwner) : TDataSet(AOwner) {}

// DestroyHandle also detaches from the database, so a temporary database goes back to the session
// and an unkept one with no data sets left is closed.
TDBDataSet::~TDBDataSet() {
  DestroyDataSet();
  DestroyHandle();
}

void TDBDataSet::SetDatabaseName(const std::string& Value) {
  // Setting the same name is a no-op even while open, and only a real change needs the data set
  // closed.
  if (FDatabaseName == Value) return;
  CheckInactive();
  FDatabaseName = Value;
}

TDatabase* TDBDataSet::Database() const {
  if (FDatabase) return FDatabase;
  // With no attached database, this is a lookup by name in the session, which may find nothing.
  return Session()->FindDatabase(FDatabaseName);
}

TEngineConnection* TDBDataSet::DBHandle() const {
  return FDatabase ? FDatabase->Connection() : nullptr;
}

TBookmark TDBDataSet::IdBookmark(int64_t Id) {
  // The id's raw bytes in host byte order, e.g. Id 42 gives an 8-byte bookmark.
  TBookmark Result(sizeof Id, '\0');
  std::memcpy(Result.data(), &Id, sizeof Id);
  return Result;
}

int64_t TDBDataSet::BookmarkId(const TBookmark& Bookmark) {
  int64_t Id = 0;
  // Any bookmark that is not exactly 8 bytes long, including an empty one, reads as id 0.
  if (Bookmark.size() == sizeof Id) std::memcpy(&Id, Bookmark.data(), sizeof Id);
  return Id;
}

// ---------------------------------------------------------------------------------------------
// Opening and closing.

TDatabase* TDBDataSet::OpenDatabase() {
  if (!FDatabase) {
    FDatabase = Session()->OpenDatabase(FDatabaseName);
    // The database records this data set so it can count it, which lets CloseDatabase decide
    // whether to close it.
    FDatabase->AddDataSet(this);
  } else if (!FDatabase->Connected()) {
    FDatabase->Open();
  }
  return FDatabase;
}

void TDBDataSet::CloseDatabase() {
  TDatabase* Database = FDatabase;
  if (!Database) return;
  // Cleared before RemoveDataSet, so a reentrant call during the removal or the close returns at
  // the check above.
  FDatabase = nullptr;
  Database->RemoveDataSet(this);
  // A temporary database goes back to the session, while a named one closes only when
  // KeepConnection is off and no data set uses it.
  if (Database->Temporary())
    Session()->CloseDatabase(Database);
  else if (!Database->KeepConnection() && Database->DataSetCount() == 0)
    Database->Close();
}

void TDBDataSet::DestroyHandle() {
  // The cursor goes first, then the database: the reverse of the opening order.
  FHandle.reset();
  FCursorOpen = false;
  CloseDatabase();
}

void TDBDataSet::OpenCursor(bool InfoQuery) {
  {
    // If OpenDatabase, CreateHandle or the null check raises, the half-done open is undone, and
    // Dismiss keeps it once all three succeed; the base OpenCursor below runs outside this
    // rollback.
    TScopeExit Rollback([&] { DestroyHandle(); });
    OpenDatabase();
    FHandle = CreateHandle();
    if (!FHandle) DatabaseError("Error creating cursor handle", this);
    Rollback.Dismiss();
  }
  TDataSet::OpenCursor(InfoQuery);
}

void TDBDataSet::CursorOpened() {
  PrepareCursor();
}

void TDBDataSet::CloseCursor() {
  TDataSet::CloseCursor();
  DestroyHandle();
}

// With no cursor the existing definitions stay, otherwise they are rebuilt with one definition per
// cursor column, in column order.
void TDBDataSet::InternalInitFieldDefs() {
  if (!FHandle) return;
  FieldDefs()->Clear();
  for (const TEngineColumn& Column : FHandle->Columns()) {
    TFieldDef* Def = FieldDefs()->Add(Column.Name, Column.DataType, Column.Size, Column.Required);
    Def->SetPrecision(Column.Precision);
  }
}

void TDBDataSet::InternalOpen() {
  InternalInitFieldDefs();
  FCursorOpen = true;
  // Field definitions must exist before the data set binds fields, and the cursor then starts
  // before the first record.
  FHandle->SetToBegin();
}

void TDBDataSet::InternalClose() {
  FCursorOpen = false;
}

// ---------------------------------------------------------------------------------------------
// The cursor.

void TDBDataSet::InternalFirst() {
  FHandle->SetToBegin();
}

void TDBDataSet::InternalLast() {
  FHandle->SetToEnd();
}

void TDBDataSet::FillBuffer(TRecordBuffer* Buffer, const TEngineRecord& Record) {
  const TEngineRow& Row = Record.Values();
  // assign then resize: a 3-value row in a 5-slot buffer leaves slots 3 and 4 default-valued, and
  // a longer row is cut to the slot count.
  Buffer->Values.assign(Row.begin(), Row.end());
  Buffer->Values.resize(static_cast<size_t>(RecordSlotCount()));
  Buffer->Bookmark = IdBookmark(Record.Id());
  Buffer->BookmarkFlag = bfCurrent;
}

void TDBDataSet::ReadEngineRecord(const TEngineRecord& Record, const std::function<void()>& Reader) {
  // One buffer per depth, made on first use and reused afterwards; Leave lowers the depth even
  // when Reader raises.
  if (FEngineRecordDepth == FEngineRecordBuffers.size()) FEngineRecordBuffers.push_back(AllocRecordBuffer());
  TRecordBuffer* Buffer = FEngineRecordBuffers[FEngineRecordDepth].get();
  FillBuffer(Buffer, Record);
  ++FEngineRecordDepth;
  TScopeExit Leave([this] { --FEngineRecordDepth; });
  ReadFilterBuffer(Buffer, Reader);
}

TGetResult TDBDataSet::GetRecord(TRecordBuffer* Buffer, TGetMode GetMode, bool DoCheck) {
  for (;;) {
    const TEngineRecord* Record = GetMode == gmNext    ? FHandle->Next()
                                  : GetMode == gmPrior ? FHandle->Prior()
                                                       : FHandle->Current();
    // A missing record means EOF for gmNext, BOF for gmPrior and an error for gmCurrent.
    if (!Record) return GetMode == gmNext ? grEOF : (GetMode == gmPrior ? grBOF : grError);
    FillBuffer(Buffer, *Record);
    if (!Filtered() || !OnFilterRecord) return grOK;
    // Calculated fields are computed before filtering, so OnFilterRecord can read them.
    if (RecordSlotCount() > DataSlotCount()) CalculateFields(Buffer);
    if (RecordAccepted(Buffer)) return grOK;
    // A rejected record makes gmNext and gmPrior keep stepping in their direction, while gmCurrent
    // fails.
    if (GetMode == gmCurrent) return grError;
  }
}

void TDBDataSet::InternalGotoBookmark(const TBookmark& Bookmark) {
  if (!FHandle->SetToId(BookmarkId(Bookmark))) DatabaseError(SRecordNotFound, this);
}

void TDBDataSet::InternalPost() {
  TRecordBuffer* Buffer = ActiveBuffer();
  // Only the data slots go to the engine, and calculated slots are left out.
  TEngineRow Row(Buffer->Values.begin(), Buffer->Values.begin() + DataSlotCount());
  if (State() == dsInsert) {
    FHandle->InsertRow(Row);
  } else {
    // The cursor may have moved since the edit began (a lookup, a scan): back to the record.
    if (!FHandle->SetToId(BookmarkId(Buffer->Bookmark))) DatabaseError(SRecordNotFound, this);
    FHandle->UpdateRow(Row);
  }
  // The cursor's position no longer matches the data set's view after the write.
  CursorPosChanged();
}

void TDBDataSet::InternalDelete() {
  FHandle->DeleteRow();
}

void TDBDataSet::InternalRefresh() {
  FHandle->Refresh();
}

void TDBDataSet::FilterChanged() {
  First();
}

const TEngineRecord* TDBDataSet::GetNextRawRecord() {
  CheckActive();
  // Marked before moving, because the data set must re-place the cursor the next time it needs it.
  CursorPosChanged();
  return FHandle->Next();
}

const TEngineRecord* TDBDataSet::GetNextRawRecordWhere(const TEngineRowTest& RowTest) {
  CheckActive();
  CursorPosChanged();
  return FHandle->NextWhere(RowTest);
}

// ---------------------------------------------------------------------------------------------
// Sequence numbers and bookmarks.

bool TDBDataSet::CanModify() const {
  return FHandle ? FHandle->CanModify() : true;
}

bool TDBDataSet::IsSequenced() const {
  if (!FHandle) return true;
  // RecNo and SetRecNo give numbers only when neither the engine's filters nor OnFilterRecord hide
  // records.
  return !FHandle->HasActiveFilters() && !(Filtered() && OnFilterRecord);
}

int TDBDataSet::RecNo() {
  if (!Active() || IsEmpty() || !IsSequenced()) return -1;
  const TRecordBuffer* Buffer = ActiveBuffer();
  // A record being inserted, or a buffer not holding a current record, has no sequence number.
  if (State() == dsInsert || Buffer->BookmarkFlag != bfCurrent) return -1;
  const int64_t Number = FHandle->SequenceNumberOf(BookmarkId(Buffer->Bookmark));
  return Number > 0 ? static_cast<int>(Number) : -1;
}

void TDBDataSet::SetRecNo(int Value) {
  CheckBrowseMode();
  if (!IsSequenced() || Value == RecNo()) return;
  DoBeforeScroll();
  if (!FHandle->SetToSequenceNumber(Value)) return;
  // Centers the data set on the record the cursor was moved to.
  Resync({rmCenter});
  DoAfterScroll();
}

bool TDBDataSet::EngineRecordAccepted(const TEngineRecord& Record) {
  if (!Filtered() || !OnFilterRecord) return true;
  // Shares the nested buffers of ReadEngineRecord, so this can run inside a Reader callback.
  if (FEngineRecordDepth == FEngineRecordBuffers.size()) FEngineRecordBuffers.push_back(AllocRecordBuffer());
  TRecordBuffer* Buffer = FEngineRecordBuffers[FEngineRecordDepth].get();
  FillBuffer(Buffer, Record);
  ++FEngineRecordDepth;
  TScopeExit Leave([this] { --FEngineRecordDepth; });
  if (RecordSlotCount() > DataSlotCount()) CalculateFields(Buffer);
  return RecordAccepted(Buffer);
}

int TDBDataSet::RecordCount() {
  if (!FHandle) return 0;
  // Without OnFilterRecord the engine's visible count is exact, and with it every record is
  // scanned from the start through the filter.
  if (!(Filtered() && OnFilterRecord)) return static_cast<int>(FHandle->VisibleCount());
  // The data set's own filter decides: count the records it keeps, the cursor's place restored.
  CursorPosChanged();
  std::unique_ptr<TRecordBuffer> Scan = AllocRecordBuffer();
  int Count = 0;
  FHandle->SetToBegin();
  TScopeExit Restore([this] { CursorPosChanged(); });
  while (const TEngineRecord* Record = FHandle->Next()) {
    FillBuffer(Scan.get(), *Record);
    if (RecordSlotCount() > DataSlotCount()) CalculateFields(Scan.get());
    if (RecordAccepted(Scan.get())) ++Count;
  }
  return Count;
}

bool TDBDataSet::BookmarkValid(const TBookmark& Bookmark) {
  // Valid only with a cursor, a non-empty bookmark and an id the engine still numbers.
  return FHandle && !Bookmark.empty() && FHandle->SequenceNumberOf(BookmarkId(Bookmark)) > 0;
}

int TDBDataSet::CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) {
  // Falls back to the base comparison when either bookmark is empty or there is no cursor.
  if (Bookmark1.empty() || Bookmark2.empty() || !FHandle)
    return TDataSet::CompareBookmarks(Bookmark1, Bookmark2);
  return FHandle->CompareIds(BookmarkId(Bookmark1), BookmarkId(Bookmark2));
}
