#pragma once
// The file and folder dialogs behind option rows' editors (the sound files, the program launched
// on motion, the watermark, the blend pictures, the picture and movie folders). Each leaves the
// process's current folder as it found it, whatever the dialog did with it: other parts resolve
// relative names against it.

#include <string>

class TOpenDialog;
class TkvDBComboDlg;
class TkvInspectorItem;

// Runs Dialog starting in InitialDir on the editor's text. A confirmed file that exists becomes
// the editor's text, and the answer is true.
bool ChooseOptionFile(TOpenDialog* Dialog, const std::string& InitialDir, TkvDBComboDlg* Editor);
// The same from the program folder; a chosen file also becomes Row's text.
void ChooseOptionRowFile(TOpenDialog* Dialog, TkvDBComboDlg* Editor, TkvInspectorItem* Row);

// The folder selection of a folder row (the user may make a new folder there). It starts in the
// row's folder when that exists, else in Fallback when that exists, else in the program folder's
// "My Pictures". A confirmed folder becomes the editor's and the row's text; the answer is true.
bool ChooseOptionFolder(TkvDBComboDlg* Editor, TkvInspectorItem* Row, const std::string& Fallback);
