#pragma once
// Colour arithmetic and colour texts of the visual control library: channels taken apart,
// lightened or darkened, and written as the texts the colour combos and lists show.

#include <cstdint>
#include <string>

#include "platform/gdi/colors.h"

// The bytes of ColorToRGB(Color), top byte first.
void SplitColor(TColor Color, uint8_t& Top, uint8_t& Blue, uint8_t& Green, uint8_t& Red);
// Six hexadecimal digits, the bytes in argument order, in upper case like IntToHex: colour
// texts are compared with IntToHex texts, and a lower-case text would never match one.
std::string ColorBytesToHex(uint8_t First, uint8_t Second, uint8_t Third);
// "RGB: 255, 0, 0".
std::string ColorToRGBText(TColor Color);
// Each channel moved by Amount: with AsPercent, toward white (Amount > 0) or black by that
// percentage of the distance; otherwise by Amount itself; clamped to 0 ... 255.
TColor AdjustColor(TColor Color, int32_t Amount, bool AsPercent);
uint8_t MaxChannel(TColor Color);
// ColorToImageListColor (clNone to CLR_NONE, clDefault to CLR_DEFAULT, else the RGB value) is
// the class library's own, from platform/forms/graphics/imagelist.h.
