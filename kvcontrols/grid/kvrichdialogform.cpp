/*
 * Shared helpers for the rich edit's modal dialogs: pixel scaling passes straight to DialogPixels,
 * hints are set and enabled per control, and each modal run frees its form.
 */
#include "kvcontrols/grid/kvrichdialogform.h"

#include "platform/forms/dialogs/owneddialogform.h"
#include "platform/rtl/scopeexit.h"

int kvDialogPixels(int Value) {
  return DialogPixels(Value);
}

void kvShowHints(std::initializer_list<std::pair<TControl*, std::string>> Hints) {
  for (const auto& [Control, Hint] : Hints) {
    Control->SetHint(Hint);
    Control->SetShowHint(true);
  }
}

bool kvRunDialogForm(TForm* Form, const std::function<void()>& Read, const std::function<void()>& Apply) {
  const TScopeExit FreeForm([Form] { Form->Free(); });
  Read();
  // Any result other than OK skips Apply; the guard above still frees the form on this early
  // return.
  if (Form->ShowModal() != mrOk) return false;
  Apply();
  return true;
}
