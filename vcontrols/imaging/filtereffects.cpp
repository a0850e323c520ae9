// The neighbourhood filters: blur pass, sharpen and emboss (the sponge has a file of its own).
// They work in place in raster order, and that order is part of their result: a pixel reads
// neighbours above it and to its left after they were replaced. The fast forms below keep exactly
// those reads:
// - blur: a row other than the first and the last reads only the row d above (finished) and the
//   row d below (untouched), so it is a pure function of two other rows and is vectorised; the
//   first and last rows read themselves and run pixel by pixel;
// - sharpen: the same holds for the rows above and below, so everything except the left
//   neighbour in the same row is summed first, vectorised; the left neighbour, already
//   replaced, is then subtracted in one serial pass along the row;
// - emboss: every partner is an original pixel (the row below, or a saved copy of the last row),
//   so it is a pure function of the rows and is vectorised;
// Bands for the worker threads: the blur's and the sharpen's rows between the first and the last
// fall into Distance chains (rows y = c + 1, c + 1 + d, c + 1 + 2d, ...) that read only rows of
// their own chain, so at long distances runs of chains are the bands. Short distances, distance
// 1 among them, have too few chains: there groups of consecutive rows run on the threads side
// by side, each group some columns behind the group above (see TvcFollowingRows), since a row
// reads the rows Distance away only up to Distance columns right of the column it makes; the
// first and the last row run in their groups too, and the passes of a Gaussian blur at such
// distances run as stages of the same groups, so the picture is walked once for all of them.
// The emboss's rows are cut into bands with each band's first row saved beforehand, since the
// band above reads it as it was.

#include <algorithm>
#include <atomic>
#include <cstring>

#include "vcontrols/imaging/followingrows.h"
#include "vcontrols/imaging/pixeleffects.h"
#include "vcontrols/imaging/vectorpath.h"
#include "vcontrols/imaging/waitpolicy.h"

#if VC_HAS_WIDE_PATH
#include <immintrin.h>
#endif

namespace vcfx {

namespace {

// The wide path of kernels that ask for rows they are about to write (a processor without the
// write prefetch takes its instruction as a no-operation).
#if VC_HAS_WIDE_PATH
#define VC_WIDE_WRITE_TARGET __attribute__((target("avx2,prfchw")))
#else
#define VC_WIDE_WRITE_TARGET
#endif

#define VC_BOTH_PATHS(Kernel, Params, Args)                           \
  VC_WIDE_TARGET __attribute__((noinline)) void Kernel##Wide Params { \
    Kernel Args;                                                      \
  }                                                                   \
  __attribute__((noinline)) void Kernel##Plain Params {               \
    Kernel Args;                                                      \
  }                                                                   \
  [[maybe_unused]] void Run##Kernel Params {                          \
    if (vcUseWidePath())                                              \
      Kernel##Wide Args;                                              \
    else                                                              \
      Kernel##Plain Args;                                             \
  }

// Column tables: the clamped left and right neighbour of every column, as byte offsets.
void ClampedColumns(int32_t Width, int32_t Distance, int32_t* Left, int32_t* Right) {
  for (int32_t X = 0; X < Width; ++X) {
    Left[X] = 3 * ClampInt(X - Distance, 0, Width - 1);
    Right[X] = 3 * ClampInt(X + Distance, 0, Width - 1);
  }
}

// --- rows that follow each other --------------------------------------------------------------

// The blur and the sharpen at short distances have too few independent chains of rows for the
// threads; there the rows run side by side (see TvcFollowingRows), each one column behind the
// row above it in its group, since a row reads the row Distance above it only up to Distance
// columns right of the column it makes.

// Rows per group of the blur and the sharpen at distances other than the wavefront's.
constexpr int32_t FollowRows = 32;
constexpr int32_t MinimumStep = TvcFollowingRows::MinimumStep;

// The columns of row Y (at Index in its group) that Stage makes in a step of its group (see
// TvcFollowingRows::Run).
struct TSegment {
  int32_t X0, X1;
  bool Empty() const { return X0 >= X1; }
};
inline TSegment StepSegment(const TvcFollowingRows::TStage& Stage, int32_t Front, int32_t Next, int32_t Index,
                            int32_t Y, const TvcRaster& Image) {
  const int32_t Behind = Stage.Behind(Index, Y, Image.Height);
  return TSegment{std::max(0, Front - Behind), std::min(Image.Width, Next - Behind)};
}

// Asks for the cache lines of bytes From ... To - 1 of two rows (a row being made and the row
// it reads below), which the next step of a group reads.
VC_KERNEL void FetchAhead(const uint8_t* Row, const uint8_t* Below, int32_t From, int32_t To) {
  for (int32_t I = From; I < To; I += 64) {
    __builtin_prefetch(Row + I, 1);
    __builtin_prefetch(Below + I, 0);
  }
}

// --- blur pass --------------------------------------------------------------------------------

// A row whose neighbour rows may be itself: pixel by pixel, reading the image as it is.
void BlurRowInPlace(uint8_t* Row, const uint8_t* Above, const uint8_t* Below, int32_t Width,
                    const int32_t* Left, const int32_t* Right) {
  for (int32_t X = 0; X < Width; ++X) {
    const int32_t L = Left[X], R = Right[X];
    for (int C = 0; C < 3; ++C)
      Row[3 * X + C] = uint8_t((Below[R + C] + Above[R + C] + Below[L + C] + Above[L + C]) >> 2);
  }
}

// A row between the first and the last: Above (finished) and Below (untouched) are other rows.
VC_KERNEL void BlurRowBetween(uint8_t* __restrict Row, const uint8_t* __restrict Above,
                              const uint8_t* __restrict Below, int32_t Width, int32_t Distance,
                              const int32_t* Left, const int32_t* Right) {
  const int32_t First = Distance < Width ? Distance : Width;  // first column with both neighbours inside
  const int32_t Last = Width - Distance > First ? Width - Distance : First;  // one past the last such column
  for (int32_t X = 0; X < First; ++X) {
    const int32_t L = Left[X], R = Right[X];
    for (int C = 0; C < 3; ++C)
      Row[3 * X + C] = uint8_t((Below[R + C] + Above[R + C] + Below[L + C] + Above[L + C]) >> 2);
  }
  const int32_t Offset = 3 * Distance;
  for (int32_t I = 3 * First; I < 3 * Last; ++I)
    Row[I] = uint8_t(
        uint16_t(uint16_t(Below[I + Offset]) + Above[I + Offset] + Below[I - Offset] + Above[I - Offset]) >>
        2);
  for (int32_t X = Last; X < Width; ++X) {
    const int32_t L = Left[X], R = Right[X];
    for (int C = 0; C < 3; ++C)
      Row[3 * X + C] = uint8_t((Below[R + C] + Above[R + C] + Below[L + C] + Above[L + C]) >> 2);
  }
}

// Columns X0 ... X1 - 1 of such a row (the same reads, for a row made in pieces).
VC_KERNEL void BlurSegment(uint8_t* __restrict Row, const uint8_t* __restrict Above,
                           const uint8_t* __restrict Below, int32_t Width, int32_t Distance, int32_t X0,
                           int32_t X1) {
  const int32_t First = Distance < Width ? Distance : Width;
  const int32_t Last = Width - Distance > First ? Width - Distance : First;
  const auto Pixels = [&](int32_t From, int32_t To) {
    for (int32_t X = From; X < To; ++X) {
      const int32_t L = 3 * ClampInt(X - Distance, 0, Width - 1),
                    R = 3 * ClampInt(X + Distance, 0, Width - 1);
      for (int C = 0; C < 3; ++C)
        Row[3 * X + C] = uint8_t((Below[R + C] + Above[R + C] + Below[L + C] + Above[L + C]) >> 2);
    }
  };
  Pixels(X0, std::min(X1, First));
  const int32_t Offset = 3 * Distance, From = 3 * std::max(X0, First), To = 3 * std::min(X1, Last);
  for (int32_t I = From; I < To; ++I)
    Row[I] = uint8_t(
        uint16_t(uint16_t(Below[I + Offset]) + Above[I + Offset] + Below[I - Offset] + Above[I - Offset]) >>
        2);
  Pixels(std::max(X0, Last), X1);
}

// Columns X0 ... X1 - 1 of a row whose neighbour rows may be the row itself (the first and the
// last row), pixel by pixel, reading the image as it is: made from left to right, step after
// step, they read their left neighbours replaced and their right ones as they were.
VC_KERNEL void BlurPixelsInPlace(uint8_t* Row, const uint8_t* Above, const uint8_t* Below, int32_t Width,
                                 int32_t Distance, int32_t X0, int32_t X1) {
  for (int32_t X = X0; X < X1; ++X) {
    const int32_t L = 3 * ClampInt(X - Distance, 0, Width - 1), R = 3 * ClampInt(X + Distance, 0, Width - 1);
    for (int C = 0; C < 3; ++C)
      Row[3 * X + C] = uint8_t((Below[R + C] + Above[R + C] + Below[L + C] + Above[L + C]) >> 2);
  }
}

// The rows First ... End - 1 of a blur pass in one step of their group (see
// TvcFollowingRows::Run), the row at Index r making the columns StepSegment gives; the memory
// each row's next step will read is fetched ahead, since a step reads many short pieces of rows,
// which the processor does not foresee.
VC_KERNEL void BlurStageRows(const TvcRaster& Image, int32_t Distance, const TvcFollowingRows::TStage& Stage,
                             int32_t First, int32_t End, int32_t Index, int32_t Front, int32_t Next) {
  const int32_t W = Image.Width, H = Image.Height, Ahead = 3 * (Next - Front);
  for (int32_t Y = First; Y < End; ++Y) {
    const TSegment Part = StepSegment(Stage, Front, Next, Index + (Y - First), Y, Image);
    if (Part.Empty()) continue;
    uint8_t* Row = Image.Row(Y);
    const int32_t AboveY = ClampInt(Y - Distance, 0, H - 1), BelowY = ClampInt(Y + Distance, 0, H - 1);
    const uint8_t* Above = Image.Row(AboveY);
    const uint8_t* Below = Image.Row(BelowY);
    if (AboveY == Y || BelowY == Y)
      BlurPixelsInPlace(Row, Above, Below, W, Distance, Part.X0, Part.X1);
    else
      BlurSegment(Row, Above, Below, W, Distance, Part.X0, Part.X1);
    FetchAhead(Row, Below, 3 * Part.X1, std::min(3 * Part.X1 + Ahead, 3 * W));
  }
}

// Rows 1 ... Height - 2 whose chain, (y - 1) mod Distance, lies in FirstChain ... EndChain - 1, in
// raster order. A row between the first and the last reads the row Distance above (already
// replaced) and the row Distance below (not yet): both lie in its own chain, or are the first
// row (done before any chain) or the last (done after all). So the chains do not depend on each
// other, and each band of chains runs on its own.
template <class TRow>
VC_KERNEL void ForChainRows(int32_t Height, int32_t Distance, int32_t FirstChain, int32_t EndChain,
                            const TRow& Row) {
  for (int64_t Start = 1; Start < Height - 1; Start += Distance) {
    const int64_t End = std::min<int64_t>(Start + EndChain, Height - 1);
    for (int64_t Y = Start + FirstChain; Y < End; ++Y) Row(int32_t(Y));
  }
}

VC_KERNEL void BlurRowsBetween(const TvcRaster& Image, int32_t Distance, int32_t FirstChain, int32_t EndChain,
                               const int32_t* Left, const int32_t* Right) {
  const int32_t H = Image.Height;
  ForChainRows(H, Distance, FirstChain, EndChain, [&](int32_t Y) {
    BlurRowBetween(Image.Row(Y), Image.Row(ClampInt(Y - Distance, 0, H - 1)),
                   Image.Row(ClampInt(Y + Distance, 0, H - 1)), Image.Width, Distance, Left, Right);
  });
}

// --- sharpen ----------------------------------------------------------------------------------

// Branch-free: on camera noise a branching clamp mispredicts most of the time.
// (256 c - 16 s) div 128 = (16 c - s) div 8, and where that is negative both the truncated and
// the floored quotient clamp to 0: so an arithmetic shift serves.
inline int32_t SharpenResult(int32_t Difference) {
  return std::min(std::max(Difference >> 3, 0), 255);
}

// Everything of 16 x centre - (sum of the eight) that does not depend on the left neighbour in
// the same row: rows Above (finished) and Below (untouched) are other rows, summed first into
// Vertical, and the right neighbour in the row is still original when its turn comes. Columns
// whose left (or right) neighbour is clamped to the first (or last) column read that column's
// values as constants.
template <bool LeftFixed, bool RightFixed>
VC_KERNEL void SharpenSumsRange(int16_t* __restrict Sums, const uint8_t* __restrict Row,
                                const int16_t* __restrict Vertical, int32_t From, int32_t To, int32_t Offset,
                                int32_t Last) {
  const int16_t L0 = Vertical[0], L1 = Vertical[1], L2 = Vertical[2];
  const int16_t R0 = int16_t(Vertical[Last] + Row[Last]), R1 = int16_t(Vertical[Last + 1] + Row[Last + 1]),
                R2 = int16_t(Vertical[Last + 2] + Row[Last + 2]);
  for (int32_t X = From; X < To; ++X) {
    const int32_t I = 3 * X;
    const int16_t Left0 = LeftFixed ? L0 : Vertical[I - Offset];
    const int16_t Left1 = LeftFixed ? L1 : Vertical[I + 1 - Offset];
    const int16_t Left2 = LeftFixed ? L2 : Vertical[I + 2 - Offset];
    const int16_t Right0 = RightFixed ? R0 : int16_t(Vertical[I + Offset] + Row[I + Offset]);
    const int16_t Right1 = RightFixed ? R1 : int16_t(Vertical[I + 1 + Offset] + Row[I + 1 + Offset]);
    const int16_t Right2 = RightFixed ? R2 : int16_t(Vertical[I + 2 + Offset] + Row[I + 2 + Offset]);
    Sums[I] = int16_t(16 * Row[I] - (Left0 + Vertical[I] + Right0));
    Sums[I + 1] = int16_t(16 * Row[I + 1] - (Left1 + Vertical[I + 1] + Right1));
    Sums[I + 2] = int16_t(16 * Row[I + 2] - (Left2 + Vertical[I + 2] + Right2));
  }
}

VC_KERNEL void SharpenSumsRow(int16_t* __restrict Sums, int16_t* __restrict Vertical,
                              const uint8_t* __restrict Row, const uint8_t* __restrict Above,
                              const uint8_t* __restrict Below, int32_t Width, int32_t Distance) {
  const int32_t Count = 3 * Width;
  for (int32_t I = 0; I < Count; ++I) Vertical[I] = int16_t(Above[I] + Below[I]);
  // Columns below FixedLeft clamp their left neighbour to column 0; columns from FixedRight on
  // clamp their right neighbour to the last column.
  const int32_t FixedLeft = Distance < Width ? Distance : Width;
  const int32_t FixedRight = Width - Distance > 0 ? Width - Distance : 0;
  const int32_t Offset = 3 * Distance, Last = 3 * (Width - 1);
  const int32_t Low = std::min(FixedLeft, FixedRight), High = std::max(FixedLeft, FixedRight);
  SharpenSumsRange<true, false>(Sums, Row, Vertical, 0, Low, Offset, Last);
  if (FixedLeft <= FixedRight) {
    // Both neighbours inside: one loop over bytes.
    for (int32_t I = 3 * Low; I < 3 * High; ++I)
      Sums[I] = int16_t(int16_t(16 * Row[I]) -
                        int16_t(Vertical[I - Offset] + Vertical[I] + Vertical[I + Offset] + Row[I + Offset]));
  } else {
    SharpenSumsRange<true, true>(Sums, Row, Vertical, Low, High, Offset, Last);
  }
  SharpenSumsRange<false, true>(Sums, Row, Vertical, High, Width, Offset, Last);
}

// Columns 1 ... Count - 1 whose left neighbour is column 0, already replaced.
VC_KERNEL void SharpenFixedLeft(uint8_t* __restrict Row, const int16_t* __restrict Sums, int32_t From,
                                int32_t To) {
  const int32_t B = Row[0], G = Row[1], R = Row[2];
  for (int32_t X = From; X < To; ++X) {
    Row[3 * X] = uint8_t(SharpenResult(Sums[3 * X] - B));
    Row[3 * X + 1] = uint8_t(SharpenResult(Sums[3 * X + 1] - G));
    Row[3 * X + 2] = uint8_t(SharpenResult(Sums[3 * X + 2] - R));
  }
}

VC_WIDE_TARGET __attribute__((noinline)) void SharpenSumsRowWide(int16_t* Sums, int16_t* Vertical,
                                                                 const uint8_t* Row, const uint8_t* Above,
                                                                 const uint8_t* Below, int32_t Width,
                                                                 int32_t Distance) {
  SharpenSumsRow(Sums, Vertical, Row, Above, Below, Width, Distance);
}

VC_WIDE_TARGET __attribute__((noinline)) void SharpenFixedLeftWide(uint8_t* Row, const int16_t* Sums,
                                                                   int32_t From, int32_t To) {
  SharpenFixedLeft(Row, Sums, From, To);
}

#if VC_HAS_WIDE_PATH
// Bytes From ... To - 1 whose left neighbour lies at least 16 bytes back, so that a block of 16
// only reads bytes already replaced. Returns the first byte not done.
VC_WIDE_TARGET __attribute__((noinline)) int32_t SharpenDistantWide(uint8_t* Row, const int16_t* Sums,
                                                                    int32_t From, int32_t To,
                                                                    int32_t Offset) {
  int32_t I = From;
  for (; I + 16 <= To; I += 16) {
    const __m256i SumLanes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Sums + I));
    const __m256i Left =
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Row + I - Offset)));
    const __m256i Value = _mm256_srai_epi16(_mm256_sub_epi16(SumLanes, Left), 3);
    const __m256i Packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(Value, Value), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Row + I), _mm256_castsi256_si128(Packed));
  }
  return I;
}

// The same, 8 bytes at a time, for neighbours at least 8 bytes back.
VC_WIDE_TARGET __attribute__((noinline)) int32_t SharpenNearWide(uint8_t* Row, const int16_t* Sums,
                                                                 int32_t From, int32_t To, int32_t Offset) {
  int32_t I = From;
  for (; I + 8 <= To; I += 8) {
    const __m128i SumLanes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Sums + I));
    const __m128i Left =
        _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(Row + I - Offset)));
    const __m128i Value = _mm_srai_epi16(_mm_sub_epi16(SumLanes, Left), 3);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(Row + I), _mm_packus_epi16(Value, Value));
  }
  return I;
}
#endif

#if VC_HAS_WIDE_PATH
// Distance 1: the three channels' chains side by side in one register, so that each step is
// four one-cycle operations. (Sums has room for the fourth value read past a row.)
VC_WIDE_TARGET __attribute__((noinline)) void SharpenChainWide(uint8_t* Row, const int16_t* Sums,
                                                               int32_t Width) {
  const __m128i Zero = _mm_setzero_si128(), Top = _mm_set1_epi32(255);
  __m128i Previous = _mm_setr_epi32(Row[0], Row[1], Row[2], 0);
  for (int32_t X = 0; X < Width; ++X) {
    const __m128i SumLanes =
        _mm_cvtepi16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(Sums + 3 * X)));
    Previous = _mm_min_epi32(_mm_max_epi32(_mm_srai_epi32(_mm_sub_epi32(SumLanes, Previous), 3), Zero), Top);
    const __m128i Bytes = _mm_shuffle_epi8(
        Previous, _mm_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
    const uint32_t Pixel = uint32_t(_mm_cvtsi128_si32(Bytes));
    // The fourth byte is overwritten by the next pixel; the last pixel writes three.
    std::memcpy(Row + 3 * X, &Pixel, X + 1 < Width ? 4 : 3);
  }
}
#endif

// SharpenSumsRow for columns X0 ... X1 - 1 of the row only (Sums and Vertical indexed as for the
// whole row): the vertical sums of the columns they read, then their sums.
VC_KERNEL void SharpenSumsSegment(int16_t* __restrict Sums, int16_t* __restrict Vertical,
                                  const uint8_t* __restrict Row, const uint8_t* __restrict Above,
                                  const uint8_t* __restrict Below, int32_t Width, int32_t Distance,
                                  int32_t X0, int32_t X1) {
  const int32_t From = 3 * std::max(0, X0 - Distance), To = 3 * std::min(Width, X1 + Distance);
  for (int32_t I = From; I < To; ++I) Vertical[I] = int16_t(Above[I] + Below[I]);
  const int32_t FixedLeft = Distance < Width ? Distance : Width;
  const int32_t FixedRight = Width - Distance > 0 ? Width - Distance : 0;
  const int32_t Offset = 3 * Distance, Last = 3 * (Width - 1);
  const int32_t Low = std::min(FixedLeft, FixedRight), High = std::max(FixedLeft, FixedRight);
  const int32_t LowEnd = std::min(X1, Low), HighStart = std::max(X0, High);
  if (X0 < LowEnd) SharpenSumsRange<true, false>(Sums, Row, Vertical, X0, LowEnd, Offset, Last);
  const int32_t MiddleStart = std::max(X0, Low), MiddleEnd = std::min(X1, High);
  if (MiddleStart < MiddleEnd) {
    if (FixedLeft <= FixedRight) {
      for (int32_t I = 3 * MiddleStart; I < 3 * MiddleEnd; ++I)
        Sums[I] = int16_t(int16_t(16 * Row[I]) - int16_t(Vertical[I - Offset] + Vertical[I] +
                                                         Vertical[I + Offset] + Row[I + Offset]));
    } else {
      SharpenSumsRange<true, true>(Sums, Row, Vertical, MiddleStart, MiddleEnd, Offset, Last);
    }
  }
  if (HighStart < X1) SharpenSumsRange<false, true>(Sums, Row, Vertical, HighStart, X1, Offset, Last);
}

VC_WIDE_TARGET __attribute__((noinline)) void SharpenSumsSegmentWide(int16_t* Sums, int16_t* Vertical,
                                                                     const uint8_t* Row, const uint8_t* Above,
                                                                     const uint8_t* Below, int32_t Width,
                                                                     int32_t Distance, int32_t X0,
                                                                     int32_t X1) {
  SharpenSumsSegment(Sums, Vertical, Row, Above, Below, Width, Distance, X0, X1);
}

__attribute__((noinline)) void SharpenSumsSegmentPlain(int16_t* Sums, int16_t* Vertical, const uint8_t* Row,
                                                       const uint8_t* Above, const uint8_t* Below,
                                                       int32_t Width, int32_t Distance, int32_t X0,
                                                       int32_t X1) {
  SharpenSumsSegment(Sums, Vertical, Row, Above, Below, Width, Distance, X0, X1);
}

// SharpenFinishRow for columns X0 ... X1 - 1, whose left neighbours before X0 are replaced.
void SharpenFinishSegment(uint8_t* Row, const int16_t* Sums, int32_t Width, int32_t Distance, int32_t X0,
                          int32_t X1, bool Wide) {
  if (Distance == 1) {
    // In column 0 the neighbour is the pixel itself, still original.
    const int32_t From = 3 * (X0 > 0 ? X0 - 1 : 0);
    int32_t B = Row[From], G = Row[From + 1], R = Row[From + 2];
    for (int32_t X = X0; X < X1; ++X) {
      const int32_t I = 3 * X;
      B = SharpenResult(Sums[I] - B);
      G = SharpenResult(Sums[I + 1] - G);
      R = SharpenResult(Sums[I + 2] - R);
      Row[I] = uint8_t(B);
      Row[I + 1] = uint8_t(G);
      Row[I + 2] = uint8_t(R);
    }
    return;
  }
  if (X0 == 0)
    for (int C = 0; C < 3; ++C) Row[C] = uint8_t(SharpenResult(Sums[C] - Row[C]));
  const int32_t FixedLeft = std::min(Distance, Width);
  const int32_t FixedFrom = std::max(X0, 1), FixedTo = std::min(X1, FixedLeft);
  if (FixedFrom < FixedTo)
    Wide ? SharpenFixedLeftWide(Row, Sums, FixedFrom, FixedTo)
         : SharpenFixedLeft(Row, Sums, FixedFrom, FixedTo);
  int32_t I = 3 * std::max(X0, FixedLeft);
  const int32_t Offset = 3 * Distance, End = 3 * X1;
#if VC_HAS_WIDE_PATH
  if (Wide && Offset >= 16 && I < End) I = SharpenDistantWide(Row, Sums, I, End, Offset);
  if (Wide && Offset >= 8 && I < End) I = SharpenNearWide(Row, Sums, I, End, Offset);
#endif
  for (; I < End; ++I) Row[I] = uint8_t(SharpenResult(Sums[I] - Row[I - Offset]));
}

// The serial pass over a whole row: subtract the left neighbour, which is already replaced (or,
// in column 0, the pixel itself, still original).
void SharpenFinishRow(uint8_t* Row, const int16_t* Sums, int32_t Width, int32_t Distance, bool Wide) {
#if VC_HAS_WIDE_PATH
  if (Distance == 1 && Wide) return SharpenChainWide(Row, Sums, Width);
#endif
  SharpenFinishSegment(Row, Sums, Width, Distance, 0, Width, Wide);
}

// Distance 1 as a wavefront over blocks of WaveRows rows: each row runs two pixels behind the
// one above, so that when a row's pixel is due, the three pixels of the row above that it reads
// are finished, and the three of the row below still hold their old values. The same reads as
// the row-by-row rule, so the same bytes; but the rows' chains (each pixel waits for its left
// neighbour) now run side by side. Per row, everything that does not come from the rows being
// made (the row below, the right neighbour, the centre; for the block's first row also the
// finished row above) is summed beforehand into Partial; the wavefront subtracts the row
// above's three fresh results and the left neighbour. The blocks are the rows of groups that
// follow each other (see TvcFollowingRows), made a piece of columns at a time: a step of the
// block is a range of wave steps, row k of the block making column t - 2k at wave step t.
constexpr int32_t WaveRows = 8;

// One pixel of the wavefront: column X of Row, from its partial sums, the row above's results
// (Above; none for the block's first row, whose row above is in its sums) and its left
// neighbour (in column 0 the centre itself, which its sums hold).
inline void SharpenWavePixel(uint8_t* Row, const uint8_t* Above, const int16_t* Partial, int32_t X,
                             int32_t Width) {
  const int32_t L = X > 0 ? X - 1 : 0, R = X + 1 < Width ? X + 1 : Width - 1;
  for (int C = 0; C < 3; ++C) {
    int32_t Value = Partial[3 * X + C];
    if (Above) Value -= Above[3 * L + C] + Above[3 * X + C] + Above[3 * R + C];
    if (X > 0) Value -= Row[3 * (X - 1) + C];
    Row[3 * X + C] = uint8_t(SharpenResult(Value));
  }
}

// The partial sums of Row in columns X0 ... X1 - 1: 16 x centre less the right neighbour and the
// three below, less the three above where Above is given (the block's first row, whose row
// above is finished), and in column 0 less the centre, its own left neighbour.
VC_KERNEL void SharpenPartial(int16_t* __restrict Partial, const uint8_t* __restrict Row,
                              const uint8_t* __restrict Below, const uint8_t* __restrict Above, int32_t Width,
                              int32_t X0, int32_t X1) {
  const auto Pixel = [&](int32_t X) {
    const int32_t L = 3 * (X > 0 ? X - 1 : 0), R = 3 * (X + 1 < Width ? X + 1 : Width - 1), I = 3 * X;
    for (int C = 0; C < 3; ++C) {
      int32_t Value = 16 * Row[I + C] - Row[R + C] - Below[L + C] - Below[I + C] - Below[R + C];
      if (Above) Value -= Above[L + C] + Above[I + C] + Above[R + C];
      if (X == 0) Value -= Row[C];
      Partial[I + C] = int16_t(Value);
    }
  };
  if (X0 == 0 && X1 > 0) Pixel(0);
  const int32_t From = 3 * std::max(X0, 1), To = 3 * std::min(X1, Width - 1);
  if (Above) {
    for (int32_t I = From; I < To; ++I)
      Partial[I] = int16_t(16 * Row[I] - Row[I + 3] - Below[I - 3] - Below[I] - Below[I + 3] - Above[I - 3] -
                           Above[I] - Above[I + 3]);
  } else {
    for (int32_t I = From; I < To; ++I)
      Partial[I] = int16_t(16 * Row[I] - Row[I + 3] - Below[I - 3] - Below[I] - Below[I + 3]);
  }
  if (X1 == Width && Width > 1 && X0 < Width) Pixel(Width - 1);
}

#if VC_HAS_WIDE_PATH
VC_WIDE_TARGET __attribute__((noinline)) void SharpenPartialWide(int16_t* Partial, const uint8_t* Row,
                                                                 const uint8_t* Below, const uint8_t* Above,
                                                                 int32_t Width, int32_t X0, int32_t X1) {
  SharpenPartial(Partial, Row, Below, Above, Width, X0, X1);
}

// Wave steps From ... To - 1 of a block whose rows all make a column from 1 to Width - 2 at
// each of them (From >= 2 x WaveRows - 1, To <= Width - 1). Two rows share a register, four
// 16-bit lanes each (three channels and a spare). The results of each row's last three steps,
// which the next steps read, come from the rows themselves (columns before 0 are only ever read
// by the row below the block's last, which is not in the block).
VC_WIDE_WRITE_TARGET __attribute__((noinline)) void SharpenWaveVector(uint8_t* const* Rows,
                                                                      int16_t* const* Partial, int32_t From,
                                                                      int32_t To) {
  constexpr int32_t Registers = WaveRows / 2;
  __m128i V1[Registers], V2[Registers], V3[Registers];
  __m128i* const Recent[3] = {V1, V2, V3};
  for (int32_t Back = 1; Back <= 3; ++Back) {
    alignas(16) int16_t Lanes[Registers][8] = {};
    for (int32_t K = 0; K < WaveRows; ++K) {
      const int32_t X = From - Back - 2 * K;
      if (X < 0) continue;
      for (int C = 0; C < 3; ++C) Lanes[K / 2][4 * (K % 2) + C] = Rows[K][3 * X + C];
    }
    for (int32_t J = 0; J < Registers; ++J)
      Recent[Back - 1][J] = _mm_load_si128(reinterpret_cast<const __m128i*>(Lanes[J]));
  }
  // The rows' next columns, for writing: they were last written on another processor, most
  // likely, and the steps' chain would wait for each line.
  for (int32_t K = 0; K < WaveRows; ++K)
    for (int32_t I = 3 * (To - 2 * K), End = 3 * (2 * To - From - 2 * K); I < End; I += 64)
      __builtin_prefetch(Rows[K] + I, 1);
  // Each row's last step writes four bytes, the fourth on the column after, which is not made
  // yet: it is put back afterwards.
  uint8_t Past[WaveRows];
  for (int32_t K = 0; K < WaveRows; ++K) Past[K] = Rows[K][3 * (To - 2 * K)];
  const __m128i Zero = _mm_setzero_si128(), Top = _mm_set1_epi16(255);
  for (int32_t T = From; T < To; ++T) {
    __m128i Window[Registers], PartialLanes[Registers];
    for (int32_t J = 0; J < Registers; ++J) {
      // The row above's three results around the column: the last three steps of that row.
      Window[J] = _mm_add_epi16(_mm_add_epi16(V1[J], V2[J]), V3[J]);
      const int16_t* Upper = Partial[2 * J] + 3 * (T - 4 * J);
      const int16_t* Lower = Partial[2 * J + 1] + 3 * (T - 4 * J - 2);
      PartialLanes[J] = _mm_castpd_si128(
          _mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(Upper))),
                       reinterpret_cast<const double*>(Lower)));
    }
    for (int32_t J = 0; J < Registers; ++J) {
      // Each row's lanes take the window of the row above (the first row's is in its sums).
      const __m128i AboveLanes =
          J ? _mm_alignr_epi8(Window[J], Window[J - 1], 8) : _mm_slli_si128(Window[0], 8);
      const __m128i Difference = _mm_sub_epi16(_mm_sub_epi16(PartialLanes[J], AboveLanes), V1[J]);
      const __m128i Value = _mm_min_epi16(_mm_max_epi16(_mm_srai_epi16(Difference, 3), Zero), Top);
      const __m128i Bytes = _mm_packus_epi16(Value, Value);
      const uint32_t UpperPixel = uint32_t(_mm_cvtsi128_si32(Bytes)),
                     LowerPixel = uint32_t(_mm_extract_epi32(Bytes, 1));
      std::memcpy(Rows[2 * J] + 3 * (T - 4 * J), &UpperPixel, 4);
      std::memcpy(Rows[2 * J + 1] + 3 * (T - 4 * J - 2), &LowerPixel, 4);
      V3[J] = V2[J];
      V2[J] = V1[J];
      V1[J] = Value;
    }
  }
  for (int32_t K = 0; K < WaveRows; ++K) Rows[K][3 * (To - 2 * K)] = Past[K];
}

// Wave steps From ... To - 1 of a block of Rows real rows (the rest of the WaveRows are rows of
// scratch memory that no real row reads): the steps at which a row's column is at an edge one
// pixel after the other, rows in order, the rest on the vector unit.
void SharpenWaveSteps(uint8_t* const* Rows, int16_t* const* Partial, int32_t RealRows, int32_t Width,
                      int32_t From, int32_t To) {
  const auto Pixels = [&](int32_t T) {
    for (int32_t K = 0; K < RealRows; ++K) {
      const int32_t X = T - 2 * K;
      if (X >= 0 && X < Width) SharpenWavePixel(Rows[K], K ? Rows[K - 1] : nullptr, Partial[K], X, Width);
    }
  };
  // The first step at which every row's column is 1 or more, and the one after the last at which
  // the first row's is Width - 2.
  constexpr int32_t FirstVector = 2 * WaveRows - 1;
  const int32_t VectorEnd = std::min(To, Width - 1);
  int32_t T = From;
  for (; T < To && T < FirstVector; ++T) Pixels(T);
  if (T < VectorEnd) {
    SharpenWaveVector(Rows, Partial, T, VectorEnd);
    T = VectorEnd;
  }
  for (; T < To; ++T) Pixels(T);
}
#endif

// The first and last rows, whose upper or lower grid row is the row itself.
void SharpenRowInPlace(uint8_t* Row, const uint8_t* Above, const uint8_t* Below, int32_t Width,
                       const int32_t* Left, const int32_t* Right) {
  for (int32_t X = 0; X < Width; ++X) {
    const int32_t L = Left[X], R = Right[X], I = 3 * X;
    for (int C = 0; C < 3; ++C) {
      const int32_t Sum = Above[L + C] + Above[I + C] + Above[R + C] + Row[L + C] + Row[R + C] +
                          Below[L + C] + Below[I + C] + Below[R + C];
      Row[I + C] = uint8_t(SharpenResult(16 * Row[I + C] - Sum));
    }
  }
}

// Columns X0 ... X1 - 1 of such a row (made from left to right, step after step, as the blur's).
void SharpenPixelsInPlace(uint8_t* Row, const uint8_t* Above, const uint8_t* Below, int32_t Width,
                          int32_t Distance, int32_t X0, int32_t X1) {
  for (int32_t X = X0; X < X1; ++X) {
    const int32_t L = 3 * ClampInt(X - Distance, 0, Width - 1), R = 3 * ClampInt(X + Distance, 0, Width - 1),
                  I = 3 * X;
    for (int C = 0; C < 3; ++C) {
      const int32_t Sum = Above[L + C] + Above[I + C] + Above[R + C] + Row[L + C] + Row[R + C] +
                          Below[L + C] + Below[I + C] + Below[R + C];
      Row[I + C] = uint8_t(SharpenResult(16 * Row[I + C] - Sum));
    }
  }
}

// --- emboss -----------------------------------------------------------------------------------

VC_KERNEL uint8_t Emboss(uint16_t Value, uint16_t Partner) {
  return uint8_t(uint16_t(Value + 255 - Partner) >> 1);
}

// Rows First ... End - 1. Boundary holds row End as it was before the operation (the band below
// may already have replaced it), LastRow the last row as it was.
VC_KERNEL void EmbossRows(const TvcRaster& Image, int32_t First, int32_t End,
                          const uint8_t* __restrict Boundary, const uint8_t* __restrict LastRow) {
  const int32_t W = Image.Width, H = Image.Height;
  // Rows 0 ... h - 3: the partner is one down and one right (the last column for the last two).
  const int32_t PairedEnd = std::min(End, H - 2);
  for (int32_t Y = First; Y < PairedEnd; ++Y) {
    uint8_t* __restrict Row = Image.Row(Y);
    const uint8_t* __restrict Below = Y + 1 == End ? Boundary : Image.Row(Y + 1);
    const int32_t Inner = 3 * (W - 1);
    for (int32_t I = 0; I < Inner; ++I) Row[I] = Emboss(Row[I], Below[I + 3]);
    for (int C = 0; C < 3; ++C) Row[Inner + C] = Emboss(Row[Inner + C], Below[Inner + C]);
  }
  // The last two rows: one partner for all, column 1 of the last row as it was.
  const uint8_t* Partner = LastRow + 3 * ClampInt(1, 0, W - 1);
  const uint8_t Pb = Partner[0], Pg = Partner[1], Pr = Partner[2];
  for (int32_t Y = std::max(First, std::max(H - 2, 0)); Y < End; ++Y) {
    uint8_t* __restrict Row = Image.Row(Y);
    for (int32_t X = 0; X < W; ++X) {
      Row[3 * X] = Emboss(Row[3 * X], Pb);
      Row[3 * X + 1] = Emboss(Row[3 * X + 1], Pg);
      Row[3 * X + 2] = Emboss(Row[3 * X + 2], Pr);
    }
  }
}

VC_BOTH_PATHS(BlurRowsBetween,
              (const TvcRaster& Image, int32_t Distance, int32_t FirstChain, int32_t EndChain,
               const int32_t* Left, const int32_t* Right),
              (Image, Distance, FirstChain, EndChain, Left, Right))
VC_WIDE_WRITE_TARGET __attribute__((noinline)) void BlurStageRowsWide(
    const TvcRaster& Image, int32_t Distance, const TvcFollowingRows::TStage& Stage, int32_t First,
    int32_t End, int32_t Index, int32_t Front, int32_t Next) {
  BlurStageRows(Image, Distance, Stage, First, End, Index, Front, Next);
}
__attribute__((noinline)) void BlurStageRowsPlain(const TvcRaster& Image, int32_t Distance,
                                                  const TvcFollowingRows::TStage& Stage, int32_t First,
                                                  int32_t End, int32_t Index, int32_t Front, int32_t Next) {
  BlurStageRows(Image, Distance, Stage, First, End, Index, Front, Next);
}
VC_BOTH_PATHS(EmbossRows,
              (const TvcRaster& Image, int32_t First, int32_t End, const uint8_t* __restrict Boundary,
               const uint8_t* __restrict LastRow),
              (Image, First, End, Boundary, LastRow))

#undef VC_BOTH_PATHS
#undef VC_WIDE_WRITE_TARGET

// The clamped neighbours for a distance: the rules clamp y - d and y + d alike, so a negative
// distance names the same neighbours as its magnitude. Distances past the image clamp the same
// way as the image's own size does.
int32_t DistanceMagnitude(const TvcRaster& Image, int32_t Distance) {
  const int64_t Magnitude = Distance < 0 ? -int64_t(Distance) : Distance;
  const int64_t Limit = int64_t(Image.Width > Image.Height ? Image.Width : Image.Height);
  return int32_t(Magnitude < Limit ? Magnitude : Limit);
}

int64_t RowBytes(const TvcRaster& Image) {
  return int64_t(Image.Width) * 3;
}

// The chains of rows 1 ... h - 2 at a distance: Distance chains, or one per row when the picture
// has fewer rows.
int32_t ChainCount(const TvcRaster& Image, int32_t Distance) {
  return std::max(1, std::min(Distance, Image.Height - 2));
}

// Bands of chains: one per thread, each of at least four consecutive chains. A band of chains
// takes every Distance-th run of rows; runs of a single row would put neighbouring rows (and the
// cache lines the prefetcher brings along with them) on different processors, which costs more
// than the threads gain.
int32_t ChainBands(TvcBandPool& Bands, const TvcRaster& Image, int32_t Chains) {
  constexpr int32_t ChainsPerBand = 4;
  return std::max(1, std::min(Bands.ThreadCount(Chains, RowBytes(Image) * (Image.Height / Chains + 1)),
                              Chains / ChainsPerBand));
}

// Threads for Groups groups of GroupRows rows that follow each other (see TvcFollowingRows), each
// about Lag columns behind the one above: when the setting is automatic, one when the picture
// is too small for threads or too narrow for the groups to run side by side.
int32_t FollowingThreads(TvcBandPool& Bands, const TvcRaster& Image, int32_t GroupRows, int32_t Lag,
                         int32_t Groups) {
  if (Groups < 2) return 1;
  const int32_t Threads = Bands.ThreadCount(Groups, RowBytes(Image) * GroupRows);
  if (vcEffectThreads() > 0) return Threads;  // a fixed count cuts even a small picture
  return std::max(1, std::min(Threads, Image.Width / Lag));
}

// The progress words of the following groups (scratch table 2).
int32_t* FollowingWords(TvcEffectScratch& Scratch, int32_t Groups) {
  return Scratch.Table(2, TvcFollowingRows::Words(Groups));
}

// Whether a blur pass at distance D (a magnitude) runs as rows that follow each other (see
// TvcFollowingRows) rather than as bands of independent chains of rows: at short distances,
// where the chains are too few for the threads.
bool BlurPassFollows(TvcBandPool& Bands, const TvcRaster& Image, int32_t D) {
  const int32_t Groups = std::max(0, Image.Height / FollowRows);
  const int32_t Threads = FollowingThreads(Bands, Image, FollowRows, MinimumStep + FollowRows + D, Groups);
  return Threads > ChainBands(Bands, Image, ChainCount(Image, D));
}

// One pass as bands of chains: the first row, the chains on the threads, the last row.
void BlurPassInChains(const TvcRaster& Image, int32_t D, TvcEffectScratch& Scratch) {
  const int32_t W = Image.Width, H = Image.Height;
  int32_t* Left = Scratch.Table(0, size_t(W));
  int32_t* Right = Scratch.Table(1, size_t(W));
  ClampedColumns(W, D, Left, Right);
  BlurRowInPlace(Image.Row(0), Image.Row(0), Image.Row(ClampInt(D, 0, H - 1)), W, Left, Right);
  TvcBandPool& Bands = Scratch.Bands();
  const int32_t Chains = ChainCount(Image, D);
  const int32_t Count = ChainBands(Bands, Image, Chains);
  Bands.Run(Count, [&](int32_t Band) {
    RunBlurRowsBetween(Image, D, vcBandStart(Chains, Count, Band), vcBandStart(Chains, Count, Band + 1), Left,
                       Right);
  });
  if (H > 1)
    BlurRowInPlace(Image.Row(H - 1), Image.Row(ClampInt(H - 1 - D, 0, H - 1)), Image.Row(H - 1), W, Left,
                   Right);
}

// Passes at the distances Distances[0] > Distances[1] > ... (magnitudes) as one run of following
// rows: each pass is a stage of the groups, so the picture is walked once and a pass reads rows
// that the pass before it made a moment ago, on the same thread. Pass k trails pass k - 1 by
// the distance of pass k - 1, in rows and in columns: by then pass k - 1 has made every row pass
// k reads and has read for the last time every pixel pass k replaces. The later stages' trail
// does not hold the group below back (it waits for the first stage only), so a run takes more
// passes than the largest blur the option menus offer (10): a second run would wait for every
// thread to finish the first, and walk the picture again.
constexpr int32_t MaximumBlurStages = 16;
void BlurPassesFollowing(const TvcRaster& Image, const int32_t* Distances, int32_t Count,
                         TvcEffectScratch& Scratch) {
  const int32_t W = Image.Width, H = Image.Height;
  TvcFollowingRows::TStage Stages[MaximumBlurStages];
  for (int32_t K = 0; K < Count; ++K) {
    Stages[K].Edge = Distances[K] - 1;
    if (K == 0) continue;
    Stages[K].Offset = Stages[K - 1].Offset + Distances[K - 1];
    // The distance of the pass before in columns, and twice more for the rows at the edges that
    // run behind by up to twice that (see TStage::Edge).
    Stages[K].Shift = Stages[K - 1].Shift + 3 * Distances[K - 1];
  }
  const int32_t Groups = std::max(1, H / FollowRows);
  TvcBandPool& Bands = Scratch.Bands();
  // A group runs behind the one above by the first stage's trail (see TvcFollowingRows::Run).
  const int32_t Trails = FollowRows + 2 * Stages[0].Edge;
  const int32_t Threads =
      FollowingThreads(Bands, Image, FollowRows, MinimumStep + Trails + Distances[0], Groups);
  const TvcFollowingRows Following(FollowingWords(Scratch, TvcFollowingRows::MaximumGroups(H, FollowRows)), W,
                                   H, FollowRows);
  const bool Wide = vcUseWidePath();
  Bands.Run(Threads, [&](int32_t) {
    Following.Run(Stages, Count, Distances[0],
                  [&](int32_t Stage, int32_t First, int32_t End, int32_t Index, int32_t Front, int32_t Next) {
                    const int32_t D = Distances[Stage];
                    Wide ? BlurStageRowsWide(Image, D, Stages[Stage], First, End, Index, Front, Next)
                         : BlurStageRowsPlain(Image, D, Stages[Stage], First, End, Index, Front, Next);
                  });
  });
}

// Passes from distance Amount down to Last (Amount >= Last >= 1), each in the form that suits
// it: the long distances one by one in chains, the short ones together as following rows.
void BlurPasses(const TvcRaster& Image, int32_t Amount, int32_t Last, TvcEffectScratch& Scratch) {
  int32_t Distances[MaximumBlurStages];
  int32_t Count = 0;
  for (int32_t Distance = Amount; Distance >= Last; --Distance) {
    const int32_t D = DistanceMagnitude(Image, Distance);
    if (Count == 0 && !BlurPassFollows(Scratch.Bands(), Image, D)) {
      BlurPassInChains(Image, D, Scratch);
      continue;
    }
    Distances[Count++] = D;
    if (Count == MaximumBlurStages) {
      BlurPassesFollowing(Image, Distances, Count, Scratch);
      Count = 0;
    }
  }
  if (Count > 0) BlurPassesFollowing(Image, Distances, Count, Scratch);
}

}  // namespace

void ApplyBlurPass(const TvcRaster& Image, int32_t Distance, TvcEffectScratch& Scratch) {
  // Distance 0 averages the pixel with itself four times.
  if (Image.Empty() || Distance == 0) return;
  const int32_t D = DistanceMagnitude(Image, Distance);
  BlurPasses(Image, D, D, Scratch);
}

void ApplyGaussianBlur(const TvcRaster& Image, int32_t Amount, TvcEffectScratch& Scratch) {
  if (Image.Empty() || Amount < 1) return;
  BlurPasses(Image, Amount, 1, Scratch);
}

#if VC_HAS_WIDE_PATH
namespace {

// Distance 1 on the wide path: groups of rows that follow each other (see TvcFollowingRows), each
// a run of blocks of WaveRows rows in a wavefront; the first group begins with the first row and
// the last ends with the last, each made pixel by pixel in its turn. A block of the last group
// may have fewer rows: scratch rows that no real row reads fill it up. A group stays two columns
// behind the group above: a row's last wave step writes four bytes, the last of them on the
// column after (put back at once), and the group above reads that column of this group's first
// row, as the row below its last, until it has made the column after it.
void SharpenWave(const TvcRaster& Image, TvcEffectScratch& Scratch) {
  constexpr int32_t GroupRows = 3 * WaveRows;
  const int32_t W = Image.Width, H = Image.Height;
  TvcBandPool& Bands = Scratch.Bands();
  const int32_t Threads =
      FollowingThreads(Bands, Image, GroupRows, MinimumStep + 2 * GroupRows + 1, std::max(1, H / GroupRows));
  // Per thread: the partial sums of a block's rows, then the scratch rows.
  const size_t RowValues = size_t(W) * 3 + 4;
  int16_t* const Sums = Scratch.Sums(RowValues * WaveRows * size_t(Threads));
  uint8_t* const Spare = Scratch.Row(RowValues * (WaveRows - 1) * size_t(Threads));
  const TvcFollowingRows Following(
      FollowingWords(Scratch, TvcFollowingRows::MaximumGroups(H, GroupRows, WaveRows)), W, H, GroupRows,
      WaveRows, 1);
  // Each row runs two columns behind the row above it.
  TvcFollowingRows::TStage Stage;
  Stage.Lag = 2;
  Bands.Run(Threads, [&](int32_t Band) {
    int16_t* Partial[WaveRows];
    uint8_t* Rows[WaveRows];
    for (int32_t K = 0; K < WaveRows; ++K) Partial[K] = Sums + RowValues * (size_t(Band) * WaveRows + K);
    uint8_t* const SpareRows = Spare + RowValues * (WaveRows - 1) * size_t(Band);
    Following.Run(
        &Stage, 1, 2,
        [&](int32_t, int32_t First, int32_t End, int32_t Index, int32_t Front, int32_t Next) {
          const auto InPlace = [&](int32_t Y, int32_t I) {
            const TSegment Part = StepSegment(Stage, Front, Next, I, Y, Image);
            if (!Part.Empty())
              SharpenPixelsInPlace(Image.Row(Y), Image.Row(ClampInt(Y - 1, 0, H - 1)),
                                   Image.Row(ClampInt(Y + 1, 0, H - 1)), W, 1, Part.X0, Part.X1);
          };
          int32_t Y = First, I = Index;
          if (Y == 0) InPlace(Y++, I++);
          const int32_t Between = End == H ? H - 1 : End;
          while (Y < Between) {
            const int32_t Real = std::min(WaveRows, Between - Y);
            // Row k of the block makes the columns of wave steps From ... To - 1, less 2k.
            const int32_t From = Front - Stage.Behind(I, Y, H), To = Next - Stage.Behind(I, Y, H);
            for (int32_t K = 0; K < WaveRows; ++K) {
              Rows[K] = K < Real ? Image.Row(Y + K) : SpareRows + RowValues * size_t(K - 1);
              if (K >= Real) continue;
              const int32_t X0 = std::max(0, From - 2 * K), X1 = std::min(W, To - 2 * K);
              if (X0 < X1)
                SharpenPartialWide(Partial[K], Rows[K], Image.Row(Y + K + 1),
                                   K == 0 ? Image.Row(Y - 1) : nullptr, W, X0, X1);
            }
            const int32_t Last = W + 2 * (Real - 1);  // past the step of the last real row's last column
            if (std::max(From, 0) < std::min(To, Last))
              SharpenWaveSteps(Rows, Partial, Real, W, std::max(From, 0), std::min(To, Last));
            Y += Real;
            I += Real;
          }
          if (End == H && Y == H - 1) InPlace(Y, I);
        },
        Threads == 1);
  });
}

}  // namespace
#endif

void ApplySharpen(const TvcRaster& Image, int32_t Distance, TvcEffectScratch& Scratch) {
  if (Image.Empty() || Distance == 0) return;
  const int32_t D = DistanceMagnitude(Image, Distance);
  const int32_t W = Image.Width, H = Image.Height;
  int32_t* Left = Scratch.Table(0, size_t(W));
  int32_t* Right = Scratch.Table(1, size_t(W));
  ClampedColumns(W, D, Left, Right);
  const bool Wide = vcUseWidePath();

#if VC_HAS_WIDE_PATH
  if (D == 1 && Wide) return SharpenWave(Image, Scratch);
#endif
  // The rows between, chain by chain as the blur's (the same reads: the row d above, finished,
  // the row d below, untouched); each band has its own sums.
  TvcBandPool& Bands = Scratch.Bands();
  const int32_t Chains = ChainCount(Image, D);
  const int32_t Count = ChainBands(Bands, Image, Chains);
  // Per band: the row sums, then the vertical sums (SharpenChainWide reads one value past the
  // row sums, which lands in the vertical ones), rounded up to whole cache lines.
  const size_t Stride = (size_t(W) * 6 + 1 + 31) & ~size_t(31);
  const int32_t Groups = std::max(1, H / FollowRows);
  const int32_t Threads = FollowingThreads(Bands, Image, FollowRows, MinimumStep + FollowRows + D, Groups);
  if (Threads > Count) {
    // Short distances: rows that follow each other, in steps of columns, as the blur's, the first
    // and the last row among them.
    int16_t* Sums = Scratch.Sums(Stride * size_t(Threads));
    const TvcFollowingRows Following(FollowingWords(Scratch, TvcFollowingRows::MaximumGroups(H, FollowRows)),
                                     W, H, FollowRows);
    TvcFollowingRows::TStage Stage;
    Stage.Edge = D - 1;
    Bands.Run(Threads, [&](int32_t Band) {
      int16_t* RowSums = Sums + Stride * size_t(Band);
      int16_t* Vertical = RowSums + size_t(W) * 3;
      Following.Run(
          &Stage, 1, D, [&](int32_t, int32_t First, int32_t End, int32_t Index, int32_t Front, int32_t Next) {
            for (int32_t Y = First; Y < End; ++Y) {
              const TSegment Part = StepSegment(Stage, Front, Next, Index + (Y - First), Y, Image);
              if (Part.Empty()) continue;
              uint8_t* Row = Image.Row(Y);
              const int32_t AboveY = ClampInt(Y - D, 0, H - 1), BelowY = ClampInt(Y + D, 0, H - 1);
              const uint8_t* Above = Image.Row(AboveY);
              const uint8_t* Below = Image.Row(BelowY);
              if (AboveY == Y || BelowY == Y) {
                SharpenPixelsInPlace(Row, Above, Below, W, D, Part.X0, Part.X1);
                continue;
              }
              Wide ? SharpenSumsSegmentWide(RowSums, Vertical, Row, Above, Below, W, D, Part.X0, Part.X1)
                   : SharpenSumsSegmentPlain(RowSums, Vertical, Row, Above, Below, W, D, Part.X0, Part.X1);
              SharpenFinishSegment(Row, RowSums, W, D, Part.X0, Part.X1, Wide);
            }
          });
    });
    return;
  }
  SharpenRowInPlace(Image.Row(0), Image.Row(0), Image.Row(ClampInt(D, 0, H - 1)), W, Left, Right);
  int16_t* Sums = Scratch.Sums(Stride * size_t(Count));
  Bands.Run(Count, [&](int32_t Band) {
    int16_t* RowSums = Sums + Stride * size_t(Band);
    int16_t* Vertical = RowSums + size_t(W) * 3;
    ForChainRows(H, D, vcBandStart(Chains, Count, Band), vcBandStart(Chains, Count, Band + 1),
                 [&](int32_t Y) {
                   uint8_t* Row = Image.Row(Y);
                   const uint8_t* Above = Image.Row(ClampInt(Y - D, 0, H - 1));
                   const uint8_t* Below = Image.Row(ClampInt(Y + D, 0, H - 1));
                   Wide ? SharpenSumsRowWide(RowSums, Vertical, Row, Above, Below, W, D)
                        : SharpenSumsRow(RowSums, Vertical, Row, Above, Below, W, D);
                   SharpenFinishRow(Row, RowSums, W, D, Wide);
                 });
  });
  if (H > 1)
    SharpenRowInPlace(Image.Row(H - 1), Image.Row(ClampInt(H - 1 - D, 0, H - 1)), Image.Row(H - 1), W, Left,
                      Right);
}

void ApplyEmboss(const TvcRaster& Image, TvcEffectScratch& Scratch) {
  ApplyEmbossThen(Image, nullptr, 0, Scratch);
}

void ApplyEmbossThen(const TvcRaster& Image, const TvcPixelStep* Steps, int32_t StepCount,
                     TvcEffectScratch& Scratch) {
  if (Image.Empty()) return;
  const int32_t W = Image.Width, H = Image.Height;
  const size_t LineBytes = size_t(W) * 3;
  TvcBandPool& Bands = Scratch.Bands();
  const int32_t Count = Bands.BandCount(H, RowBytes(Image));
  // The first two pixels of the last row as they were (the last two rows' partner), then the
  // first row of every band but the first as it was: the last row of a band reads the row below
  // it, which the next band replaces.
  uint8_t* const Saved = Scratch.Row(LineBytes * size_t(Count) + 6);
  std::memcpy(Saved, Image.Row(H - 1), std::min<size_t>(LineBytes, 6));
  const auto SavedRow = [&](int32_t Band) { return Saved + 6 + LineBytes * size_t(Band - 1); };
  // Each band's first row is saved by the band itself before it replaces the row, or by the band
  // above when it comes to its last row first: the band's word goes from 0 to 1 for whichever
  // takes the copy, and to 2 when it is made; the other waits for that (a copy that a running
  // thread makes), never for a band that has not started.
  int32_t* const Words = Scratch.Table(3, size_t(Count) * TvcFollowingRows::WordStride);
  for (int32_t Band = 0; Band < Count; ++Band) Words[size_t(Band) * TvcFollowingRows::WordStride] = 0;
  const auto Save = [&](int32_t Band) {
    int32_t& State = Words[size_t(Band) * TvcFollowingRows::WordStride];
    int32_t& Sleepers = Words[size_t(Band) * TvcFollowingRows::WordStride + 1];
    int32_t Free = 0;
    if (std::atomic_ref<int32_t>(State).compare_exchange_strong(Free, 1, std::memory_order_acquire)) {
      std::memcpy(SavedRow(Band), Image.Row(vcBandStart(H, Count, Band)), LineBytes);
      vcwait::Store(State, Sleepers, 2);
    } else {
      vcwait::Await(State, Sleepers, &vcwait::AtLeast, 2);
    }
  };
  Bands.Run(Count, [&](int32_t Band) {
    const int32_t First = vcBandStart(H, Count, Band), End = vcBandStart(H, Count, Band + 1);
    if (Band > 0) Save(Band);
    // The rows before the band's last read rows of the band, not replaced yet.
    if (End - First > 1) RunEmbossRows(Image, First, End - 1, Image.Row(End - 1), Saved);
    if (Band + 1 < Count) Save(Band + 1);
    RunEmbossRows(Image, End - 1, End, Band + 1 < Count ? SavedRow(Band + 1) : nullptr, Saved);
    // Nothing reads the band's rows any more (the band above reads the saved copy of its first
    // row, the last two rows the saved pixels of the last): the steps after the emboss may
    // replace them now.
    if (StepCount > 0) ApplyPixelStepsToRows(Image, First, End, Steps, StepCount);
  });
}

}  // namespace vcfx
