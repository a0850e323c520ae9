#pragma once
// The window of one of the capture driver's dialogs: a small fixed dialog over the main window,
// with captions, controls and a row of buttons, shown modally. Its controls carry names so that
// tests find them.
//
// Who answers it: a test's script when one is installed (it gets the shown dialog inside the
// dialog's own message loop, works its controls as a user would and closes it); else the user,
// while a display shows the program's windows; else nobody can, and the dialog closes at once as
// if confirmed unchanged.

#include <functional>
#include <string>

#include "platform/forms/core/form.h"

class TButton;
class TDialogText;
class TTimer;
class TCaptureDriver;

class TDriverDialogForm : public TForm {
  KORCAM_CLASS(TDriverDialogForm, TForm)

 public:
  // Owner: the window the dialog shows over. Driver: the device it belongs to (nullptr for one
  // that belongs to the capture window); while the dialog is open, a device that goes away closes
  // it.
  TDriverDialogForm(const std::string& Title, HWND Owner, TCaptureDriver* Driver);
  ~TDriverDialogForm() override;

  // Shows the dialog until it is closed; the answer is mrOk or mrCancel.
  TModalResult Run();
  // Whether the device went away while the dialog was open (it closed then).
  bool DeviceGone() const { return FDeviceGone; }
  // The control of that name, or nullptr.
  TControl* Part(const std::string& Name) const;

  using TScript = std::function<void(TDriverDialogForm& Dialog)>;
  // Installs Script for every dialog (an empty one removes it); answers the one before.
  static TScript SetScript(TScript Script);

  // How often an open dialog looks whether its device is still there, in milliseconds.
  static constexpr uint32_t PresenceInterval = 500;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Dispatch(TMessage& Message) override;
  // What OK does before the dialog closes (the base class: nothing); false keeps it open.
  virtual bool Confirm() { return true; }
  // What Cancel does before the dialog closes (the base class: nothing).
  virtual void Revert() {}

  // The device went away: the dialog closes.
  void PresenceLost();

  // Dialog units scaled to the screen.
  static int Pixels(int Units);
  TDialogText* AddText(const std::string& Name, const std::string& Caption, int Left, int Top, int Width,
                       unsigned Format = 0);
  TButton* AddButton(const std::string& Name, const std::string& Caption, int Left, int Top, int Width);
  // OK and Cancel at the bottom right of a client area Width wide, below Top; sets the client size.
  void AddOkCancel(int Width, int Top, bool WithCancel = true);

  TCaptureDriver* FDriver;

 private:
  void OkClick(TObject* Sender);
  void CancelClick(TObject* Sender);
  void PresenceTimer(TObject* Sender);

  HWND FOwner;
  TTimer* FPresence = nullptr;
  bool FDeviceGone = false;
};
