#include "platform/forms/core/inputhold.h"

#include "platform/user/message.h"
#include "platform/user/winuser.h"

namespace {

// Holds nest (a page switch shows its selection); only the user-interface thread takes them.
thread_local int Holds = 0;

}  // namespace

TInputHold::TInputHold() {
  ++Holds;
}

TInputHold::~TInputHold() {
  --Holds;
}

bool InputHeld() {
  return Holds > 0;
}

void WaitUnheldMessage() {
  if (InputHeld())
    WaitMessageMask(QS_ALLINPUT & ~QS_INPUT);
  else
    WaitMessage();
}
