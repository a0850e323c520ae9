#pragma once
// The pixel effects of the bitmap graphic, on a raster view. Every effect rewrites the pixels in
// place (wave and rotation through a scratch image) and leaves pad bytes alone; none fires a
// change notification, the caller repaints. Each does nothing on an empty raster.
//
// Every effect takes the scratch of the bitmap it works on: its buffers, and the worker threads
// among which it cuts the image into bands where rows (or groups of rows) do not depend on each
// other. The result does not depend on the number of threads.
//
// The arithmetic of each effect is fixed to the byte because the pictures of the program look
// the way they do through it: the neighbourhood filters (blur, sharpen, sponge) work in place in
// raster order, so a neighbour above or to the left has already been replaced when it is read;
// divisions truncate toward zero where the rules say div and floor where they say shr; rotation
// rounds halves to even. The implementations here are built for the per-frame path (row
// pointers, table or vector arithmetic, hoisted edge clamps, no allocation once the scratch
// buffers have grown); the tests hold a literal implementation of the same rules and compare
// the two byte for byte.

#include <cstdint>

#include "vcontrols/imaging/effectscratch.h"
#include "vcontrols/imaging/random.h"
#include "vcontrols/imaging/raster.h"

namespace vcfx {

// The per-pixel effects as values, so that several that follow each other in the chain can run
// in one pass: each row goes through every step in turn while it is in the cache, and one job's
// bands stay on their threads from the first step to the last. Every row is the same function of
// itself whichever way the steps run, so the bytes are those of the steps one after another.
struct TvcPixelStep {
  enum TKind : uint8_t { GrayScale, Lightness, AlphaBlend, Color, Tint, Saturation, Invert, Contrast };
  TKind Kind = GrayScale;
  // Lightness, alpha blend, saturation and contrast.
  int32_t Amount = 0;
  // Colour and tint: the offsets added to each channel, already limited to -255 ... 255.
  int16_t Blue = 0, Green = 0, Red = 0;
  // Colour: pixels of the key colour are left alone. Alpha blend: pixels whose blend pixel has
  // the key colour are left alone.
  bool Keyed = false;
  TvcPixel Key{};
  // Alpha blend: the blend picture, at the image's size (a step whose blend has another size is
  // skipped). Its rows are read, never written, so it must not be the image itself.
  TvcRaster Blend{};
};
// The chain has eight per-pixel steps.
inline constexpr int32_t MaximumPixelSteps = 8;

TvcPixelStep GrayScaleStep();
TvcPixelStep LightnessStep(int32_t Amount);
TvcPixelStep AlphaBlendStep(const TvcRaster& Blend, int32_t Amount, const TvcPixel* Key);
TvcPixelStep ColorStep(int32_t Red, int32_t Green, int32_t Blue, const TvcPixel* Key);
TvcPixelStep TintStep(int32_t Red, int32_t Green, int32_t Blue);
TvcPixelStep SaturationStep(int32_t Amount);
TvcPixelStep InvertStep();
TvcPixelStep ContrastStep(int32_t Amount);
// Runs Count (at most MaximumPixelSteps) steps in one pass over the picture, in their order.
void ApplyPixelSteps(const TvcRaster& Image, const TvcPixelStep* Steps, int32_t Count,
                     TvcEffectScratch& Scratch);
// The same over rows First ... End - 1 only, on the calling thread (for an effect's band).
void ApplyPixelStepsToRows(const TvcRaster& Image, int32_t First, int32_t End, const TvcPixelStep* Steps,
                           int32_t Count);

// gray = blue div 3 + green div 3 + red div 3 into all three channels.
void ApplyGrayScale(const TvcRaster& Image, TvcEffectScratch& Scratch);
// Toward white (Amount > 0) or black (Amount < 0) by Amount / 256 of the distance.
void ApplyLightness(const TvcRaster& Image, int32_t Amount, TvcEffectScratch& Scratch);
// Blend and Image have the same size. Each channel moves by floor(Amount x (b - c) / 256)
// toward the blend pixel, except where the blend pixel equals Key (when given).
void ApplyAlphaBlend(const TvcRaster& Image, const TvcRaster& Blend, int32_t Amount, const TvcPixel* Key,
                     TvcEffectScratch& Scratch);
// Adds Red - 192, Green - 192, Blue - 192 (clamped) to every pixel that is not Key.
void ApplyColor(const TvcRaster& Image, int32_t Red, int32_t Green, int32_t Blue, const TvcPixel* Key,
                TvcEffectScratch& Scratch);
// Adds the offsets (clamped) to every pixel.
void ApplyTint(const TvcRaster& Image, int32_t Red, int32_t Green, int32_t Blue, TvcEffectScratch& Scratch);
// Every pixel, in raster order, takes the value of a pixel displaced at random by up to the
// amount in each direction.
void ApplySponge(const TvcRaster& Image, int32_t Amount, TvcRandom& Random, TvcEffectScratch& Scratch);
// Tests: the sponge on threads cuts its word stream into bands of Chunks chunks of 2048 words
// instead of the usual sixteen, so that a small picture spans many bands and the rarer ways a
// band can end come often. 0 restores the usual size; returns the previous count.
int32_t SetSpongeBandChunks(int32_t Chunks);
// Tests: the room kept in front of each band's slot for the displacements of the chain the band
// is entered on, in displacements (0: none, so that bands whose entered chain has more pixels
// than the first chain before they meet take the other way). Less than 0 restores the usual
// room; returns the previous one.
int32_t SetSpongeSlotRoom(int32_t Codes);
// Tests: the sponge's moves alone. Every pixel of Image, in raster order, takes the value of the
// pixel at its displacement in Codes (one a pixel: dx in the low 16 bits, dy in the high, each
// within -Reach ... Reach), clamped to the picture; a source already moved gives its new value.
void MoveSpongePixels(const TvcRaster& Image, int32_t Reach, const uint32_t* Codes);
// 256 leaves the image as it is, 0 makes it grey, more makes colours stronger.
void ApplySaturation(const TvcRaster& Image, int32_t Amount, TvcEffectScratch& Scratch);
// Blur passes of distance Amount, Amount - 1, ..., 1.
void ApplyGaussianBlur(const TvcRaster& Image, int32_t Amount, TvcEffectScratch& Scratch);
// Each pixel, in raster order, becomes the truncated mean of its four diagonal neighbours at
// the distance (edges clamped).
void ApplyBlurPass(const TvcRaster& Image, int32_t Distance, TvcEffectScratch& Scratch);
void ApplyEmboss(const TvcRaster& Image, TvcEffectScratch& Scratch);
// The emboss and then Count per-pixel steps (as ApplyPixelSteps), in one walk: each band of rows
// goes through the steps as soon as it is embossed, while it is in its thread's cache.
void ApplyEmbossThen(const TvcRaster& Image, const TvcPixelStep* Steps, int32_t Count,
                     TvcEffectScratch& Scratch);
void ApplyInvert(const TvcRaster& Image, TvcEffectScratch& Scratch);
void ApplyContrast(const TvcRaster& Image, int32_t Amount, TvcEffectScratch& Scratch);
void ApplySharpen(const TvcRaster& Image, int32_t Distance, TvcEffectScratch& Scratch);
void ApplyFlip(const TvcRaster& Image, bool Horizontal, TvcEffectScratch& Scratch);
// Both flips in one pass: the same bytes as the horizontal flip and then the vertical one.
void ApplyFlips(const TvcRaster& Image, TvcEffectScratch& Scratch);
void ApplyWave(const TvcRaster& Image, bool Wrap, long double XDiv, long double YDiv, long double Ratio,
               TvcEffectScratch& Scratch);
// A negative centre coordinate means the middle of the image on that axis.
void ApplyRotation(const TvcRaster& Image, int32_t CenterX, int32_t CenterY, long double Angle,
                   TvcEffectScratch& Scratch);

// The flips, the wave and the rotation as the chain runs them, one after the other and each only
// when asked (Wave as ApplyWave's arguments, Rotation as ApplyRotation's). The bytes are those of
// the steps one by one, with one walk of the picture fewer: the flips are made while the picture
// is copied for the wave, or for the rotation when there is no wave.
struct TvcGeometrySteps {
  bool HorizontalFlip = false;
  bool VerticalFlip = false;
  bool Wave = false;
  bool WaveWrap = false;
  long double WaveXDiv = 0, WaveYDiv = 0, WaveRatio = 0;
  bool Rotation = false;
  int32_t CenterX = -1, CenterY = -1;
  long double Angle = 0;
};
void ApplyGeometry(const TvcRaster& Image, const TvcGeometrySteps& Steps, TvcEffectScratch& Scratch);

// Key-coloured pixels black, all others white.
void MakeMask(const TvcRaster& Image, const TvcPixel& Key);
void ReplaceColor(const TvcRaster& Image, const TvcPixel& OldPixel, const TvcPixel& NewPixel);

// The rows and columns shifts of the wave and the sine and cosine of the rotation, shared by
// both implementations so that the only floating-point work happens in one place.
int32_t WaveShift(long double Ratio, int32_t Index, long double Divisor);
void RotationSineCosine(long double Angle, double& Sine, double& Cosine);

}  // namespace vcfx
