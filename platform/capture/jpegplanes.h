#pragma once
// The picture a movie's JPEG encoder takes without converting it: full-range YCbCr with both
// chroma planes halved each way (4:2:0), the layout of the JPEG itself, made from blue-first rows
// exactly as libjpeg's own colour conversion and downsampling make it (the same JPEG bytes). A
// picture so made where its rows are still in the cache (as the live image's effects finish
// them) spares the encoder's thread reading three bytes a pixel back from memory and converting
// them, and is half as large on its way there.
//
// The planes are padded as the encoder reads them: to whole 16-row groups, and to whole 8-pixel
// blocks of the chroma planes (twice that for the luma plane), the picture's last row and column
// repeated, as libjpeg repeats them before it converts and downsamples.

#include <cstddef>
#include <cstdint>
#include <vector>

struct TJpegPlanes {
  int Width = 0;
  int Height = 0;
  int LumaStride = 0;    // bytes of a luma row, twice ChromaStride
  int ChromaStride = 0;  // bytes of a chroma row: the halved width in whole 8-pixel blocks
  int LumaRows = 0;      // the height in whole 16-row groups; the chroma planes have half as many

  // The layout for a picture of Width x Height (both above 0).
  static TJpegPlanes For(int Width, int Height);
  // One buffer holds the luma plane, then the blue and the red difference.
  size_t LumaBytes() const { return size_t(LumaStride) * size_t(LumaRows); }
  size_t ChromaBytes() const { return size_t(ChromaStride) * size_t(LumaRows / 2); }
  size_t Bytes() const { return LumaBytes() + 2 * ChromaBytes(); }
  size_t CbOffset() const { return LumaBytes(); }
  size_t CrOffset() const { return LumaBytes() + ChromaBytes(); }
  bool operator==(const TJpegPlanes&) const = default;
};

// Converts a picture's rows into planes as they come, from the top, any number at a time.
class TJpegPlanesWriter {
 public:
  // Starts a picture of the layout into Buffer (at least Layout.Bytes()).
  void Begin(const TJpegPlanes& Layout, uint8_t* Buffer);
  // The next Count rows of 24-bit pixels (blue, green, red), the first at Top, each next one Step
  // bytes on (negative for rows stored bottom-up). The rows need not stay after the call. Rows
  // past the picture's height are ignored.
  void Add(const uint8_t* Top, ptrdiff_t Step, int Count);
  // After the picture's last row: the padding. True when every row of the picture came. The
  // planes go to another thread only after this: it also orders the conversion's streaming stores.
  bool Finish();
  const TJpegPlanes& Layout() const { return FLayout; }

 private:
  // Rows Row and Row + 1 of the padded picture from these two rows of pixels.
  void ConvertPair(const uint8_t* Upper, const uint8_t* Lower, int Row);

  TJpegPlanes FLayout;
  uint8_t* FBuffer = nullptr;
  int FRows = 0;  // rows of the picture converted or waiting
  // The upper row of a pair whose lower row has not come yet.
  std::vector<uint8_t> FWaiting;
};

// The ways the conversion can go: the plain loop, AVX2's steps, AVX-512's, or the best the
// processor has.
enum class TJpegRowSteps { Plain, Avx2, Avx512, Best };
// Whether the processor has those steps.
bool JpegRowStepsAvailable(TJpegRowSteps Steps);

// The same conversion of one pair of rows (Width pixels each, Upper above Lower) into two luma
// rows and one row of each chroma plane, padded to Layout's widths; for tests and benchmarks,
// with the steps asked for (the plain loop where the processor does not have them). The AVX-512
// steps write past the cache with stores that another thread sees only after a fence.
void ConvertJpegRowPair(const TJpegPlanes& Layout, const uint8_t* Upper, const uint8_t* Lower,
                        uint8_t* LumaUpper, uint8_t* LumaLower, uint8_t* Cb, uint8_t* Cr,
                        TJpegRowSteps Steps = TJpegRowSteps::Best);
