#pragma once
// The effect chain of the image control's pipeline: which effects run, in which fixed order,
// with which arguments. The order is part of what the user sees (grey scale before colour, so
// the colour tints the grey picture; invert before contrast; both flips before wave and
// rotation), so it is written down once, here, as a template over the target: the bitmap graphic
// runs it on itself, and TvcRasterTarget runs it on a bare raster for tests and benchmarks.

#include <cstdint>
#include <vector>

#include "platform/gdi/colors.h"
#include "platform/rtl/wintypes.h"
#include "vcontrols/imaging/effectscratch.h"
#include "vcontrols/imaging/pixeleffects.h"
#include "vcontrols/imaging/random.h"
#include "vcontrols/imaging/raster.h"

// The settings the chain reads; the image control's options object holds them. Every field's
// default is its "off" value.
struct TvcEffectSettings {
  bool GrayScale = false;
  int32_t Lightness = 0;
  int32_t AlphaBlendAmount = 0;
  TColor Color = clNone;
  TColor TintColor = clNone;
  int32_t Sponge = 0;
  int32_t Saturation = -1;
  int32_t GaussianBlur = 0;
  bool Embossed = false;
  bool Inverted = false;
  int32_t Contrast = 0;
  int32_t Sharpen = 0;
  bool HorizontallyFlipped = false;
  bool VerticallyFlipped = false;
  bool WaveWrap = false;
  int32_t WaveXDiv = 0;
  int32_t WaveYDiv = 0;
  int32_t WaveRatio = 0;
  int32_t RotationCenterX = -1;
  int32_t RotationCenterY = -1;
  int32_t RotationAngle = 0;
};

// Whether any step of the chain is on.
bool vcAnyEffect(const TvcEffectSettings& Settings);
// Whether the chain on a picture of Width x Height would hand any job to Pool's workers, so that
// holding them ready for it pays: a step that filters does, while the streaming passes (the
// per-pixel steps, the flips, the copy in) of a picture too small for their threads leave the
// workers asleep rather than spinning through the frame for nothing.
bool vcEffectsWantWorkers(const TvcEffectSettings& Settings, int32_t Width, int32_t Height,
                          const TvcBandPool& Pool);

// The per-pixel steps of a run of the chain that wait to be applied together (see TvcPixelStep).
// A target fuses them only when it says so: the bitmap graphic's operations are virtual, and a
// fused pass would go past an override, so a class derived from it gets every step as its own
// call.
template <class TTarget>
class TvcPendingPixelSteps {
 public:
  explicit TvcPendingPixelSteps(TTarget& Target) : FTarget(Target) {
    if constexpr (requires { Target.FusesPixelSteps(); }) FFuse = Target.FusesPixelSteps();
  }
  // Adds Step, or when the target does not fuse, runs Alone (the target's own operation).
  template <class TAlone>
  void Add(const vcfx::TvcPixelStep& Step, const TAlone& Alone) {
    if (!FFuse) return Alone();
    FSteps[FCount++] = Step;
  }
  // The same with a step that costs something to make (the stretched blend picture): Make()
  // makes it only when the target fuses.
  template <class TMake, class TAlone>
  void AddMade(const TMake& Make, const TAlone& Alone) {
    if (!FFuse) return Alone();
    FSteps[FCount++] = Make();
  }
  // Whether the target takes steps together (its own operations are then not overridden).
  bool Fuses() const { return FFuse; }
  // Hands what waits to Run(Steps, Count) (the target runs them with a step of its own).
  template <class TRun>
  void ApplyWith(const TRun& Run) {
    Run(static_cast<const vcfx::TvcPixelStep*>(FSteps), FCount);
    FCount = 0;
  }
  // Applies what waits (before any other kind of step, so that the order stays the chain's).
  void Apply() {
    if constexpr (requires { FTarget.ApplyPixelSteps(FSteps, FCount); })
      if (FCount > 0) FTarget.ApplyPixelSteps(FSteps, FCount);
    FCount = 0;
  }

 private:
  TTarget& FTarget;
  bool FFuse = false;
  vcfx::TvcPixelStep FSteps[vcfx::MaximumPixelSteps];
  int32_t FCount = 0;
};

// Runs the chain. TTarget has the bitmap graphic's effect operations; its alpha blend takes a
// TBlend pointer (TBlend has Empty()). A null or empty blend skips the blend step. A target with
// an effect workspace keeps its worker threads ready from one step to the next. Per-pixel steps
// that follow each other run in one pass where the target fuses them.
template <class TTarget, class TBlend>
void RunEffectChain(TTarget& Target, const TvcEffectSettings& Settings, const TBlend* Blend) {
  TvcBandPool* Bands = nullptr;
  if constexpr (requires { Target.Workspace().Scratch.Bands(); }) Bands = &Target.Workspace().Scratch.Bands();
  bool Wanted = vcAnyEffect(Settings);
  if constexpr (requires { Target.Width(), Target.Height(); })
    Wanted = Bands && vcEffectsWantWorkers(Settings, Target.Width(), Target.Height(), *Bands);
  const TvcBandHold Hold(Wanted ? Bands : nullptr);
  TvcPendingPixelSteps<TTarget> Pixels(Target);
  if (Settings.GrayScale) Pixels.Add(vcfx::GrayScaleStep(), [&] { Target.ApplyGrayScale(); });
  if (Settings.Lightness != 0)
    Pixels.Add(vcfx::LightnessStep(Settings.Lightness), [&] { Target.ApplyLightness(Settings.Lightness); });
  // The blend bitmap rarely has the picture's size: stretching is always allowed here.
  if (Settings.AlphaBlendAmount != 0 && Blend && !Blend->Empty()) {
    const auto Alone = [&] {
      Pixels.Apply();
      Target.ApplyAlphaBlend(Blend, Settings.AlphaBlendAmount, true);
    };
    if constexpr (requires { Target.AlphaBlendStep(Blend, 0, true); })
      Pixels.AddMade([&] { return Target.AlphaBlendStep(Blend, Settings.AlphaBlendAmount, true); }, Alone);
    else
      Alone();
  }
  if (Settings.Color != clNone) {
    const uint32_t Rgb = uint32_t(ColorToRGB(Settings.Color));
    const int32_t Red = int32_t(Rgb & 0xFF), Green = int32_t((Rgb >> 8) & 0xFF),
                  Blue = int32_t((Rgb >> 16) & 0xFF);
    // The target's key colour is filled in when it applies the step.
    Pixels.Add(vcfx::ColorStep(Red, Green, Blue, nullptr), [&] { Target.ApplyColor(Red, Green, Blue); });
  }
  // Half of each channel: a tint only brightens, by at most 127.
  if (Settings.TintColor != clNone) {
    const uint32_t Rgb = uint32_t(ColorToRGB(Settings.TintColor));
    const int32_t Red = int32_t((Rgb & 0xFF) >> 1), Green = int32_t(((Rgb >> 8) & 0xFF) >> 1),
                  Blue = int32_t(((Rgb >> 16) & 0xFF) >> 1);
    Pixels.Add(vcfx::TintStep(Red, Green, Blue), [&] { Target.ApplyTint(Red, Green, Blue); });
  }
  if (Settings.Sponge != 0) {
    Pixels.Apply();
    Target.ApplySponge(Settings.Sponge);
  }
  if (Settings.Saturation != -1)
    Pixels.Add(vcfx::SaturationStep(Settings.Saturation),
               [&] { Target.ApplySaturation(Settings.Saturation); });
  Pixels.Apply();
  if (Settings.GaussianBlur != 0) Target.ApplyGaussianBlur(Settings.GaussianBlur);
  // The emboss takes the per-pixel steps after it into its own walk of the picture, where the
  // target takes steps together.
  bool EmbossWaits = false;
  if (Settings.Embossed) {
    if constexpr (requires { Target.ApplyEmbossThen(nullptr, 0); }) EmbossWaits = Pixels.Fuses();
    if (!EmbossWaits) Target.ApplyEmboss();
  }
  if (Settings.Inverted) Pixels.Add(vcfx::InvertStep(), [&] { Target.ApplyInvert(); });
  if (Settings.Contrast != 0)
    Pixels.Add(vcfx::ContrastStep(Settings.Contrast), [&] { Target.ApplyContrast(Settings.Contrast); });
  if constexpr (requires { Target.ApplyEmbossThen(nullptr, 0); })
    if (EmbossWaits)
      Pixels.ApplyWith(
          [&](const vcfx::TvcPixelStep* Steps, int32_t Count) { Target.ApplyEmbossThen(Steps, Count); });
  Pixels.Apply();
  if (Settings.Sharpen != 0) Target.ApplySharpen(Settings.Sharpen);
  const bool Wave = Settings.WaveRatio != 0 && Settings.WaveXDiv != 0 && Settings.WaveYDiv != 0;
  // The flips, the wave and the rotation in as few walks of the picture as they allow, where the
  // target takes them together.
  if constexpr (requires { Target.ApplyGeometry(vcfx::TvcGeometrySteps{}); }) {
    if (Pixels.Fuses()) {
      vcfx::TvcGeometrySteps Steps;
      Steps.HorizontalFlip = Settings.HorizontallyFlipped;
      Steps.VerticalFlip = Settings.VerticallyFlipped;
      Steps.Wave = Wave;
      Steps.WaveWrap = Settings.WaveWrap;
      Steps.WaveXDiv = (long double)Settings.WaveXDiv;
      Steps.WaveYDiv = (long double)Settings.WaveYDiv;
      Steps.WaveRatio = (long double)Settings.WaveRatio;
      Steps.Rotation = Settings.RotationAngle != 0;
      Steps.CenterX = Settings.RotationCenterX;
      Steps.CenterY = Settings.RotationCenterY;
      Steps.Angle = (long double)Settings.RotationAngle;
      if (Steps.HorizontalFlip || Steps.VerticalFlip || Steps.Wave || Steps.Rotation)
        Target.ApplyGeometry(Steps);
      return;
    }
  }
  // Both flips in one pass where the target has that pass. The bitmap graphic's flips are
  // virtual and it has none: each flip goes through its own operation.
  bool BothFlips = Settings.HorizontallyFlipped && Settings.VerticallyFlipped;
  if constexpr (requires { Target.ApplyFlips(); }) {
    if (BothFlips) Target.ApplyFlips();
  } else {
    BothFlips = false;
  }
  if (Settings.HorizontallyFlipped && !BothFlips) Target.ApplyFlip(true);
  if (Settings.VerticallyFlipped && !BothFlips) Target.ApplyFlip(false);
  if (Wave)
    Target.ApplyWave(Settings.WaveWrap, (long double)Settings.WaveXDiv, (long double)Settings.WaveYDiv,
                     (long double)Settings.WaveRatio);
  if (Settings.RotationAngle != 0)
    Target.ApplyRotation(POINT{Settings.RotationCenterX, Settings.RotationCenterY},
                         (long double)Settings.RotationAngle);
}

// A blend bitmap as the raster-level blend sees it.
struct TvcBlendSource {
  TvcRaster Bitmap;
  bool Transparent = false;
  bool SmoothStretching = false;
  bool Empty() const { return Bitmap.Empty(); }
};

// The blend bitmap stretched to the picture's size, kept while neither the blend's pixels, its
// size, its smoothing nor the target size change: the live picture blends the same bitmap into
// every frame, and stretching it is the larger part of the blend's cost. The pixels are checked
// by comparison with a copy, so a change made behind the bitmap's back is noticed too.
class TvcBlendCache {
 public:
  // The blend at Width x Height (Source itself when it already has that size).
  TvcRaster Stretched(const TvcBlendSource& Source, int32_t Width, int32_t Height, TvcEffectScratch& Scratch);
  void Clear();

 private:
  bool Matches(const TvcBlendSource& Source, int32_t Width, int32_t Height, TvcBandPool& Pool) const;

  std::vector<uint8_t> FSourceCopy;
  std::vector<uint8_t> FStretched;
  int32_t FSourceWidth = 0, FSourceHeight = 0, FWidth = 0, FHeight = 0;
  bool FSmooth = false;
  bool FValid = false;
};

// What a bitmap keeps for its effects between runs: the scratch buffers and the blend cache.
struct TvcEffectWorkspace {
  TvcEffectScratch Scratch;
  TvcBlendCache BlendCache;
};

// The chain's target over a bare raster (the bitmap graphic runs the same operations on its own
// rows). TransparentColor is the key colour ApplyColor leaves alone (clNone: none).
class TvcRasterTarget {
 public:
  TvcRasterTarget(const TvcRaster& Image, TvcEffectWorkspace& Workspace, TColor TransparentColor = clNone,
                  TvcRandom& Random = vcSharedRandom())
      : FImage(Image), FWorkspace(Workspace), FTransparentColor(TransparentColor), FRandom(Random) {}

  void ApplyGrayScale();
  void ApplyLightness(int32_t Amount);
  // Raises EInvalidOperation when the sizes differ and stretching is not allowed.
  void ApplyAlphaBlend(const TvcBlendSource* Blend, int32_t Amount, bool StretchAllowed);
  // The same as a step of a fused pass (the blend stretched and its key taken now; the step
  // reads the workspace's stretched copy, so it is applied before the workspace's next blend).
  vcfx::TvcPixelStep AlphaBlendStep(const TvcBlendSource* Blend, int32_t Amount, bool StretchAllowed);
  void ApplyColor(int32_t Red, int32_t Green, int32_t Blue);
  void ApplyTint(int32_t Red, int32_t Green, int32_t Blue);
  void ApplySponge(int32_t Amount);
  void ApplySaturation(int32_t Amount);
  void ApplyGaussianBlur(int32_t Amount);
  void ApplyEmboss();
  void ApplyInvert();
  void ApplyContrast(int32_t Amount);
  void ApplySharpen(int32_t Distance);
  void ApplyFlip(bool Horizontal);
  // Both flips in one pass.
  void ApplyFlips();
  // The flips, wave and rotation together.
  void ApplyGeometry(const vcfx::TvcGeometrySteps& Steps);
  void ApplyWave(bool Wrap, long double XDiv, long double YDiv, long double Ratio);
  void ApplyRotation(POINT Center, long double Angle);
  // Runs per-pixel steps in one pass (a colour step takes the target's key colour).
  bool FusesPixelSteps() const { return true; }
  void ApplyPixelSteps(const vcfx::TvcPixelStep* Steps, int32_t Count);
  // The emboss, then such steps, in one pass.
  void ApplyEmbossThen(const vcfx::TvcPixelStep* Steps, int32_t Count);

  TvcEffectWorkspace& Workspace() { return FWorkspace; }
  int32_t Width() const { return FImage.Width; }
  int32_t Height() const { return FImage.Height; }

 private:
  // Copies the steps into Marked with the key colour given to a colour step; answers the count.
  int32_t MarkKeys(const vcfx::TvcPixelStep* Steps, int32_t Count, vcfx::TvcPixelStep* Marked) const;

  TvcRaster FImage;
  TvcEffectWorkspace& FWorkspace;
  TColor FTransparentColor;
  TvcRandom& FRandom;
};

// The message of the blend's size check.
extern const char* const SAlphaBlendDimensions;
