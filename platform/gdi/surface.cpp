/*
 * Moves pixels between the bytes of a surface row and arrays of 32-bit pixel values, for 1-, 4-,
 * 8-, 16-, 24- and 32-bit surfaces, and turns values into colours and back. Drawing code reads a
 * span with ReadRow and turns it into 0x00RRGGBB with ValuesToColors. It writes results back with
 * WriteRow, WriteRowMasked or FillRow, after ColorToValue has mapped a colour to the surface's
 * value. The 24-to-32 and 32-to-24 copies pick, on each call, the widest vector path the processor
 * reports, then pass their tail to the narrower path and finally to plain bytes. Processor checks
 * are cached in function statics, and ScratchRow keeps eight growable rows per thread.
 */
#include "platform/gdi/surface.h"

#include <bit>
#include <cstring>

#include "platform/gdi/bitmap.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace gdi {

namespace {

// This is the plain path and also the tail of every faster one: the fourth byte is set to 0, and a
// Count of zero or less writes nothing.
void ExpandPixelsByBytes(const uint8_t* Source, uint8_t* Dest, int Count) {
  for (int I = 0; I < Count; ++I, Source += 3, Dest += 4) {
    Dest[0] = Source[0];
    Dest[1] = Source[1];
    Dest[2] = Source[2];
    Dest[3] = 0;
  }
}

#if defined(__x86_64__) || defined(__i386__)
// Four pixels per byte shuffle. Each step loads 16 bytes and uses 12, so it stops while the
// last load would still end inside the row; the bytes finish the rest.
__attribute__((target("ssse3"))) void ExpandPixelsByShuffle(const uint8_t* Source, uint8_t* Dest, int Count) {
  // Each output pixel takes three source bytes and a -1 index, which the shuffle turns into a zero
  // fourth byte; loaded bytes 12 to 15 go unused.
  const __m128i Order = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  int I = 0;
  for (; I + 6 <= Count; I += 4, Source += 12, Dest += 16)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Dest),
                     _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Source)), Order));
  ExpandPixelsByBytes(Source, Dest, Count - I);
}

__attribute__((target("ssse3"))) void PackPixelsByShuffle(const uint8_t* Source, uint8_t* Dest, int Count) {
  // Bytes 0 to 2 of each 4-byte pixel go to the first twelve output bytes; the -1 indexes zero the
  // last four, which the next step or the tail overwrites.
  const __m128i Order = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  int I = 0;
  // Each step stores 16 bytes and keeps 12 (the next step overwrites the rest), so it stops
  // while the store still ends inside the row.
  for (; I + 6 <= Count; I += 4, Source += 16, Dest += 12)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Dest),
                     _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Source)), Order));
  for (; I < Count; ++I, Source += 4, Dest += 3) {
    Dest[0] = Source[0];
    Dest[1] = Source[1];
    Dest[2] = Source[2];
  }
}

bool HasShuffle() {
  static const bool Has = __builtin_cpu_supports("ssse3");
  return Has;
}

// Eight pixels a step where the processor has AVX2: the 24 bytes of two groups of four go to the
// two 128-bit halves, and each half spreads its four as the four-pixel step does. Each step loads
// 32 bytes and uses 24, so it stops while the load still ends inside the row; the four-pixel
// steps and the bytes finish.
__attribute__((target("avx2"))) void ExpandPixelsWide(const uint8_t* Source, uint8_t* Dest, int Count) {
  // Dword indexes for the permute: the lower half gets source dwords 0 to 2 (pixels 0 to 3) and
  // the upper half dwords 3 to 5 (source bytes 12 to 23, pixels 4 to 7); each half's fourth dword
  // is filler the shuffle ignores.
  const __m256i Groups = _mm256_setr_epi32(0, 1, 2, 0, 3, 4, 5, 0);
  const __m256i Order = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3,
                                         4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  int I = 0;
  for (; I + 11 <= Count; I += 8, Source += 24, Dest += 32) {
    const __m256i In = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Source));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(Dest),
                        _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(In, Groups), Order));
  }
  ExpandPixelsByShuffle(Source, Dest, Count - I);
}

// The other way, eight pixels a step: each half keeps the first three bytes of its four pixels,
// and the two halves' twelve bytes are put together. Each step stores 32 bytes and keeps 24 (the
// next step overwrites the rest), so it stops while the store still ends inside the row.
__attribute__((target("avx2"))) void PackPixelsWide(const uint8_t* Source, uint8_t* Dest, int Count) {
  const __m256i Order = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4,
                                         5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  // After the per-half shuffle, dwords 0 to 2 hold the lower half's twelve bytes and dwords 4 to 6
  // the upper half's; this order packs them into the first 24 bytes and moves the zeroed dwords 3
  // and 7 to the end.
  const __m256i Together = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
  int I = 0;
  for (; I + 11 <= Count; I += 8, Source += 32, Dest += 24) {
    const __m256i In = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Source));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(Dest),
                        _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(In, Order), Together));
  }
  PackPixelsByShuffle(Source, Dest, Count - I);
}

bool HasWide() {
  static const bool Has = __builtin_cpu_supports("avx2");
  return Has;
}
#endif

// Four pixels from three words (a little-endian processor without the shuffle).
void ExpandPixelsByWords(const uint8_t* Source, uint8_t* Dest, int Count) {
  int I = 0;
  for (; I + 4 <= Count; I += 4, Source += 12, Dest += 16) {
    uint32_t W[3];
    std::memcpy(W, Source, 12);
    // Each output word takes 24 bits that may straddle two source words: the second pixel is the
    // top byte of W[0] with the low two bytes of W[1] above it. The top byte of every output word
    // is 0.
    const uint32_t Pixels[4] = {W[0] & 0xFFFFFF, (W[0] >> 24) | ((W[1] & 0xFFFF) << 8),
                                (W[1] >> 16) | ((W[2] & 0xFF) << 16), W[2] >> 8};
    std::memcpy(Dest, Pixels, 16);
  }
  ExpandPixelsByBytes(Source, Dest, Count - I);
}

}  // namespace

void PackPixels32To24(const uint8_t* Source, uint8_t* Dest, int Count) {
#if defined(__x86_64__) || defined(__i386__)
  if (HasWide()) return PackPixelsWide(Source, Dest, Count);
  if (HasShuffle()) return PackPixelsByShuffle(Source, Dest, Count);
#endif
  for (int I = 0; I < Count; ++I, Source += 4, Dest += 3) {
    Dest[0] = Source[0];
    Dest[1] = Source[1];
    Dest[2] = Source[2];
  }
}

void ExpandPixels24To32(const uint8_t* Source, uint8_t* Dest, int Count) {
#if defined(__x86_64__) || defined(__i386__)
  if (HasWide()) return ExpandPixelsWide(Source, Dest, Count);
  if (HasShuffle()) return ExpandPixelsByShuffle(Source, Dest, Count);
#endif
  if constexpr (std::endian::native == std::endian::little)
    ExpandPixelsByWords(Source, Dest, Count);
  else
    ExpandPixelsByBytes(Source, Dest, Count);
}

void ReadRow(const TPixelSurface& Surface, int X, int Y, int Count, uint32_t* Values) {
  const uint8_t* Row = Surface.Row(Y);
  switch (Surface.BitCount) {
    case 32:
      std::memcpy(Values, Row + size_t(X) * 4, size_t(Count) * 4);
      break;
    case 24: {
      const uint8_t* P = Row + size_t(X) * 3;
      if constexpr (std::endian::native == std::endian::little) {
        // On a little-endian processor the expanded B, G, R, 0 bytes already read as 0x00RRGGBB,
        // so the row expands straight into Values; the loop below builds the same words on other
        // byte orders.
        ExpandPixels24To32(P, reinterpret_cast<uint8_t*>(Values), Count);
        break;
      }
      for (int I = 0; I < Count; ++I, P += 3)
        Values[I] = uint32_t(P[0]) | (uint32_t(P[1]) << 8) | (uint32_t(P[2]) << 16);
      break;
    }
    case 16: {
      const uint8_t* P = Row + size_t(X) * 2;
      for (int I = 0; I < Count; ++I, P += 2) {
        uint32_t V = uint32_t(P[0]) | (uint32_t(P[1]) << 8);
        // Five bits each of red, green and blue from a little-endian 16-bit pixel, with the top
        // bit ignored; each channel is widened to 8 bits by repeating its top bits below it, so 31
        // becomes 255 and 16 becomes 132.
        uint32_t R = (V >> 10) & 31, G = (V >> 5) & 31, B = V & 31;
        Values[I] = (((R << 3) | (R >> 2)) << 16) | (((G << 3) | (G >> 2)) << 8) | ((B << 3) | (B >> 2));
      }
      break;
    }
    case 8:
      for (int I = 0; I < Count; ++I) Values[I] = Row[X + I];
      break;
    case 4:
      for (int I = 0; I < Count; ++I) {
        int PixelX = X + I;
        // There are two pixels per byte, with the even column in the high nibble: column 5 is the
        // low nibble of byte 2.
        Values[I] = (PixelX & 1) ? (Row[PixelX >> 1] & 0x0F) : (Row[PixelX >> 1] >> 4);
      }
      break;
    case 1: {
      int PixelX = X;
      int I = 0;
      // Whole bytes when aligned.
      while (I < Count && (PixelX & 7)) {
        Values[I++] = (Row[PixelX >> 3] >> (7 - (PixelX & 7))) & 1;
        ++PixelX;
      }
      while (Count - I >= 8) {
        uint8_t Byte = Row[PixelX >> 3];
        for (int Bit = 0; Bit < 8; ++Bit) Values[I + Bit] = (Byte >> (7 - Bit)) & 1;
        I += 8;
        PixelX += 8;
      }
      while (I < Count) {
        Values[I++] = (Row[PixelX >> 3] >> (7 - (PixelX & 7))) & 1;
        ++PixelX;
      }
      break;
    }
    default:
      std::memset(Values, 0, size_t(Count) * 4);
  }
}

static inline void Store16(uint8_t* P, uint32_t V) {
  // Keeps the top five bits of each channel of a 0x00RRGGBB value in a 5-5-5 word with the top bit
  // 0, stored low byte first: 0x00FF8040 packs to 0x7E08.
  uint32_t Packed = (((V >> 19) & 31) << 10) | (((V >> 11) & 31) << 5) | ((V >> 3) & 31);
  P[0] = uint8_t(Packed);
  P[1] = uint8_t(Packed >> 8);
}

static inline void StoreBit(uint8_t* Row, int X, uint32_t V) {
  // Sets or clears one bit, the leftmost pixel being the most significant, and leaves the byte's
  // other pixels as they were; only bit 0 of V counts.
  uint8_t Mask = uint8_t(0x80 >> (X & 7));
  if (V & 1)
    Row[X >> 3] |= Mask;
  else
    Row[X >> 3] &= uint8_t(~Mask);
}

static inline void StoreNibble(uint8_t* Row, int X, uint32_t V) {
  uint8_t& Byte = Row[X >> 1];
  if (X & 1)
    Byte = uint8_t((Byte & 0xF0) | (V & 0x0F));
  else
    Byte = uint8_t((Byte & 0x0F) | ((V & 0x0F) << 4));
}

void WriteRow(const TPixelSurface& Surface, int X, int Y, int Count, const uint32_t* Values) {
  uint8_t* Row = Surface.Row(Y);
  // Each depth keeps only the bits it holds: 24-bit drops bits 24 to 31, 8-bit everything above
  // bit 7, 4-bit above bit 3 and 1-bit above bit 0, while 32-bit copies all four bytes and
  // unlisted counts write nothing.
  switch (Surface.BitCount) {
    case 32:
      std::memcpy(Row + size_t(X) * 4, Values, size_t(Count) * 4);
      break;
    case 24: {
      uint8_t* P = Row + size_t(X) * 3;
      for (int I = 0; I < Count; ++I, P += 3) {
        uint32_t V = Values[I];
        P[0] = uint8_t(V);
        P[1] = uint8_t(V >> 8);
        P[2] = uint8_t(V >> 16);
      }
      break;
    }
    case 16:
      for (int I = 0; I < Count; ++I) Store16(Row + size_t(X + I) * 2, Values[I]);
      break;
    case 8:
      for (int I = 0; I < Count; ++I) Row[X + I] = uint8_t(Values[I]);
      break;
    case 4:
      for (int I = 0; I < Count; ++I) StoreNibble(Row, X + I, Values[I]);
      break;
    case 1:
      for (int I = 0; I < Count; ++I) StoreBit(Row, X + I, Values[I]);
      break;
    default:
      break;
  }
}

void WriteRowMasked(const TPixelSurface& Surface, int X, int Y, int Count, const uint32_t* Values,
                    const uint8_t* Mask) {
  uint8_t* Row = Surface.Row(Y);
  for (int I = 0; I < Count; ++I) {
    if (!Mask[I]) continue;
    uint32_t V = Values[I];
    int PixelX = X + I;
    switch (Surface.BitCount) {
      case 32:
        std::memcpy(Row + size_t(PixelX) * 4, &V, 4);
        break;
      case 24: {
        uint8_t* P = Row + size_t(PixelX) * 3;
        P[0] = uint8_t(V);
        P[1] = uint8_t(V >> 8);
        P[2] = uint8_t(V >> 16);
        break;
      }
      case 16:
        Store16(Row + size_t(PixelX) * 2, V);
        break;
      case 8:
        Row[PixelX] = uint8_t(V);
        break;
      case 4:
        StoreNibble(Row, PixelX, V);
        break;
      case 1:
        StoreBit(Row, PixelX, V);
        break;
      default:
        break;
    }
  }
}

void FillRow(const TPixelSurface& Surface, int X, int Y, int Count, uint32_t Value) {
  if (Count <= 0) return;
  uint8_t* Row = Surface.Row(Y);
  switch (Surface.BitCount) {
    case 32: {
      uint32_t* P = reinterpret_cast<uint32_t*>(Row) + X;
      // Rows of 32-bit surfaces are 4-byte aligned (strides are multiples of 4).
      for (int I = 0; I < Count; ++I) P[I] = Value;
      break;
    }
    case 24: {
      uint8_t B = uint8_t(Value), G = uint8_t(Value >> 8), R = uint8_t(Value >> 16);
      uint8_t* P = Row + size_t(X) * 3;
      // A grey value (three equal bytes) is one repeated byte, so a single memset covers all 3 *
      // Count bytes.
      if (B == G && G == R) {
        std::memset(P, B, size_t(Count) * 3);
      } else {
        for (int I = 0; I < Count; ++I, P += 3) {
          P[0] = B;
          P[1] = G;
          P[2] = R;
        }
      }
      break;
    }
    case 16:
      for (int I = 0; I < Count; ++I) Store16(Row + size_t(X + I) * 2, Value);
      break;
    case 8:
      std::memset(Row + X, int(Value & 0xFF), size_t(Count));
      break;
    case 4:
      for (int I = 0; I < Count; ++I) StoreNibble(Row, X + I, Value);
      break;
    case 1: {
      // Single bits run up to a byte boundary, whole bytes of 0xFF or 0x00 are set by memset, and
      // single bits finish the span: X = 3, Count = 20 sets bits 3 to 7, then byte 1 (pixels 8 to
      // 15), then bits 16 to 22.
      int PixelX = X, End = X + Count;
      while (PixelX < End && (PixelX & 7)) StoreBit(Row, PixelX++, Value);
      if (End - PixelX >= 8) {
        int Bytes = (End - PixelX) >> 3;
        std::memset(Row + (PixelX >> 3), (Value & 1) ? 0xFF : 0x00, size_t(Bytes));
        PixelX += Bytes * 8;
      }
      while (PixelX < End) StoreBit(Row, PixelX++, Value);
      break;
    }
    default:
      break;
  }
}

void ValuesToColors(const TPixelSurface& Surface, uint32_t* Values, int Count, uint32_t Zero, uint32_t One) {
  // Direct-colour values are already 0x00RRGGBB, except that a 32-bit surface's fourth byte may be
  // set, so only that case is masked.
  if (!IsIndexed(Surface)) {
    if (Surface.BitCount == 32)
      for (int I = 0; I < Count; ++I) Values[I] &= 0x00FFFFFF;
    return;
  }
  if (Surface.UsesDCColors) {
    for (int I = 0; I < Count; ++I) Values[I] = (Values[I] & 1) ? One : Zero;
    return;
  }
  for (int I = 0; I < Count; ++I) {
    uint32_t Index = Values[I];
    // An index at or past ColorCount, or a missing table, becomes black (0); each entry is masked
    // to 0x00RRGGBB.
    Values[I] = (Surface.ColorTable && int(Index) < Surface.ColorCount)
                    ? (Surface.ColorTable[Index] & 0x00FFFFFF)
                    : 0;
  }
}

uint32_t ColorToValue(const TPixelSurface& Surface, uint32_t Rgb) {
  if (!IsIndexed(Surface)) return Rgb & 0x00FFFFFF;
  static const uint32_t BlackWhite[2] = {0x000000, 0xFFFFFF};
  // Without a usable colour table the choice is between black (index 0) and white (index 1), after
  // the colour is swapped into COLORREF order.
  if (Surface.UsesDCColors || !Surface.ColorTable || Surface.ColorCount == 0)
    return GdiNearestIndex(BlackWhite, 2, RgbToColorRef(Rgb));
  return GdiNearestIndex(Surface.ColorTable, Surface.ColorCount, RgbToColorRef(Rgb));
}

uint32_t* ScratchRow(int Slot, size_t Count) {
  // The eight rows are per thread and only ever grow, so no two threads share one; Slot must be 0
  // to 7, because it indexes the array without a check.
  thread_local std::vector<uint32_t> Rows[8];
  std::vector<uint32_t>& Row = Rows[Slot];
  if (Row.size() < Count) Row.resize(Count);
  return Row.data();
}

}  // namespace gdi

uint32_t GdiNearestIndex(const uint32_t* Table, int Count, COLORREF Color) {
  // Finds the entry at the smallest squared RGB distance from Color, reading each entry as
  // 0x00RRGGBB; the first closest entry wins a tie, an exact match ends the search, and an empty
  // table returns 0.
  int R = GetRValue(Color), G = GetGValue(Color), B = GetBValue(Color);
  uint32_t Best = 0;
  int BestDistance = 1 << 30;
  for (int I = 0; I < Count; ++I) {
    uint32_t Entry = Table[I];
    int Dr = int((Entry >> 16) & 0xFF) - R, Dg = int((Entry >> 8) & 0xFF) - G, Db = int(Entry & 0xFF) - B;
    int Distance = Dr * Dr + Dg * Dg + Db * Db;
    if (Distance < BestDistance) {
      BestDistance = Distance;
      Best = uint32_t(I);
      if (Distance == 0) break;
    }
  }
  return Best;
}
