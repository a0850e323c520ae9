#pragma once
// The picture a streamed frame gives its movie in the JPEG's own planes (see
// platform/capture/jpegplanes.h), which the movie's encoder takes without converting them: the
// composed picture of an uncompressed camera, read band by band as the live image's effects
// finish it, while its rows are still in the cache; or a compressed camera's own picture, read
// from the frame bitmap. The planes change places with a buffer of the movie's, so a running movie
// neither copies nor allocates them.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/capture/jpegplanes.h"
#include "platform/rtl/wintypes.h"
#include "vcontrols/imaging/vcbitmapoptions.h"

class TMoviePlanes final : public TvcRowsReader {
 public:
  // The frames of the stream are Width x Height (the capture format's size); nothing is read
  // until the next picture starts.
  void Expect(int32_t Width, int32_t Height);

  // The live image's pipeline: a picture of the expected size is read, any other is not.
  void BeginRows(int32_t Width, int32_t Height) override;
  void ReadRows(const TvcRaster& Rows) override;
  void EndRows() override;
  // A whole picture of 24-bit rows, the top one at Top, each next one Step bytes on.
  void ReadPicture(const uint8_t* Top, ptrdiff_t Step, int32_t Width, int32_t Height);

  // Whether the last picture read was of the expected size and whole.
  bool Whole() const { return FWhole; }
  // Gives the planes of the last whole picture to the movie of the stream of CaptureWindow, from
  // within its video-stream callback; true when the movie took them.
  bool Give(HWND CaptureWindow);

 private:
  TJpegPlanes FLayout;
  std::vector<uint8_t> FPlanes;
  TJpegPlanesWriter FWriter;
  bool FReading = false;
  bool FWhole = false;
};
