#pragma once
// TkvMemoDlg: the window of the memo dialog (TkvMemoDialog). A memo fills it; OK and Cancel sit
// below the memo on the right (a read-only text has OK alone, centred, or beside the user
// buttons); a panel on the left holds up to two user buttons when they have captions.
//
//   +------------------------------------------------+
//   | Memo                                         ^ |
//   |                                              v |
//   +------------------------------------------------+
//   [ User 1 ] [ User 2 ]            [  OK  ] [Cancel]
//
// In the memo Ctrl+Enter and F2 confirm and Escape cancels. The OK button starts disabled in an
// editable dialog and is enabled by the first change. Closing after a change without OK asks
// whether to drop the changes; No keeps the window open.

#include <string>

#include "platform/forms/core/form.h"

class TButton;
class TMemo;
class TPanel;
class TPopupMenu;
class TkvMemoDialog;

class TkvMemoDlg : public TForm {
  KORCAM_CLASS(TkvMemoDlg, TForm)

 public:
  explicit TkvMemoDlg(TComponent* AOwner);

  // ---- the components (owned by the form) --------------------------------------------------
  TMemo* Memo = nullptr;
  TPanel* UserButtonPanel = nullptr;
  TButton* UserButton1 = nullptr;
  TButton* UserButton2 = nullptr;
  TPopupMenu* PopupMenu1 = nullptr;
  TButton* OKBtn = nullptr;
  TButton* CancelBtn = nullptr;

  // ---- handlers ----------------------------------------------------------------------------
  void ResizeControls(TObject* Sender);
  void OKBtnClick(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormShow(TObject* Sender);
  void MemoKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void UserButton1Click(TObject* Sender);
  void UserButton2Click(TObject* Sender);
  void MemoChange(TObject* Sender);

  // ---- what ExecuteMemoDialog hands over for the first show ---------------------------------
  void SetDialog(TkvMemoDialog* Value) { FDialog = Value; }
  TkvMemoDialog* Dialog() const { return FDialog; }
  void SetShowFont(TFont* Value) { FShowFont = Value; }
  void SetShowCaption(const std::string& Value) { FShowCaption = Value; }
  void SetPlacement(const RECT& Value) { FPlacement = Value; }

 protected:
  // Escape typed anywhere in the window types nothing.
  void KeyPress(char32_t& Key) override;

 private:
  TkvMemoDialog* FDialog = nullptr;
  TFont* FShowFont = nullptr;
  std::string FShowCaption;
  RECT FPlacement{};
  bool FShown = false;
  bool FOKPressed = false;
  bool FAllowClose = false;
};

// Runs Dialog's window over CallingForm (which lends it stay-on-top); True when the user
// confirmed. The text comes from Dialog's field (which must exist: a missing one raises before the
// window shows) or Lines, and goes back there when Editable and confirmed; a text field of a fixed
// size limits the memo to it. The window is freed however the run ends.
bool ExecuteMemoDialog(TCustomForm* CallingForm, TkvMemoDialog* Dialog, bool Editable);
