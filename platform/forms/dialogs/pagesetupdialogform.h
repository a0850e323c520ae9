#pragma once
// The window of the page set-up dialog, a view of a TPageSetupSession:
//
//   +- Paper ---------------------------------------------+
//   | Size: [Letter                                    v] |
//   +-----------------------------------------------------+
//   +- Orientation --+  +- Margins (inches) ---------------+
//   | (o) Portrait   |  | Left: [1    ]    Right:  [1    ] |
//   | ( ) Landscape  |  | Top:  [1    ]    Bottom: [1    ] |
//   +----------------+  +----------------------------------+
//                                        [  OK  ] [Cancel]
//
// Parts the flags disable are greyed. OK checks the margins and says what is wrong. The controls
// carry names (PaperCombo, PortraitRadio, LandscapeRadio, LeftEdit, TopEdit, RightEdit,
// BottomEdit, OkButton, CancelButton) so that tests can find them.

#include "platform/forms/dialogs/pagesetupdialog.h"

// Shows the dialog modally over the active window until the user confirms or cancels; the
// session's OnInitDialog hears of the window before it shows.
void ShowPageSetupDialogWindow(TPageSetupSession& Session);
