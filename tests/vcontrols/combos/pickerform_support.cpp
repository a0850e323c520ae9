/*
 * Builds the pickers' test form from its form text, defines the scripted steps and the colours
 * they should leave, and plays them headless. PickerClickPoint turns a combo step into the middle
 * of its drop-down button, in form client coordinates. RunPickersHeadless shows the form, takes a
 * picture, plays each step, moves the pointer off and takes another picture. It then collects the
 * combos' colours, the recorded changes and the focused control's name.
 */
#include "platform/forms/core/application.h"
#include "platform/user/user.h"
#include "tests/platform/backends/headless/headlessrun.h"
#include "tests/vcontrols/combos/pickerform.h"

KORCAM_REGISTER_CLASS(TVcPickersForm)

void TVcPickersForm::ComboChange(TObject* Sender) {
  // A sender that is not a component is not recorded; repeated changes of one combo each add its
  // name again.
  if (auto* Component = dynamic_cast<TComponent*>(Sender)) Changes.push_back(Component->Name());
}

TVcPickersHolder MakePickersForm() {
  // The fixture is registered before NewForm, which reads the form from that text.
  RegisterFormFixture("tests/fixtures/forms/vcpickers.form", "forms/vcpickersform.form");
  return TVcPickersHolder(NewForm<TVcPickersForm>(nullptr));
}

// Aqua is item 14 of the default list, White item 15; the shadow's list starts with None, then
// Black; the effects' list, by hue with greys last, ends with White.
const TPickerStep PickerSteps[] = {
    {"open the text colour", "ColorText", {-1, -1}, 0},
    {"down to White", nullptr, {}, VK_DOWN},
    {"take it", nullptr, {}, VK_RETURN},
    {"open the shadow colour", "ColorShadow", {-1, -1}, 0},
    {"down to Black", nullptr, {}, VK_DOWN},
    {"click beside it: it closes and takes nothing", "VcPickersForm", {300, 230}, 0},
    {"open the effect colour", "ColorEffects", {-1, -1}, 0},
    {"to the end", nullptr, {}, VK_END},
    {"take it", nullptr, {}, VK_RETURN},
};
const size_t PickerStepCount = std::size(PickerSteps);
const char* const PickerCombos[3] = {"ColorText", "ColorShadow", "ColorEffects"};
const TColor PickerColours[3] = {clWhite, clNone, clWhite};

POINT PickerClickPoint(TVcPickersForm* Form, const TPickerStep& Step) {
  // A step naming the form itself finds no combo and falls through to its own point; combo steps'
  // {-1, -1} is never used.
  if (auto* Combo = Form->Find<TvcCustomCombo>(Step.Control)) {
    TWinControl* Host = Combo->ButtonHost();
    // Integer halves: a host at left 100 and width 17 gives x 108.
    const POINT Middle{Host->Left() + Host->Width() / 2, Host->Top() + Host->Height() / 2};
    return Form->ScreenToClient(Combo->ClientToScreen(Middle));
  }
  return Step.At;
}

TPickerRun RunPickersHeadless() {
  THeadlessRun Headless;
  TPickerRun Run;
  TVcPickersHolder Form = MakePickersForm();
  Headless.Show(Form.get());
  Run.Before = Headless.ClientImage(Form.get());
  for (size_t Index = 0; Index < PickerStepCount; ++Index) {
    const TPickerStep& Step = PickerSteps[Index];
    if (Step.Control)
      Headless.Click(Form.get(), PickerClickPoint(Form.get(), Step));
    else
      Headless.Key(Step.VirtualKey);
  }
  // With the pointer off the form, nothing shows a hot look in the after picture.
  Headless.PointerAway();
  Run.After = Headless.ClientImage(Form.get());
  for (const char* Name : PickerCombos)
    Run.Colours.push_back(Form->Find<TvcColorCombo>(Name)->SelectedColor());
  Run.Changes = Form->Changes;
  // FocusedName stays empty when no known control has the focus.
  if (TWinControl* Focused = TWinControl::FindControl(GetFocus())) Run.FocusedName = Focused->Name();
  return Run;
}
