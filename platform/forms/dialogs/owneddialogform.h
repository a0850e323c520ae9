#pragma once
// The frame our own modal dialogs share: a dialog border, a window owned by the window they were
// opened from, sizes in pixels of a 96-dpi layout scaled to the screen, and the way their
// controls and captions are placed.

#include <string>

#include "platform/forms/core/form.h"

// Value pixels of a 96-dpi layout on this screen.
int DialogPixels(int Value);

class TDialogText;

class TOwnedDialogForm : public TForm {
  KORCAM_CLASS(TOwnedDialogForm, TForm)

 public:
  explicit TOwnedDialogForm(HWND OwnerWindow);

 protected:
  void CreateParams(TCreateParams& Params) override;

  // A control of this form, named (when Name is given) and placed on Parent.
  template <class T>
  T* Add(const char* Name, TWinControl* Parent, int Left, int Top, int Width, int Height) {
    auto* Control = new T(this);
    if (Name) Control->SetName(Name);
    PlaceOn(Control, Parent, Left, Top, Width, Height);
    NameByCaption(Control, Parent);
    return Control;
  }
  // A one-line caption left of the control it names, vertically centred in Height. The control
  // added next on the same parent is the one it names: Alt and the caption's '&' letter go there.
  void Caption(TWinControl* Parent, const std::string& Text, int Left, int Top, int Width,
               int Height = DialogPixels(18));

 private:
  static void PlaceOn(TControl* Control, TWinControl* Parent, int Left, int Top, int Width, int Height);
  void NameByCaption(TControl* Control, TWinControl* Parent);

  // The caption last placed, until the control it names is added.
  TDialogText* FPendingCaption = nullptr;

  HWND FOwnerWindow;
};
