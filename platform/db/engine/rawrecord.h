#pragma once
// Raw records: a row as one block of bytes in the engine's record layout, for the code that reads
// records without a data set (callback filters, scans that must not move a data set).
//
// The block starts with one blank flag byte per field (1 = the field is blank), followed by one
// slot per field, in field order, each little-endian:
//   string kinds        Size + 1 bytes, the text cut to Size bytes on a character boundary, 0-ended
//   ftSmallint          int16            ftWord           uint16
//   ftInteger, AutoInc  int32            ftLargeint       int64
//   ftBoolean           int16, -1 true, 0 false
//   float kinds, BCD    double (8 bytes)
//   ftDate              int32 day number (0001-01-01 = 1)
//   ftTime              int32 milliseconds since midnight
//   ftDateTime          double milliseconds (day number * 86400000 + time)
//   memos and blobs     uint32 byte length, then 4 zero bytes; the bytes come from BlobValue
// Blank slots hold zeros.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/engine/enginetypes.h"

struct TEngineFieldSlot {
  TFieldType DataType = ftUnknown;
  size_t Offset = 0;
  size_t Size = 0;
  int32_t FieldSize = 0;
};

class TEngineRecordLayout {
 public:
  TEngineRecordLayout() = default;
  explicit TEngineRecordLayout(const std::vector<TEngineColumn>& Columns);

  size_t RecordSize() const { return FRecordSize; }
  size_t FieldCount() const { return FSlots.size(); }
  const TEngineFieldSlot& Slot(size_t Field) const { return FSlots[Field]; }
  // Writes Row into Buffer (resized to RecordSize).
  void Encode(const TEngineRow& Row, std::vector<uint8_t>& Buffer) const;

 private:
  std::vector<TEngineFieldSlot> FSlots;
  size_t FRecordSize = 0;
};

// One record handed out by a cursor: the row's values, its identity, and the raw block, built
// when first asked for.
class TEngineRecord {
 public:
  TEngineRecord() = default;
  void Assign(const TEngineRecordLayout* Layout, const TEngineRow* Row, int64_t Id);

  int64_t Id() const { return FId; }
  const TEngineRow& Values() const { return *FRow; }
  const TFieldValue& Value(size_t Field) const { return (*FRow)[Field]; }
  const uint8_t* Buffer() const;
  size_t Size() const;
  bool IsBlank(size_t Field) const;
  // The slot of a field inside Buffer.
  const uint8_t* FieldBuffer(size_t Field) const;
  // The bytes of a memo or blob field.
  std::string BlobValue(size_t Field) const;

 private:
  const TEngineRecordLayout* FLayout = nullptr;
  const TEngineRow* FRow = nullptr;
  int64_t FId = 0;
  mutable std::vector<uint8_t> FBuffer;
  mutable bool FEncoded = false;
};
