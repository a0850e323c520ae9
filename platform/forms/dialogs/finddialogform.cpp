/*
 * Builds the modal window for a find or replace session and keeps the session in step with its
 * controls. Each edit, check box and radio button writes into the session as soon as it changes.
 * The buttons call the session's FindNext, Replace or ReplaceAll, whose handlers may close the
 * session, and Pressed then ends the modal loop. Sizes are given in dialog units through
 * DialogPixels; the replace window uses a wider label and a narrower edit.
 */
#include "platform/forms/dialogs/finddialogform.h"

#include <algorithm>

#include "platform/forms/core/form.h"
#include "platform/forms/core/screen.h"
#include "platform/forms/dialogs/dialogplacement.h"
#include "platform/forms/dialogs/dialogtext.h"
#include "platform/forms/dialogs/owneddialogform.h"
#include "platform/forms/edits/edit.h"
#include "platform/forms/widgets/buttons.h"
#include "platform/forms/widgets/checkbox.h"
#include "platform/forms/widgets/panel.h"
#include "platform/forms/widgets/radiobutton.h"
#include "platform/gdi/textlayout.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/user.h"

namespace {

class TFindDialogForm : public TOwnedDialogForm {
  KORCAM_CLASS(TFindDialogForm, TOwnedDialogForm)

 public:
  TFindDialogForm(TFindDialogSession& Session, HWND OwnerWindow);

 private:
  void Caption(const std::string& Text, int Left, int Top, int Width);
  void Sync();
  // After a button: the handler may have closed the dialog.
  void Pressed();

  // The session belongs to the caller; ShowFindDialogWindow frees the form before it returns, so
  // the reference does not outlive the session.
  TFindDialogSession& FSession;
  // Controls that are not built stay null: the replace edit and buttons in a find dialog, and any
  // switch the options hide.
  TEdit* FFindEdit = nullptr;
  TEdit* FReplaceEdit = nullptr;
  TCheckBox* FWholeWord = nullptr;
  TCheckBox* FMatchCase = nullptr;
  TRadioButton* FUp = nullptr;
  TRadioButton* FDown = nullptr;
  TButton* FFindNext = nullptr;
  TButton* FReplace = nullptr;
  TButton* FReplaceAll = nullptr;
};

TFindDialogForm::TFindDialogForm(TFindDialogSession& Session, HWND OwnerWindow)
    : TOwnedDialogForm(OwnerWindow), FSession(Session) {
  SetCaption(Session.Title());
  const TFindOptions Options = Session.Options();
  const bool Replacing = Session.Replacing();
  // Label and edit take 64 + 206 or 80 + 190 dialog units, 270 in both kinds, so the button column
  // starts at the same place in both.
  const int M = DialogPixels(8), Row = DialogPixels(23), LabelWidth = DialogPixels(Replacing ? 80 : 64);
  const int EditLeft = M + LabelWidth, EditWidth = DialogPixels(Replacing ? 190 : 206);
  const int ButtonLeft = EditLeft + EditWidth + M, ButtonWidth = DialogPixels(84);
  int Top = M;
  Caption("Fi&nd what:", M, Top, LabelWidth);
  FFindEdit = Add<TEdit>("FindEdit", this, EditLeft, Top, EditWidth, Row);
  FFindEdit->SetText(Session.FindText());
  // Sync follows each edit so that the buttons' enabled state tracks the text as typed.
  FFindEdit->OnChange = TNotifyEvent([this](TObject*) {
    FSession.SetFindText(FFindEdit->Text());
    Sync();
  });
  FFindNext = Add<TButton>("FindNextButton", this, ButtonLeft, Top, ButtonWidth, Row);
  FFindNext->SetCaption("&Find Next");
  // Being the default button, Find Next is what Enter presses.
  FFindNext->SetDefault(true);
  FFindNext->OnClick = TNotifyEvent([this](TObject*) {
    FSession.FindNext();
    Pressed();
  });
  Top += Row + DialogPixels(6);
  // ButtonTop follows the button column on its own, so Replace and Replace All stack under Find
  // Next while Top moves past the edit rows for the switches.
  int ButtonTop = Top;
  if (Replacing) {
    Caption("Re&place with:", M, Top, LabelWidth);
    FReplaceEdit = Add<TEdit>("ReplaceEdit", this, EditLeft, Top, EditWidth, Row);
    FReplaceEdit->SetText(Session.ReplaceText());
    FReplaceEdit->OnChange =
        TNotifyEvent([this](TObject*) { FSession.SetReplaceText(FReplaceEdit->Text()); });
    FReplace = Add<TButton>("ReplaceButton", this, ButtonLeft, ButtonTop, ButtonWidth, Row);
    FReplace->SetCaption("&Replace");
    FReplace->OnClick = TNotifyEvent([this](TObject*) {
      FSession.Replace();
      Pressed();
    });
    ButtonTop += Row + DialogPixels(6);
    FReplaceAll = Add<TButton>("ReplaceAllButton", this, ButtonLeft, ButtonTop, ButtonWidth, Row);
    FReplaceAll->SetCaption("Replace &All");
    FReplaceAll->OnClick = TNotifyEvent([this](TObject*) {
      FSession.ReplaceAll();
      Pressed();
    });
    ButtonTop += Row + DialogPixels(6);
    // Top passes the replace row, with a 10-unit gap before the check boxes.
    Top += Row + DialogPixels(10);
  }
  TButton* Cancel = Add<TButton>("CancelButton", this, ButtonLeft, ButtonTop, ButtonWidth, Row);
  Cancel->SetCaption("Cancel");
  Cancel->SetCancel(true);
  // Escape or Cancel ends the modal loop without calling the session; RunFindDialog closes the
  // session afterwards.
  Cancel->SetModalResult(mrCancel);

  const int CheckWidth = DialogPixels(Replacing ? 200 : 160);
  if (!Options.Contains(frHideWholeWord)) {
    FWholeWord = Add<TCheckBox>("WholeWordBox", this, M, Top, CheckWidth, DialogPixels(20));
    FWholeWord->SetCaption("Match &whole word only");
    FWholeWord->SetChecked(Options.Contains(frWholeWord));
    FWholeWord->SetEnabled(!Options.Contains(frDisableWholeWord));
    // SetWholeWord ignores the click when the options disable the switch, so a greyed box cannot
    // change the session.
    FWholeWord->OnClick = TNotifyEvent([this](TObject*) { FSession.SetWholeWord(FWholeWord->Checked()); });
  }
  if (!Options.Contains(frHideMatchCase)) {
    FMatchCase =
        Add<TCheckBox>("MatchCaseBox", this, M, Top + DialogPixels(24), CheckWidth, DialogPixels(20));
    FMatchCase->SetCaption("Match &case");
    FMatchCase->SetChecked(Options.Contains(frMatchCase));
    FMatchCase->SetEnabled(!Options.Contains(frDisableMatchCase));
    FMatchCase->OnClick = TNotifyEvent([this](TObject*) { FSession.SetMatchCase(FMatchCase->Checked()); });
  }
  // A replace dialog has no direction box, because its session always searches downward.
  if (!Replacing && !Options.Contains(frHideUpDown)) {
    // The box fills the space between the check box column and the button column, starting 4 units
    // above the first check box row.
    auto* Direction = Add<TGroupBox>("DirectionBox", this, M + CheckWidth + M, Top - DialogPixels(4),
                                     ButtonLeft - (M + CheckWidth + M) - M, DialogPixels(48));
    Direction->SetCaption("Direction");
    FUp = Add<TRadioButton>("UpButton", Direction, DialogPixels(8), DialogPixels(20), DialogPixels(44),
                            DialogPixels(20));
    FUp->SetCaption("&Up");
    FDown = Add<TRadioButton>("DownButton", Direction, DialogPixels(56), DialogPixels(20), DialogPixels(60),
                              DialogPixels(20));
    FDown->SetCaption("&Down");
    (Options.Contains(frDown) ? FDown : FUp)->SetChecked(true);
    for (TRadioButton* Button : {FUp, FDown}) {
      Button->SetEnabled(!Options.Contains(frDisableUpDown));
      // Both radio buttons share one handler that reads the Down button, so a click on either sets
      // the direction from whether Down is checked.
      Button->OnClick = TNotifyEvent([this](TObject*) { FSession.SetDown(FDown->Checked()); });
    }
  }
  SetClientWidth(ButtonLeft + ButtonWidth + M);
  // The height covers whichever ends lower: the two switch rows (24 units apart, 52 in all) or the
  // button column.
  SetClientHeight(std::max(Top + DialogPixels(52), ButtonTop + Row + M));
  // The buttons start disabled when the session cannot find with the starting text.
  Sync();
  SetActiveControl(FFindEdit);
}

void TFindDialogForm::Caption(const std::string& Text, int Left, int Top, int Width) {
  TOwnedDialogForm::Caption(this, Text, Left, Top, Width, DialogPixels(23));
}

void TFindDialogForm::Sync() {
  const bool Can = FSession.CanFind();
  FFindNext->SetEnabled(Can);
  if (FReplace) FReplace->SetEnabled(Can);
  if (FReplaceAll) FReplaceAll->SetEnabled(Can);
}

// A handler that called CloseDialog has closed the session; the window then ends as if cancelled.
void TFindDialogForm::Pressed() {
  if (FSession.Closed()) SetModalResult(mrCancel);
}

KORCAM_REGISTER_CLASS(TFindDialogForm)

}  // namespace

// The owner is whatever window is active when the dialog opens.
void ShowFindDialogWindow(TFindDialogSession& Session) {
  HWND Owner = GetActiveWindow();
  auto* Form = new TFindDialogForm(Session, Owner);
  // The form is freed when the function returns, including when ShowModal throws.
  const TScopeExit FreeForm([Form] { Form->Free(); });
  // Near the top of the window it was opened from, so the text found below stays in sight.
  PlaceDialogOverOwner(Form, Owner, Form->Width(), DialogPixels(40));
  // The modal loop runs only when the session is not already closed.
  if (!Session.Closed()) Form->ShowModal();
}
