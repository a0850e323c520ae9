// Arbitrary bytes as the option texts the program converts from a hand-edited settings file: a
// colour ("Aqua", "RGB: 86, 52, 18"), a log file name, a video window size ("320 x 240") and a
// spin row's number ("0.5"). A colour that converts is a real colour: a named one, or red, green
// and blue within 0 to 255; a number that converts is finite and written with digits alone.
#include <cmath>
#include <cstdint>
#include <string>

#include "app/settings/errorlog.h"
#include "app/settings/optiontext.h"
#include "platform/rtl/assertion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string Text(reinterpret_cast<const char*>(Data), Size);
  TColor Color = 0x12345678;
  const bool Converted = ColorFromOptionText(Text, Color);
  if (!Converted) KORCAM_ASSERT(Color == 0x12345678);
  if (Converted && Text.size() >= 4 && (Text[0] == 'R' || Text[0] == 'r'))
    KORCAM_ASSERT(Color >= 0 && Color <= 0xFFFFFF);
  const std::string Path = ErrorLogPath(Text, "/opt/korcam/");
  // A text without a folder part names a file in the program folder.
  if (Text.find('/') == std::string::npos) KORCAM_ASSERT(Path.rfind("/opt/korcam/", 0) == 0);
  // A size is read only from a text with an "x" in it; otherwise the size stays.
  int32_t Width = -7, Height = -7;
  if (!VideoSizeFromOptionText(Text, Width, Height))
    KORCAM_ASSERT(Width == -7 && Height == -7);
  else
    KORCAM_ASSERT(Text.find('x') != std::string::npos);
  double Number = -7.5;
  if (!NumberFromOptionText(Text, Number))
    KORCAM_ASSERT(Number == -7.5);
  else
    KORCAM_ASSERT(std::isfinite(Number) && Text.find_first_not_of("+-0123456789.") == std::string::npos);
  return 0;
}
