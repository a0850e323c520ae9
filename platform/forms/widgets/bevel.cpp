/*
 * Paints a bevel by turning Shape and Style into one DrawEdge call over the client area. bsSpacer
 * draws nothing, and each setter repaints only on a real change.
 */
#include "platform/forms/widgets/bevel.h"

#include "platform/gdi/drawedge.h"

KORCAM_REGISTER_CLASS(TBevel)

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle.Include(csReplicatable);
  // Starts 50 by 50 pixels.
  SetBounds(0, 0, 50, 50);
}

TBevel::~TBevel() = default;

void TBevel::SetShape(TBevelShape Value) {
  if (FShape == Value) return;
  FShape = Value;
  Invalidate();
}

void TBevel::SetStyle(TBevelStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Invalidate();
}

void TBevel::Paint() {
  if (FShape == bsSpacer) return;
  HDC DC = Canvas()->Handle();
  RECT Area = ClientRect();
  // A groove is a dark line with a light one beside it; a ridge the other way round.
  const UINT Edge = FStyle == bsLowered ? EDGE_ETCHED : EDGE_BUMP;
  switch (FShape) {
    case bsBox:
      // A box uses a one-line sunken or raised border rather than the two-line edge.
      DrawEdge(DC, &Area, FStyle == bsLowered ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
      break;
    case bsFrame:
      DrawEdge(DC, &Area, Edge, BF_RECT);
      break;
    case bsTopLine:
      DrawEdge(DC, &Area, Edge, BF_TOP);
      break;
    case bsBottomLine:
      // The bottom line is a top edge on the last two rows: a 50-high bevel draws rows 48 and 49.
      Area.top = Area.bottom - 2;
      DrawEdge(DC, &Area, Edge, BF_TOP);
      break;
    case bsLeftLine:
      DrawEdge(DC, &Area, Edge, BF_LEFT);
      break;
    case bsRightLine:
      // Likewise, the right line is a left edge on the last two columns.
      Area.left = Area.right - 2;
      DrawEdge(DC, &Area, Edge, BF_LEFT);
      break;
    default:
      break;
  }
}
