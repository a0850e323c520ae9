/*
 * Implements the frame shared by the dialogs: the constructor fixes a dialog border with only a
 * system menu, and CreateParams attaches the window to its owner while that still exists. Add
 * places a control and links it to the caption placed just before it, so Caption followed by Add
 * on the same parent gives the control its access key.
 */
#include "platform/forms/dialogs/owneddialogform.h"

#include "platform/forms/core/screen.h"
#include "platform/forms/dialogs/dialogtext.h"
#include "platform/gdi/text.h"
#include "platform/user/user.h"

// At 120 dpi, a value of 18 becomes (2160 + 48) / 96 = 23.
int DialogPixels(int Value) {
  return (Value * (Screen ? Screen->PixelsPerInch() : 96) + 48) / 96;
}

TOwnedDialogForm::TOwnedDialogForm(HWND OwnerWindow) : TForm(nullptr, 0), FOwnerWindow(OwnerWindow) {
  SetBorderStyle(bsDialog);
  SetBorderIcons({biSystemMenu});
}

void TOwnedDialogForm::CreateParams(TCreateParams& Params) {
  TForm::CreateParams(Params);
  // The owner may have gone while the dialog was being built; then it stands on its own.
  if (FOwnerWindow && IsWindow(FOwnerWindow)) Params.WndParent = FOwnerWindow;
}

void TOwnedDialogForm::Caption(TWinControl* Parent, const std::string& Text, int Left, int Top, int Width,
                               int Height) {
  auto* Label = new TDialogText(this, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  Label->SetParent(Parent);
  Label->SetCaption(Text);
  Label->SetBounds(Left, Top, Width, Height);
  FPendingCaption = Label;
}

void TOwnedDialogForm::NameByCaption(TControl* Control, TWinControl* Parent) {
  auto* Named = dynamic_cast<TWinControl*>(Control);
  // A control that is not windowed, or sits on another parent, leaves the caption pending for the
  // next control; a later Caption replaces it without linking it.
  if (!FPendingCaption || !Named || FPendingCaption->Parent() != Parent) return;
  FPendingCaption->SetFocusControl(Named);
  FPendingCaption = nullptr;
}

void TOwnedDialogForm::PlaceOn(TControl* Control, TWinControl* Parent, int Left, int Top, int Width,
                               int Height) {
  Control->SetParent(Parent);
  Control->SetBounds(Left, Top, Width, Height);
}

KORCAM_REGISTER_CLASS(TOwnedDialogForm)
