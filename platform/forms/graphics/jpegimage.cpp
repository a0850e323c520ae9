/*
 * Implements the JPEG graphic. It holds its picture as compressed file bytes (FData, with the
 * header's FDataWidth and FDataHeight) and as a decoded bitmap that counts only while FBitmapValid
 * is set. DIBNeeded decodes the bytes into the bitmap on demand at the current Scale, Grayscale
 * and PixelFormat, and JPEGNeeded encodes the bitmap into bytes at CompressionQuality when there
 * are none. Setters that change the decoded look drop the bitmap, while a quality change drops
 * only bytes made from a bitmap. LoadFromStream and SaveToStream use a bare file, and ReadData and
 * WriteData put a 32-bit length before it.
 */
#include "platform/forms/graphics/jpegimage.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/forms/graphics/bitmap.h"
#include "platform/forms/graphics/bitmapfile.h"
#include "platform/forms/graphics/canvas.h"
#include "platform/forms/graphics/picture.h"
#include "platform/gdi/imagefile/bgraimage.h"
#include "platform/gdi/imagefile/jpegcodec.h"
#include "platform/gdi/palette.h"

KORCAM_REGISTER_CLASS(TJPEGImage)

// The device layer's JPEG error: raises EJPEG "JPEG error #<Code>" (declared with the device
// layer's file code, which this file cannot include; see imagecodec.h).
[[noreturn]] void RaiseJpegError(int Code);

namespace {

// Output rows of libjpeg's scaled decoding round up: a 9-pixel side at 1/2 gives 5.
int32_t ScaledSide(int32_t Side, TJPEGScale Scale) {
  // Scale's value is the power of two to divide by. With a value of 3, a 100-pixel side gives (100
  // + 7) / 8 = 13.
  const int32_t Divisor = 1 << static_cast<int>(Scale);
  return (Side + Divisor - 1) / Divisor;
}

uint8_t Luminance(uint32_t Blue, uint32_t Green, uint32_t Red) {
  // The weights are per mille, and adding 500 rounds to nearest: pure red 255 gives (255 * 299 +
  // 500) / 1000 = 76.
  return uint8_t((Red * 299 + Green * 587 + Blue * 114 + 500) / 1000);
}

HPALETTE GreyPalette() {
  // Entry i is the grey of level i, so each 8-bit value written by Luminance shows as that grey.
  std::vector<uint8_t> Buffer(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
  auto* Log = reinterpret_cast<LOGPALETTE*>(Buffer.data());
  Log->palVersion = 0x300;
  Log->palNumEntries = 256;
  for (int Index = 0; Index < 256; ++Index)
    Log->palPalEntry[Index] = PALETTEENTRY{BYTE(Index), BYTE(Index), BYTE(Index), 0};
  return CreatePalette(Log);
}

}  // namespace

TJPEGImage::TJPEGImage() = default;

TJPEGImage::~TJPEGImage() {
  // Both coder handles are made lazily, so either may be null here.
  if (FCompressor) JpegCompressorDestroy(FCompressor);
  if (FDecompressor) JpegDecompressorDestroy(FDecompressor);
}

TBitmap* TJPEGImage::Bitmap() const {
  // Returns null while the bitmap is stale or absent, even though the object may still exist.
  return FBitmapValid ? FBitmap.get() : nullptr;
}

bool TJPEGImage::GetEmpty() const {
  // The picture is empty only when there are neither bytes nor a valid bitmap.
  return FData.empty() && !FBitmapValid;
}

int32_t TJPEGImage::GetWidth() const {
  if (FBitmapValid) return FBitmap->Width();
  // Computed from the header size at the current scale, without decoding: a 640-pixel-wide file at
  // half scale reports 320.
  return ScaledSide(FDataWidth, FScale);
}

int32_t TJPEGImage::GetHeight() const {
  if (FBitmapValid) return FBitmap->Height();
  return ScaledSide(FDataHeight, FScale);
}

void TJPEGImage::SetWidth(int32_t) {
  throw EInvalidGraphicOperation("Cannot change the size of a JPEG image");
}

void TJPEGImage::SetHeight(int32_t) {
  throw EInvalidGraphicOperation("Cannot change the size of a JPEG image");
}

void TJPEGImage::FreeBitmap() {
  // Only the flag is cleared; the TBitmap object is kept so Decode can reuse it.
  FBitmapValid = false;
}

void TJPEGImage::SetCompressionQuality(TJPEGQualityRange Value) {
  // Values are clamped before comparing, so 0 becomes 1 and 150 becomes 100.
  Value = std::clamp(Value, 1, 100);
  if (Value == FCompressionQuality) return;
  FCompressionQuality = Value;
  // Bytes made from a bitmap are made again at the new quality.
  if (FBitmapValid && !FData.empty() && FDataFromBitmap) FData.clear();
}

void TJPEGImage::SetGrayscale(bool Value) {
  if (Value == FGrayscale) return;
  FGrayscale = Value;
  // The bitmap is dropped and Changed sent only when there are bytes to decode again, so a
  // bitmap-only picture keeps its pixels.
  if (!FData.empty()) {
    FreeBitmap();
    Changed(this);
  }
}

void TJPEGImage::SetScale(TJPEGScale Value) {
  if (Value == FScale) return;
  FScale = Value;
  if (!FData.empty()) {
    FreeBitmap();
    Changed(this);
  }
}

void TJPEGImage::SetPerformance(TJPEGPerformance Value) {
  if (Value == FPerformance) return;
  FPerformance = Value;
  // Unlike the other decoding settings, this one sends no Changed.
  if (!FData.empty()) FreeBitmap();
}

void TJPEGImage::SetPixelFormat(TJPEGPixelFormat Value) {
  if (Value == FPixelFormat) return;
  FPixelFormat = Value;
  if (!FData.empty()) {
    FreeBitmap();
    Changed(this);
  }
}

// Takes a file image after checking its header; the old picture stays on failure.
void TJPEGImage::SetData(const uint8_t* Data, size_t Size) {
  // The decompressor is created once and kept for decoding; a failed creation raises
  // std::bad_alloc.
  if (!FDecompressor) {
    FDecompressor = JpegDecompressorCreate();
    if (!FDecompressor) throw std::bad_alloc();
  }
  TJpegHeaderInfo Info{};
  const int Code = JpegDecompressorReadHeader(FDecompressor, Data, Size, 1, &Info);
  if (Code != 0) RaiseJpegError(Code);
  // Only the header is needed here, so the started decompression is abandoned; Decode reads the
  // header again.
  JpegDecompressorAbort(FDecompressor);
  // Every check runs before FData is replaced, so a rejected file leaves the old bytes, size and
  // bitmap as they were.
  if (Info.Width <= 0 || Info.Height <= 0) throw EInvalidGraphic("JPEG image is not valid");
  if (Info.Width > MaxPictureSide || Info.Height > MaxPictureSide ||
      int64_t(Info.Width) * Info.Height > MaxPicturePixels)
    throw EGraphicTooLarge("JPEG image is too large");
  FData.assign(Data, Data + Size);
  FDataWidth = Info.Width;
  FDataHeight = Info.Height;
  // These bytes came from a file, so a later quality change keeps them.
  FDataFromBitmap = false;
  FreeBitmap();
}

void TJPEGImage::LoadFromStream(TStream& Stream) {
  // Everything from the current position to the end of the stream is taken; an empty remainder
  // raises.
  const int64_t Count = Stream.Size() - Stream.Position();
  if (Count <= 0) throw EInvalidGraphic("JPEG image is not valid");
  // A JPEG within the pixel limits is far smaller (it holds at most 24 bits a pixel before its
  // compression): a larger file is refused before it is read into memory.
  if (Count > MaxPicturePixels * 4) throw EGraphicTooLarge("JPEG image is too large");
  std::vector<uint8_t> Data(static_cast<size_t>(Count));
  Stream.ReadBuffer(Data.data(), int32_t(Count));
  SetData(Data.data(), Data.size());
  Changed(this);
}

void TJPEGImage::SaveToStream(TStream& Stream) {
  // A bitmap-only picture is encoded first; an empty picture writes nothing.
  JPEGNeeded();
  if (!FData.empty()) Stream.WriteBuffer(FData.data(), int32_t(FData.size()));
}

void TJPEGImage::ReadData(TStream& Stream) {
  // The class library's framing (a 32-bit length, then the file) or a bare file.
  const int64_t Start = Stream.Position();
  uint8_t Magic[2] = {0, 0};
  // The bytes FF D8 begin a JPEG file, so such data is a bare file and is read from Start.
  // Otherwise the first four bytes are its length.
  if (Stream.Read(Magic, 2) == 2 && Magic[0] == 0xFF && Magic[1] == 0xD8) {
    Stream.SetPosition(Start);
    LoadFromStream(Stream);
    return;
  }
  Stream.SetPosition(Start);
  int32_t Length = 0;
  Stream.ReadBuffer(&Length, 4);
  // The length must be positive and fit in what remains of the stream before a buffer of that size
  // is made.
  if (Length <= 0 || Length > Stream.Size() - Stream.Position())
    throw EInvalidGraphic("JPEG image is not valid");
  std::vector<uint8_t> Data(static_cast<size_t>(Length));
  Stream.ReadBuffer(Data.data(), Length);
  SetData(Data.data(), Data.size());
  Changed(this);
}

void TJPEGImage::WriteData(TStream& Stream) {
  JPEGNeeded();
  // An empty picture is written as a length of 0 with no bytes after it.
  const int32_t Length = int32_t(FData.size());
  Stream.WriteBuffer(&Length, 4);
  if (Length > 0) Stream.WriteBuffer(FData.data(), Length);
}

void TJPEGImage::Decode() {
  TJpegHeaderInfo Info{};
  // SetData abandoned its header read, so the header is read again here before decoding.
  int Code = JpegDecompressorReadHeader(FDecompressor, FData.data(), FData.size(), 1, &Info);
  if (Code != 0) RaiseJpegError(Code);
  const int32_t Width = ScaledSide(Info.Width, FScale), Height = ScaledSide(Info.Height, FScale);
  const TPixelFormat Format = FGrayscale ? pf8bit : pf24bit;
  if (!FBitmap) FBitmap = std::make_unique<TBitmap>();
  // The bitmap is rebuilt only when its size or format differs; otherwise its memory is reused and
  // overwritten.
  if (FBitmap->Width() != Width || FBitmap->Height() != Height || FBitmap->PixelFormat() != Format) {
    FBitmap->Assign(nullptr);
    FBitmap->SetPixelFormat(Format);
    FBitmap->SetSize(Width, Height);
  }
  if (FGrayscale) FBitmap->SetPalette(GreyPalette());

  // Full-size colour output needs no averaging and goes straight into the bitmap. Every other case
  // decodes at full size into FScratch first.
  if (FScale == jsFullSize && !FGrayscale) {
    // Straight into the bitmap's rows: ScanLine(0) is the top row, the next row lies RowBytes
    // below it in memory.
    Code = JpegDecompressorDecode(FDecompressor, static_cast<uint8_t*>(FBitmap->ScanLine(0)),
                                  -ptrdiff_t(FBitmap->RowBytes()), jlBgr24);
    if (Code != 0) RaiseJpegError(Code);
    return;
  }
  // Three bytes per source pixel, rows packed without padding, for the whole unscaled image.
  const size_t Stride = size_t(Info.Width) * 3;
  FScratch.resize(Stride * size_t(Info.Height));
  Code = JpegDecompressorDecode(FDecompressor, FScratch.data(), ptrdiff_t(Stride), jlBgr24);
  if (Code != 0) RaiseJpegError(Code);
  // Each output pixel is the mean of the block of source pixels it stands for (blocks at the
  // right and bottom edges may be smaller).
  const int32_t Divisor = 1 << static_cast<int>(FScale);
  for (int32_t Y = 0; Y < Height; ++Y) {
    auto* Row = static_cast<uint8_t*>(FBitmap->ScanLine(Y));
    // Blocks are clamped at the image edge: a 9-pixel side at divisor 2 makes output pixel 4 cover
    // only source pixel 8.
    const int32_t Top = Y * Divisor, Bottom = std::min(Top + Divisor, Info.Height);
    for (int32_t X = 0; X < Width; ++X) {
      const int32_t Left = X * Divisor, Right = std::min(Left + Divisor, Info.Width);
      uint32_t Sum[3] = {0, 0, 0};
      for (int32_t V = Top; V < Bottom; ++V) {
        const uint8_t* P = FScratch.data() + size_t(V) * Stride + size_t(Left) * 3;
        for (int32_t U = Left; U < Right; ++U, P += 3) Sum[0] += P[0], Sum[1] += P[1], Sum[2] += P[2];
      }
      // Each sum is divided with rounding by adding half of Count, so a block summing to 5 over 2
      // pixels gives 3.
      const uint32_t Count = uint32_t((Bottom - Top) * (Right - Left));
      const uint32_t Blue = (Sum[0] + Count / 2) / Count, Green = (Sum[1] + Count / 2) / Count,
                     Red = (Sum[2] + Count / 2) / Count;
      // Grayscale at full size also takes this path with a divisor of 1, so each block is one
      // pixel and only the grey conversion applies.
      if (FGrayscale) {
        Row[X] = Luminance(Blue, Green, Red);
      } else {
        Row[3 * X] = uint8_t(Blue);
        Row[3 * X + 1] = uint8_t(Green);
        Row[3 * X + 2] = uint8_t(Red);
      }
    }
  }
}

void TJPEGImage::DIBNeeded() {
  // Nothing is done when the bitmap is current or there are no bytes to decode.
  if (FBitmapValid || FData.empty()) return;
  if (!FDecompressor) {
    FDecompressor = JpegDecompressorCreate();
    if (!FDecompressor) throw std::bad_alloc();
  }
  Decode();
  // jf8Bit reduces a colour decode to 8 bits afterwards; grayscale output is already 8-bit with
  // the grey palette.
  if (FPixelFormat == jf8Bit && !FGrayscale) FBitmap->SetPixelFormat(pf8bit);
  FBitmapValid = true;
}

void TJPEGImage::JPEGNeeded() {
  // Encodes only when there are no bytes but there is a valid bitmap.
  if (!FData.empty() || !FBitmapValid) return;
  if (!FCompressor) {
    FCompressor = JpegCompressorCreate();
    if (!FCompressor) throw std::bad_alloc();
  }
  TBitmap* Source = FBitmap.get();
  std::unique_ptr<TBitmap> Copy;
  // Bitmaps other than 24 or 32 bits are drawn onto a 24-bit copy, which the encoder reads
  // instead.
  if (Source->PixelFormat() != pf24bit && Source->PixelFormat() != pf32bit) {
    Copy = std::make_unique<TBitmap>();
    Copy->SetPixelFormat(pf24bit);
    Copy->SetSize(Source->Width(), Source->Height());
    Copy->Canvas()->Draw(0, 0, Source);
    Source = Copy.get();
  }
  const TJpegLayout Layout = Source->PixelFormat() == pf24bit ? jlBgr24 : jlBgrx32;
  const uint8_t* Data = nullptr;
  size_t Size = 0;
  // Rows are passed from the top row with a negative stride, as in Decode's direct path.
  const int Code = JpegCompressorEncode(FCompressor, static_cast<const uint8_t*>(Source->ScanLine(0)),
                                        -ptrdiff_t(Source->RowBytes()), Source->Width(), Source->Height(),
                                        Layout, FCompressionQuality, &Data, &Size);
  if (Code != 0) RaiseJpegError(Code);
  // The encoder's output is copied into FData. Setting FDataFromBitmap lets a later quality change
  // discard these bytes and encode them again.
  FData.assign(Data, Data + Size);
  FDataWidth = Source->Width();
  FDataHeight = Source->Height();
  FDataFromBitmap = true;
}

void TJPEGImage::Compress() {
  // With a valid bitmap, the bytes are discarded and encoded again at the current quality. Without
  // one, the existing bytes stay.
  if (FBitmapValid) FData.clear();
  JPEGNeeded();
}

void TJPEGImage::Assign(TPersistent* Source) {
  // Null empties the bytes, the size and the bitmap.
  if (!Source) {
    FData.clear();
    FDataWidth = FDataHeight = 0;
    FreeBitmap();
    Changed(this);
    return;
  }
  // From another JPEG image, the bytes, sizes and every setting are copied. Its bitmap is copied
  // only while valid; otherwise this image decodes on demand.
  if (auto* Other = dynamic_cast<TJPEGImage*>(Source)) {
    if (Other == this) return;
    FData = Other->FData;
    FDataWidth = Other->FDataWidth;
    FDataHeight = Other->FDataHeight;
    FDataFromBitmap = Other->FDataFromBitmap;
    FCompressionQuality = Other->FCompressionQuality;
    FGrayscale = Other->FGrayscale;
    FScale = Other->FScale;
    FPerformance = Other->FPerformance;
    FPixelFormat = Other->FPixelFormat;
    FProgressiveEncoding = Other->FProgressiveEncoding;
    FProgressiveDisplay = Other->FProgressiveDisplay;
    FSmoothing = Other->FSmoothing;
    FreeBitmap();
    if (Other->FBitmapValid) {
      if (!FBitmap) FBitmap = std::make_unique<TBitmap>();
      FBitmap->Assign(Other->FBitmap.get());
      FBitmapValid = true;
    }
    Changed(this);
    return;
  }
  if (auto* Bitmap = dynamic_cast<TBitmap*>(Source)) {
    // An empty bitmap empties this picture.
    if (Bitmap->Empty()) {
      Assign(nullptr);
      return;
    }
    if (!FBitmap) FBitmap = std::make_unique<TBitmap>();
    FBitmap->Assign(Bitmap);
    // The copy is made opaque and the old bytes are dropped, so JPEGNeeded encodes it when bytes
    // are needed. The size comes from the bitmap.
    FBitmap->SetTransparent(false);
    FData.clear();
    FDataWidth = FBitmap->Width();
    FDataHeight = FBitmap->Height();
    FBitmapValid = true;
    Changed(this);
    return;
  }
  // A picture passes on its graphic, so a picture without one empties this image. Any other
  // graphic is first converted by assigning it to a plain bitmap.
  if (auto* Picture = dynamic_cast<TPicture*>(Source)) {
    Assign(Picture->Graphic());
    return;
  }
  if (auto* Graphic = dynamic_cast<TGraphic*>(Source)) {
    TBitmap Copy;
    Copy.Assign(Graphic);
    Assign(&Copy);
    return;
  }
  inherited::Assign(Source);
}

void TJPEGImage::AssignTo(TPersistent* Dest) {
  if (auto* Bitmap = dynamic_cast<TBitmap*>(Dest)) {
    // Decodes first; an empty picture assigns null to the bitmap.
    DIBNeeded();
    Bitmap->Assign(FBitmapValid ? FBitmap.get() : nullptr);
    return;
  }
  inherited::AssignTo(Dest);
}

void TJPEGImage::Draw(TCanvas* ACanvas, const RECT& Rect) {
  // Decodes on demand; an empty picture draws nothing.
  DIBNeeded();
  if (FBitmapValid) FBitmap->Draw(ACanvas, Rect);
}
