#include "app/driverdialogs/videodisplaydialog.h"

#include <cstdlib>
#include <string>

#include "app/driverdialogs/videoformatdialog.h"
#include "platform/capture/capturedriver.h"

KORCAM_REGISTER_CLASS(TVideoDisplayDialog)

TVideoDisplayDialog::TVideoDisplayDialog(TCaptureDriver& Driver, HWND Owner)
    : TDriverDialogForm("Video Display", Owner, &Driver) {
  const int Margin = Pixels(10), Width = Pixels(320), Row = Pixels(24);
  const int Left = Margin + Pixels(90);
  std::string Format;
  for (const TCaptureFormatChoice& Choice : Driver.FormatChoices())
    if (Choice.Id == Driver.CurrentFormatChoice()) Format = Choice.Name;
  const BITMAPINFOHEADER& Header = Driver.Format();
  if (Format.empty())
    Format = Header.biCompression == BI_RGB ? "RGB " + std::to_string(Header.biBitCount) + "-bit"
                                            : FourCCToString(Header.biCompression);
  AddText("", "Format:", Margin, Margin, Pixels(85));
  AddText("FormatText", Format, Left, Margin, Width - Left - Margin);
  AddText("", "Size:", Margin, Margin + Row, Pixels(85));
  AddText("SizeText", TVideoFormatDialog::SizeText({Header.biWidth, std::abs(Header.biHeight)}), Left,
          Margin + Row, Width - Left - Margin);
  AddOkCancel(Width, Margin + 2 * Row + Pixels(10), false);
}
