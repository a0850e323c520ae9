#include "vcontrols/imaging/vcbitmapoptions.h"

#include <algorithm>

#include "platform/forms/core/control.h"
#include "platform/forms/graphics/bitmap.h"
#include "platform/forms/graphics/picture.h"
#include "platform/rtl/scopeexit.h"
#include "vcontrols/common/vcdraw.h"
#include "vcontrols/imaging/rowcopy.h"

KORCAM_REGISTER_CLASS(TvcRotate)
KORCAM_REGISTER_CLASS(TvcAlphaBlend)
KORCAM_REGISTER_CLASS(TvcWave)
KORCAM_REGISTER_CLASS(TvcBitmapOptions)

// --- TvcRotate ----------------------------------------------------------------------------------

void TvcRotate::SetCenterX(int32_t Value) {
  if (FOwner) return FOwner->Store(FCenterX, Value);
  FCenterX = Value;
}

void TvcRotate::SetCenterY(int32_t Value) {
  if (FOwner) return FOwner->Store(FCenterY, Value);
  FCenterY = Value;
}

void TvcRotate::SetAngle(int32_t Value) {
  if (FOwner) return FOwner->Store(FAngle, Value);
  FAngle = Value;
}

void TvcRotate::Assign(TPersistent* Source) {
  if (auto* Rotate = dynamic_cast<TvcRotate*>(Source)) {
    SetCenterX(Rotate->FCenterX);
    SetCenterY(Rotate->FCenterY);
    SetAngle(Rotate->FAngle);
    return;
  }
  TPersistent::Assign(Source);
}

TPersistent* TvcRotate::GetOwner() const {
  return FOwner;
}

// --- TvcAlphaBlend ------------------------------------------------------------------------------

TvcAlphaBlend::TvcAlphaBlend(TvcBitmapOptions* AOwner)
    : FBitmap(std::make_unique<TvcBitmap>()), FOwner(AOwner) {}

TvcAlphaBlend::~TvcAlphaBlend() = default;

void TvcAlphaBlend::SetAmount(uint8_t Value) {
  if (FOwner) return FOwner->Store(FAmount, Value);
  FAmount = Value;
}

void TvcAlphaBlend::SetBitmap(TvcBitmap* Value) {
  FBitmap->Assign(Value);
}

bool TvcAlphaBlend::Transparent() const {
  return FBitmap->Transparent();
}

void TvcAlphaBlend::SetTransparent(bool Value) {
  FBitmap->SetTransparent(Value);
}

void TvcAlphaBlend::BitmapChanged() {
  if (FChanging) return;
  FChanging = true;
  TScopeExit Restore([this] { FChanging = false; });
  if (FOwner) FOwner->ApplyEffects();
}

void TvcAlphaBlend::Assign(TPersistent* Source) {
  if (auto* Blend = dynamic_cast<TvcAlphaBlend*>(Source)) {
    SetBitmap(Blend->FBitmap.get());
    SetTransparent(Blend->Transparent());
    SetAmount(Blend->FAmount);
    return;
  }
  TPersistent::Assign(Source);
}

TPersistent* TvcAlphaBlend::GetOwner() const {
  return FOwner;
}

// --- TvcWave ------------------------------------------------------------------------------------

void TvcWave::SetXDiv(int32_t Value) {
  if (FOwner) return FOwner->Store(FXDiv, Value);
  FXDiv = Value;
}

void TvcWave::SetYDiv(int32_t Value) {
  if (FOwner) return FOwner->Store(FYDiv, Value);
  FYDiv = Value;
}

void TvcWave::SetRatio(int32_t Value) {
  if (FOwner) return FOwner->Store(FRatio, Value);
  FRatio = Value;
}

void TvcWave::SetWrap(bool Value) {
  if (FOwner) return FOwner->Store(FWrap, Value);
  FWrap = Value;
}

void TvcWave::Assign(TPersistent* Source) {
  if (auto* Wave = dynamic_cast<TvcWave*>(Source)) {
    SetXDiv(Wave->FXDiv);
    SetYDiv(Wave->FYDiv);
    SetRatio(Wave->FRatio);
    SetWrap(Wave->FWrap);
    return;
  }
  TPersistent::Assign(Source);
}

TPersistent* TvcWave::GetOwner() const {
  return FOwner;
}

// --- TvcBitmapOptions ---------------------------------------------------------------------------

TvcBitmapOptions::TvcBitmapOptions(TControl* AOwnerControl)
    : FAlphaBlend(std::make_unique<TvcAlphaBlend>(this)),
      FRotation(std::make_unique<TvcRotate>(this)),
      FWave(std::make_unique<TvcWave>(this)),
      FOwnerControl(AOwnerControl) {}

TvcBitmapOptions::~TvcBitmapOptions() = default;

void TvcBitmapOptions::SetAlphaBlend(TvcAlphaBlend* Value) {
  FAlphaBlend->Assign(Value);
}

void TvcBitmapOptions::SetRotation(TvcRotate* Value) {
  FRotation->Assign(Value);
}

void TvcBitmapOptions::SetWave(TvcWave* Value) {
  FWave->Assign(Value);
}

void TvcBitmapOptions::SetColor(TColor Value) {
  Store(FColor, Value);
}

void TvcBitmapOptions::SetTintColor(TColor Value) {
  Store(FTintColor, Value);
}

void TvcBitmapOptions::SetLightness(int32_t Value) {
  Store(FLightness, Value);
}

void TvcBitmapOptions::SetSaturation(int32_t Value) {
  Store(FSaturation, Value);
}

void TvcBitmapOptions::SetSponge(int32_t Value) {
  Store(FSponge, Value);
}

void TvcBitmapOptions::SetGaussianBlur(int32_t Value) {
  Store(FGaussianBlur, Value);
}

void TvcBitmapOptions::SetContrast(int32_t Value) {
  Store(FContrast, Value);
}

void TvcBitmapOptions::SetSharpen(int32_t Value) {
  Store(FSharpen, Value);
}

void TvcBitmapOptions::SetEmbossed(bool Value) {
  Store(FEmbossed, Value);
}

void TvcBitmapOptions::SetInverted(bool Value) {
  Store(FInverted, Value);
}

void TvcBitmapOptions::SetGrayScale(bool Value) {
  Store(FGrayScale, Value);
}

void TvcBitmapOptions::SetHorizontallyFlipped(bool Value) {
  Store(FHorizontallyFlipped, Value);
}

void TvcBitmapOptions::SetVerticallyFlipped(bool Value) {
  Store(FVerticallyFlipped, Value);
}

void TvcBitmapOptions::Assign(TPersistent* Source) {
  if (auto* Options = dynamic_cast<TvcBitmapOptions*>(Source)) {
    // Each writer runs the pipeline when its value changes; a whole copy runs it once at the end.
    {
      ++FLockCount;
      TScopeExit Unlock([this] { --FLockCount; });
      FAlphaBlend->Assign(Options->FAlphaBlend.get());
      FRotation->Assign(Options->FRotation.get());
      FWave->Assign(Options->FWave.get());
      SetColor(Options->FColor);
      SetTintColor(Options->FTintColor);
      SetLightness(Options->FLightness);
      SetSaturation(Options->FSaturation);
      SetSponge(Options->FSponge);
      SetGaussianBlur(Options->FGaussianBlur);
      SetContrast(Options->FContrast);
      SetSharpen(Options->FSharpen);
      SetEmbossed(Options->FEmbossed);
      SetInverted(Options->FInverted);
      SetGrayScale(Options->FGrayScale);
      SetHorizontallyFlipped(Options->FHorizontallyFlipped);
      SetVerticallyFlipped(Options->FVerticallyFlipped);
    }
    ApplyEffects();
    return;
  }
  TPersistent::Assign(Source);
}

TPersistent* TvcBitmapOptions::GetOwner() const {
  return FOwnerControl;
}

void TvcBitmapOptions::LockUpdates() {
  ++FLockCount;
}

TvcEffectSettings TvcBitmapOptions::EffectSettings() const {
  TvcEffectSettings Settings;
  Settings.GrayScale = FGrayScale;
  Settings.Lightness = FLightness;
  Settings.AlphaBlendAmount = FAlphaBlend->Amount();
  Settings.Color = FColor;
  Settings.TintColor = FTintColor;
  Settings.Sponge = FSponge;
  Settings.Saturation = FSaturation;
  Settings.GaussianBlur = FGaussianBlur;
  Settings.Embossed = FEmbossed;
  Settings.Inverted = FInverted;
  Settings.Contrast = FContrast;
  Settings.Sharpen = FSharpen;
  Settings.HorizontallyFlipped = FHorizontallyFlipped;
  Settings.VerticallyFlipped = FVerticallyFlipped;
  Settings.WaveWrap = FWave->Wrap();
  Settings.WaveXDiv = FWave->XDiv();
  Settings.WaveYDiv = FWave->YDiv();
  Settings.WaveRatio = FWave->Ratio();
  Settings.RotationCenterX = FRotation->CenterX();
  Settings.RotationCenterY = FRotation->CenterY();
  Settings.RotationAngle = FRotation->Angle();
  return Settings;
}

bool TvcBitmapOptions::OwnerSmoothStretching() const {
  return FOwnerControl && FTargetBitmap && FTargetBitmap->SmoothStretching();
}

namespace {

// The rows of a bitmap that can be read in place: a 24-bit section drawn opaque. Anything else
// (other formats, device bitmaps, transparent drawing) goes through a converted copy.
bool DirectRaster(TGraphic* Graphic, TvcRaster& Raster) {
  auto* Bitmap = dynamic_cast<TBitmap*>(Graphic);
  if (!Bitmap || Bitmap->Transparent() || Bitmap->HandleType() != bmDIB || Bitmap->PixelFormat() != pf24bit)
    return false;
  const int32_t Width = Bitmap->Width(), Height = Bitmap->Height();
  if (Width <= 0 || Height <= 0) return false;
  auto* Top = static_cast<uint8_t*>(Bitmap->ScanLine(0));
  const int32_t RowSize =
      Height > 1 ? int32_t(static_cast<uint8_t*>(Bitmap->ScanLine(1)) - Top) : vcRowSize(Width);
  Raster = TvcRaster{Top, Width, Height, RowSize};
  return true;
}

}  // namespace

void TvcBitmapOptions::CopySource(TGraphic* Graphic) {
  TvcBitmap* Target = FTargetBitmap;
  const int32_t Width = Target->Width(), Height = Target->Height();
  if (Width == Graphic->Width() && Height == Graphic->Height()) {
    // A bitmap passes its Transparent flag on; any other graphic is drawn into a 24-bit copy.
    Target->Assign(Graphic);
    return;
  }
  TvcRaster Rows;
  if (FTileMode) {
    if (DirectRaster(Graphic, Rows))
      Target->TileFrom(Rows);
    else
      TileGraphic(Graphic, Target->Canvas(), RECT{0, 0, Width, Height});
    return;
  }
  const bool Smooth = OwnerSmoothStretching();
  if (DirectRaster(Graphic, Rows)) {
    Target->StretchFrom(Rows, Smooth);
    return;
  }
  if (!FStretchSource) FStretchSource = std::make_unique<TvcBitmap>();
  TvcBitmap& Source = *FStretchSource;
  // As a fresh copy would be: opaque unless the picture passes its own flag on.
  Source.SetTransparent(false);
  Source.Assign(Graphic);
  Source.SetSmoothStretching(Smooth);
  if (Source.Empty()) return;
  if (Source.Transparent()) {
    // Drawn through its mask over what the target already holds.
    Target->Canvas()->StretchDraw(RECT{0, 0, Width, Height}, &Source);
  } else {
    Target->StretchFrom(Source.Raster(), Smooth);
  }
}

namespace {

// Whether every effect the settings switch on makes each row from that row alone, the same
// wherever the row lies: the per-pixel steps (the alpha blend aside, whose picture is stretched
// to the whole image) and the horizontal flip.
bool RowByRow(const TvcEffectSettings& Settings) {
  TvcEffectSettings Rest = Settings;
  Rest.GrayScale = false;
  Rest.Lightness = 0;
  Rest.Color = clNone;
  Rest.TintColor = clNone;
  Rest.Saturation = -1;
  Rest.Inverted = false;
  Rest.Contrast = 0;
  Rest.HorizontallyFlipped = false;
  return vcAnyEffect(Settings) && !vcAnyEffect(Rest);
}

// The chain run over each band of rows as it is loaded (see TvcBitmap::LoadFromBitmapInBands),
// with the target's workspace and key colour: a row comes out as it would from the chain run over
// the whole picture. The reader, when there is one, then reads the band.
//
// Where the processor has the vector units for it, the flip and byte-wise steps that come first
// (lightness, invert, contrast, with no step that mixes a pixel's channels) are done by the copy
// in itself (see rowcopy.h), and the band only goes through what is left.
class TChainInBands final : public TvcBandProcessor {
 public:
  TChainInBands(const TvcEffectSettings& Settings, TvcBitmap& Target, TvcRowsReader* Reader)
      : FSettings(Settings), FTarget(Target), FReader(Reader), FEffects(vcAnyEffect(Settings)) {}
  // Asked only by a load in bands, which takes row-by-row chains alone.
  const vcfx::TvcRowCopy* TakeRowCopy() override {
    if (!FEffects || !vcfx::RowCopyPays()) return nullptr;
    SplitOffTheCopy();
    if (!FCopy.Mirror && !FCopy.Table) return nullptr;
    FCopied = true;
    return &FCopy;
  }
  void ProcessBand(const TvcRaster& Band) override {
    if (FCopied ? FRestEffects : FEffects) {
      TvcRasterTarget Rows(Band, FTarget.Workspace(), FTarget.TransparentColor());
      RunEffectChain(Rows, FCopied ? FRest : FSettings, static_cast<const TvcBlendSource*>(nullptr));
    }
    if (FReader) FReader->ReadRows(Band);
  }

 private:
  void SplitOffTheCopy() {
    FRest = FSettings;
    FCopy.Mirror = FSettings.HorizontallyFlipped;
    FRest.HorizontallyFlipped = false;
    const bool ByteWise = !FSettings.GrayScale && FSettings.Color == clNone &&
                          FSettings.TintColor == clNone && FSettings.Saturation == -1;
    if (ByteWise && (FSettings.Lightness != 0 || FSettings.Inverted || FSettings.Contrast != 0)) {
      // The table is what the chain's own steps make of every byte value.
      TvcEffectSettings Steps;
      Steps.Lightness = FSettings.Lightness;
      Steps.Inverted = FSettings.Inverted;
      Steps.Contrast = FSettings.Contrast;
      uint8_t Values[258] = {};
      for (int Value = 0; Value < 256; ++Value) Values[Value] = uint8_t(Value);
      TvcRasterTarget Row(TvcRaster{Values, 86, 1, 258}, FTarget.Workspace());
      RunEffectChain(Row, Steps, static_cast<const TvcBlendSource*>(nullptr));
      std::copy(Values, Values + 256, FCopy.Bytes);
      FCopy.Table = true;
      FRest.Lightness = 0;
      FRest.Inverted = false;
      FRest.Contrast = 0;
    }
    FRestEffects = vcAnyEffect(FRest);
  }

  const TvcEffectSettings& FSettings;
  TvcBitmap& FTarget;
  TvcRowsReader* FReader;
  bool FEffects;
  vcfx::TvcRowCopy FCopy;
  TvcEffectSettings FRest;
  bool FRestEffects = false;
  bool FCopied = false;
};

}  // namespace

void TvcBitmapOptions::ApplyEffects() {
  if (FOwnerControl && FOwnerControl->ComponentState().Contains(csLoading)) return;
  if (!FTargetBitmap || FTargetBitmap->Empty()) return;
  TGraphic* Graphic = FSourcePicture ? FSourcePicture->Graphic() : nullptr;
  if (!Graphic || Graphic->Empty()) return;
  if (FLockCount > 0) return;
  {
    FRunning = true;
    TScopeExit Restore([this] { FRunning = false; });
    const TvcEffectSettings Settings = EffectSettings();
    // A picture of the target's size that only goes through row-by-row effects is copied in a
    // band at a time, each band through the chain while it is in the cache (a frame of the live
    // picture with the contrast and the flip: one pass through memory instead of three). A class
    // derived from the bitmap gets every step as its own call instead.
    // A reader of the rows reads them in the same bands, also when no effect is on.
    auto* Bitmap = dynamic_cast<TBitmap*>(Graphic);
    const bool Effects = vcAnyEffect(Settings);
    TvcRowsReader* const Reader = FRowsReader;
    TChainInBands Chain(Settings, *FTargetBitmap, Reader);
    const bool Banded = Bitmap && !Bitmap->Transparent() && FTargetBitmap->FusesPixelSteps() &&
                        Bitmap->Width() == FTargetBitmap->Width() &&
                        Bitmap->Height() == FTargetBitmap->Height() &&
                        (RowByRow(Settings) || (Reader && !Effects));
    if (Banded && Reader) Reader->BeginRows(FTargetBitmap->Width(), FTargetBitmap->Height());
    if (Banded && FTargetBitmap->LoadFromBitmapInBands(Bitmap, Chain, Effects)) {
      // As the copy of an opaque bitmap would leave it.
      FTargetBitmap->SetTransparent(false);
    } else {
      // The effects' workers wake while the picture is copied in, ready for the first effect.
      TvcBandPool& Bands = FTargetBitmap->Workspace().Scratch.Bands();
      const TvcBandHold Hold(
          vcEffectsWantWorkers(Settings, Graphic->Width(), Graphic->Height(), Bands) ? &Bands : nullptr);
      CopySource(Graphic);
      RunEffectChain(*FTargetBitmap, Settings, FAlphaBlend->Bitmap());
      if (Reader) {
        Reader->BeginRows(FTargetBitmap->Width(), FTargetBitmap->Height());
        Reader->ReadRows(FTargetBitmap->Raster());
      }
    }
    if (Reader) Reader->EndRows();
  }
  if (OnChange) OnChange(this);
}
