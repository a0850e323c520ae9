// The transfer core works row by row on 32-bit pixel values (see surface.h): it reads the
// destination row, builds the source row (sampled, converted to the destination's kind) and the
// pattern row, and runs the operation's row function over them. The common operations on true
// colour surfaces (copies, AND, OR, XOR, fills) skip the value rows and work on the bytes.

#include "platform/gdi/blt.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/surface.h"
#include "platform/gdi/vectordevice.h"

namespace gdi {

namespace {

// Gives a remainder in [0, Divisor) even for a negative Value, e.g. Mod(-3, 8): -3 % 8 is -3, plus
// 8 gives 5. Divisor must be positive.
int Mod(int Value, int Divisor) {
  int R = Value % Divisor;
  return R < 0 ? R + Divisor : R;
}

// Only 24- and 32-bit surfaces store colour channels directly as bytes, so bitwise operations can
// run on the row bytes without converting to values first.
bool IsTrueColorBytes(const TPixelSurface& Surface) {
  return Surface.BitCount == 24 || Surface.BitCount == 32;
}

// Destination index -> source coordinate along one axis.
struct TAxisMap {
  // Source coordinate sampled for each destination index, taken at the centre of the destination
  // cell.
  std::vector<int> Sample;
  // Half-open source range [SpanStart, SpanEnd) that is combined into each destination index; both
  // vectors are sized only when Build is asked to combine.
  std::vector<int> SpanStart;
  std::vector<int> SpanEnd;
  int First = 0;  // valid destination indexes [First, Last)
  int Last = 0;
  int SourceMin = 0;  // source coordinates touched [SourceMin, SourceMax)
  int SourceMax = 0;
  // True when the axis is unmirrored and the counts match, which makes each sample SourceStart +
  // index.
  bool Identity = false;

  // Sample is SourceStart + floor((2K + 1) * SourceCount / (2 * DestCount)), with 64-bit products
  // to avoid overflow. For example, DestCount 4 and SourceCount 2 give samples 0, 0, 1, 1, and
  // Mirror reverses K so the last destination index takes the first sample.
  void Build(int DestCount, int SourceStart, int SourceCount, bool Mirror, int SourceLimit, bool Combine) {
    Identity = !Mirror && DestCount == SourceCount;
    Sample.resize(size_t(DestCount));
    if (Combine) {
      SpanStart.resize(size_t(DestCount));
      SpanEnd.resize(size_t(DestCount));
    }
    // The bounds start inverted so that the min/max updates below can only narrow them; if no
    // sample falls inside the surface, they collapse to the empty range 0..0.
    First = DestCount;
    Last = 0;
    SourceMin = SourceLimit;
    SourceMax = 0;
    for (int I = 0; I < DestCount; ++I) {
      int K = Mirror ? DestCount - 1 - I : I;
      int S = SourceStart + int((int64_t(2 * int64_t(K) + 1) * SourceCount) / (2 * int64_t(DestCount)));
      Sample[size_t(I)] = S;
      int S0 = S, S1 = S + 1;
      if (Combine) {
        // Only a shrinking axis combines; an enlarging one keeps its single sample.
        if (SourceCount > DestCount) {
          // On a shrinking axis the span covers the source cells under this destination cell, e.g.
          // DestCount 2 and SourceCount 5 give spans [0,2) and [2,5).
          S0 = SourceStart + int(int64_t(K) * SourceCount / DestCount);
          S1 = SourceStart + int(int64_t(K + 1) * SourceCount / DestCount);
        }
        // Keeps at least one source cell per span before the span is clamped to the surface.
        if (S1 <= S0) S1 = S0 + 1;
        S0 = std::max(S0, 0);
        S1 = std::min(S1, SourceLimit);
        SpanStart[size_t(I)] = S0;
        SpanEnd[size_t(I)] = S1;
      }
      // Only samples inside the surface widen the valid destination range. The source range also
      // takes in the combine span, so buffers indexed from SourceMin cover every cell that is
      // read.
      if (S >= 0 && S < SourceLimit) {
        First = std::min(First, I);
        Last = std::max(Last, I + 1);
        SourceMin = std::min(SourceMin, std::min(S, S0));
        SourceMax = std::max(SourceMax, std::max(S + 1, S1));
      }
    }
    if (Last <= First) First = Last = 0;
  }
};

// Converts source pixel values (in place) to the destination's kind; see blt.h for the rules.
void ConvertSource(const TPixelSurface& Source, const TPixelSurface& Dest, uint32_t* Values, int Count,
                   uint32_t TextRgb, uint32_t BkRgb, uint32_t SourceBkRgb) {
  // A true-colour destination takes plain colours; the text and background colours are passed to
  // ValuesToColors for the conversion.
  if (!IsIndexed(Dest)) {
    ValuesToColors(Source, Values, Count, TextRgb, BkRgb);
    return;
  }
  // Indexed values of equal depth stay as they are when both tables match by pointer or by
  // content. At 1 bit the tables are never compared.
  if (IsIndexed(Source) && Source.BitCount == Dest.BitCount) {
    bool SameTable = Dest.BitCount == 1 || Source.ColorTable == Dest.ColorTable ||
                     (Source.ColorTable && Dest.ColorTable && Source.ColorCount == Dest.ColorCount &&
                      std::equal(Source.ColorTable, Source.ColorTable + Source.ColorCount, Dest.ColorTable));
    if (SameTable) return;
  }
  ValuesToColors(Source, Values, Count, TextRgb, BkRgb);
  // For a 1-bit destination, pixels whose colour equals the source context's background become 1
  // and all others become 0.
  if (Dest.BitCount == 1) {
    for (int I = 0; I < Count; ++I) Values[I] = Values[I] == SourceBkRgb ? 1 : 0;
    return;
  }
  for (int I = 0; I < Count; ++I) Values[I] = ColorToValue(Dest, Values[I]);
}

struct TTransferMaps {
  TAxisMap Columns;
  TAxisMap Rows;
};

// One set of axis maps per thread, so their vectors are reused across transfers; Transfer rebuilds
// both maps before reading them.
TTransferMaps& Maps() {
  thread_local TTransferMaps Instance;
  return Instance;
}

// A private copy of a source rectangle, for transfers within one surface whose rectangles
// overlap.
struct TSourceCopy {
  std::vector<uint8_t> Bytes;
  TPixelSurface Surface;
};

// Rows of the copy are padded to a multiple of 4 bytes, e.g. Width 3 at 24 bits gives (72 + 31) /
// 32 * 4 = 12 bytes. The copy keeps every other format field of From, such as the colour table,
// and is filled row by row through scratch slot 0 before the caller takes that slot for its own
// rows.
void CopySurfaceArea(const TPixelSurface& From, const RECT& Area, TSourceCopy& Copy) {
  int Width = Area.right - Area.left, Height = Area.bottom - Area.top;
  size_t RowBytes = ((size_t(Width) * From.BitCount + 31) / 32) * 4;
  Copy.Bytes.assign(RowBytes * size_t(Height), 0);
  Copy.Surface = From;
  Copy.Surface.Width = Width;
  Copy.Surface.Height = Height;
  Copy.Surface.Top = Copy.Bytes.data();
  Copy.Surface.Stride = ptrdiff_t(RowBytes);
  uint32_t* Values = ScratchRow(0, size_t(Width));
  for (int Y = 0; Y < Height; ++Y) {
    ReadRow(From, Area.left, Area.top + Y, Width, Values);
    WriteRow(Copy.Surface, 0, Y, Width, Values);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------

bool TPattern::Init(TDC& DC, const TBrushObject* Brush) {
  // Returns false for a missing or null brush; callers then paint nothing.
  if (!Brush || Brush->IsNull()) return false;
  const TDCState& State = DC.State();
  POINT Origin = DC.Origin();
  // The pattern origin is kept in surface coordinates: the DC origin plus the brush origin.
  FOriginX = Origin.x + State.BrushOrg.x;
  FOriginY = Origin.y + State.BrushOrg.y;
  FValues.clear();
  FMask.clear();
  // A solid style, or a pattern that is empty or has no size, becomes a single value.
  if (Brush->Style == BS_SOLID || Brush->Pattern.empty() || Brush->PatternWidth <= 0 ||
      Brush->PatternHeight <= 0) {
    FSolid = true;
    FSolidValue = DC.ColorToPixel(Brush->FollowsDCColor ? State.DCBrushColor : Brush->Color);
    return true;
  }
  FSolid = false;
  FWidth = Brush->PatternWidth;
  FHeight = Brush->PatternHeight;
  FValues.resize(Brush->Pattern.size());
  if (Brush->Monochrome) {
    uint32_t Zero, One;
    // In a hatch, set cells take the brush colour and clear cells take the background colour.
    // Under TRANSPARENT mode the pattern bits are also kept as a mask, so only set cells are
    // written.
    if (Brush->Style == BS_HATCHED) {
      One = DC.ColorToPixel(Brush->Color);
      Zero = DC.ColorToPixel(State.BkColor);
      if (State.BkMode == TRANSPARENT) {
        FMask.resize(Brush->Pattern.size());
        for (size_t I = 0; I < Brush->Pattern.size(); ++I) FMask[I] = uint8_t(Brush->Pattern[I]);
      }
    } else {
      // Other monochrome patterns map 0 to the text colour and 1 to the background colour.
      Zero = DC.ColorToPixel(State.TextColor);
      One = DC.ColorToPixel(State.BkColor);
    }
    for (size_t I = 0; I < Brush->Pattern.size(); ++I) FValues[I] = Brush->Pattern[I] ? One : Zero;
  } else {
    // Colour patterns are converted once into destination values.
    for (size_t I = 0; I < Brush->Pattern.size(); ++I)
      FValues[I] = ColorToValue(DC.Surface(), Brush->Pattern[I]);
  }
  return true;
}

// Tiles the pattern from its origin. For example, with FWidth 8, FOriginX 3 and X 1, the first
// column is Mod(-2, 8) = 6, then the index wraps to 0 after 7. Mask is written only when the
// pattern has a mask, and must then hold Count bytes.
void TPattern::Row(int X, int Y, int Count, uint32_t* Values, uint8_t* Mask) const {
  if (FSolid) {
    std::fill(Values, Values + Count, FSolidValue);
    return;
  }
  int Py = Mod(Y - FOriginY, FHeight);
  const uint32_t* Row = FValues.data() + size_t(Py) * size_t(FWidth);
  const uint8_t* MaskRow = FMask.empty() ? nullptr : FMask.data() + size_t(Py) * size_t(FWidth);
  int Px = Mod(X - FOriginX, FWidth);
  for (int I = 0; I < Count; ++I) {
    Values[I] = Row[Px];
    if (MaskRow) Mask[I] = MaskRow[Px];
    if (++Px == FWidth) Px = 0;
  }
}

// ---------------------------------------------------------------------------------------------

namespace {

// Fast row operations for true-colour surfaces of one format (24 or 32 bits).
bool FastNoSourceRow(uint8_t Index, const TPixelSurface& Surface, int X, int Y, int Count,
                     const TPattern* Pattern) {
  // Surfaces that are not byte-based only get the all-zero and all-ones fills and a solid pattern
  // copy; a false return sends the row down the general path.
  if (!IsTrueColorBytes(Surface)) {
    if (Index == 0x00 || Index == 0xFF) {
      FillRow(Surface, X, Y, Count, Index ? 0xFFFFFFFF : 0);
      return true;
    }
    if (Index == 0xF0 && Pattern && Pattern->IsSolid()) {
      FillRow(Surface, X, Y, Count, Pattern->SolidValue());
      return true;
    }
    return false;
  }
  // True-colour rows are changed in place as bytes, starting at pixel X of row Y.
  int BytesPerPixel = Surface.BitCount / 8;
  uint8_t* P = Surface.Row(Y) + size_t(X) * BytesPerPixel;
  size_t Bytes = size_t(Count) * BytesPerPixel;
  switch (Index) {
    case 0x00:
      std::memset(P, 0, Bytes);
      return true;
    case 0xFF:
      std::memset(P, 0xFF, Bytes);
      return true;
    // 0x55 inverts the destination, so every byte is complemented.
    case 0x55:
      for (size_t I = 0; I < Bytes; ++I) P[I] = uint8_t(~P[I]);
      return true;
    case 0xF0:
      // A masked pattern needs a choice per pixel, so it is left to the general path.
      if (!Pattern || !Pattern->IsSolid() || Pattern->HasMask()) return false;
      FillRow(Surface, X, Y, Count, Pattern->SolidValue());
      return true;
    case 0x5A:
      if (!Pattern || !Pattern->IsSolid() || Pattern->HasMask()) return false;
      // On 32-bit pixels the whole solid value, top byte included, is XORed in; on 24-bit pixels
      // only its three low bytes are, in B, G, R byte order.
      if (BytesPerPixel == 4) {
        auto* Q = reinterpret_cast<uint32_t*>(P);
        uint32_t V = Pattern->SolidValue();
        for (int I = 0; I < Count; ++I) Q[I] ^= V;
      } else {
        uint32_t V = Pattern->SolidValue();
        uint8_t B = uint8_t(V), G = uint8_t(V >> 8), R = uint8_t(V >> 16);
        for (int I = 0; I < Count; ++I, P += 3) {
          P[0] ^= B;
          P[1] ^= G;
          P[2] ^= R;
        }
      }
      return true;
    default:
      return false;
  }
}

// Byte-wise D := D op S over whole 64-bit words first (the compiler keeps these in registers
// and vectorises them), then the tail.
template <class TOperation>
void CombineBytes(uint8_t* D, const uint8_t* S, size_t Count, TOperation Operation) {
  // The operations are bitwise, so 8-byte words give the same result as single bytes; memcpy
  // avoids alignment demands. For example, Count 30 runs three words (24 bytes) and then 6 single
  // bytes.
  size_t I = 0;
  for (; I + 8 <= Count; I += 8) {
    uint64_t DestWord, SourceWord;
    std::memcpy(&DestWord, D + I, 8);
    std::memcpy(&SourceWord, S + I, 8);
    DestWord = Operation(DestWord, SourceWord);
    std::memcpy(D + I, &DestWord, 8);
  }
  for (; I < Count; ++I) D[I] = uint8_t(Operation(uint64_t(D[I]), uint64_t(S[I])));
}

bool FastSourceRow(uint8_t Index, const TPixelSurface& Dest, int X, int Y, int Count,
                   const TPixelSurface& Source, int SourceX, int SourceY) {
  // Both surfaces must be byte-based; a false return leaves the row to the general path.
  if (!IsTrueColorBytes(Dest) || !IsTrueColorBytes(Source)) return false;
  uint8_t* D = Dest.Row(Y) + size_t(X) * (Dest.BitCount / 8);
  const uint8_t* S = Source.Row(SourceY) + size_t(SourceX) * (Source.BitCount / 8);
  if (Dest.BitCount == Source.BitCount) {
    size_t Bytes = size_t(Count) * (Dest.BitCount / 8);
    switch (Index) {
      case 0xCC:
        // memmove tolerates overlapping source and destination bytes within one surface.
        std::memmove(D, S, Bytes);
        return true;
      case 0x88:
        CombineBytes(D, S, Bytes, [](uint64_t A, uint64_t B) { return A & B; });
        return true;
      case 0xEE:
        CombineBytes(D, S, Bytes, [](uint64_t A, uint64_t B) { return A | B; });
        return true;
      case 0x66:
        CombineBytes(D, S, Bytes, [](uint64_t A, uint64_t B) { return A ^ B; });
        return true;
      case 0x22:  // DSna, the mask step of masked drawing
        CombineBytes(D, S, Bytes, [](uint64_t A, uint64_t B) { return A & ~B; });
        return true;
      default:
        return false;
    }
  }
  // Across 24 and 32 bits, only a plain copy is handled, by widening or packing each pixel.
  if (Index != 0xCC) return false;
  if (Dest.BitCount == 32) {
    ExpandPixels24To32(S, D, Count);
  } else {
    PackPixels32To24(S, D, Count);
  }
  return true;
}

// SRCCOPY with a column map between true-colour surfaces (the stretch of the live video).
// Line holds the source row converted to 32-bit values when the source has 24 bits.
bool FastStretchCopyRow(const TPixelSurface& Dest, int X, int Y, int Count, const TPixelSurface& Source,
                        int SourceY, const int* Columns, uint32_t* Line, int LineStart, int LineCount) {
  // Columns holds an absolute source x for each destination pixel.
  if (!IsTrueColorBytes(Dest) || !IsTrueColorBytes(Source)) return false;
  uint8_t* D = Dest.Row(Y) + size_t(X) * (Dest.BitCount / 8);
  const uint8_t* S = Source.Row(SourceY);
  if (Dest.BitCount == 24 && Source.BitCount == 24) {
    for (int I = 0; I < Count; ++I, D += 3) {
      const uint8_t* P = S + size_t(Columns[I]) * 3;
      D[0] = P[0];
      D[1] = P[1];
      D[2] = P[2];
    }
    return true;
  }
  const uint32_t* Values;
  if (Source.BitCount == 32) {
    // A 32-bit source row is indexed in place, so the offset is reset to 0 to match the absolute
    // columns.
    Values = reinterpret_cast<const uint32_t*>(S);
    LineStart = 0;
  } else {
    // A 24-bit source row is unpacked only over the touched span [LineStart, LineStart +
    // LineCount) into Line, which is then indexed by column minus LineStart.
    const uint8_t* P = S + size_t(LineStart) * 3;
    for (int I = 0; I < LineCount; ++I, P += 3)
      Line[I] = uint32_t(P[0]) | (uint32_t(P[1]) << 8) | (uint32_t(P[2]) << 16);
    Values = Line;
  }
  if (Dest.BitCount == 32) {
    uint32_t* D32 = reinterpret_cast<uint32_t*>(D);
    // Unpacked 24-bit values carry no top byte; a 32-bit source keeps all four bytes.
    uint32_t Keep = Source.BitCount == 32 ? 0xFFFFFFFF : 0x00FFFFFF;
    for (int I = 0; I < Count; ++I) D32[I] = Values[Columns[I] - LineStart] & Keep;
  } else {
    for (int I = 0; I < Count; ++I, D += 3) {
      uint32_t V = Values[Columns[I] - LineStart];
      D[0] = uint8_t(V);
      D[1] = uint8_t(V >> 8);
      D[2] = uint8_t(V >> 16);
    }
  }
  return true;
}

}  // namespace

bool Transfer(TDC& Dest, int X, int Y, int Width, int Height, const TBltSource* Source, DWORD Rop,
              const TBrushObject* Brush, const COLORREF* TransparentKey) {
  const TPixelSurface& DestSurface = Dest.Surface();
  uint8_t Index = RopIndex(Rop);
  // A transparency key makes the transfer read the source even for an operation that does not.
  bool UsesSource = RopUsesSource(Index) || TransparentKey;
  bool UsesPattern = RopUsesPattern(Index);
  bool UsesDest = RopUsesDestination(Index);
  // A missing source fails, while an invalid destination or an empty size succeeds with nothing
  // drawn.
  if (UsesSource && (!Source || !Source->Surface.IsValid())) return false;
  if (!DestSurface.IsValid() || Width == 0 || Height == 0) return true;

  bool MirrorX = false, MirrorY = false;
  // A negative size is normalised and flips the mirror flag, e.g. X 10 and Width -4 become X 6,
  // Width 4, mirrored.
  if (Width < 0) {
    X += Width;
    Width = -Width;
    MirrorX = !MirrorX;
  }
  if (Height < 0) {
    Y += Height;
    Height = -Height;
    MirrorY = !MirrorY;
  }
  POINT Origin = Dest.Origin();
  // Bounds is the destination rectangle in surface coordinates.
  RECT Bounds{X + Origin.x, Y + Origin.y, X + Origin.x + Width, Y + Origin.y + Height};

  TPattern Pattern;
  if (UsesPattern) {
    // Without an explicit brush, the brush selected in the DC is used.
    const TBrushObject* BrushObject = Brush ? Brush : GdiGetBrush(Dest.State().Brush);
    // A null brush paints nothing, whatever the operation.
    if (!Pattern.Init(Dest, BrushObject)) return true;
  }

  const TDCState& State = Dest.State();
  // Resolved text and background colours drive the conversion of monochrome sources.
  uint32_t TextRgb = ColorRefToRgb(Dest.ResolveColor(State.TextColor));
  uint32_t BkRgb = ColorRefToRgb(Dest.ResolveColor(State.BkColor));
  TRopRow RowFunction = RopRowFunction(Index);
  const TRegion& Clip = Dest.Clip();

  // Without a source, each clipped row is built from the destination and pattern only; D also
  // fills the unused source argument of the row function.
  if (!UsesSource) {
    int Count = Width;
    uint32_t* D = ScratchRow(0, size_t(Count));
    uint32_t* P = ScratchRow(2, size_t(Count));
    uint8_t* Mask = reinterpret_cast<uint8_t*>(ScratchRow(5, size_t(Count)));
    ForEachClipRect(Clip, Bounds, [&](const RECT& R) {
      int N = R.right - R.left;
      for (int PixelY = R.top; PixelY < R.bottom; ++PixelY) {
        if (!Pattern.HasMask() && FastNoSourceRow(Index, DestSurface, R.left, PixelY, N, &Pattern)) continue;
        if (UsesDest) ReadRow(DestSurface, R.left, PixelY, N, D);
        if (UsesPattern) Pattern.Row(R.left, PixelY, N, P, Mask);
        RowFunction(D, D, P, N);
        if (Pattern.HasMask())
          WriteRowMasked(DestSurface, R.left, PixelY, N, D, Mask);
        else
          WriteRow(DestSurface, R.left, PixelY, N, D);
      }
    });
    return true;
  }

  // Source side: normalise, then map destination columns and rows to source ones.
  TBltSource SourceCopy = *Source;
  if (SourceCopy.Width < 0) {
    SourceCopy.X += SourceCopy.Width;
    SourceCopy.Width = -SourceCopy.Width;
    MirrorX = !MirrorX;
  }
  if (SourceCopy.Height < 0) {
    SourceCopy.Y += SourceCopy.Height;
    SourceCopy.Height = -SourceCopy.Height;
    MirrorY = !MirrorY;
  }
  if (SourceCopy.Width == 0 || SourceCopy.Height == 0) return true;

  TSourceCopy Copy;
  // Equal Top pointers mean source and destination are the same surface.
  if (SourceCopy.Surface.Top == DestSurface.Top) {
    // The source rectangle is first clipped to its surface; if nothing of it is left, nothing is
    // drawn.
    RECT SourceArea{std::max(SourceCopy.X, 0), std::max(SourceCopy.Y, 0),
                    std::min(SourceCopy.X + SourceCopy.Width, SourceCopy.Surface.Width),
                    std::min(SourceCopy.Y + SourceCopy.Height, SourceCopy.Surface.Height)};
    if (SourceArea.right <= SourceArea.left || SourceArea.bottom <= SourceArea.top) return true;
    bool Overlap = SourceArea.left < Bounds.right && Bounds.left < SourceArea.right &&
                   SourceArea.top < Bounds.bottom && Bounds.top < SourceArea.bottom;
    // When the clipped source meets the destination bounds, it is copied first, so that rows
    // written early do not change pixels read later. The source offsets are then made relative to
    // the copy.
    if (Overlap) {
      CopySurfaceArea(SourceCopy.Surface, SourceArea, Copy);
      SourceCopy.Surface = Copy.Surface;
      SourceCopy.X -= SourceArea.left;
      SourceCopy.Y -= SourceArea.top;
    }
  }
  const TPixelSurface& SourceSurface = SourceCopy.Surface;

  int Mode = State.StretchBltMode;
  bool Shrinking = SourceCopy.Width > Width || SourceCopy.Height > Height;
  // With a shrink and no key, the BLACKONWHITE and WHITEONBLACK modes merge every source pixel in
  // a span by AND or by OR; other modes only sample.
  bool Combine = Shrinking && !TransparentKey && (Mode == BLACKONWHITE || Mode == WHITEONBLACK);
  bool CombineAnd = Mode == BLACKONWHITE;
  TTransferMaps& TransferMaps = Maps();
  TransferMaps.Columns.Build(Width, SourceCopy.X, SourceCopy.Width, MirrorX, SourceSurface.Width, Combine);
  TransferMaps.Rows.Build(Height, SourceCopy.Y, SourceCopy.Height, MirrorY, SourceSurface.Height, Combine);
  const TAxisMap& Columns = TransferMaps.Columns;
  const TAxisMap& Rows = TransferMaps.Rows;
  // If no destination pixel samples inside the source surface, nothing is drawn.
  if (Columns.Last <= Columns.First || Rows.Last <= Rows.First) return true;
  // The destination is trimmed to the indexes whose samples lie in the source.
  RECT Valid{Bounds.left + Columns.First, Bounds.top + Rows.First, Bounds.left + Columns.Last,
             Bounds.top + Rows.Last};
  bool Identity = Columns.Identity && Rows.Identity && !Combine;

  // The source context's background decides which pixels become 1 when the destination has 1 bit.
  uint32_t SourceBkRgb = ColorRefToRgb(Source->BkColor & 0xFFFFFF);
  uint32_t KeyRgb = TransparentKey ? ColorRefToRgb(*TransparentKey & 0xFFFFFF) : 0;
  // Line, Colors and CombineRow cover only the touched source columns and are indexed by source x
  // minus SourceMin.
  int SourceSpan = Columns.SourceMax - Columns.SourceMin;
  // Each row buffer takes its own scratch slot number, so the buffers used together in one row are
  // kept apart.
  uint32_t* D = ScratchRow(0, size_t(Width));
  uint32_t* S = ScratchRow(1, size_t(Width));
  uint32_t* P = ScratchRow(2, size_t(Width));
  uint32_t* Line = ScratchRow(3, size_t(std::max(SourceSpan, 1)));
  uint32_t* Colors = ScratchRow(4, size_t(std::max(SourceSpan, 1)));
  uint8_t* Mask = reinterpret_cast<uint8_t*>(ScratchRow(5, size_t(Width)));
  uint8_t* PatternMask = reinterpret_cast<uint8_t*>(ScratchRow(6, size_t(Width)));
  bool NeedColors = TransparentKey != nullptr;

  // Reads source row SourceY over the touched columns into `line` (destination kind) and, for
  // keyed transfers, `colors` (plain colours).
  auto LoadSourceLine = [&](int SourceY, uint32_t* Into, uint32_t* ColorsInto) {
    ReadRow(SourceSurface, Columns.SourceMin, SourceY, SourceSpan, Into);
    if (ColorsInto) {
      std::memcpy(ColorsInto, Into, size_t(SourceSpan) * 4);
      ValuesToColors(SourceSurface, ColorsInto, SourceSpan, TextRgb, BkRgb);
    }
    ConvertSource(SourceSurface, DestSurface, Into, SourceSpan, TextRgb, BkRgb, SourceBkRgb);
  };
  // Row of source currently held in Line, so vertical enlarging reloads only when the sample row
  // changes.
  int LoadedRow = INT32_MIN;
  uint32_t* CombineRow = Combine ? ScratchRow(7, size_t(std::max(SourceSpan, 1))) : nullptr;

  // A scaled or mirrored plain copy with no key and no combining can go straight from bytes to
  // bytes.
  bool StretchCopy = !Combine && !TransparentKey && Index == 0xCC && !Identity;
  int BytesPerPixel = DestSurface.BitCount / 8;
  ForEachClipRect(Clip, Valid, [&](const RECT& R) {
    int N = R.right - R.left;
    int I0 = R.left - Bounds.left;
    for (int PixelY = R.top; PixelY < R.bottom; ++PixelY) {
      int J = PixelY - Bounds.top;
      int SampleY = Rows.Sample[size_t(J)];
      // The one-to-one fast path reads source row SampleY from the source x of the rectangle's
      // first pixel.
      if (Identity && !TransparentKey && !Pattern.HasMask() &&
          FastSourceRow(Index, DestSurface, R.left, PixelY, N, SourceSurface, Columns.Sample[size_t(I0)],
                        SampleY))
        continue;
      if (StretchCopy && IsTrueColorBytes(DestSurface) && IsTrueColorBytes(SourceSurface)) {
        // Enlarging repeats source rows: copy the row just made instead of sampling again.
        if (PixelY > R.top && Rows.Sample[size_t(J - 1)] == SampleY) {
          std::memcpy(DestSurface.Row(PixelY) + size_t(R.left) * BytesPerPixel,
                      DestSurface.Row(PixelY - 1) + size_t(R.left) * BytesPerPixel,
                      size_t(N) * BytesPerPixel);
          continue;
        }
        // The result is not checked, because the condition above already ensures that both
        // surfaces are byte-based.
        FastStretchCopyRow(DestSurface, R.left, PixelY, N, SourceSurface, SampleY,
                           &Columns.Sample[size_t(I0)], Line, Columns.SourceMin, SourceSpan);
        continue;
      }
      // Build the source row.
      if (Combine) {
        // Source rows Y0 to Y1 are merged into Line, then each pixel merges its column span. For
        // example, BLACKONWHITE shrinking 4 rows to 2 ANDs rows 0 and 1 into destination row 0.
        // The merge runs on converted destination values.
        int Y0 = Rows.SpanStart[size_t(J)], Y1 = Rows.SpanEnd[size_t(J)];
        LoadSourceLine(Y0, Line, nullptr);
        for (int Yy = Y0 + 1; Yy < Y1; ++Yy) {
          LoadSourceLine(Yy, CombineRow, nullptr);
          if (CombineAnd)
            for (int K = 0; K < SourceSpan; ++K) Line[K] &= CombineRow[K];
          else
            for (int K = 0; K < SourceSpan; ++K) Line[K] |= CombineRow[K];
        }
        // Line now holds a merged row, so the single-row cache is invalidated.
        LoadedRow = INT32_MIN;
        for (int K = 0; K < N; ++K) {
          int C0 = Columns.SpanStart[size_t(I0 + K)] - Columns.SourceMin;
          int C1 = Columns.SpanEnd[size_t(I0 + K)] - Columns.SourceMin;
          uint32_t V = Line[C0];
          for (int C = C0 + 1; C < C1; ++C) V = CombineAnd ? (V & Line[C]) : (V | Line[C]);
          S[K] = V;
        }
      } else {
        if (SampleY != LoadedRow) {
          LoadSourceLine(SampleY, Line, NeedColors ? Colors : nullptr);
          LoadedRow = SampleY;
        }
        const int* Sample = &Columns.Sample[size_t(I0)];
        for (int K = 0; K < N; ++K) S[K] = Line[Sample[K] - Columns.SourceMin];
        // Mask is 1 where the source colour differs from the key, meaning the pixel is drawn.
        if (TransparentKey)
          for (int K = 0; K < N; ++K) Mask[K] = Colors[Sample[K] - Columns.SourceMin] != KeyRgb;
      }
      if (UsesDest) ReadRow(DestSurface, R.left, PixelY, N, D);
      if (UsesPattern) {
        Pattern.Row(R.left, PixelY, N, P, PatternMask);
        // With both a key and a masked pattern, a pixel is written only where both allow it.
        if (Pattern.HasMask()) {
          if (TransparentKey)
            for (int K = 0; K < N; ++K) Mask[K] = Mask[K] && PatternMask[K];
          else
            std::memcpy(Mask, PatternMask, size_t(N));
        }
      }
      RowFunction(D, S, P, N);
      if (TransparentKey || Pattern.HasMask())
        WriteRowMasked(DestSurface, R.left, PixelY, N, D, Mask);
      else
        WriteRow(DestSurface, R.left, PixelY, N, D);
    }
  });
  return true;
}

// Wraps the rectangle in a region and fills it through FillSurfaceRegion.
void FillSurfaceRect(TDC& Dest, const RECT& Area, const TBrushObject* Brush, uint8_t Index) {
  TRegion AreaRegion(Area);
  FillSurfaceRegion(Dest, AreaRegion, Brush, Index);
}

void FillSurfaceRegion(TDC& Dest, const TRegion& Area, const TBrushObject* Brush, uint8_t Index) {
  if (TVectorDevice* Device = Dest.VectorDevice()) {
    // A page has no pixels to mix with: it takes a solid brush's colour (shapes, wide lines and
    // frames all come here as regions); hatches and patterns do not print.
    RECT Limit{};
    // Only solid brushes are filled on a vector device, and only when the DC yields a limit
    // rectangle; Index has no effect on this path.
    if (!Brush || !Brush->IsSolid() || Area.IsEmpty() || !Dest.VectorClip(nullptr, Limit)) return;
    const COLORREF Color =
        Dest.ResolveColor(Brush->FollowsDCColor ? Dest.State().DCBrushColor : Brush->Color);
    ForEachClipRect(Area, Area.Bounds(), [&](const RECT& R) { Device->FillRect(R, Color, &Limit); });
    return;
  }
  const TPixelSurface& DestSurface = Dest.Surface();
  // On pixels, the area is intersected with the clip first, and the bounds of the result size the
  // row buffers.
  if (!DestSurface.IsValid() || Area.IsEmpty()) return;
  TPattern Pattern;
  bool UsesPattern = RopUsesPattern(Index);
  if (UsesPattern && !Pattern.Init(Dest, Brush)) return;
  TRegion AreaRegion(Area);
  AreaRegion.Intersect(Dest.Clip());
  if (AreaRegion.IsEmpty()) return;
  TRopRow RowFunction = RopRowFunction(Index);
  bool UsesDest = RopUsesDestination(Index);
  RECT Bounds = AreaRegion.Bounds();
  int Width = Bounds.right - Bounds.left;
  uint32_t* D = ScratchRow(0, size_t(Width));
  uint32_t* P = ScratchRow(2, size_t(Width));
  uint8_t* Mask = reinterpret_cast<uint8_t*>(ScratchRow(5, size_t(Width)));
  ForEachClipRect(AreaRegion, Bounds, [&](const RECT& R) {
    int N = R.right - R.left;
    for (int Y = R.top; Y < R.bottom; ++Y) {
      // The pattern is passed only when the operation uses it, so operations without a pattern
      // never read one.
      if (!Pattern.HasMask() &&
          FastNoSourceRow(Index, DestSurface, R.left, Y, N, UsesPattern ? &Pattern : nullptr))
        continue;
      if (UsesDest) ReadRow(DestSurface, R.left, Y, N, D);
      if (UsesPattern) Pattern.Row(R.left, Y, N, P, Mask);
      RowFunction(D, D, P, N);
      if (Pattern.HasMask())
        WriteRowMasked(DestSurface, R.left, Y, N, D, Mask);
      else
        WriteRow(DestSurface, R.left, Y, N, D);
    }
  });
}

}  // namespace gdi

// ---------------------------------------------------------------------------------------------

using namespace gdi;

// Both corners are mapped to surface coordinates, so a flipping mapping can produce a negative
// width or height, which Transfer then mirrors.
static bool MakeSource(HDC Source, int XSrc, int YSrc, int SrcWidth, int SrcHeight, TBltSource& Result) {
  TDC* Context = GdiGetDC(Source);
  if (!Context) return false;
  POINT TopLeft = Context->LogicalToSurface(POINT{XSrc, YSrc});
  POINT BottomRight = Context->LogicalToSurface(POINT{XSrc + SrcWidth, YSrc + SrcHeight});
  Result.Surface = Context->Surface();
  Result.X = TopLeft.x;
  Result.Y = TopLeft.y;
  Result.Width = BottomRight.x - TopLeft.x;
  Result.Height = BottomRight.y - TopLeft.y;
  // The background colour of the source context is passed along for conversions to 1 bit.
  Result.BkColor = Context->ResolveColor(Context->State().BkColor);
  return true;
}

// The result reuses RECT fields: right and bottom hold width and height, which may be negative.
static bool DeviceRect(TDC& DC, int X, int Y, int Width, int Height, RECT& Result) {
  POINT A = DC.LogicalToDevice(POINT{X, Y});
  POINT B = DC.LogicalToDevice(POINT{X + Width, Y + Height});
  Result = RECT{A.x, A.y, B.x - A.x, B.y - A.y};  // left, top, width, height
  return true;
}

// A source context is looked up only when the operation reads one; with no brush passed, Transfer
// uses the DC's brush.
BOOL StretchBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Source, int XSrc, int YSrc, int SrcWidth,
                int SrcHeight, DWORD Rop) {
  TDC* Context = GdiGetDC(Dest);
  if (!Context) return FALSE;
  RECT R;
  DeviceRect(*Context, X, Y, Width, Height, R);
  TBltSource BltSource;
  bool NeedsSource = RopUsesSource(RopIndex(Rop));
  if (NeedsSource && !MakeSource(Source, XSrc, YSrc, SrcWidth, SrcHeight, BltSource)) return FALSE;
  return Transfer(*Context, R.left, R.top, R.right, R.bottom, NeedsSource ? &BltSource : nullptr, Rop)
             ? TRUE
             : FALSE;
}

// A copy at the same size: the source rectangle is the destination's logical size.
BOOL BitBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Source, int XSrc, int YSrc, DWORD Rop) {
  // Passes the destination size again as the source size, so the copy is unscaled.
  return StretchBlt(Dest, X, Y, Width, Height, Source, XSrc, YSrc, Width, Height, Rop);
}

BOOL PatBlt(HDC Dest, int X, int Y, int Width, int Height, DWORD Rop) {
  TDC* Context = GdiGetDC(Dest);
  // Operations that read a source are rejected, since no source is given.
  if (!Context || RopUsesSource(RopIndex(Rop))) return FALSE;
  RECT R;
  DeviceRect(*Context, X, Y, Width, Height, R);
  return Transfer(*Context, R.left, R.top, R.right, R.bottom, nullptr, Rop) ? TRUE : FALSE;
}

BOOL TransparentBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Source, int XSrc, int YSrc,
                    int SrcWidth, int SrcHeight, UINT TransparentColor) {
  TDC* Context = GdiGetDC(Dest);
  // Negative sizes are rejected, so a keyed transfer never mirrors.
  if (!Context || Width < 0 || Height < 0 || SrcWidth < 0 || SrcHeight < 0) return FALSE;
  RECT R;
  DeviceRect(*Context, X, Y, Width, Height, R);
  TBltSource BltSource;
  if (!MakeSource(Source, XSrc, YSrc, SrcWidth, SrcHeight, BltSource)) return FALSE;
  COLORREF Key = TransparentColor & 0xFFFFFF;
  // A keyed transfer never combines, so pixels are only sampled and then masked against the key.
  return Transfer(*Context, R.left, R.top, R.right, R.bottom, &BltSource, SRCCOPY, nullptr, &Key) ? TRUE
                                                                                                  : FALSE;
}

BOOL AlphaBlend(HDC Dest, int X, int Y, int Width, int Height, HDC Source, int XSrc, int YSrc, int SrcWidth,
                int SrcHeight, BLENDFUNCTION Blend) {
  TDC* Context = GdiGetDC(Dest);
  TDC* SourceDC = GdiGetDC(Source);
  // Only AC_SRC_OVER is accepted, and the source must have a positive size.
  if (!Context || !SourceDC || Width < 0 || Height < 0 || SrcWidth <= 0 || SrcHeight <= 0 ||
      Blend.BlendOp != AC_SRC_OVER)
    return FALSE;
  const TPixelSurface& DestSurface = Context->Surface();
  const TPixelSurface& SourceSurface = SourceDC->Surface();
  // An invalid surface returns success without drawing.
  if (!DestSurface.IsValid() || !SourceSurface.IsValid()) return TRUE;
  RECT R;
  DeviceRect(*Context, X, Y, Width, Height, R);
  POINT Origin = Context->Origin();
  RECT Bounds{R.left + Origin.x, R.top + Origin.y, R.left + Origin.x + R.right, R.top + Origin.y + R.bottom};
  POINT SourceTopLeft = SourceDC->LogicalToSurface(POINT{XSrc, YSrc});
  // The source rectangle must lie inside the source surface.
  if (SourceTopLeft.x < 0 || SourceTopLeft.y < 0 || SourceTopLeft.x + SrcWidth > SourceSurface.Width ||
      SourceTopLeft.y + SrcHeight > SourceSurface.Height)
    return FALSE;
  // Local maps with centre sampling and no combining.
  TAxisMap Columns, Rows;
  Columns.Build(R.right, SourceTopLeft.x, SrcWidth, false, SourceSurface.Width, false);
  Rows.Build(R.bottom, SourceTopLeft.y, SrcHeight, false, SourceSurface.Height, false);
  // Per-pixel alpha applies only to a 32-bit source with AC_SRC_ALPHA set.
  bool PerPixel = (Blend.AlphaFormat & AC_SRC_ALPHA) && SourceSurface.BitCount == 32;
  uint32_t Constant = Blend.SourceConstantAlpha;
  std::vector<uint32_t> SourceRow(size_t(SourceSurface.Width)), D, RawRow(size_t(SourceSurface.Width));
  ForEachClipRect(Context->Clip(), Bounds, [&](const RECT& Rect) {
    int N = Rect.right - Rect.left;
    D.resize(size_t(N));
    for (int PixelY = Rect.top; PixelY < Rect.bottom; ++PixelY) {
      int Sy = Rows.Sample[size_t(PixelY - Bounds.top)];
      // The full source row is read for every destination row. RawRow keeps the raw values for the
      // alpha byte, while SourceRow is turned into colours, using black and white for the text and
      // background colours.
      ReadRow(SourceSurface, 0, Sy, SourceSurface.Width, RawRow.data());
      std::copy(RawRow.begin(), RawRow.end(), SourceRow.begin());
      ValuesToColors(SourceSurface, SourceRow.data(), SourceSurface.Width, 0x000000, 0xFFFFFF);
      ReadRow(DestSurface, Rect.left, PixelY, N, D.data());
      // Indexed destination values become colours for mixing, and are mapped back after.
      if (IsIndexed(DestSurface)) ValuesToColors(DestSurface, D.data(), N, 0x000000, 0xFFFFFF);
      for (int K = 0; K < N; ++K) {
        int Sx = Columns.Sample[size_t(Rect.left - Bounds.left + K)];
        uint32_t Sv = SourceRow[size_t(Sx)], Dv = D[size_t(K)];
        // The source alpha is scaled by the constant, e.g. alpha 128 with constant 255 gives 128.
        uint32_t Alpha = PerPixel ? (RawRow[size_t(Sx)] >> 24) * Constant / 255 : Constant;
        // The destination's top byte is kept unchanged.
        uint32_t Out = Dv & 0xFF000000;
        for (int Shift = 0; Shift <= 16; Shift += 8) {
          uint32_t Sc = (Sv >> Shift) & 0xFF, Dc8 = (Dv >> Shift) & 0xFF;
          // Per pixel, the source channel is scaled by the constant only, e.g. Sc 100, Dc8 200,
          // Alpha 128, constant 255 gives 100 + 25400 / 255 = 199. With a constant alpha the
          // result is rounded: (12800 + 25400 + 127) / 255 = 150. Each channel is clamped to 255.
          uint32_t V = PerPixel ? (Sc * Constant / 255 + Dc8 * (255 - Alpha) / 255)
                                : (Sc * Alpha + Dc8 * (255 - Alpha) + 127) / 255;
          Out |= std::min<uint32_t>(V, 255) << Shift;
        }
        // An indexed destination takes the nearest value for the mixed colour.
        D[size_t(K)] = IsIndexed(DestSurface) ? ColorToValue(DestSurface, Out & 0xFFFFFF) : Out;
      }
      WriteRow(DestSurface, Rect.left, PixelY, N, D.data());
    }
  });
  return TRUE;
}
