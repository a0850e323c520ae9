#include "app/webcam/framebuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/forms/graphics/bitmap.h"
#include "platform/gdi/bitmap.h"
#include "platform/rtl/streams.h"
#include "platform/user/message.h"

namespace {

// The size of the info header in the buffer, in front of the rows.
constexpr int32_t InfoHeaderSize = 40;

// The bytes of one frame of the capture format: its image size, or for an uncompressed format
// that leaves it 0, what its rows take.
size_t CaptureImageSize(const std::vector<uint8_t>& Format) {
  if (Format.size() < sizeof(BITMAPINFOHEADER)) return 0;
  BITMAPINFOHEADER Header;
  std::memcpy(&Header, Format.data(), sizeof Header);
  if (Header.biSizeImage != 0 || Header.biCompression != BI_RGB) return Header.biSizeImage;
  return size_t(DibRowStride(Header.biBitCount * Header.biWidth)) * size_t(std::abs(Header.biHeight));
}

BITMAPINFOHEADER CaptureHeader(const std::vector<uint8_t>& Format) {
  BITMAPINFOHEADER Header{};
  if (Format.size() >= sizeof Header) std::memcpy(&Header, Format.data(), sizeof Header);
  return Header;
}

// The bytes from Bits (the rows, past the headers and any colour table) to the image's end.
size_t PixelArea(TMemoryStream& Buffer, const uint8_t* Bits) {
  const auto* Start = static_cast<const uint8_t*>(Buffer.Memory());
  if (!Bits || !Start) return 0;
  const int64_t Headers = Bits - Start;
  return Buffer.Size() > Headers ? size_t(Buffer.Size() - Headers) : 0;
}

}  // namespace

TFrameBuffer::TFrameBuffer()
    : FImage(std::make_unique<TMemoryStream>()), FBitmap(std::make_unique<TBitmap>()) {}

TFrameBuffer::~TFrameBuffer() = default;

void TFrameBuffer::Prepare(std::vector<uint8_t> CaptureFormat) {
  FCaptureFormat = std::move(CaptureFormat);
  const BITMAPINFOHEADER Format = CaptureHeader(FCaptureFormat);
  const int32_t Width = Format.biWidth;
  const int32_t Height = std::abs(Format.biHeight);
  FDecompressing = false;

  const int32_t Kind = PixelFormatKind(Format.biCompression);
  // The decompressor of an earlier format goes; one is located for each format that needs it.
  FDecompressor = nullptr;
  if (Format.biCompression != BI_RGB) {
    // Until a decompressor takes the format, its frames are dropped: the rows keep the last
    // picture. Left at the former format's kind, a format that was copied would have the encoded
    // bytes copied into the rows as if they were pixels.
    FKind = FrameKindDecompress;
    auto* Input = reinterpret_cast<LPBITMAPINFOHEADER>(FCaptureFormat.data());
    FDecompressor.Adopt(ICLocate(ICTYPE_VIDEO, 0, Input, nullptr, ICMODE_DECOMPRESS));
    if (!FDecompressor) return;
    if (ICDecompressGetFormat(FDecompressor.Get(), Input, &FDecompressFormat) != ICERR_OK) return;
    if (Kind >= FrameKindYUY2) {
      // The frame header of the packed YUV codes says 32 bits: the decompressor is asked for
      // exactly that, so that the header and the rows it writes agree.
      BITMAPINFOHEADER Wanted;
      FillBitmapInfoHeader(Wanted, Width, Height, 32);
      if (ICDecompressQuery(FDecompressor.Get(), Input, &Wanted) == ICERR_OK) FDecompressFormat = Wanted;
    }
    FillBitmapInfoHeader(FHeader, Width, Height, 24);
    FDecompressing = true;
  }

  // Rows of 8 bits or fewer are indices into the colour table behind the format's header; the
  // table goes into the file image between the header and the rows, as a bitmap file has it. A
  // format that leaves its table out cannot be shown: its frames are dropped as those of a
  // format without a decompressor (the rows keep the last picture), rather than the pixels read
  // as colours.
  size_t TableEntries = 0;
  const uint8_t* Table = nullptr;
  if (Kind == FrameKindCopy && Format.biCompression == BI_RGB && Format.biBitCount != 0 &&
      Format.biBitCount <= 8) {
    const size_t Full = size_t(1) << Format.biBitCount;
    TableEntries = Format.biClrUsed != 0 && Format.biClrUsed < Full ? Format.biClrUsed : Full;
    const size_t TableAt = std::max<size_t>(Format.biSize, sizeof(BITMAPINFOHEADER));
    if (FCaptureFormat.size() < TableAt || (FCaptureFormat.size() - TableAt) / 4 < TableEntries) {
      FKind = FrameKindDecompress;
      if (FHolder) PutFrameBack();
      return;
    }
    Table = FCaptureFormat.data() + TableAt;
  }

  FKind = Kind;
  // A frame lent to a composition comes back first: the compositions that follow a change of
  // format (the new size laid out) read the frame bitmap before the next frame is taken, and it
  // would hold the image it was given in exchange, an earlier frame with its stamps.
  if (FHolder) PutFrameBack();
  if (Kind == FrameKindCopy) {
    FHeader = Format;
    FHeader.biSize = sizeof(BITMAPINFOHEADER);
    // An uncompressed format may leave its image size 0; the rows still take their room.
    if (FHeader.biSizeImage == 0 && Format.biCompression == BI_RGB)
      FHeader.biSizeImage = DWORD(CaptureImageSize(FCaptureFormat));
  } else if (Kind >= FrameKindYUY2) {
    FillBitmapInfoHeader(FHeader, Width, Height, 32);
    FKind = FrameKindDecompress;
  }
  // The rows of the buffer are those the decompressor writes.
  if (FDecompressing && FDecompressFormat.biBitCount != FHeader.biBitCount)
    FillBitmapInfoHeader(FHeader, Width, Height, FDecompressFormat.biBitCount);

  if (Table) FHeader.biClrUsed = DWORD(TableEntries);
  const size_t TableBytes = TableEntries * 4;

  const int64_t FileSize =
      int64_t(InfoHeaderSize) + int64_t(TableBytes) + FHeader.biSizeImage + BitmapFileHeaderSize;
  FImage->SetSize(FileSize);
  auto* Image = static_cast<uint8_t*>(FImage->Memory());
  WriteFrameBufferHeaders(Image, uint32_t(FileSize), FHeader, Table, TableBytes);
  FBits = Image + BitmapFileHeaderSize + InfoHeaderSize + TableBytes;
}

uint8_t* TFrameBuffer::BitmapRows() const {
  // Only rows the bitmap would load verbatim: bottom-up, without a colour table, at the
  // header's size and depth, padded as the file pads them.
  const int32_t Bits = FHeader.biBitCount;
  if (FHeader.biCompression != BI_RGB || FHeader.biHeight <= 0 || (Bits != 16 && Bits != 24 && Bits != 32))
    return nullptr;
  TBitmap& Bitmap = *FBitmap;
  if (Bitmap.Empty() || Bitmap.HandleType() != bmDIB || Bitmap.Width() != FHeader.biWidth ||
      Bitmap.Height() != FHeader.biHeight)
    return nullptr;
  const TPixelFormat Wanted = Bits == 16 ? pf15bit : Bits == 24 ? pf24bit : pf32bit;
  if (Bitmap.PixelFormat() != Wanted || Bitmap.RowBytes() != DibRowStride(Bits * FHeader.biWidth))
    return nullptr;
  // The bottom row starts the section's memory.
  return static_cast<uint8_t*>(Bitmap.ScanLine(Bitmap.Height() - 1));
}

bool TFrameBuffer::Take(const VIDEOHDR& Frame, HWND CaptureWindow) {
  // A frame of a format without a decompressor is dropped and the last picture stays: one lent
  // to a composition comes back, or the frame bitmap would go on holding the image it was given
  // in exchange (an earlier frame with the stamps drawn over it).
  if (FKind == FrameKindDecompress && !FDecompressing) {
    if (FHolder) PutFrameBack();
    return false;
  }
  // The frame about to be written supersedes a lent one, unless it cannot be decoded.
  THolder Lent = std::move(FHolder);
  FHolder = nullptr;
  FTookFrameMemory = false;
  // Once the bitmap has been loaded in the buffer's layout, frames go straight into its rows:
  // loading it again from the buffer would copy every frame a second time.
  uint8_t* Direct = FBits ? BitmapRows() : nullptr;
  uint8_t* Target = Direct ? Direct : FBits;
  const size_t Area =
      Direct ? size_t(FBitmap->RowBytes()) * size_t(FBitmap->Height()) : PixelArea(*FImage, FBits);
  if (Direct && FKind == FrameKindCopy && CaptureWindow &&
      TakeFrameMemory(Frame, CaptureWindow, Direct, Area))
    return true;
  if (Target) {
    int32_t Kind = FKind;
    if (Kind == FrameKindDecompress) {
      auto* Input = reinterpret_cast<LPBITMAPINFOHEADER>(FCaptureFormat.data());
      if (ICDecompressBegin(FDecompressor.Get(), Input, &FDecompressFormat) == ICERR_OK) {
        // A decoder that gives up partway (a frame cut short) has written its first rows by
        // then: into the bitmap's own rows they would tear the last picture. So the frame is
        // decoded into spare memory that becomes the bitmap's rows only once it is whole; the
        // bitmap's former rows are the spare memory of the next frame, so nothing is copied.
        uint8_t* Into = Target;
        if (Direct) {
          if (FSpare.size() < Area) FSpare.resize(Area);
          Into = FSpare.data();
        }
        const DWORD Result =
            ICDecompress(FDecompressor.Get(), 0, Input, Frame.lpData, &FDecompressFormat, Into);
        ICDecompressEnd(FDecompressor.Get());
        if (Result != DWORD(ICERR_OK)) {
          // Dropped: the last picture stays. A lent frame comes back whole (the bitmap holds
          // the image it was exchanged for).
          FHolder = std::move(Lent);
          if (FHolder) PutFrameBack();
          return false;
        }
        if (Direct && !ExchangeDIBSectionBits(FBitmap->Handle(), FSpare)) std::memcpy(Direct, Into, Area);
        if (Direct) return true;
      } else {
        Kind = FrameKindCopy;
      }
    }
    if (Kind == FrameKindCopy) {
      const size_t Bytes = std::min({CaptureImageSize(FCaptureFormat), Area, size_t(Frame.dwBufferLength)});
      if (Frame.lpData) std::memcpy(Target, Frame.lpData, Bytes);
    } else if (Kind != FrameKindDecompress) {
      return false;
    }
  }
  if (Direct) return true;
  // Before the first buffer was built there is no frame to show.
  if (FImage->Size() == 0) return false;
  FImage->SetPosition(0);
  FBitmap->LoadFromStream(*FImage);
  return true;
}

bool TFrameBuffer::TakeFrameMemory(const VIDEOHDR& Frame, HWND CaptureWindow, uint8_t* Rows, size_t Area) {
  // Only a frame that covers every row of the bitmap (a shorter one is copied over the rows of
  // the frame before, as it always was), and of 24-bit rows, which a movie takes as the
  // frame's picture when the frame's bytes are gone (see WM_CAP_SET_STREAM_PICTURE).
  if (!Frame.lpData || FHeader.biBitCount != 24 || CaptureImageSize(FCaptureFormat) < Area ||
      Frame.dwBufferLength < Area)
    return false;
  if (SendMessageA(CaptureWindow, WM_CAP_EXCHANGE_FRAME_BUFFER, 0, reinterpret_cast<LPARAM>(&FSpare)) == 0)
    return false;
  FTookFrameMemory = true;
  // The frame's bytes are FSpare's now; should the bitmap refuse them, they are copied in.
  if (FSpare.data() != Frame.lpData || !ExchangeDIBSectionBits(FBitmap->Handle(), FSpare))
    std::memcpy(Rows, Frame.lpData, Area);
  return true;
}

bool TFrameBuffer::Matches(TBitmap* Composed) const {
  if (!Composed || Composed->Empty()) return false;
  const int32_t Bits = Composed->PixelFormat() == pf24bit ? 24 : Composed->PixelFormat() == pf32bit ? 32 : 0;
  return Matches(Composed->Width(), Composed->Height(), Bits);
}

bool TFrameBuffer::Matches(int32_t Width, int32_t Height, int32_t Bits) const {
  const BITMAPINFOHEADER Format = CaptureHeader(FCaptureFormat);
  if (Format.biCompression != BI_RGB || Format.biHeight <= 0) return false;
  return Width > 0 && Width == Format.biWidth && Height == Format.biHeight && Bits == Format.biBitCount;
}

void TFrameBuffer::WriteBack(TBitmap& Composed, const VIDEOHDR& Frame) {
  const int32_t Height = Composed.Height();
  if (Height <= 0) return;
  auto* Top = static_cast<const uint8_t*>(Composed.ScanLine(0));
  const ptrdiff_t Step = Height > 1 ? static_cast<const uint8_t*>(Composed.ScanLine(1)) - Top : 0;
  WriteBack(Top, Step, size_t(Composed.RowBytes()), Height, Frame);
}

void TFrameBuffer::WriteBack(const uint8_t* Top, ptrdiff_t Step, size_t RowBytes, int32_t Height,
                             const VIDEOHDR& Frame) {
  // The picture's rows go straight into the frame, bottom row first as the capture format has
  // them: a file image of the picture in between would copy every recorded frame twice.
  const BITMAPINFOHEADER Format = CaptureHeader(FCaptureFormat);
  const size_t Stride = size_t(DibRowStride(Format.biBitCount * Format.biWidth));
  const size_t Bytes = std::min(CaptureImageSize(FCaptureFormat), size_t(Frame.dwBufferLength));
  if (Stride == 0 || !Frame.lpData || !Top) return;
  const size_t Used = std::min(Stride, RowBytes);
  auto* Into = static_cast<uint8_t*>(Frame.lpData);
  for (int32_t Y = Height - 1, Row = 0; Y >= 0; --Y, ++Row) {
    const size_t Offset = size_t(Row) * Stride;
    if (Offset >= Bytes) break;
    const size_t Room = std::min(Stride, Bytes - Offset);
    std::memcpy(Into + Offset, Top + ptrdiff_t(Y) * Step, std::min(Used, Room));
    if (Room > Used) std::memset(Into + Offset + Used, 0, Room - Used);
  }
}

void TFrameBuffer::CloseDecompressor() {
  FDecompressor = nullptr;
}

void TFrameBuffer::Release() {
  FHolder = nullptr;
  FSpare.clear();
  FSpare.shrink_to_fit();
  FTookFrameMemory = false;
  FDecompressor = nullptr;
  FImage->Clear();
  FBits = nullptr;
  FBitmap->Assign(nullptr);
}

// ---- lending the frame's image -------------------------------------------------------------------

namespace {

// Images that can change places: device-independent sections of one size, depth, row length
// and row order.
bool SameLayout(TBitmap& A, TBitmap& B) {
  if (!A.HandleAllocated() || !B.HandleAllocated() || A.Empty() || B.Empty()) return false;
  if (A.HandleType() != bmDIB || B.HandleType() != bmDIB || A.Width() != B.Width() ||
      A.Height() != B.Height() || A.PixelFormat() != B.PixelFormat() || A.RowBytes() != B.RowBytes())
    return false;
  const int32_t Last = A.Height() - 1;
  const bool ADown = A.ScanLine(0) < A.ScanLine(Last), BDown = B.ScanLine(0) < B.ScanLine(Last);
  return ADown == BDown;
}

}  // namespace

bool TFrameBuffer::Lend(TBitmap& Into, THolder Holder) {
  // A frame still lent comes back first: what is lent now is the frame itself.
  if (FHolder) PutFrameBack();
  if (!Holder || &Into == FBitmap.get() || !SameLayout(*FBitmap, Into)) return false;
  HBITMAP Frame = FBitmap->ReleaseHandle();
  HBITMAP Other = Into.ReleaseHandle();
  Into.SetHandle(Frame);
  FBitmap->SetHandle(Other);
  FKept.clear();
  FKeptBytes = 0;
  FHolder = std::move(Holder);
  return true;
}

void TFrameBuffer::KeepRows(TBitmap& From, int32_t Top, int32_t Count) {
  if (!FHolder) return;
  Top = std::max(Top, 0);
  Count = std::min(Count, From.Height() - Top);
  if (Count <= 0) return;
  const size_t RowBytes = size_t(From.RowBytes());
  // The memory only grows (to the stamps' rows of the largest frames): what it held is
  // written over, not cleared first.
  const size_t At = FKeptBytes;
  FKeptBytes += RowBytes * size_t(Count);
  if (FKeptPixels.size() < FKeptBytes) FKeptPixels.resize(FKeptBytes);
  // The rows are found once (each scan line is asked of the bitmap under its lock).
  const auto* First = static_cast<const uint8_t*>(From.ScanLine(Top));
  const ptrdiff_t Step = Count > 1 ? static_cast<const uint8_t*>(From.ScanLine(Top + 1)) - First : 0;
  for (int32_t Row = 0; Row < Count; ++Row)
    std::memcpy(FKeptPixels.data() + At + RowBytes * size_t(Row), First + Step * Row, RowBytes);
  FKept.push_back(TKept{Top, Count, RowBytes});
}

void TFrameBuffer::EndLoan() {
  if (FHolder) PutFrameBack();
}

void TFrameBuffer::PutFrameBack() const {
  const THolder Holder = std::move(FHolder);
  FHolder = nullptr;
  TBitmap* From = Holder ? Holder() : nullptr;
  if (!From || From == FBitmap.get() || !SameLayout(*FBitmap, *From)) return;
  // The pixels alone: the holder's other properties (the live image's transparency) are not the
  // frame's.
  const size_t RowBytes = size_t(FBitmap->RowBytes());
  const int32_t Height = FBitmap->Height();
  // The rows are found once (each scan line is asked of the bitmap under its lock); both images
  // have them in the same order, one after the other.
  auto* Into = static_cast<uint8_t*>(FBitmap->ScanLine(0));
  const auto* Source = static_cast<const uint8_t*>(From->ScanLine(0));
  const ptrdiff_t Step = Height > 1 ? static_cast<uint8_t*>(FBitmap->ScanLine(1)) - Into : 0;
  const ptrdiff_t SourceStep = Height > 1 ? static_cast<const uint8_t*>(From->ScanLine(1)) - Source : 0;
  for (int32_t Row = 0; Row < Height; ++Row)
    std::memcpy(Into + Step * Row, Source + SourceStep * Row, RowBytes);
  FBitmap->SetModified(true);
  // The rows kept last were kept over what the earlier drawings left: the first kept wins.
  size_t End = FKeptBytes;
  for (auto Kept = FKept.rbegin(); Kept != FKept.rend(); ++Kept) {
    if (Kept->RowBytes != RowBytes) return;
    End -= Kept->RowBytes * size_t(Kept->Count);
    for (int32_t Row = 0; Row < Kept->Count; ++Row)
      std::memcpy(Into + Step * (Kept->Top + Row), FKeptPixels.data() + End + Kept->RowBytes * size_t(Row),
                  Kept->RowBytes);
  }
}
