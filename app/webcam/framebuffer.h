#pragma once
// The frame buffer of the capture device: one complete BMP file image in memory (file header, a
// 40-byte info header, the colour table of rows of 8 bits or fewer, bottom-up rows padded to 4
// bytes) that every captured frame is copied or decompressed into, the bitmap loaded from it, the
// capture format it was built for and the decompressor of that format.
//
// The buffer is built once per capture format and kept: a steady stream of frames of one format
// allocates nothing.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/webcam/capturetypes.h"

class TBitmap;
class TMemoryStream;

class TFrameBuffer {
 public:
  TFrameBuffer();
  ~TFrameBuffer();
  TFrameBuffer(const TFrameBuffer&) = delete;
  TFrameBuffer& operator=(const TFrameBuffer&) = delete;

  // Builds the buffer for frames of CaptureFormat (a BITMAPINFOHEADER and what follows it, as the
  // driver reports it): uncompressed rows are copied, the packed YUV codes decompressed into
  // 32-bit rows, other codes into what their decompressor offers. A format without a
  // decompressor leaves the buffer as it was.
  void Prepare(std::vector<uint8_t> CaptureFormat);

  // Puts one frame into the buffer and loads the bitmap from it; once the bitmap holds the
  // buffer's layout, the frame goes straight into the bitmap's rows instead (the buffer's own
  // pixel area then keeps the frame that set the layout). False when the frame was dropped (no
  // buffer yet, a decompressor that failed, a kind that cannot be taken).
  // Given the capture window whose frame or video-stream callback this is, an uncompressed
  // frame in the bitmap's own layout is not copied: the bitmap takes the frame's memory, and the
  // camera gets memory of the buffer's for its next frame (TookFrameMemory then answers true,
  // and the frame's bytes must no longer be written).
  bool Take(const VIDEOHDR& Frame, HWND CaptureWindow = nullptr);
  // Whether the last frame taken is the frame's own memory (see Take).
  bool TookFrameMemory() const { return FTookFrameMemory; }
  // Whether Composed has exactly the rows of a frame of the capture format, so that writing it
  // back gives the driver a frame of its own layout. A compressed or top-down format, or a
  // picture of another size or depth, does not.
  bool Matches(TBitmap* Composed) const;
  // The same for a picture of Width x Height pixels of Bits bits each.
  bool Matches(int32_t Width, int32_t Height, int32_t Bits) const;
  // Writes Composed (which Matches) into the frame's own bytes, so that what is recorded carries it.
  void WriteBack(TBitmap& Composed, const VIDEOHDR& Frame);
  // The same from rows where they lie: Height rows of RowBytes bytes, the top one at Top, each
  // next one Step bytes on (negative for rows stored bottom-up).
  void WriteBack(const uint8_t* Top, ptrdiff_t Step, size_t RowBytes, int32_t Height, const VIDEOHDR& Frame);

  // Lets the decompressor go (a disconnect), and with Release all memory (the window's end).
  void CloseDecompressor();
  void Release();

  // ---- lending the frame's image -----------------------------------------------------------
  // A composition draws its stamps over a copy of the frame; it may borrow the frame's image
  // instead. Lend exchanges the images of the frame bitmap and Into, which must have the same
  // layout (false, and nothing exchanged, when it has not): Into then holds the frame, and the
  // frame bitmap an image the next frame is written over. The borrower keeps the rows it is
  // about to draw over (KeepRows, before each drawing, in the order it draws). Until the next
  // frame is taken, Bitmap() puts the frame back first when it is asked for: from the bitmap
  // Holder answers (the one that holds the borrowed image, changed in the kept rows only), the
  // kept rows written back last-kept first. A Holder that answers nullptr lost the image: the
  // frame bitmap then keeps what it holds until the next frame.
  using THolder = std::function<TBitmap*()>;
  bool Lend(TBitmap& Into, THolder Holder);
  void KeepRows(TBitmap& From, int32_t Top, int32_t Count);
  // The borrower lets go (it goes away): the frame is put back now if it is lent.
  void EndLoan();
  bool Lent() const { return bool(FHolder); }

  // The frame bitmap, holding the last frame taken.
  TBitmap& Bitmap() const {
    if (FHolder) PutFrameBack();
    return *FBitmap;
  }
  const BITMAPINFOHEADER& Header() const { return FHeader; }
  // The rows the decompressor writes (a compressed format only).
  const BITMAPINFOHEADER& DecompressFormat() const { return FDecompressFormat; }
  const std::vector<uint8_t>& CaptureFormat() const { return FCaptureFormat; }
  int32_t Kind() const { return FKind; }
  bool Decompressing() const { return FDecompressing; }
  // The BMP file image, and where its rows start in it (nullptr before the first Prepare). The
  // bitmap is loaded from it while its layout is not yet the buffer's.
  TMemoryStream& Image() const { return *FImage; }
  uint8_t* Bits() const { return FBits; }

 private:
  // The bitmap's rows when the bitmap has exactly the layout of the buffer's rows, else nullptr.
  uint8_t* BitmapRows() const;
  // Ends a loan, putting the frame back together from its holder and the kept rows.
  void PutFrameBack() const;
  // Takes Frame's memory for the bitmap, whose rows are at Rows and Area bytes long (see Take).
  bool TakeFrameMemory(const VIDEOHDR& Frame, HWND CaptureWindow, uint8_t* Rows, size_t Area);

  std::vector<uint8_t> FCaptureFormat;
  BITMAPINFOHEADER FDecompressFormat{};
  TDecompressorHandle FDecompressor;
  bool FDecompressing = false;
  BITMAPINFOHEADER FHeader{};
  std::unique_ptr<TMemoryStream> FImage;
  uint8_t* FBits = nullptr;
  int32_t FKind = 0;
  std::unique_ptr<TBitmap> FBitmap;
  // The memory that goes round between the camera (or the decompressor) and the bitmap when
  // frames are taken by their memory or decoded apart: between two frames, the bitmap's former
  // pixels.
  std::vector<uint8_t> FSpare;
  bool FTookFrameMemory = false;
  // The loan: who holds the borrowed image, and the kept rows (first row, count) with their
  // pixels one after the other; the memory is kept from one frame to the next.
  mutable THolder FHolder;
  struct TKept {
    int32_t Top;
    int32_t Count;
    size_t RowBytes;
  };
  mutable std::vector<TKept> FKept;
  mutable std::vector<uint8_t> FKeptPixels;
  mutable size_t FKeptBytes = 0;  // of FKeptPixels, those of this loan
};
