#include "app/effects/imageeffects.h"

#include <algorithm>

#include "app/mainwindow.h"
#include "app/settings/optionfiledialog.h"
#include "app/settings/optionnumber.h"
#include "app/settings/optiontable.h"
#include "kvcontrols/editors/combos/kvcombo.h"
#include "kvcontrols/editors/edits/kvspinedit.h"
#include "kvcontrols/editors/inspector/kvinspector.h"
#include "platform/forms/dialogs/filedialogs.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/sysutils.h"
#include "vcontrols/combos/vccolorcombo.h"
#include "vcontrols/imaging/vcimager.h"

namespace {

// A colour combo without a selection stands for no colour.
TColor SelectedColorOf(TvcColorCombo* Combo) {
  const TColor Color = Combo->SelectedColor();
  return Color == vcNoColor ? clNone : Color;
}

}  // namespace

TImageEffects::TImageEffects(TMainWindow& Window, TOptionTable& Table, const TControls& Controls)
    : FWindow(Window), FTable(Table), FControls(Controls) {}

bool TImageEffects::Checked(TOptionKey Key) const {
  return FTable.Checked(Key);
}

bool TImageEffects::ValuedOn(TOptionKey Group) const {
  return Checked(Group) && Checked(TOptionKey::EnableImageEffects);
}

void TImageEffects::Apply(TEffect Effect) {
  TvcBitmapOptions* Options = FControls.Imager->BitmapOptions();
  const bool Master = Checked(TOptionKey::EnableImageEffects);
  switch (Effect) {
    case TEffect::Embossed:
      Options->SetEmbossed(Checked(TOptionKey::ImageEffectsEmbossed));
      if (!Master) Options->SetEmbossed(false);
      break;
    case TEffect::HorizontallyFlipped:
      Options->SetHorizontallyFlipped(Checked(TOptionKey::ImageEffectsHorizontallyFlipped));
      if (!Master) Options->SetHorizontallyFlipped(false);
      break;
    case TEffect::VerticallyFlipped:
      Options->SetVerticallyFlipped(Checked(TOptionKey::ImageEffectsVerticallyFlipped));
      if (!Master) Options->SetVerticallyFlipped(false);
      break;
    case TEffect::GrayScale:
      Options->SetGrayScale(Checked(TOptionKey::ImageEffectsGrayScale));
      if (!Master) Options->SetGrayScale(false);
      break;
    case TEffect::Inverted:
      Options->SetInverted(Checked(TOptionKey::ImageEffectsInverted));
      if (!Master) Options->SetInverted(false);
      break;
    case TEffect::Rotation: {
      TvcRotate* Rotation = Options->Rotation();
      const bool On = ValuedOn(TOptionKey::ImageEffectsRotation);
      Rotation->SetAngle(On ? WholeOptionNumber(FControls.RotationAngle) : 0);
      Rotation->SetCenterX(On ? WholeOptionNumber(FControls.RotationCenterX) : -1);
      Rotation->SetCenterY(On ? WholeOptionNumber(FControls.RotationCenterY) : -1);
      break;
    }
    case TEffect::AlphaBlend: {
      TvcAlphaBlend* Blend = Options->AlphaBlend();
      if (ValuedOn(TOptionKey::ImageEffectsAlphaBlend)) {
        Blend->SetAmount(uint8_t(std::clamp<int32_t>(WholeOptionNumber(FControls.AlphaBlendAmount), 0, 255)));
        // The file is read again every time, so a changed picture on disk shows at once.
        const std::string File = FTable.Text(TOptionKey::AlphaBlendBitmap);
        try {
          if (!File.empty() && FileExists(File)) Blend->Bitmap()->LoadFromFile(File);
        } catch (const Exception&) {
          FWindow.WriteLog("Load alpha blend bitmap failed");
        }
        Blend->SetTransparent(Checked(TOptionKey::AlphaBlendTransparent));
      } else {
        Blend->SetAmount(0);
        Blend->SetBitmap(nullptr);
        Blend->SetTransparent(false);
      }
      break;
    }
    case TEffect::Color:
      Options->SetColor(SelectedColorOf(FControls.Color));
      if (!Master) Options->SetColor(clNone);
      break;
    case TEffect::TintColor:
      Options->SetTintColor(SelectedColorOf(FControls.TintColor));
      if (!Master) Options->SetTintColor(clNone);
      break;
    case TEffect::Contrast:
      Options->SetContrast(ValuedOn(TOptionKey::ImageEffectsContrast) ? WholeOptionNumber(FControls.Contrast)
                                                                      : 0);
      break;
    case TEffect::Lightness:
      Options->SetLightness(
          ValuedOn(TOptionKey::ImageEffectsLightness) ? WholeOptionNumber(FControls.Lightness) : 0);
      break;
    case TEffect::Saturation:
      Options->SetSaturation(
          ValuedOn(TOptionKey::ImageEffectsSaturation) ? WholeOptionNumber(FControls.Saturation) : -1);
      break;
    case TEffect::Sharpen:
      Options->SetSharpen(ValuedOn(TOptionKey::ImageEffectsSharpen) ? WholeOptionNumber(FControls.Sharpen)
                                                                    : 0);
      break;
    case TEffect::Sponge:
      Options->SetSponge(ValuedOn(TOptionKey::ImageEffectsSponge) ? WholeOptionNumber(FControls.Sponge) : 0);
      break;
    case TEffect::GaussianBlur:
      Options->SetGaussianBlur(
          ValuedOn(TOptionKey::ImageEffectsGaussianBlur) ? WholeOptionNumber(FControls.GaussianBlur) : 0);
      break;
    case TEffect::Wave: {
      TvcWave* Wave = Options->Wave();
      const bool On = ValuedOn(TOptionKey::ImageEffectsWave);
      Wave->SetRatio(On ? WholeOptionNumber(FControls.WaveRatio) : 0);
      Wave->SetWrap(On && Checked(TOptionKey::WaveWrap));
      Wave->SetXDiv(On ? WholeOptionNumber(FControls.WaveXDiv) : 0);
      Wave->SetYDiv(On ? WholeOptionNumber(FControls.WaveYDiv) : 0);
      break;
    }
  }
  FControls.Imager->RefreshEffects();
}

void TImageEffects::ApplyAll() {
  for (int Effect = int(TEffect::Embossed); Effect <= int(TEffect::Wave); ++Effect) Apply(TEffect(Effect));
}

void TImageEffects::ChooseBlendBitmap(TkvDBComboDlg* Editor, TOpenPictureDialog* Dialog) {
  if (ChooseOptionFile(Dialog, ProgramFolder() + "My Pictures", Editor)) {
    FTable.SetText(TOptionKey::AlphaBlendBitmap, Editor->Text());
    Apply(TEffect::AlphaBlend);
  }
  FTable.Inspector()->Refresh();
}
