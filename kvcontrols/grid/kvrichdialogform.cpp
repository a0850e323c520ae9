#include "kvcontrols/grid/kvrichdialogform.h"

#include "platform/forms/screen.h"

int kvDialogPixels(int Value) {
  return (Value * (Screen ? Screen->PixelsPerInch() : 96) + 48) / 96;
}

void kvShowHints(std::initializer_list<std::pair<TControl*, std::string>> Hints) {
  for (const auto& [Control, Hint] : Hints) {
    Control->SetHint(Hint);
    Control->SetShowHint(true);
  }
}

bool kvRunDialogForm(TForm* Form, const std::function<void()>& Read, const std::function<void()>& Apply) {
  struct TFree {
    TForm* Form;
    ~TFree() { Form->Free(); }
  } Guard{Form};
  Read();
  if (Form->ShowModal() != mrOk) return false;
  Apply();
  return true;
}
