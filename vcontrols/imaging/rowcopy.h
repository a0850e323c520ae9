#pragma once
// A row copied through the row-by-row effects that can ride on the copy itself: the horizontal
// flip (the row read from its end) and the byte-wise steps (lightness, invert, contrast), which
// together are one function of each byte, as a table. A frame of the live picture is read from
// the camera's memory once, cold; doing these on the way saves a pass over the copy per step.
//
// Both commute with every per-pixel step (each pixel's result depends on that pixel alone), so a
// copy may take the flip from anywhere in a chain of per-pixel steps; the table only stands for
// byte-wise steps that come first.

#include <cstdint>

namespace vcfx {

struct TvcRowCopy {
  bool Mirror = false;
  bool Table = false;
  uint8_t Bytes[256] = {};  // with Table: what each byte becomes
};

// Whether copying through a table or a mirror pays on this processor: it needs a byte
// permutation of 64-byte vectors (AVX-512 VBMI), and otherwise the copy and the steps' own
// passes are faster than a byte at a time.
bool RowCopyPays();

// Width pixels of Source into Target (which do not overlap) through Copy. Source has three bytes
// a pixel, or four (SourceBytes 4), whose last is dropped.
void CopyRowThrough(const TvcRowCopy& Copy, const uint8_t* Source, int32_t SourceBytes, uint8_t* Target,
                    int32_t Width);

// Tests: the same without the vector units.
void CopyRowThroughPlain(const TvcRowCopy& Copy, const uint8_t* Source, int32_t SourceBytes, uint8_t* Target,
                         int32_t Width);

}  // namespace vcfx
