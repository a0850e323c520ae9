/*
 * Sets the screen's cursor while the guard lives and puts the saved one back when it is destroyed.
 */
#include "kvcontrols/grid/kvcursorguard.h"

#include "platform/forms/core/screen.h"

// Without a screen, crDefault is saved and the cursor is left alone.
TkvCursorGuard::TkvCursorGuard(TCursor Cursor) : FSaved(Screen ? Screen->Cursor() : crDefault) {
  if (Screen) Screen->SetCursor(Cursor);
}

TkvCursorGuard::~TkvCursorGuard() {
  if (Screen) Screen->SetCursor(FSaved);
}
