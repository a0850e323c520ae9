#pragma once
// The capture device: the capture library (bound on first use), the hidden capture window and the
// driver connected through it, the driver list, the frame buffer, the four callbacks, the preview
// tick that grabs one frame, and streaming capture.
//
// Everything goes through the capture window and its messages. The preview grabs one frame per
// tick on the user-interface thread; the frame callback runs inside that grab. During streaming
// capture (a movie, or the stream behind the video-source dialog) the capture library calls the
// video-stream callback on its own thread for every frame: the callback sends the frame to the
// main window and waits until the user-interface thread has composed it and given the movie the
// composed picture (or written it back into the frame), so the recorded movie carries the stamps. When the
// user-interface thread stops the stream meanwhile, the capture library releases the waiting send, so the two
// threads never wait for each other.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/webcam/capturetypes.h"
#include "app/webcam/framebuffer.h"
#include "app/webcam/movieplanes.h"
#include "platform/capture/framepacer.h"

class TMainWindow;
class TStrings;
class TTimer;
class TkvDBSpinEdit;

class TCaptureDevice {
 public:
  // Frames and notices of the installed callbacks, on the user-interface thread. A frame's record
  // belongs to the capture library and is valid only during the call. An error the capture
  // thread meets (a full disk, a folder that cannot be written) waits for the user-interface
  // thread, which the window tells with WM_CAPTURE_ERROR; the error event then has it.
  using TFrameEvent = std::function<void(HWND Window, LPVIDEOHDR Header)>;
  using TNoticeEvent = std::function<void(HWND Window, int Id, LPCSTR Text)>;

  // The preview's timer, and the editors the sequence setup reads.
  struct TControls {
    TTimer* TimerPreview;
    TkvDBSpinEdit* FrameRate;
    TkvDBSpinEdit* MovieLength;
  };
  // Window answers the frames (it composes them).
  TCaptureDevice(TMainWindow& Window, const TControls& Controls);
  ~TCaptureDevice();
  TCaptureDevice(const TCaptureDevice&) = delete;
  TCaptureDevice& operator=(const TCaptureDevice&) = delete;

  TFrameEvent OnFrame;
  TFrameEvent OnVideoStream;
  TNoticeEvent OnError;
  TNoticeEvent OnStatus;
  // A grab of the preview found the device gone (a camera unplugged): the window lets it go.
  std::function<void()> OnDeviceGone;

  // ---- the driver list -------------------------------------------------------------------------
  // Appends every driver that answers (indices 0 to 9) to Entries, which holds "no driver" first;
  // each entry then connects its own driver, also where the indices have gaps.
  void ListCaptureDrivers(TStrings* Entries);

  // ---- connection ------------------------------------------------------------------------------
  // Binds the capture library; false (and nothing bound) when it cannot be found.
  bool LoadCaptureLibrary();
  // The hidden child capture window "Korvane Window" in Parent.
  void CreateCaptureWindow(HWND Parent, int32_t Width, int32_t Height);
  // Connects the driver behind an entry of the driver list; false when it does not answer (an
  // entry of no driver, or one chosen once and no longer installed, answers nothing).
  bool ConnectEntry(int32_t Entry);
  // After a failed connect: the capture window goes.
  void DestroyCaptureWindow();
  // Reads what the driver offers; false for a driver that will not say (it then stays connected
  // without a preview).
  bool ReadCapabilities();
  const CAPDRIVERCAPS& Capabilities() const { return FCapabilities; }
  // Asks the driver for 24-bit rows of that size; a driver that refuses keeps its own format.
  void RequestFormat(int32_t Width, int32_t Height);
  // Builds the frame buffer for the format the driver delivers now.
  void PrepareFrameBuffer();
  // The size of the frames the driver delivers; false when it does not tell.
  bool ReadImageSize(int32_t& Width, int32_t& Height);
  // Ends the connection: a capture that runs is aborted, the callbacks go, the driver lets its
  // device go (400 ms, so that another may take it) and the capture library is unbound.
  void Disconnect();

  // A connect runs (the guard against a second one from the messages it processes).
  bool Connecting() const { return FConnecting; }
  void SetConnecting(bool Connecting) { FConnecting = Connecting; }
  bool Connected() const { return FConnected; }
  HWND CaptureWindow() const { return FCaptureWindow; }

  // ---- callbacks -------------------------------------------------------------------------------
  // Streamed frames go to Target (the main window, which answers WM_CAPTURE_STREAM_FRAME) from
  // the capture thread; everything else arrives through the events above.
  void InstallCaptureCallbacks(HWND Target);
  void RemoveCaptureCallbacks();
  // Hands the errors the capture thread met to the error event, oldest first.
  void DeliverErrors();

  // ---- messages and streaming ------------------------------------------------------------------
  // A capture window message, sent only while the capture window is a window; 0 (failed) when
  // it is not.
  LRESULT SendCaptureMessage(UINT Message, WPARAM WParam = 0, LPARAM LParam = 0);
  // Whether the driver says it is capturing.
  bool Streaming();
  // Processes pending window messages for as long as the driver says it is capturing.
  void WaitWhileCapturing();
  // Sets the sequence parameters up as the options say (the movie frame rate, at least 1 a
  // second; into a file, a limit of the movie length and the sound track with "Capture Audio")
  // and starts streaming into the capture file or without one.
  void SetupSequenceCapture(bool ToFile);

  // ---- the preview -----------------------------------------------------------------------------
  // One preview tick: a frame is grabbed and, inside the grab, composed by the frame event. While
  // paused it only ends a capture that runs. The next tick is due on the preview rate's own
  // deadlines (see TFramePacer), so the rate asked for is the rate delivered.
  void PreviewTick();
  bool PreviewPaused() const { return FPreviewPaused; }
  // The error callback met a device that went away; a grab that meets it so says OnDeviceGone.
  void NoteDeviceGone() { FDeviceGone = true; }
  void SetPreviewPaused(bool Paused) { FPreviewPaused = Paused; }
  // The preview timer on or off.
  void SetPreviewRunning(bool Running);

  TFrameBuffer& Frames() { return FFrames; }
  // The picture a streamed frame gives its movie.
  TMoviePlanes& MoviePlanes() { return FMoviePlanes; }

 private:
  TMainWindow& FWindow;
  TControls FControls;
  HMODULE FCaptureLibrary = nullptr;
  HWND FCaptureWindow = nullptr;
  bool FConnected = false;
  bool FConnecting = false;
  bool FPreviewPaused = false;
  // Preview ticks between their pause and their end (their frame being grabbed and composed).
  int FPreviewTicksRunning = 0;
  bool FDeviceGone = false;
  TFramePacer FPreviewPacer;
  CAPDRIVERCAPS FCapabilities{};
  CAPSTATUS FStatus{};
  // The driver index each entry of the driver list stands for (-1 for entry 0, "no driver"), and
  // the description it was listed with.
  std::vector<int32_t> FDriverIndices;
  std::vector<std::string> FDriverNames;
  TFrameBuffer FFrames;
  TMoviePlanes FMoviePlanes;
};
