#include "vcontrols/imaging/rowcopy.h"

#include <cstddef>
#include <cstring>

#include "vcontrols/imaging/vectorpath.h"

#if VC_HAS_WIDE_PATH
#include <immintrin.h>
#define VC_BYTE_PERMUTE_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi")))
#endif

namespace vcfx {

namespace {

#if VC_HAS_WIDE_PATH
bool HasBytePermute() {
  static const bool Has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512vbmi");
  return Has;
}

// The table in four vectors: a byte below 128 is looked up in the first two, one above in the
// last two, each pair a 128-entry permutation by the byte's low seven bits.
struct TWideTable {
  __m512i Quarters[4];
};

VC_BYTE_PERMUTE_TARGET inline __m512i LookUp(const TWideTable& Table, __m512i Value) {
  const __m512i Low = _mm512_permutex2var_epi8(Table.Quarters[0], Value, Table.Quarters[1]);
  const __m512i High = _mm512_permutex2var_epi8(Table.Quarters[2], Value, Table.Quarters[3]);
  return _mm512_mask_blend_epi8(_mm512_movepi8_mask(Value), Low, High);
}

template <bool Table>
VC_BYTE_PERMUTE_TARGET inline __m512i Through(const TWideTable& Wide, __m512i Value) {
  if constexpr (Table) return LookUp(Wide, Value);
  return Value;
}

// Sixteen pixels a step (48 bytes, or 64 of a source of four bytes a pixel), the last sixteen of
// the source first when mirrored, put in order (and their fourth bytes dropped) by one byte
// permutation; the fewer than sixteen left go one by one. A straight copy of three-byte pixels
// goes 64 bytes a step and the rest under a mask.
template <bool Table>
VC_BYTE_PERMUTE_TARGET void CopyRowWidest(const TvcRowCopy& Copy, const uint8_t* Source, int32_t SourceBytes,
                                          uint8_t* Target, int32_t Width) {
  TWideTable Wide{};
  if constexpr (Table)
    for (int Quarter = 0; Quarter < 4; ++Quarter)
      Wide.Quarters[Quarter] = _mm512_loadu_si512(Copy.Bytes + 64 * Quarter);
  if (!Copy.Mirror && SourceBytes == 3) {
    const size_t Bytes = 3 * size_t(Width);
    size_t Done = 0;
    for (; Done + 64 <= Bytes; Done += 64)
      _mm512_storeu_si512(Target + Done, Through<Table>(Wide, _mm512_loadu_si512(Source + Done)));
    if (Done < Bytes) {
      const __mmask64 Left = (__mmask64(1) << (Bytes - Done)) - 1;
      _mm512_mask_storeu_epi8(Target + Done, Left,
                              Through<Table>(Wide, _mm512_maskz_loadu_epi8(Left, Source + Done)));
    }
    return;
  }
  alignas(64) uint8_t Order[64] = {};
  for (int Byte = 0; Byte < 48; ++Byte) {
    const int Pixel = Copy.Mirror ? 15 - Byte / 3 : Byte / 3;
    Order[Byte] = uint8_t(SourceBytes * Pixel + Byte % 3);
  }
  const __m512i Arrange = _mm512_load_si512(Order);
  const __mmask64 Sixteen = (__mmask64(1) << 48) - 1;
  const __mmask64 Loaded = SourceBytes == 4 ? ~__mmask64(0) : Sixteen;
  int32_t X = 0;
  for (; X + 16 <= Width; X += 16) {
    const int32_t First = Copy.Mirror ? Width - 16 - X : X;
    const __m512i Pixels = _mm512_maskz_loadu_epi8(Loaded, Source + size_t(SourceBytes) * size_t(First));
    _mm512_mask_storeu_epi8(Target + 3 * size_t(X), Sixteen,
                            Through<Table>(Wide, _mm512_maskz_permutexvar_epi8(Sixteen, Arrange, Pixels)));
  }
  for (; X < Width; ++X) {
    const uint8_t* From = Source + size_t(SourceBytes) * size_t(Copy.Mirror ? Width - 1 - X : X);
    for (int Channel = 0; Channel < 3; ++Channel)
      Target[3 * X + Channel] = Table ? Copy.Bytes[From[Channel]] : From[Channel];
  }
}
#endif

}  // namespace

bool RowCopyPays() {
#if VC_HAS_WIDE_PATH
  return vcVectorPath() == TvcVectorPath::Widest && HasBytePermute();
#else
  return false;
#endif
}

void CopyRowThroughPlain(const TvcRowCopy& Copy, const uint8_t* Source, int32_t SourceBytes, uint8_t* Target,
                         int32_t Width) {
  for (int32_t X = 0; X < Width; ++X) {
    const uint8_t* From = Source + size_t(SourceBytes) * size_t(Copy.Mirror ? Width - 1 - X : X);
    for (int Channel = 0; Channel < 3; ++Channel)
      Target[3 * X + Channel] = Copy.Table ? Copy.Bytes[From[Channel]] : From[Channel];
  }
}

void CopyRowThrough(const TvcRowCopy& Copy, const uint8_t* Source, int32_t SourceBytes, uint8_t* Target,
                    int32_t Width) {
  if (Width <= 0) return;
  if (!Copy.Mirror && !Copy.Table && SourceBytes == 3) {
    std::memcpy(Target, Source, 3 * size_t(Width));
    return;
  }
#if VC_HAS_WIDE_PATH
  if (RowCopyPays()) {
    if (Copy.Table)
      CopyRowWidest<true>(Copy, Source, SourceBytes, Target, Width);
    else
      CopyRowWidest<false>(Copy, Source, SourceBytes, Target, Width);
    return;
  }
#endif
  CopyRowThroughPlain(Copy, Source, SourceBytes, Target, Width);
}

}  // namespace vcfx
