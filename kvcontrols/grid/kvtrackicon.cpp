#include "kvcontrols/grid/kvtrackicon.h"

#include "platform/forms/core/form.h"
#include "platform/forms/graphics/bitmap.h"
#include "platform/user/input.h"
#include "platform/user/message.h"

KORCAM_REGISTER_CLASS(TkvTrackIcon)

TkvTrackIcon::TkvTrackIcon(TComponent* AOwner)
    : TGraphicControl(AOwner), FBitmap(std::make_unique<TBitmap>()) {}

TkvTrackIcon::~TkvTrackIcon() = default;

void TkvTrackIcon::SetBitmapName(const std::string& Value) {
  if (Value == FBitmapName) return;
  FBitmapName = Value;
  if (!Value.empty()) {
    FBitmap->LoadFromResourceName(nullptr, Value);
    SetBounds(Left(), Top(), FBitmap->Width(), FBitmap->Height());
  }
  Invalidate();
}

int32_t TkvTrackIcon::Bounded(int32_t Value) const {
  if (FMinValue != 0 && Value < FMinValue) Value = FMinValue;
  if (FMaxValue != 0 && Value > FMaxValue) Value = FMaxValue;
  return Value;
}

void TkvTrackIcon::Paint() {
  if (FBitmap->Empty()) return;
  TCanvas* Paper = Canvas();
  Paper->Lock();
  Paper->Brush()->SetStyle(bsClear);
  FBitmap->SetTransparentColor(FBitmap->Canvas()->Pixels(0, FBitmap->Height() - 1));
  FBitmap->SetTransparent(true);
  Paper->Draw(0, 0, FBitmap.get());
  Paper->Unlock();
}

void TkvTrackIcon::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button == mbLeft && Parent()) TrackDrag(X, Y);
}

void TkvTrackIcon::TrackDrag(int X, int Y) {
  // The whole form takes the mouse, so the marker keeps following when the pointer leaves the
  // ruler; its own loop runs until the button comes up or someone else takes the mouse.
  TWinControl* Holder = GetParentForm(this);
  if (!Holder) Holder = Parent();
  const HWND Window = Holder->Handle();
  SetCapture(Window);
  bool Moved = false;
  MSG Msg{};
  while (GetCapture() == Window) {
    const BOOL Got = GetMessageA(&Msg, nullptr, 0, 0);
    if (Got == -1) break;
    if (Got == 0) {
      // The program is ending: the outer loop must see the quit too.
      PostQuitMessage(int(Msg.wParam));
      break;
    }
    if (Msg.message == WM_MOUSEMOVE) {
      // Where this movement happened (not where the pointer is by now), in the icon's own
      // coordinates as they were at the press.
      const POINT OnParent = Parent()->ScreenToClient(Msg.pt);
      const int CursorX = OnParent.x - Left();
      const int CursorY = OnParent.y - Top();
      if (!Moved && CursorX == X && CursorY == Y) continue;
      Moved = true;
      SetLeft(Bounded(CursorX + Left() - X));
      continue;
    }
    if (Msg.message == WM_LBUTTONUP) {
      if (Moved && OnEndDrag) OnEndDrag(this);
      ReleaseCapture();
    }
    TranslateMessage(&Msg);
    DispatchMessageA(&Msg);
  }
  if (GetCapture() == Window) ReleaseCapture();
}
