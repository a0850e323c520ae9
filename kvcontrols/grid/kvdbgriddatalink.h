#pragma once
// TkvGridDataLink: a data grid's connection to its data source. It keeps the field map (the data
// set's field index of every data column, in column order) and passes the data set's notices on
// to the grid: the record flow of the grid (kvdbgridrecords.cpp) answers them.
//
// The map is a flat array that grows by doubling from 8 entries, up to 16380 columns; a column's
// field is one index into it and one into the data set's field list.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/datalink.h"

class TkvCustomDBGrid;

class TkvGridDataLink : public TDataLink {
  KORCAM_CLASS(TkvGridDataLink, TDataLink)

 public:
  static constexpr int MaxMappedFields = 16380;

  explicit TkvGridDataLink(TkvCustomDBGrid* Grid = nullptr);
  ~TkvGridDataLink() override;

  TkvCustomDBGrid* Grid() const { return FGrid; }

  // Maps the data set's field of that name as the next data column. False (nothing mapped) when
  // the data set has no such field. Raises EInvalidGridOperation once the map holds the most
  // columns a grid shows, before the field is looked up.
  bool AddFieldToMap(const std::string& FieldName);
  void ClearFieldMap();
  int FieldCount() const { return FFieldCount; }
  // The data set's field index of data column Index.
  int32_t FieldMap(int Index) const { return FFieldMap[size_t(Index)]; }
  // The room the map has now (8, 16, 32 ... capped at MaxMappedFields).
  int FieldMapSize() const { return int(FFieldMap.size()); }

  // The editor's text differs from the field: the next update writes it.
  bool Modified() const { return FModified; }
  void SetModified(bool Value) { FModified = Value; }
  bool InUpdateData() const { return FInUpdateData; }

  // Escape on the grid: an unposted editor text is reloaded from the field; otherwise a modified
  // record is cancelled after the user confirms, an unmodified one at once.
  void ResetEdit();

 protected:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void DataSetScrolled(int Distance) override;
  void EditingChanged() override;
  void FocusControl(TField*& Field) override;
  void LayoutChanged() override;
  void RecordChanged(TField* Field) override;
  void UpdateData() override;

 private:
  TkvCustomDBGrid* FGrid;
  std::vector<int32_t> FFieldMap;
  int FFieldCount = 0;
  bool FModified = false;
  bool FInUpdateData = false;
};
