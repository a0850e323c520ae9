#pragma once
// The status message: a text in the status bar's first panel for ten seconds, in place of the
// hints that panel shows otherwise. The timer is not restarted by a second message: a message
// that comes while another shows goes with the first.

#include <string>

class TTimer;
class TvcStatusBar;
class TvcStatusPanel;

// The status message for a picture file past the size the program reads (a guard against files
// that claim far more pixels than memory holds): the log line alone says only that a load failed,
// and the picture shown before stays in sight, as if the file had been shown.
std::string PictureTooLargeMessage(const std::string& FileName);
// The same for an album picture that could not be read (damaged, cut short, empty, of another
// kind than its name says, or no file to read at all), and for a movie that would not open.
std::string PictureNotShownMessage(const std::string& FileName);
std::string MovieNotPlayedMessage(const std::string& FileName);

class TStatusMessage {
 public:
  // Timer clears the message when it fires (the data module's; ten seconds).
  TStatusMessage(TvcStatusBar* StatusBar, TTimer* Timer);

  // Shows Text at once (window messages are processed) and starts the timer.
  void Show(const std::string& Text);
  // The timer fired: the panel goes back to hints (of the controls that hold their own only).
  void Clear();
  // Every panel is drawn on the status colour.
  static void PreparePanel(TvcStatusPanel* Panel);

 private:
  TvcStatusPanel* MessagePanel() const;

  TvcStatusBar* FStatusBar;
  TTimer* FTimer;
};
