#pragma once
// Option texts that stand for something else: a colour as the colour combos store it in an
// option ("Aqua", "None", or "RGB: 86, 52, 18" for a colour the combos do not list), a timer's
// period ("minutes") and a video window size ("320 x 240").

#include <cstdint>
#include <string>

#include "platform/gdi/colors.h"

// The colour a text names: a colour name without its "cl" prefix, compared without regard to
// case, or "RGB: " and the red, green and blue values (0 to 255) separated by commas. False,
// and Color untouched, for anything else.
bool ColorFromOptionText(const std::string& Text, TColor& Color);

// The timer interval, in milliseconds, of a count of "seconds", "minutes" or "hours" (the period
// rows' entries): negative counts give 0, and a period longer than a timer takes (about 24.8
// days) waits that long rather than wrapping to a short one. False, and Interval untouched, for
// any other period text.
bool IntervalFromOptionText(int64_t Count, const std::string& Period, uint32_t& Interval);

// The width and height of a video window size text: the whole numbers before and after its first
// "x", blanks around them allowed ("320 x 240", also a hand-edited "640x480"). False, and both
// untouched, when the text holds no such pair or a size past what a picture may have (a side of
// 1 to 32768 pixels, at most 2^25 pixels in all).
bool VideoSizeFromOptionText(const std::string& Text, int32_t& Width, int32_t& Height);
// Whether a picture of that size may be: the bounds above.
bool PlausibleVideoSize(int32_t Width, int32_t Height);

// The number of a spin row's text as its editor writes it: an optional sign, digits, and at most
// one decimal point followed by digits ("15", "-4", "0.5"). False, and Value untouched, for
// anything else (an exponent, a second point, letters, blanks).
bool NumberFromOptionText(const std::string& Text, double& Value);
