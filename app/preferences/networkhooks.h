#pragma once
// The option groups of the network features this edition hides (picture upload, the picture
// server, e-mail, dial-up): their rows keep their values, their buttons, timers and actions keep
// the states the rows give them, and nothing is ever sent, served or dialled. The hooks where
// those features would act are here, and do nothing.

#include <string>

class TAction;
class TActionToolBar;
class TOptionTable;
class TStringList;
class TTimer;
class TkvDBComboBox;
class TvcShapeBtn;

class TNetworkHooks {
 public:
  struct TControls {
    TTimer* TimerFTP;
    TTimer* TimerDelayPicture;
    TvcShapeBtn* FtpButton;
    TvcShapeBtn* HttpButton;
    TAction* ActionHTTPServer;
    TAction* ActionActivate;
    TAction* ActionHangUp;
    TActionToolBar* ToolBar;
    TkvDBComboBox* IPAddresses;
    // The picture server's connections.
    TStringList* Connections;
  };
  TNetworkHooks(TOptionTable& Options, const TControls& Controls);

  // "EnableFTP": the upload timer runs while the row and "FTP Interval" are on; the button shows it.
  void ApplyFtpEnabled();
  // "FTPCaptureValue" and "FTPCapturePeriod": the upload timer's interval.
  void ApplyFtpInterval();
  // The address the picture server would be reached at, from the chosen address and the port;
  // the delayed notice of the change follows half a second later.
  void ApplyServerAddress();
  // "Enable HTTP Server": the server action, the button and the connections as the row says.
  void ApplyServerEnabled();

  // The dial-up action (Ctrl+U): connects or disconnects, then shows which it offers next.
  void SwitchDialUp();
  int DialUp();
  int HangUp();
  void UpdateDialUpAction();

  // Where the network would hear of a change of the picture server or of the upload.
  void NetworkChanged() {}
  // Where the list of the machine's addresses would be made.
  void ListAddresses() {}

 private:
  TOptionTable& FOptions;
  TControls FControls;
  // Whether a dial-up connection is up; this edition never dials, so it stays false.
  bool FDialedUp = false;
  // The machine's own address behind the entry "Default"; this edition never looks it up.
  std::string FOwnAddress = "0";
};
