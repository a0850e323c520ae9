#pragma once
// The window effects of the main window: translucency (the whole window partly see-through, at
// one strength in the normal view and another in gamer view) and transparency (the video area's
// background colour fully see-through). Both are the form's layered-window attributes.
//
// Where the desktop cannot show translucency (an X display without a compositing manager), the
// window stays opaque; switching translucency on then says so in the status bar, so that the
// option does not seem dead.

#include <cstdint>

class TForm;
class TMainWindow;
class TOptionTable;
class TkvDBSpinEdit;

class TTranslucency {
 public:
  struct TControls {
    TkvDBSpinEdit* NormalValue;  // "Transparency value"
    TkvDBSpinEdit* GamerValue;   // "Translucent Gamer Value"
  };
  TTranslucency(TForm& Form, TMainWindow& Window, TOptionTable& Options, const TControls& Controls);

  // The alpha of a translucency percentage: (100 - Percent) * 255 / 100, truncated; 20 gives 204.
  static uint8_t AlphaOfPercent(int32_t Percent);

  // "Transparency": the video area's background is a hole in the window.
  void ApplyTransparency();
  // The "Transparency value" editor changed: the alpha follows while "Translucent" is on.
  void NormalValueChanged();
  // "Translucent": the value, then blending on or off.
  void ApplyNormal();
  // The same pair for gamer view ("Translucent Gamer Value", "Translucent Gamer"). They act on the
  // window at once, whether gamer view is on or not.
  void GamerValueChanged();
  void ApplyGamer();

  // The message shown when translucency is switched on where it cannot show.
  static const char* const NotShownMessage;

 private:
  void SetBlending(bool On);

  TForm& FForm;
  TMainWindow& FWindow;
  TOptionTable& FOptions;
  TControls FControls;
};
