/*
 * Builds a dialog with two drop-down lists. The format list holds the driver's format choices,
 * read once into FChoices when the dialog is built, and the size list holds the sizes of whichever
 * format is selected. ShowCurrent selects what the driver reports now by matching its choice id
 * and the size text of its bitmap header. FillSizes remembers the size shown for the previously
 * shown format (FFormatShown), so SizeFor can carry it over to the new format's list. Confirm asks
 * the driver for the chosen id and size; if the device refuses, the dialog re-selects the device's
 * state, writes the answer and stays open.
 */
#include "app/driverdialogs/videoformatdialog.h"

#include <cstdlib>
#include <string>

#include "platform/forms/dialogs/dialogtext.h"
#include "platform/forms/widgets/combobox.h"
#include "platform/gdi/text.h"
#include "platform/rtl/stringlist.h"

KORCAM_REGISTER_CLASS(TVideoFormatDialog)

std::string TVideoFormatDialog::SizeText(const std::pair<int32_t, int32_t>& Size) {
  // This text is also the lookup key in ShowCurrent (IndexOf on the list items), so the items and
  // this function must build the same text.
  return std::to_string(Size.first) + " x " + std::to_string(Size.second);
}

TVideoFormatDialog::TVideoFormatDialog(TCaptureDriver& Driver, HWND Owner)
    : TDriverDialogForm("Video Format", Owner, &Driver), FChoices(Driver.FormatChoices()) {
  const int Margin = Pixels(10), Width = Pixels(360), Row = Pixels(32);
  // Labels get 90 units and the lists take the rest. Before Pixels: lists start at 10 + 90 = 100
  // and are 360 - 100 - 10 = 250 wide.
  const int Left = Margin + Pixels(90), ListWidth = Width - Left - Margin;
  AddText("", "Format:", Margin, Margin + Pixels(2), Pixels(85));
  FFormats = new TComboBox(this);
  FFormats->SetName("FormatList");
  FFormats->SetParent(this);
  FFormats->SetStyle(csDropDownList);
  FFormats->SetBounds(Left, Margin, ListWidth, Pixels(24));
  // Items are added in FChoices order, so an item index is also an index into FChoices; FillSizes
  // and Confirm rely on that.
  for (const TCaptureFormatChoice& Choice : FChoices) FFormats->Items()->Add(Choice.Name);
  FFormats->OnChange = TNotifyEvent(this, &TVideoFormatDialog::FormatChange);
  AddText("", "Size:", Margin, Margin + Row + Pixels(2), Pixels(85));
  FSizes = new TComboBox(this);
  FSizes->SetName("SizeList");
  FSizes->SetParent(this);
  FSizes->SetStyle(csDropDownList);
  FSizes->SetBounds(Left, Margin + Row, ListWidth, Pixels(24));
  // Two lines: the device's answer names a format and two sizes.
  FAnswer = AddText("AnswerText", "", Margin, Margin + 2 * Row, Width - 2 * Margin,
                    DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
  FAnswer->SetHeight(Pixels(36));
  AddOkCancel(Width, Margin + 2 * Row + Pixels(44));
  // FFormatShown is still -1 here, so FillSizes has no previous size, passes {0, 0} to SizeFor and
  // gets the smallest size. ShowCurrent then replaces that selection with the device's own size.
  ShowCurrent();
}

void TVideoFormatDialog::ShowCurrent() {
  const uint32_t Current = FDriver->CurrentFormatChoice();
  int Index = -1;
  // If no choice has the current id, Index stays -1; the format list shows nothing and FillSizes
  // leaves the size list empty.
  for (size_t Choice = 0; Choice < FChoices.size(); ++Choice)
    if (FChoices[Choice].Id == Current) Index = int(Choice);
  FFormats->SetItemIndex(Index);
  FillSizes();
  const BITMAPINFOHEADER& Format = FDriver->Format();
  // biHeight is negative for a top-down bitmap, so abs gives the row count either way.
  const std::string Size = SizeText({Format.biWidth, std::abs(Format.biHeight)});
  // A device size the format does not list gives IndexOf -1, so no size is selected and Confirm
  // then changes nothing.
  FSizes->SetItemIndex(FSizes->Items()->IndexOf(Size));
}

int TVideoFormatDialog::SizeFor(const std::vector<std::pair<int32_t, int32_t>>& Sizes,
                                const std::pair<int32_t, int32_t>& Before) {
  // A device lists its sizes in an order of its own: the list's last is not its largest, and may
  // be far larger than the size the user had (a high-resolution format at a few frames a second).
  const auto Pixels = [](const std::pair<int32_t, int32_t>& Size) {
    // The product is formed in 64 bits because two int32 sides can overflow 32 bits.
    return int64_t(Size.first) * Size.second;
  };
  int Best = -1, Smallest = -1;
  for (int Index = 0; Index < int(Sizes.size()); ++Index) {
    const auto& Size = Sizes[size_t(Index)];
    if (Size == Before) return Index;
    // The strict < keeps the first of several sizes with equal pixel counts.
    if (Smallest < 0 || Pixels(Size) < Pixels(Sizes[size_t(Smallest)])) Smallest = Index;
    if (Size.first <= Before.first && Size.second <= Before.second &&
        (Best < 0 || Pixels(Size) > Pixels(Sizes[size_t(Best)])))
      Best = Index;
  }
  // Example: for {640x480, 1280x720, 320x240} and Before 800x600, 1280x720 is too wide, and
  // 640x480 (307200 pixels) beats 320x240, so the result is 0. For Before 100x100 nothing fits,
  // and the smallest, 320x240, gives 2.
  return Best >= 0 ? Best : Smallest;
}

void TVideoFormatDialog::FillSizes() {
  std::pair<int32_t, int32_t> Before{0, 0};
  // The old size is read through FFormatShown, not the format list, because when OnChange fires
  // the format list already shows the new format while the size list still holds the old format's
  // sizes.
  if (const int Format = FFormatShown, Size = FSizes->ItemIndex();
      Format >= 0 && size_t(Format) < FChoices.size() && Size >= 0 &&
      size_t(Size) < FChoices[size_t(Format)].Sizes.size())
    Before = FChoices[size_t(Format)].Sizes[size_t(Size)];
  FSizes->Items()->Clear();
  const int Index = FFormats->ItemIndex();
  // FFormatShown changes even for an invalid index, so a later call never reads the cleared list
  // as if it were the old format's.
  FFormatShown = Index;
  if (Index < 0 || size_t(Index) >= FChoices.size()) return;
  for (const auto& Size : FChoices[size_t(Index)].Sizes) FSizes->Items()->Add(SizeText(Size));
  FSizes->SetItemIndex(SizeFor(FChoices[size_t(Index)].Sizes, Before));
}

void TVideoFormatDialog::FormatChange(TObject*) {
  FillSizes();
  // The old answer named an earlier choice, so it is cleared once the format changes.
  FAnswer->SetCaption("");
}

bool TVideoFormatDialog::Confirm() {
  const int Format = FFormats->ItemIndex();
  const int Size = FSizes->ItemIndex();
  if (Format < 0 || Size < 0) return true;  // nothing chosen: nothing changes
  const TCaptureFormatChoice& Choice = FChoices[size_t(Format)];
  const auto [Width, Height] = Choice.Sizes[size_t(Size)];
  if (FDriver->SetFormatChoice(Choice.Id, Width, Height)) return true;
  // A refusal may mean the device has gone; only in that case is presence reported, and the lists
  // are then left as they are.
  if (!FDriver->Present()) {
    PresenceLost();
    return false;
  }
  // This discards the user's selection and refills the sizes for the device's current format.
  // Width, Height and Choice were read before this, so the message still names what was asked for.
  ShowCurrent();
  const BITMAPINFOHEADER& Now = FDriver->Format();
  FAnswer->SetCaption("The device would not take " + Choice.Name + " at " + SizeText({Width, Height}) +
                      "; it delivers " + SizeText({Now.biWidth, std::abs(Now.biHeight)}));
  return false;
}
