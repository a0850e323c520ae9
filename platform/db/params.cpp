#include "platform/db/params.h"

#include <cmath>
#include <cstdint>

#include "platform/classes/component.h"
#include "platform/db/dbconsts.h"
#include "platform/db/engine/encodings.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numberformat.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/sysutils.h"

KORCAM_REGISTER_CLASS(TParam)
KORCAM_REGISTER_CLASS(TParams)

TParam::TParam(TCollection* Collection) : TCollectionItem(Collection) {}

void TParam::SetValue(const TFieldValue& Value) {
  FValue = Value;
  FBound = true;
  if (FDataType != ftUnknown || Value.IsNull()) return;
  if (Value.IsInteger())
    FDataType = ftInteger;
  else if (Value.IsFloat())
    FDataType = ftFloat;
  else if (Value.IsBoolean())
    FDataType = ftBoolean;
  else
    FDataType = ftString;
}

void TParam::Clear() {
  FValue = TFieldValue();
  FBound = true;
}

void TParam::SetAsString(const std::string& Value) {
  if (FDataType == ftUnknown) FDataType = ftString;
  SetValue(TFieldValue(Value));
}

namespace {

// A text that the engine's form ("12", "2.5") does not read as a number is read as a typed one, in
// the locale's form; a text that is neither raises the conversion error, as a field's own
// conversion does, so a mistyped value is not taken for 0.
double TextAsFloat(const std::string& Text) {
  double Number = 0;
  if (!TryStrToFloat(Text, Number)) throw EConvertError(Format(SInvalidFloat, Text));
  return Number;
}

// A text outside the integer's range is the conversion error too, not its truncated low bits.
int32_t TextAsInteger(const std::string& Text) {
  double Number = 0;
  if (TryStrToFloat(Text, Number)) {
    const double Rounded = std::round(Number);
    if (Rounded >= INT32_MIN && Rounded <= INT32_MAX) return static_cast<int32_t>(Rounded);
  }
  return StrToInt(Text);
}

// A flag's text the engine's form does not read ("TRUE", "tRuE", "-1") is read as a typed one; a
// text that is neither true, false nor a number raises the conversion error, so a mistyped flag is
// not taken for false.
bool TextAsBoolean(const std::string& Text) {
  bool Flag = false;
  if (!TryStrToBool(Trim(Text), Flag)) throw EConvertError(Format(SInvalidBoolean, Text));
  return Flag;
}

}  // namespace

int32_t TParam::AsInteger() const {
  if (FValue.IsNull()) return 0;
  const TFieldValue Number = EngineValueForType(FValue, ftInteger);
  const bool InRange = !Number.IsNull() && Number.Integer() >= INT32_MIN && Number.Integer() <= INT32_MAX;
  if (FValue.IsString() && !InRange) return TextAsInteger(FValue.String());
  // A number past the integer's range (a float or a 64-bit integer) is the conversion error, as
  // its text is, rather than its low bits or 0 passing for the value.
  if (!InRange) throw EConvertError(Format(SInvalidInteger, FValue.ToText()));
  return static_cast<int32_t>(Number.Integer());
}

void TParam::SetAsInteger(int32_t Value) {
  if (FDataType == ftUnknown) FDataType = ftInteger;
  SetValue(TFieldValue(Value));
}

double TParam::AsFloat() const {
  const TFieldValue Number = EngineValueForType(FValue, ftFloat);
  if (Number.IsNull() && FValue.IsString()) return TextAsFloat(FValue.String());
  return Number.IsNull() ? 0 : Number.Float();
}

void TParam::SetAsFloat(double Value) {
  if (FDataType == ftUnknown) FDataType = ftFloat;
  SetValue(TFieldValue(Value));
}

bool TParam::AsBoolean() const {
  const TFieldValue Flag = EngineValueForType(FValue, ftBoolean);
  if (Flag.IsNull() && FValue.IsString()) return TextAsBoolean(FValue.String());
  return !Flag.IsNull() && Flag.Boolean();
}

void TParam::SetAsBoolean(bool Value) {
  if (FDataType == ftUnknown) FDataType = ftBoolean;
  SetValue(TFieldValue(Value));
}

void TParam::SetAsDateTime(TDateTime Value) {
  if (FDataType == ftUnknown) FDataType = ftDateTime;
  SetValue(TFieldValue(Value));
}

void TParam::SetAsDate(TDateTime Value) {
  FDataType = ftDate;
  SetValue(TFieldValue(std::trunc(Value)));
}

void TParam::Assign(TPersistent* Source) {
  if (auto* Other = dynamic_cast<TParam*>(Source)) {
    FName = Other->FName;
    FDataType = Other->FDataType;
    FParamType = Other->FParamType;
    FValue = Other->FValue;
    FBound = Other->FBound;
    return;
  }
  TCollectionItem::Assign(Source);
}

namespace {

// A date, time or date-time parameter's value as a day number. A text is read in the engine's
// form ("YYYY-MM-DD hh:mm:ss") or else as the program reads a typed one, in the locale's formats;
// a text that is neither raises the conversion error rather than sending a wrong value.
TDateTime ParamMoment(const TFieldValue& Value, TFieldType DataType) {
  // Only a whole text is read in the engine's form: its scan stops after the date, and
  // "1999-01-03x" was sent as 1999-01-03 where the locale's reading refuses it.
  TDateTime Scanned = 0;
  size_t Used = 0;
  const bool EngineForm = !Value.IsString() || (EngineScanDateTime(Value.String(), Scanned, &Used) &&
                                                Used == Value.String().size());
  // A time alone in the engine's form ("09:30") names no day, as "9:30" does not.
  if (DataType == ftDate && Value.IsString() && EngineIsTimeAloneText(Value.String()))
    throw EConvertError(Format(SInvalidDate, Value.String()));
  const TFieldValue Typed = EngineForm ? EngineValueForType(Value, DataType) : TFieldValue();
  if (Typed.IsNull()) {
    TDateTime Moment = 0;
    // A time reads a time first: where the locale separates hours and minutes as it does days and
    // months ("10.11"), the date reading sent midnight.
    if (DataType == ftTime && TryStrToTime(Value.ToText(), Moment)) return Moment;
    // A time alone ("9:30", or a bare "12" read as an hour) names no day: a date parameter sent
    // 30 December 1899 for it, where a plain text meeting a column of dates is refused.
    if (DataType == ftDate && TryStrToTime(Value.ToText(), Moment))
      throw EConvertError(Format(SInvalidDate, Value.ToText()));
    Moment = StrToDateTime(Value.ToText());
    if (DataType == ftDate) Moment = std::trunc(Moment);
    if (DataType == ftTime) Moment = std::fabs(Moment - std::trunc(Moment));
    return Moment;
  }
  return Typed.Float();
}

}  // namespace

TDateTime TParam::AsDateTime() const {
  if (FValue.IsNull()) return 0;
  // A text read as a plain number gave 0 for every date typed in the locale's format; it is read
  // as the date that is sent for it, and a text that names none is an error, not the day 0.
  if (FValue.IsString()) return ParamMoment(FValue, ftDateTime);
  return AsFloat();
}

TFieldValue TParam::EngineValue() const {
  if (FValue.IsNull()) return FValue;
  switch (FDataType) {
    case ftDate:
      return TFieldValue(EngineDateText(ParamMoment(FValue, ftDate)));
    case ftTime:
      return TFieldValue(EngineTimeText(ParamMoment(FValue, ftTime)));
    case ftDateTime:
    case ftTimeStamp:
      return TFieldValue(EngineDateTimeText(ParamMoment(FValue, ftDateTime)));
    case ftUnknown:
      return FValue;
    default: {
      const TFieldValue Typed = EngineValueForType(FValue, FDataType);
      if (!Typed.IsNull() || !FValue.IsString()) return Typed.IsNull() ? FValue : Typed;
      // A text the engine's form does not read is read as AsFloat, AsInteger and AsBoolean read it
      // ("2,5" where the locale writes a decimal comma, "tRuE"), and one that is no number or flag
      // raises the conversion error: sent as it was, a column of numbers or flags stored the text
      // or the server refused a value the program reads.
      switch (FDataType) {
        case ftBoolean:
          return TFieldValue(TextAsBoolean(FValue.String()));
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftFMTBcd:
          return TFieldValue(TextAsFloat(FValue.String()));
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc:
          return TFieldValue(TextAsInteger(FValue.String()));
        case ftLargeint: {
          const double Number = std::round(TextAsFloat(FValue.String()));
          if (!(std::fabs(Number) <= 9.2e18)) throw EConvertError(Format(SInvalidInteger, FValue.String()));
          return TFieldValue(static_cast<int64_t>(Number));
        }
        default:
          return FValue;
      }
    }
  }
}

TParams::TParams(TPersistent* AOwner) : TOwnedCollection(AOwner, TParam::StaticClass()) {
  SetPropName("Params");
}

TParam* TParams::CreateParam(TFieldType DataType, const std::string& Name, TParamType ParamType) {
  auto* Param = static_cast<TParam*>(TCollection::Add());
  Param->SetName(Name);
  Param->SetDataType(DataType);
  Param->SetParamType(ParamType);
  return Param;
}

TParam* TParams::FindParam(const std::string& Name) const {
  for (int Index = 0; Index < Count(); ++Index)
    if (SameText(Items(Index)->Name(), Name)) return Items(Index);
  return nullptr;
}

TParam* TParams::ParamByName(const std::string& Name) const {
  TParam* Param = FindParam(Name);
  if (!Param) DatabaseError("Parameter '" + Name + "' not found");
  return Param;
}

void TParams::SetNames(const std::vector<std::string>& Names) {
  TParams Old(nullptr);
  Old.Assign(this);
  Clear();
  for (const std::string& Name : Names) {
    if (FindParam(Name)) continue;
    TParam* Param = CreateParam(ftUnknown, Name, ptInput);
    if (TParam* Previous = Old.FindParam(Name)) Param->Assign(Previous);
  }
}

std::vector<TFieldValue> TParams::ValuesFor(const std::vector<std::string>& Names) const {
  std::vector<TFieldValue> Values;
  for (const std::string& Name : Names) {
    const TParam* Param = ParamByName(Name);
    if (!Param->Bound())
      DatabaseError(DBFormat(SNoParameterValue, {Param->Name()}),
                    dynamic_cast<const TComponent*>(GetOwner()));
    Values.push_back(Param->EngineValue());
  }
  return Values;
}

std::vector<TFieldType> TParams::TypesFor(const std::vector<std::string>& Names) const {
  std::vector<TFieldType> Types;
  for (const std::string& Name : Names) Types.push_back(ParamByName(Name)->DataType());
  return Types;
}
