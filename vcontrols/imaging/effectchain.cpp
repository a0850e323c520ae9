/*
 * Implements the raster target's effect operations by handing its raster to the vcfx effect
 * functions along with the workspace's scratch buffers. vcEffectsWantWorkers decides whether a
 * chain is worth holding the pool's workers for. TvcBlendCache keeps a stretched copy of the blend
 * bitmap, together with a copy of the source pixels it was stretched from. It reuses that stretch
 * only while the sizes, the smoothing and every source byte still match. Colour steps get the
 * target's key colour through MarkKeys before any fused pass runs them.
 */
#include "vcontrols/imaging/effectchain.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/rtl/exceptions.h"
#include "vcontrols/imaging/pixeleffects.h"
#include "vcontrols/imaging/stretch.h"

const char* const SAlphaBlendDimensions =
    "In Alpha Blend, Blend Bitmap must be same dimensions as Current Bitmap";

namespace {

// Counts the bytes from the first pixel to the last pixel of the last row: full rows except the
// last, which counts only its Width * 3 bytes. For example, Width 5, Height 2 and RowSize 16 give
// 16 + 15 = 31.
size_t PixelBytes(const TvcRaster& Image) {
  return size_t(Image.RowSize) * size_t(Image.Height - 1) + size_t(Image.Width) * 3;
}

}  // namespace

// Saturation is off at -1, not 0, and the wave counts only when its ratio and both divisors are
// nonzero, the same test the chain uses.
bool vcAnyEffect(const TvcEffectSettings& Settings) {
  return Settings.GrayScale || Settings.Lightness != 0 || Settings.AlphaBlendAmount != 0 ||
         Settings.Color != clNone || Settings.TintColor != clNone || Settings.Sponge != 0 ||
         Settings.Saturation != -1 || Settings.GaussianBlur != 0 || Settings.Embossed || Settings.Inverted ||
         Settings.Contrast != 0 || Settings.Sharpen != 0 || Settings.HorizontallyFlipped ||
         Settings.VerticallyFlipped ||
         (Settings.WaveRatio != 0 && Settings.WaveXDiv != 0 && Settings.WaveYDiv != 0) ||
         Settings.RotationAngle != 0;
}

bool vcEffectsWantWorkers(const TvcEffectSettings& Settings, int32_t Width, int32_t Height,
                          const TvcBandPool& Pool) {
  if (!vcAnyEffect(Settings)) return false;
  // Any of these filtering steps always wants the workers. Otherwise only the streaming passes
  // remain, and they want the workers only when their Height rows of Width * 3 bytes would get
  // more than one thread.
  const bool Filters = Settings.Sponge != 0 || Settings.GaussianBlur != 0 || Settings.Embossed ||
                       Settings.Sharpen != 0 ||
                       (Settings.WaveRatio != 0 && Settings.WaveXDiv != 0 && Settings.WaveYDiv != 0) ||
                       Settings.RotationAngle != 0;
  return Filters || Pool.ThreadCount(Height, int64_t(Width) * 3, TvcBandPool::TWork::Streaming) > 1;
}

bool TvcBlendCache::Matches(const TvcBlendSource& Source, int32_t Width, int32_t Height,
                            TvcBandPool& Pool) const {
  const TvcRaster& Bitmap = Source.Bitmap;
  // A stored copy exists only for a source whose row size is vcRowSize of its width, so any other
  // layout never matches and is stretched again on every call.
  if (!FValid || FWidth != Width || FHeight != Height || FSmooth != Source.SmoothStretching ||
      FSourceWidth != Bitmap.Width || FSourceHeight != Bitmap.Height ||
      Bitmap.RowSize != vcRowSize(Bitmap.Width))
    return false;
  // Compared in bands on the effects' threads: the live picture compares the blend bitmap every
  // frame, and one thread took longer for it than the threads take for a per-pixel step.
  const size_t RowSize = size_t(Bitmap.RowSize), Bytes = PixelBytes(Bitmap);
  // Bands on different threads only ever set the flag. It is read after RunRanges returns, when
  // every band has run.
  std::atomic<bool> Differs{false};
  Pool.RunRanges(Bitmap.Height, Bitmap.RowSize, [&](int32_t First, int32_t End) {
    // Clamping To at Bytes stops the last band from reading the row padding after the final row.
    // With the numbers above, band [1, 2) compares bytes 16 to 31.
    const size_t From = size_t(First) * RowSize, To = std::min(size_t(End) * RowSize, Bytes);
    if (std::memcmp(FSourceCopy.data() + From, Bitmap.Pixels + From, To - From) != 0)
      Differs.store(true, std::memory_order_relaxed);
  });
  return !Differs.load(std::memory_order_relaxed);
}

TvcRaster TvcBlendCache::Stretched(const TvcBlendSource& Source, int32_t Width, int32_t Height,
                                   TvcEffectScratch& Scratch) {
  const TvcRaster& Bitmap = Source.Bitmap;
  // A same-size blend is used in place, and the cache is neither consulted nor changed.
  if (Bitmap.Width == Width && Bitmap.Height == Height) return Bitmap;
  const int32_t RowSize = vcRowSize(Width);
  if (!Matches(Source, Width, Height, Scratch.Bands())) {
    // The cache is marked invalid before the stretch, so a source that cannot be remembered leaves
    // it invalid and is stretched again next time.
    FValid = false;
    FStretched.resize(size_t(RowSize) * size_t(Height));
    const TvcRaster Target{FStretched.data(), Width, Height, RowSize};
    if (Source.SmoothStretching)
      vcfx::SmoothStretch(Bitmap, Target, Scratch);
    else
      vcfx::PlainStretch(Bitmap, Target, Scratch);
    // Only a source in the bitmap's own row layout is remembered (and so compared) as a block.
    if (Bitmap.RowSize == vcRowSize(Bitmap.Width)) {
      FSourceCopy.assign(Bitmap.Pixels, Bitmap.Pixels + PixelBytes(Bitmap));
      FSourceWidth = Bitmap.Width;
      FSourceHeight = Bitmap.Height;
      FWidth = Width;
      FHeight = Height;
      FSmooth = Source.SmoothStretching;
      FValid = true;
    }
  }
  return TvcRaster{FStretched.data(), Width, Height, RowSize};
}

void TvcBlendCache::Clear() {
  // After Clear, the next call with a blend of another size always stretches again.
  FValid = false;
  FSourceCopy = {};
  FStretched = {};
}

void TvcRasterTarget::ApplyGrayScale() {
  vcfx::ApplyGrayScale(FImage, FWorkspace.Scratch);
}

void TvcRasterTarget::ApplyLightness(int32_t Amount) {
  vcfx::ApplyLightness(FImage, Amount, FWorkspace.Scratch);
}

vcfx::TvcPixelStep TvcRasterTarget::AlphaBlendStep(const TvcBlendSource* Blend, int32_t Amount,
                                                   bool StretchAllowed) {
  // An empty blend picture makes a step that the pass skips.
  if (FImage.Empty() || !Blend || Blend->Empty()) return vcfx::AlphaBlendStep(TvcRaster{}, 0, nullptr);
  const bool SameSize = Blend->Bitmap.Width == FImage.Width && Blend->Bitmap.Height == FImage.Height;
  // The chain always passes StretchAllowed as true, so it never throws here.
  if (!SameSize && !StretchAllowed) throw EInvalidOperation(SAlphaBlendDimensions);
  const TvcRaster Scaled =
      FWorkspace.BlendCache.Stretched(*Blend, FImage.Width, FImage.Height, FWorkspace.Scratch);
  // A transparent blend bitmap leaves the picture alone wherever it has its top-left colour.
  const TvcPixel Key = ReadPixel(Scaled.Pixels);
  return vcfx::AlphaBlendStep(Scaled, Amount, Blend->Transparent ? &Key : nullptr);
}

void TvcRasterTarget::ApplyAlphaBlend(const TvcBlendSource* Blend, int32_t Amount, bool StretchAllowed) {
  const vcfx::TvcPixelStep Step = AlphaBlendStep(Blend, Amount, StretchAllowed);
  // The blend runs as a pass of a single step, through the same path as the fused steps.
  vcfx::ApplyPixelSteps(FImage, &Step, 1, FWorkspace.Scratch);
}

void TvcRasterTarget::ApplyColor(int32_t Red, int32_t Green, int32_t Blue) {
  TvcPixel Key;
  // Key is filled only when a transparent colour is set; otherwise a null key is passed and Key is
  // never read.
  if (FTransparentColor != clNone) ColorToBGR(FTransparentColor, Key);
  vcfx::ApplyColor(FImage, Red, Green, Blue, FTransparentColor != clNone ? &Key : nullptr,
                   FWorkspace.Scratch);
}

int32_t TvcRasterTarget::MarkKeys(const vcfx::TvcPixelStep* Steps, int32_t Count,
                                  vcfx::TvcPixelStep* Marked) const {
  // Count is clipped to MaximumPixelSteps, the size of the Marked arrays the callers pass, and any
  // steps beyond that are dropped.
  Count = std::min(Count, vcfx::MaximumPixelSteps);
  for (int32_t I = 0; I < Count; ++I) {
    Marked[I] = Steps[I];
    // Steps of every other kind are copied unchanged. A colour step is left unkeyed when the
    // target has no transparent colour.
    if (Marked[I].Kind == vcfx::TvcPixelStep::Color && FTransparentColor != clNone) {
      Marked[I].Keyed = true;
      ColorToBGR(FTransparentColor, Marked[I].Key);
    }
  }
  return Count;
}

void TvcRasterTarget::ApplyPixelSteps(const vcfx::TvcPixelStep* Steps, int32_t Count) {
  // The marked copy is made so that the caller's steps are never changed.
  vcfx::TvcPixelStep Marked[vcfx::MaximumPixelSteps];
  Count = MarkKeys(Steps, Count, Marked);
  vcfx::ApplyPixelSteps(FImage, Marked, Count, FWorkspace.Scratch);
}

void TvcRasterTarget::ApplyEmbossThen(const vcfx::TvcPixelStep* Steps, int32_t Count) {
  vcfx::TvcPixelStep Marked[vcfx::MaximumPixelSteps];
  Count = MarkKeys(Steps, Count, Marked);
  vcfx::ApplyEmbossThen(FImage, Marked, Count, FWorkspace.Scratch);
}

void TvcRasterTarget::ApplyTint(int32_t Red, int32_t Green, int32_t Blue) {
  vcfx::ApplyTint(FImage, Red, Green, Blue, FWorkspace.Scratch);
}

void TvcRasterTarget::ApplySponge(int32_t Amount) {
  // The sponge draws from the target's random source, which is the shared one unless the
  // constructor was given another.
  vcfx::ApplySponge(FImage, Amount, FRandom, FWorkspace.Scratch);
}

void TvcRasterTarget::ApplySaturation(int32_t Amount) {
  vcfx::ApplySaturation(FImage, Amount, FWorkspace.Scratch);
}

void TvcRasterTarget::ApplyGaussianBlur(int32_t Amount) {
  vcfx::ApplyGaussianBlur(FImage, Amount, FWorkspace.Scratch);
}

void TvcRasterTarget::ApplyEmboss() {
  vcfx::ApplyEmboss(FImage, FWorkspace.Scratch);
}

void TvcRasterTarget::ApplyInvert() {
  vcfx::ApplyInvert(FImage, FWorkspace.Scratch);
}

void TvcRasterTarget::ApplyContrast(int32_t Amount) {
  vcfx::ApplyContrast(FImage, Amount, FWorkspace.Scratch);
}

void TvcRasterTarget::ApplySharpen(int32_t Distance) {
  vcfx::ApplySharpen(FImage, Distance, FWorkspace.Scratch);
}

void TvcRasterTarget::ApplyFlip(bool Horizontal) {
  vcfx::ApplyFlip(FImage, Horizontal, FWorkspace.Scratch);
}

void TvcRasterTarget::ApplyFlips() {
  vcfx::ApplyFlips(FImage, FWorkspace.Scratch);
}

void TvcRasterTarget::ApplyGeometry(const vcfx::TvcGeometrySteps& Steps) {
  vcfx::ApplyGeometry(FImage, Steps, FWorkspace.Scratch);
}

void TvcRasterTarget::ApplyWave(bool Wrap, long double XDiv, long double YDiv, long double Ratio) {
  vcfx::ApplyWave(FImage, Wrap, XDiv, YDiv, Ratio, FWorkspace.Scratch);
}

void TvcRasterTarget::ApplyRotation(POINT Center, long double Angle) {
  vcfx::ApplyRotation(FImage, Center.x, Center.y, Angle, FWorkspace.Scratch);
}
