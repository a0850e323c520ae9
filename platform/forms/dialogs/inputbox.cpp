/*
 * Shows a modal prompt with one edit box and OK and Cancel buttons, sized to fit the prompt.
 * InputQuery writes the edited text back into Value only when OK closes the form. InputBox wraps
 * it and returns Default when the user cancels. TFormGuard frees the form on each return path of
 * InputQuery.
 */
#include "platform/forms/dialogs/inputbox.h"

#include <algorithm>
#include <memory>

#include "platform/forms/core/form.h"
#include "platform/forms/core/graphiccontrol.h"
#include "platform/forms/dialogs/dialogtext.h"
#include "platform/forms/edits/edit.h"
#include "platform/forms/widgets/buttons.h"
#include "platform/gdi/text.h"

namespace {

// Frees the dialog on every way out, exceptions included.
struct TFormGuard {
  TForm* Form;
  ~TFormGuard() {
    if (Form) Form->Free();
  }
};

}  // namespace

bool InputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value) {
  TForm* Form = NewForm<TForm>(nullptr);
  TFormGuard Guard{Form};
  Form->SetBorderStyle(bsDialog);
  Form->SetCaption(Caption);
  Form->SetPosition(poScreenCenter);

  // The prompt above the edit.
  auto* Label = new TDialogText(Form, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  Label->SetParent(Form);
  Label->SetCaption(Prompt);
  // The dialog is as wide as its prompt needs, and never narrower than the two buttons.
  RECT Needed{0, 0, 0, 0};
  {
    HDC DC = Form->Canvas()->Handle();
    // DT_CALCRECT measures without drawing: starting from an empty rectangle, it grows right and
    // bottom to the single line's extent.
    DrawTextA(DC, Prompt.c_str(), int(Prompt.size()), &Needed, DT_CALCRECT | DT_SINGLELINE);
  }
  const int Margin = 8;
  // A prompt 300 pixels wide gives Width 316; one 100 pixels wide gives the minimum of 240.
  const int Width = std::max<int>(Needed.right - Needed.left + 2 * Margin, 240);
  const int TextHeight = std::max<int>(Needed.bottom - Needed.top, 13);
  Label->SetBounds(Margin, Margin, Width - 2 * Margin, TextHeight);

  auto* Edit = new TEdit(Form);
  Edit->SetParent(Form);
  Edit->SetBounds(Margin, Margin + TextHeight + 4, Width - 2 * Margin, 21);
  Edit->SetText(Value);
  Edit->SelectAll();

  const int ButtonTop = Edit->Top() + Edit->Height() + 12;
  auto* Ok = new TButton(Form);
  Ok->SetParent(Form);
  Ok->SetCaption("OK");
  Ok->SetModalResult(mrOk);
  Ok->SetDefault(true);
  // The two 75-pixel buttons sit 8 pixels apart, centred: with Width 240 their left edges are at
  // 41 and 124.
  Ok->SetBounds(Width / 2 - 79, ButtonTop, 75, 25);
  auto* Cancel = new TButton(Form);
  Cancel->SetParent(Form);
  Cancel->SetCaption("Cancel");
  Cancel->SetModalResult(mrCancel);
  Cancel->SetCancel(true);
  Cancel->SetBounds(Width / 2 + 4, ButtonTop, 75, 25);

  Form->SetClientWidth(Width);
  Form->SetClientHeight(ButtonTop + 25 + Margin);
  Form->SetActiveControl(Edit);
  // Cancel, Escape or closing the window leaves Value as the caller passed it.
  if (Form->ShowModal() != mrOk) return false;
  Value = Edit->Text();
  return true;
}

std::string InputBox(const std::string& Caption, const std::string& Prompt, const std::string& Default) {
  std::string Value = Default;
  // A cancelled query leaves Value at Default, so the caller cannot tell a cancel from confirming
  // the default text.
  InputQuery(Caption, Prompt, Value);
  return Value;
}
