/*
 * Gives the class library's font dialog component its behaviour: Execute copies Font into a
 * TFontChoice, runs a session through RunFontDialog, and writes the session's choice back into
 * Font when the user confirms. Each Apply press writes it back as well, while the dialog stays
 * open. TakeChoice is the one way back into Font for both paths.
 */
#include "platform/forms/dialogs/fontdialog.h"

KORCAM_REGISTER_CLASS(TFontDialog)

TFontDialog::TFontDialog(TComponent* AOwner) : TCommonDialog(AOwner), FFont(std::make_unique<TFont>()) {}

TFontDialog::~TFontDialog() = default;

void TFontDialog::SetFont(TFont* Value) {
  FFont->Assign(Value);
}

void TFontDialog::TakeChoice(const TFontChoice& Choice) {
  FFont->SetName(Choice.Name);
  FFont->SetSize(Choice.Size);
  TFontStyles Style;
  if (Choice.Bold) Style.Include(fsBold);
  if (Choice.Italic) Style.Include(fsItalic);
  if (Choice.Underline) Style.Include(fsUnderline);
  if (Choice.StrikeOut) Style.Include(fsStrikeOut);
  FFont->SetStyle(Style);
  if (FOptions.Contains(fdEffects)) FFont->SetColor(Choice.Color);
}

bool TFontDialog::Execute() {
  TFontChoice Initial;
  Initial.Name = FFont->Name();
  // A font with no positive size starts the dialog at 10 points, because the session's OK refuses
  // any size below 1.
  Initial.Size = FFont->Size() > 0 ? FFont->Size() : 10;
  const TFontStyles Style = FFont->Style();
  Initial.Bold = Style.Contains(fsBold);
  Initial.Italic = Style.Contains(fsItalic);
  Initial.Underline = Style.Contains(fsUnderline);
  Initial.StrikeOut = Style.Contains(fsStrikeOut);
  Initial.Color = FFont->Color();
  Initial.Charset = FFont->Charset();
  Initial.Pitch = FFont->Pitch();
  TFontDialogSession Session(Initial, FOptions, FMinFontSize, FMaxFontSize);
  // The lambda holds Session by reference, which stays valid because it can only fire while
  // RunFontDialog runs inside this call.
  Session.OnApply = [this, &Session] {
    TakeChoice(Session.Choice());
    OnApply(this, nullptr);
  };
  if (!RunFontDialog(Session)) return false;
  TakeChoice(Session.Choice());
  return true;
}
