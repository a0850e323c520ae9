#pragma once
// The window of the print dialog, a view of a TPrintDialogSession:
//
//   +- Printer ---------------------------------------+
//   | Name:  [Print to PDF                        v]  |
//   | File:  [/home/user/Document.pdf             ]   |
//   +-------------------------------------------------+
//   +- Print range ----------+  +- Copies -------------+
//   | (o) All                |  | Number of copies: [1] |
//   | ( ) Pages from [ ] to [ ] | [ ] Collate            |
//   | ( ) Selection          |  +-----------------------+
//   +------------------------+           [  OK  ] [Cancel]
//
// The file field is there for the printer that writes a file; the page and selection choices
// only with the options that offer them. OK checks the choice and says what is wrong. The
// controls carry names (PrinterCombo, FileEdit, AllRadio, PagesRadio, SelectionRadio, FromEdit,
// ToEdit, CopiesEdit, CollateBox, OkButton, CancelButton) so that tests can find them.

#include "platform/forms/dialogs/printdialog.h"

// Shows the dialog modally over the active window until the user confirms or cancels.
void ShowPrintDialogWindow(TPrintDialogSession& Session);
