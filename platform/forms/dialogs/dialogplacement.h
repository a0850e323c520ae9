#pragma once
// Where our own modal dialogs open: over the window they were opened from, inside the screen's
// work area.

#include "platform/rtl/wintypes.h"

class TForm;

// Places Form over Owner (the whole work area when Owner is hidden, minimised or none): centred,
// or TopFromOwner pixels below the owner's top when that is not negative. RoomWidth is the width
// the dialog may grow to while it is open, kept inside the work area with the form's height; the
// form keeps its own size.
void PlaceDialogOverOwner(TForm* Form, HWND Owner, int RoomWidth, int TopFromOwner = -1);
