/*
 * Builds the font dialog's window as a view of a TFontDialogSession. Each control writes what the
 * user does into the session, and the session's OnChange calls Sync, which pushes the whole choice
 * back into every control and the sample. FSyncing keeps Sync's own changes to the controls from
 * being sent back into the session. OK asks the session for a Problem and accepts only when there
 * is none. ShowFontDialogWindow runs the form modally and cancels the session unless OK accepted
 * it.
 */
#include "platform/forms/dialogs/fontdialogform.h"

#include <algorithm>

#include "platform/forms/core/form.h"
#include "platform/forms/core/graphiccontrol.h"
#include "platform/forms/core/screen.h"
#include "platform/forms/dialogs/dialogplacement.h"
#include "platform/forms/dialogs/dialogtext.h"
#include "platform/forms/dialogs/messagebox.h"
#include "platform/forms/dialogs/owneddialogform.h"
#include "platform/forms/edits/edit.h"
#include "platform/forms/graphics/font.h"
#include "platform/forms/widgets/buttons.h"
#include "platform/forms/widgets/checkbox.h"
#include "platform/forms/widgets/combobox.h"
#include "platform/forms/widgets/listbox.h"
#include "platform/forms/widgets/panel.h"
#include "platform/gdi/text.h"
#include "platform/gdi/textlayout.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/sysutils.h"
#include "platform/user/user.h"

namespace {

// The sample text in the font being chosen, centred.
class TFontSample : public TGraphicControl {
  KORCAM_CLASS(TFontSample, TGraphicControl)

 public:
  explicit TFontSample(TComponent* AOwner) : TGraphicControl(AOwner) {}
  // Sync sets this font from the session's choice and then invalidates the control, so Paint
  // always shows the latest choice.
  TFont Shown;

 protected:
  // Filling the whole client area first clears the previous sample, so a smaller font leaves
  // nothing of the larger one behind; the clear brush then draws the text without a background
  // box.
  void Paint() override {
    TCanvas* C = Canvas();
    RECT R = ClientRect();
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(clWindow);
    C->FillRect(R);
    C->SetFont(&Shown);
    C->Brush()->SetStyle(bsClear);
    DrawTextA(C->Handle(), "AaBbYyZz", -1, &R, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
};
KORCAM_REGISTER_CLASS(TFontSample)

class TFontDialogForm : public TOwnedDialogForm {
  KORCAM_CLASS(TFontDialogForm, TOwnedDialogForm)

 public:
  TFontDialogForm(TFontDialogSession& Session, HWND OwnerWindow);
  ~TFontDialogForm() override;

 private:
  void Sync();
  void OkClick(TObject* Sender);

  TFontDialogSession& FSession;
  // True while Sync writes into the controls, and every handler returns early while it is set;
  // otherwise a SetText or SetItemIndex would call a session setter, whose Changed would run Sync
  // again from inside itself.
  bool FSyncing = false;
  TEdit* FFontEdit = nullptr;
  TListBox* FFontList = nullptr;
  TListBox* FStyleList = nullptr;
  TEdit* FSizeEdit = nullptr;
  TListBox* FSizeList = nullptr;
  TCheckBox* FStrikeOut = nullptr;
  TCheckBox* FUnderline = nullptr;
  TComboBox* FColor = nullptr;
  TFontSample* FSample = nullptr;
};

TFontDialogForm::TFontDialogForm(TFontDialogSession& Session, HWND OwnerWindow)
    : TOwnedDialogForm(OwnerWindow), FSession(Session) {
  SetCaption(Session.Title());
  const TFontDialogOptions Options = Session.Options();
  const int M = DialogPixels(8), Row = DialogPixels(23), ListHeight = DialogPixels(120);
  const int FontWidth = DialogPixels(170), StyleWidth = DialogPixels(110), SizeWidth = DialogPixels(60);
  // Columns run left to right with one margin between them: font, style, size, and then the
  // buttons two margins past the size column.
  const int StyleLeft = M + FontWidth + M, SizeLeft = StyleLeft + StyleWidth + M;
  const int ButtonLeft = SizeLeft + SizeWidth + M * 2, ButtonWidth = DialogPixels(80);

  Caption(this, "&Font:", M, M, FontWidth);
  FFontEdit = Add<TEdit>("FontEdit", this, M, M + DialogPixels(18), FontWidth, Row);
  FFontList = Add<TListBox>("FontList", this, M, FFontEdit->Top() + Row, FontWidth, ListHeight);
  for (const std::string& Family : Session.Families()) FFontList->Items()->Add(Family);
  // Typed text goes to the session as it stands; SetName changes it only to take the list's
  // spelling of a family the list holds in another case.
  FFontEdit->OnChange = TNotifyEvent([this](TObject*) {
    if (FSyncing) return;
    FSession.SetName(FFontEdit->Text());
  });
  FFontList->OnClick = TNotifyEvent([this](TObject*) {
    // An ItemIndex of -1 means no item is selected, and it is ignored.
    if (FSyncing || FFontList->ItemIndex() < 0) return;
    FSession.SetName(FFontList->Items()->Strings(FFontList->ItemIndex()));
  });

  Caption(this, "Font st&yle:", StyleLeft, M, StyleWidth);
  FStyleList = Add<TListBox>("StyleList", this, StyleLeft, FFontEdit->Top(), StyleWidth, ListHeight + Row);
  for (const std::string& Style : TFontDialogSession::StyleNames()) FStyleList->Items()->Add(Style);
  FStyleList->OnClick = TNotifyEvent([this](TObject*) {
    // The list's rows follow the session's style index: 0 Regular, 1 Italic, 2 Bold, 3 Bold
    // Italic. SetStyle decodes the index back into Bold and Italic.
    if (!FSyncing) FSession.SetStyle(FStyleList->ItemIndex());
  });

  Caption(this, "&Size:", SizeLeft, M, SizeWidth);
  FSizeEdit = Add<TEdit>("SizeEdit", this, SizeLeft, FFontEdit->Top(), SizeWidth, Row);
  FSizeList = Add<TListBox>("SizeList", this, SizeLeft, FFontEdit->Top() + Row, SizeWidth, ListHeight);
  for (int Size : Session.Sizes()) FSizeList->Items()->Add(std::to_string(Size));
  FSizeEdit->OnChange = TNotifyEvent([this](TObject*) {
    // The session keeps any text, but it changes Choice.Size only for a whole number from 1 to
    // 1638. While "1" is being typed on the way to "14", the sample therefore shows size 1 for a
    // moment.
    if (!FSyncing) FSession.SetSizeText(FSizeEdit->Text());
  });
  FSizeList->OnClick = TNotifyEvent([this](TObject*) {
    if (FSyncing || FSizeList->ItemIndex() < 0) return;
    FSession.SetSizeText(FSizeList->Items()->Strings(FSizeList->ItemIndex()));
  });
  // These options disable the controls rather than hide them, so the session keeps the initial
  // style and size.
  const bool NoStyle = Options.Contains(fdNoStyleSel), NoSize = Options.Contains(fdNoSizeSel);
  FStyleList->SetEnabled(!NoStyle);
  FSizeEdit->SetEnabled(!NoSize);
  FSizeList->SetEnabled(!NoSize);

  const int GroupTop = FFontList->Top() + ListHeight + M;
  const int GroupHeight = DialogPixels(112);
  // Below the group boxes' captions.
  const int Inside = DialogPixels(18);
  int SampleLeft = M;
  // Without fdEffects the strike-out, underline and colour controls are never created and stay
  // null. Sync tests each one before using it, and the sample box moves left into the space the
  // effects box would take.
  if (Options.Contains(fdEffects)) {
    auto* Effects = Add<TGroupBox>("EffectsBox", this, M, GroupTop, FontWidth, GroupHeight);
    Effects->SetCaption("Effects");
    FStrikeOut = Add<TCheckBox>("StrikeOutBox", Effects, M, Inside, FontWidth - 2 * M, DialogPixels(20));
    FStrikeOut->SetCaption("Stri&keout");
    FStrikeOut->OnClick = TNotifyEvent([this](TObject*) {
      if (!FSyncing) FSession.SetStrikeOut(FStrikeOut->Checked());
    });
    FUnderline = Add<TCheckBox>("UnderlineBox", Effects, M, Inside + DialogPixels(22), FontWidth - 2 * M,
                                DialogPixels(20));
    FUnderline->SetCaption("&Underline");
    FUnderline->OnClick = TNotifyEvent([this](TObject*) {
      if (!FSyncing) FSession.SetUnderline(FUnderline->Checked());
    });
    Caption(Effects, "&Color:", M, Inside + DialogPixels(48), DialogPixels(44));
    FColor = Add<TComboBox>("ColorCombo", Effects, M + DialogPixels(46), Inside + DialogPixels(46),
                            FontWidth - 3 * M - DialogPixels(46), Row);
    FColor->SetStyle(csDropDownList);
    for (const auto& [Name, Color] : TFontDialogSession::Colors()) FColor->Items()->Add(Name);
    FColor->OnChange = TNotifyEvent([this](TObject*) {
      if (FSyncing || FColor->ItemIndex() < 0) return;
      // The combo was filled in the order of Colors(), so its index picks the same entry.
      FSession.SetColor(TFontDialogSession::Colors()[size_t(FColor->ItemIndex())].second);
    });
    // With effects shown, the sample spans only the style and size columns, beside the effects
    // box.
    SampleLeft = StyleLeft;
  }
  auto* SampleBox =
      Add<TGroupBox>("SampleBox", this, SampleLeft, GroupTop, SizeLeft + SizeWidth - SampleLeft, GroupHeight);
  SampleBox->SetCaption("Sample");
  FSample =
      Add<TFontSample>("Sample", SampleBox, M, Inside, SampleBox->Width() - 2 * M, GroupHeight - Inside - M);

  auto* Ok = Add<TButton>("OkButton", this, ButtonLeft, FFontEdit->Top(), ButtonWidth, Row);
  Ok->SetCaption("OK");
  Ok->SetDefault(true);
  Ok->OnClick = TNotifyEvent(this, &TFontDialogForm::OkClick);
  auto* Cancel =
      Add<TButton>("CancelButton", this, ButtonLeft, Ok->Top() + Row + DialogPixels(6), ButtonWidth, Row);
  Cancel->SetCaption("Cancel");
  Cancel->SetCancel(true);
  // Cancel closes the form without passing through OkClick, and ShowFontDialogWindow then cancels
  // the session.
  Cancel->SetModalResult(mrCancel);
  if (Options.Contains(fdApplyButton)) {
    auto* Apply = Add<TButton>("ApplyButton", this, ButtonLeft, Cancel->Top() + Row + DialogPixels(6),
                               ButtonWidth, Row);
    Apply->SetCaption("&Apply");
    // The session fires its OnApply only when Problem is empty, so an invalid size makes Apply do
    // nothing. The form stays open either way.
    Apply->OnClick = TNotifyEvent([this](TObject*) { FSession.Apply(); });
  }
  SetClientWidth(ButtonLeft + ButtonWidth + M);
  SetClientHeight(GroupTop + GroupHeight + M);
  // From here on every session setter redraws the form. The first Sync fills the controls from the
  // initial choice.
  Session.OnChange = [this] { Sync(); };
  Sync();
  SetActiveControl(FFontEdit);
}

TFontDialogForm::~TFontDialogForm() {
  // The session belongs to the caller, who may use it after the form is freed, so its callback
  // must stop pointing at this form.
  FSession.OnChange = nullptr;
}

void TFontDialogForm::Sync() {
  FSyncing = true;
  const TFontChoice& Choice = FSession.Choice();
  // A field being typed in keeps its text; the lists follow it.
  if (CompareText(FFontEdit->Text(), Choice.Name) != 0) FFontEdit->SetText(Choice.Name);
  // An exact match (ignoring case) wins and ends the search; otherwise the first family that
  // starts with the name is kept. Typing "Lib" over "DejaVu Sans, Liberation Mono, Liberation
  // Sans" selects Liberation Mono. When nothing matches, the list's selection is left as it was.
  int Found = -1;
  for (int Index = 0; Index < FFontList->Count(); ++Index) {
    const std::string Family = FFontList->Items()->Strings(Index);
    if (CompareText(Family, Choice.Name) == 0) {
      Found = Index;
      break;
    }
    if (Found < 0 && !Choice.Name.empty() &&
        CompareText(Family.substr(0, Choice.Name.size()), Choice.Name) == 0)
      Found = Index;
  }
  if (Found >= 0) FFontList->SetItemIndex(Found);
  FStyleList->SetItemIndex(FSession.StyleIndex());
  if (FSizeEdit->Text() != FSession.SizeText()) FSizeEdit->SetText(FSession.SizeText());
  // IndexOf gives -1 for a size the list does not offer, such as 13.
  FSizeList->SetItemIndex(FSizeList->Items()->IndexOf(std::to_string(Choice.Size)));
  if (FStrikeOut) FStrikeOut->SetChecked(Choice.StrikeOut);
  if (FUnderline) FUnderline->SetChecked(Choice.Underline);
  if (FColor) {
    int ColorIndex = -1;
    const auto& Colors = TFontDialogSession::Colors();
    // Comparing through ColorToRGB lets a system colour such as clWindowText match the basic
    // colour with the same RGB value. The loop does not stop at a match, so the last matching
    // entry wins; no match gives -1.
    for (size_t Index = 0; Index < Colors.size(); ++Index)
      if (ColorToRGB(Colors[Index].second) == ColorToRGB(Choice.Color)) ColorIndex = int(Index);
    FColor->SetItemIndex(ColorIndex);
  }
  // The sample always shows underline, strike-out and colour from the choice, even when the
  // effects controls are absent.
  FSample->Shown.SetName(Choice.Name);
  FSample->Shown.SetSize(Choice.Size);
  TFontStyles Style;
  if (Choice.Bold) Style.Include(fsBold);
  if (Choice.Italic) Style.Include(fsItalic);
  if (Choice.Underline) Style.Include(fsUnderline);
  if (Choice.StrikeOut) Style.Include(fsStrikeOut);
  FSample->Shown.SetStyle(Style);
  FSample->Shown.SetColor(Choice.Color);
  FSample->Invalidate();
  FSyncing = false;
}

void TFontDialogForm::OkClick(TObject*) {
  const std::string Problem = FSession.Problem();
  if (!Problem.empty()) {
    MessageBoxA(Handle(), Problem.c_str(), FSession.Title().c_str(), MB_OK | MB_ICONWARNING);
    // Every size message from Problem begins with "Size", so it sends focus to the size field; the
    // others, about the family, send it to the font field. CanFocus guards against a field that
    // fdNoSizeSel disabled.
    TEdit* Field = Problem.rfind("Size", 0) == 0 ? FSizeEdit : FFontEdit;
    if (Field->CanFocus()) {
      Field->SetFocus();
      Field->SelectAll();
    }
    return;
  }
  // Problem was just found empty, so Accept succeeds here; mrOk then ends ShowModal.
  FSession.Accept();
  SetModalResult(mrOk);
}

KORCAM_REGISTER_CLASS(TFontDialogForm)

}  // namespace

void ShowFontDialogWindow(TFontDialogSession& Session) {
  // The active window becomes the owner, so the dialog is placed over it. The scope guard frees
  // the form on every way out of this function.
  HWND Owner = GetActiveWindow();
  auto* Form = new TFontDialogForm(Session, Owner);
  const TScopeExit FreeForm([Form] { Form->Free(); });
  PlaceDialogOverOwner(Form, Owner, Form->Width());
  // Closing by any way other than OK, or with a session that was never accepted, leaves the
  // session cancelled.
  if (Form->ShowModal() != mrOk || !Session.Accepted()) Session.Cancel();
}
