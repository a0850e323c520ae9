#pragma once
// TTable: a data set over one table of a database, in the order of an index (IndexName), of
// chosen fields (IndexFieldNames) or, with neither, of the primary key (the table's own row order
// when it has none).
//
// Key buffers: SetKey / EditKey put the table into dsSetKey, where the fields read and write a key
// buffer instead of the record; GotoKey and GotoNearest then search the current index with the
// buffer's values (FindKey and FindNearest do all of it). SetRangeStart / SetRangeEnd (and the
// Edit... forms) fill the range buffers the same way; ApplyRange shows only the records whose keys
// lie between them, CancelRange shows all again. A buffer compares on KeyFieldCount leading index
// fields; 0 (the default) means up to the last index field it holds a value for.
//
// A detail table (MasterSource, MasterFields) shows the records whose leading index fields equal
// the master's current MasterFields, following the master as it moves.

#include <memory>
#include <string>
#include <vector>

#include "platform/db/datalink.h"
#include "platform/db/dbdataset.h"
#include "platform/db/engine/tablecursor.h"
#include "platform/db/indexdefs.h"

class TDataSource;
class TTable;

// Types numbered below 5 are the engine's own table kinds; the engine keeps every kind in the
// same storage and uses the type for the names and rules the library gives each kind.
KORCAM_ENUM(TTableType, ttDefault, ttParadox, ttDBase, ttFoxPro, ttASCII)

KORCAM_ENUM(TKeyIndex, kiLookup, kiRangeStart, kiRangeEnd, kiCurRangeStart, kiCurRangeEnd, kiSave)

class TTable : public TDBDataSet {
  KORCAM_CLASS(TTable, TDBDataSet)

 public:
  explicit TTable(TComponent* AOwner);
  ~TTable() override;

  PROPERTY(std::string, TableName, "")
  PROPERTY(TTableType, TableType, ttDefault)
  PROPERTY(std::string, IndexName, "")
  PROPERTY(std::string, IndexFieldNames, "")
  PROPERTY(TDataSource*, MasterSource, nullptr)
  PROPERTY(std::string, MasterFields, "")
  PROPERTY(bool, ReadOnly, false)

  TIndexDefs* IndexDefs() const { return FIndexDefs.get(); }
  // Reads the index definitions from the engine (the table need not be open).
  void UpdateIndexDefs();
  void GetIndexNames(TStrings& List);
  // The fields of the current order's key.
  int IndexFieldCount() const;
  TField* IndexFields(int Index) const;
  // Whether Fields, in order, lead the current order's key, and the order compares texts with
  // CaseInsensitive when any of them is a text (an order serves a search only on both counts).
  bool MapsToIndex(const std::vector<TField*>& Fields, bool CaseInsensitive) const;
  // The data source of the master link (MasterSource).
  TDataSource* GetDataSource() const override { return FMasterSource; }

  bool CanModify() const override;

  // Table maintenance (the table closed, except Exists and EmptyTable).
  bool Exists();
  // Creates the table from FieldDefs and IndexDefs.
  void CreateTable();
  void DeleteTable();
  void EmptyTable();
  void AddIndex(const std::string& Name, const std::string& Fields, TIndexOptions Options);
  void DeleteIndex(const std::string& Name);

  // ----- Keys -----
  void SetKey();
  void EditKey();
  bool GotoKey();
  void GotoNearest();
  bool FindKey(const std::vector<TFieldValue>& KeyValues);
  void FindNearest(const std::vector<TFieldValue>& KeyValues);
  // The buffer being edited (or the lookup buffer): its exclusive flag and field count.
  bool KeyExclusive() const;
  void SetKeyExclusive(bool Value);
  int KeyFieldCount() const;
  void SetKeyFieldCount(int Value);

  // ----- Ranges -----
  void SetRangeStart();
  void SetRangeEnd();
  void EditRangeStart();
  void EditRangeEnd();
  void ApplyRange();
  void CancelRange();
  void SetRange(const std::vector<TFieldValue>& StartValues, const std::vector<TFieldValue>& EndValues);
  // Whether ApplyRange put a range start / end in force (until CancelRange).
  bool RangeStartInForce() const { return FKeys[kiCurRangeStart].InForce; }
  bool RangeEndInForce() const { return FKeys[kiCurRangeEnd].InForce; }

  // The table cursor while open; nullptr when the cursor is of another kind (a descendant that
  // opens a statement's result in place of the table).
  TEngineTableCursor* TableCursor() const { return dynamic_cast<TEngineTableCursor*>(FHandle.get()); }

 protected:
  std::unique_ptr<TEngineCursor> CreateHandle() override;
  void PrepareCursor() override;
  void CloseCursor() override;
  TRecordBuffer* GetActiveRecordBuffer() const override;
  void PostKeyBuffer(bool Commit) override;
  // Locate through the current index when it leads with the fields, or through the database's
  // index of a single field; else the base scan.
  bool LocateRecord(const std::vector<TField*>& Fields, const std::vector<TFieldValue>& Values,
                    TLocateOptions Options, TBookmark& Found) override;
  // A new record of a detail table starts with the master's values in its linked fields.
  void DoOnNewRecord() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // The engine order that IndexName / IndexFieldNames give for a table description.
  TEngineOrder OrderFor(const TEngineTableInfo& Info) const;

 private:
  class TMasterLink;
  struct TKeyBuffer {
    std::unique_ptr<TRecordBuffer> Buffer;
    bool Modified = false;
    bool Exclusive = false;
    int FieldCount = 0;
    bool InForce = false;
  };

  void SwitchToIndex();
  void ChangeIndex(const std::string& Name, const std::string& FieldNames);
  void MasterChanged();
  bool MasterFieldUsed(TField* Field) const;
  void ApplyMasterRange();
  void StartKeyEdit(TKeyIndex Index, bool Clear);
  void ClearKeyBuffer(TKeyIndex Index);
  // The key values a buffer holds for the current index (as many as it compares on).
  std::vector<TFieldValue> KeyValues(TKeyIndex Index) const;
  // Fills the key buffer being edited; a value a field refuses cancels the key entry and raises.
  void SetKeyFields(TKeyIndex Index, const std::vector<TFieldValue>& Values);
  bool SearchKey(TEngineKeySearch Search);
  void CheckIndexed() const;
  TEngineTableInfo TableInfoFromDefs() const;

  std::unique_ptr<TIndexDefs> FIndexDefs;
  std::unique_ptr<TMasterLink> FMasterLink;
  TKeyBuffer FKeys[6];
  TKeyIndex FKeyIndex = kiLookup;
  std::vector<TField*> FIndexFields;
  std::vector<TFieldValue> FMasterValues;
  bool FMasterApplied = false;
};
