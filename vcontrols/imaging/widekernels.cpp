#include "vcontrols/imaging/widekernels.h"

#include <cstring>

#include "vcontrols/imaging/vectorpath.h"

#if VC_HAS_WIDE_PATH
#include <immintrin.h>

namespace vcwide {

namespace {

// Eight pixels: bytes 0..15 of the first lane from Row, of the second lane from Row + 12.
VC_WIDE_TARGET inline __m256i LoadPixels(const uint8_t* Row) {
  return _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Row))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(Row + 12)), 1);
}

VC_WIDE_TARGET inline void StorePixels(uint8_t* Row, __m256i Value) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(Row), _mm256_castsi256_si128(Value));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(Row + 12), _mm256_extracti128_si256(Value, 1));
}

// Shuffle masks that give every byte of a pixel the first, second or third byte of that pixel
// (bytes 12..15 of a lane get 0).
VC_WIDE_TARGET inline __m256i ChannelMask(int Channel) {
  alignas(16) int8_t Lane[16];
  for (int J = 0; J < 16; ++J) Lane[J] = J < 12 ? int8_t(3 * (J / 3) + Channel) : int8_t(-128);
  const __m128i Half = _mm_load_si128(reinterpret_cast<const __m128i*>(Lane));
  return _mm256_broadcastsi128_si256(Half);
}

// 0xFF in bytes 12..15 of each lane.
VC_WIDE_TARGET inline __m256i PassThroughMask() {
  return _mm256_broadcastsi128_si256(_mm_set_epi32(-1, 0, 0, 0));
}

// A lane pattern of three bytes repeated four times, then four zero bytes.
VC_WIDE_TARGET inline __m256i PixelPattern(uint8_t First, uint8_t Second, uint8_t Third) {
  alignas(16) uint8_t Lane[16] = {};
  for (int J = 0; J < 12; J += 3) {
    Lane[J] = First;
    Lane[J + 1] = Second;
    Lane[J + 2] = Third;
  }
  return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(Lane)));
}

// v div 3 of every byte (the high half of v x 21888).
VC_WIDE_TARGET inline __m256i Thirds(__m256i Value) {
  const __m256i Zero = _mm256_setzero_si256();
  const __m256i Factor = _mm256_set1_epi16(21888);
  const __m256i Low = _mm256_mulhi_epu16(_mm256_unpacklo_epi8(Value, Zero), Factor);
  const __m256i High = _mm256_mulhi_epu16(_mm256_unpackhi_epi8(Value, Zero), Factor);
  return _mm256_packus_epi16(Low, High);
}

// The grey level of each pixel in all three of its bytes.
VC_WIDE_TARGET inline __m256i GrayLevels(__m256i Value, __m256i First, __m256i Second, __m256i Third) {
  const __m256i ThirdLanes = Thirds(Value);
  return _mm256_add_epi8(
      _mm256_add_epi8(_mm256_shuffle_epi8(ThirdLanes, First), _mm256_shuffle_epi8(ThirdLanes, Second)),
      _mm256_shuffle_epi8(ThirdLanes, Third));
}

// All-ones in the three bytes of every pixel that equals the key.
VC_WIDE_TARGET inline __m256i KeyPixels(__m256i Value, __m256i Key, __m256i First, __m256i Second,
                                        __m256i Third) {
  const __m256i Equal = _mm256_cmpeq_epi8(Value, Key);
  return _mm256_and_si256(
      _mm256_and_si256(_mm256_shuffle_epi8(Equal, First), _mm256_shuffle_epi8(Equal, Second)),
      _mm256_shuffle_epi8(Equal, Third));
}

// (c (256 - a) + b a) shr 8 for 16-bit lanes; the sum stays below 65536.
VC_WIDE_TARGET inline __m256i BlendHalf(__m256i Values, __m256i Blends, __m256i Amount, __m256i Rest) {
  return _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(Values, Rest), _mm256_mullo_epi16(Blends, Amount)), 8);
}

// Groups of eight pixels whose loads stay inside the row's pixel bytes.
inline int32_t WholeGroups(int32_t Count) {
  return Count >= 10 ? (Count - 2) / 8 : 0;
}

}  // namespace

VC_WIDE_TARGET int32_t GrayPixels(uint8_t* Row, int32_t Count) {
  const int32_t Groups = WholeGroups(Count);
  const __m256i First = ChannelMask(0), Second = ChannelMask(1), Third = ChannelMask(2),
                Pass = PassThroughMask();
  __m256i Next = Groups > 0 ? LoadPixels(Row) : _mm256_setzero_si256();
  for (int32_t K = 0; K < Groups; ++K) {
    uint8_t* P = Row + 24 * K;
    const __m256i Value = Next;
    // The next group's first bytes are the last four this group stores (unchanged): read them
    // before the store, so the load never waits on a store it only partly overlaps.
    if (K + 1 < Groups) Next = LoadPixels(P + 24);
    StorePixels(P, _mm256_blendv_epi8(GrayLevels(Value, First, Second, Third), Value, Pass));
  }
  return Groups * 8;
}

// gray + scale(c) - scale(gray) for eight pixels; bytes 12..15 of each lane come out as junk.
VC_WIDE_TARGET inline __m256i SaturatedGroup(__m256i Value, __m256i First, __m256i Second, __m256i Third,
                                             __m256i Amount) {
  const __m256i Zero = _mm256_setzero_si256(), OneThird = _mm256_set1_epi16(171);
  // Values times 256 in 16-bit lanes: v div 3 = ((v x 256) x 171) shr 16 shr 1, and the scale
  // (v x a) shr 8 = ((v x 256) x a) shr 16.
  const __m256i Low = _mm256_unpacklo_epi8(Zero, Value), High = _mm256_unpackhi_epi8(Zero, Value);
  const __m256i Thirds = _mm256_packus_epi16(_mm256_srli_epi16(_mm256_mulhi_epu16(Low, OneThird), 1),
                                             _mm256_srli_epi16(_mm256_mulhi_epu16(High, OneThird), 1));
  const __m256i Gray = _mm256_add_epi8(
      _mm256_add_epi8(_mm256_shuffle_epi8(Thirds, First), _mm256_shuffle_epi8(Thirds, Second)),
      _mm256_shuffle_epi8(Thirds, Third));
  // The signed-to-unsigned pack clamps to 0 ... 255.
  const __m256i GrayLow = _mm256_unpacklo_epi8(Gray, Zero), GrayHigh = _mm256_unpackhi_epi8(Gray, Zero);
  const __m256i ResultLow =
      _mm256_add_epi16(GrayLow, _mm256_sub_epi16(_mm256_mulhi_epu16(Low, Amount),
                                                 _mm256_mulhi_epu16(_mm256_slli_epi16(GrayLow, 8), Amount)));
  const __m256i ResultHigh = _mm256_add_epi16(
      GrayHigh, _mm256_sub_epi16(_mm256_mulhi_epu16(High, Amount),
                                 _mm256_mulhi_epu16(_mm256_slli_epi16(GrayHigh, 8), Amount)));
  return _mm256_packus_epi16(ResultLow, ResultHigh);
}

VC_WIDE_TARGET int32_t SaturationPixels(uint8_t* Row, int32_t Count, uint16_t Amount) {
  const int32_t Groups = WholeGroups(Count);
  const __m256i First = ChannelMask(0), Second = ChannelMask(1), Third = ChannelMask(2),
                Pass = PassThroughMask();
  const __m256i AmountLanes = _mm256_set1_epi16(int16_t(Amount));
  int32_t K = 0;
  if (Groups > 0) {
    __m256i Next = LoadPixels(Row);
    // Every group but the last leaves junk in the four bytes after its pixels, which the next
    // group's store then overwrites. The next group's first bytes are those four: they are read
    // before the store, so the load never waits on a store it only partly overlaps.
    for (; K + 1 < Groups; ++K) {
      uint8_t* P = Row + 24 * K;
      const __m256i Value = Next;
      Next = LoadPixels(P + 24);
      StorePixels(P, SaturatedGroup(Value, First, Second, Third, AmountLanes));
    }
    StorePixels(Row + 24 * K,
                _mm256_blendv_epi8(SaturatedGroup(Next, First, Second, Third, AmountLanes), Next, Pass));
    ++K;
  }
  // The last few pixels (fewer than ten) through a copy, at most eight at a time: one group costs
  // less than the pixels one by one.
  for (int32_t Done = 8 * K; Done < Count;) {
    const int32_t Pixels = Count - Done < 8 ? Count - Done : 8;
    alignas(32) uint8_t Copy[32] = {};
    std::memcpy(Copy, Row + 3 * Done, size_t(3 * Pixels));
    StorePixels(Copy, SaturatedGroup(LoadPixels(Copy), First, Second, Third, AmountLanes));
    std::memcpy(Row + 3 * Done, Copy, size_t(3 * Pixels));
    Done += Pixels;
  }
  return Count;
}

VC_WIDE_TARGET int32_t ContrastBytes(uint8_t* Row, int32_t Count, uint16_t Magnitude, bool Negative) {
  const int32_t Blocks = Count / 32;
  const __m256i Zero = _mm256_setzero_si256(), Bias = _mm256_set1_epi8(int8_t(0x80));
  const __m256i MagnitudeLanes = _mm256_set1_epi16(int16_t(Magnitude));
  const __m256i Below = _mm256_set1_epi8(int8_t(126 ^ 0x80));
  const __m256i Flip = Negative ? _mm256_set1_epi8(-1) : Zero;
  for (int32_t K = 0; K < Blocks; ++K) {
    uint8_t* P = Row + 32 * K;
    const __m256i Value = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(P));
    const __m256i Centred = _mm256_xor_si256(Value, Bias);  // value - 128 as a signed byte
    const __m256i Distance = _mm256_abs_epi8(Centred);      // 128 stays 0x80, read unsigned
    // (distance x magnitude) shr 8 = the high half of (distance x 256) x magnitude.
    const __m256i Low =
        _mm256_mulhi_epu16(_mm256_slli_epi16(_mm256_unpacklo_epi8(Distance, Zero), 8), MagnitudeLanes);
    const __m256i High =
        _mm256_mulhi_epu16(_mm256_slli_epi16(_mm256_unpackhi_epi8(Distance, Zero), 8), MagnitudeLanes);
    const __m256i Spread = _mm256_packus_epi16(Low, High);
    const __m256i Up = _mm256_xor_si256(_mm256_cmpgt_epi8(Centred, Below), Flip);
    const __m256i Result =
        _mm256_blendv_epi8(_mm256_subs_epu8(Value, Spread), _mm256_adds_epu8(Value, Spread), Up);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(P), Result);
  }
  return Blocks * 32;
}

VC_WIDE_TARGET int32_t OffsetPixelsKeyed(uint8_t* Row, int32_t Count, int16_t Blue, int16_t Green,
                                         int16_t Red, TvcPixel Key) {
  const int32_t Groups = WholeGroups(Count);
  const __m256i First = ChannelMask(0), Second = ChannelMask(1), Third = ChannelMask(2);
  // Zero offsets in bytes 12..15 pass those bytes through.
  const __m256i Add =
      PixelPattern(uint8_t(Blue > 0 ? Blue : 0), uint8_t(Green > 0 ? Green : 0), uint8_t(Red > 0 ? Red : 0));
  const __m256i Subtract = PixelPattern(uint8_t(Blue < 0 ? -Blue : 0), uint8_t(Green < 0 ? -Green : 0),
                                        uint8_t(Red < 0 ? -Red : 0));
  const __m256i KeyLanes = PixelPattern(Key.Blue, Key.Green, Key.Red);
  __m256i Next = Groups > 0 ? LoadPixels(Row) : _mm256_setzero_si256();
  for (int32_t K = 0; K < Groups; ++K) {
    uint8_t* P = Row + 24 * K;
    const __m256i Value = Next;
    // The next group's first bytes are the last four this group stores (unchanged): read them
    // before the store, so the load never waits on a store it only partly overlaps.
    if (K + 1 < Groups) Next = LoadPixels(P + 24);
    const __m256i Moved = _mm256_subs_epu8(_mm256_adds_epu8(Value, Add), Subtract);
    StorePixels(P, _mm256_blendv_epi8(Moved, Value, KeyPixels(Value, KeyLanes, First, Second, Third)));
  }
  return Groups * 8;
}

VC_WIDE_TARGET int32_t BlendPixelsKeyed(uint8_t* Row, const uint8_t* Blend, int32_t Count, uint16_t Amount,
                                        TvcPixel Key) {
  const int32_t Groups = WholeGroups(Count);
  const __m256i First = ChannelMask(0), Second = ChannelMask(1), Third = ChannelMask(2),
                Pass = PassThroughMask();
  const __m256i KeyLanes = PixelPattern(Key.Blue, Key.Green, Key.Red);
  const __m256i Zero = _mm256_setzero_si256();
  const __m256i AmountLanes = _mm256_set1_epi16(int16_t(Amount)),
                Rest = _mm256_set1_epi16(int16_t(256 - Amount));
  __m256i Next = Groups > 0 ? LoadPixels(Row) : _mm256_setzero_si256();
  for (int32_t K = 0; K < Groups; ++K) {
    uint8_t* P = Row + 24 * K;
    const __m256i Value = Next;
    // The next group's first bytes are the last four this group stores (unchanged): read them
    // before the store, so the load never waits on a store it only partly overlaps.
    if (K + 1 < Groups) Next = LoadPixels(P + 24);
    const __m256i BlendLanes = LoadPixels(Blend + 24 * K);
    const __m256i Mixed =
        _mm256_packus_epi16(BlendHalf(_mm256_unpacklo_epi8(Value, Zero),
                                      _mm256_unpacklo_epi8(BlendLanes, Zero), AmountLanes, Rest),
                            BlendHalf(_mm256_unpackhi_epi8(Value, Zero),
                                      _mm256_unpackhi_epi8(BlendLanes, Zero), AmountLanes, Rest));
    const __m256i Keep = _mm256_or_si256(KeyPixels(BlendLanes, KeyLanes, First, Second, Third), Pass);
    StorePixels(P, _mm256_blendv_epi8(Mixed, Value, Keep));
  }
  return Groups * 8;
}

}  // namespace vcwide

#else

namespace vcwide {
int32_t GrayPixels(uint8_t*, int32_t) {
  return 0;
}
int32_t SaturationPixels(uint8_t*, int32_t, uint16_t) {
  return 0;
}
int32_t ContrastBytes(uint8_t*, int32_t, uint16_t, bool) {
  return 0;
}
int32_t OffsetPixelsKeyed(uint8_t*, int32_t, int16_t, int16_t, int16_t, TvcPixel) {
  return 0;
}
int32_t BlendPixelsKeyed(uint8_t*, const uint8_t*, int32_t, uint16_t, TvcPixel) {
  return 0;
}
}  // namespace vcwide

#endif
