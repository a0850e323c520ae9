#include "app/settings/optiontext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <system_error>

#include "platform/forms/graphics/bitmapfile.h"
#include "platform/rtl/sysutils.h"

namespace {

// One channel: blanks, then one to three decimal digits making 0 to 255, then blanks.
bool ReadChannel(std::string_view Text, int& Channel) {
  size_t Start = Text.find_first_not_of(' ');
  size_t End = Text.find_last_not_of(' ');
  if (Start == std::string_view::npos) return false;
  Text = Text.substr(Start, End - Start + 1);
  if (Text.empty() || Text.size() > 3) return false;
  int Value = 0;
  for (char C : Text) {
    if (C < '0' || C > '9') return false;
    Value = Value * 10 + (C - '0');
  }
  if (Value > 255) return false;
  Channel = Value;
  return true;
}

}  // namespace

bool ColorFromOptionText(const std::string& Text, TColor& Color) {
  static constexpr std::string_view Prefix = "RGB:";
  if (Text.size() >= Prefix.size() && SameText(Text.substr(0, Prefix.size()), std::string(Prefix))) {
    std::string_view Rest = std::string_view(Text).substr(Prefix.size());
    int Channels[3] = {0, 0, 0};
    for (int Index = 0; Index < 3; ++Index) {
      const size_t Comma = Index < 2 ? Rest.find(',') : Rest.size();
      if (Comma == std::string_view::npos) return false;
      if (!ReadChannel(Rest.substr(0, Comma), Channels[Index])) return false;
      Rest = Comma < Rest.size() ? Rest.substr(Comma + 1) : std::string_view();
    }
    Color = TColor(Channels[0] | (Channels[1] << 8) | (Channels[2] << 16));
    return true;
  }
  int32_t Value = 0;
  if (Text.empty() || !IdentToColor("cl" + Text, Value)) return false;
  Color = Value;
  return true;
}

bool VideoSizeFromOptionText(const std::string& Text, int32_t& Width, int32_t& Height) {
  const size_t X = Text.find('x');
  if (X == std::string::npos) return false;
  int32_t NewWidth = 0, NewHeight = 0;
  if (!TryStrToInt(Trim(Text.substr(0, X)), NewWidth) || !TryStrToInt(Trim(Text.substr(X + 1)), NewHeight))
    return false;
  if (!PlausibleVideoSize(NewWidth, NewHeight)) return false;
  Width = NewWidth;
  Height = NewHeight;
  return true;
}

bool PlausibleVideoSize(int32_t Width, int32_t Height) {
  // A size no camera gives and no window lays out (a hand-edited file): the layout's sums would
  // run past the integer range, and a frame of it would take gigabytes.
  return Width >= 1 && Height >= 1 && Width <= MaxPictureSide && Height <= MaxPictureSide &&
         int64_t(Width) * Height <= MaxPicturePixels;
}

bool IntervalFromOptionText(int64_t Count, const std::string& Period, uint32_t& Interval) {
  // The longest interval a timer takes (the window system's limit).
  constexpr int64_t LongestTimerInterval = 0x7FFFFFFF;
  int64_t Unit = 0;
  if (Period == "seconds")
    Unit = 1000;
  else if (Period == "minutes")
    Unit = 60000;
  else if (Period == "hours")
    Unit = 3600000;
  else
    return false;
  Interval = uint32_t(std::clamp<int64_t>(Count * Unit, 0, LongestTimerInterval));
  return true;
}

bool NumberFromOptionText(const std::string& Text, double& Value) {
  size_t At = Text.empty() || (Text[0] != '+' && Text[0] != '-') ? 0 : 1;
  const size_t Whole = At;
  while (At < Text.size() && Text[At] >= '0' && Text[At] <= '9') ++At;
  const bool WholeDigits = At > Whole;
  bool FractionDigits = false;
  if (At < Text.size() && Text[At] == '.') {
    const size_t Fraction = ++At;
    while (At < Text.size() && Text[At] >= '0' && Text[At] <= '9') ++At;
    FractionDigits = At > Fraction;
  }
  if (At != Text.size() || !(WholeDigits || FractionDigits)) return false;
  // Read with the point whatever the locale: the editor writes it so (the program's settings
  // keep the point as their decimal separator).
  const char* First = Text.data() + (Text[0] == '+' ? 1 : 0);
  double Read = 0;
  const auto [End, Error] = std::from_chars(First, Text.data() + Text.size(), Read);
  if (Error != std::errc() || End != Text.data() + Text.size() || !std::isfinite(Read)) return false;
  Value = Read;
  return true;
}
