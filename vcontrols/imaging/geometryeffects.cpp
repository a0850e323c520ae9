// The effects that move pixels: flips, wave and rotation. Wave and rotation read source pixels
// anywhere in the image, so they first copy the picture into scratch memory and then write each
// result row from it; after the copy every result row is independent, and the rows are cut into
// bands, each with its own offsets table. Their
// only floating-point work is fixed per row and per column (the wave's sines, the rotation's
// products u x cos and u x sin), computed once into tables; the per-pixel work is integer
// except the rotation's subtraction and rounding, which use the same operands as the literal
// formula and so give the same bits.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numbers>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "vcontrols/imaging/pixeleffects.h"
#include "vcontrols/imaging/vectorpath.h"

#if VC_HAS_WIDE_PATH
#include <immintrin.h>
#endif

#if defined(__GNUC__) && !defined(__clang__)
// The compiler's 512-bit intrinsics fill the unused operand of their masked forms with a value
// left undefined on purpose, which its own checks of uninitialised values then report once the
// forms are inlined here.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace vcfx {

namespace {

// Rounds to the nearest integer, halves to the even neighbour (the processor's rounding mode,
// which nothing in the program changes), as nearbyint does.
inline int64_t RoundToEven(double Value) {
#if defined(__x86_64__)
  return _mm_cvtsd_si64(_mm_set_sd(Value));
#else
  return int64_t(std::nearbyint(Value));
#endif
}

#if VC_HAS_WIDE_PATH
// Eight pixels at a time: each read as 4 bytes at its offset (the copy has slack after it), the
// fourth bytes dropped, and the 24 bytes written at once. Returns the pixels done.
VC_WIDE_TARGET __attribute__((noinline)) int32_t GatherPixelsWide(uint8_t* Target, const uint8_t* Source,
                                                                  const int32_t* Offsets, int32_t Count) {
  const __m256i Pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5,
                                        6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const __m256i Join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
  int32_t X = 0;
  for (; X + 8 <= Count; X += 8) {
    const __m256i OffsetLanes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Offsets + X));
    const __m256i Pixels = _mm256_i32gather_epi32(reinterpret_cast<const int*>(Source), OffsetLanes, 1);
    const __m256i Packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(Pixels, Pack), Join);
    uint8_t* Pixel = Target + 3 * X;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Pixel), _mm256_castsi256_si128(Packed));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(Pixel + 16), _mm256_extracti128_si256(Packed, 1));
  }
  return X;
}

// Sixteen pixels at a time with the 64-byte units: one gather, the fourth bytes dropped within
// each 16-byte lane and the lanes' twelve bytes put together, 48 bytes written at once.
VC_WIDEST_TARGET __attribute__((noinline)) int32_t GatherPixelsWidest(uint8_t* Target, const uint8_t* Source,
                                                                      const int32_t* Offsets, int32_t Count) {
  const __m512i PackLane =
      _mm512_broadcast_i32x4(_mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1));
  const __m512i PackLanes = _mm512_setr_epi32(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 15, 15, 15, 15);
  int32_t X = 0;
  for (; X + 16 <= Count; X += 16) {
    const __m512i Pixels = _mm512_i32gather_epi32(_mm512_loadu_si512(Offsets + X), Source, 1);
    const __m512i Packed = _mm512_permutexvar_epi32(PackLanes, _mm512_shuffle_epi8(Pixels, PackLane));
    _mm512_mask_storeu_epi32(Target + 3 * X, 0x0FFF, Packed);
  }
  return X;
}
#endif

// The wrap of the wave: a negative overflow counts back from Size - 1, so -1 lands on
// Size - 2; an overflow past the end starts again at 0.
inline int32_t WaveWrap(int32_t Value, int32_t Size) {
  if (Value < 0) return (Size - 1) - int32_t((-int64_t(Value)) % Size);
  if (Value >= Size) return Value % Size;
  return Value;
}

}  // namespace

int32_t WaveShift(long double Ratio, int32_t Index, long double Divisor) {
  // The rule computes in extended precision, whose sine is slow (the wave needs one per row and
  // column of every frame). The double result can differ from it by a few units in the last
  // place of the sine and of the quotient, that is by at most |Ratio| (|Index / Divisor| + 1)
  // 2^-52; unless that could carry it across a rounding boundary (a half-integer), both round
  // the same. Near a boundary the extended form decides.
  const double RatioValue = double(Ratio), Quotient = double(Index) / double(Divisor);
  const double Shift = RatioValue * std::sin(Quotient);
  const double Fraction = Shift - std::floor(Shift);
  const double Margin = std::fabs(RatioValue) * (std::fabs(Quotient) + 1) * 0x1p-44 + 0x1p-40;
  long double Rounded;
  if (std::isfinite(Shift) && std::fabs(Fraction - 0.5) > Margin && RatioValue == Ratio &&
      double(Divisor) == Divisor)
    Rounded = std::nearbyint(Shift);
  else
    Rounded = std::nearbyint(Ratio * std::sin(Index / Divisor));
  // Only a ratio at the very end of the int32 range can round past it.
  return int32_t(std::clamp(Rounded, -2147483647.0L, 2147483647.0L));
}

void RotationSineCosine(long double Angle, double& Sine, double& Cosine) {
  const long double T = -Angle * std::numbers::pi_v<long double> / 180;
  Sine = std::sin(double(T));
  Cosine = std::cos(double(T));
}

namespace {

struct RotationRowParameters {
  const double* ColumnCos;
  const double* ColumnSin;
  int32_t Width, Height, CenterX, CenterY, RowSize, Background;
};

// Byte offsets of the source pixels of one result row: pixel (xs, ys) where
// xs = (round(u cos - v sin) - 1) div 2 + cx and ys = (round(u sin + v cos) - 1) div 2 + cy,
// or the background offset outside the picture.
VC_KERNEL void RotationOffsets(const RotationRowParameters& P, double RowSin, double RowCos, int32_t* Offsets,
                               int32_t From) {
  for (int32_t X = From; X < P.Width; ++X) {
    const int64_t Xs = (RoundToEven(P.ColumnCos[X] - RowSin) - 1) / 2 + P.CenterX;
    const int64_t Ys = (RoundToEven(P.ColumnSin[X] + RowCos) - 1) / 2 + P.CenterY;
    Offsets[X] = uint64_t(Xs) < uint64_t(P.Width) && uint64_t(Ys) < uint64_t(P.Height)
                     ? int32_t(Ys) * P.RowSize + 3 * int32_t(Xs)
                     : P.Background;
  }
}

#if VC_HAS_WIDE_PATH
// Eight columns at a time: the same subtraction and addition of the same products, rounded to
// even by the vector unit; every value here is far inside 32 bits.
VC_WIDE_TARGET inline __m256i RoundedPair(__m256d Low, __m256d High) {
  const int Mode = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;
  return _mm256_set_m128i(_mm256_cvtpd_epi32(_mm256_round_pd(High, Mode)),
                          _mm256_cvtpd_epi32(_mm256_round_pd(Low, Mode)));
}

// (r - 1) div 2, truncating toward zero (1 added to negative odd numerators before the shift),
// plus the centre.
VC_WIDE_TARGET inline __m256i HalfStep(__m256i Rounded, __m256i Center) {
  const __m256i Numerator = _mm256_sub_epi32(Rounded, _mm256_set1_epi32(1));
  return _mm256_add_epi32(_mm256_srai_epi32(_mm256_add_epi32(Numerator, _mm256_srli_epi32(Numerator, 31)), 1),
                          Center);
}

VC_WIDE_TARGET __attribute__((noinline)) void RotationOffsetsWide(const RotationRowParameters& P,
                                                                  double RowSin, double RowCos,
                                                                  int32_t* Offsets) {
  const __m256d RowSinLanes = _mm256_set1_pd(RowSin), RowCosLanes = _mm256_set1_pd(RowCos);
  const __m256i CenterX = _mm256_set1_epi32(P.CenterX), CenterY = _mm256_set1_epi32(P.CenterY);
  // 0 <= v < size as a signed compare after flipping the sign bits.
  const __m256i Bias = _mm256_set1_epi32(int32_t(0x80000000));
  const __m256i Width = _mm256_xor_si256(_mm256_set1_epi32(P.Width), Bias);
  const __m256i Height = _mm256_xor_si256(_mm256_set1_epi32(P.Height), Bias);
  const __m256i RowSize = _mm256_set1_epi32(P.RowSize), Background = _mm256_set1_epi32(P.Background);
  int32_t X = 0;
  for (; X + 8 <= P.Width; X += 8) {
    const __m256i Xs = HalfStep(RoundedPair(_mm256_sub_pd(_mm256_loadu_pd(P.ColumnCos + X), RowSinLanes),
                                            _mm256_sub_pd(_mm256_loadu_pd(P.ColumnCos + X + 4), RowSinLanes)),
                                CenterX);
    const __m256i Ys = HalfStep(RoundedPair(_mm256_add_pd(_mm256_loadu_pd(P.ColumnSin + X), RowCosLanes),
                                            _mm256_add_pd(_mm256_loadu_pd(P.ColumnSin + X + 4), RowCosLanes)),
                                CenterY);
    const __m256i Inside = _mm256_and_si256(_mm256_cmpgt_epi32(Width, _mm256_xor_si256(Xs, Bias)),
                                            _mm256_cmpgt_epi32(Height, _mm256_xor_si256(Ys, Bias)));
    const __m256i Offset =
        _mm256_add_epi32(_mm256_mullo_epi32(Ys, RowSize), _mm256_add_epi32(Xs, _mm256_add_epi32(Xs, Xs)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(Offsets + X),
                        _mm256_blendv_epi8(Background, Offset, Inside));
  }
  RotationOffsets(P, RowSin, RowCos, Offsets, X);
}

// Sixteen columns at a time with the 64-byte units, which round to even in the conversion itself.
VC_WIDEST_TARGET inline __m512i RoundedPairWidest(__m512d Low, __m512d High) {
  const int Mode = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;
  return _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvt_roundpd_epi32(Low, Mode)),
                            _mm512_cvt_roundpd_epi32(High, Mode), 1);
}

VC_WIDEST_TARGET inline __m512i HalfStepWidest(__m512i Rounded, __m512i Center) {
  const __m512i Numerator = _mm512_sub_epi32(Rounded, _mm512_set1_epi32(1));
  return _mm512_add_epi32(_mm512_srai_epi32(_mm512_add_epi32(Numerator, _mm512_srli_epi32(Numerator, 31)), 1),
                          Center);
}

VC_WIDEST_TARGET __attribute__((noinline)) void RotationOffsetsWidest(const RotationRowParameters& P,
                                                                      double RowSin, double RowCos,
                                                                      int32_t* Offsets) {
  const __m512d RowSinLanes = _mm512_set1_pd(RowSin), RowCosLanes = _mm512_set1_pd(RowCos);
  const __m512i CenterX = _mm512_set1_epi32(P.CenterX), CenterY = _mm512_set1_epi32(P.CenterY);
  const __m512i Width = _mm512_set1_epi32(P.Width), Height = _mm512_set1_epi32(P.Height);
  const __m512i RowSize = _mm512_set1_epi32(P.RowSize), Background = _mm512_set1_epi32(P.Background);
  int32_t X = 0;
  for (; X + 16 <= P.Width; X += 16) {
    const __m512i Xs =
        HalfStepWidest(RoundedPairWidest(_mm512_sub_pd(_mm512_loadu_pd(P.ColumnCos + X), RowSinLanes),
                                         _mm512_sub_pd(_mm512_loadu_pd(P.ColumnCos + X + 8), RowSinLanes)),
                       CenterX);
    const __m512i Ys =
        HalfStepWidest(RoundedPairWidest(_mm512_add_pd(_mm512_loadu_pd(P.ColumnSin + X), RowCosLanes),
                                         _mm512_add_pd(_mm512_loadu_pd(P.ColumnSin + X + 8), RowCosLanes)),
                       CenterY);
    // 0 <= v < size as one unsigned compare.
    const __mmask16 Inside = _mm512_cmplt_epu32_mask(Xs, Width) & _mm512_cmplt_epu32_mask(Ys, Height);
    const __m512i Offset =
        _mm512_add_epi32(_mm512_mullo_epi32(Ys, RowSize), _mm512_add_epi32(Xs, _mm512_add_epi32(Xs, Xs)));
    _mm512_storeu_si512(Offsets + X, _mm512_mask_blend_epi32(Inside, Background, Offset));
  }
  RotationOffsets(P, RowSin, RowCos, Offsets, X);
}
#endif

void RotationSourceOffsets(const RotationRowParameters& P, double RowSin, double RowCos, int32_t* Offsets) {
#if VC_HAS_WIDE_PATH
  // The vector form needs every coordinate inside 32 bits.
  constexpr int32_t Limit = 1 << 28;
  if (vcUseWidePath() && P.Width < Limit && P.Height < Limit && P.CenterX > -Limit && P.CenterX < Limit &&
      P.CenterY > -Limit && P.CenterY < Limit)
    return (vcVectorPath() == TvcVectorPath::Widest ? RotationOffsetsWidest : RotationOffsetsWide)(
        P, RowSin, RowCos, Offsets);
#endif
  RotationOffsets(P, RowSin, RowCos, Offsets, 0);
}

}  // namespace

namespace {

// Reverses the order of the pixels from Left up to (not including) Right.
void MirrorPixels(uint8_t* Left, uint8_t* Right) {
  for (Right -= 3; Left < Right; Left += 3, Right -= 3) {
    std::swap(Left[0], Right[0]);
    std::swap(Left[1], Right[1]);
    std::swap(Left[2], Right[2]);
  }
}

#if VC_HAS_WIDE_PATH
// Five pixels (15 bytes) from each end of a reversal, in two 16-byte loads. Left group: bytes
// 0..14 of [left, left + 16), byte 15 stays. Right group: bytes 1..15 of [right - 16, right),
// byte 0 stays. Pixel p of one lands as pixel 4 - p of the other.
struct TFiveMirrored {
  __m128i Left, Right;
};

VC_WIDE_TARGET inline TFiveMirrored MirrorFive(__m128i LeftBytes, __m128i RightBytes) {
  const __m128i RightToLeft = _mm_setr_epi8(13, 14, 15, 10, 11, 12, 7, 8, 9, 4, 5, 6, 1, 2, 3, -128);
  const __m128i LeftToRight = _mm_setr_epi8(-128, 12, 13, 14, 9, 10, 11, 6, 7, 8, 3, 4, 5, 0, 1, 2);
  const __m128i KeepLast = _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1);
  const __m128i KeepFirst = _mm_setr_epi8(-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  return {_mm_blendv_epi8(_mm_shuffle_epi8(RightBytes, RightToLeft), LeftBytes, KeepLast),
          _mm_blendv_epi8(_mm_shuffle_epi8(LeftBytes, LeftToRight), RightBytes, KeepFirst)};
}

// Five pixels (15 bytes) at a time from each end: a 16-byte load takes the five pixels plus one
// byte of the next group inward, one shuffle reverses the five, and the store puts the stray byte
// back as it was. Each end's next group is loaded before the stores, so no load waits on a store
// it only partly overlaps. The pixels left in the middle are swapped one by one.
VC_WIDE_TARGET __attribute__((noinline)) void MirrorRowWide(uint8_t* Row, int32_t Width) {
  uint8_t* Left = Row;
  uint8_t* Right = Row + 3 * size_t(Width);
  if (Right - Left >= 32) {
    __m128i LeftBytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Left));
    __m128i RightBytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Right - 16));
    for (;;) {
      const TFiveMirrored New = MirrorFive(LeftBytes, RightBytes);
      // The next pair must not touch the bytes this pair writes (other than the stray bytes,
      // which keep their value).
      const bool More = (Right - 15) - (Left + 15) >= 32;
      if (More) {
        LeftBytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Left + 15));
        RightBytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Right - 31));
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(Left), New.Left);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(Right - 16), New.Right);
      Left += 15;
      Right -= 15;
      if (!More) break;
    }
  }
  MirrorPixels(Left, Right);
}
#endif

// Both flips of the pixels of two rows at once: pixel x of Upper and pixel Width - 1 - x of
// Lower change places.
void SwapMirroredPixels(uint8_t* Upper, uint8_t* Lower, int32_t From, int32_t Width) {
  for (int32_t X = From; X < Width; ++X) {
    uint8_t* A = Upper + 3 * X;
    uint8_t* B = Lower + 3 * (Width - 1 - X);
    std::swap(A[0], B[0]);
    std::swap(A[1], B[1]);
    std::swap(A[2], B[2]);
  }
}

#if VC_HAS_WIDE_PATH
// The same five pixels at a time from each row, as MirrorRowWide takes them from each end of one
// row: Upper forward, Lower backward, each load keeping a byte of the next group inward (put back
// as it was), and only while that byte is still a pixel byte of its row (the row after may be
// another thread's). The pixels left go one by one.
VC_WIDE_TARGET __attribute__((noinline)) void SwapMirroredRowsWide(uint8_t* Upper, uint8_t* Lower,
                                                                   int32_t Width) {
  const int32_t Steps = Width >= 6 ? (3 * Width - 16) / 15 + 1 : 0;  // while 15 x step + 16 <= the bytes
  uint8_t* Left = Upper;
  uint8_t* Right = Lower + 3 * size_t(Width);
  if (Steps > 0) {
    __m128i LeftBytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Left));
    __m128i RightBytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Right - 16));
    for (int32_t Step = 0; Step < Steps; ++Step) {
      const TFiveMirrored New = MirrorFive(LeftBytes, RightBytes);
      // The next group is read before the stores, so no load waits on a store it partly overlaps.
      if (Step + 1 < Steps) {
        LeftBytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Left + 15));
        RightBytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Right - 31));
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(Left), New.Left);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(Right - 16), New.Right);
      Left += 15;
      Right -= 15;
    }
  }
  SwapMirroredPixels(Upper, Lower, 5 * Steps, Width);
}
#endif

// Width pixels of Source written into Target in reverse order (Target's pixel x is Source's
// pixel Width - 1 - x); the rows do not overlap.
void CopyMirroredPixels(uint8_t* Target, const uint8_t* Source, int32_t From, int32_t Width) {
  for (int32_t X = From; X < Width; ++X) {
    const uint8_t* Pixel = Source + 3 * (Width - 1 - X);
    Target[3 * X] = Pixel[0];
    Target[3 * X + 1] = Pixel[1];
    Target[3 * X + 2] = Pixel[2];
  }
}

#if VC_HAS_WIDE_PATH
// The same five pixels at a time: a 16-byte load ending at the five pixels (one byte before
// them kept out), one shuffle, a 16-byte store whose last byte the next store puts right. The
// loads read the picture, never what this copy has just stored (a load that spans two pending
// stores waits for both to reach the cache), and the stores go forward only while their stray
// byte is still a pixel byte of the row (the row after may be another thread's).
VC_WIDE_TARGET __attribute__((noinline)) void CopyMirroredRowWide(uint8_t* Target, const uint8_t* Source,
                                                                  int32_t Width) {
  const __m128i Reverse = _mm_setr_epi8(13, 14, 15, 10, 11, 12, 7, 8, 9, 4, 5, 6, 1, 2, 3, -128);
  const int32_t Steps = Width >= 6 ? (3 * Width - 16) / 15 + 1 : 0;  // while 15 x step + 16 <= the bytes
  const uint8_t* End = Source + 3 * size_t(Width);
  for (int32_t Step = 0; Step < Steps; ++Step) {
    const __m128i Bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(End - 15 * Step - 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Target + 15 * Step), _mm_shuffle_epi8(Bytes, Reverse));
  }
  CopyMirroredPixels(Target, Source, 5 * Steps, Width);
}
#endif

}  // namespace

void ApplyFlips(const TvcRaster& Image, TvcEffectScratch& Scratch) {
  if (Image.Empty()) return;
  const int32_t W = Image.Width, H = Image.Height;
  const size_t PixelBytes = 3 * size_t(W), RowSize = size_t(Image.RowSize);
  const bool Wide = vcUseWidePath();
  // Row pairs from the top and the bottom, and the middle row of an odd height alone; the
  // vertical flip moves whole rows, padding included, as ApplyFlip does.
  Scratch.Bands().RunStreamingRanges((H + 1) / 2, 2 * int64_t(RowSize), [&](int32_t First, int32_t End) {
    for (int32_t Y = First; Y < End; ++Y) {
      uint8_t* Upper = Image.Row(Y);
      uint8_t* Lower = Image.Row(H - 1 - Y);
      if (Upper == Lower) {
#if VC_HAS_WIDE_PATH
        if (Wide) {
          MirrorRowWide(Upper, W);
          continue;
        }
#endif
        MirrorPixels(Upper, Upper + PixelBytes);
        continue;
      }
#if VC_HAS_WIDE_PATH
      if (Wide)
        SwapMirroredRowsWide(Upper, Lower, W);
      else
#endif
        SwapMirroredPixels(Upper, Lower, 0, W);
      std::swap_ranges(Upper + PixelBytes, Upper + RowSize, Lower + PixelBytes);
    }
  });
}

void ApplyFlip(const TvcRaster& Image, bool Horizontal, TvcEffectScratch& Scratch) {
  if (Image.Empty()) return;
  const int32_t W = Image.Width, H = Image.Height;
  if (Horizontal) {
    const bool Wide = vcUseWidePath();
    Scratch.Bands().RunStreamingRanges(H, int64_t(W) * 3, [&](int32_t First, int32_t End) {
      for (int32_t Y = First; Y < End; ++Y) {
#if VC_HAS_WIDE_PATH
        if (Wide) {
          MirrorRowWide(Image.Row(Y), W);
          continue;
        }
#endif
        MirrorPixels(Image.Row(Y), Image.Row(Y) + 3 * size_t(W));
      }
    });
  } else {
    // Whole rows, padding included, as the row buffer of the rule moves them; a band is a run of
    // row pairs.
    Scratch.Bands().RunStreamingRanges(H / 2, 2 * int64_t(Image.RowSize), [&](int32_t First, int32_t End) {
      for (int32_t Y = First; Y < End; ++Y)
        std::swap_ranges(Image.Row(Y), Image.Row(Y) + Image.RowSize, Image.Row(H - 1 - Y));
    });
  }
}

namespace {

// Wave and rotation read the picture as it was while writing the result into it: the picture is
// first copied into scratch memory (with slack after it, so a pixel can be read as 4 bytes), and
// result rows are written straight into the image.
// Moves one pixel; with Wide, as 4 bytes, the fourth of which the next pixel overwrites.
inline void MovePixel(uint8_t* Target, const uint8_t* Source, bool Wide) {
  if (Wide) {
    uint32_t Value;
    std::memcpy(&Value, Source, 4);
    std::memcpy(Target, &Value, 4);
  } else {
    Target[0] = Source[0];
    Target[1] = Source[1];
    Target[2] = Source[2];
  }
}

// Bytes after the copy: a piece of a run may read up to a piece past its last pixel.
constexpr size_t CopySlack = 32;

// The 4 bytes after the copy hold a fill pixel (white for the wave, the background for the
// rotation) that rows point at where the result has no source pixel. The copy is made in bands
// of rows (PrepareCopy before the bands, CopyRows in them, FinishCopy after).
uint8_t* PrepareCopy(const TvcRaster& Image, TvcEffectScratch& Scratch) {
  return Scratch.Image(Image.ImageSize() + CopySlack);
}

void CopyRows(const TvcRaster& Image, uint8_t* Copy, int32_t First, int32_t End) {
  const size_t Offset = size_t(First) * size_t(Image.RowSize);
  std::memcpy(Copy + Offset, Image.Pixels + Offset, size_t(End - First) * size_t(Image.RowSize));
}

// The flips that come before the wave or the rotation, made while the picture is copied for it:
// row y of the copy is row h - 1 - y of the picture (vertical), its pixels in reverse order
// (horizontal). The pad bytes of the copy are never read as pixels.
struct TCopyFlips {
  bool Horizontal = false;
  bool Vertical = false;
};

void CopyRowsFlipped(const TvcRaster& Image, uint8_t* Copy, int32_t First, int32_t End, TCopyFlips Flips) {
  if (!Flips.Horizontal && !Flips.Vertical) return CopyRows(Image, Copy, First, End);
  const size_t RowSize = size_t(Image.RowSize);
  [[maybe_unused]] const bool Wide = vcUseWidePath();
  for (int32_t Y = First; Y < End; ++Y) {
    uint8_t* Row = Copy + size_t(Y) * RowSize;
    const uint8_t* From = Image.Row(Flips.Vertical ? Image.Height - 1 - Y : Y);
    if (!Flips.Horizontal) {
      std::memcpy(Row, From, RowSize);
      continue;
    }
#if VC_HAS_WIDE_PATH
    if (Wide) {
      CopyMirroredRowWide(Row, From, Image.Width);
      continue;
    }
#endif
    CopyMirroredPixels(Row, From, 0, Image.Width);
  }
}

// The vertical flip moves whole rows, pad bytes included; when the pixels go through the copy,
// only the pad bytes are left to swap in the picture itself.
void SwapPadBytes(const TvcRaster& Image) {
  const size_t PixelBytes = 3 * size_t(Image.Width), RowSize = size_t(Image.RowSize);
  if (RowSize <= PixelBytes) return;
  for (int32_t Y = 0, H = Image.Height; Y < H - 1 - Y; ++Y)
    std::swap_ranges(Image.Row(Y) + PixelBytes, Image.Row(Y) + RowSize, Image.Row(H - 1 - Y) + PixelBytes);
}

void FinishCopy(const TvcRaster& Image, uint8_t* Copy, const uint8_t* Fill = nullptr) {
  static const uint8_t White[3] = {255, 255, 255};
  std::memcpy(Copy + Image.ImageSize(), Fill ? Fill : White, 3);
}

uint8_t* CopyOfPixels(const TvcRaster& Image, TvcEffectScratch& Scratch, const uint8_t* Fill = nullptr) {
  uint8_t* Copy = PrepareCopy(Image, Scratch);
  CopyRows(Image, Copy, 0, Image.Height);
  FinishCopy(Image, Copy, Fill);
  return Copy;
}

// Offsets tables for each band, rounded up to whole cache lines.
size_t OffsetsStride(int32_t Width) {
  return (size_t(Width) + 15) & ~size_t(15);
}

// Writes Count pixels taken from Source at the byte offsets given.
void CopyByOffsets(uint8_t* Target, const uint8_t* Source, const int32_t* Offsets, int32_t Count) {
  int32_t X = 0;
#if VC_HAS_WIDE_PATH
  if (vcVectorPath() == TvcVectorPath::Widest)
    X = GatherPixelsWidest(Target, Source, Offsets, Count);
  else if (vcUseWidePath())
    X = GatherPixelsWide(Target, Source, Offsets, Count);
#endif
  for (; X + 1 < Count; ++X) MovePixel(Target + 3 * X, Source + Offsets[X], true);
  if (X < Count) MovePixel(Target + 3 * X, Source + Offsets[X], false);
}

}  // namespace

namespace {

// The source offsets of one row of the wave without wrap: columns Begin ... End - 1.
VC_KERNEL void WaveOffsets(int32_t* __restrict Offsets, const int32_t* __restrict ColumnShift,
                           const int32_t* __restrict RowOffset, int32_t Begin, int32_t End, int32_t Y,
                           int32_t Height, int32_t Base, int32_t White) {
  for (int32_t X = Begin; X < End; ++X) {
    const bool Inside = uint32_t(Y + ColumnShift[X]) < uint32_t(Height);
    Offsets[X] = Inside ? Base + RowOffset[X] + 3 * X : White;
  }
}

// With wrap: source row (start + y) mod height as a byte offset (both terms lie below the
// image's size), plus the wrapped column.
VC_KERNEL void WrappedWaveOffsets(int32_t* __restrict Offsets, const int32_t* __restrict RowOffset,
                                  const int32_t* __restrict Columns, int32_t Width, int32_t RowStart,
                                  int32_t ImageBytes) {
  for (int32_t X = 0; X < Width; ++X) {
    const int32_t Offset = RowOffset[X] + RowStart;
    Offsets[X] = (Offset >= ImageBytes ? Offset - ImageBytes : Offset) + Columns[X];
  }
}

VC_WIDE_TARGET __attribute__((noinline)) void WaveOffsetsWide(int32_t* Offsets, const int32_t* ColumnShift,
                                                              const int32_t* RowOffset, int32_t Begin,
                                                              int32_t End, int32_t Y, int32_t Height,
                                                              int32_t Base, int32_t White) {
  WaveOffsets(Offsets, ColumnShift, RowOffset, Begin, End, Y, Height, Base, White);
}

VC_WIDE_TARGET __attribute__((noinline)) void WrappedWaveOffsetsWide(int32_t* Offsets,
                                                                     const int32_t* RowOffset,
                                                                     const int32_t* Columns, int32_t Width,
                                                                     int32_t RowStart, int32_t ImageBytes) {
  WrappedWaveOffsets(Offsets, RowOffset, Columns, Width, RowStart, ImageBytes);
}

void RunWaveOffsets(int32_t* Offsets, const int32_t* ColumnShift, const int32_t* RowOffset, int32_t Begin,
                    int32_t End, int32_t Y, int32_t Height, int32_t Base, int32_t White) {
  if (vcUseWidePath())
    WaveOffsetsWide(Offsets, ColumnShift, RowOffset, Begin, End, Y, Height, Base, White);
  else
    WaveOffsets(Offsets, ColumnShift, RowOffset, Begin, End, Y, Height, Base, White);
}

void RunWrappedWaveOffsets(int32_t* Offsets, const int32_t* RowOffset, const int32_t* Columns, int32_t Width,
                           int32_t RowStart, int32_t ImageBytes) {
  if (vcUseWidePath())
    WrappedWaveOffsetsWide(Offsets, RowOffset, Columns, Width, RowStart, ImageBytes);
  else
    WrappedWaveOffsets(Offsets, RowOffset, Columns, Width, RowStart, ImageBytes);
}

// The wave without wrap moves whole runs of columns: a column's source row depends on the column
// alone (y + D(x)) and its source column on the row alone (x + S(y)), so wherever D stays the
// same over neighbouring columns, those columns of a result row come from one stretch of one
// source row. With the usual settings D changes every few columns; a row is then a few hundred
// short copies instead of one gather per pixel.
// A run is three numbers: its first column, the column after its last, and D of its columns.
constexpr int32_t RunFields = 3;

// Finds the runs of equal column shifts; returns how many, or 0 when there would be more than
// Limit (the runs are too short to pay).
int32_t WaveRuns(const int32_t* ColumnShift, int32_t Width, int32_t* Runs, int32_t Limit) {
  int32_t Count = 0;
  for (int32_t X = 0; X < Width;) {
    if (Count == Limit) return 0;
    int32_t End = X + 1;
    while (End < Width && ColumnShift[End] == ColumnShift[X]) ++End;
    int32_t* Run = Runs + RunFields * Count++;
    Run[0] = X;
    Run[1] = End;
    Run[2] = ColumnShift[X];
    X = End;
  }
  return Count;
}

// 16 bytes, through the vector registers where there are any.
inline void MovePiece(uint8_t* Target, const uint8_t* Source) {
  std::memcpy(Target, Source, 16);
}

// Copies Bytes bytes in pieces of 16. The last piece may write past Bytes (the rest of the row is
// written after it, left to right, and puts those bytes right), but never at or past Limit, the
// end of the row's pixels: there the rest is copied byte-exact. Most runs are shorter than two
// pieces, and two are always moved, so that the number of pieces is rarely a branch to guess.
inline void CopyRun(uint8_t* Target, const uint8_t* Source, ptrdiff_t Bytes, const uint8_t* Limit) {
  ptrdiff_t Done = 0;
  if (Limit - Target >= 32) {
    MovePiece(Target, Source);
    MovePiece(Target + 16, Source + 16);
    Done = 32;
  }
  for (; Done < Bytes; Done += 16) {
    if (Limit - (Target + Done) < 16) {
      std::memcpy(Target + Done, Source + Done, size_t(Bytes - Done));
      return;
    }
    MovePiece(Target + Done, Source + Done);
  }
}

// One result row of the wave without wrap from the runs: columns whose source lies outside the
// picture are white.
void WaveRowFromRuns(uint8_t* Row, const uint8_t* Source, const int32_t* Runs, int32_t RunCount, int32_t Y,
                     int32_t Width, int32_t Height, ptrdiff_t RowSize, int32_t Shift, const uint8_t* White) {
  const uint8_t* const Limit = Row + 3 * ptrdiff_t(Width);
  // Columns whose source column lies inside: [begin, stop).
  const int32_t Begin = int32_t(std::clamp(-int64_t(Shift), int64_t(0), int64_t(Width)));
  const int32_t Stop = int32_t(std::clamp(int64_t(Width) - Shift, int64_t(Begin), int64_t(Width)));
  CopyRun(Row, White, 3 * ptrdiff_t(Begin), Limit);
  for (int32_t I = 0; I < RunCount; ++I) {
    const int32_t* Run = Runs + RunFields * I;
    const int32_t First = std::max(Run[0], Begin), End = std::min(Run[1], Stop);
    if (First >= End) continue;
    uint8_t* Target = Row + 3 * ptrdiff_t(First);
    const ptrdiff_t Bytes = 3 * ptrdiff_t(End - First);
    const int32_t SourceRow = Y + Run[2];
    if (uint32_t(SourceRow) < uint32_t(Height))
      CopyRun(Target, Source + (SourceRow * RowSize + 3 * (ptrdiff_t(First) + Shift)), Bytes, Limit);
    else
      CopyRun(Target, White, Bytes, Limit);
  }
  CopyRun(Row + 3 * ptrdiff_t(Stop), White, 3 * ptrdiff_t(Width - Stop), Limit);
}

// Pictures of 2 GB and more, pixel by pixel with 64-bit offsets.
void ApplyWaveLarge(const TvcRaster& Image, bool Wrap, long double XDiv, long double YDiv, long double Ratio,
                    TvcEffectScratch& Scratch) {
  const int32_t W = Image.Width, H = Image.Height;
  const uint8_t* Source = CopyOfPixels(Image, Scratch);
  for (int32_t Y = 0; Y < H; ++Y) {
    const int32_t RowShift = WaveShift(Ratio, Y, YDiv);
    for (int32_t X = 0; X < W; ++X) {
      const int32_t ColumnShift = WaveShift(Ratio, X, XDiv);
      int64_t Column = int64_t(X) + RowShift, Row;
      if (!Wrap) {
        Row = int64_t(Y) + ColumnShift;
        if (Column < 0 || Column >= W || Row < 0 || Row >= H) {
          Image.At(X, Y)[0] = Image.At(X, Y)[1] = Image.At(X, Y)[2] = 255;
          continue;
        }
      } else {
        Column = Column < 0 ? (W - 1) - (-Column) % W : Column % W;
        Row = (WaveWrap(ColumnShift, H) + int64_t(Y)) % H;
      }
      MovePixel(Image.At(X, Y), Source + Row * Image.RowSize + 3 * Column, false);
    }
  }
}

// Pictures whose offsets fit in 32 bits.
bool OffsetsFit(const TvcRaster& Image) {
  return Image.ImageSize() <= size_t(INT32_MAX) - 8;
}

// The wave of Image (read through a copy made with Flips) written into Pixels, which has the
// picture's row layout: the picture itself, or scratch memory that a rotation reads next.
void WaveInto(const TvcRaster& Image, uint8_t* const Pixels, bool Wrap, long double XDiv, long double YDiv,
              long double Ratio, TCopyFlips Flips, TvcEffectScratch& Scratch) {
  const int32_t W = Image.Width, H = Image.Height;
  const ptrdiff_t RowSize = Image.RowSize;
  TvcBandPool& Bands = Scratch.Bands();
  int32_t* RowShift = Scratch.Table(0, size_t(H));
  int32_t* ColumnShift = Scratch.Table(1, size_t(W));
  uint8_t* Source = PrepareCopy(Image, Scratch);
  // The shifts (a sine each) and the copy of the picture, in bands: each band takes a run of rows
  // and the same share of the columns.
  Bands.RunRanges(H, RowSize, [&](int32_t First, int32_t End) {
    for (int32_t Y = First; Y < End; ++Y) RowShift[Y] = WaveShift(Ratio, Y, YDiv);
    const int32_t FirstColumn = int32_t(int64_t(W) * First / H), EndColumn = int32_t(int64_t(W) * End / H);
    for (int32_t X = FirstColumn; X < EndColumn; ++X) {
      const int32_t Shift = WaveShift(Ratio, X, XDiv);
      // Without wrap, a shift of the height or more takes every row outside either way.
      ColumnShift[X] = Wrap ? WaveWrap(Shift, H) : std::clamp(Shift, -H, H);
    }
    CopyRowsFlipped(Image, Source, First, End, Flips);
  });
  FinishCopy(Image, Source);
  int32_t Lowest = 0, Highest = 0;
  for (int32_t Y = 0; Y < H; ++Y) {
    Lowest = std::min(Lowest, RowShift[Y]);
    Highest = std::max(Highest, RowShift[Y]);
  }
  // Every column a row can ask for, wrapped once (x + shift runs from lowest to
  // w - 1 + highest); ratios far beyond the image wrap column by column instead, each band in its
  // own slice.
  const int64_t Span = int64_t(W) + (int64_t(Highest) - Lowest);
  const bool Tabled = Wrap && Span <= 4 * int64_t(W) + 4096;
  const int32_t Count = Bands.BandCount(H, RowSize);
  const size_t Stride = OffsetsStride(W);
  int32_t* Wrapped = Scratch.Table(2, Tabled ? size_t(Span) : Stride * size_t(Count));
  if (Tabled)
    for (int32_t I = 0; I < Span; ++I) Wrapped[I] = 3 * WaveWrap(I + Lowest, W);
  if (!Wrap) {
    // Runs of at least four columns on average pay for their copies; shorter ones are gathered.
    int32_t* Runs = Scratch.Table(5, size_t(RunFields) * size_t(W / 4 + 1));
    const int32_t RunCount = WaveRuns(ColumnShift, W, Runs, std::max(1, W / 4));
    if (RunCount > 0) {
      uint8_t* White = Scratch.Row(3 * size_t(W) + 16);
      std::memset(White, 255, 3 * size_t(W) + 16);
      Bands.RunRanges(H, RowSize, [&](int32_t First, int32_t End) {
        for (int32_t Y = First; Y < End; ++Y)
          WaveRowFromRuns(Pixels + Y * RowSize, Source, Runs, RunCount, Y, W, H, RowSize, RowShift[Y], White);
      });
      return;
    }
  }
  const int32_t White = int32_t(Image.ImageSize());
  // Per column, the source row's offset from the result row (wrapped start rows: from row 0).
  int32_t* RowOffset = Scratch.Table(3, size_t(W));
  for (int32_t X = 0; X < W; ++X) RowOffset[X] = int32_t(ColumnShift[X] * RowSize);
  int32_t* AllOffsets = Scratch.Table(4, Stride * size_t(Count));
  const int32_t ImageBytes = int32_t(H * RowSize);

  Bands.Run(Count, [&](int32_t Band) {
    int32_t* Offsets = AllOffsets + Stride * size_t(Band);
    int32_t* BandWrapped = Tabled ? Wrapped : Wrapped + Stride * size_t(Band);
    for (int32_t Y = vcBandStart(H, Count, Band), End = vcBandStart(H, Count, Band + 1); Y < End; ++Y) {
      // Without wrap, a shift of the width or more takes the whole row outside either way: held
      // there, its offsets stay within 32 bits whatever the ratio.
      const int32_t Shift = Wrap ? RowShift[Y] : std::clamp(RowShift[Y], -W, W);
      const int32_t RowStart = int32_t(Y * RowSize);
      if (!Wrap) {
        // Columns whose source column lies inside; the rest are white.
        const int32_t Begin = int32_t(std::clamp(-int64_t(Shift), int64_t(0), int64_t(W)));
        const int32_t Stop = int32_t(std::clamp(int64_t(W) - Shift, int64_t(Begin), int64_t(W)));
        for (int32_t X = 0; X < Begin; ++X) Offsets[X] = White;
        for (int32_t X = Stop; X < W; ++X) Offsets[X] = White;
        // Pixel x + shift of row y + the column's shift, or white.
        RunWaveOffsets(Offsets, ColumnShift, RowOffset, Begin, Stop, Y, H, RowStart + 3 * Shift, White);
      } else {
        const int32_t* Columns = BandWrapped;
        if (Tabled) {
          Columns += Shift - Lowest;
        } else {
          for (int32_t X = 0; X < W; ++X)
            BandWrapped[X] =
                3 *
                WaveWrap(int32_t(std::clamp(int64_t(X) + Shift, -int64_t(INT32_MAX), int64_t(INT32_MAX))), W);
        }
        RunWrappedWaveOffsets(Offsets, RowOffset, Columns, W, RowStart, ImageBytes);
      }
      CopyByOffsets(Pixels + Y * RowSize, Source, Offsets, W);
    }
  });
}

}  // namespace

void ApplyWave(const TvcRaster& Image, bool Wrap, long double XDiv, long double YDiv, long double Ratio,
               TvcEffectScratch& Scratch) {
  if (Image.Empty() || XDiv == 0 || YDiv == 0) return;
  // Offsets are kept in 32 bits.
  if (!OffsetsFit(Image)) return ApplyWaveLarge(Image, Wrap, XDiv, YDiv, Ratio, Scratch);
  WaveInto(Image, Image.Pixels, Wrap, XDiv, YDiv, Ratio, TCopyFlips{}, Scratch);
}

namespace {

// Pictures of 2 GB and more, pixel by pixel in 64 bits.
void ApplyRotationLarge(const TvcRaster& Image, int32_t CenterX, int32_t CenterY, long double Angle,
                        TvcEffectScratch& Scratch) {
  const int32_t W = Image.Width, H = Image.Height;
  if (CenterX < 0) CenterX = W / 2;
  if (CenterY < 0) CenterY = H / 2;
  double S, C;
  RotationSineCosine(Angle, S, C);
  const uint8_t* Source = CopyOfPixels(Image, Scratch);
  const uint8_t Background[3] = {Source[0], Source[1], Source[2]};
  for (int32_t Y = 0; Y < H; ++Y)
    for (int32_t X = 0; X < W; ++X) {
      const double U = double(2 * int64_t(X - CenterX) + 1), V = double(2 * int64_t(Y - CenterY) + 1);
      const int64_t Xs = (RoundToEven(U * C - V * S) - 1) / 2 + CenterX;
      const int64_t Ys = (RoundToEven(U * S + V * C) - 1) / 2 + CenterY;
      const uint8_t* From = uint64_t(Xs) < uint64_t(W) && uint64_t(Ys) < uint64_t(H)
                                ? Source + Ys * int64_t(Image.RowSize) + 3 * Xs
                                : Background;
      MovePixel(Image.At(X, Y), From, false);
    }
}

// Whether the angle has finite radians to turn by: an infinite or NaN angle, or one so large
// that its product overflows, leaves the picture as it is.
bool RotationTurns(long double Angle) {
  return std::isfinite(-Angle * std::numbers::pi_v<long double> / 180);
}

// The rotation of Image, read through a copy made with Flips.
void RotateFlipped(const TvcRaster& Image, TCopyFlips Flips, int32_t CenterX, int32_t CenterY,
                   long double Angle, TvcEffectScratch& Scratch) {
  const int32_t W = Image.Width, H = Image.Height;
  const ptrdiff_t RowSize = Image.RowSize;
  uint8_t* const Pixels = Image.Pixels;
  if (CenterX < 0) CenterX = W / 2;
  if (CenterY < 0) CenterY = H / 2;
  double S, C;
  RotationSineCosine(Angle, S, C);

  TvcBandPool& Bands = Scratch.Bands();
  const int32_t Count = Bands.BandCount(H, RowSize);
  double* ColumnCos = Scratch.Products(0, size_t(W));
  double* ColumnSin = Scratch.Products(1, size_t(W));
  const size_t Stride = OffsetsStride(W);
  int32_t* AllOffsets = Scratch.Table(0, Stride * size_t(Count));
  for (int32_t X = 0; X < W; ++X) {
    const double U = double(2 * int64_t(X - CenterX) + 1);
    ColumnCos[X] = U * C;
    ColumnSin[X] = U * S;
  }
  uint8_t* Source = PrepareCopy(Image, Scratch);
  Bands.RunRanges(H, RowSize,
                  [&](int32_t First, int32_t End) { CopyRowsFlipped(Image, Source, First, End, Flips); });
  // The background is the top-left pixel, kept after the copy.
  FinishCopy(Image, Source, Source);
  const RotationRowParameters Parameters{
      ColumnCos, ColumnSin, W, H, CenterX, CenterY, int32_t(RowSize), int32_t(Image.ImageSize())};
  Bands.Run(Count, [&](int32_t Band) {
    int32_t* Offsets = AllOffsets + Stride * size_t(Band);
    for (int32_t Y = vcBandStart(H, Count, Band), End = vcBandStart(H, Count, Band + 1); Y < End; ++Y) {
      const double V = double(2 * int64_t(Y - CenterY) + 1);
      RotationSourceOffsets(Parameters, V * S, V * C, Offsets);
      CopyByOffsets(Pixels + Y * RowSize, Source, Offsets, W);
    }
  });
}

}  // namespace

void ApplyRotation(const TvcRaster& Image, int32_t CenterX, int32_t CenterY, long double Angle,
                   TvcEffectScratch& Scratch) {
  if (Image.Empty() || !RotationTurns(Angle)) return;
  // Source offsets are kept in 32 bits.
  if (!OffsetsFit(Image)) return ApplyRotationLarge(Image, CenterX, CenterY, Angle, Scratch);
  RotateFlipped(Image, TCopyFlips{}, CenterX, CenterY, Angle, Scratch);
}

void ApplyGeometry(const TvcRaster& Image, const TvcGeometrySteps& Steps, TvcEffectScratch& Scratch) {
  if (Image.Empty()) return;
  const bool Wave = Steps.Wave && Steps.WaveXDiv != 0 && Steps.WaveYDiv != 0;
  const bool Rotate = Steps.Rotation && RotationTurns(Steps.Angle);
  if ((!Wave && !Rotate) || !OffsetsFit(Image)) {
    // Nothing reads a copy to make the flips in (or the picture is too large for the copy's
    // offsets): each step on its own.
    if (Steps.HorizontalFlip && Steps.VerticalFlip) {
      ApplyFlips(Image, Scratch);
    } else if (Steps.HorizontalFlip || Steps.VerticalFlip) {
      ApplyFlip(Image, Steps.HorizontalFlip, Scratch);
    }
    if (Wave) ApplyWave(Image, Steps.WaveWrap, Steps.WaveXDiv, Steps.WaveYDiv, Steps.WaveRatio, Scratch);
    if (Rotate) ApplyRotation(Image, Steps.CenterX, Steps.CenterY, Steps.Angle, Scratch);
    return;
  }
  const TCopyFlips Flips{Steps.HorizontalFlip, Steps.VerticalFlip};
  if (Flips.Vertical) SwapPadBytes(Image);
  if (!Wave) return RotateFlipped(Image, Flips, Steps.CenterX, Steps.CenterY, Steps.Angle, Scratch);
  // The wave writes into the picture, and the rotation copies it again: writing the wave's result
  // into a second scratch picture for the rotation to read saves that copy, but a frame then
  // walks one more buffer of its size, which cost more than the copy on a 1280 x 720 frame.
  WaveInto(Image, Image.Pixels, Steps.WaveWrap, Steps.WaveXDiv, Steps.WaveYDiv, Steps.WaveRatio, Flips,
           Scratch);
  if (Rotate) ApplyRotation(Image, Steps.CenterX, Steps.CenterY, Steps.Angle, Scratch);
}

}  // namespace vcfx
