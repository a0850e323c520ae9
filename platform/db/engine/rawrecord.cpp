/*
 * Turns an engine row into the raw byte block that rawrecord.h lays out. TEngineRecordLayout works
 * out each field's slot once per column list, and Encode fills a zeroed block from one row.
 * TEngineRecord only points at a layout and a row that someone else owns, so both must outlive it.
 * It encodes on the first call that needs bytes and reuses that block until Assign points it at
 * another row.
 */
#include "platform/db/engine/rawrecord.h"

#include <cstring>

#include "platform/db/engine/encodings.h"
#include "platform/rtl/unicode.h"

namespace {

// Each string kind gets one extra byte for the closing zero, and a column without a size is
// treated as 255 bytes wide, so its slot is 256 bytes. The 8-byte default covers int64, doubles
// and the blob length plus padding.
size_t SlotSize(const TEngineColumn& Column) {
  switch (Column.DataType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftGuid:
      return static_cast<size_t>(Column.Size > 0 ? Column.Size : 255) + 1;
    case ftSmallint:
    case ftWord:
    case ftBoolean:
      return 2;
    case ftInteger:
    case ftAutoInc:
    case ftDate:
    case ftTime:
      return 4;
    default:
      return 8;
  }
}

// memcpy writes the value whatever the alignment of Where, since slots follow odd-sized string
// slots.
template <class T>
void Put(uint8_t* Where, T Value) {
  std::memcpy(Where, &Value, sizeof Value);
}

}  // namespace

// Slots start after one blank-flag byte per field. For example, an integer and a varchar(10) give
// flags at 0 and 1, the int32 at 2, the string at 6 (11 bytes) and a record size of 17.
TEngineRecordLayout::TEngineRecordLayout(const std::vector<TEngineColumn>& Columns) {
  size_t Offset = Columns.size();
  for (const TEngineColumn& Column : Columns) {
    TEngineFieldSlot Slot;
    Slot.DataType = Column.DataType;
    Slot.Offset = Offset;
    Slot.Size = SlotSize(Column);
    Slot.FieldSize = Column.Size;
    Offset += Slot.Size;
    FSlots.push_back(Slot);
  }
  FRecordSize = Offset;
}

void TEngineRecordLayout::Encode(const TEngineRow& Row, std::vector<uint8_t>& Buffer) const {
  // Zero-filling means blank slots and the tail of every string stay zero, which also ends the
  // text.
  Buffer.assign(FRecordSize, 0);
  // When the row is shorter than the layout, the remaining fields keep zero slots with a zero
  // flag, so they read as not blank.
  for (size_t Field = 0; Field < FSlots.size() && Field < Row.size(); ++Field) {
    const TEngineFieldSlot& Slot = FSlots[Field];
    const TFieldValue& Value = Row[Field];
    uint8_t* Where = Buffer.data() + Slot.Offset;
    if (Value.IsNull()) {
      Buffer[Field] = 1;
      continue;
    }
    // A value that cannot be converted to the slot's type comes back null and is marked blank like
    // a null value.
    const TFieldValue Typed = EngineValueForType(Value, Slot.DataType);
    if (Typed.IsNull()) {
      Buffer[Field] = 1;
      continue;
    }
    switch (Slot.DataType) {
      case ftString:
      case ftFixedChar:
      case ftWideString:
      case ftGuid: {
        // Cutting at Size - 1 bytes on a character boundary keeps the slot's last byte zero.
        const std::string_view Text = Utf8TruncateBytes(Typed.String(), Slot.Size - 1);
        std::memcpy(Where, Text.data(), Text.size());
        break;
      }
      case ftSmallint:
        Put(Where, static_cast<int16_t>(Typed.Integer()));
        break;
      case ftWord:
        Put(Where, static_cast<uint16_t>(Typed.Integer()));
        break;
      case ftInteger:
      case ftAutoInc:
        Put(Where, static_cast<int32_t>(Typed.Integer()));
        break;
      case ftLargeint:
        Put(Where, static_cast<int64_t>(Typed.Integer()));
        break;
      case ftBoolean:
        Put(Where, static_cast<int16_t>(Typed.Boolean() ? -1 : 0));
        break;
      case ftDate:
        Put(Where, DateTimeToTimeStamp(Typed.Float()).Date);
        break;
      case ftTime:
        Put(Where, DateTimeToTimeStamp(Typed.Float()).Time);
        break;
      case ftDateTime:
      case ftTimeStamp:
        Put(Where, TimeStampToMSecs(DateTimeToTimeStamp(Typed.Float())));
        break;
      // Memos and blobs store only their byte length, and BlobValue supplies the bytes. Other
      // number kinds store a double, and anything else stays zero.
      default:
        if (EngineIsBlobType(Slot.DataType))
          Put(Where, static_cast<uint32_t>(Typed.String().size()));
        else if (Typed.IsNumber())
          Put(Where, Typed.Float());
        break;
    }
  }
}

void TEngineRecord::Assign(const TEngineRecordLayout* Layout, const TEngineRow* Row, int64_t Id) {
  FLayout = Layout;
  FRow = Row;
  FId = Id;
  FEncoded = false;
}

// FEncoded is cleared by Assign, so the block is rebuilt only after the record is pointed at
// another row.
const uint8_t* TEngineRecord::Buffer() const {
  if (!FEncoded) {
    FLayout->Encode(*FRow, FBuffer);
    FEncoded = true;
  }
  return FBuffer.data();
}

size_t TEngineRecord::Size() const {
  return FLayout ? FLayout->RecordSize() : 0;
}

bool TEngineRecord::IsBlank(size_t Field) const {
  return Buffer()[Field] != 0;
}

const uint8_t* TEngineRecord::FieldBuffer(size_t Field) const {
  return Buffer() + FLayout->Slot(Field).Offset;
}

std::string TEngineRecord::BlobValue(size_t Field) const {
  const TFieldValue& Value = (*FRow)[Field];
  // Non-string values are handed back as their text.
  return Value.IsString() ? Value.String() : Value.ToText();
}
