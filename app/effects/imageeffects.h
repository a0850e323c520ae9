#pragma once
// The "Image Effects" group of one option table and the image control it acts on: the live
// picture's (InspectorOptions, acting on ImageMain) or the Image page's (InspectorImageEffects,
// acting on vcImagerAlbumImage). Both groups hold the same keys, each looked up in its own table.
//
// Every effect writes its settings into the image control's BitmapOptions and re-runs the
// control's pipeline. While the table's "Enable Image Effects" is not checked, each effect writes
// its neutral value instead, so the picture shows no effect whatever the rows hold. The effects
// read the current state from the rows and editors, never from what a handler was handed.

#include <cstdint>

#include "app/settings/optionkeys.h"

class TMainWindow;
class TOpenPictureDialog;
class TOptionTable;
class TkvDBComboDlg;
class TkvDBSpinEdit;
class TvcColorCombo;
class TvcImager;

class TImageEffects {
 public:
  // The effects in the order ApplyAll runs them.
  enum class TEffect {
    Embossed,
    HorizontallyFlipped,
    VerticallyFlipped,
    Rotation,
    AlphaBlend,
    Color,
    TintColor,
    Contrast,
    GrayScale,
    Inverted,
    Lightness,
    Saturation,
    Sharpen,
    Sponge,
    GaussianBlur,
    Wave,
  };

  // The image control and the editors of the group's rows.
  struct TControls {
    TvcImager* Imager;
    TkvDBSpinEdit* RotationAngle;
    TkvDBSpinEdit* RotationCenterX;
    TkvDBSpinEdit* RotationCenterY;
    TkvDBSpinEdit* AlphaBlendAmount;
    TkvDBSpinEdit* Contrast;
    TkvDBSpinEdit* Lightness;
    TkvDBSpinEdit* Saturation;
    TkvDBSpinEdit* Sharpen;
    TkvDBSpinEdit* Sponge;
    TkvDBSpinEdit* GaussianBlur;
    TkvDBSpinEdit* WaveRatio;
    TkvDBSpinEdit* WaveXDiv;
    TkvDBSpinEdit* WaveYDiv;
    TvcColorCombo* Color;
    TvcColorCombo* TintColor;
  };

  // Window takes the log lines (a blend picture that cannot be read).
  TImageEffects(TMainWindow& Window, TOptionTable& Table, const TControls& Controls);

  void Apply(TEffect Effect);
  void ApplyAll();
  // The blend picture's dialog: a confirmed file that exists becomes the editor's and the row's
  // text, and the blend is applied.
  void ChooseBlendBitmap(TkvDBComboDlg* Editor, TOpenPictureDialog* Dialog);

 private:
  bool Checked(TOptionKey Key) const;
  // A valued effect is on when its group row is checked and, only then, the master too.
  bool ValuedOn(TOptionKey Group) const;

  TMainWindow& FWindow;
  TOptionTable& FTable;
  TControls FControls;
};
