/*
 * Starts the program headless in a fresh temporary home, with the synthetic camera and a settings
 * file that turns the error history off. Benches can then reconnect that camera at a given format
 * and size. The constructor must run before UseCamera, because UseCamera reaches the window and
 * data module the constructor creates. The destructor frees them and removes the home.
 */
#include "bench/camerabench.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/datamodule1.h"
#include "app/formghost.h"
#include "app/settings/optiontable.h"
#include "app/webcam/capturedevice.h"
#include "bench/headlessbench.h"
#include "kvcontrols/editors/inspector/kvinspector.h"
#include "platform/capture/syntheticcamera.h"
#include "platform/forms/core/application.h"
#include "vcontrols/panels/vcpanel.h"

std::string TFrameSize::Name() const {
  return std::to_string(Width) + "x" + std::to_string(Height);
}

TCameraBench::TCameraBench(int& Argc, char** Argv) {
  char Template[] = "/tmp/korcam-bench-XXXXXX";
  // mkdtemp replaces the XXXXXX in place, so Template then holds the folder's path.
  if (!::mkdtemp(Template)) {
    std::perror("the bench's program folder");
    std::exit(1);
  }
  FHome = Template;
  ::setenv("KORCAM_HOME", (FHome + "/").c_str(), 1);
  ::setenv("KORCAM_SYNTHETIC_CAMERA", "1", 1);
  {
    // The braces close the settings file before the program starts and reads it.
    std::ofstream Settings(FHome + "/korcam.ini");
    Settings << "[Options]\nError history=False\n";
  }
  FProgram = std::make_unique<THeadlessBench>(Argc, Argv);
  Application->CreateForm(DataModule1);
  Application->CreateForm(FormGhost);
  Application->ProcessMessages();
}

TCameraBench::~TCameraBench() {
  FormGhost->Free();
  DataModule1->Free();
  FProgram.reset();
  std::error_code Error;
  std::filesystem::remove_all(FHome, Error);
}

bool TCameraBench::Connected() const {
  return FormGhost->Capture().Connected();
}

namespace {

// The camera the program is connected to, as the benchmarks last asked for it.
struct TCamera {
  // 0xFFFFFFFF matches no real format, so the first call with one connects.
  FOURCC Compression = 0xFFFFFFFF;
  TFrameSize Size{0, 0};
} GCamera;

}  // namespace

void UseCamera(FOURCC Compression, TFrameSize Size) {
  if (GCamera.Compression == Compression && GCamera.Size.Width == Size.Width &&
      GCamera.Size.Height == Size.Height)
    return;
  TFormGhost* Form = FormGhost;
  TSyntheticCameraSettings& Settings = SyntheticCameraSettings();
  Settings.Compression = Compression;
  Settings.Width = Size.Width;
  Settings.Height = Size.Height;
  Settings.RefusedCodes.clear();
  if (Compression != BI_RGB) Settings.RefusedCodes.push_back(BI_RGB);
  Form->Options()
      .Item(TOptionKey::VideoWindowSize)
      ->SetEditText(std::to_string(Size.Width) + " x " + std::to_string(Size.Height));
  Form->InspectorOptionsItems0Items5ItemChanged(nullptr, nullptr, "0");
  Form->ConnectCaptureDriver();
  Form->vcPanel1->SetBounds(0, 0, Size.Width, Size.Height);
  DataModule1->TimerPreview->SetEnabled(false);
  DataModule1->Timer1->SetEnabled(false);
  // With both timers off, three preview ticks run by hand before the camera is recorded as
  // connected.
  for (int Warm = 0; Warm < 3; ++Warm) DataModule1->TimerPreviewTimer(nullptr);
  GCamera = {Compression, Size};
}
