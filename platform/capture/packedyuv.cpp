#include "platform/capture/packedyuv.h"

#include <cstddef>
#include <cstring>

#include "platform/rtl/assertion.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// The studio-range weights, times 256: 255 / 219 for the luma above 16, and the colour
// differences' shares of red, green and blue.
constexpr int LumaWeight = 298;
constexpr int RedFromV = 409;
constexpr int GreenFromU = -100;
constexpr int GreenFromV = -208;
constexpr int BlueFromU = 516;
// Half of the last place, so that the shift rounds.
constexpr int Rounding = 128;

uint8_t Clamp(int Value) {
  return uint8_t(Value < 0 ? 0 : Value > 255 ? 255 : Value);
}

// Pixels From to Width - 1 of a row, one at a time, into 32-bit pixels.
void ConvertPixels(TPackedYuvLayout Layout, const uint8_t* Source, uint8_t* Target, int From, int Width) {
  const bool LumaFirst = Layout == TPackedYuvLayout::Yuyv;
  for (int X = From; X < Width; ++X) {
    const uint8_t* Pair = Source + ptrdiff_t(X / 2) * 4;
    const int Luma = Pair[(X & 1) * 2 + (LumaFirst ? 0 : 1)];
    const int U = Pair[LumaFirst ? 1 : 0] - 128;
    const int V = Pair[LumaFirst ? 3 : 2] - 128;
    const int Scaled = LumaWeight * (Luma - 16) + Rounding;
    uint8_t* Pixel = Target + ptrdiff_t(X) * 4;
    Pixel[0] = Clamp((Scaled + BlueFromU * U) >> 8);
    Pixel[1] = Clamp((Scaled + GreenFromU * U + GreenFromV * V) >> 8);
    Pixel[2] = Clamp((Scaled + RedFromV * V) >> 8);
    Pixel[3] = 255;
  }
}

#if defined(__SSE2__)
// Two 16-bit weights in one 32-bit lane: Low multiplies the lane's lower half.
__m128i WeightPair(int Low, int High) {
  return _mm_set1_epi32(int((uint32_t(uint16_t(High)) << 16) | uint16_t(Low)));
}

// Eight pixels a step; returns how many were converted (a multiple of 8).
int ConvertEightAtATime(TPackedYuvLayout Layout, const uint8_t* Source, uint8_t* Target, int Width) {
  const __m128i LowBytes = _mm_set1_epi16(0x00FF);
  const __m128i LumaOffset = _mm_set1_epi16(16);
  const __m128i ChromaOffset = _mm_set1_epi16(128);
  const __m128i One = _mm_set1_epi16(1);
  const __m128i Opaque = _mm_set1_epi8(char(0xFF));
  // Luma lanes hold (Y - 16, 1); chroma lanes (U - 128, V - 128).
  const __m128i LumaWeights = WeightPair(LumaWeight, Rounding);
  const __m128i BlueWeights = WeightPair(BlueFromU, 0);
  const __m128i GreenWeights = WeightPair(GreenFromU, GreenFromV);
  const __m128i RedWeights = WeightPair(0, RedFromV);
  const bool LumaFirst = Layout == TPackedYuvLayout::Yuyv;
  int X = 0;
  for (; X + 8 <= Width; X += 8) {
    const __m128i In = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Source + ptrdiff_t(X) * 2));
    const __m128i Even = _mm_and_si128(In, LowBytes);
    const __m128i Odd = _mm_srli_epi16(In, 8);
    const __m128i Luma = _mm_sub_epi16(LumaFirst ? Even : Odd, LumaOffset);
    const __m128i Chroma = _mm_sub_epi16(LumaFirst ? Odd : Even, ChromaOffset);
    // 32-bit sums: pixels 0-3 and 4-7 of the luma, pairs 0-3 of each colour's chroma share.
    const __m128i LumaLow = _mm_madd_epi16(_mm_unpacklo_epi16(Luma, One), LumaWeights);
    const __m128i LumaHigh = _mm_madd_epi16(_mm_unpackhi_epi16(Luma, One), LumaWeights);
    const auto Channel = [&](__m128i Weights) {
      const __m128i Share = _mm_madd_epi16(Chroma, Weights);
      // Each pair's share goes to both of its pixels.
      const __m128i Low = _mm_add_epi32(LumaLow, _mm_shuffle_epi32(Share, _MM_SHUFFLE(1, 1, 0, 0)));
      const __m128i High = _mm_add_epi32(LumaHigh, _mm_shuffle_epi32(Share, _MM_SHUFFLE(3, 3, 2, 2)));
      // The sums fit 16 bits after the shift; the unsigned pack then clamps to 0-255.
      const __m128i Words = _mm_packs_epi32(_mm_srai_epi32(Low, 8), _mm_srai_epi32(High, 8));
      return _mm_packus_epi16(Words, Words);
    };
    const __m128i BlueGreen = _mm_unpacklo_epi8(Channel(BlueWeights), Channel(GreenWeights));
    const __m128i RedAlpha = _mm_unpacklo_epi8(Channel(RedWeights), Opaque);
    __m128i* Out = reinterpret_cast<__m128i*>(Target + ptrdiff_t(X) * 4);
    _mm_storeu_si128(Out, _mm_unpacklo_epi16(BlueGreen, RedAlpha));
    _mm_storeu_si128(Out + 1, _mm_unpackhi_epi16(BlueGreen, RedAlpha));
  }
  return X;
}
#endif

#if defined(__x86_64__)
#define KORCAM_AVX2 __attribute__((target("avx2")))

KORCAM_AVX2 __m256i WideWeightPair(int Low, int High) {
  return _mm256_set1_epi32(int((uint32_t(uint16_t(High)) << 16) | uint16_t(Low)));
}

// One channel of sixteen pixels (eight in each half), as Channel in ConvertEightAtATime.
KORCAM_AVX2 __m256i WideChannel(__m256i Chroma, __m256i Weights, __m256i LumaLow, __m256i LumaHigh) {
  const __m256i Share = _mm256_madd_epi16(Chroma, Weights);
  const __m256i Low = _mm256_add_epi32(LumaLow, _mm256_shuffle_epi32(Share, _MM_SHUFFLE(1, 1, 0, 0)));
  const __m256i High = _mm256_add_epi32(LumaHigh, _mm256_shuffle_epi32(Share, _MM_SHUFFLE(3, 3, 2, 2)));
  const __m256i Words = _mm256_packs_epi32(_mm256_srai_epi32(Low, 8), _mm256_srai_epi32(High, 8));
  return _mm256_packus_epi16(Words, Words);
}

// Sixteen pixels a step on processors with AVX2, chosen at run time: the steps of
// ConvertEightAtATime on each 128-bit half (eight pixels each, the same sums and the same
// bytes), the halves put in order at the end. Returns how many were converted (a multiple of 16).
KORCAM_AVX2 int ConvertSixteenAtATime(TPackedYuvLayout Layout, const uint8_t* Source, uint8_t* Target,
                                      int Width) {
  const __m256i LowBytes = _mm256_set1_epi16(0x00FF);
  const __m256i LumaOffset = _mm256_set1_epi16(16);
  const __m256i ChromaOffset = _mm256_set1_epi16(128);
  const __m256i One = _mm256_set1_epi16(1);
  const __m256i Opaque = _mm256_set1_epi8(char(0xFF));
  const __m256i LumaWeights = WideWeightPair(LumaWeight, Rounding);
  const __m256i BlueWeights = WideWeightPair(BlueFromU, 0);
  const __m256i GreenWeights = WideWeightPair(GreenFromU, GreenFromV);
  const __m256i RedWeights = WideWeightPair(0, RedFromV);
  const bool LumaFirst = Layout == TPackedYuvLayout::Yuyv;
  int X = 0;
  for (; X + 16 <= Width; X += 16) {
    const __m256i In = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Source + ptrdiff_t(X) * 2));
    const __m256i Even = _mm256_and_si256(In, LowBytes);
    const __m256i Odd = _mm256_srli_epi16(In, 8);
    const __m256i Luma = _mm256_sub_epi16(LumaFirst ? Even : Odd, LumaOffset);
    const __m256i Chroma = _mm256_sub_epi16(LumaFirst ? Odd : Even, ChromaOffset);
    const __m256i LumaLow = _mm256_madd_epi16(_mm256_unpacklo_epi16(Luma, One), LumaWeights);
    const __m256i LumaHigh = _mm256_madd_epi16(_mm256_unpackhi_epi16(Luma, One), LumaWeights);
    const __m256i BlueGreen = _mm256_unpacklo_epi8(WideChannel(Chroma, BlueWeights, LumaLow, LumaHigh),
                                                   WideChannel(Chroma, GreenWeights, LumaLow, LumaHigh));
    const __m256i RedAlpha = _mm256_unpacklo_epi8(WideChannel(Chroma, RedWeights, LumaLow, LumaHigh), Opaque);
    // Each half holds its eight pixels: the first four in the low words' unpacking, the next
    // four in the high ones'.
    const __m256i First = _mm256_unpacklo_epi16(BlueGreen, RedAlpha);
    const __m256i Second = _mm256_unpackhi_epi16(BlueGreen, RedAlpha);
    __m256i* Out = reinterpret_cast<__m256i*>(Target + ptrdiff_t(X) * 4);
    _mm256_storeu_si256(Out, _mm256_permute2x128_si256(First, Second, 0x20));
    _mm256_storeu_si256(Out + 1, _mm256_permute2x128_si256(First, Second, 0x31));
  }
  return X;
}

bool HasAvx2() {
  static const bool Has = __builtin_cpu_supports("avx2");
  return Has;
}
#endif

void ConvertRow32(TPackedYuvLayout Layout, const uint8_t* Source, uint8_t* Target, int Width) {
  int Done = 0;
#if defined(__x86_64__)
  if (HasAvx2()) Done = ConvertSixteenAtATime(Layout, Source, Target, Width);
#endif
#if defined(__SSE2__)
  Done +=
      ConvertEightAtATime(Layout, Source + ptrdiff_t(Done) * 2, Target + ptrdiff_t(Done) * 4, Width - Done);
#endif
  ConvertPixels(Layout, Source, Target, Done, Width);
}

}  // namespace

void ConvertPackedYuvRow(TPackedYuvLayout Layout, const uint8_t* Source, uint8_t* Target, int Width,
                         int Bits) {
  KORCAM_ASSERT(Width % 2 == 0 && (Bits == 32 || Bits == 24));
  if (Bits == 32) return ConvertRow32(Layout, Source, Target, Width);
  // 24 bits: a chunk at a time through 32-bit pixels on the stack, then packed.
  constexpr int Chunk = 64;
  uint8_t Wide[Chunk * 4];
  for (int X = 0; X < Width; X += Chunk) {
    const int Count = Width - X < Chunk ? Width - X : Chunk;
    ConvertRow32(Layout, Source + ptrdiff_t(X) * 2, Wide, Count);
    uint8_t* Out = Target + ptrdiff_t(X) * 3;
    for (int Index = 0; Index < Count; ++Index) std::memcpy(Out + Index * 3, Wide + Index * 4, 3);
  }
}
