#pragma once
// The watermark: a picture file the user chooses, loaded into 24-bit rows of a width that is a
// multiple of 4 and blended into every composed frame at its placement, with the picture's own
// alpha (a PNG that has one) or with one fixed opacity.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/wintypes.h"

class TBitmap;
class TMainWindow;
class TWatermarkBlender;

class TWatermark {
 public:
  explicit TWatermark(TMainWindow& Window);
  ~TWatermark();
  TWatermark(const TWatermark&) = delete;
  TWatermark& operator=(const TWatermark&) = delete;

  // Loads the picture file Name (trimmed; an empty name keeps the picture loaded before). PNG,
  // GIF, TIFF and icon files need the picture library: without it a box owned by Owner offers its
  // download page and nothing is blended. A file that fails to load is logged and drops the
  // watermark until a later load succeeds.
  void Load(const std::string& Name, HWND Owner);
  // Blends the watermark into Picture with its left edge at column Left and its top edge Top
  // pixels below the picture's top.
  void Blend(TBitmap* Picture, double Left, double Top, float Opacity);

  // Whether the loaded picture brings its own alpha map (the fixed opacity then does not apply).
  bool HasAlpha() const { return FHasAlpha; }
  // A load runs or failed half way: nothing is blended.
  bool NotReady() const { return FNotReady; }
  TBitmap& Bitmap() const { return *FBitmap; }
  // The rows as the blend reads them: bottom row first, Width x 3 bytes each; the alpha map
  // likewise, one byte a pixel.
  const std::vector<uint8_t>& Pixels() const { return FPixels; }
  const std::vector<uint8_t>& Alpha() const { return FAlpha; }

 private:
  void Drop();

  TMainWindow& FWindow;
  std::unique_ptr<TBitmap> FBitmap;
  std::vector<uint8_t> FPixels;
  std::vector<uint8_t> FAlpha;
  bool FHasAlpha = false;
  bool FNotReady = false;
  // The blend's tables and scratch rows, made with the first blend and kept.
  std::unique_ptr<TWatermarkBlender> FBlender;
};
