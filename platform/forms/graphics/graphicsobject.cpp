/*
 * Fires OnChange, when it is bound, as the default change report.
 */
#include "platform/forms/graphics/graphicsobject.h"

KORCAM_REGISTER_CLASS(TGraphicsObject)

void TGraphicsObject::Changed() {
  if (OnChange) OnChange(this);
}
