// The arithmetic is libjpeg's, so that its encoder, given these planes, writes the bytes it writes
// from the rows: each of Y, Cb and Cr is a sum of the three channels times 16-bit fixed-point
// weights (the JPEG standard's, times 65536 and rounded), plus half of the last place (Y) or
// 128 and a little less than half (the differences), shifted down 16 bits; each chroma sample is
// then the sum of a square of four, plus 1 and 2 by turns from its row's first sample, shifted
// down 2 bits. Where the processor has AVX2 or AVX-512 (chosen at run time) sixteen pixels of a
// row pair go in a step: the weights are applied to pairs of channels in 32-bit sums, as the
// plain loop does, so the bytes are the same.

#include "platform/capture/jpegplanes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// The weights, times 65536.
constexpr int RedToY = 19595, GreenToY = 38470, BlueToY = 7471;
constexpr int RedToCb = -11059, GreenToCb = -21709, BlueToCb = 32768;
constexpr int RedToCr = 32768, GreenToCr = -27439, BlueToCr = -5329;
constexpr int LumaRounding = 1 << 15;
constexpr int ChromaRounding = (128 << 16) + (1 << 15) - 1;

inline int Luma(const uint8_t* Pixel) {
  return (RedToY * Pixel[2] + GreenToY * Pixel[1] + BlueToY * Pixel[0] + LumaRounding) >> 16;
}
inline int BlueDifference(const uint8_t* Pixel) {
  return (RedToCb * Pixel[2] + GreenToCb * Pixel[1] + BlueToCb * Pixel[0] + ChromaRounding) >> 16;
}
inline int RedDifference(const uint8_t* Pixel) {
  return (RedToCr * Pixel[2] + GreenToCr * Pixel[1] + BlueToCr * Pixel[0] + ChromaRounding) >> 16;
}

// Chroma columns From to the padded width, one at a time; a pixel past the row's end is its last.
void ConvertColumns(const TJpegPlanes& Layout, const uint8_t* Upper, const uint8_t* Lower, uint8_t* LumaUpper,
                    uint8_t* LumaLower, uint8_t* Cb, uint8_t* Cr, int From) {
  const int Last = Layout.Width - 1;
  for (int Column = From; Column < Layout.ChromaStride; ++Column) {
    const int Left = std::min(2 * Column, Last), Right = std::min(2 * Column + 1, Last);
    const uint8_t* Square[4] = {Upper + 3 * Left, Upper + 3 * Right, Lower + 3 * Left, Lower + 3 * Right};
    LumaUpper[2 * Column] = uint8_t(Luma(Square[0]));
    LumaUpper[2 * Column + 1] = uint8_t(Luma(Square[1]));
    LumaLower[2 * Column] = uint8_t(Luma(Square[2]));
    LumaLower[2 * Column + 1] = uint8_t(Luma(Square[3]));
    const int Bias = 1 + (Column & 1);
    int Blue = Bias, Red = Bias;
    for (const uint8_t* Pixel : Square) {
      Blue += BlueDifference(Pixel);
      Red += RedDifference(Pixel);
    }
    Cb[Column] = uint8_t(Blue >> 2);
    Cr[Column] = uint8_t(Red >> 2);
  }
}

#if defined(__x86_64__)
bool HasWide() {
  static const bool Has = __builtin_cpu_supports("avx2");
  return Has;
}

// Two 16-bit weights in each 32-bit lane, Low for the lane's lower half.
__attribute__((target("avx2"))) __m256i Weights(int Low, int High) {
  return _mm256_set1_epi32(int((uint32_t(uint16_t(High)) << 16) | uint16_t(Low)));
}

// Byte orders within each 128-bit half, which holds four pixels (blue, green, red): two channels
// of each pixel as the two 16-bit halves of its 32-bit lane.
__attribute__((target("avx2"))) __m256i ChannelPairs(int First, int Second) {
  alignas(32) int8_t Order[32];
  for (int Half = 0; Half < 2; ++Half)
    for (int Pixel = 0; Pixel < 4; ++Pixel) {
      int8_t* Lane = Order + 16 * Half + 4 * Pixel;
      Lane[0] = int8_t(3 * Pixel + First);
      Lane[1] = -1;
      Lane[2] = int8_t(3 * Pixel + Second);
      Lane[3] = -1;
    }
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(Order));
}

struct TWideConstants {
  __m256i Spread, RedGreen, BlueGreen, BlueBlue, RedRed, GreenBlue;
  __m256i YFromRedGreen, YFromBlueGreen, CbFromRedGreen, CbFromBlueBlue, CrFromRedRed, CrFromGreenBlue;
  __m256i LumaRound, ChromaRound, Bias, ChromaGather;
  __m128i ChromaSplit;
};

__attribute__((target("avx2"))) TWideConstants MakeWideConstants() {
  TWideConstants C;
  // Bytes 0-11 (pixels 0-3) to the lower half, 12-23 (pixels 4-7) to the upper one.
  C.Spread = _mm256_setr_epi32(0, 1, 2, 0, 3, 4, 5, 0);
  C.RedGreen = ChannelPairs(2, 1);
  C.BlueGreen = ChannelPairs(0, 1);
  C.BlueBlue = ChannelPairs(0, 0);
  C.RedRed = ChannelPairs(2, 2);
  C.GreenBlue = ChannelPairs(1, 0);
  // The green weight of Y does not fit 16 signed bits: it is split over two pairs.
  C.YFromRedGreen = Weights(RedToY, GreenToY - 16384);
  C.YFromBlueGreen = Weights(BlueToY, 16384);
  C.CbFromRedGreen = Weights(RedToCb, GreenToCb);
  C.CbFromBlueBlue = Weights(BlueToCb / 2, BlueToCb / 2);
  C.CrFromRedRed = Weights(RedToCr / 2, RedToCr / 2);
  C.CrFromGreenBlue = Weights(GreenToCr, BlueToCr);
  C.LumaRound = _mm256_set1_epi32(LumaRounding);
  C.ChromaRound = _mm256_set1_epi32(ChromaRounding);
  C.Bias = _mm256_setr_epi32(1, 2, 1, 2, 1, 2, 1, 2);
  C.ChromaGather = _mm256_setr_epi32(0, 4, 1, 5, 0, 4, 1, 5);
  C.ChromaSplit = _mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, 2, 3, 6, 7, 10, 11, 14, 15);
  return C;
}

// Eight pixels: Y, Cb and Cr of each in its 32-bit lane.
struct TEight {
  __m256i Y, Cb, Cr;
};

__attribute__((target("avx2"))) inline TEight ConvertEight(const TWideConstants& C, const uint8_t* Pixels) {
  const __m256i In =
      _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(Pixels)), C.Spread);
  const __m256i RedGreen = _mm256_shuffle_epi8(In, C.RedGreen);
  TEight Out;
  Out.Y = _mm256_srli_epi32(
      _mm256_add_epi32(
          _mm256_add_epi32(_mm256_madd_epi16(RedGreen, C.YFromRedGreen),
                           _mm256_madd_epi16(_mm256_shuffle_epi8(In, C.BlueGreen), C.YFromBlueGreen)),
          C.LumaRound),
      16);
  Out.Cb = _mm256_srli_epi32(
      _mm256_add_epi32(
          _mm256_add_epi32(_mm256_madd_epi16(RedGreen, C.CbFromRedGreen),
                           _mm256_madd_epi16(_mm256_shuffle_epi8(In, C.BlueBlue), C.CbFromBlueBlue)),
          C.ChromaRound),
      16);
  Out.Cr = _mm256_srli_epi32(
      _mm256_add_epi32(
          _mm256_add_epi32(_mm256_madd_epi16(_mm256_shuffle_epi8(In, C.RedRed), C.CrFromRedRed),
                           _mm256_madd_epi16(_mm256_shuffle_epi8(In, C.GreenBlue), C.CrFromGreenBlue)),
          C.ChromaRound),
      16);
  return Out;
}

// Sixteen pixels of each row a step while the loads (32 bytes from each group of eight) stay
// inside the rows; answers the pixels done, a multiple of 16.
__attribute__((target("avx2"))) int ConvertWide(const uint8_t* Upper, const uint8_t* Lower, int Width,
                                                uint8_t* LumaUpper, uint8_t* LumaLower, uint8_t* Cb,
                                                uint8_t* Cr) {
  static const TWideConstants C = MakeWideConstants();
  int X = 0;
  for (; X + 19 <= Width; X += 16) {
    const TEight UpperA = ConvertEight(C, Upper + 3 * X), UpperB = ConvertEight(C, Upper + 3 * X + 24);
    const TEight LowerA = ConvertEight(C, Lower + 3 * X), LowerB = ConvertEight(C, Lower + 3 * X + 24);
    // Luma: the 32-bit values to bytes, pixel order kept (the packs work within halves).
    const __m256i UpperWords = _mm256_permute4x64_epi64(_mm256_packs_epi32(UpperA.Y, UpperB.Y), 0xD8);
    const __m256i LowerWords = _mm256_permute4x64_epi64(_mm256_packs_epi32(LowerA.Y, LowerB.Y), 0xD8);
    const __m256i Bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(UpperWords, LowerWords), 0xD8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(LumaUpper + X), _mm256_castsi256_si128(Bytes));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(LumaLower + X), _mm256_extracti128_si256(Bytes, 1));
    // Chroma: each square's four summed (the rows, then neighbouring pixels), with its bias.
    const __m256i SumsA =
        _mm256_hadd_epi32(_mm256_add_epi32(UpperA.Cb, LowerA.Cb), _mm256_add_epi32(UpperA.Cr, LowerA.Cr));
    const __m256i SumsB =
        _mm256_hadd_epi32(_mm256_add_epi32(UpperB.Cb, LowerB.Cb), _mm256_add_epi32(UpperB.Cr, LowerB.Cr));
    const __m256i Words = _mm256_packs_epi32(_mm256_srli_epi32(_mm256_add_epi32(SumsA, C.Bias), 2),
                                             _mm256_srli_epi32(_mm256_add_epi32(SumsB, C.Bias), 2));
    const __m256i Gathered = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(Words, Words), C.ChromaGather);
    const __m128i Split = _mm_shuffle_epi8(_mm256_castsi256_si128(Gathered), C.ChromaSplit);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(Cb + X / 2), Split);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(Cr + X / 2), _mm_unpackhi_epi64(Split, Split));
  }
  return X;
}

bool HasWidest() {
  static const bool Has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vnni");
  return Has;
}

#define KORCAM_WIDEST __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vnni")))

#if defined(__GNUC__) && !defined(__clang__)
// The compiler's own 512-bit shift and narrowing intrinsics pass a deliberately undefined vector
// as the unused operand of their masked forms, which its checks of uninitialised values report
// once they are inlined below.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Where the processor has AVX-512 with its byte permutes and its 16-bit dot products (VNNI),
// sixteen pixels of a row make one vector: a permute puts two channels of each pixel into the
// halves of its 32-bit lane straight from the loaded bytes, and each sum of weighted pairs is one
// dot-product step. The same 32-bit sums as above, so the same bytes. The dot products are what
// the step waits for (one port runs them), so every channel pairs with a second one in a way that
// needs two of them a sum, and what can go to the other port does: the luma bytes are picked out
// of the sums by a permute, and each chroma sum is cut to its whole part by a mask, not a shift
// (four sums so cut add up to the whole part of their sum, times 65536).
struct TWidestConstants {
  __m512i RedGreen, BlueGreen, RedBlue;
  __m512i YFromRedGreen, YFromBlueGreen;
  __m512i CbFromRedBlue, CbFromBlueGreen, CrFromRedGreen, CrFromRedBlue;
  __m512i LumaRound, ChromaRound, LumaBytes, WholeParts, Bias;
};

KORCAM_WIDEST __m512i WidestWeights(int Low, int High) {
  return _mm512_set1_epi32(int((uint32_t(uint16_t(High)) << 16) | uint16_t(Low)));
}

// For each pixel's 32-bit lane, the bytes of two of its channels (the other two bytes are zeroed).
KORCAM_WIDEST __m512i WidestPairs(int First, int Second) {
  alignas(64) int8_t Order[64];
  for (int Pixel = 0; Pixel < 16; ++Pixel) {
    Order[4 * Pixel] = int8_t(3 * Pixel + First);
    Order[4 * Pixel + 1] = 0;
    Order[4 * Pixel + 2] = int8_t(3 * Pixel + Second);
    Order[4 * Pixel + 3] = 0;
  }
  return _mm512_load_si512(Order);
}

KORCAM_WIDEST TWidestConstants MakeWidestConstants() {
  TWidestConstants C;
  C.RedGreen = WidestPairs(2, 1);
  C.BlueGreen = WidestPairs(0, 1);
  C.RedBlue = WidestPairs(2, 0);
  // Weights that do not fit 16 signed bits (the green one of Y, the blue one of Cb and the red one
  // of Cr) are split over the two pairs that hold the channel.
  C.YFromRedGreen = WidestWeights(RedToY, GreenToY - 16384);
  C.YFromBlueGreen = WidestWeights(BlueToY, 16384);
  C.CbFromRedBlue = WidestWeights(RedToCb, BlueToCb / 2);
  C.CbFromBlueGreen = WidestWeights(BlueToCb / 2, GreenToCb);
  C.CrFromRedGreen = WidestWeights(RedToCr / 2, GreenToCr);
  C.CrFromRedBlue = WidestWeights(RedToCr / 2, BlueToCr);
  C.LumaRound = _mm512_set1_epi32(LumaRounding);
  C.ChromaRound = _mm512_set1_epi32(ChromaRounding);
  // A luma sum's byte is the third of its lane: the sixteen of the upper row, then the lower's.
  alignas(64) int8_t Order[64] = {};
  for (int Pixel = 0; Pixel < 32; ++Pixel) Order[Pixel] = int8_t(4 * Pixel + 2);
  C.LumaBytes = _mm512_load_si512(Order);
  C.WholeParts = _mm512_set1_epi32(int(0xFFFF0000u));
  C.Bias = _mm512_set_epi64(2 << 16, 1 << 16, 2 << 16, 1 << 16, 2 << 16, 1 << 16, 2 << 16, 1 << 16);
  return C;
}

struct TSixteen {
  __m512i Y, Cb, Cr;  // the sums before their shift
};

KORCAM_WIDEST inline TSixteen ConvertSixteen(const TWidestConstants& C, const uint8_t* Pixels) {
  // The 48 bytes of sixteen pixels, none past them.
  const __m512i In = _mm512_maskz_loadu_epi8(0xFFFFFFFFFFFFull, Pixels);
  constexpr __mmask64 Channels = 0x5555555555555555ull;
  const __m512i RedGreen = _mm512_maskz_permutexvar_epi8(Channels, C.RedGreen, In);
  const __m512i BlueGreen = _mm512_maskz_permutexvar_epi8(Channels, C.BlueGreen, In);
  const __m512i RedBlue = _mm512_maskz_permutexvar_epi8(Channels, C.RedBlue, In);
  TSixteen Out;
  Out.Y = _mm512_dpwssd_epi32(_mm512_dpwssd_epi32(C.LumaRound, RedGreen, C.YFromRedGreen), BlueGreen,
                              C.YFromBlueGreen);
  Out.Cb = _mm512_dpwssd_epi32(_mm512_dpwssd_epi32(C.ChromaRound, RedBlue, C.CbFromRedBlue), BlueGreen,
                               C.CbFromBlueGreen);
  Out.Cr = _mm512_dpwssd_epi32(_mm512_dpwssd_epi32(C.ChromaRound, RedGreen, C.CrFromRedGreen), RedBlue,
                               C.CrFromRedBlue);
  return Out;
}

// The chroma samples of sixteen pixels of two rows from their sums: the whole parts of each
// neighbouring pair of lanes summed (in the lower lane of the pair), with its bias, down
// eighteen bits, as bytes.
KORCAM_WIDEST inline __m128i Downsample(const TWidestConstants& C, __m512i Upper, __m512i Lower) {
  const __m512i Rows =
      _mm512_add_epi32(_mm512_and_si512(Upper, C.WholeParts), _mm512_and_si512(Lower, C.WholeParts));
  const __m512i Pairs = _mm512_add_epi64(Rows, _mm512_srli_epi64(Rows, 32));
  return _mm512_cvtepi64_epi8(_mm512_srli_epi64(_mm512_add_epi64(Pairs, C.Bias), 18));
}

// Sixteen pixels of each row a step; answers the pixels done, a multiple of 16. The planes are
// written past the cache: the encoder reads them on another core (asking for them ahead), and a
// line written through this core's cache would first be fetched from that core, which read the
// buffer's last picture. Finish makes the stores visible before the planes are handed over.
KORCAM_WIDEST int ConvertWidest(const uint8_t* Upper, const uint8_t* Lower, int Width, uint8_t* LumaUpper,
                                uint8_t* LumaLower, uint8_t* Cb, uint8_t* Cr) {
  static const TWidestConstants C = MakeWidestConstants();
  // The luma stores stream 16 bytes at a time, which must be aligned; a caller's rows that are not
  // (a test's, say) take plain stores.
  const bool Aligned =
      ((reinterpret_cast<uintptr_t>(LumaUpper) | reinterpret_cast<uintptr_t>(LumaLower)) & 15) == 0;
  int X = 0;
  for (; X + 16 <= Width; X += 16) {
    const TSixteen Above = ConvertSixteen(C, Upper + 3 * X), Below = ConvertSixteen(C, Lower + 3 * X);
    const __m512i Luma = _mm512_permutex2var_epi8(Above.Y, C.LumaBytes, Below.Y);
    if (Aligned) {
      _mm_stream_si128(reinterpret_cast<__m128i*>(LumaUpper + X), _mm512_castsi512_si128(Luma));
      _mm_stream_si128(reinterpret_cast<__m128i*>(LumaLower + X), _mm512_extracti32x4_epi32(Luma, 1));
    } else {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(LumaUpper + X), _mm512_castsi512_si128(Luma));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(LumaLower + X), _mm512_extracti32x4_epi32(Luma, 1));
    }
    _mm_stream_si64(reinterpret_cast<long long*>(Cb + X / 2),
                    _mm_cvtsi128_si64(Downsample(C, Above.Cb, Below.Cb)));
    _mm_stream_si64(reinterpret_cast<long long*>(Cr + X / 2),
                    _mm_cvtsi128_si64(Downsample(C, Above.Cr, Below.Cr)));
  }
  return X;
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

}  // namespace

TJpegPlanes TJpegPlanes::For(int Width, int Height) {
  TJpegPlanes Layout;
  Layout.Width = Width;
  Layout.Height = Height;
  Layout.ChromaStride = (Width + 15) / 16 * 8;
  Layout.LumaStride = 2 * Layout.ChromaStride;
  Layout.LumaRows = (Height + 15) / 16 * 16;
  return Layout;
}

bool JpegRowStepsAvailable(TJpegRowSteps Steps) {
#if defined(__x86_64__)
  if (Steps == TJpegRowSteps::Avx2) return HasWide();
  if (Steps == TJpegRowSteps::Avx512) return HasWidest();
#endif
  return Steps == TJpegRowSteps::Plain || Steps == TJpegRowSteps::Best;
}

void ConvertJpegRowPair(const TJpegPlanes& Layout, const uint8_t* Upper, const uint8_t* Lower,
                        uint8_t* LumaUpper, uint8_t* LumaLower, uint8_t* Cb, uint8_t* Cr,
                        TJpegRowSteps Steps) {
  int Done = 0;
#if defined(__x86_64__)
  const bool Best = Steps == TJpegRowSteps::Best;
  if ((Best || Steps == TJpegRowSteps::Avx512) && HasWidest())
    Done = ConvertWidest(Upper, Lower, Layout.Width, LumaUpper, LumaLower, Cb, Cr);
  else if ((Best || Steps == TJpegRowSteps::Avx2) && HasWide())
    Done = ConvertWide(Upper, Lower, Layout.Width, LumaUpper, LumaLower, Cb, Cr);
#else
  (void)Steps;
#endif
  ConvertColumns(Layout, Upper, Lower, LumaUpper, LumaLower, Cb, Cr, Done / 2);
}

void TJpegPlanesWriter::Begin(const TJpegPlanes& Layout, uint8_t* Buffer) {
  FLayout = Layout;
  FBuffer = Buffer;
  FRows = 0;
}

void TJpegPlanesWriter::ConvertPair(const uint8_t* Upper, const uint8_t* Lower, int Row) {
  uint8_t* Luma = FBuffer + size_t(Row) * size_t(FLayout.LumaStride);
  const size_t Chroma = size_t(Row / 2) * size_t(FLayout.ChromaStride);
  ConvertJpegRowPair(FLayout, Upper, Lower, Luma, Luma + FLayout.LumaStride,
                     FBuffer + FLayout.CbOffset() + Chroma, FBuffer + FLayout.CrOffset() + Chroma);
}

void TJpegPlanesWriter::Add(const uint8_t* Top, ptrdiff_t Step, int Count) {
  if (!FBuffer) return;
  const int Height = FLayout.Height;
  const uint8_t* Last = nullptr;
  for (int Index = 0; Index < Count && FRows < Height; ++Index) {
    const uint8_t* Row = Top + ptrdiff_t(Index) * Step;
    Last = Row;
    if (FRows % 2 == 1) {
      ConvertPair(FWaiting.data(), Row, FRows - 1);
      ++FRows;
    } else if (Index + 1 < Count && FRows + 1 < Height) {
      ConvertPair(Row, Row + Step, FRows);
      Last = Row + Step;
      FRows += 2;
      ++Index;
    } else {
      // The pair's lower row comes with the next call, or the picture ends here.
      const size_t Bytes = size_t(FLayout.Width) * 3;
      if (FWaiting.size() < Bytes) FWaiting.resize(Bytes);
      std::memcpy(FWaiting.data(), Row, Bytes);
      ++FRows;
    }
  }
  if (FRows < Height || !Last) return;
  // The last row came: the padding repeats it, below a picture of an odd height first as the
  // lower row of its pair.
  int Row = Height;
  if (Height % 2 == 1) {
    ConvertPair(FWaiting.data(), FWaiting.data(), Height - 1);
    Last = FWaiting.data();
    ++Row;
  }
  if (Row >= FLayout.LumaRows) return;
  ConvertPair(Last, Last, Row);
  for (int Copy = Row + 2; Copy < FLayout.LumaRows; Copy += 2) {
    std::memcpy(FBuffer + size_t(Copy) * FLayout.LumaStride, FBuffer + size_t(Row) * FLayout.LumaStride,
                size_t(2) * FLayout.LumaStride);
    for (const size_t Plane : {FLayout.CbOffset(), FLayout.CrOffset()})
      std::memcpy(FBuffer + Plane + size_t(Copy / 2) * FLayout.ChromaStride,
                  FBuffer + Plane + size_t(Row / 2) * FLayout.ChromaStride, size_t(FLayout.ChromaStride));
  }
}

bool TJpegPlanesWriter::Finish() {
#if defined(__x86_64__)
  // The widest conversion's streaming stores are ordered only by a fence.
  _mm_sfence();
#endif
  const bool Whole = FBuffer && FRows >= FLayout.Height;
  FBuffer = nullptr;
  return Whole;
}
