#include "kvcontrols/grid/kvgridhintwindow.h"

#include "kvcontrols/editors/common/kvdrawing.h"

KORCAM_REGISTER_CLASS(TkvGridHintWindow)

void TkvGridHintWindow::Paint() {
  RECT Rect = ClientRect();
  Rect.left += 1;
  Rect.top += 2;
  TCanvas* Target = Canvas();
  Target->SetFont(Font());
  Target->Font()->SetColor(clInfoText);
  kvDrawAlignedText(Target, Rect, 0, 0, Caption(), int(Alignment), WordWrap ? kvdtWordBreak : 0);
}
