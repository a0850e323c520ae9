/*
 * Registers the four demo classes with the class library and gives the demo controls their
 * behaviour. The panel's Transparent flag is kept in two places that must agree: its control style
 * (csOpaque) and the extended window style given at window creation, so changing it recreates the
 * window. The panel skips the erase step and paints everything in Paint: a fill unless
 * transparent, then the bevel, then the caption inside the bevel. Shapes and labels have no window
 * and paint only on their own canvas, each property change asking for a repaint.
 */
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/gdi/textlayout.h"
#include "tests/platform/backends/headless/democontrols.h"
#include "tests/platform/backends/headless/headlessrun.h"

KORCAM_REGISTER_CLASS(TDemoForm)
KORCAM_REGISTER_CLASS(TDemoPanel)
KORCAM_REGISTER_CLASS(TDemoShape)
KORCAM_REGISTER_CLASS(TDemoLabel)

void RegisterDemoFormResource() {
  // Registration goes through RegisterFormFixture, so calling this again adds nothing.
  RegisterFormFixture("tests/fixtures/forms/demo.form", "forms/demoform.form");
}

TDemoPanel::TDemoPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  // csOpaque is in the starting style because Transparent starts false; SetTransparent keeps the
  // two in step.
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption,
                   csOpaque,          csDoubleClicks, csReplicatable};
  SetBounds(0, 0, 100, 40);
}

void TDemoPanel::SetTransparent(bool Value) {
  // An unchanged value returns at once, so setting it again does not recreate the window.
  if (FTransparent == Value) return;
  FTransparent = Value;
  if (Value)
    FControlStyle.Exclude(csOpaque);
  else
    FControlStyle.Include(csOpaque);
  // WS_EX_TRANSPARENT is only read in CreateParams, when the window is made, so the window must be
  // made again for the change to show.
  RecreateWnd();
}

void TDemoPanel::SetBevel(int32_t Value) {
  if (FBevel == Value) return;
  FBevel = Value;
  // The bevel only changes what Paint draws, so a repaint is enough.
  Invalidate();
}

void TDemoPanel::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  if (FTransparent) Params.ExStyle |= WS_EX_TRANSPARENT;
}

void TDemoPanel::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_ERASEBKGND) {
    // Paint fills the background (or leaves it, when transparent).
    Message.Result = 1;
    return;
  }
  TCustomControl::Dispatch(Message);
}

void TDemoPanel::Paint() {
  RECT R = ClientRect();
  if (!FTransparent) {
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(R);
  }
  // BF_ADJUST shrinks R by the edge's width, so the caption below is centred inside the frame: a
  // 100 x 40 panel with a two-pixel edge leaves R as 2,2 to 98,38.
  if (FBevel) DrawEdge(Canvas()->Handle(), &R, FBevel == 1 ? EDGE_RAISED : EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  if (!Caption().empty()) {
    Canvas()->SetFont(Font());
    // A clear brush draws the text with no box behind it, keeping the fill or, when transparent,
    // what lies beneath.
    Canvas()->Brush()->SetStyle(bsClear);
    const std::string Text = Caption();
    DrawTextA(Canvas()->Handle(), Text.c_str(), -1, &R, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

TDemoShape::TDemoShape(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetBounds(0, 0, 40, 40);
}

// There is no same-value check here: every set repaints.
void TDemoShape::SetKind(int32_t Value) {
  FKind = Value;
  Invalidate();
}

void TDemoShape::SetBrushColor(TColor Value) {
  FBrushColor = Value;
  Invalidate();
}

void TDemoShape::SetPenColor(TColor Value) {
  FPenColor = Value;
  Invalidate();
}

void TDemoShape::Paint() {
  Canvas()->Pen()->SetColor(FPenColor);
  Canvas()->Brush()->SetStyle(bsSolid);
  Canvas()->Brush()->SetColor(FBrushColor);
  // Kind 1 gives an ellipse and every other value a rectangle, both outlined with the pen and
  // filled with the brush over the whole client size.
  if (FKind == 1)
    Canvas()->Ellipse(0, 0, Width(), Height());
  else
    Canvas()->Rectangle(0, 0, Width(), Height());
}

TDemoLabel::TDemoLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetBounds(0, 0, 80, 16);
}

void TDemoLabel::Paint() {
  Canvas()->SetFont(Font());
  // Only the text is drawn, at the top-left corner; the label leaves its background as it was.
  Canvas()->Brush()->SetStyle(bsClear);
  Canvas()->TextOut(0, 0, Caption());
}
