/*
 * Builds the status texts for files that could not be shown or played, and shows or clears a
 * message in the status bar's first panel. Show switches that panel to plain text and starts the
 * timer; Clear, run when the timer fires, stops it and returns the panel to hint style, so the two
 * calls alternate around one timer.
 */
#include "app/shell/statusmessage.h"

#include "app/shell/shellcolors.h"
#include "platform/forms/core/application.h"
#include "platform/forms/core/timer.h"
#include "platform/rtl/sysutils.h"
#include "vcontrols/statusbar/vcstatusbar.h"

std::string PictureTooLargeMessage(const std::string& FileName) {
  return ExtractFileName(FileName) + " is too large to show: a picture may have at most 33,554,432 pixels";
}

std::string PictureNotShownMessage(const std::string& FileName) {
  // The album reads a picture by its name's extension alone.
  const char* Kind = UpperCase(ExtractFileExt(FileName)) == ".JPG" ? "JPEG" : "BMP";
  return ExtractFileName(FileName) + " could not be shown: it is damaged or not a " + Kind + " picture";
}

std::string MovieNotPlayedMessage(const std::string& FileName) {
  return ExtractFileName(FileName) + " could not be played: it is damaged or not an AVI movie";
}

TStatusMessage::TStatusMessage(TvcStatusBar* StatusBar, TTimer* Timer)
    : FStatusBar(StatusBar), FTimer(Timer) {}

TvcStatusPanel* TStatusMessage::MessagePanel() const {
  return FStatusBar->Panels()->Items(0);
}

void TStatusMessage::Show(const std::string& Text) {
  TvcStatusPanel* Panel = MessagePanel();
  Panel->SetStyle(psTextOnly);
  Panel->SetText("  " + Text);
  Application->ProcessMessages();
  FTimer->SetEnabled(true);
}

void TStatusMessage::Clear() {
  // Stopping the timer first keeps it from firing again on an already cleared panel.
  FTimer->SetEnabled(false);
  TvcStatusPanel* Panel = MessagePanel();
  Panel->SetText("");
  Panel->SetStyle(psHintContainerOnly);
}

void TStatusMessage::PreparePanel(TvcStatusPanel* Panel) {
  if (Panel) Panel->SetColor(ShellPanelColor);
}
