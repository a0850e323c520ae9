// The point lists of custom button shapes, as form resources give them: lines of "x, y" whose
// coordinates are integer expressions of WIDTH and HEIGHT. Any text must give points or one of
// the evaluator's errors (an invalid operation or a failed conversion), never another failure;
// every expression of the text must do the same on its own; and the points must turn in every
// orientation, even in boxes of one pixel. The points are drawn as the shapes a button draws
// them with, and as lines and boxes with plain, dotted and wide pens: coordinates anywhere in the
// integer range must draw without overflow and without walking what lies off the surface.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/stringlist.h"
#include "vcontrols/buttons/vcevaluator.h"
#include "vcontrols/buttons/vcshapebtn.h"

namespace {

// Evaluates Text; false for the evaluator's own errors.
bool Evaluates(const std::string& Text, int32_t& Value) {
  try {
    Value = TvcEvaluator::Evaluate(Text);
    return true;
  } catch (const EInvalidOperation&) {
  } catch (const EConvertError&) {
  }
  return false;
}

void DrawPoints(const std::vector<POINT>& Points) {
  if (Points.empty()) return;
  HDC DC = CreateCompatibleDC(nullptr);
  HBITMAP Bitmap = CreateBitmap(16, 8, 1, 32, nullptr);
  HGDIOBJ OldBitmap = SelectObject(DC, Bitmap);
  HGDIOBJ OldPen = GetCurrentObject(DC, OBJ_PEN);
  const int Count = int(Points.size());
  const POINT First = Points.front(), Last = Points.back();
  for (HPEN Pen : {CreatePen(PS_SOLID, 1, RGB(0, 0, 0)), CreatePen(PS_DOT, 1, RGB(0, 0, 0)),
                   CreatePen(PS_SOLID, 3, RGB(0, 0, 0))}) {
    SelectObject(DC, Pen);
    Polygon(DC, Points.data(), Count);
    Polyline(DC, Points.data(), Count);
    Rectangle(DC, First.x, First.y, Last.x, Last.y);
    Ellipse(DC, First.x, First.y, Last.x, Last.y);
    RoundRect(DC, First.x, First.y, Last.x, Last.y, Last.x / 2 - First.x / 2, Last.y / 2 - First.y / 2);
    RECT Box{First.x, First.y, Last.x, Last.y};
    DrawFocusRect(DC, &Box);
    SelectObject(DC, OldPen);
    DeleteObject(Pen);
  }
  SelectObject(DC, OldBitmap);
  DeleteObject(Bitmap);
  DeleteDC(DC);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 2) return 0;
  // The box: the first two bytes (0 to 254, so boxes of one pixel occur).
  const int32_t Width = Data[0] % 255, Height = Data[1] % 255;
  const std::string Text(reinterpret_cast<const char*>(Data + 2), Size - 2);
  TStringList Lines;
  Lines.SetText(Text);
  // Each line's pieces evaluate alone the same way twice.
  for (int32_t Index = 0; Index < Lines.Count(); ++Index) {
    int32_t First = 0, Second = 0;
    const std::string Line = Lines.Get(Index);
    const bool Once = Evaluates(Line, First);
    const bool Again = Evaluates(Line, Second);
    if (Once != Again || (Once && First != Second)) __builtin_trap();
  }
  std::vector<POINT> Points;
  try {
    Points = ParsePointListLines(Lines, Width, Height);
  } catch (const EInvalidOperation&) {
    return 0;
  } catch (const EConvertError&) {
    return 0;
  }
  if (Lines.Count() <= 2 && !Points.empty()) __builtin_trap();
  if (Lines.Count() > 2 && Points.size() != size_t(Lines.Count())) __builtin_trap();
  DrawPoints(Points);
  for (TvcShapeOrientation Turn : {soLeft, soRight, soUp, soDown}) {
    std::vector<POINT> Turned = Points;
    vcOrientPoints(Turned, Turn, Width, Height);
    if (Turned.size() != Points.size()) __builtin_trap();
  }
  return 0;
}
