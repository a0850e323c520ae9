/*
 * Computes the image control's geometry without a window: the size of its work bitmap and the
 * rectangle that bitmap is painted into. The work bitmap's size depends on the effect order, the
 * draw style and the rotation, and that size then feeds the centred and proportional rectangles.
 */
#include "vcontrols/imaging/imagerlayout.h"

#include <algorithm>

#include "vcontrols/common/vclayout.h"

SIZE WorkBitmapExtent(bool PreProcess, TvcImagerDrawStyle DrawStyle, int32_t RotationAngle, SIZE Picture,
                      SIZE Control) {
  if (WorkBitmapFollowsControl(PreProcess, DrawStyle)) return Control;
  if (RotationAngle != 0) {
    // For a 300 x 200 picture this gives a 300 x 300 square.
    const LONG Side = std::max(Picture.cx, Picture.cy);
    return SIZE{Side, Side};
  }
  return Picture;
}

bool WorkBitmapFollowsControl(bool PreProcess, TvcImagerDrawStyle DrawStyle) {
  // This relies on the enum order: dsStretch, dsTile and both proportional styles all compare at
  // or above dsStretch.
  return !PreProcess && DrawStyle >= dsStretch;
}

RECT ImagerDrawRect(TvcImagerDrawStyle DrawStyle, SIZE Control, SIZE Picture, SIZE Work) {
  const RECT Client{0, 0, Control.cx, Control.cy};
  switch (DrawStyle) {
    case dsNormal:
      return RECT{0, 0, Picture.cx, Picture.cy};
    case dsCenter: {
      // Control 101 and work 41 give X = 50 - 20 = 30 and right = 71, which keeps width 41. A work
      // bitmap larger than the control gives a negative X.
      const LONG X = Control.cx / 2 - Work.cx / 2, Y = Control.cy / 2 - Work.cy / 2;
      return RECT{X, Y, Control.cx - X, Control.cy - Y};
    }
    case dsStretch:
    case dsTile:
      return Client;
    case dsProportional:
      return ProportionalRect(Client, Work.cx, Work.cy);
    case dsProportionalCenter:
      return ProportionalCenterRect(Client, Work.cx, Work.cy);
  }
  return Client;
}
