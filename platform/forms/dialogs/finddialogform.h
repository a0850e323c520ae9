#pragma once
// The window of the find and replace dialogs, a view of a TFindDialogSession:
//
//   Find what:    [            ]   [Find Next  ]       Find what:    [          ] [Find Next  ]
//   [ ] Match whole word only      [Cancel     ]       Replace with: [          ] [Replace    ]
//   [ ] Match case   ( ) Up (•) Down                   [ ] Match whole word only [Replace All]
//                                                      [ ] Match case            [Cancel     ]
//
// The buttons act on the text as typed; Find Next (and the replace buttons) stay disabled while
// there is nothing to find. Switches that the options hide are not shown, those they disable are
// greyed. The dialog closes with Cancel, Escape or the window's close box, or when the program
// closes it from a handler. The controls carry names (FindEdit, ReplaceEdit, WholeWordBox,
// MatchCaseBox, UpButton, DownButton, FindNextButton, ReplaceButton, ReplaceAllButton,
// CancelButton) so that tests can find them.

#include "platform/forms/dialogs/finddialogsession.h"

// Shows the dialog modally over the active window until it is closed.
void ShowFindDialogWindow(TFindDialogSession& Session);
