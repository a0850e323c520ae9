// Measurements of the library's rich edit: the texts the paragraph and tab dialogs (and the
// ruler) show and read, in inches or centimetres, and their twips.

#include <algorithm>
#include <cmath>

#include "kvcontrols/editors/common/kvdatetextutils.h"
#include "kvcontrols/grid/kvrichedit.h"
#include "platform/rtl/numberformat.h"

std::string TkvCustomRichEdit::CutMeasure(const std::string& Text) {
  size_t End = Text.size();
  while (End > 0) {
    const char Last = Text[End - 1];
    if (Last != ' ' && Last != '\'' && Last != 'c' && Last != 'C' && Last != 'm' && Last != 'M') break;
    --End;
  }
  return Text.substr(0, End);
}

std::string TkvCustomRichEdit::FormatMeasure(double Value) const {
  return FloatToStr(Value) + (MeasurementUnits() == muCentimeters ? " cm" : "''");
}

std::string TkvCustomRichEdit::FormatMeasureRounded(int Divisions, double Value) const {
  if (Divisions <= 0) Divisions = MeasurementUnits() == muCentimeters ? 20 : 8;
  const double Nudge = 1.0 / (Divisions * 1.5);
  const double Moved = Value < 0 ? Value - Nudge : Value + Nudge;
  const int64_t Thousandths = int64_t(std::trunc(Moved * 1000));
  // The remainder keeps the sign of the value, so negative values snap toward zero as well.
  // Divisions finer than a thousandth would make a step of nothing: thousandths are as fine as
  // the snap goes.
  const int64_t Step = std::max(1000 / Divisions, 1);
  return FormatMeasure(double(Thousandths - Thousandths % Step) / 1000);
}

int32_t TkvCustomRichEdit::MeasureToTwips(const std::string& Text) const {
  double Value = double(StrToFloat(CutMeasure(Text))) * 1440;
  if (MeasurementUnits() == muCentimeters) Value /= kvCentimetresPerInch;
  // Far outside any page; kept inside the integer so that a huge typed number cannot overflow.
  return int32_t(std::trunc(std::clamp(Value, -2e9, 2e9)));
}

double TkvCustomRichEdit::TwipsToMeasure(int32_t Twips) const {
  double Value = double(Twips) / 1440;
  if (MeasurementUnits() == muCentimeters) Value *= kvCentimetresPerInch;
  // Hundredths, halves to even (the processor's rounding).
  return std::nearbyint(Value * 100) / 100;
}

bool TkvCustomRichEdit::IsMeasure(const std::string& Text, int32_t MinTwips, int32_t MaxTwips) const {
  const std::string Number = CutMeasure(Text);
  long double Value = 0;
  // An empty text would only fail later, in the conversion, so it is no measurement here.
  if (Number.empty() || !kvIsFloatText(Number) || !TryStrToFloat(Number, Value)) return false;
  const int32_t Twips = MeasureToTwips(Number);
  return Twips >= MinTwips && Twips <= MaxTwips;
}
