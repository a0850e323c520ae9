#pragma once
// TkvTrackIcon: a small marker picture that the user drags sideways along its parent, such as
// the indent markers of the rich edit's ruler. The picture is a bitmap resource named by
// BitmapName; its bottom-left pixel names the colour that stays transparent, so the marker's
// shape shows over whatever its parent painted.
//
// Pressing the left button on the marker takes the mouse for the parent form and follows it
// until the button is released: the marker's Left moves with the pointer, within MinValue and
// MaxValue (0 is no bound). Other messages keep being handled meanwhile. OnEndDrag fires on the
// release only when the marker moved, so a plain click changes nothing.

#include <memory>
#include <string>

#include "platform/forms/core/graphiccontrol.h"

class TBitmap;

class TkvTrackIcon : public TGraphicControl {
  KORCAM_CLASS(TkvTrackIcon, TGraphicControl)

 public:
  explicit TkvTrackIcon(TComponent* AOwner);
  ~TkvTrackIcon() override;

  // Loads the bitmap resource of that name and takes its size; an empty name keeps the picture.
  PROPERTY(std::string, BitmapName, "")
  PLAIN_PROPERTY(int32_t, MinValue, 0)
  PLAIN_PROPERTY(int32_t, MaxValue, 0)
  EVENT(TNotifyEvent, OnEndDrag)

 public:
  TBitmap* Bitmap() const { return FBitmap.get(); }
  // Value limited to the bounds that are set.
  int32_t Bounded(int32_t Value) const;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  void TrackDrag(int X, int Y);

  std::unique_ptr<TBitmap> FBitmap;
};
