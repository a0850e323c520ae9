#include "app/shell/helptopic.h"

#include "platform/shell/htmlhelp.h"
#include "platform/user/window.h"

void ShowHelpTopic() {
  // The start page of the help file beside the current folder, in the help window named after
  // the program.
  HtmlHelpA(GetDesktopWindow(), ".\\korcam.chm::/korcam.htm>Korvane Webcam", HH_DISPLAY_TOPIC, 0);
}
