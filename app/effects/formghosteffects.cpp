// The handlers of the "Image Effects" groups of both option tables. Every row and editor applies
// its one effect; the two master rows re-apply every effect of their table, and the live one also
// re-applies every row of the live table that acts at once (start-up relies on that).
//
// The handlers ignore their arguments and read the current state from the rows and editors, so
// other code calls them with empty ones.

#include "app/datamodule1.h"
#include "app/effects/imageeffects.h"
#include "app/formghost.h"
#include "app/settings/optiontable.h"

using TEffect = TImageEffects::TEffect;

// ---- the live picture's effects (InspectorOptions) ---------------------------------------------

// Each row and editor of an effect applies that effect to its table's picture.
#define KORCAM_LIVE_EFFECT(Handler, Effect)                                            \
  void TFormGhost::Handler(TkvDataInspector*, TkvInspectorItem*, const std::string&) { \
    FLiveEffects->Apply(TEffect::Effect);                                              \
  }
// The Image page counterpart of the live macro. KORCAM_IMAGE_EFFECT(X, Wave) defines TFormGhost::X
// as a call to FImagePageEffects->Apply(TEffect::Wave), so a row of the Image page changes only
// that page's picture.
#define KORCAM_IMAGE_EFFECT(Handler, Effect)                                           \
  void TFormGhost::Handler(TkvDataInspector*, TkvInspectorItem*, const std::string&) { \
    FImagePageEffects->Apply(TEffect::Effect);                                         \
  }
// Spin edits and colour combos fire a change event with only a sender, so this form takes a single
// TObject* and otherwise does what KORCAM_LIVE_EFFECT does.
#define KORCAM_LIVE_EDITOR(Handler, Effect) \
  void TFormGhost::Handler(TObject*) {      \
    FLiveEffects->Apply(TEffect::Effect);   \
  }
// The same single-sender form for the Image page's editors, applied through FImagePageEffects.
#define KORCAM_IMAGE_EDITOR(Handler, Effect)   \
  void TFormGhost::Handler(TObject*) {         \
    FImagePageEffects->Apply(TEffect::Effect); \
  }

// One effect can have several handlers: a parent row and each of its child rows, such as
// Items10Items3 and Items10Items3Items0 to Items2 for Rotation, all apply the whole effect.
// Whichever setting of the effect changes, Apply rereads all of them. Adding a child row means
// adding a line here that names the same effect.
KORCAM_LIVE_EFFECT(InspectorOptionsItems10Items0ItemChanged, Embossed)
KORCAM_LIVE_EFFECT(InspectorOptionsItems10Items1ItemChanged, HorizontallyFlipped)
KORCAM_LIVE_EFFECT(InspectorOptionsItems10Items2ItemChanged, VerticallyFlipped)
KORCAM_LIVE_EFFECT(InspectorOptionsItems10Items3ItemChanged, Rotation)
KORCAM_LIVE_EFFECT(InspectorOptionsItems10Items3Items0ItemChanged, Rotation)
KORCAM_LIVE_EFFECT(InspectorOptionsItems10Items3Items1ItemChanged, Rotation)
KORCAM_LIVE_EFFECT(InspectorOptionsItems10Items3Items2ItemChanged, Rotation)
KORCAM_LIVE_EFFECT(InspectorOptionsItems10Items4ItemChanged, AlphaBlend)
KORCAM_LIVE_EFFECT(InspectorOptionsItems10Items4Items0ItemChanged, AlphaBlend)
KORCAM_LIVE_EFFECT(InspectorOptionsItems10Items4Items2ItemChanged, AlphaBlend)
KORCAM_LIVE_EFFECT(InspectorOptionsItems10Items7ItemChanged, Contrast)
KORCAM_LIVE_EFFECT(InspectorOptionsItems10Items7Items0ItemChanged, Contrast)
KORCAM_LIVE_EFFECT(InspectorOptionsItems10Items8ItemChanged, GrayScale)
KORCAM_LIVE_EFFECT(InspectorOptionsItems10Items9ItemChanged, Inverted)
KORCAM_LIVE_EFFECT(InspectorOptionsItems10Items10ItemChanged, Lightness)
KORCAM_LIVE_EFFECT(InspectorOptionsItems10Items10Items0ItemChanged, Lightness)
KORCAM_LIVE_EFFECT(InspectorOptionsItems10Items11ItemChanged, Saturation)
KORCAM_LIVE_EFFECT(InspectorOptionsItems10Items11Items0ItemChanged, Saturation)
KORCAM_LIVE_EFFECT(InspectorOptionsItems10Items12ItemChanged, Sharpen)
KORCAM_LIVE_EFFECT(InspectorOptionsItems10Items12Items0ItemChanged, Sharpen)
KORCAM_LIVE_EFFECT(InspectorOptionsItems10Items13ItemChanged, Sponge)
KORCAM_LIVE_EFFECT(InspectorOptionsItems10Items13Items0ItemChanged, Sponge)
KORCAM_LIVE_EFFECT(InspectorOptionsItems10Items14ItemChanged, GaussianBlur)
KORCAM_LIVE_EFFECT(InspectorOptionsItems10Items14Items0ItemChanged, GaussianBlur)
KORCAM_LIVE_EFFECT(InspectorOptionsItems10Items15ItemChanged, Wave)
KORCAM_LIVE_EFFECT(InspectorOptionsItems10Items15Items0ItemChanged, Wave)
KORCAM_LIVE_EFFECT(InspectorOptionsItems10Items15Items1ItemChanged, Wave)
KORCAM_LIVE_EFFECT(InspectorOptionsItems10Items15Items2ItemChanged, Wave)
KORCAM_LIVE_EFFECT(InspectorOptionsItems10Items15Items3ItemChanged, Wave)

KORCAM_LIVE_EDITOR(kvDBSpinEditRotationAngleChange, Rotation)
KORCAM_LIVE_EDITOR(kvDBSpinEditRotationCenterXChange, Rotation)
KORCAM_LIVE_EDITOR(kvDBSpinEditRotationCenterYChange, Rotation)
KORCAM_LIVE_EDITOR(kvDBSpinEditAlphaBlendChange, AlphaBlend)
KORCAM_LIVE_EDITOR(kvDBSpinEditImageEffectsContrastChange, Contrast)
KORCAM_LIVE_EDITOR(kvDBSpinEditImageEffectsLightnessChange, Lightness)
KORCAM_LIVE_EDITOR(kvDBSpinEditImageEffectsSaturationChange, Saturation)
KORCAM_LIVE_EDITOR(kvDBSpinEditImageEffectsSharpenChange, Sharpen)
KORCAM_LIVE_EDITOR(kvDBSpinEditImageEffectsSpongeChange, Sponge)
KORCAM_LIVE_EDITOR(kvDBSpinEditImageEffectsGaussianBlurChange, GaussianBlur)
KORCAM_LIVE_EDITOR(kvDBSpinEditWaveRatioChange, Wave)
KORCAM_LIVE_EDITOR(kvDBSpinEditWaveXDivChange, Wave)
KORCAM_LIVE_EDITOR(kvDBSpinEditWaveYDivChange, Wave)
KORCAM_LIVE_EDITOR(vcColorComboImageEffectsChange, Color)
KORCAM_LIVE_EDITOR(vcColorComboImageEffectsTintChange, TintColor)

// The live master: the effects and, with them, every option of the live table that acts at once.
void TFormGhost::InspectorOptionsItems10Items16ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                           const std::string&) {
  // The Effects action's check mark is set from the table's EnableImageEffects row every time the
  // master runs, so the two agree even after start-up or another caller runs the master.
  DataModule1->ActionEffects->SetChecked(FOptions->Checked(TOptionKey::EnableImageEffects));
  // Every call here passes a null inspector, a null item and an empty text, so each handler works
  // only from the current options. ApplyRow is the one other caller shown, and it passes "0".
  InspectorOptionsItems4Items2ItemChanged(nullptr, nullptr, "");
  const bool Gamer = FOptions->Checked(TOptionKey::GamerViewEnable);
  // Only one of these two handlers runs, chosen by GamerViewEnable as read above. The same flag
  // decides the translucency call at the end, so both steps follow the same view.
  if (Gamer)
    InspectorOptionsItems12Items2ItemChanged(nullptr, nullptr, "");
  else
    InspectorOptionsItems0Items5ItemChanged(nullptr, nullptr, "");
  InspectorOptionsItems6Items0ItemChanged(nullptr, nullptr, "");
  InspectorOptionsItems7Items0ItemChanged(nullptr, nullptr, "");
  InspectorOptionsItems8Items0ItemChanged(nullptr, nullptr, "");
  InspectorOptionsItems9Items0ItemChanged(nullptr, nullptr, "");
  InspectorOptionsItems4Items0ItemChanged(nullptr, nullptr, "");
  InspectorOptionsItems6Items6Items0ItemChanged(nullptr, nullptr, "");
  InspectorOptionsItems8Items3Items0ItemChanged(nullptr, nullptr, "");
  InspectorOptionsItems1Items7ItemChanged(nullptr, nullptr, "");
  InspectorOptionsItems1Items6ItemChanged(nullptr, nullptr, "");
  // ApplyAll runs once, after every row handler above, so all the live effects are applied over
  // what those handlers set up, rather than one effect row at a time.
  FLiveEffects->ApplyAll();
  // In gamer view its own translucency stands, not the normal view's that the rows above set.
  if (Gamer) InspectorOptionsItems12Items1ItemChanged(nullptr, nullptr, "");
}

// ---- the Image page's effects (InspectorImageEffects) ------------------------------------------

KORCAM_IMAGE_EFFECT(InspectorImageEffectsItems0Items0ItemChanged, Embossed)
KORCAM_IMAGE_EFFECT(InspectorImageEffectsItems0Items1ItemChanged, HorizontallyFlipped)
KORCAM_IMAGE_EFFECT(InspectorImageEffectsItems0Items2ItemChanged, VerticallyFlipped)
KORCAM_IMAGE_EFFECT(InspectorImageEffectsItems0Items3ItemChanged, Rotation)
KORCAM_IMAGE_EFFECT(InspectorImageEffectsItems0Items3Items0ItemChanged, Rotation)
KORCAM_IMAGE_EFFECT(InspectorImageEffectsItems0Items3Items1ItemChanged, Rotation)
KORCAM_IMAGE_EFFECT(InspectorImageEffectsItems0Items3Items2ItemChanged, Rotation)
KORCAM_IMAGE_EFFECT(InspectorImageEffectsItems0Items4ItemChanged, AlphaBlend)
KORCAM_IMAGE_EFFECT(InspectorImageEffectsItems0Items4Items0ItemChanged, AlphaBlend)
KORCAM_IMAGE_EFFECT(InspectorImageEffectsItems0Items4Items2ItemChanged, AlphaBlend)
KORCAM_IMAGE_EFFECT(InspectorImageEffectsItems0Items7ItemChanged, Contrast)
KORCAM_IMAGE_EFFECT(InspectorImageEffectsItems0Items7Items0ItemChanged, Contrast)
KORCAM_IMAGE_EFFECT(InspectorImageEffectsItems0Items8ItemChanged, GrayScale)
KORCAM_IMAGE_EFFECT(InspectorImageEffectsItems0Items9ItemChanged, Inverted)
KORCAM_IMAGE_EFFECT(InspectorImageEffectsItems0Items10ItemChanged, Lightness)
KORCAM_IMAGE_EFFECT(InspectorImageEffectsItems0Items10Items0ItemChanged, Lightness)
KORCAM_IMAGE_EFFECT(InspectorImageEffectsItems0Items11ItemChanged, Saturation)
KORCAM_IMAGE_EFFECT(InspectorImageEffectsItems0Items11Items0ItemChanged, Saturation)
KORCAM_IMAGE_EFFECT(InspectorImageEffectsItems0Items12ItemChanged, Sharpen)
KORCAM_IMAGE_EFFECT(InspectorImageEffectsItems0Items12Items0ItemChanged, Sharpen)
KORCAM_IMAGE_EFFECT(InspectorImageEffectsItems0Items13ItemChanged, Sponge)
KORCAM_IMAGE_EFFECT(InspectorImageEffectsItems0Items13Items0ItemChanged, Sponge)
KORCAM_IMAGE_EFFECT(InspectorImageEffectsItems0Items14ItemChanged, GaussianBlur)
KORCAM_IMAGE_EFFECT(InspectorImageEffectsItems0Items14Items0ItemChanged, GaussianBlur)
KORCAM_IMAGE_EFFECT(InspectorImageEffectsItems0Items15ItemChanged, Wave)
KORCAM_IMAGE_EFFECT(InspectorImageEffectsItems0Items15Items0ItemChanged, Wave)
KORCAM_IMAGE_EFFECT(InspectorImageEffectsItems0Items15Items1ItemChanged, Wave)
KORCAM_IMAGE_EFFECT(InspectorImageEffectsItems0Items15Items2ItemChanged, Wave)
KORCAM_IMAGE_EFFECT(InspectorImageEffectsItems0Items15Items3ItemChanged, Wave)

KORCAM_IMAGE_EDITOR(kvDBSpinEditImageRotationAngleChange, Rotation)
KORCAM_IMAGE_EDITOR(kvDBSpinEditImageRotationCenterXChange, Rotation)
KORCAM_IMAGE_EDITOR(kvDBSpinEditImageRotationCenterYChange, Rotation)
KORCAM_IMAGE_EDITOR(kvDBSpinEditImageAlphaBlendChange, AlphaBlend)
KORCAM_IMAGE_EDITOR(kvDBSpinEditImageImageEffectsContrastChange, Contrast)
KORCAM_IMAGE_EDITOR(kvDBSpinEditImageImageEffectsLightnessChange, Lightness)
KORCAM_IMAGE_EDITOR(kvDBSpinEditImageImageEffectsSaturationChange, Saturation)
KORCAM_IMAGE_EDITOR(kvDBSpinEditImageImageEffectsSharpenChange, Sharpen)
KORCAM_IMAGE_EDITOR(kvDBSpinEditImageImageEffectsSpongeChange, Sponge)
KORCAM_IMAGE_EDITOR(kvDBSpinEditImageImageEffectsGaussianBlurChange, GaussianBlur)
KORCAM_IMAGE_EDITOR(kvDBSpinImageEditWaveRatioChange, Wave)
KORCAM_IMAGE_EDITOR(kvDBSpinImageEditWaveXDivChange, Wave)
KORCAM_IMAGE_EDITOR(kvDBSpinImageEditWaveYDivChange, Wave)
KORCAM_IMAGE_EDITOR(vcColorComboImageImageEffectsChange, Color)
KORCAM_IMAGE_EDITOR(vcColorComboImageImageEffectsTintChange, TintColor)

#undef KORCAM_LIVE_EFFECT
#undef KORCAM_IMAGE_EFFECT
#undef KORCAM_LIVE_EDITOR
#undef KORCAM_IMAGE_EDITOR

// The Image page's master.
void TFormGhost::InspectorImageEffectsItems0Items16ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                               const std::string&) {
  // Like the live master, this keeps the Image Effects action's check mark in step with its
  // table's EnableImageEffects row. Unlike the live master, it re-applies only the effects, not
  // other rows of its table.
  DataModule1->ActionImageEffects->SetChecked(FImageOptions->Checked(TOptionKey::EnableImageEffects));
  FImagePageEffects->ApplyAll();
}

// ---- the blend pictures' dialogs -------------------------------------------------------------

void TFormGhost::kvDBComboDlgAlphaBlendCustomDlg(TObject*) {
  // Both blend handlers share one open-picture dialog from the data module. Each passes its own
  // combo, so the chosen file goes to that combo and its table's effects.
  FLiveEffects->ChooseBlendBitmap(kvDBComboDlgAlphaBlend, DataModule1->OpenPictureDialogAlphaBlend);
}

void TFormGhost::kvDBComboDlgImageAlphaBlendCustomDlg(TObject*) {
  // The Image page passes its own combo but the same shared dialog as the live picture, so the
  // dialog keeps whatever state it had from the last choice on either page.
  FImagePageEffects->ChooseBlendBitmap(kvDBComboDlgImageAlphaBlend, DataModule1->OpenPictureDialogAlphaBlend);
}

// The live blend picture is chosen through its dialog only (the Image page's accepts typing).
void TFormGhost::kvDBComboDlgAlphaBlendKeyPress(TObject*, char32_t& Key) {
  // Setting Key to 0 discards each typed character before the combo takes it, so the combo's text
  // changes only when a picture is chosen through the dialog.
  Key = 0;
}
