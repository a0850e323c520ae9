#include "app/driverdialogs/videocompressiondialog.h"

#include <string>

#include "platform/capture/capturedialog.h"
#include "platform/forms/dialogs/dialogtext.h"
#include "platform/forms/widgets/trackbar.h"
#include "platform/gdi/text.h"

KORCAM_REGISTER_CLASS(TVideoCompressionDialog)

TVideoCompressionDialog::TVideoCompressionDialog(TMovieCompression& Compression, HWND Owner)
    : TDriverDialogForm("Video Compression", Owner, nullptr), FCompression(Compression) {
  const int Margin = Pixels(10), Width = Pixels(360), Row = Pixels(32);
  const int Left = Margin + Pixels(90);
  AddText("", "Codec:", Margin, Margin, Pixels(85));
  AddText("CodecText", TMovieCompression::CodecName, Left, Margin, Width - Left - Margin);
  AddText("", "Quality:", Margin, Margin + Row + Pixels(3), Pixels(85));
  FQuality = new TTrackBar(this);
  FQuality->SetName("QualityBar");
  FQuality->SetParent(this);
  FQuality->SetRange(TMovieCompression::MinimumQuality, TMovieCompression::MaximumQuality);
  FQuality->SetFrequency(10);
  FQuality->SetPageSize(10);
  FQuality->SetBounds(Left, Margin + Row, Width - Left - Margin - Pixels(40), Pixels(30));
  FQuality->SetPosition(FCompression.Quality);
  FQuality->OnChange = TNotifyEvent(this, &TVideoCompressionDialog::QualityChange);
  FQualityText = AddText("QualityText", std::to_string(FQuality->Position()), Width - Margin - Pixels(35),
                         Margin + Row + Pixels(3), Pixels(35), DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  AddText("", "Higher quality gives larger movie files.", Margin, Margin + 2 * Row + Pixels(4),
          Width - 2 * Margin);
  AddOkCancel(Width, Margin + 3 * Row + Pixels(4));
}

void TVideoCompressionDialog::QualityChange(TObject*) {
  FQualityText->SetCaption(std::to_string(FQuality->Position()));
}

bool TVideoCompressionDialog::Confirm() {
  FCompression.Quality = FQuality->Position();
  return true;
}
