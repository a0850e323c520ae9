#include "platform/forms/core/inputhold.h"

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
