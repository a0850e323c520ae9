#include "vcontrols/common/vccolors.h"

#include "platform/rtl/format.h"
#include "platform/rtl/sysutils.h"

void SplitColor(TColor Color, uint8_t& Top, uint8_t& Blue, uint8_t& Green, uint8_t& Red) {
  const uint32_t Rgb = uint32_t(ColorToRGB(Color));
  Top = uint8_t(Rgb >> 24);
  Blue = uint8_t(Rgb >> 16);
  Green = uint8_t(Rgb >> 8);
  Red = uint8_t(Rgb);
}

std::string ColorBytesToHex(uint8_t First, uint8_t Second, uint8_t Third) {
  return Format("%2.2x%2.2x%2.2x", int(First), int(Second), int(Third));
}

std::string ColorToRGBText(TColor Color) {
  const uint32_t Rgb = uint32_t(ColorToRGB(Color));
  return "RGB: " + IntToStr(Rgb & 0xFF) + ", " + IntToStr((Rgb >> 8) & 0xFF) + ", " +
         IntToStr((Rgb >> 16) & 0xFF);
}

namespace {

int32_t AdjustChannel(int32_t Value, int32_t Amount, bool AsPercent) {
  int64_t Result;
  if (!AsPercent)
    Result = int64_t(Value) + Amount;
  else if (Amount > 0)
    Result = Value + ((255 - Value) * int64_t(Amount)) / 100;
  else
    Result = Value + (Value * int64_t(Amount)) / 100;
  return Result < 0 ? 0 : Result > 255 ? 255 : int32_t(Result);
}

}  // namespace

TColor AdjustColor(TColor Color, int32_t Amount, bool AsPercent) {
  const uint32_t Rgb = uint32_t(ColorToRGB(Color));
  const int32_t Red = AdjustChannel(Rgb & 0xFF, Amount, AsPercent);
  const int32_t Blue = AdjustChannel((Rgb >> 16) & 0xFF, Amount, AsPercent);
  const int32_t Green = AdjustChannel((Rgb >> 8) & 0xFF, Amount, AsPercent);
  return TColor(Red | Green << 8 | Blue << 16);
}

uint8_t MaxChannel(TColor Color) {
  const uint32_t Rgb = uint32_t(ColorToRGB(Color));
  uint8_t Result = uint8_t(Rgb);
  if (uint8_t(Rgb >> 8) > Result) Result = uint8_t(Rgb >> 8);
  if (uint8_t(Rgb >> 16) > Result) Result = uint8_t(Rgb >> 16);
  return Result;
}
