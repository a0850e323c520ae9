#pragma once
// What the rich edit's own modal forms (the paragraph and tab dialogs) share: sizes in dialog
// units that follow the screen's resolution, placing a named control, hints shown on request,
// and the modal run that frees the form however it ends.

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/forms/core/form.h"

// Pixels of a length given for a 96 dots-per-inch screen.
int kvDialogPixels(int Value);

// A control of Form's, named (so that it can be found) and placed on Parent; the bounds are
// given for a 96 dots-per-inch screen.
template <class T>
T* kvPlaceControl(TForm* Form, const char* Name, TWinControl* Parent, int Left, int Top, int Width,
                  int Height) {
  auto* Control = new T(Form);
  Control->SetName(Name);
  Control->SetParent(Parent);
  Control->SetBounds(kvDialogPixels(Left), kvDialogPixels(Top), kvDialogPixels(Width),
                     kvDialogPixels(Height));
  return Control;
}

// Gives each control its hint and shows it.
void kvShowHints(std::initializer_list<std::pair<TControl*, std::string>> Hints);

// Fills Form (Read), shows it modally and, when it ends with OK, takes its result (Apply); True
// then. The form is freed however the run ends, a failing Read or Apply included.
bool kvRunDialogForm(TForm* Form, const std::function<void()>& Read, const std::function<void()>& Apply);
