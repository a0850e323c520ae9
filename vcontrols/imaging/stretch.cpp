#include "vcontrols/imaging/stretch.h"

#include <algorithm>
#include <cstring>

#include "vcontrols/imaging/vectorpath.h"

#if VC_HAS_WIDE_PATH
#include <immintrin.h>
#endif

namespace vcfx {

namespace {

// Target pixels From ... To - 1 of one row, the formula as it stands.
void SmoothPixels(uint8_t* Target, const uint8_t* Upper, const uint8_t* Lower, const int32_t* Left,
                  const int32_t* Right, const int32_t* Fraction, int32_t From, int32_t To, int32_t Wy0,
                  int32_t Wy1) {
  for (int32_t X = From; X < To; ++X) {
    const int32_t F = Fraction[X];
    const int32_t A = (F * Wy0) >> 15, TopLeft = Wy0 - A;
    const int32_t B = (F * Wy1) >> 15, BottomLeft = Wy1 - B;
    const uint8_t* Ul = Upper + Left[X];
    const uint8_t* Ur = Upper + Right[X];
    const uint8_t* Ll = Lower + Left[X];
    const uint8_t* Lr = Lower + Right[X];
    for (int C = 0; C < 3; ++C)
      Target[3 * X + C] = uint8_t((Ul[C] * TopLeft + Ur[C] * A + Ll[C] * BottomLeft + Lr[C] * B) >> 15);
  }
}

#if VC_HAS_WIDE_PATH
// The same sum in 16-bit lanes. With TL = wy0 - A, BL = wy1 - B and wy0 = 32768 - wy1,
//   ul TL + ur A + ll BL + lr B = 32768 ul + wy1 (ll - ul) + A (ur - ul) + B (lr - ll),
// where A, B and wy1 are below 32768 and the differences within +-255: two multiply-adds of
// 16-bit pairs, (ur - ul, lr - ll) x (A, B) and (ll - ul, 2 ul) x (wy1, 16384), give the exact
// sum, which the shift by 15 turns into the same byte. Pixels k and k + 4 of a group of eight go
// through one register (one per 128-bit half), so that the weights of both come from one
// in-lane shuffle and the results pack back in pixel order.
// Pixels K and K + 4 of a group: 8 bytes each from the left source pixel (left and right
// neighbour, two bytes spare), as 16-bit lanes.
template <int K>
VC_WIDE_TARGET inline __m256i NeighbourPair(const uint8_t* Row, const int32_t* Left) {
  const __m128i Low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(Row + Left[K]));
  const __m128i Both = _mm_castpd_si128(
      _mm_loadh_pd(_mm_castsi128_pd(Low), reinterpret_cast<const double*>(Row + Left[K + 4])));
  return _mm256_cvtepu8_epi16(Both);
}

template <int K>
VC_WIDE_TARGET inline __m256i SmoothPair(const uint8_t* Upper, const uint8_t* Lower, const int32_t* Left,
                                         __m256i Horizontal, __m256i Vertical) {
  const __m256i UpperPair = NeighbourPair<K>(Upper, Left), LowerPair = NeighbourPair<K>(Lower, Left);
  // Lanes 0..2 of each half: the three channels (the rest is discarded when packing).
  const __m256i UpperRight = _mm256_srli_si256(UpperPair, 6), LowerRight = _mm256_srli_si256(LowerPair, 6);
  const __m256i Across =
      _mm256_unpacklo_epi16(_mm256_sub_epi16(UpperRight, UpperPair), _mm256_sub_epi16(LowerRight, LowerPair));
  const __m256i Down =
      _mm256_unpacklo_epi16(_mm256_sub_epi16(LowerPair, UpperPair), _mm256_add_epi16(UpperPair, UpperPair));
  const __m256i Sum = _mm256_add_epi32(_mm256_madd_epi16(Across, _mm256_shuffle_epi32(Horizontal, K * 0x55)),
                                       _mm256_madd_epi16(Down, Vertical));
  return _mm256_srai_epi32(Sum, 15);
}

// Target pixels 0 ... Count - 1 in groups of eight; returns the pixels done. Each group stores
// 4 bytes past its last pixel, which the next group (or the caller's tail) writes again.
VC_WIDE_TARGET __attribute__((noinline)) int32_t SmoothPixelsWide(uint8_t* Target, const uint8_t* Upper,
                                                                  const uint8_t* Lower, const int32_t* Left,
                                                                  const int32_t* Fraction, int32_t Count,
                                                                  int32_t Wy0, int32_t Wy1) {
  const __m256i Wy0Lanes = _mm256_set1_epi32(Wy0), Wy1Lanes = _mm256_set1_epi32(Wy1);
  // (Wy1Lanes, 16384) as a 16-bit pair, the same for the whole row.
  const __m256i Vertical = _mm256_set1_epi32(Wy1 | 16384 << 16);
  const __m256i Compact = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4,
                                           5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  int32_t X = 0;
  for (; X + 8 <= Count; X += 8) {
    const __m256i F = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Fraction + X));
    const __m256i A = _mm256_srli_epi32(_mm256_mullo_epi32(F, Wy0Lanes), 15);
    const __m256i B = _mm256_srli_epi32(_mm256_mullo_epi32(F, Wy1Lanes), 15);
    // (A, B) as 16-bit pairs.
    const __m256i Horizontal = _mm256_or_si256(A, _mm256_slli_epi32(B, 16));
    const int32_t* LeftAt = Left + X;
    const __m256i R0 = SmoothPair<0>(Upper, Lower, LeftAt, Horizontal, Vertical);
    const __m256i R1 = SmoothPair<1>(Upper, Lower, LeftAt, Horizontal, Vertical);
    const __m256i R2 = SmoothPair<2>(Upper, Lower, LeftAt, Horizontal, Vertical);
    const __m256i R3 = SmoothPair<3>(Upper, Lower, LeftAt, Horizontal, Vertical);
    // Pixels 0..3 in the low half, 4..7 in the high half, 4 bytes each, then 3.
    const __m256i Bytes = _mm256_shuffle_epi8(
        _mm256_packus_epi16(_mm256_packs_epi32(R0, R1), _mm256_packs_epi32(R2, R3)), Compact);
    uint8_t* Pixel = Target + 3 * X;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Pixel), _mm256_castsi256_si128(Bytes));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Pixel + 12), _mm256_extracti128_si256(Bytes, 1));
  }
  return X;
}
#endif

}  // namespace

void SmoothStretch(const TvcRaster& Source, const TvcRaster& Target, TvcEffectScratch& Scratch) {
  if (Source.Empty() || Target.Empty()) return;
  const int32_t StepX = ((Source.Width - 1) * 32768) / Target.Width;
  const int32_t StepY = ((Source.Height - 1) * 32768) / Target.Height;
  // Per target column: the byte offset of the left source pixel, of its right neighbour (itself
  // in a one-column source) and the 15-bit fraction between them.
  int32_t* Left = Scratch.Table(0, size_t(Target.Width));
  int32_t* Right = Scratch.Table(1, size_t(Target.Width));
  int32_t* Fraction = Scratch.Table(2, size_t(Target.Width));
  int32_t Fx = 0;
  for (int32_t X = 0; X < Target.Width; ++X, Fx += StepX) {
    const int32_t Column = Fx >> 15;
    Left[X] = 3 * Column;
    Right[X] = 3 * (Source.Width == 1 ? Column : Column + 1);
    Fraction[X] = Fx & 32767;
  }
  // The vector form reads 8 bytes from each left source pixel (both neighbours, which must be
  // next to each other) and writes 4 bytes past each group: it covers the columns whose 8 bytes
  // lie inside the source row, less two pixels for the tail to write.
  int32_t VectorColumns = 0;
#if VC_HAS_WIDE_PATH
  if (vcUseWidePath() && Source.Width > 1) {
    const int64_t LastByte = 3 * int64_t(Source.Width);
    while (VectorColumns < Target.Width && Left[VectorColumns] + 8 <= LastByte) ++VectorColumns;
    VectorColumns = std::max(0, std::min(VectorColumns, Target.Width - 2));
  }
#endif
  Scratch.Bands().RunRanges(Target.Height, int64_t(Target.Width) * 3, [&](int32_t First, int32_t End) {
    for (int32_t Y = First; Y < End; ++Y) {
      const int32_t Fy = Y * StepY;
      const int32_t UpperRow = Fy >> 15;
      const uint8_t* Upper = Source.Row(UpperRow);
      const uint8_t* Lower = Source.Row(Source.Height == 1 ? UpperRow : UpperRow + 1);
      const int32_t Wy1 = Fy & 32767, Wy0 = 32768 - Wy1;
      uint8_t* TargetRow = Target.Row(Y);
      int32_t Done = 0;
#if VC_HAS_WIDE_PATH
      if (VectorColumns > 0)
        Done = SmoothPixelsWide(TargetRow, Upper, Lower, Left, Fraction, VectorColumns, Wy0, Wy1);
#endif
      SmoothPixels(TargetRow, Upper, Lower, Left, Right, Fraction, Done, Target.Width, Wy0, Wy1);
    }
  });
}

void PlainStretch(const TvcRaster& Source, const TvcRaster& Target, TvcEffectScratch& Scratch) {
  if (Source.Empty() || Target.Empty()) return;
  int32_t* Columns = Scratch.Table(0, size_t(Target.Width));
  for (int32_t X = 0; X < Target.Width; ++X)
    Columns[X] = 3 * int32_t((int64_t(2 * X + 1) * Source.Width) / (2 * int64_t(Target.Width)));
  Scratch.Bands().RunRanges(Target.Height, int64_t(Target.Width) * 3, [&](int32_t First, int32_t End) {
    for (int32_t Y = First; Y < End; ++Y) {
      const uint8_t* SourceRow =
          Source.Row(int32_t((int64_t(2 * Y + 1) * Source.Height) / (2 * int64_t(Target.Height))));
      uint8_t* TargetRow = Target.Row(Y);
      for (int32_t X = 0; X < Target.Width; ++X) {
        const uint8_t* Pixel = SourceRow + Columns[X];
        TargetRow[3 * X] = Pixel[0];
        TargetRow[3 * X + 1] = Pixel[1];
        TargetRow[3 * X + 2] = Pixel[2];
      }
    }
  });
}

void TileCopy(const TvcRaster& Source, const TvcRaster& Target) {
  if (Source.Empty() || Target.Empty()) return;
  for (int32_t Y = 0; Y < Target.Height; ++Y) {
    const uint8_t* SourceRow = Source.Row(Y % Source.Height);
    uint8_t* TargetRow = Target.Row(Y);
    for (int32_t X = 0; X < Target.Width; X += Source.Width)
      std::memcpy(TargetRow + 3 * size_t(X), SourceRow, 3 * size_t(std::min(Source.Width, Target.Width - X)));
  }
}

void CopyPixels(const TvcRaster& Source, const TvcRaster& Target) {
  const int32_t Width = std::min(Source.Width, Target.Width), Height = std::min(Source.Height, Target.Height);
  if (Width <= 0 || Height <= 0) return;
  if (Source.RowSize == Target.RowSize && Source.Width == Target.Width) {
    std::memcpy(Target.Pixels, Source.Pixels, size_t(Source.RowSize) * (Height - 1) + 3 * size_t(Width));
    return;
  }
  for (int32_t Y = 0; Y < Height; ++Y) std::memcpy(Target.Row(Y), Source.Row(Y), 3 * size_t(Width));
}

void CopyPixels(const TvcRaster& Source, const TvcRaster& Target, TvcEffectScratch& Scratch) {
  const int32_t Width = std::min(Source.Width, Target.Width), Height = std::min(Source.Height, Target.Height);
  if (Width <= 0 || Height <= 0) return;
  Scratch.Bands().RunStreamingRanges(Height, int64_t(Width) * 3, [&](int32_t First, int32_t End) {
    for (int32_t Y = First; Y < End; ++Y) std::memcpy(Target.Row(Y), Source.Row(Y), 3 * size_t(Width));
  });
}

}  // namespace vcfx
