#include "app/webcam/movieplanes.h"

#include <cstring>

#include "platform/capture/capture.h"
#include "platform/user/message.h"

namespace {

// The picture's pixel (or row) nearest the centre of the movie's pixel Index of Count, for a
// picture Size wide: the centres of both lie at half-pixel steps, so a picture twice the movie's
// size gives every second pixel and half its size gives every pixel twice.
int32_t Nearest(int32_t Index, int32_t Count, int32_t Size) {
  return int32_t((int64_t(2) * Index + 1) * Size / (int64_t(2) * Count));
}

}  // namespace

void TMoviePlanes::Expect(int32_t Width, int32_t Height) {
  FLayout = Width > 0 && Height > 0 ? TJpegPlanes::For(Width, Height) : TJpegPlanes{};
  FReading = false;
  FWhole = false;
}

void TMoviePlanes::BeginRows(int32_t Width, int32_t Height) {
  FWhole = false;
  FReading = FLayout.Width > 0 && Width > 0 && Height > 0;
  FScaling = false;
  if (!FReading) return;
  if (Width != FLayout.Width || Height != FLayout.Height) BeginScaling(Width, Height);
  // The memory is the movie's buffer of the frame before, of the same size: it grows only while
  // the first frames of a movie come.
  if (FPlanes.size() < FLayout.Bytes()) FPlanes.resize(FLayout.Bytes());
  FWriter.Begin(FLayout, FPlanes.data());
}

void TMoviePlanes::BeginScaling(int32_t Width, int32_t Height) {
  FScaling = true;
  FSourceRow = 0;
  FMovieRow = 0;
  const int32_t MovieWidth = FLayout.Width;
  if (Width != FSourceWidth || MovieWidth != FColumnsFor) {
    FColumns.resize(size_t(MovieWidth));
    for (int32_t Column = 0; Column < MovieWidth; ++Column)
      FColumns[size_t(Column)] = uint32_t(Nearest(Column, MovieWidth, Width)) * 3;
    FColumnsFor = MovieWidth;
  }
  FSourceWidth = Width;
  FSourceHeight = Height;
  if (FScaledRows.size() < size_t(MovieWidth) * 6) FScaledRows.resize(size_t(MovieWidth) * 6);
}

void TMoviePlanes::ReadRows(const TvcRaster& Rows) {
  AddRows(Rows.Pixels, Rows.RowSize, Rows.Height);
}

void TMoviePlanes::AddRows(const uint8_t* Top, ptrdiff_t Step, int32_t Count) {
  if (!FReading) return;
  if (FScaling)
    ScaleRows(Top, Step, Count);
  else
    FWriter.Add(Top, Step, Count);
}

void TMoviePlanes::ScaleRows(const uint8_t* Top, ptrdiff_t Step, int32_t Count) {
  const int32_t First = FSourceRow;
  const int32_t End = First + Count;
  FSourceRow = End;
  const int32_t Width = FLayout.Width;
  const int32_t Height = FLayout.Height;
  const size_t RowBytes = size_t(Width) * 3;
  const uint32_t* Columns = FColumns.data();
  while (FMovieRow < Height) {
    const int32_t Source = Nearest(FMovieRow, Height, FSourceHeight);
    // Its row comes with a later band (the rows before were all made already).
    if (Source >= End) break;
    const uint8_t* From = Top + ptrdiff_t(Source - First) * Step;
    uint8_t* To = FScaledRows.data() + size_t(FMovieRow & 1) * RowBytes;
    for (int32_t Column = 0; Column < Width; ++Column, To += 3) std::memcpy(To, From + Columns[Column], 3);
    ++FMovieRow;
    // A pair goes to the planes as one, so the writer need not keep its upper row; a last row of
    // an odd height goes alone.
    if (FMovieRow % 2 == 0)
      FWriter.Add(FScaledRows.data(), ptrdiff_t(RowBytes), 2);
    else if (FMovieRow == Height)
      FWriter.Add(FScaledRows.data(), ptrdiff_t(RowBytes), 1);
  }
}

void TMoviePlanes::EndRows() {
  FWhole = FReading && FWriter.Finish();
  FReading = false;
  FScaling = false;
}

void TMoviePlanes::ReadPicture(const uint8_t* Top, ptrdiff_t Step, int32_t Width, int32_t Height) {
  BeginRows(Width, Height);
  AddRows(Top, Step, Height);
  EndRows();
}

bool TMoviePlanes::Give(HWND CaptureWindow) {
  if (!FWhole || !CaptureWindow) return false;
  // Given once: taken, the vector holds a buffer of the movie's, whose contents are of no use.
  FWhole = false;
  return SendMessageA(CaptureWindow, WM_CAP_EXCHANGE_STREAM_PLANES, 0, reinterpret_cast<LPARAM>(&FPlanes)) !=
         0;
}
