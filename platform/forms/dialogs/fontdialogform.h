#pragma once
// The window of the font dialog, a view of a TFontDialogSession:
//
//   Font:                 Font style:    Size:
//   [DejaVu Sans      ]   [Regular   ]   [10 ]
//   | DejaVu Sans      |  | Regular   |  | 8  |
//   | Liberation Mono  |  | Italic    |  | 9  |      [  OK  ]
//   | ...              |  | Bold ...  |  | ...|      [Cancel]
//   +- Effects --------+  +- Sample ------------+   [Apply ]
//   | [ ] Strikeout     |  |      AaBbYyZz       |
//   | [ ] Underline     |  +---------------------+
//   | Color: [Black  v] |
//
// Typing a family selects the first one starting with the text; picking from a list fills the
// field. The sample shows the choice as it changes. OK checks the choice (and says what is
// wrong); the effects show only with fdEffects, Apply only with fdApplyButton. The controls
// carry names (FontEdit, FontList, StyleList, SizeEdit, SizeList, StrikeOutBox, UnderlineBox,
// ColorCombo, Sample, OkButton, CancelButton, ApplyButton) so that tests can find them.

#include "platform/forms/dialogs/fontdialogsession.h"

// Shows the dialog modally over the active window until the user confirms or cancels.
void ShowFontDialogWindow(TFontDialogSession& Session);
