/*
 * Wraps a device context with a font, pen and brush, selecting each into it only when a call needs
 * it. FState records which of the handle, font, pen and brush are in the context. RequiredState
 * creates or selects whatever a call lacks. A change to the font, pen or brush clears its flag and
 * selects a stock object, so the next call selects the new one. Drawing calls are bracketed by
 * Changing and Changed, which raise OnChanging and OnChange. Lock, TryLock and Unlock serialise
 * drawing through a mutex.
 */
#include "platform/forms/graphics/canvas.h"

#include <vector>

#include "platform/forms/graphics/graphic.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/blt.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdiconsts.h"
#include "platform/gdi/gdiobj.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/text.h"
#include "platform/rtl/assertion.h"

KORCAM_REGISTER_CLASS(TCanvas)

TCanvas::TCanvas() {
  FFont = std::make_unique<TFont>();
  FFont->OnChange = TNotifyEvent(this, &TCanvas::FontChanged);
  FPen = std::make_unique<TPen>();
  FPen->OnChange = TNotifyEvent(this, &TCanvas::PenChanged);
  FBrush = std::make_unique<TBrush>();
  FBrush->OnChange = TNotifyEvent(this, &TCanvas::BrushChanged);
}

TCanvas::~TCanvas() {
  // Detach without calling descendants (they are gone): just deselect our objects.
  DeselectHandles();
  FHandle = nullptr;
}

void TCanvas::SetFont(TFont* Value) {
  FFont->Assign(Value);
}
void TCanvas::SetPen(TPen* Value) {
  FPen->Assign(Value);
}
void TCanvas::SetBrush(TBrush* Value) {
  FBrush->Assign(Value);
}

HDC TCanvas::Handle() {
  // Handing out the raw handle counts as a change, since the caller may draw on it directly. All
  // objects are selected first.
  Changing();
  RequiredState(csAllValid);
  Changed();
  return FHandle;
}

void TCanvas::SetHandle(HDC Value) {
  if (Value == FHandle) return;
  if (FHandle) {
    DeselectHandles();
    // The current position is saved so that the next handle assigned starts from the same point.
    GetCurrentPositionEx(FHandle, &FPenPos);
    FHandle = nullptr;
    // Only the handle flag is left to clear, because DeselectHandles has already removed the
    // object flags.
    FState.Exclude(csHandleValid);
  }
  if (Value) {
    FState.Include(csHandleValid);
    FHandle = Value;
    MoveToEx(FHandle, FPenPos.x, FPenPos.y, nullptr);
  }
}

void TCanvas::RequiredState(TCanvasState Required) {
  // Only flags missing from FState are acted on. For example, csAllValid with just the handle
  // valid selects the font, pen and brush.
  const TCanvasState Needed = Required - FState;
  if (Needed.Empty()) return;
  if (Needed.Contains(csHandleValid)) {
    // CreateHandle may leave no handle, and that case raises rather than drawing on nothing.
    CreateHandle();
    if (!FHandle) throw EInvalidOperation(SNoCanvasHandle);
  }
  if (Needed.Contains(csFontValid)) SelectFont();
  if (Needed.Contains(csPenValid)) SelectPen();
  if (Needed.Contains(csBrushValid)) SelectBrush();
  FState = FState + Needed;
}

void TCanvas::SelectFont() {
  SelectObject(FHandle, FFont->Handle());
  SetTextColor(FHandle, COLORREF(ColorToRGB(FFont->Color())) & 0xFFFFFF);
}

void TCanvas::SelectPen() {
  SelectObject(FHandle, FPen->Handle());
  SetROP2(FHandle, PenModeToRop2(FPen->Mode()));
}

void TCanvas::SelectBrush() {
  SelectObject(FHandle, FBrush->Handle());
  const COLORREF Rgb = COLORREF(ColorToRGB(FBrush->Color())) & 0xFFFFFF;
  if (FBrush->Style() == bsSolid) {
    SetBkColor(FHandle, Rgb);
    SetBkMode(FHandle, OPAQUE);
  } else {
    // Hatches draw their gaps transparently; the complement keeps the background colour from
    // ever equalling the brush colour.
    SetBkColor(FHandle, ~Rgb & 0xFFFFFF);
    SetBkMode(FHandle, TRANSPARENT);
  }
}

void TCanvas::DeselectHandles() {
  if (!FHandle) return;
  const TCanvasState Objects{csFontValid, csPenValid, csBrushValid};
  // With no object selected, there is nothing to put back and the flags stay as they are.
  if ((FState * Objects).Empty()) return;
  // Stock objects replace ours, so none of the canvas's own objects stays selected in the context.
  SelectObject(FHandle, GetStockObject(BLACK_PEN));
  SelectObject(FHandle, GetStockObject(HOLLOW_BRUSH));
  SelectObject(FHandle, GetStockObject(SYSTEM_FONT));
  FState = FState - Objects;
}

void TCanvas::FontChanged(TObject*) {
  if (FState.Contains(csFontValid)) {
    FState.Exclude(csFontValid);
    // The context gets a stock font in place of the one just replaced; the next text call selects
    // the current font.
    SelectObject(FHandle, GetStockObject(SYSTEM_FONT));
  }
}

void TCanvas::PenChanged(TObject*) {
  if (FState.Contains(csPenValid)) {
    FState.Exclude(csPenValid);
    SelectObject(FHandle, GetStockObject(BLACK_PEN));
  }
}

void TCanvas::BrushChanged(TObject*) {
  if (FState.Contains(csBrushValid)) {
    FState.Exclude(csBrushValid);
    SelectObject(FHandle, GetStockObject(HOLLOW_BRUSH));
  }
}

void TCanvas::Changing() {
  if (OnChanging) OnChanging(this);
}

void TCanvas::Changed() {
  if (OnChange) OnChange(this);
}

POINT TCanvas::PenPos() {
  RequiredState({csHandleValid});
  POINT Result{0, 0};
  GetCurrentPositionEx(FHandle, &Result);
  return Result;
}

void TCanvas::SetPenPos(POINT Value) {
  MoveTo(Value.x, Value.y);
}

RECT TCanvas::ClipRect() {
  RequiredState({csHandleValid});
  RECT Result{0, 0, 0, 0};
  GetClipBox(FHandle, &Result);
  return Result;
}

TColor TCanvas::Pixels(int X, int Y) {
  RequiredState({csHandleValid});
  return TColor(GetPixel(FHandle, X, Y));
}

void TCanvas::SetPixels(int X, int Y, TColor Value) {
  Changing();
  RequiredState({csHandleValid, csPenValid});
  SetPixel(FHandle, X, Y, COLORREF(ColorToRGB(Value)) & 0xFFFFFF);
  Changed();
}

void TCanvas::MoveTo(int X, int Y) {
  RequiredState({csHandleValid});
  MoveToEx(FHandle, X, Y, nullptr);
}

void TCanvas::LineTo(int X, int Y) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::LineTo(FHandle, X, Y);
  Changed();
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  Changing();
  RequiredState({csHandleValid, csBrushValid, csPenValid});
  ::Rectangle(FHandle, X1, Y1, X2, Y2);
  Changed();
}

void TCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3) {
  Changing();
  RequiredState({csHandleValid, csBrushValid, csPenValid});
  ::RoundRect(FHandle, X1, Y1, X2, Y2, X3, Y3);
  Changed();
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
  Changing();
  RequiredState({csHandleValid, csBrushValid, csPenValid});
  ::Ellipse(FHandle, X1, Y1, X2, Y2);
  Changed();
}

void TCanvas::Polygon(std::span<const POINT> Points) {
  Changing();
  RequiredState({csHandleValid, csBrushValid, csPenValid});
  ::Polygon(FHandle, Points.data(), static_cast<int>(Points.size()));
  Changed();
}

void TCanvas::Polyline(std::span<const POINT> Points) {
  Changing();
  RequiredState({csHandleValid, csBrushValid, csPenValid});
  ::Polyline(FHandle, Points.data(), static_cast<int>(Points.size()));
  Changed();
}

void TCanvas::FillRect(const RECT& R) {
  Changing();
  RequiredState({csHandleValid, csBrushValid});
  ::FillRect(FHandle, &R, FBrush->Handle());
  Changed();
}

void TCanvas::FrameRect(const RECT& R) {
  Changing();
  RequiredState({csHandleValid, csBrushValid});
  ::FrameRect(FHandle, &R, FBrush->Handle());
  Changed();
}

void TCanvas::DrawFocusRect(const RECT& R) {
  Changing();
  RequiredState({csHandleValid, csBrushValid});
  ::DrawFocusRect(FHandle, &R);
  Changed();
}

void TCanvas::TextOut(int X, int Y, const std::string& Text) {
  Changing();
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  ExtTextOutA(FHandle, X, Y, UINT(FTextFlags), nullptr, Text.data(), UINT(Text.size()), nullptr);
  // Leaves the current position at the end of the text, measured with the selected font.
  MoveTo(X + TextWidth(Text), Y);
  Changed();
}

void TCanvas::TextRect(const RECT& R, int X, int Y, const std::string& Text) {
  Changing();
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  UINT Options = ETO_CLIPPED | UINT(FTextFlags);
  // Unless the brush is clear, ETO_OPAQUE fills R with the background colour behind the text.
  if (FBrush->Style() != bsClear) Options |= ETO_OPAQUE;
  ExtTextOutA(FHandle, X, Y, Options, &R, Text.data(), UINT(Text.size()), nullptr);
  Changed();
}

SIZE TCanvas::TextExtent(const std::string& Text) {
  RequiredState({csHandleValid, csFontValid});
  SIZE Result{0, 0};
  GetTextExtentPoint32A(FHandle, Text.data(), static_cast<int>(Text.size()), &Result);
  return Result;
}

void TCanvas::Draw(int X, int Y, TGraphic* Graphic) {
  if (!Graphic || Graphic->Empty()) return;
  Changing();
  RequiredState({csHandleValid});
  // When a monochrome source is copied to colour, its set bits take the background colour, so the
  // brush colour decides them.
  SetBkColor(FHandle, COLORREF(ColorToRGB(FBrush->Color())) & 0xFFFFFF);
  Graphic->Draw(this, Bounds(X, Y, Graphic->Width(), Graphic->Height()));
  Changed();
}

void TCanvas::StretchDraw(const RECT& R, TGraphic* Graphic) {
  // Unlike Draw, an empty graphic is still passed on.
  if (!Graphic) return;
  Changing();
  RequiredState(csAllValid);
  Graphic->Draw(this, R);
  Changed();
}

void TCanvas::CopyRect(const RECT& Dest, TCanvas* Canvas, const RECT& Source) {
  if (!Canvas) return;
  Changing();
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  // The source needs only its handle and brush. Both contexts are made ready before StretchBlt
  // reads one and writes the other, using FCopyMode as the raster operation.
  Canvas->RequiredState({csHandleValid, csBrushValid});
  StretchBlt(FHandle, Dest.left, Dest.top, Dest.right - Dest.left, Dest.bottom - Dest.top, Canvas->FHandle,
             Source.left, Source.top, Source.right - Source.left, Source.bottom - Source.top,
             DWORD(FCopyMode));
  Changed();
}

void TCanvas::Lock() {
  FLock.lock();
  // FLockCount counts the locks held, and Unlock checks it before releasing.
  ++FLockCount;
}

bool TCanvas::TryLock() {
  if (!FLock.try_lock()) return false;
  ++FLockCount;
  return true;
}

void TCanvas::Unlock() {
  // Unlocking a mutex this thread does not hold is undefined: every Unlock pairs with a Lock.
  KORCAM_ASSERT(FLockCount > 0);
  --FLockCount;
  FLock.unlock();
}

void TCanvas::Refresh() {
  // Deselecting clears the object flags, so the next drawing call selects the font, pen and brush
  // again.
  DeselectHandles();
}
