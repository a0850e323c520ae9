#include "app/webcam/movieplanes.h"

#include "platform/capture/capture.h"
#include "platform/user/message.h"

void TMoviePlanes::Expect(int32_t Width, int32_t Height) {
  FLayout = Width > 0 && Height > 0 ? TJpegPlanes::For(Width, Height) : TJpegPlanes{};
  FReading = false;
  FWhole = false;
}

void TMoviePlanes::BeginRows(int32_t Width, int32_t Height) {
  FWhole = false;
  FReading = FLayout.Width > 0 && Width == FLayout.Width && Height == FLayout.Height;
  if (!FReading) return;
  // The memory is the movie's buffer of the frame before, of the same size: it grows only while
  // the first frames of a movie come.
  if (FPlanes.size() < FLayout.Bytes()) FPlanes.resize(FLayout.Bytes());
  FWriter.Begin(FLayout, FPlanes.data());
}

void TMoviePlanes::ReadRows(const TvcRaster& Rows) {
  if (FReading) FWriter.Add(Rows.Pixels, Rows.RowSize, Rows.Height);
}

void TMoviePlanes::EndRows() {
  FWhole = FReading && FWriter.Finish();
  FReading = false;
}

void TMoviePlanes::ReadPicture(const uint8_t* Top, ptrdiff_t Step, int32_t Width, int32_t Height) {
  BeginRows(Width, Height);
  if (FReading) FWriter.Add(Top, Step, Height);
  EndRows();
}

bool TMoviePlanes::Give(HWND CaptureWindow) {
  if (!FWhole || !CaptureWindow) return false;
  // Given once: taken, the vector holds a buffer of the movie's, whose contents are of no use.
  FWhole = false;
  return SendMessageA(CaptureWindow, WM_CAP_EXCHANGE_STREAM_PLANES, 0, reinterpret_cast<LPARAM>(&FPlanes)) !=
         0;
}
