/*
 * Implements the numeric field kinds: reading the record's value as an integer, a float or text,
 * writing it through a range check, and building the display and edit texts. TNumericField holds
 * what the kinds share. Each kind's string, integer and float setters funnel into its
 * SetAsLargeIntValue (integer kinds) or SetAsFloatValue (float and BCD kinds), which checks the
 * range and only then calls SetData, so a refused value leaves the record as it was. Reading
 * AsInteger narrows through a 32-bit check that raises rather than truncating.
 */
#include "platform/db/numericfields.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/db/dbconsts.h"
#include "platform/rtl/format.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/numberformat.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/sysutils.h"

KORCAM_REGISTER_CLASS(TNumericField)
KORCAM_REGISTER_CLASS(TIntegerField)
KORCAM_REGISTER_CLASS(TSmallintField)
KORCAM_REGISTER_CLASS(TWordField)
KORCAM_REGISTER_CLASS(TAutoIncField)
KORCAM_REGISTER_CLASS(TLargeintField)
KORCAM_REGISTER_CLASS(TFloatField)
KORCAM_REGISTER_CLASS(TCurrencyField)
KORCAM_REGISTER_CLASS(TBCDField)
KORCAM_REGISTER_CLASS(TFMTBCDField)

namespace {

// Halves go to the even neighbour, as the class library rounds. A number no 64-bit integer holds
// (1e30, an infinity, not a number) is the conversion error: the cast would give an arbitrary value.
int64_t RoundToInteger(double Value) {
  // nearbyint follows the current rounding mode; in the default mode 2.5 gives 2, 3.5 gives 4 and
  // -0.5 gives -0.
  const double Rounded = std::nearbyint(Value);
  // Written as a negated test so a NaN, which fails every comparison, also raises. The upper bound
  // is exclusive because 2^63 itself is one past the largest int64, while -2^63 fits exactly.
  if (!(Rounded >= -0x1p63 && Rounded < 0x1p63))
    throw EConvertError(Format(SInvalidInteger, FloatToStr(Value)));
  return static_cast<int64_t>(Rounded);
}

// AsInteger of a number past the 32-bit range is the conversion error, as it is for a text field
// holding that number and for a parameter, rather than its low bits passing for the value.
int32_t NarrowToInteger(int64_t Value) {
  // For example, 3000000000 read from a 64-bit or float field raises here instead of becoming a
  // negative 32-bit number.
  if (Value < INT32_MIN || Value > INT32_MAX) throw EConvertError(Format(SInvalidInteger, IntToStr(Value)));
  return static_cast<int32_t>(Value);
}

bool IsDigitOrSign(char32_t Char) {
  return (Char >= '0' && Char <= '9') || Char == '+' || Char == '-';
}

bool IsFloatChar(char32_t Char) {
  // The separator is cast to unsigned char so that a byte above 127 compares as its code point
  // rather than as a negative char.
  return IsDigitOrSign(Char) || Char == 'E' || Char == 'e' ||
         Char == static_cast<unsigned char>(FormatSettings().DecimalSeparator);
}

std::string FloatText(double Value, const std::string& Format, bool Currency, bool DisplayText,
                      int Precision) {
  // A user format wins over both Currency and Precision.
  if (!Format.empty()) return FormatFloat(Format, Value);
  if (Currency) {
    const int Decimals = FormatSettings().CurrencyDecimals;
    // The display text gets the currency format; the edit text gets plain fixed digits with the
    // same decimals, so an editor is not handed a currency symbol to type back.
    return FloatToStrF(Value, DisplayText ? ffCurrency : ffFixed, Precision, Decimals);
  }
  return FloatToStrF(Value, ffGeneral, Precision, 0);
}

double ParseFloat(const TField& Field, const std::string& Text) {
  long double Value = 0;
  // A number past the double's range ("1e400") would be stored as an infinity that cannot even
  // be typed back.
  if (!TryStrToFloat(Text, Value) || !(std::fabs(Value) <= std::numeric_limits<double>::max()))
    DatabaseErrorFmt(SInvalidFloatValue, {Text, Field.DisplayName()});
  return static_cast<double>(Value);
}

int64_t ParseInteger(const TField& Field, const std::string& Text) {
  int64_t Value = 0;
  if (!TryStrToInt64(Text, Value)) DatabaseErrorFmt(SInvalidIntegerValue, {Text, Field.DisplayName()});
  return Value;
}

}  // namespace

TNumericField::TNumericField(TComponent* AOwner) : TField(AOwner) {
  FAlignment = taRightJustify;
}

void TNumericField::SetDisplayFormat(const std::string& Value) {
  if (FDisplayFormat == Value) return;
  FDisplayFormat = Value;
  PropertyChanged(false);
}

void TNumericField::SetEditFormat(const std::string& Value) {
  if (FEditFormat == Value) return;
  FEditFormat = Value;
  PropertyChanged(false);
}

const std::string& TNumericField::TextFormat(bool DisplayText) const {
  return DisplayText || FEditFormat.empty() ? FDisplayFormat : FEditFormat;
}

int64_t TNumericField::StoredInteger() const {
  TFieldValue Value;
  // A null field reads as 0 here; callers that must tell null apart check GetData themselves.
  return GetData(Value) ? Value.Integer() : 0;
}

double TNumericField::StoredFloat() const {
  TFieldValue Value;
  return GetData(Value) ? Value.Float() : 0.0;
}

std::string TNumericField::IntegerAsString() const {
  TFieldValue Value;
  return GetData(Value) ? IntToStr(Value.Integer()) : std::string();
}

std::string TNumericField::FloatAsString() const {
  TFieldValue Value;
  return GetData(Value) ? FloatToStr(Value.Float()) : std::string();
}

void TNumericField::SetIntegerText(const std::string& Text) {
  // Empty text makes the field null rather than 0.
  if (Text.empty()) {
    Clear();
    return;
  }
  // This is a virtual call, so the concrete kind's range check applies. Float kinds accept the
  // integer through their own SetAsLargeIntValue, which converts it to double.
  SetAsLargeIntValue(ParseInteger(*this, Text));
}

void TNumericField::SetFloatText(const std::string& Text) {
  if (Text.empty()) {
    Clear();
    return;
  }
  SetAsFloatValue(ParseFloat(*this, Text));
}

void TNumericField::CheckFloatRange(double Value, double Min, double Max) const {
  // Min and Max both 0 means no range. With Min 0 and Max 10, writing 11 raises. A range of
  // exactly 0..0 cannot be expressed.
  if ((Min != 0 || Max != 0) && (Value < Min || Value > Max))
    RangeError(FloatToStr(Value), FloatToStr(Min), FloatToStr(Max));
}

void TNumericField::GetIntegerText(std::string& Text, bool DisplayText) const {
  TFieldValue Value;
  if (!GetData(Value)) {
    Text.clear();
    return;
  }
  // When DisplayText is false and EditFormat is empty, this yields DisplayFormat, so the edit text
  // matches the text the editor showed.
  const std::string& Format = TextFormat(DisplayText);
  Text = Format.empty() ? IntToStr(Value.Integer())
                        : FormatFloat(Format, static_cast<long double>(Value.Integer()));
}

void TNumericField::GetFloatText(std::string& Text, bool DisplayText, bool Currency, int Precision) const {
  TFieldValue Value;
  if (!GetData(Value)) {
    Text.clear();
    return;
  }
  Text = FloatText(Value.Float(), TextFormat(DisplayText), Currency, DisplayText, Precision);
}

// ---------------------------------------------------------------------------------------------

TIntegerField::TIntegerField(TComponent* AOwner) : TNumericField(AOwner) {
  SetDataType(ftInteger);
}

void TIntegerField::SetMaxValue(int32_t Value) {
  FMaxValue = Value;
}
void TIntegerField::SetMinValue(int32_t Value) {
  FMinValue = Value;
}

bool TIntegerField::IsValidChar(char32_t InputChar) const {
  return IsDigitOrSign(InputChar);
}

int64_t TIntegerField::GetAsLargeInt() const {
  return StoredInteger();
}

int32_t TIntegerField::GetAsInteger() const {
  return NarrowToInteger(GetAsLargeInt());
}

std::string TIntegerField::GetAsString() const {
  return IntegerAsString();
}

void TIntegerField::SetAsStringValue(const std::string& Value) {
  SetIntegerText(Value);
}

void TIntegerField::SetAsLargeIntValue(int64_t Value) {
  // A custom range replaces the type's range rather than narrowing it. For a smallint with both
  // bounds 0, 40000 fails against -32768..32767. With MinValue 1 and MaxValue 100, only 1..100 is
  // accepted.
  const bool OwnRange = FMinValue != 0 || FMaxValue != 0;
  const int64_t Min = OwnRange ? FMinValue : TypeMin();
  const int64_t Max = OwnRange ? FMaxValue : TypeMax();
  if (Value < Min || Value > Max) RangeError(IntToStr(Value), IntToStr(Min), IntToStr(Max));
  SetData(TFieldValue(Value));
}

void TIntegerField::SetAsFloatValue(double Value) {
  // The value is rounded first and then range-checked as an integer, so with a range of 0..2,
  // writing 2.5 stores 2 and 2.6 raises.
  SetAsLargeIntValue(RoundToInteger(Value));
}

void TIntegerField::GetText(std::string& Text, bool DisplayText) const {
  GetIntegerText(Text, DisplayText);
}

TSmallintField::TSmallintField(TComponent* AOwner) : TIntegerField(AOwner) {
  SetDataType(ftSmallint);
}

TWordField::TWordField(TComponent* AOwner) : TIntegerField(AOwner) {
  SetDataType(ftWord);
}

TAutoIncField::TAutoIncField(TComponent* AOwner) : TIntegerField(AOwner) {
  SetDataType(ftAutoInc);
}

// ---------------------------------------------------------------------------------------------

TLargeintField::TLargeintField(TComponent* AOwner) : TNumericField(AOwner) {
  SetDataType(ftLargeint);
}

void TLargeintField::SetMaxValue(int64_t Value) {
  FMaxValue = Value;
}
void TLargeintField::SetMinValue(int64_t Value) {
  FMinValue = Value;
}

bool TLargeintField::IsValidChar(char32_t InputChar) const {
  return IsDigitOrSign(InputChar);
}

int64_t TLargeintField::GetAsLargeInt() const {
  return StoredInteger();
}

int32_t TLargeintField::GetAsInteger() const {
  return NarrowToInteger(GetAsLargeInt());
}

std::string TLargeintField::GetAsString() const {
  return IntegerAsString();
}

void TLargeintField::SetAsStringValue(const std::string& Value) {
  SetIntegerText(Value);
}

void TLargeintField::SetAsLargeIntValue(int64_t Value) {
  // There is no type range here, because a 64-bit value is already within the type. Only a custom
  // MinValue..MaxValue is checked.
  if ((FMinValue != 0 || FMaxValue != 0) && (Value < FMinValue || Value > FMaxValue))
    RangeError(IntToStr(Value), IntToStr(FMinValue), IntToStr(FMaxValue));
  SetData(TFieldValue(Value));
}

void TLargeintField::SetAsFloatValue(double Value) {
  SetAsLargeIntValue(RoundToInteger(Value));
}

void TLargeintField::GetText(std::string& Text, bool DisplayText) const {
  GetIntegerText(Text, DisplayText);
}

// ---------------------------------------------------------------------------------------------

TFloatField::TFloatField(TComponent* AOwner) : TNumericField(AOwner) {
  SetDataType(ftFloat);
}

void TFloatField::SetCurrency(bool Value) {
  if (FCurrency == Value) return;
  FCurrency = Value;
  PropertyChanged(false);
}

void TFloatField::SetMaxValue(double Value) {
  FMaxValue = Value;
}
void TFloatField::SetMinValue(double Value) {
  FMinValue = Value;
}

void TFloatField::SetPrecision(int32_t Value) {
  // Out-of-range requests are clamped, not refused: 20 becomes 15 and 1 becomes 2. The clamping
  // happens before the equality test, so setting 20 when the precision is already 15 changes
  // nothing.
  if (Value < 2) Value = 2;
  if (Value > 15) Value = 15;
  if (FPrecision == Value) return;
  FPrecision = Value;
  PropertyChanged(false);
}

bool TFloatField::IsValidChar(char32_t InputChar) const {
  return IsFloatChar(InputChar);
}

double TFloatField::GetAsFloat() const {
  return StoredFloat();
}

int32_t TFloatField::GetAsInteger() const {
  // The value is rounded half to even and then narrowed, so 1e10 raises the conversion error
  // instead of wrapping.
  return NarrowToInteger(RoundToInteger(GetAsFloat()));
}

int64_t TFloatField::GetAsLargeInt() const {
  return RoundToInteger(GetAsFloat());
}

std::string TFloatField::GetAsString() const {
  return FloatAsString();
}

void TFloatField::SetAsStringValue(const std::string& Value) {
  SetFloatText(Value);
}

void TFloatField::SetAsFloatValue(double Value) {
  CheckFloatRange(Value, FMinValue, FMaxValue);
  SetData(TFieldValue(Value));
}

void TFloatField::GetText(std::string& Text, bool DisplayText) const {
  GetFloatText(Text, DisplayText, FCurrency, FPrecision);
}

TCurrencyField::TCurrencyField(TComponent* AOwner) : TFloatField(AOwner) {
  SetDataType(ftCurrency);
  // Currency is set directly rather than through SetCurrency, so no property-change notice is sent
  // during construction.
  FCurrency = true;
}

// ---------------------------------------------------------------------------------------------

TBCDField::TBCDField(TComponent* AOwner) : TNumericField(AOwner) {
  SetDataType(ftBCD);
  // The default is four decimals, matching the property's declared default.
  TField::SetSize(4);
}

int32_t TBCDField::Size() const {
  return TField::Size();
}

void TBCDField::SetSize(int32_t Value) {
  TField::SetSize(Value);
}

void TBCDField::SetCurrency(bool Value) {
  if (FCurrency == Value) return;
  FCurrency = Value;
  PropertyChanged(false);
}

void TBCDField::SetMaxValue(double Value) {
  FMaxValue = Value;
}
void TBCDField::SetMinValue(double Value) {
  FMinValue = Value;
}
void TBCDField::SetPrecision(int32_t Value) {
  FPrecision = Value;
}

bool TBCDField::IsValidChar(char32_t InputChar) const {
  return IsFloatChar(InputChar);
}

double TBCDField::GetAsFloat() const {
  return StoredFloat();
}

int32_t TBCDField::GetAsInteger() const {
  return NarrowToInteger(RoundToInteger(GetAsFloat()));
}

int64_t TBCDField::GetAsLargeInt() const {
  return RoundToInteger(GetAsFloat());
}

std::string TBCDField::GetAsString() const {
  return FloatAsString();
}

void TBCDField::SetAsStringValue(const std::string& Value) {
  SetFloatText(Value);
}

void TBCDField::SetAsFloatValue(double Value) {
  // A fixed-point value keeps Size decimals, rounded half away from zero.
  const int Decimals = Size() > 0 && Size() < 16 ? Size() : 4;
  const double Scale = std::pow(10.0, Decimals);
  Value = std::round(Value * Scale) / Scale;
  // The range is checked after rounding, so a value that rounds into range is accepted and one
  // that rounds out of range is refused.
  CheckFloatRange(Value, FMinValue, FMaxValue);
  SetData(TFieldValue(Value));
}

void TBCDField::GetText(std::string& Text, bool DisplayText) const {
  // The text always uses 15 significant digits; the Precision property of this kind does not
  // affect it.
  GetFloatText(Text, DisplayText, FCurrency, 15);
}

TFMTBCDField::TFMTBCDField(TComponent* AOwner) : TBCDField(AOwner) {
  SetDataType(ftFMTBcd);
}
