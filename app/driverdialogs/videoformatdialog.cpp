#include "app/driverdialogs/videoformatdialog.h"

#include <cstdlib>
#include <string>

#include "platform/forms/dialogs/dialogtext.h"
#include "platform/forms/widgets/combobox.h"
#include "platform/rtl/stringlist.h"

KORCAM_REGISTER_CLASS(TVideoFormatDialog)

std::string TVideoFormatDialog::SizeText(const std::pair<int32_t, int32_t>& Size) {
  return std::to_string(Size.first) + " x " + std::to_string(Size.second);
}

TVideoFormatDialog::TVideoFormatDialog(TCaptureDriver& Driver, HWND Owner)
    : TDriverDialogForm("Video Format", Owner, &Driver), FChoices(Driver.FormatChoices()) {
  const int Margin = Pixels(10), Width = Pixels(360), Row = Pixels(32);
  const int Left = Margin + Pixels(90), ListWidth = Width - Left - Margin;
  AddText("", "Format:", Margin, Margin + Pixels(2), Pixels(85));
  FFormats = new TComboBox(this);
  FFormats->SetName("FormatList");
  FFormats->SetParent(this);
  FFormats->SetStyle(csDropDownList);
  FFormats->SetBounds(Left, Margin, ListWidth, Pixels(24));
  for (const TCaptureFormatChoice& Choice : FChoices) FFormats->Items()->Add(Choice.Name);
  FFormats->OnChange = TNotifyEvent(this, &TVideoFormatDialog::FormatChange);
  AddText("", "Size:", Margin, Margin + Row + Pixels(2), Pixels(85));
  FSizes = new TComboBox(this);
  FSizes->SetName("SizeList");
  FSizes->SetParent(this);
  FSizes->SetStyle(csDropDownList);
  FSizes->SetBounds(Left, Margin + Row, ListWidth, Pixels(24));
  FAnswer = AddText("AnswerText", "", Margin, Margin + 2 * Row, Width - 2 * Margin);
  AddOkCancel(Width, Margin + 2 * Row + Pixels(28));
  ShowCurrent();
}

void TVideoFormatDialog::ShowCurrent() {
  const uint32_t Current = FDriver->CurrentFormatChoice();
  int Index = -1;
  for (size_t Choice = 0; Choice < FChoices.size(); ++Choice)
    if (FChoices[Choice].Id == Current) Index = int(Choice);
  FFormats->SetItemIndex(Index);
  FillSizes();
  const BITMAPINFOHEADER& Format = FDriver->Format();
  const std::string Size = SizeText({Format.biWidth, std::abs(Format.biHeight)});
  FSizes->SetItemIndex(FSizes->Items()->IndexOf(Size));
}

void TVideoFormatDialog::FillSizes() {
  const std::string Before = FSizes->Text();
  FSizes->Items()->Clear();
  const int Index = FFormats->ItemIndex();
  if (Index < 0 || size_t(Index) >= FChoices.size()) return;
  for (const auto& Size : FChoices[size_t(Index)].Sizes) FSizes->Items()->Add(SizeText(Size));
  // The size stays where the new format has it; else the largest that is not larger.
  int Kept = FSizes->Items()->IndexOf(Before);
  if (Kept < 0) Kept = FSizes->Items()->Count() - 1;
  FSizes->SetItemIndex(Kept);
}

void TVideoFormatDialog::FormatChange(TObject*) {
  FillSizes();
  FAnswer->SetCaption("");
}

bool TVideoFormatDialog::Confirm() {
  const int Format = FFormats->ItemIndex();
  const int Size = FSizes->ItemIndex();
  if (Format < 0 || Size < 0) return true;  // nothing chosen: nothing changes
  const TCaptureFormatChoice& Choice = FChoices[size_t(Format)];
  const auto [Width, Height] = Choice.Sizes[size_t(Size)];
  if (FDriver->SetFormatChoice(Choice.Id, Width, Height)) return true;
  if (!FDriver->Present()) {
    PresenceLost();
    return false;
  }
  ShowCurrent();
  const BITMAPINFOHEADER& Now = FDriver->Format();
  FAnswer->SetCaption("The device would not take " + Choice.Name + " at " + SizeText({Width, Height}) +
                      "; it delivers " + SizeText({Now.biWidth, std::abs(Now.biHeight)}));
  return false;
}
