#include "app/gamerview/translucency.h"

#include "app/mainwindow.h"
#include "app/settings/optionnumber.h"
#include "app/settings/optiontable.h"
#include "platform/forms/core/form.h"
#include "platform/user/desktopservices.h"

const char* const TTranslucency::NotShownMessage = "Translucency needs a compositing window manager";

TTranslucency::TTranslucency(TForm& Form, TMainWindow& Window, TOptionTable& Options,
                             const TControls& Controls)
    : FForm(Form), FWindow(Window), FOptions(Options), FControls(Controls) {}

uint8_t TTranslucency::AlphaOfPercent(int32_t Percent) {
  // The rows keep 1 to 95; a value outside 0 to 100 must not wrap the byte.
  if (Percent < 0) Percent = 0;
  if (Percent > 100) Percent = 100;
  return uint8_t((100 - Percent) * 255 / 100);
}

void TTranslucency::ApplyTransparency() {
  FForm.SetTransparentColor(FOptions.Checked(TOptionKey::Transparency));
}

void TTranslucency::NormalValueChanged() {
  if (FOptions.Checked(TOptionKey::Translucent))
    FForm.SetAlphaBlendValue(AlphaOfPercent(WholeOptionNumber(FControls.NormalValue)));
}

void TTranslucency::ApplyNormal() {
  NormalValueChanged();
  SetBlending(FOptions.Checked(TOptionKey::Translucent));
}

void TTranslucency::GamerValueChanged() {
  if (FOptions.Checked(TOptionKey::TranslucentGamer))
    FForm.SetAlphaBlendValue(AlphaOfPercent(WholeOptionNumber(FControls.GamerValue)));
}

void TTranslucency::ApplyGamer() {
  GamerValueChanged();
  SetBlending(FOptions.Checked(TOptionKey::TranslucentGamer));
}

void TTranslucency::SetBlending(bool On) {
  const bool WasOn = FForm.AlphaBlend();
  FForm.SetAlphaBlend(On);
  // Gamer view has no status bar: the word would wait there to be read in the normal view, about
  // a translucency that view does not have.
  if (On && !WasOn && FWindow.Created() && !FOptions.Checked(TOptionKey::GamerViewEnable) &&
      !DesktopShowsTranslucency())
    FWindow.ShowStatusMessage(NotShownMessage);
}
