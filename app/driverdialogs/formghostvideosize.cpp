// The video window size: the row the user chooses a size in, and the size action (Ctrl+S) that
// steps through the sizes a driver is asked for.

#include <iterator>
#include <string>

#include "app/datamodule1.h"
#include "app/formghost.h"
#include "app/settings/optiontable.h"
#include "app/settings/optiontext.h"
#include "app/webcam/capturedevice.h"
#include "app/webcam/composer.h"
#include "kvcontrols/editors/kvinspector.h"
#include "platform/forms/actiontoolbar.h"
#include "platform/forms/pagecontrol.h"
#include "platform/forms/screen.h"
#include "platform/forms/splitter.h"
#include "platform/rtl/scopeexit.h"

namespace {

const char* const VideoWindowSizes[] = {"160 x 120", "176 x 144", "320 x 240", "352 x 288", "640 x 480"};
constexpr int VideoWindowSizeCount = int(std::size(VideoWindowSizes));

}  // namespace

// "Video Window Size": the size the user chose ("320 x 240").
void TFormGhost::InspectorOptionsItems0Items5ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                         const std::string&) {
  const int32_t OldWidth = FVideoWidth;
  const int32_t OldHeight = FVideoHeight;
  // A text that holds no size (a hand-edited settings file) keeps the size.
  VideoSizeFromOptionText(FOptions->Text(TOptionKey::VideoWindowSize), FVideoWidth, FVideoHeight);
  FComposer->RescaleStampPlacements(OldWidth, OldHeight, FVideoWidth, FVideoHeight);
  InspectorOptions->Refresh();
  if (!FSizeApplying) ArrangePanels();
  RefreshMainImage(false);
  if (FCreated && FOptions->Checked(TOptionKey::EnableHTTPServer)) {
    DataModule1->HTTPServer->SetActive(false);
    InspectorOptionsItems7Items0ItemChanged(nullptr, nullptr, "0");
  }
}

// The next video window size; in gamer view of the gamer size row. Gamer view's own switch runs it
// with FGamerSwitching set to apply the current size without stepping.
void TFormGhost::StepVideoWindowSize() {
  TAction* SizeAction = DataModule1->ActionVideoWindowSize;
  SizeAction->SetEnabled(false);
  TScopeExit Restore([SizeAction] {
    Screen->SetCursor(crDefault);
    SizeAction->SetEnabled(true);
  });

  const bool Gamer = FOptions->Checked(TOptionKey::GamerViewEnable);
  const TOptionKey SizeKey = Gamer ? TOptionKey::VideoWindowSizeGamer : TOptionKey::VideoWindowSize;
  int Entry = -1;
  for (int Index = 0; Index < VideoWindowSizeCount; ++Index)
    if (FOptions->Text(SizeKey) == VideoWindowSizes[Index]) Entry = Index;
  if (!FGamerSwitching) Entry = Entry >= 0 && Entry < VideoWindowSizeCount - 1 ? Entry + 1 : 0;
  // A text that is not a size of the list (possible only without stepping) applies the first.
  if (Entry < 0) Entry = 0;
  FOptions->SetText(SizeKey, VideoWindowSizes[Entry]);

  Screen->SetCursor(crHourGlass);
  try {
    FSizeApplying = true;
    {
      TScopeExit Applied([this] { FSizeApplying = false; });
      if (Gamer)
        InspectorOptionsItems12Items2ItemChanged(nullptr, nullptr, "0");
      else
        InspectorOptionsItems0Items5ItemChanged(nullptr, nullptr, "0");
    }
    if (FCapture->Connected()) {
      FCapture->RequestFormat(FVideoWidth, FVideoHeight);
      FCapture->PrepareFrameBuffer();
      ApplyCaptureSize();
    }
  } catch (const std::exception&) {
    WriteLog("Set video window size failed");
  }

  if (FCreated && !FGamerSwitching) OpenOptionGroup(TOptionKey::VideoDevice);
  InspectorOptions->Refresh();
  if (Gamer) {
    // Gamer view fits the window around the video.
    SetWidth(FVideoWidth + Splitter1->Width() + 2);
    SetHeight(FVideoHeight + ActionToolBar2->Height() + PageControl1->TabHeight());
    PageControl1->SetLeft(-1);
    PageControl1->SetWidth(Width() + 2);
    PageControl1->SetTop(0);
    PageControl1->SetHeight(Height());
    Splitter1Moved(nullptr);
  }
}
