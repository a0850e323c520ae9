/*
 * Keeps a data set's records in memory and shows them through a filtered, sorted view. FRecords
 * owns the records in the order they are held and FById finds each by its Id; FView lists the
 * records the filter accepts, in sort order, and each record carries its place in both (Stored,
 * and Shown or -1). The cursor FCursor is a place in FView, with -1 before the first record and
 * the view's size after the last. Bookmarks carry a record's Id, so they outlive sorting and
 * filtering; posts and deletes patch the view in place, while filter changes mark it invalid and
 * refreshes rebuild it.
 */
#include "platform/db/memorydataset.h"

#include <algorithm>
#include <cstring>

#include "platform/db/dbconsts.h"
#include "platform/db/field.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/sysutils.h"

KORCAM_REGISTER_CLASS(TMemoryDataSet)

namespace {

// The bookmark is the Id's bytes as they lie in memory; BookmarkId reverses it and gives 0 for a
// bookmark of any other length.
TBookmark MakeBookmark(int64_t Id) {
  TBookmark Result(sizeof Id, '\0');
  std::memcpy(Result.data(), &Id, sizeof Id);
  return Result;
}

int64_t BookmarkId(const TBookmark& Bookmark) {
  int64_t Id = 0;
  if (Bookmark.size() == sizeof Id) std::memcpy(&Id, Bookmark.data(), sizeof Id);
  return Id;
}

}  // namespace

TMemoryDataSet::TMemoryDataSet(TComponent* AOwner) : TDataSet(AOwner) {}

TMemoryDataSet::~TMemoryDataSet() {
  DestroyDataSet();
}

void TMemoryDataSet::SetSortFields(const std::string& Value) {
  if (FSortFields == Value) return;
  // While open, the names are checked first, so an unknown one raises before browse mode is forced
  // or the sort changes; Refresh then rebuilds the view in the new order.
  if (Active()) {
    SortSlots(Value);
    CheckBrowseMode();
  }
  FSortFields = Value;
  if (Active()) Refresh();
}

void TMemoryDataSet::SetSortOptions(const TMemorySortOptions& Value) {
  if (FSortOptions == Value) return;
  if (Active()) CheckBrowseMode();
  FSortOptions = Value;
  if (Active()) Refresh();
}

// ---------------------------------------------------------------------------------------------
// The cursor.

void TMemoryDataSet::InternalOpen() {
  // Without field definitions they are built from the persistent data fields, so a data set
  // described only by its fields can open.
  if (FieldDefs()->Count() == 0) {
    for (TField* Field : *Fields())
      if (Field->FieldKind() == fkData)
        FieldDefs()->Add(Field->FieldName(), Field->DataType(), Field->Size(), Field->Required());
  }
  if (FieldDefs()->Count() == 0) DatabaseError(SNoFieldDefs, this);
  // Each definition becomes "NAME:type:size"; records held from an earlier open survive only while
  // this signature is unchanged, so reopening with the same columns keeps the data.
  std::vector<std::string> Structure;
  for (int Index = 0; Index < FieldDefs()->Count(); ++Index) {
    const TFieldDef* Def = FieldDefs()->Items(Index);
    Structure.push_back(UpperCase(Def->Name()) + ":" + IntToStr(Def->DataType()) + ":" +
                        IntToStr(Def->Size()));
  }
  if (Structure != FStructure) {
    ClearRecords();
    FStructure = Structure;
  }
  SortSlots(FSortFields);
  FCursorOpen = true;
  FViewValid = false;
  FCursor = -1;
}

void TMemoryDataSet::InternalClose() {
  // The records stay held; only the view and the filter buffer go, so a reopen with the same
  // structure shows them again.
  FCursorOpen = false;
  FView.clear();
  FViewValid = false;
  FFilterRecord.reset();
}

void TMemoryDataSet::InternalFirst() {
  EnsureView();
  // -1 is the place before the first record, as the view's size in InternalLast is the place after
  // the last.
  FCursor = -1;
}

void TMemoryDataSet::InternalLast() {
  EnsureView();
  FCursor = static_cast<int>(FView.size());
}

TGetResult TMemoryDataSet::GetRecord(TRecordBuffer* Buffer, TGetMode GetMode, bool DoCheck) {
  EnsureView();
  // When the step gives anything but grOK, the buffer is left as it was and that result is
  // returned.
  if (const TGetResult Step = StepRecordCursor(FCursor, static_cast<int>(FView.size()), GetMode);
      Step != grOK)
    return Step;
  const TMemoryRecord* Record = FView[static_cast<size_t>(FCursor)];
  Buffer->Values = Record->Values;
  Buffer->Bookmark = MakeBookmark(Record->Id);
  Buffer->BookmarkFlag = bfCurrent;
  return grOK;
}

void TMemoryDataSet::InternalGotoBookmark(const TBookmark& Bookmark) {
  const int Index = ViewIndexOf(BookmarkId(Bookmark));
  // A record that exists but is hidden by the filter has Shown -1 and raises the same way.
  if (Index < 0) DatabaseError(SRecordNotFound, this);
  FCursor = Index;
}

void TMemoryDataSet::FillAutoIncrements(std::vector<TFieldValue>& Values) {
  // One entry per slot; an entry stays not Known until a scan counts the highest integer held in
  // that slot.
  FHighest.resize(Values.size());
  for (int Slot = 0; Slot < FieldDefs()->Count(); ++Slot) {
    const auto At = static_cast<size_t>(Slot);
    if (FieldDefs()->Items(Slot)->DataType() != ftAutoInc || !Values[At].IsNull()) continue;
    THighest& Highest = FHighest[At];
    if (!Highest.Known) {
      Highest.Value = 0;
      for (const auto& Record : FRecords)
        if (const TFieldValue& Value = Record->Values[At]; Value.IsInteger())
          Highest.Value = std::max(Highest.Value, Value.Integer());
      Highest.Known = true;
    }
    // Only null auto-increment values are filled: with 3 and 7 held, the new value is 8. The entry
    // itself rises only in NoteAutoIncrements, after the record is stored.
    Values[At] = TFieldValue(Highest.Value + 1);
  }
}

void TMemoryDataSet::NoteAutoIncrements(const std::vector<TFieldValue>& Values) {
  // Entries not Known are left to the next scan, which counts this record too.
  for (size_t Slot = 0; Slot < FHighest.size() && Slot < Values.size(); ++Slot)
    if (FHighest[Slot].Known && Values[Slot].IsInteger())
      FHighest[Slot].Value = std::max(FHighest[Slot].Value, Values[Slot].Integer());
}

void TMemoryDataSet::ForgetAutoIncrements(const std::vector<TFieldValue>& Values) {
  // Only the record that holds the highest number can lower it; it is counted again when needed.
  for (size_t Slot = 0; Slot < FHighest.size() && Slot < Values.size(); ++Slot)
    if (FHighest[Slot].Known && Values[Slot].IsInteger() && Values[Slot].Integer() >= FHighest[Slot].Value)
      FHighest[Slot].Known = false;
}

void TMemoryDataSet::InternalPost() {
  EnsureView();
  const TRecordBuffer* Buffer = ActiveBuffer();
  // Only the data slots are kept; calculated slots are not stored with the record.
  std::vector<TFieldValue> Values(Buffer->Values.begin(), Buffer->Values.begin() + DataSlotCount());
  FillAutoIncrements(Values);
  TMemoryRecord* Posted = nullptr;
  int Fallback = 0;  // where the cursor goes when the filter hides the stored record
  if (State() == dsInsert) {
    auto Record = std::make_unique<TMemoryRecord>();
    Record->Id = FNextId++;
    Record->Values = std::move(Values);
    size_t Place = FRecords.size();
    const TMemoryRecord* Following = nullptr;
    // A record inserted at the start goes first; one inserted before a bookmarked record takes
    // that record's place and pushes it one on; any other is appended.
    if (Buffer->BookmarkFlag == bfBOF) {
      Place = 0;
    } else if (Buffer->BookmarkFlag == bfInserted && !Buffer->Bookmark.empty()) {
      Following = RecordOf(BookmarkId(Buffer->Bookmark));
      if (Following) Place = Following->Stored;
    }
    // If the filter rejects the new record, the cursor goes where the following record is shown,
    // or to the view's end.
    Fallback = Following && Following->Shown >= 0 ? Following->Shown : static_cast<int>(FView.size());
    Posted = Record.get();
    FRecords.insert(FRecords.begin() + static_cast<std::ptrdiff_t>(Place), std::move(Record));
    NumberStored(Place);
    FById[Posted->Id] = Posted;
    NoteAutoIncrements(Posted->Values);
  } else {
    Posted = RecordOf(BookmarkId(Buffer->Bookmark));
    if (!Posted) DatabaseError(SRecordNotFound, this);
    Fallback = std::max(0, Posted->Shown);
    // The record leaves the view before its values change, so ShowRecord can place it anew by the
    // new values.
    HideRecord(Posted);
    ForgetAutoIncrements(Posted->Values);
    Posted->Values = std::move(Values);
    NoteAutoIncrements(Posted->Values);
  }
  ShowRecord(Posted);
  // Example: an edit at view place 4 that the filter now rejects leaves the cursor at 4, on the
  // record that followed it.
  FCursor = Posted->Shown >= 0 ? Posted->Shown : std::min(Fallback, static_cast<int>(FView.size()));
}

void TMemoryDataSet::InternalDelete() {
  EnsureView();
  if (FCursor < 0 || FCursor >= static_cast<int>(FView.size())) DatabaseError(SRecordNotFound, this);
  TMemoryRecord* Record = FView[static_cast<size_t>(FCursor)];
  // The view keeps its order without the record; the cursor stays on the place, which the next
  // record now takes.
  HideRecord(Record);
  // Hiding and forgetting come before the erase: the view holds a raw pointer and the values are
  // read from the record, which the erase frees.
  ForgetAutoIncrements(Record->Values);
  const size_t Place = Record->Stored;
  FById.erase(Record->Id);
  FRecords.erase(FRecords.begin() + static_cast<std::ptrdiff_t>(Place));
  NumberStored(Place);
}

void TMemoryDataSet::InternalRefresh() {
  // The Id under the cursor, or 0 when the cursor is before or after the view.
  const int64_t Current =
      FCursor >= 0 && FCursor < static_cast<int>(FView.size()) ? FView[static_cast<size_t>(FCursor)]->Id : 0;
  RebuildView();
  const int Index = Current ? ViewIndexOf(Current) : -1;
  // A record no longer shown leaves the cursor at its old place, held within -1 to the view's
  // size: at 9 with 5 records left it goes to 5, after the last.
  FCursor = Index >= 0 ? Index : std::min(std::max(FCursor, -1), static_cast<int>(FView.size()));
}

void TMemoryDataSet::FilterChanged() {
  FViewValid = false;
  First();
}

void TMemoryDataSet::EmptyDataSet() {
  // Browse mode comes first, then the records go; FNextId is not reset, so later Ids keep rising.
  if (Active()) CheckBrowseMode();
  ClearRecords();
  FViewValid = false;
  if (Active()) First();
}

// ---------------------------------------------------------------------------------------------
// The view: the records shown, filtered and sorted.

void TMemoryDataSet::EnsureView() {
  if (!FViewValid) RebuildView();
}

bool TMemoryDataSet::Accepts(const TMemoryRecord& Record) {
  // Without Filtered and an OnFilterRecord handler, every record passes.
  if (!Filtered() || !OnFilterRecord) return true;
  if (!FFilterRecord) FFilterRecord = AllocRecordBuffer();
  FFilterRecord->Values = Record.Values;
  // Widened to every slot with its calculated fields filled, so the handler reads a whole record;
  // the buffer is reused for each record tested and freed at close.
  FFilterRecord->Values.resize(static_cast<size_t>(RecordSlotCount()));
  FFilterRecord->Bookmark = MakeBookmark(Record.Id);
  FFilterRecord->BookmarkFlag = bfCurrent;
  if (RecordSlotCount() > DataSlotCount()) CalculateFields(FFilterRecord.get());
  return RecordAccepted(FFilterRecord.get());
}

void TMemoryDataSet::RebuildView() {
  FView.clear();
  for (const auto& Record : FRecords) {
    Record->Shown = -1;
    if (Accepts(*Record)) FView.push_back(Record.get());
  }
  Reorder();
  NumberShown(0);
  FViewValid = true;
}

std::vector<int> TMemoryDataSet::SortSlots(const std::string& Names) const {
  std::vector<int> Slots;
  size_t Start = 0;
  // The "<=" lets the piece after the last ";" be read; empty pieces are skipped, so "Name;;City "
  // yields two slots and "" none.
  while (Start <= Names.size()) {
    size_t End = Names.find(';', Start);
    if (End == std::string::npos) End = Names.size();
    const std::string Name = Trim(Names.substr(Start, End - Start));
    if (!Name.empty()) {
      const int Slot = FieldDefs()->IndexOf(Name);
      // A slot is the definition's index, which is also the index of its value in a record.
      if (Slot < 0) DatabaseErrorFmt(SFieldNotFound, {Name}, this);
      Slots.push_back(Slot);
    }
    Start = End + 1;
  }
  return Slots;
}

void TMemoryDataSet::Reorder() {
  FSortSlots = SortSlots(FSortFields);
  // Without sort fields the view keeps the held order in which RebuildView collected it.
  if (FSortSlots.empty()) return;
  // Stable, so records with equal keys keep the order they are held in.
  std::stable_sort(FView.begin(), FView.end(),
                   [this](const TMemoryRecord* A, const TMemoryRecord* B) { return ShownBefore(A, B); });
}

bool TMemoryDataSet::ShownBefore(const TMemoryRecord* A, const TMemoryRecord* B) const {
  const bool CaseInsensitive = FSortOptions.Contains(msoCaseInsensitive);
  const bool Descending = FSortOptions.Contains(msoDescending);
  for (int Slot : FSortSlots) {
    const int Order = CompareFieldValues(A->Values[static_cast<size_t>(Slot)],
                                         B->Values[static_cast<size_t>(Slot)], CaseInsensitive);
    if (Order != 0) return Descending ? Order > 0 : Order < 0;
  }
  // Ties fall back to the held order, also when descending, so no two records compare equal.
  return A->Stored < B->Stored;
}

void TMemoryDataSet::ShowRecord(TMemoryRecord* Record) {
  Record->Shown = -1;
  // A filter that raises leaves the record out of a view that no longer holds every record it
  // should: the next look builds the view again.
  TScopeExit Unsure([this] { FViewValid = false; });
  const bool Accepted = Accepts(*Record);
  Unsure.Dismiss();
  if (!Accepted) return;
  // Unsorted, the view keeps the order held, which the same comparison finds.
  const auto Place =
      std::lower_bound(FView.begin(), FView.end(), Record,
                       [this](const TMemoryRecord* A, const TMemoryRecord* B) { return ShownBefore(A, B); });
  const auto From = static_cast<size_t>(Place - FView.begin());
  FView.insert(Place, Record);
  // Only places from the insertion on change, so only those are renumbered.
  NumberShown(From);
}

void TMemoryDataSet::HideRecord(TMemoryRecord* Record) {
  if (Record->Shown < 0) return;
  const auto From = static_cast<size_t>(Record->Shown);
  KORCAM_ASSERT(From < FView.size() && FView[From] == Record);
  FView.erase(FView.begin() + static_cast<std::ptrdiff_t>(From));
  Record->Shown = -1;
  NumberShown(From);
}

void TMemoryDataSet::NumberShown(size_t From) {
  for (size_t Index = From; Index < FView.size(); ++Index) FView[Index]->Shown = static_cast<int>(Index);
}

void TMemoryDataSet::NumberStored(size_t From) {
  for (size_t Index = From; Index < FRecords.size(); ++Index) FRecords[Index]->Stored = Index;
}

void TMemoryDataSet::ClearRecords() {
  FView.clear();
  FById.clear();
  FRecords.clear();
  FHighest.clear();
}

int TMemoryDataSet::ViewIndexOf(int64_t Id) {
  EnsureView();
  const TMemoryRecord* Record = RecordOf(Id);
  // -1 both for an unknown Id and for a record the filter hides.
  return Record ? Record->Shown : -1;
}

TMemoryDataSet::TMemoryRecord* TMemoryDataSet::RecordOf(int64_t Id) const {
  const auto Where = FById.find(Id);
  return Where == FById.end() ? nullptr : Where->second;
}

// ---------------------------------------------------------------------------------------------
// Sequence numbers and bookmarks.

int TMemoryDataSet::RecNo() {
  if (!Active() || IsEmpty()) return 0;
  const TRecordBuffer* Buffer = ActiveBuffer();
  // -1 while the active buffer does not hold a stored record, for example one being inserted.
  if (Buffer->BookmarkFlag != bfCurrent) return -1;
  const int Index = ViewIndexOf(BookmarkId(Buffer->Bookmark));
  return Index < 0 ? -1 : Index + 1;
}

void TMemoryDataSet::SetRecNo(int Value) {
  CheckBrowseMode();
  if (Value < 1 || Value > static_cast<int>(FView.size()) || Value == RecNo()) return;
  DoBeforeScroll();
  FCursor = Value - 1;
  Resync({rmCenter});
  DoAfterScroll();
}

int TMemoryDataSet::RecordCount() {
  if (!FCursorOpen) return 0;
  EnsureView();
  return static_cast<int>(FView.size());
}

bool TMemoryDataSet::BookmarkValid(const TBookmark& Bookmark) {
  return FCursorOpen && !Bookmark.empty() && ViewIndexOf(BookmarkId(Bookmark)) >= 0;
}

int TMemoryDataSet::CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) {
  if (Bookmark1.empty() || Bookmark2.empty()) return TDataSet::CompareBookmarks(Bookmark1, Bookmark2);
  const int64_t Id1 = BookmarkId(Bookmark1);
  const int64_t Id2 = BookmarkId(Bookmark2);
  if (Id1 == Id2) return 0;
  const int Index1 = FCursorOpen ? ViewIndexOf(Id1) : -1;
  const int Index2 = FCursorOpen ? ViewIndexOf(Id2) : -1;
  // Two shown records compare by view place; when either is hidden or the cursor is closed, by Id,
  // which rises in the order records were created.
  if (Index1 >= 0 && Index2 >= 0) return Index1 < Index2 ? -1 : 1;
  return Id1 < Id2 ? -1 : 1;
}
