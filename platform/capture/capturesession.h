#pragma once
// The state and work behind one capture window, apart from the window itself: the connected
// driver, its format and frame buffer, the callbacks, the sequence parameters and the stream.
// The capture window turns each WM_CAP_ message into one call here; tests drive it directly.
//
// Threads. Every call comes from the owner's thread (the capture window's). A stream started
// with yield on runs on a capture thread of its own, which paces frames by the clock service
// (Clock().WaitUntilTick), so a manual clock drives it in tests, and calls the video-stream
// callback for every frame before writing it. Stop, Abort, Disconnect and the destructor end a
// stream at once: they wake the pacing wait, interrupt the driver, and release the capture
// thread from a callback that waits for the owner's thread (through TCaptureThreadRelease), then
// wait for the capture thread to finish the file.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/capture/capture.h"
#include "platform/capture/capturedialog.h"
#include "platform/capture/capturedriver.h"

class TAviWriter;

// How a stopping thread frees the capture thread from a hand-off that waits for the stopping
// thread. The window layer answers with the window system's blocking of cross-thread sends.
class TCaptureThreadRelease {
 public:
  virtual ~TCaptureThreadRelease() = default;
  // Runs on the capture thread before its first callback; the id Block gets later.
  virtual uint32_t Register() = 0;
  // Runs on the stopping thread: Block(Id, true) before it waits for the capture thread (every
  // hand-off of that thread, waiting or later, returns at once), Block(Id, false) after.
  virtual void Block(uint32_t Id, bool Value) = 0;
};

class TCaptureSession {
 public:
  explicit TCaptureSession(HWND Window = nullptr, TCaptureThreadRelease* Release = nullptr);
  ~TCaptureSession();
  TCaptureSession(const TCaptureSession&) = delete;
  TCaptureSession& operator=(const TCaptureSession&) = delete;

  // ---- driver ----
  // Disconnects, then connects the driver at Index of the driver list. False when there is no
  // such driver or it cannot be opened (the error callback hears why).
  bool Connect(int Index);
  // Ends any stream and lets the driver go; false when none was connected.
  bool Disconnect();
  bool Connected() const { return FDriver != nullptr; }
  TCaptureDriver* Driver() { return FDriver.get(); }
  const std::string& DriverName() const { return FDriverName; }
  const std::string& DriverVersion() const { return FDriverVersion; }
  // Copies the capabilities (at most Size bytes); false when not connected.
  bool GetDriverCaps(void* Caps, size_t Size) const;
  // Runs the driver's dialog; afterwards the format is the driver's again (a format dialog may
  // have changed it), unless a stream still runs.
  bool ShowDialog(TCaptureDialog Dialog);
  // The movies' compression; the compression dialog changes it, the next movie uses it.
  const TMovieCompression& Compression() const { return FCompression; }

  // ---- format ----
  // Asks the driver for the format in the BITMAPINFOHEADER at Format; false when the driver
  // refuses it, a stream runs, or nothing is connected.
  bool SetVideoFormat(const void* Format, size_t Size);
  // With Format null: the size of the whole format. Otherwise copies at most Size bytes of it and
  // answers how many. 0 when not connected.
  DWORD GetVideoFormat(void* Format, size_t Size) const;
  const BITMAPINFOHEADER& VideoFormat() const { return FFormat; }

  // ---- frames ----
  // Captures one frame and runs the frame callback with it on this thread; false when not
  // connected, while a stream runs, or when the driver delivers no frame.
  bool GrabFrame();
  bool GetStatus(void* Status, size_t Size);

  void SetFrameCallback(CAPVIDEOCALLBACK Callback) { FFrameCallback = Callback; }
  void SetVideoStreamCallback(CAPVIDEOCALLBACK Callback) { FVideoStreamCallback = Callback; }
  void SetErrorCallback(CAPERRORCALLBACKA Callback) { FErrorCallback = Callback; }
  void SetStatusCallback(CAPSTATUSCALLBACKA Callback) { FStatusCallback = Callback; }

  // ---- streams ----
  bool GetSequenceSetup(void* Parameters, size_t Size) const;
  // Takes at most Size bytes of a CAPTUREPARMS; false for a frame period of 0 microseconds.
  bool SetSequenceSetup(const void* Parameters, size_t Size);
  bool SetCaptureFile(const char* Name);
  const std::string& CaptureFile() const { return FCaptureFile; }
  // Starts a stream: into the capture file (an AVI, complete and renamed when the stream ends),
  // or without a file. With yield on it returns at once and the stream runs on the capture
  // thread; with yield off it returns when the stream is over. False when not connected, a
  // stream runs already, or the file cannot be created. A file that cannot be written on (a full
  // disk) ends the stream: the movie keeps the frames written before, every one the status
  // counts, and the error callback hears CAPERR_FILE_FAILED with why and how many frames.
  bool StartSequence(bool ToFile);
  // Ends a running stream; the frames captured so far stay in the file. True when connected.
  bool Stop();
  bool Abort() { return Stop(); }
  bool Capturing() const { return FCapturing.load(); }
  // From within the video-stream callback of a stream into a file: the movie takes Picture as
  // the frame's picture instead of decoding the frame's bytes (copied before this returns). A
  // program that decoded a compressed frame for itself so spares the movie a second decoding;
  // the picture must be what the frame shows. False, and the frame recorded from its bytes, when
  // no frame is in that callback or the picture is not of the format's size.
  bool SetStreamPicture(const TCaptureStreamPicture& Picture);
  // The same with the picture in the JPEG's own planes (jpegplanes.h), taken by exchanging
  // Planes with a buffer of the movie's instead of a copy. False, and Planes left as it was, as
  // above, or when Planes is shorter than the planes of the format's size.
  bool ExchangeStreamPlanes(std::vector<uint8_t>& Planes);
  // From within a frame or video-stream callback: the frame's buffer changes places with Buffer,
  // so that the program keeps the frame's bytes (where the header points) without copying them,
  // and the camera writes its next frame into the memory given (grown to a frame's where it is
  // shorter). Once per frame; a callback of a stream into a file must then give the movie the
  // frame's picture itself (SetStreamPicture, ExchangeStreamPlanes), or the movie goes without
  // the frame. False, and Buffer left as it was, outside such a callback or without memory.
  bool ExchangeFrameBuffer(std::vector<uint8_t>& Buffer);

  void SetPreview(bool Value) { FPreview = Value; }
  void SetUserData(LPARAM Value) { FUserData = Value; }
  LPARAM UserData() const { return FUserData; }

 private:
  void AdoptDriverFormat();
  void JoinFinishedStream();
  void RunStream(std::unique_ptr<TAviWriter> Writer, CAPTUREPARMS Parameters);
  void ReportError(int Id, const std::string& Text);
  void ReportStatus(int Id, const char* Text);
  // Count frames from Slot on were dropped, for the reason Why: the error callback hears which
  // and when (CAPERR_FRAME_DROPPED).
  void ReportDropped(uint64_t Slot, uint64_t Count, uint64_t Period, const char* Why);
  void CallVideo(CAPVIDEOCALLBACK Callback, VIDEOHDR& Header);
  // Around frame callbacks on the owner's thread (see FOwnerCallbacks).
  void EnterOwnerCallback();
  void LeaveOwnerCallback();
  // Around every frame or video-stream callback, under the lock: before it, whether the callback
  // may give the movie a picture (Movie) and that it may take the frame's buffer; after it, what
  // it did (a picture given is then in FStreamPicture).
  struct TCallbackOutcome {
    bool PictureGiven;
    bool BufferTaken;
  };
  void OpenCallback(bool Movie);
  TCallbackOutcome CloseCallback();

  HWND FWindow;
  TCaptureThreadRelease* FRelease;
  std::unique_ptr<TCaptureDriver> FDriver;
  // The driver's dialogs running, and drivers disconnected while one runs: a dialog works on its
  // driver until it returns (the program may end the connection inside the dialog's loop, as the
  // tray menu's Exit does), so such a driver lives until the last dialog is over.
  int FDialogsRunning = 0;
  std::vector<std::unique_ptr<TCaptureDriver>> FRetiredDrivers;
  int FDriverIndex = -1;
  std::string FDriverName, FDriverVersion;
  BITMAPINFOHEADER FFormat{};
  std::vector<uint8_t> FBuffer;
  // The bytes of a frame at the start of FBuffer; the rest is padding the conversion may read.
  size_t FFrameBytes = 0;
  // Frame callbacks running on the owner's thread (a grab, a stream on that thread). The program
  // may disconnect from inside one (its callback handles messages, and one of them ends the
  // session); the frame it holds still points into the buffer, so the buffer is kept here until
  // the last of them returns.
  int FOwnerCallbacks = 0;
  std::vector<uint8_t> FBufferInUse;
  VIDEOHDR FHeader{};
  CAPTUREPARMS FParameters{};
  TMovieCompression FCompression;
  std::string FCaptureFile;
  bool FPreview = false;
  LPARAM FUserData = 0;
  uint64_t FConnectTick = 0;

  std::atomic<CAPVIDEOCALLBACK> FFrameCallback{nullptr};
  std::atomic<CAPVIDEOCALLBACK> FVideoStreamCallback{nullptr};
  std::atomic<CAPERRORCALLBACKA> FErrorCallback{nullptr};
  std::atomic<CAPSTATUSCALLBACKA> FStatusCallback{nullptr};

  std::thread FThread;
  std::thread::id FSynchronousThread;  // set while a stream runs on the owner's thread
  std::atomic<bool> FCapturing{false};
  std::atomic<bool> FCancel{false};
  std::atomic<uint32_t> FCaptureThreadId{0};
  std::atomic<uint64_t> FStreamStart{0};
  std::atomic<DWORD> FFramesCaptured{0};
  std::atomic<DWORD> FFramesDropped{0};
  std::atomic<DWORD> FElapsed{0};
  // The most frames the stream's movie has held in its queue at once, each in a buffer of its
  // own, as last seen by the capture thread; the status counts them with the camera's buffer.
  std::atomic<UINT> FMovieBuffers{0};

  // The picture a video-stream callback gave for its frame. The capture thread opens the frame
  // to it before the callback and closes it after, under the lock: a callback that goes on after
  // a stop released the capture thread finds it closed.
  std::mutex FStreamPictureLock;
  bool FStreamPictureOpen = false;
  bool FStreamPictureGiven = false;
  bool FStreamPicturePlanes = false;  // the picture given is planes, not rows
  std::vector<uint8_t> FStreamPicture;
  // The same lock guards the frame's buffer while a callback may take it.
  bool FFrameBufferOpen = false;
  bool FFrameBufferTaken = false;
};
