#include "app/webcam/capturedevice.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <utility>

#include "app/mainwindow.h"
#include "app/settings/optionnumber.h"
#include "app/settings/optiontable.h"
#include "platform/forms/core/application.h"
#include "platform/forms/core/inputhold.h"
#include "platform/forms/core/timer.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/stringlist.h"
#include "platform/shell/modules.h"
#include "platform/user/user.h"

namespace {

// The device whose callbacks are installed, where its streamed frames go (the main window) and
// the thread they are composed on. The capture thread reads them.
std::atomic<TCaptureDevice*> GCallbackDevice{nullptr};
std::atomic<HWND> GStreamTarget{nullptr};
std::atomic<DWORD> GUserInterfaceThread{0};

bool OnUserInterfaceThread() {
  return GetCurrentThreadId() == GUserInterfaceThread.load();
}

LRESULT FrameCallback(HWND Window, LPVIDEOHDR Header) {
  if (TCaptureDevice* Device = GCallbackDevice.load(); Device && Device->OnFrame) {
    Device->OnFrame(Window, Header);
    Application->ProcessMessages();
  }
  return TRUE;
}

LRESULT VideoStreamCallback(HWND Window, LPVIDEOHDR Header) {
  if (OnUserInterfaceThread()) {
    // A stream without the background thread calls back inside the request that started it.
    if (TCaptureDevice* Device = GCallbackDevice.load(); Device && Device->OnVideoStream) {
      Device->OnVideoStream(Window, Header);
      Application->ProcessMessages();
    }
  } else if (HWND Target = GStreamTarget.load()) {
    // Answers once the frame is composed and written back, or at once when the stream is stopped
    // meanwhile. Pending window messages are never processed on this thread.
    SendMessageA(Target, WM_CAPTURE_STREAM_FRAME, reinterpret_cast<WPARAM>(Window),
                 reinterpret_cast<LPARAM>(Header));
  }
  return TRUE;
}

// Errors of the capture thread, waiting for the user-interface thread. The capture thread never
// touches the program's objects, so it leaves the error here and posts a notice.
struct TWaitingError {
  HWND Window;
  int Id;
  std::string Text;
};
std::mutex GWaitingErrorsLock;
std::deque<TWaitingError> GWaitingErrors;

LRESULT ErrorCallback(HWND Window, int Id, LPCSTR Text) {
  if (!OnUserInterfaceThread()) {
    if (HWND Target = GStreamTarget.load()) {
      {
        std::lock_guard<std::mutex> Lock(GWaitingErrorsLock);
        GWaitingErrors.push_back({Window, Id, Text ? Text : ""});
      }
      PostMessageA(Target, WM_CAPTURE_ERROR, 0, 0);
    }
    return TRUE;
  }
  TCaptureDevice* Device = GCallbackDevice.load();
  if (Device && Id == CAPERR_NO_DEVICE) Device->NoteDeviceGone();
  if (Device && Device->OnError) {
    Device->OnError(Window, Id, Text);
    Application->ProcessMessages();
  }
  return TRUE;
}

LRESULT StatusCallback(HWND Window, int Id, LPCSTR Text) {
  if (!OnUserInterfaceThread()) return TRUE;
  if (TCaptureDevice* Device = GCallbackDevice.load(); Device && Device->OnStatus) {
    Device->OnStatus(Window, Id, Text);
    Application->ProcessMessages();
  }
  return TRUE;
}

LRESULT SendToWindow(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  if (!Window || !IsWindow(Window)) return 0;
  return SendMessageA(Window, Message, WParam, LParam);
}

// A driver's description as the driver list shows it: name, a blank, version. Empty when no
// driver answers at that index.
std::string DriverDescription(int32_t Index) {
  char Name[80] = {};
  char Version[80] = {};
  if (Index < 0 || !capGetDriverDescriptionA(UINT(Index), Name, sizeof Name, Version, sizeof Version))
    return {};
  return std::string(Name) + " " + Version;
}

template <class TCallback>
LPARAM CallbackParameter(TCallback Callback) {
  return reinterpret_cast<LPARAM>(Callback);
}

}  // namespace

TCaptureDevice::TCaptureDevice(TMainWindow& Window, const TControls& Controls)
    : FWindow(Window), FControls(Controls) {}

TCaptureDevice::~TCaptureDevice() {
  if (GCallbackDevice.load() == this) {
    GCallbackDevice = nullptr;
    GStreamTarget = nullptr;
  }
}

// ---- the driver list ---------------------------------------------------------------------------

void TCaptureDevice::ListCaptureDrivers(TStrings* Entries) {
  FDriverIndices.assign(size_t(Entries->Count()), -1);
  FDriverNames.assign(size_t(Entries->Count()), std::string());
  for (int32_t Index = 0; Index <= 9; ++Index) {
    const std::string Description = DriverDescription(Index);
    if (Description.empty()) continue;
    Entries->Add(Description);
    FDriverIndices.push_back(Index);
    FDriverNames.push_back(Description);
  }
}

// ---- connection --------------------------------------------------------------------------------

bool TCaptureDevice::LoadCaptureLibrary() {
  if (!FCaptureLibrary) FCaptureLibrary = LoadLibraryA("avicap32.dll");
  return FCaptureLibrary != nullptr;
}

void TCaptureDevice::CreateCaptureWindow(HWND Parent, int32_t Width, int32_t Height) {
  FCaptureWindow = capCreateCaptureWindowA("Korvane Window", WS_CHILD, 0, 0, Width, Height, Parent, 0);
}

bool TCaptureDevice::ConnectEntry(int32_t Entry) {
  // -1 for "no driver", -2 for no entry: no driver answers either.
  int32_t Index = -2;
  if (Entry >= 0 && size_t(Entry) < FDriverIndices.size()) Index = FDriverIndices[size_t(Entry)];
  // The capture library numbers the drivers it finds anew whenever it is asked, so a camera
  // unplugged or plugged in since the list was made moves the others: the entry connects the
  // driver it was listed for where that driver is now, and nothing when it is gone, never the
  // driver that took its index.
  if (Index >= 0 && DriverDescription(Index) != FDriverNames[size_t(Entry)]) {
    const int32_t Listed = Index;
    Index = -2;
    for (int32_t Other = 0; Other <= 9 && Index < 0; ++Other)
      if (Other != Listed && DriverDescription(Other) == FDriverNames[size_t(Entry)]) Index = Other;
  }
  if (!SendCaptureMessage(WM_CAP_DRIVER_CONNECT, WPARAM(intptr_t(Index)), 0)) return false;
  FConnected = true;
  return true;
}

void TCaptureDevice::DestroyCaptureWindow() {
  if (FCaptureWindow) DestroyWindow(FCaptureWindow);
  FCaptureWindow = nullptr;
}

bool TCaptureDevice::ReadCapabilities() {
  if (!SendCaptureMessage(WM_CAP_DRIVER_GET_CAPS, sizeof FCapabilities,
                          reinterpret_cast<LPARAM>(&FCapabilities)))
    return false;
  if (FCapabilities.fDriverSuppliesPalettes) SendCaptureMessage(WM_CAP_PAL_AUTOCREATE, 100, 240);
  return true;
}

void TCaptureDevice::RequestFormat(int32_t Width, int32_t Height) {
  BITMAPINFOHEADER Header;
  FillBitmapInfoHeader(Header, Width, Height, 24);
  SendCaptureMessage(WM_CAP_SET_VIDEOFORMAT, sizeof Header, reinterpret_cast<LPARAM>(&Header));
}

void TCaptureDevice::PrepareFrameBuffer() {
  if (!FConnected) return;
  const int32_t Size = int32_t(SendCaptureMessage(WM_CAP_GET_VIDEOFORMAT));
  // A driver that reports no format leaves the frame buffer as it is.
  if (Size < int32_t(sizeof(BITMAPINFOHEADER))) return;
  std::vector<uint8_t> Format(size_t(Size), 0);
  SendCaptureMessage(WM_CAP_GET_VIDEOFORMAT, WPARAM(Size), reinterpret_cast<LPARAM>(Format.data()));
  FFrames.Prepare(std::move(Format));
}

bool TCaptureDevice::ReadImageSize(int32_t& Width, int32_t& Height) {
  if (!SendCaptureMessage(WM_CAP_GET_STATUS, sizeof FStatus, reinterpret_cast<LPARAM>(&FStatus)))
    return false;
  Width = int32_t(FStatus.uiImageWidth);
  Height = int32_t(FStatus.uiImageHeight);
  return true;
}

void TCaptureDevice::Disconnect() {
  FConnected = false;
  SendCaptureMessage(WM_CAP_ABORT);
  RemoveCaptureCallbacks();
  SendCaptureMessage(WM_CAP_DRIVER_DISCONNECT);
  DestroyCaptureWindow();
  // The driver lets its device go before another may take it.
  Sleep(400);
  if (FCaptureLibrary) FreeLibrary(FCaptureLibrary);
  FCaptureLibrary = nullptr;
}

// ---- callbacks ---------------------------------------------------------------------------------

void TCaptureDevice::InstallCaptureCallbacks(HWND Target) {
  if (!FCaptureWindow) return;
  GCallbackDevice = this;
  GStreamTarget = Target;
  GUserInterfaceThread = GetCurrentThreadId();
  SendToWindow(FCaptureWindow, WM_CAP_SET_CALLBACK_FRAME, 0, CallbackParameter(&FrameCallback));
  SendToWindow(FCaptureWindow, WM_CAP_SET_CALLBACK_VIDEOSTREAM, 0, CallbackParameter(&VideoStreamCallback));
  SendToWindow(FCaptureWindow, WM_CAP_SET_CALLBACK_ERROR, 0, CallbackParameter(&ErrorCallback));
  SendToWindow(FCaptureWindow, WM_CAP_SET_CALLBACK_STATUS, 0, CallbackParameter(&StatusCallback));
}

void TCaptureDevice::RemoveCaptureCallbacks() {
  if (!FCaptureWindow) return;
  SendToWindow(FCaptureWindow, WM_CAP_SET_CALLBACK_FRAME, 0, 0);
  SendToWindow(FCaptureWindow, WM_CAP_SET_CALLBACK_VIDEOSTREAM, 0, 0);
  SendToWindow(FCaptureWindow, WM_CAP_SET_CALLBACK_ERROR, 0, 0);
  SendToWindow(FCaptureWindow, WM_CAP_SET_CALLBACK_STATUS, 0, 0);
  GStreamTarget = nullptr;
}

void TCaptureDevice::DeliverErrors() {
  std::deque<TWaitingError> Errors;
  {
    std::lock_guard<std::mutex> Lock(GWaitingErrorsLock);
    Errors.swap(GWaitingErrors);
  }
  for (const TWaitingError& Error : Errors)
    if (OnError) OnError(Error.Window, Error.Id, Error.Text.c_str());
}

// ---- messages and streaming --------------------------------------------------------------------

LRESULT TCaptureDevice::SendCaptureMessage(UINT Message, WPARAM WParam, LPARAM LParam) {
  return SendToWindow(FCaptureWindow, Message, WParam, LParam);
}

bool TCaptureDevice::Streaming() {
  CAPSTATUS Status{};
  return SendCaptureMessage(WM_CAP_GET_STATUS, sizeof Status, reinterpret_cast<LPARAM>(&Status)) &&
         Status.fCapturingNow;
}

void TCaptureDevice::WaitWhileCapturing() {
  // The user-interface thread sleeps between messages instead of spinning; a thread timer wakes
  // it now and then to ask again, since the end of a stream sends it nothing.
  UINT_PTR Wake = 0;
  while (SendCaptureMessage(WM_CAP_GET_STATUS, sizeof FStatus, reinterpret_cast<LPARAM>(&FStatus)) &&
         FStatus.fCapturingNow) {
    Application->ProcessMessages();
    if (!Wake) Wake = SetTimer(nullptr, 0, 50, nullptr);
    if (!Streaming()) break;
    // Input held back by a step this wait runs inside stays queued: it must not keep waking it.
    WaitUnheldMessage();
  }
  if (Wake) KillTimer(nullptr, Wake);
}

void TCaptureDevice::SetupSequenceCapture(bool ToFile) {
  if (!FConnected) return;
  CAPTUREPARMS Parameters{};
  if (!SendCaptureMessage(WM_CAP_GET_SEQUENCE_SETUP, sizeof Parameters,
                          reinterpret_cast<LPARAM>(&Parameters)))
    return;
  // The editor keeps the rate at 1 frame a second or more; anything lower would ask for no frames.
  Parameters.dwRequestMicroSecPerFrame = DWORD(1000000.0 / std::max(1.0, OptionNumber(FControls.FrameRate)));
  Parameters.fYield = TRUE;
  Parameters.wPercentDropForError = 30;
  Parameters.fAbortLeftMouse = FALSE;
  Parameters.fAbortRightMouse = FALSE;
  Parameters.fLimitEnabled = ToFile ? TRUE : FALSE;
  if (ToFile) Parameters.wTimeLimit = UINT(std::clamp(OptionNumber(FControls.MovieLength), 0.0, 65535.0));
  Parameters.fMCIControl = FALSE;
  Parameters.fCaptureAudio = FWindow.Options().Checked(TOptionKey::CaptureAudio) ? TRUE : FALSE;
  Parameters.vKeyAbort = 0;
  if (!SendCaptureMessage(WM_CAP_SET_SEQUENCE_SETUP, sizeof Parameters,
                          reinterpret_cast<LPARAM>(&Parameters)))
    return;
  SendCaptureMessage(ToFile ? WM_CAP_SEQUENCE : WM_CAP_SEQUENCE_NOFILE);
}

// ---- the preview -------------------------------------------------------------------------------

void TCaptureDevice::PreviewTick() {
  if (FPreviewPaused) {
    // Paused (a dialog or the tray menu is open, or the program closes): a capture still
    // running ends here and the picture stays as it is.
    SendCaptureMessage(WM_CAP_ABORT);
    // Paused by a tick still composing its frame, this one only returns: that tick's own loops
    // already deliver the messages, and delivering them here would run the timer's next tick
    // inside this one, paused too, and so on without end whenever something turned the timer
    // back on meanwhile (a motion movie does at its end), so that the frame, and with it the
    // live picture, would never be done.
    if (FPreviewTicksRunning == 0) Application->ProcessMessages();
    return;
  }
  TTimer* Timer = FControls.TimerPreview;
  // The rate asked for: the interval is 1000 div the rate, and 1000 div the interval gives every
  // rate the preview offers (1 to 30 a second) back. A new rate starts a grid of its own here.
  const uint32_t Rate = 1000 / std::max<uint32_t>(Timer->Interval(), 1);
  if (!FPreviewPacer.Started() || FPreviewPacer.Rate() != Rate)
    FPreviewPacer.Start(Clock().TickCount(), Rate);
  FPreviewPaused = true;
  ++FPreviewTicksRunning;
  TScopeExit TickDone([this] { --FPreviewTicksRunning; });
  // In the tray a tick made for a picture leaves a resting preview at rest.
  const bool WasRunning = Timer->Enabled();
  // Paused while the frame is taken: the messages processed meanwhile do not tick again.
  Timer->SetEnabled(false);
  Application->ProcessMessages();
  // A movie's stream delivers and composes its frames itself. A grab would wait for the movie's
  // end, and from inside the composition of one of its frames (a picture saved from the tray)
  // that end never comes: the stream waits for that frame.
  if (FCaptureWindow && !Streaming()) {
    FDeviceGone = false;
    try {
      SendCaptureMessage(WM_CAP_GRAB_FRAME_NOSTOP);
      WaitWhileCapturing();
    } catch (const std::exception&) {
      FWindow.WriteLog("capGrabFrameNoStop failed");
    }
    // An unplugged camera answers no grab again: kept connected, the window would show its last
    // frame as if it were live, time stamp and all, and motion detection would watch nothing.
    // The window lets it go (the preview stops with it) and shows the still picture; choosing
    // the driver again connects it once it is back.
    if (FDeviceGone && FConnected && OnDeviceGone) {
      FDeviceGone = false;
      OnDeviceGone();
    }
  }
  // In the tray the frame callback composes only while motion detection watches; the tick
  // composes anyway, so that a picture saved from the tray is current.
  if (FWindow.InTray()) FWindow.RefreshMainImage(true);
  if (FConnected && (WasRunning || !FWindow.InTray())) {
    // The next tick falls on the rate's own deadline, whatever this one's work took; the
    // interval's whole milliseconds alone would give 30.3 frames a second for 30.
    Timer->SetEnabled(true);
    Timer->SetNextTick(FPreviewPacer.Next(Clock().TickCount()));
  }
  FPreviewPaused = false;
}

void TCaptureDevice::SetPreviewRunning(bool Running) {
  FControls.TimerPreview->SetEnabled(Running);
}
