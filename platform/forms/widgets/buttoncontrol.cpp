/*
 * Runs the check box and the radio button on an owner-drawn system button. CreateParams makes the
 * window owner-drawn, and CreateWnd tells the new window the checked state. Dispatch sends the
 * reflected command to ButtonCommand and the reflected draw request to DrawItem. DrawItem paints
 * the background, the 13-pixel mark whose look comes from MarkState, the caption beside it, and
 * the focus rectangle.
 */
#include "platform/forms/widgets/buttoncontrol.h"

#include <algorithm>

#include "platform/gdi/brush.h"
#include "platform/gdi/colors.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/drawedge.h"
#include "platform/gdi/gdiobj.h"
#include "platform/gdi/rect.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/text.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TButtonControl)

namespace {

// The classic mark is 13 pixels square.
constexpr int MarkSize = 13;

}  // namespace

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner) {
  // The window tracks presses and reports clicks itself: no mouse capture or click of our own.
  FControlStyle = TControlStyle{csSetCaption, csDoubleClicks};
}

TButtonControl::~TButtonControl() = default;

void TButtonControl::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  Invalidate();
}

void TButtonControl::SetAlignment(TLeftRight Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Invalidate();
}

void TButtonControl::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, ButtonClassName);
  // Any button-type bits give way to BS_OWNERDRAW, so the window never paints its own face.
  Params.Style = (Params.Style & ~BS_TYPEMASK) | BS_OWNERDRAW;
}

void TButtonControl::CreateWnd() {
  TWinControl::CreateWnd();
  // Skipped when no window was made; the state then waits for the next CreateWnd.
  if (FHandle) SendMessageA(FHandle, BM_SETCHECK, CheckStateForWindow(), 0);
}

void TButtonControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CN_COMMAND:
      ButtonCommand(HIWORD(DWORD(Message.WParam)));
      Message.Result = 0;
      return;
    case CN_DRAWITEM:
      if (const auto* Item = reinterpret_cast<const DRAWITEMSTRUCT*>(Message.LParam)) DrawItem(*Item);
      // Result 1 tells the parent the item was drawn.
      Message.Result = 1;
      return;
    default:
      break;
  }
  TWinControl::Dispatch(Message);
}

void TButtonControl::DrawItem(const DRAWITEMSTRUCT& Item) {
  HDC DC = Item.hDC;
  const RECT Client = Item.rcItem;
  const int Saved = SaveDC(DC);
  HBRUSH Back = CreateSolidBrush(COLORREF(ColorToRGB(Color())));
  FillRect(DC, &Client, Back);
  DeleteObject(Back);

  // Right-to-left reading flips the sides, so there taLeftJustify puts the mark on the left.
  const bool MarkLeft =
      UseRightToLeftAlignment() ? FAlignment == taLeftJustify : FAlignment == taRightJustify;
  // Centres the mark vertically: a client 0..17 high gives (0 + 17 - 13) / 2 = 2.
  const int Top = (Client.top + Client.bottom - MarkSize) / 2;
  RECT Mark = MarkLeft ? RECT{Client.left, Top, Client.left + MarkSize, Top + MarkSize}
                       : RECT{Client.right - MarkSize, Top, Client.right, Top + MarkSize};
  UINT State = MarkState();
  if (Item.itemState & ODS_SELECTED) State |= DFCS_PUSHED;
  if (Item.itemState & ODS_DISABLED) State |= DFCS_INACTIVE;
  DrawFrameControl(DC, &Mark, DFC_BUTTON, State);

  const std::string Text = Caption();
  if (!Text.empty()) {
    SelectObject(DC, Font()->Handle());
    SetBkMode(DC, TRANSPARENT);
    SetTextColor(DC, COLORREF(ColorToRGB((Item.itemState & ODS_DISABLED) ? clGrayText : Font()->Color())));
    // The caption keeps 4 pixels clear of the mark.
    RECT Area = MarkLeft ? RECT{Client.left + MarkSize + 4, Client.top, Client.right, Client.bottom}
                         : RECT{Client.left, Client.top, Client.right - MarkSize - 4, Client.bottom};
    const UINT Format = FWordWrap ? DT_WORDBREAK : DT_SINGLELINE;
    RECT Needed = Area;
    // DT_CALCRECT only measures. With word wrap it keeps Area's width and grows the height.
    DrawTextA(DC, Text.c_str(), -1, &Needed, Format | DT_CALCRECT);
    const int Height = Needed.bottom - Needed.top;
    // Width is capped at Area's width. The caption then sits against the mark: from Area.left when
    // the mark is left, ending at Area.right when it is right.
    const int Width = std::min(Needed.right - Needed.left, Area.right - Area.left);
    RECT TextRect{0, Area.top + (Area.bottom - Area.top - Height) / 2, 0, 0};
    TextRect.left = MarkLeft ? Area.left : Area.right - Width;
    TextRect.right = TextRect.left + Width;
    TextRect.bottom = TextRect.top + Height;
    DrawTextA(DC, Text.c_str(), -1, &TextRect, Format);
    if (Item.itemState & ODS_FOCUS) {
      InflateRect(&TextRect, 1, 1);
      DrawFocusRect(DC, &TextRect);
    }
  } else if (Item.itemState & ODS_FOCUS) {
    // A box without a caption (its name painted beside it by its owner) shows the focus round
    // its mark: nothing else would tell where the keys go.
    RECT Around = Mark;
    InflateRect(&Around, 2, 2);
    // Clipped to the client so the rectangle grown round the mark is not cut off at the edge.
    IntersectRect(&Around, &Around, &Client);
    DrawFocusRect(DC, &Around);
  }
  RestoreDC(DC, Saved);
}
