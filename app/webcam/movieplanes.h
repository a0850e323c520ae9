#pragma once
// The picture a streamed frame gives its movie in the JPEG's own planes (see
// platform/capture/jpegplanes.h), which the movie's encoder takes without converting them: the
// composed picture of an uncompressed camera, read band by band as the live image's effects
// finish it, while its rows are still in the cache; or a compressed camera's own picture, read
// from the frame bitmap. The planes change places with a buffer of the movie's, so a running movie
// neither copies nor allocates them.
//
// The movie keeps the frames' size (the capture format's), while the live image has the video
// panel's: a picture of another size is scaled to the movie's as its rows come, each pixel of the
// movie taking the picture's pixel nearest its centre. The panel's picture is itself the frame
// stretched smoothly, so the nearest pixel gives back what the live image shows, stamps included,
// at a fraction of an interpolation's cost.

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

  // The live image's pipeline: a picture of any size is read, scaled to the expected size when
  // it has another.
  void BeginRows(int32_t Width, int32_t Height) override;
  void ReadRows(const TvcRaster& Rows) override;
  void EndRows() override;
  // A whole picture of 24-bit rows, the top one at Top, each next one Step bytes on.
  void ReadPicture(const uint8_t* Top, ptrdiff_t Step, int32_t Width, int32_t Height);

  // Whether the last picture read was whole (every row of the expected size made).
  bool Whole() const { return FWhole; }
  // The planes of the last picture read, until they are given.
  const uint8_t* Planes() const { return FPlanes.data(); }
  // Gives the planes of the last whole picture to the movie of the stream of CaptureWindow, from
  // within its video-stream callback; true when the movie took them.
  bool Give(HWND CaptureWindow);

 private:
  // Makes ready to scale a picture of Width x Height to the expected size; the tables and the
  // rows are made again only when either size changed.
  void BeginScaling(int32_t Width, int32_t Height);
  // The picture's next Count rows, the first at Top, each next one Step bytes on: every movie
  // row whose nearest picture row is among them is made and goes to the planes.
  void ScaleRows(const uint8_t* Top, ptrdiff_t Step, int32_t Count);
  void AddRows(const uint8_t* Top, ptrdiff_t Step, int32_t Count);

  TJpegPlanes FLayout;
  std::vector<uint8_t> FPlanes;
  TJpegPlanesWriter FWriter;
  bool FReading = false;
  bool FWhole = false;

  // Scaling: the picture's size, the byte in a picture row of each movie column's pixel, and two
  // movie rows (a pair goes to the planes at once; the upper waits here for its lower).
  bool FScaling = false;
  int32_t FSourceWidth = 0;
  int32_t FSourceHeight = 0;
  int32_t FColumnsFor = 0;  // the movie width FColumns was made for
  std::vector<uint32_t> FColumns;
  std::vector<uint8_t> FScaledRows;
  int32_t FSourceRow = 0;  // picture rows read so far
  int32_t FMovieRow = 0;   // movie rows made so far
};
