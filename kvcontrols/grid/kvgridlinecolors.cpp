#include "kvcontrols/grid/kvgridlinecolors.h"

KORCAM_REGISTER_CLASS(TkvGridLineColors)

void TkvGridLineColors::Assign(TPersistent* Source) {
  auto* Other = dynamic_cast<TkvGridLineColors*>(Source);
  if (!Other) {
    TPersistent::Assign(Source);
    return;
  }
  FDataColor = Other->FDataColor;
  FHighlightColor = Other->FHighlightColor;
  FShadowColor = Other->FShadowColor;
  FFixedColor = Other->FFixedColor;
}
