/*
 * Decodes BMP files and bare DIB headers into a BGRA image, and writes uncompressed 24- or 32-bit
 * BMP files. ParseDibHeader reads and checks the info header, matches the bit depth against the
 * compression, fills the colour masks and the palette, and records where the colour table ends.
 * DecodeDibPixels then unpacks the pixel rows into Out, using palette indexes, run-length codes,
 * 24-bit triples or masked 16/32-bit pixels, and flips bottom-up rows. DecodeBmp checks the "BM"
 * file header, parses the header that follows it and chooses where the pixels start. EncodeBmp
 * writes padded rows bottom row first behind a fixed 54-byte header.
 */
#include "platform/gdi/imagefile/bmpfile.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/gdi/gdiconsts.h"
#include "platform/gdi/imagefile/byteorder.h"

namespace {

constexpr size_t FileHeaderSize = 14;
constexpr size_t InfoHeaderSize = 40;
constexpr size_t CoreHeaderSize = 12;

[[noreturn]] void RaiseInvalidBitmap() {
  throw EInvalidGraphic(SInvalidBitmap);
}

// One channel of a bit-field pixel: mask, shift and the largest value, scaled to 0..255.
struct TChannel {
  uint32_t Mask = 0;
  int Shift = 0;
  uint32_t Max = 0;

  explicit TChannel(uint32_t BitMask) : Mask(BitMask) {
    if (Mask != 0) {
      // Shift is the position of the lowest mask bit and Max is the field's largest value. For
      // example, mask 0x7C00 gives Shift 10 and Max 31.
      Shift = std::countr_zero(Mask);
      Max = Mask >> Shift;
    }
  }
  uint8_t Extract(uint32_t Pixel) const {
    if (Max == 0) return 0;
    const uint32_t Value = (Pixel & Mask) >> Shift;
    if (Max == 255) return uint8_t(Value);
    // Rounds to the nearest 0..255 value. With Max 31, a field value of 16 becomes (16*255+15)/31
    // = 132, and 31 becomes 255. A zero mask yields 0, and an 8-bit field passes through
    // unchanged.
    return uint8_t((uint64_t(Value) * 255 + Max / 2) / Max);
  }
};

void PutPaletteColor(const std::vector<TPaletteColor>& Palette, uint32_t Index, uint8_t* Pixel) {
  if (Index < Palette.size()) {
    Pixel[0] = Palette[Index].Blue;
    Pixel[1] = Palette[Index].Green;
    Pixel[2] = Palette[Index].Red;
  } else {
    // An index past the colour table draws black, as the display driver does.
    Pixel[0] = Pixel[1] = Pixel[2] = 0;
  }
  // The palette's fourth byte is never used here, so every palette pixel is opaque.
  Pixel[3] = 255;
}

// Run-length encoded pixels, 8 or 4 bits per index, always stored bottom-up. Pixels a delta or an
// early end of line skips keep index 0. Returns the row of indexes, bottom row first.
std::vector<uint8_t> ExpandRunLength(std::span<const uint8_t> Data, int32_t Width, int32_t Height,
                                     bool FourBit) {
  // Indexes start zeroed, so skipped pixels read as palette entry 0. Put drops pixels past the
  // right edge or the last row instead of wrapping them, but still advances X.
  std::vector<uint8_t> Indexes(size_t(Width) * size_t(Height), 0);
  int64_t X = 0, Y = 0;
  size_t Position = 0;
  auto Put = [&](uint8_t Index) {
    if (X < Width && Y < Height) Indexes[size_t(Y) * size_t(Width) + size_t(X)] = Index;
    ++X;
  };
  for (;;) {
    if (Y >= Height) break;  // every row reached: a missing end marker is harmless
    if (Position + 2 > Data.size()) RaiseInvalidBitmap();
    const uint8_t Count = Data[Position];
    const uint8_t Value = Data[Position + 1];
    Position += 2;
    if (Count > 0) {
      for (int Index = 0; Index < Count; ++Index)
        Put(FourBit ? uint8_t((Index & 1) ? (Value & 0x0F) : (Value >> 4)) : Value);
      continue;
    }
    if (Value == 0) {  // end of line
      X = 0;
      ++Y;
    } else if (Value == 1) {  // end of bitmap
      break;
    } else if (Value == 2) {  // delta
      if (Position + 2 > Data.size()) RaiseInvalidBitmap();
      // A delta moves right and toward later rows without writing anything, so the pixels it skips
      // keep index 0.
      X += Data[Position];
      Y += Data[Position + 1];
      Position += 2;
    } else {  // an absolute run of Value indexes, padded to a 16-bit boundary
      const size_t Bytes = FourBit ? (size_t(Value) + 1) / 2 : size_t(Value);
      if (Position + Bytes > Data.size()) RaiseInvalidBitmap();
      for (int Index = 0; Index < Value; ++Index) {
        const uint8_t Byte = Data[Position + (FourBit ? size_t(Index / 2) : size_t(Index))];
        Put(FourBit ? uint8_t((Index & 1) ? (Byte & 0x0F) : (Byte >> 4)) : Byte);
      }
      // Rounds the bytes used up to an even count. A 4-bit run of 5 indexes uses 3 bytes and
      // advances Position by 4.
      Position += (Bytes + 1) & ~size_t(1);
    }
  }
  return Indexes;
}

}  // namespace

TDibHeader ParseDibHeader(std::span<const uint8_t> Dib) {
  TDibHeader Header;
  TBmpInfo& Info = Header.Info;
  if (Dib.size() < 4) RaiseInvalidBitmap();
  // A header size of 12 selects the core layout, which has 16-bit dimensions and 3-byte palette
  // entries. Sizes from 40 to 1024 select the info layout and its longer forms, and any other size
  // is rejected.
  Info.HeaderSize = ReadLE32(Dib.data());
  const uint8_t* P = Dib.data();
  int64_t Height = 0;
  uint32_t ColorsUsed = 0;
  size_t PaletteEntrySize = 4;
  if (Info.HeaderSize == CoreHeaderSize) {
    if (Dib.size() < CoreHeaderSize) RaiseInvalidBitmap();
    Info.Width = ReadLE16(P + 4);
    Height = ReadLE16(P + 6);
    Info.BitCount = ReadLE16(P + 10);
    PaletteEntrySize = 3;
    if (Info.BitCount != 1 && Info.BitCount != 4 && Info.BitCount != 8 && Info.BitCount != 24)
      RaiseInvalidBitmap();
  } else if (Info.HeaderSize >= InfoHeaderSize && Info.HeaderSize <= 1024) {
    if (Dib.size() < Info.HeaderSize) RaiseInvalidBitmap();
    Info.Width = ReadLE32Signed(P + 4);
    // The height is signed, and a negative value means the rows are stored top row first.
    Height = ReadLE32Signed(P + 8);
    Info.BitCount = ReadLE16(P + 14);
    Info.Compression = TBmpCompression(ReadLE32(P + 16));
    ColorsUsed = ReadLE32(P + 32);
  } else {
    RaiseInvalidBitmap();
  }
  if (Height < 0) {
    Info.TopDown = true;
    Height = -Height;
  }
  // The upper bound matters: a stored height of -2147483648 negates to 2147483648, which does not
  // fit Info.Height, so it is rejected here.
  if (Info.Width <= 0 || Height <= 0 || Height > INT32_MAX) RaiseInvalidBitmap();
  Info.Height = int32_t(Height);

  // Offset is a position within Dib and moves past each part in turn: the masks if they follow the
  // header, then the colour table.
  size_t Offset = Info.HeaderSize;
  switch (Info.Compression) {
    case TBmpCompression::Rgb:
      if (Info.BitCount != 1 && Info.BitCount != 4 && Info.BitCount != 8 && Info.BitCount != 16 &&
          Info.BitCount != 24 && Info.BitCount != 32)
        RaiseInvalidBitmap();
      break;
    case TBmpCompression::Rle8:
      // Run-length data is taken as bottom-up only, and ExpandRunLength relies on that.
      if (Info.BitCount != 8 || Info.TopDown) RaiseInvalidBitmap();
      break;
    case TBmpCompression::Rle4:
      if (Info.BitCount != 4 || Info.TopDown) RaiseInvalidBitmap();
      break;
    case TBmpCompression::BitFields:
    case TBmpCompression::AlphaBitFields: {
      if (Info.BitCount != 16 && Info.BitCount != 32) RaiseInvalidBitmap();
      const int MaskCount = Info.Compression == TBmpCompression::AlphaBitFields ? 4 : 3;
      // A header of 56 bytes or more holds all four masks at offsets 40..55, and one of 52 or more
      // holds three. A plain 40-byte header is followed by the masks, so Offset moves past them.
      if (Info.HeaderSize >= InfoHeaderSize + 16) {
        // Version 4 and 5 headers (and the 56-byte variant) carry all four masks inside.
        for (int Index = 0; Index < 4; ++Index)
          Header.Masks[Index] = ReadLE32(P + InfoHeaderSize + 4 * Index);
        Header.UseAlphaMask = Header.Masks[3] != 0;
      } else if (Info.HeaderSize >= InfoHeaderSize + 12) {
        for (int Index = 0; Index < 3; ++Index)
          Header.Masks[Index] = ReadLE32(P + InfoHeaderSize + 4 * Index);
      } else {
        // A plain info header is followed by the masks.
        if (Dib.size() < Offset + 4 * size_t(MaskCount)) RaiseInvalidBitmap();
        for (int Index = 0; Index < MaskCount; ++Index)
          Header.Masks[Index] = ReadLE32(P + Offset + 4 * Index);
        Offset += 4 * size_t(MaskCount);
        Header.UseAlphaMask = MaskCount == 4 && Header.Masks[3] != 0;
      }
      break;
    }
    default:
      RaiseInvalidBitmap();
  }
  // Uncompressed 16- and 32-bit pixels get 5-5-5 and 8-8-8 masks, so DecodeDibPixels reads them
  // through the same TChannel path as bit-field pixels. Neither case sets an alpha mask.
  if (Info.Compression == TBmpCompression::Rgb && Info.BitCount == 16) {
    Header.Masks[0] = 0x7C00;
    Header.Masks[1] = 0x03E0;
    Header.Masks[2] = 0x001F;
  } else if (Info.Compression == TBmpCompression::Rgb && Info.BitCount == 32) {
    // The fourth byte of an uncompressed 32-bit pixel is unused: capture frames leave anything there.
    Header.Masks[0] = 0x00FF0000;
    Header.Masks[1] = 0x0000FF00;
    Header.Masks[2] = 0x000000FF;
  }

  // The colour table: required up to 8 bits, an optional hint above.
  uint32_t Entries = 0;
  if (Info.BitCount <= 8) {
    const uint32_t Full = 1u << Info.BitCount;
    // At 8 bits or fewer, a ColorsUsed of zero means the full table, so 4 bits gives 16 entries.
    // Above 8 bits the table holds only ColorsUsed entries, capped at 256.
    Entries = ColorsUsed == 0 ? Full : std::min<uint32_t>(ColorsUsed, 256);
  } else {
    Entries = std::min<uint32_t>(ColorsUsed, 256);
  }
  if (Dib.size() < Offset + Entries * PaletteEntrySize) RaiseInvalidBitmap();
  Info.Palette.resize(Entries);
  for (uint32_t Index = 0; Index < Entries; ++Index) {
    const uint8_t* Entry = P + Offset + Index * PaletteEntrySize;
    Info.Palette[Index] =
        TPaletteColor{Entry[0], Entry[1], Entry[2], PaletteEntrySize == 4 ? Entry[3] : uint8_t(0)};
  }
  Offset += Entries * PaletteEntrySize;
  // A table larger than 256 entries is legal; only its first 256 can be indexed.
  if (ColorsUsed > 256 && Info.BitCount <= 8) Offset += size_t(ColorsUsed - 256) * PaletteEntrySize;
  // TableEnd counts from the start of Dib, not from the start of the file.
  Header.TableEnd = Offset;
  return Header;
}

void DecodeDibPixels(const TDibHeader& Header, int32_t Rows, std::span<const uint8_t> Pixels, TBgraImage& Out,
                     const TImageLimits& Limits) {
  const TBmpInfo& Info = Header.Info;
  const int32_t Width = Info.Width;
  // Rows is passed separately from Info.Height so that a caller can decode fewer rows than the
  // header counts.
  CheckImageSize(Width, Rows, Limits, "Bitmap");
  const bool RunLength =
      Info.Compression == TBmpCompression::Rle8 || Info.Compression == TBmpCompression::Rle4;
  const size_t Stride = BmpRowStride(Width, Info.BitCount);
  if (!RunLength) {
    // The last row may lack its padding: some writers stop at the last pixel.
    const size_t LastRow = (size_t(Width) * Info.BitCount + 7) / 8;
    // A width of 10 at 4 bits needs only (40+7)/8 = 5 bytes in the last row, whatever its padded
    // stride.
    if (Pixels.size() < Stride * size_t(Rows - 1) + LastRow) RaiseInvalidBitmap();
  }
  Out.Resize(Width, Rows);
  Out.HasAlpha = false;
  const auto& Palette = Info.Palette;

  if (RunLength) {
    const std::vector<uint8_t> Indexes =
        ExpandRunLength(Pixels, Width, Rows, Info.Compression == TBmpCompression::Rle4);
    for (int32_t Y = 0; Y < Rows; ++Y) {
      const uint8_t* Source = Indexes.data() + size_t(Y) * size_t(Width);
      // The expanded indexes run bottom row first, so index row Y lands in image row Rows-1-Y.
      uint8_t* Target = Out.Row(Rows - 1 - Y);
      for (int32_t X = 0; X < Width; ++X) PutPaletteColor(Palette, Source[X], Target + 4 * X);
    }
    return;
  }

  const TChannel Red(Header.Masks[0]), Green(Header.Masks[1]), Blue(Header.Masks[2]);
  const TChannel Alpha(Header.UseAlphaMask ? Header.Masks[3] : 0);
  bool AnyAlpha = false;
  for (int32_t Y = 0; Y < Rows; ++Y) {
    const uint8_t* Source = Pixels.data() + size_t(Y) * Stride;
    // Bottom-up data stores the bottom row first, while top-down data maps row Y straight through.
    uint8_t* Target = Out.Row(Info.TopDown ? Y : Rows - 1 - Y);
    switch (Info.BitCount) {
      case 1:
      case 4:
      case 8: {
        const int Bits = Info.BitCount;
        const int PerByte = 8 / Bits;
        const uint8_t IndexMask = uint8_t((1 << Bits) - 1);
        for (int32_t X = 0; X < Width; ++X) {
          const uint8_t Byte = Source[X / PerByte];
          // Indexes are packed high bits first. At 4 bits, X = 2 reads the high nibble of byte 1
          // (shift 4) and X = 3 reads its low nibble (shift 0).
          const int BitShift = 8 - Bits * (X % PerByte + 1);
          PutPaletteColor(Palette, (Byte >> BitShift) & IndexMask, Target + 4 * X);
        }
        break;
      }
      case 24:
        for (int32_t X = 0; X < Width; ++X) {
          // Stored 24-bit pixels are already in blue, green, red order, so the bytes copy straight
          // across.
          Target[4 * X] = Source[3 * X];
          Target[4 * X + 1] = Source[3 * X + 1];
          Target[4 * X + 2] = Source[3 * X + 2];
          Target[4 * X + 3] = 255;
        }
        break;
      case 16:
      case 32:
        for (int32_t X = 0; X < Width; ++X) {
          const uint32_t Pixel = Info.BitCount == 16 ? ReadLE16(Source + 2 * X) : ReadLE32(Source + 4 * X);
          uint8_t* Pixel8 = Target + 4 * X;
          Pixel8[0] = Blue.Extract(Pixel);
          Pixel8[1] = Green.Extract(Pixel);
          Pixel8[2] = Red.Extract(Pixel);
          if (Alpha.Max != 0) {
            Pixel8[3] = Alpha.Extract(Pixel);
            // Records whether any pixel has a nonzero alpha, for the check after the loop.
            AnyAlpha = AnyAlpha || Pixel8[3] != 0;
          } else {
            Pixel8[3] = 255;
          }
        }
        break;
    }
  }
  if (Alpha.Max != 0) {
    // Many writers declare an alpha mask and leave every alpha 0: such a picture is opaque.
    if (AnyAlpha) {
      Out.HasAlpha = true;
    } else {
      // Pixels are 4 bytes each, so every fourth byte from index 3 onward is an alpha byte.
      for (size_t Index = 3; Index < Out.Pixels.size(); Index += 4) Out.Pixels[Index] = 255;
    }
  }
}

void DecodeBmp(std::span<const uint8_t> Bytes, TBgraImage& Out, TBmpInfo* Info, const TImageLimits& Limits) {
  if (Bytes.size() < FileHeaderSize || Bytes[0] != 'B' || Bytes[1] != 'M') RaiseInvalidBitmap();
  const std::span<const uint8_t> Dib = Bytes.subspan(FileHeaderSize);
  const TDibHeader Header = ParseDibHeader(Dib);
  // Trust the pixel offset of the file header when it points past the headers; a zero or
  // impossible offset means the pixels follow the colour table.
  const uint32_t PixelOffset = ReadLE32(Bytes.data() + 10);
  size_t Start = FileHeaderSize + Header.TableEnd;
  // The offset counts from the start of the file. An offset below the end of the headers, or at or
  // past the end of the file, is ignored and the end of the table is used.
  if (PixelOffset >= FileHeaderSize + Header.Info.HeaderSize && PixelOffset < Bytes.size())
    Start = PixelOffset;
  if (Start > Bytes.size()) RaiseInvalidBitmap();
  // Decodes all Height rows. Info, when given, receives the header only after decoding succeeds.
  DecodeDibPixels(Header, Header.Info.Height, Bytes.subspan(Start), Out, Limits);
  if (Info) *Info = Header.Info;
}

TBgraImage DecodeBmp(std::span<const uint8_t> Bytes, TBmpInfo* Info, const TImageLimits& Limits) {
  TBgraImage Image;
  DecodeBmp(Bytes, Image, Info, Limits);
  return Image;
}

size_t BmpFileSize(int32_t Width, int32_t Height, uint16_t BitCount) {
  // The size is a 14-byte file header, a 40-byte info header, no colour table, and the padded
  // rows. This is exactly the size EncodeBmp writes.
  return FileHeaderSize + InfoHeaderSize + size_t(BmpRowStride(Width, BitCount)) * size_t(Height);
}

void EncodeBmp(const TPixelView& Source, std::vector<uint8_t>& Out, uint16_t BitCount) {
  if (BitCount != 24 && BitCount != 32) throw EInvalidGraphic(SInvalidBitmap);
  if (Source.Width < 0 || Source.Height < 0) throw EInvalidGraphic(SInvalidBitmap);
  const uint32_t Stride = BmpRowStride(Source.Width, BitCount);
  const uint32_t ImageSize = Stride * uint32_t(Source.Height);
  Out.resize(BmpFileSize(Source.Width, Source.Height, BitCount));
  uint8_t* P = Out.data();
  // File header.
  P[0] = 'B';
  P[1] = 'M';
  WriteLE32(P + 2, uint32_t(Out.size()));
  WriteLE32(P + 6, 0);
  // The pixels start right after both headers, at byte 54.
  WriteLE32(P + 10, FileHeaderSize + InfoHeaderSize);
  // Info header: positive height (bottom-up), one plane, uncompressed.
  uint8_t* H = P + FileHeaderSize;
  std::memset(H, 0, InfoHeaderSize);
  WriteLE32(H, InfoHeaderSize);
  WriteLE32(H + 4, uint32_t(Source.Width));
  // The height is positive, so the loop below writes the source's last row first.
  WriteLE32(H + 8, uint32_t(Source.Height));
  WriteLE16(H + 12, 1);
  WriteLE16(H + 14, BitCount);
  // The memset left the compression (uncompressed), resolution and colour-count fields at zero.
  WriteLE32(H + 20, ImageSize);

  const int32_t SourceBytes = BytesPerPixel(Source.Format);
  const int32_t TargetBytes = BitCount / 8;
  const size_t Used = size_t(Source.Width) * size_t(TargetBytes);
  uint8_t* Rows = P + FileHeaderSize + InfoHeaderSize;
  for (int32_t Y = 0; Y < Source.Height; ++Y) {
    const uint8_t* From = Source.Row(Source.Height - 1 - Y);
    uint8_t* To = Rows + size_t(Y) * Stride;
    // When the pixel sizes match, a row is copied whole. Otherwise 4-byte pixels become 3-byte
    // ones by dropping the fourth byte, or 3-byte pixels become 4-byte ones with a zero fourth
    // byte.
    if (SourceBytes == TargetBytes) {
      std::memcpy(To, From, Used);
    } else if (TargetBytes == 3) {
      for (int32_t X = 0; X < Source.Width; ++X) {
        To[3 * X] = From[4 * X];
        To[3 * X + 1] = From[4 * X + 1];
        To[3 * X + 2] = From[4 * X + 2];
      }
    } else {
      for (int32_t X = 0; X < Source.Width; ++X) {
        To[4 * X] = From[3 * X];
        To[4 * X + 1] = From[3 * X + 1];
        To[4 * X + 2] = From[3 * X + 2];
        To[4 * X + 3] = 0;
      }
    }
    // Zeroes the row padding up to Stride, so no bytes left over from Out's earlier contents
    // remain in the file.
    std::memset(To + Used, 0, Stride - Used);
  }
}

std::vector<uint8_t> EncodeBmp(const TPixelView& Source, uint16_t BitCount) {
  std::vector<uint8_t> Out;
  EncodeBmp(Source, Out, BitCount);
  return Out;
}
