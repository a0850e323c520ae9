#include "app/driverdialogs/videowindowsize.h"

#include <string>

#include "app/datamodule1.h"
#include "app/formghost.h"
#include "app/gamerview/gamerview.h"
#include "app/settings/optiontable.h"
#include "app/settings/optiontext.h"
#include "app/webcam/capturedevice.h"
#include "app/webcam/composer.h"
#include "kvcontrols/editors/inspector/kvinspector.h"
#include "platform/forms/core/screen.h"
#include "platform/rtl/scopeexit.h"

const char* const TVideoWindowSize::Sizes[SizeCount] = {"160 x 120", "176 x 144", "320 x 240", "352 x 288",
                                                        "640 x 480"};

namespace {

// The video size goes to a connected driver, and what it settles on comes back as the video size.
void AskCameraFor(TFormGhost& Window) {
  TCaptureDevice& Capture = Window.Capture();
  if (!Capture.Connected()) return;
  Capture.RequestFormat(Window.VideoWidth(), Window.VideoHeight());
  Capture.PrepareFrameBuffer();
  Window.ApplyCaptureSize();
}

}  // namespace

void TVideoWindowSize::AskCamera() {
  TFormGhost& Window = FWindow;
  Screen->SetCursor(crHourGlass);
  TScopeExit Restore([] { Screen->SetCursor(crDefault); });
  try {
    FSizeApplying = true;
    TScopeExit Applied([this] { FSizeApplying = false; });
    AskCameraFor(Window);
  } catch (const std::exception&) {
    Window.WriteLog("Set video window size failed");
  }
}

void TVideoWindowSize::ApplyRow(TOptionKey Row) {
  TFormGhost& Window = FWindow;
  const int32_t OldWidth = Window.VideoWidth();
  const int32_t OldHeight = Window.VideoHeight();
  int32_t Width = OldWidth;
  int32_t Height = OldHeight;
  // A text that holds no size (a hand-edited settings file) keeps the size.
  VideoSizeFromOptionText(Window.Options().Text(Row), Width, Height);
  Window.SetVideoSize(Width, Height);
  Window.Composer().RescaleStampPlacements(OldWidth, OldHeight, Width, Height);
  Window.InspectorOptions->Refresh();
  if (!FSizeApplying) {
    Window.ArrangePanels();
    // A size the user chose in the row is asked of a running camera at once, as the action asks
    // for its size: otherwise the old frame would be shown stretched to the new size, with the
    // stamps placed for the new one (past its edge, some of them). Only a changed size is asked
    // for, since the live master runs this handler again for every effects switch.
    if (Window.Created() && (Width != OldWidth || Height != OldHeight)) {
      const std::string Chosen = Window.Options().Text(Row);
      AskCamera();
      // A camera recording a movie keeps the movie's size, which the picture shows for now; the
      // row keeps the size the user chose, which is asked for once the movie is over, or it
      // would be lost to the movie's.
      if (Window.Options().Text(Row) != Chosen && Window.Capture().Streaming()) {
        Window.Options().SetText(Row, Chosen);
        FAskAfterMovie = true;
      }
    }
  }
  Window.RefreshMainImage(false);
  if (Window.Created() && Window.Options().Checked(TOptionKey::EnableHTTPServer)) {
    DataModule1->HTTPServer->SetActive(false);
    Window.InspectorOptionsItems7Items0ItemChanged(nullptr, nullptr, "0");
  }
}

void TVideoWindowSize::Step() {
  TFormGhost& Window = FWindow;
  TOptionTable& Options = Window.Options();
  TAction* SizeAction = DataModule1->ActionVideoWindowSize;
  SizeAction->SetEnabled(false);
  TScopeExit Restore([SizeAction] {
    Screen->SetCursor(crDefault);
    SizeAction->SetEnabled(true);
  });

  const bool Gamer = Options.Checked(TOptionKey::GamerViewEnable);
  const TOptionKey Row = Gamer ? TOptionKey::VideoWindowSizeGamer : TOptionKey::VideoWindowSize;
  int Entry = -1;
  for (int Index = 0; Index < SizeCount; ++Index)
    if (Options.Text(Row) == Sizes[Index]) Entry = Index;
  if (!FGamerSwitching) {
    Entry = Entry >= 0 && Entry < SizeCount - 1 ? Entry + 1 : 0;
    Options.SetText(Row, Sizes[Entry]);
  }
  // Without stepping the row's size applies as it is, also one the list does not hold (a size
  // the driver settled on, or one chosen in its format dialog): gamer view gives each view back
  // its own size.

  Screen->SetCursor(crHourGlass);
  try {
    const std::string Chosen = Options.Text(Row);
    if (Window.Capture().Connected()) {
      FSizeApplying = true;
      TScopeExit Applied([this] { FSizeApplying = false; });
      ApplyRow(Row);
    } else {
      // No camera settles the size: the video is laid out at the row's size at once.
      ApplyRow(Row);
    }
    AskCameraFor(Window);
    // A camera recording a movie keeps the movie's size. The view shows that size for now, but its
    // row keeps the size the user stepped to or stored for the view switched to, which is asked
    // for once the movie is over.
    if (Options.Text(Row) != Chosen && Window.Capture().Streaming()) {
      Options.SetText(Row, Chosen);
      FAskAfterMovie = true;
    }
  } catch (const std::exception&) {
    Window.WriteLog("Set video window size failed");
  }

  if (Window.Created() && !FGamerSwitching) Window.OpenOptionGroup(TOptionKey::VideoDevice);
  Window.InspectorOptions->Refresh();
  if (Gamer) Window.GamerView().FitWindowToVideo();
}

void TVideoWindowSize::MovieEnded() {
  if (!FAskAfterMovie) return;
  FAskAfterMovie = false;
  // The view's own size, as gamer view's switch applies it: without stepping.
  FGamerSwitching = true;
  TScopeExit Switched([this] { FGamerSwitching = false; });
  Step();
}
