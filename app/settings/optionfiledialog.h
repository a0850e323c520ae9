#pragma once
// The file dialog behind an option row's editor (the sound files, the watermark, the blend
// pictures).

#include <string>

class TOpenDialog;
class TkvDBComboDlg;

// Runs Dialog starting in InitialDir on the editor's text. A confirmed file that exists becomes
// the editor's text, and the answer is true. The current folder is the same afterwards, whatever
// the dialog did with it.
bool ChooseOptionFile(TOpenDialog* Dialog, const std::string& InitialDir, TkvDBComboDlg* Editor);
