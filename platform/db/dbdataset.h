#pragma once
// TDBDataSet: a data set whose records come from an engine cursor of a database. It finds its
// database by DatabaseName when it opens, asks CreateHandle for the cursor (a descendant makes a
// table cursor, a query's result, ...), reads its field definitions from the cursor's columns and
// moves, posts and deletes through it.
//
// The engine cursor has one position. The data set puts it on its current record whenever it
// needs to (UpdateCursorPos); code that moves the cursor on its own (GetNextRawRecord, a scan that
// must not move the data set) leaves the data set untouched and marks the position unknown, and
// Resync({rmExact, rmCenter}) afterwards brings the data set to the record the cursor reached.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/dataset.h"
#include "platform/db/engine/enginecursor.h"

class TDatabase;
class TEngineConnection;

class TDBDataSet : public TDataSet {
  KORCAM_CLASS(TDBDataSet, TDataSet)

 public:
  explicit TDBDataSet(TComponent* AOwner);
  ~TDBDataSet() override;

  PROPERTY(std::string, DatabaseName, "")

  // The database while open (and a placed database of that name while closed); nullptr else.
  TDatabase* Database() const;
  TEngineConnection* DBHandle() const;
  // The engine cursor while open.
  TEngineCursor* Handle() const { return FHandle.get(); }

  bool CanModify() const override;
  bool IsSequenced() const override;
  int RecNo() override;
  void SetRecNo(int Value) override;
  int RecordCount() override;
  bool BookmarkValid(const TBookmark& Bookmark) override;
  int CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) override;

  // The next record of the engine cursor (from where it stands), as a raw record, without moving
  // the data set; nullptr at the end. The data set's own position becomes unknown to the cursor.
  const TEngineRecord* GetNextRawRecord();
  // The next record of the engine cursor that passes RowTest (the engine may test the rows in
  // place), without moving the data set; nullptr at the end.
  const TEngineRecord* GetNextRawRecordWhere(const TEngineRowTest& RowTest);
  // Puts the engine cursor on the data set's current record.
  void SyncCursor() { UpdateCursorPos(); }
  // Runs Reader with the fields reading Record (a record the engine hands a callback filter),
  // without moving the data set; calculated fields read blank meanwhile.
  void ReadEngineRecord(const TEngineRecord& Record, const std::function<void()>& Reader);

  // Whether the data set's own filter (OnFilterRecord while Filtered) keeps Record; true without
  // one. The cursor stays where it is.
  bool EngineRecordAccepted(const TEngineRecord& Record);

  static TBookmark IdBookmark(int64_t Id);
  static int64_t BookmarkId(const TBookmark& Bookmark);

 protected:
  // Makes the engine cursor of an open; nullptr when there is none (an action statement), which
  // OpenCursor reports. The database is open when it is called.
  virtual std::unique_ptr<TEngineCursor> CreateHandle() = 0;
  // Runs when the cursor exists and the fields are bound, before the first records are read
  // (index, ranges, filters). Raising fails the open.
  virtual void PrepareCursor() {}
  void CursorOpened() override;
  // Opens the database, creates and prepares the cursor, then the base opening.
  void OpenCursor(bool InfoQuery) override;
  void CloseCursor() override;
  // Releases the cursor (and the temporary database) without the base's closing steps.
  void DestroyHandle();

  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() const override { return FCursorOpen; }
  void InternalFirst() override;
  void InternalLast() override;
  TGetResult GetRecord(TRecordBuffer* Buffer, TGetMode GetMode, bool DoCheck) override;
  void InternalGotoBookmark(const TBookmark& Bookmark) override;
  void InternalPost() override;
  void InternalDelete() override;
  void InternalRefresh() override;
  void InternalInitFieldDefs() override;
  void FilterChanged() override;

  // Fills a buffer's data slots from an engine record.
  void FillBuffer(TRecordBuffer* Buffer, const TEngineRecord& Record);

  // Opens the database of DatabaseName (through the session) and remembers it.
  TDatabase* OpenDatabase();
  void CloseDatabase();
  std::unique_ptr<TEngineCursor> FHandle;

 private:
  friend class TDatabase;
  TDatabase* FDatabase = nullptr;
  bool FCursorOpen = false;
  // The buffers of ReadEngineRecord, one per nesting level (a handler may read another record).
  std::vector<std::unique_ptr<TRecordBuffer>> FEngineRecordBuffers;
  size_t FEngineRecordDepth = 0;
};
