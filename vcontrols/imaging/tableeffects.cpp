// The per-channel effects: grey scale, lightness, contrast, invert, tint, colour, saturation and
// the alpha blend. Each is a fixed function of a pixel (and of the blend pixel), so rows are
// independent: each row is one loop the compiler vectorises, and the rows are cut into bands
// for the worker threads. Steps that follow each other in the chain can run in one pass, each
// row through every step in turn (ApplyPixelSteps). Where a rule is given as a table of 256
// entries, the loop computes the same entry arithmetically in 16-bit lanes for the amounts where
// that is exact, and falls back to the table elsewhere.

#include <cstring>

#include "vcontrols/imaging/pixeleffects.h"
#include "vcontrols/imaging/vectorpath.h"
#include "vcontrols/imaging/widekernels.h"

namespace vcfx {

namespace {

// v div 3 for v = 0 ... 255 without a division: v x 171 / 512 exceeds v / 3 by less than the
// gap to the next multiple of 3. Written as the high half of v x 21888 (171 x 128), which the
// vector units compute in one instruction.
VC_KERNEL uint16_t Third(uint16_t Value) {
  return uint16_t((uint32_t(Value) * 21888u) >> 16);
}

VC_KERNEL void TableBytes(uint8_t* P, int32_t Count, const uint8_t* Table) {
  for (int32_t I = 0; I < Count; ++I) P[I] = Table[P[I]];
}

// --- kernels over one row ----------------------------------------------------------------------
// Each takes a row pointer and a count of pixels or bytes, so that the hand-written wide forms
// can do a prefix and these the rest.

VC_KERNEL void GrayPixels(uint8_t* __restrict P, int32_t Count) {
  for (int32_t X = 0; X < Count; ++X) {
    const uint8_t Gray = uint8_t(Third(P[3 * X]) + Third(P[3 * X + 1]) + Third(P[3 * X + 2]));
    P[3 * X] = Gray;
    P[3 * X + 1] = Gray;
    P[3 * X + 2] = Gray;
  }
}

// 0 < Amount < 256: i + ((255 - i) x Amount) shr 8 never passes 255.
VC_KERNEL void LightenBytes(uint8_t* __restrict P, int32_t Count, uint16_t Amount) {
  for (int32_t I = 0; I < Count; ++I) {
    const uint16_t Value = P[I];
    P[I] = uint8_t(Value + (uint16_t(uint16_t(255 - Value) * Amount) >> 8));
  }
}

// 0 < Amount < 256 (the magnitude of a negative lightness): i - (i x Amount) shr 8 stays >= 0.
VC_KERNEL void DarkenBytes(uint8_t* __restrict P, int32_t Count, uint16_t Amount) {
  for (int32_t I = 0; I < Count; ++I) {
    const uint16_t Value = P[I];
    P[I] = uint8_t(Value - (uint16_t(Value * Amount) >> 8));
  }
}

// |Amount| < 512: the spread (|128 - i| x |Amount|) shr 8 is at most 255; it has the sign of
// Amount (truncated toward zero), and values 127 and up move by +spread, values below by -spread.
VC_KERNEL void ContrastBytes(uint8_t* __restrict P, int32_t Count, uint16_t Magnitude, bool Negative) {
  for (int32_t I = 0; I < Count; ++I) {
    const int32_t Value = P[I];
    const int32_t Spread = ((Value >= 128 ? Value - 128 : 128 - Value) * Magnitude) >> 8;
    const bool Up = (Value >= 127) != Negative;
    P[I] = ClampByte(Up ? Value + Spread : Value - Spread);
  }
}

VC_KERNEL void InvertBytes(uint8_t* __restrict P, int32_t Count) {
  for (int32_t I = 0; I < Count; ++I) P[I] = uint8_t(~P[I]);
}

VC_KERNEL uint8_t AddClamped(uint8_t Value, int16_t Offset) {
  int16_t Sum = int16_t(Value + Offset);
  Sum = Sum < 0 ? 0 : Sum > 255 ? 255 : Sum;
  return uint8_t(Sum);
}

// Offsets are limited to -255 ... 255 first, which changes no clamped result.
VC_KERNEL void OffsetPixels(uint8_t* __restrict P, int32_t Count, int16_t Blue, int16_t Green, int16_t Red) {
  for (int32_t X = 0; X < Count; ++X) {
    P[3 * X] = AddClamped(P[3 * X], Blue);
    P[3 * X + 1] = AddClamped(P[3 * X + 1], Green);
    P[3 * X + 2] = AddClamped(P[3 * X + 2], Red);
  }
}

VC_KERNEL void OffsetPixelsKeyed(uint8_t* __restrict P, int32_t Count, int16_t Blue, int16_t Green,
                                 int16_t Red, TvcPixel Key) {
  for (int32_t X = 0; X < Count; ++X) {
    if (SamePixel(P + 3 * X, Key)) continue;
    P[3 * X] = AddClamped(P[3 * X], Blue);
    P[3 * X + 1] = AddClamped(P[3 * X + 1], Green);
    P[3 * X + 2] = AddClamped(P[3 * X + 2], Red);
  }
}

// The scale (i x Amount) shr 8 for 0 <= Amount < 32640 stays below 32512, so differences of two
// scales plus a grey level fit 16 bits.
VC_KERNEL void SaturationPixels(uint8_t* __restrict P, int32_t Count, uint16_t Amount) {
  for (int32_t X = 0; X < Count; ++X) {
    const int32_t B = P[3 * X], G = P[3 * X + 1], R = P[3 * X + 2];
    const int32_t Gray = Third(uint16_t(B)) + Third(uint16_t(G)) + Third(uint16_t(R));
    const int32_t Base = Gray - ((Gray * Amount) >> 8);
    P[3 * X] = ClampByte(Base + ((B * Amount) >> 8));
    P[3 * X + 1] = ClampByte(Base + ((G * Amount) >> 8));
    P[3 * X + 2] = ClampByte(Base + ((R * Amount) >> 8));
  }
}

// c + floor(a (b - c) / 256) = (c (256 - a) + b a) shr 8, whose sum stays below 65536 for
// 0 <= a <= 255.
VC_KERNEL uint8_t Blend(uint16_t Value, uint16_t Other, uint16_t Amount) {
  return uint8_t(uint16_t(Value * uint16_t(256 - Amount) + Other * Amount) >> 8);
}

VC_KERNEL void BlendBytes(uint8_t* __restrict P, const uint8_t* __restrict B, int32_t Count,
                          uint16_t Amount) {
  for (int32_t I = 0; I < Count; ++I) P[I] = Blend(P[I], B[I], Amount);
}

VC_KERNEL void BlendPixelsKeyed(uint8_t* __restrict P, const uint8_t* __restrict S, int32_t Count,
                                uint16_t Amount, TvcPixel Key) {
  for (int32_t X = 0; X < Count; ++X) {
    if (SamePixel(S + 3 * X, Key)) continue;
    for (int C = 0; C < 3; ++C) P[3 * X + C] = Blend(P[3 * X + C], S[3 * X + C], Amount);
  }
}

// The byte kernels the compiler vectorises by itself, compiled once more for the wide path.
VC_WIDE_TARGET __attribute__((noinline)) void LightenBytesWide(uint8_t* P, int32_t Count, uint16_t Amount) {
  LightenBytes(P, Count, Amount);
}
VC_WIDE_TARGET __attribute__((noinline)) void DarkenBytesWide(uint8_t* P, int32_t Count, uint16_t Amount) {
  DarkenBytes(P, Count, Amount);
}
VC_WIDE_TARGET __attribute__((noinline)) void InvertBytesWide(uint8_t* P, int32_t Count) {
  InvertBytes(P, Count);
}
VC_WIDE_TARGET __attribute__((noinline)) void OffsetPixelsWide(uint8_t* P, int32_t Count, int16_t Blue,
                                                               int16_t Green, int16_t Red) {
  OffsetPixels(P, Count, Blue, Green, Red);
}
VC_WIDE_TARGET __attribute__((noinline)) void BlendBytesWide(uint8_t* P, const uint8_t* B, int32_t Count,
                                                             uint16_t Amount) {
  BlendBytes(P, B, Count, Amount);
}

int64_t RowBytes(const TvcRaster& Image) {
  return int64_t(Image.Width) * 3;
}

int16_t OffsetLimit(int32_t Offset) {
  return int16_t(ClampInt(Offset, -255, 255));
}

// A step made ready for a pass: the tables of the amounts the 16-bit arithmetic does not cover.
struct TReadyStep {
  TvcPixelStep Step;
  bool Table = false;
  union {
    uint8_t Bytes[256];        // contrast
    int16_t Scale[256];        // saturation
    int32_t Differences[511];  // alpha blend: what each difference b - c adds, from -255 on
  };
};

// False for a step that changes nothing.
bool Ready(const TvcPixelStep& Step, TReadyStep& Into) {
  Into.Step = Step;
  Into.Table = false;
  const int32_t Amount = Step.Amount;
  switch (Step.Kind) {
    case TvcPixelStep::Lightness:
      return Amount != 0;
    case TvcPixelStep::AlphaBlend:
      if (Amount == 0 || Step.Blend.Empty()) return false;
      if (Amount > 0 && Amount <= 255) return true;
      // An amount outside a byte: the difference table with byte arithmetic, as the rule states it.
      Into.Table = true;
      for (int32_t D = -255; D <= 255; ++D) Into.Differences[D + 255] = int32_t((int64_t(Amount) * D) >> 8);
      return true;
    case TvcPixelStep::Contrast:
      if (Amount == 0) return false;
      if (Amount > -512 && Amount < 512) return true;
      Into.Table = true;
      for (int64_t I = 0; I < 256; ++I) {
        const int64_t Spread = ((I < 128 ? 128 - I : I - 128) * Amount) / 256;
        Into.Bytes[I] = ClampByte(int32_t(I <= 126 ? I - Spread : I + Spread));
      }
      return true;
    case TvcPixelStep::Saturation:
      if (Amount >= 0 && Amount < 32640) return true;
      // Negative amounts and amounts far past the offered range: the 16-bit scale table as the
      // rule states it.
      Into.Table = true;
      for (int32_t I = 0; I < 256; ++I) Into.Scale[I] = int16_t((int64_t(I) * Amount) >> 8);
      return true;
    default:
      return true;
  }
}

// Row is row Y of the picture (the alpha blend reads the same row of its blend picture).
void RunStep(const TReadyStep& Ready, uint8_t* Row, int32_t Y, int32_t Width, bool Wide) {
  const TvcPixelStep& Step = Ready.Step;
  const int32_t Count = Width * 3;
  switch (Step.Kind) {
    case TvcPixelStep::AlphaBlend: {
      const uint8_t* BlendRow = Step.Blend.Row(Y);
      if (Ready.Table) {
        uint8_t* P = Row;
        const uint8_t* B = BlendRow;
        for (int32_t X = 0; X < Width; ++X, P += 3, B += 3) {
          if (Step.Keyed && SamePixel(B, Step.Key)) continue;
          for (int C = 0; C < 3; ++C) P[C] = uint8_t(P[C] + Ready.Differences[B[C] - P[C] + 255]);
        }
      } else if (Step.Keyed) {
        const uint16_t Amount = uint16_t(Step.Amount);
        const int32_t Done = Wide ? vcwide::BlendPixelsKeyed(Row, BlendRow, Width, Amount, Step.Key) : 0;
        BlendPixelsKeyed(Row + 3 * Done, BlendRow + 3 * Done, Width - Done, Amount, Step.Key);
      } else {
        Wide ? BlendBytesWide(Row, BlendRow, Count, uint16_t(Step.Amount))
             : BlendBytes(Row, BlendRow, Count, uint16_t(Step.Amount));
      }
      break;
    }
    case TvcPixelStep::GrayScale: {
      const int32_t Done = Wide ? vcwide::GrayPixels(Row, Width) : 0;
      GrayPixels(Row + 3 * Done, Width - Done);
      break;
    }
    case TvcPixelStep::Lightness: {
      if (Step.Amount >= 256 || Step.Amount <= -256) {
        std::memset(Row, Step.Amount > 0 ? 255 : 0, size_t(Count));
        break;
      }
      const uint16_t Magnitude = uint16_t(Step.Amount > 0 ? Step.Amount : -Step.Amount);
      if (Step.Amount > 0)
        Wide ? LightenBytesWide(Row, Count, Magnitude) : LightenBytes(Row, Count, Magnitude);
      else
        Wide ? DarkenBytesWide(Row, Count, Magnitude) : DarkenBytes(Row, Count, Magnitude);
      break;
    }
    case TvcPixelStep::Color:
    case TvcPixelStep::Tint:
      if (Step.Keyed) {
        const int32_t Done =
            Wide ? vcwide::OffsetPixelsKeyed(Row, Width, Step.Blue, Step.Green, Step.Red, Step.Key) : 0;
        OffsetPixelsKeyed(Row + 3 * Done, Width - Done, Step.Blue, Step.Green, Step.Red, Step.Key);
      } else {
        Wide ? OffsetPixelsWide(Row, Width, Step.Blue, Step.Green, Step.Red)
             : OffsetPixels(Row, Width, Step.Blue, Step.Green, Step.Red);
      }
      break;
    case TvcPixelStep::Saturation: {
      if (!Ready.Table) {
        const int32_t Done = Wide ? vcwide::SaturationPixels(Row, Width, uint16_t(Step.Amount)) : 0;
        SaturationPixels(Row + 3 * Done, Width - Done, uint16_t(Step.Amount));
        break;
      }
      uint8_t* P = Row;
      for (int32_t X = 0; X < Width; ++X, P += 3) {
        const int32_t Gray = P[0] / 3 + P[1] / 3 + P[2] / 3;
        for (int C = 0; C < 3; ++C) P[C] = ClampByte(Gray + Ready.Scale[P[C]] - Ready.Scale[Gray]);
      }
      break;
    }
    case TvcPixelStep::Invert:
      Wide ? InvertBytesWide(Row, Count) : InvertBytes(Row, Count);
      break;
    case TvcPixelStep::Contrast: {
      if (Ready.Table) {
        TableBytes(Row, Count, Ready.Bytes);
        break;
      }
      const uint16_t Magnitude = uint16_t(Step.Amount < 0 ? -Step.Amount : Step.Amount);
      const int32_t Done = Wide ? vcwide::ContrastBytes(Row, Count, Magnitude, Step.Amount < 0) : 0;
      ContrastBytes(Row + Done, Count - Done, Magnitude, Step.Amount < 0);
      break;
    }
  }
}

}  // namespace

TvcPixelStep GrayScaleStep() {
  return TvcPixelStep{TvcPixelStep::GrayScale};
}

TvcPixelStep LightnessStep(int32_t Amount) {
  TvcPixelStep Step{TvcPixelStep::Lightness};
  Step.Amount = Amount;
  return Step;
}

TvcPixelStep AlphaBlendStep(const TvcRaster& Blend, int32_t Amount, const TvcPixel* Key) {
  TvcPixelStep Step{TvcPixelStep::AlphaBlend};
  Step.Blend = Blend;
  Step.Amount = Amount;
  if (Key) {
    Step.Keyed = true;
    Step.Key = *Key;
  }
  return Step;
}

TvcPixelStep ColorStep(int32_t Red, int32_t Green, int32_t Blue, const TvcPixel* Key) {
  TvcPixelStep Step{TvcPixelStep::Color};
  // Limit each offset before taking 192 off, so that no sum can leave 32 bits.
  Step.Blue = OffsetLimit(ClampInt(Blue, -1024, 1024) - 192);
  Step.Green = OffsetLimit(ClampInt(Green, -1024, 1024) - 192);
  Step.Red = OffsetLimit(ClampInt(Red, -1024, 1024) - 192);
  if (Key) {
    Step.Keyed = true;
    Step.Key = *Key;
  }
  return Step;
}

TvcPixelStep TintStep(int32_t Red, int32_t Green, int32_t Blue) {
  TvcPixelStep Step{TvcPixelStep::Tint};
  Step.Blue = OffsetLimit(Blue);
  Step.Green = OffsetLimit(Green);
  Step.Red = OffsetLimit(Red);
  return Step;
}

TvcPixelStep SaturationStep(int32_t Amount) {
  TvcPixelStep Step{TvcPixelStep::Saturation};
  Step.Amount = Amount;
  return Step;
}

TvcPixelStep InvertStep() {
  return TvcPixelStep{TvcPixelStep::Invert};
}

TvcPixelStep ContrastStep(int32_t Amount) {
  TvcPixelStep Step{TvcPixelStep::Contrast};
  Step.Amount = Amount;
  return Step;
}

namespace {

// Makes the steps that change something ready into Prepared; answers how many, and in Rows what
// a row costs in rows' bytes.
int32_t PrepareSteps(const TvcRaster& Image, const TvcPixelStep* Steps, int32_t Count, TReadyStep* Prepared,
                     int32_t& Rows) {
  int32_t Used = 0;
  Rows = 0;
  for (int32_t I = 0; I < Count && Used < MaximumPixelSteps; ++I) {
    const TvcPixelStep& Step = Steps[I];
    if (Step.Kind == TvcPixelStep::AlphaBlend &&
        (Step.Blend.Width != Image.Width || Step.Blend.Height != Image.Height))
      continue;
    if (!Ready(Step, Prepared[Used])) continue;
    // A row costs about one row's bytes per step, and the blend reads a second row: the threads
    // are chosen by that.
    Rows += Step.Kind == TvcPixelStep::AlphaBlend ? 2 : 1;
    ++Used;
  }
  return Used;
}

}  // namespace

void ApplyPixelStepsToRows(const TvcRaster& Image, int32_t First, int32_t End, const TvcPixelStep* Steps,
                           int32_t Count) {
  if (Image.Empty() || First >= End) return;
  TReadyStep Prepared[MaximumPixelSteps];
  int32_t Rows = 0;
  const int32_t Used = PrepareSteps(Image, Steps, Count, Prepared, Rows);
  const bool Wide = vcUseWidePath();
  for (int32_t Y = First; Y < End; ++Y)
    for (int32_t K = 0; K < Used; ++K) RunStep(Prepared[K], Image.Row(Y), Y, Image.Width, Wide);
}

void ApplyPixelSteps(const TvcRaster& Image, const TvcPixelStep* Steps, int32_t Count,
                     TvcEffectScratch& Scratch) {
  if (Image.Empty()) return;
  TReadyStep Prepared[MaximumPixelSteps];
  int32_t Rows = 0;
  const int32_t Used = PrepareSteps(Image, Steps, Count, Prepared, Rows);
  if (Used == 0) return;
  const bool Wide = vcUseWidePath();
  Scratch.Bands().RunStreamingRanges(Image.Height, RowBytes(Image) * Rows, [&](int32_t First, int32_t End) {
    for (int32_t Y = First; Y < End; ++Y)
      for (int32_t K = 0; K < Used; ++K) RunStep(Prepared[K], Image.Row(Y), Y, Image.Width, Wide);
  });
}

namespace {

void ApplyOne(const TvcRaster& Image, const TvcPixelStep& Step, TvcEffectScratch& Scratch) {
  ApplyPixelSteps(Image, &Step, 1, Scratch);
}

}  // namespace

void ApplyGrayScale(const TvcRaster& Image, TvcEffectScratch& Scratch) {
  ApplyOne(Image, GrayScaleStep(), Scratch);
}

void ApplyLightness(const TvcRaster& Image, int32_t Amount, TvcEffectScratch& Scratch) {
  ApplyOne(Image, LightnessStep(Amount), Scratch);
}

void ApplyContrast(const TvcRaster& Image, int32_t Amount, TvcEffectScratch& Scratch) {
  ApplyOne(Image, ContrastStep(Amount), Scratch);
}

void ApplyInvert(const TvcRaster& Image, TvcEffectScratch& Scratch) {
  ApplyOne(Image, InvertStep(), Scratch);
}

void ApplyTint(const TvcRaster& Image, int32_t Red, int32_t Green, int32_t Blue, TvcEffectScratch& Scratch) {
  ApplyOne(Image, TintStep(Red, Green, Blue), Scratch);
}

void ApplyColor(const TvcRaster& Image, int32_t Red, int32_t Green, int32_t Blue, const TvcPixel* Key,
                TvcEffectScratch& Scratch) {
  ApplyOne(Image, ColorStep(Red, Green, Blue, Key), Scratch);
}

void ApplySaturation(const TvcRaster& Image, int32_t Amount, TvcEffectScratch& Scratch) {
  ApplyOne(Image, SaturationStep(Amount), Scratch);
}

void ApplyAlphaBlend(const TvcRaster& Image, const TvcRaster& Blend, int32_t Amount, const TvcPixel* Key,
                     TvcEffectScratch& Scratch) {
  ApplyOne(Image, AlphaBlendStep(Blend, Amount, Key), Scratch);
}

void MakeMask(const TvcRaster& Image, const TvcPixel& Key) {
  for (int32_t Y = 0; Y < Image.Height; ++Y) {
    uint8_t* P = Image.Row(Y);
    for (int32_t X = 0; X < Image.Width; ++X, P += 3) {
      const uint8_t Value = SamePixel(P, Key) ? 0 : 255;
      P[0] = P[1] = P[2] = Value;
    }
  }
}

void ReplaceColor(const TvcRaster& Image, const TvcPixel& OldPixel, const TvcPixel& NewPixel) {
  for (int32_t Y = 0; Y < Image.Height; ++Y) {
    uint8_t* P = Image.Row(Y);
    for (int32_t X = 0; X < Image.Width; ++X, P += 3)
      if (SamePixel(P, OldPixel)) {
        P[0] = NewPixel.Blue;
        P[1] = NewPixel.Green;
        P[2] = NewPixel.Red;
      }
  }
}

}  // namespace vcfx
