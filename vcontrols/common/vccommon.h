#pragma once
// What the visual control library says of itself. Its shared routines that need no window are
// split by concern: colours (vccolors.h), texts and string lists (vctokens.h), and the rectangle
// arithmetic of layouts (vclayout.h).

// The library's version text.
extern const char* const vcVersion;
