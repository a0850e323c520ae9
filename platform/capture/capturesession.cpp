#include "platform/capture/capturesession.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <future>

#include "platform/capture/aviwriter.h"
#include "platform/capture/capturedialog.h"
#include "platform/capture/framedecoder.h"
#include "platform/capture/jpegplanes.h"
#include "platform/capture/streamwriter.h"
#include "platform/capture/trace.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/scopeexit.h"

namespace {

// The capture library's documented starting values of the sequence parameters: 15 frames a
// second, no time limit, Escape and both mouse buttons abort, capture on the caller's thread.
CAPTUREPARMS DefaultParameters() {
  CAPTUREPARMS Parameters{};
  Parameters.dwRequestMicroSecPerFrame = 66667;
  Parameters.wPercentDropForError = 10;
  Parameters.dwIndexSize = 34952;
  Parameters.wNumVideoRequested = 10;
  Parameters.vKeyAbort = 0x1B;  // VK_ESCAPE
  Parameters.fAbortLeftMouse = TRUE;
  Parameters.fAbortRightMouse = TRUE;
  Parameters.wStepCaptureAverageFrames = 3;
  Parameters.AVStreamMaster = AVSTREAMMASTER_AUDIO;
  return Parameters;
}

}  // namespace

TCaptureSession::TCaptureSession(HWND Window, TCaptureThreadRelease* Release)
    : FWindow(Window), FRelease(Release), FParameters(DefaultParameters()) {}

TCaptureSession::~TCaptureSession() {
  Disconnect();
}

// ---- callbacks --------------------------------------------------------------------------------
// The program's callbacks are plain functions; one that throws must not take the capture thread
// (or this library's frames) with it.

void TCaptureSession::ReportError(int Id, const std::string& Text) {
  KORCAM_CAPTURE_TRACE(Capture, "error " + std::to_string(Id) + ": " + Text);
  if (CAPERRORCALLBACKA Callback = FErrorCallback.load()) {
    try {
      Callback(FWindow, Id, Text.c_str());
    } catch (...) {
      // A boundary: the program's exception stops here and the capture goes on.
      KORCAM_CAPTURE_TRACE(Capture, "the error callback threw");
    }
  }
}

void TCaptureSession::ReportStatus(int Id, const char* Text) {
  if (CAPSTATUSCALLBACKA Callback = FStatusCallback.load()) {
    try {
      Callback(FWindow, Id, Text);
    } catch (...) {
      // A boundary: the program's exception stops here and the capture goes on.
      KORCAM_CAPTURE_TRACE(Capture, "the status callback threw");
    }
  }
}

void TCaptureSession::CallVideo(CAPVIDEOCALLBACK Callback, VIDEOHDR& Header) {
  if (!Callback) return;
  try {
    Callback(FWindow, &Header);
  } catch (...) {
    // A boundary: the frame is the library's, so the capture thread goes on to the next one.
    KORCAM_CAPTURE_TRACE(Capture, "a frame callback threw");
  }
}

// ---- driver -----------------------------------------------------------------------------------

bool TCaptureSession::Connect(int Index) {
  Disconnect();
  if (Index < 0) return false;
  std::vector<TCaptureDriverEntry> Drivers = EnumerateCaptureDrivers();
  if (size_t(Index) >= Drivers.size() || !Drivers[size_t(Index)].Open) return false;
  std::string Error;
  std::unique_ptr<TCaptureDriver> Driver = Drivers[size_t(Index)].Open(Error);
  if (!Driver) {
    ReportError(CAPERR_NO_DEVICE, Error.empty() ? "No such device" : Error);
    return false;
  }
  FDriver = std::move(Driver);
  FDriverIndex = Index;
  FDriverName = Drivers[size_t(Index)].Name;
  FDriverVersion = Drivers[size_t(Index)].Version;
  FConnectTick = Clock().TickCount();
  FFramesCaptured = 0;
  FFramesDropped = 0;
  FElapsed = 0;
  AdoptDriverFormat();
  KORCAM_CAPTURE_TRACE(Capture, "connected " + FDriverName + " " + FDriverVersion);
  return true;
}

bool TCaptureSession::Disconnect() {
  Stop();
  if (!FDriver) return false;
  if (FDialogsRunning > 0)
    FRetiredDrivers.push_back(std::move(FDriver));
  else
    FDriver.reset();
  FDriverIndex = -1;
  FDriverName.clear();
  FDriverVersion.clear();
  FFormat = {};
  if (FOwnerCallbacks > 0 && FBufferInUse.empty())
    FBufferInUse.swap(FBuffer);  // the running callback's frame lies in it
  FBuffer.clear();
  FBuffer.shrink_to_fit();
  FFrameBytes = 0;
  return true;
}

void TCaptureSession::EnterOwnerCallback() {
  ++FOwnerCallbacks;
}

void TCaptureSession::LeaveOwnerCallback() {
  if (--FOwnerCallbacks == 0) std::vector<uint8_t>().swap(FBufferInUse);
}

void TCaptureSession::AdoptDriverFormat() {
  FFormat = FDriver->Format();
  DWORD Size = FFormat.biSizeImage;
  if (Size == 0)
    Size = VideoImageSize(FFormat.biCompression, FFormat.biWidth, FFormat.biHeight, FFormat.biBitCount);
  // The buffer goes on past the frame by what the conversion's readers may look into, so that a
  // recorded frame handed to the movie as it is can be read where it lies.
  FFrameBytes = Size;
  FBuffer.assign(Size + TFrameDecoder::RawReadPadding(), 0);
}

bool TCaptureSession::GetDriverCaps(void* Caps, size_t Size) const {
  if (!FDriver || !Caps || Size == 0 || !FDriver->AnswersCapabilities()) return false;
  CAPDRIVERCAPS Filled{};
  Filled.wDeviceIndex = UINT(FDriverIndex);
  Filled.fHasDlgVideoSource = FDriver->HasDialog(TCaptureDialog::Source);
  Filled.fHasDlgVideoFormat = FDriver->HasDialog(TCaptureDialog::Format);
  Filled.fHasDlgVideoDisplay = FDriver->HasDialog(TCaptureDialog::Display);
  Filled.fCaptureInitialized = TRUE;
  std::memcpy(Caps, &Filled, std::min(Size, sizeof Filled));
  return true;
}

// ---- format -----------------------------------------------------------------------------------

bool TCaptureSession::SetVideoFormat(const void* Format, size_t Size) {
  JoinFinishedStream();
  if (!FDriver || FCapturing || !Format || Size < sizeof(BITMAPINFOHEADER)) return false;
  BITMAPINFOHEADER Wanted;
  std::memcpy(&Wanted, Format, sizeof Wanted);
  const bool Taken = FDriver->SetFormat(Wanted);
  // A refusal may still have moved the driver (a camera settles on what it can), so the format
  // is read back either way.
  AdoptDriverFormat();
  return Taken;
}

DWORD TCaptureSession::GetVideoFormat(void* Format, size_t Size) const {
  if (!FDriver) return 0;
  constexpr DWORD Whole = sizeof(BITMAPINFOHEADER);
  if (!Format) return Whole;
  const DWORD Copied = DWORD(std::min<size_t>(Size, Whole));
  std::memcpy(Format, &FFormat, Copied);
  return Copied;
}

// ---- frames -----------------------------------------------------------------------------------

bool TCaptureSession::GrabFrame() {
  JoinFinishedStream();
  if (!FDriver || FCapturing || FBuffer.empty()) return false;
  const TCaptureResult Result = FDriver->Capture(FBuffer.data(), FFrameBytes);
  if (Result.Outcome != TCaptureOutcome::Frame) {
    ReportError(Result.Outcome == TCaptureOutcome::Gone ? CAPERR_NO_DEVICE : CAPERR_FRAME_FAILED,
                FDriver->LastError());
    return false;
  }
  FHeader = {};
  FHeader.lpData = FBuffer.data();
  FHeader.dwBufferLength = DWORD(FFrameBytes);
  FHeader.dwBytesUsed = DWORD(Result.BytesUsed);
  FHeader.dwTimeCaptured = DWORD(Clock().TickCount() - FConnectTick);
  FHeader.dwFlags = VHDR_DONE | VHDR_KEYFRAME;
  KORCAM_CAPTURE_TRACE(Frames, "grab " + std::to_string(Clock().TickCount()));
  OpenCallback(false);
  EnterOwnerCallback();
  CallVideo(FFrameCallback.load(), FHeader);
  CloseCallback();
  LeaveOwnerCallback();
  return true;
}

bool TCaptureSession::GetStatus(void* Status, size_t Size) {
  JoinFinishedStream();
  if (!FDriver || !Status || Size == 0) return false;
  CAPSTATUS Filled{};
  Filled.uiImageWidth = UINT(FFormat.biWidth);
  Filled.uiImageHeight = UINT(std::abs(FFormat.biHeight));
  Filled.fLiveWindow = FPreview;
  Filled.fCapFileExists = !FCaptureFile.empty() && FileExists(FCaptureFile);
  Filled.dwCurrentVideoFrame = FFramesCaptured;
  Filled.dwCurrentVideoFramesDropped = FFramesDropped;
  Filled.fCapturingNow = FCapturing;
  Filled.dwCurrentTimeElapsedMS =
      Filled.fCapturingNow ? DWORD(Clock().TickCount() - FStreamStart.load()) : FElapsed.load();
  Filled.wNumVideoAllocated = 1 + FMovieBuffers.load();
  std::memcpy(Status, &Filled, std::min(Size, sizeof Filled));
  return true;
}

// ---- streams ----------------------------------------------------------------------------------

bool TCaptureSession::GetSequenceSetup(void* Parameters, size_t Size) const {
  if (!Parameters || Size == 0) return false;
  std::memcpy(Parameters, &FParameters, std::min(Size, sizeof FParameters));
  return true;
}

bool TCaptureSession::SetSequenceSetup(const void* Parameters, size_t Size) {
  if (!Parameters || Size == 0) return false;
  CAPTUREPARMS Taken = FParameters;
  std::memcpy(&Taken, Parameters, std::min(Size, sizeof Taken));
  if (Taken.dwRequestMicroSecPerFrame == 0) return false;
  FParameters = Taken;
  return true;
}

bool TCaptureSession::SetCaptureFile(const char* Name) {
  if (!Name || !*Name) return false;
  FCaptureFile = Name;
  return true;
}

void TCaptureSession::JoinFinishedStream() {
  if (FThread.joinable() && !FCapturing) FThread.join();
}

bool TCaptureSession::StartSequence(bool ToFile) {
  JoinFinishedStream();
  if (!FDriver || FCapturing || FThread.joinable() || FBuffer.empty()) return false;
  std::unique_ptr<TAviWriter> Writer;
  if (ToFile) {
    if (FCaptureFile.empty()) {
      ReportError(CAPERR_NO_CAPTURE_FILE, "No capture file");
      return false;
    }
    Writer = std::make_unique<TAviWriter>();
    if (!Writer->Open(FCaptureFile, FFormat, FParameters.dwRequestMicroSecPerFrame,
                      FCompression.Quantiser())) {
      ReportError(CAPERR_FILE_FAILED, Writer->Error());
      return false;
    }
  }
  FCancel = false;
  FFramesCaptured = 0;
  FFramesDropped = 0;
  FElapsed = 0;
  FMovieBuffers = 0;
  FStreamStart = Clock().TickCount();
  FCapturing = true;
  const CAPTUREPARMS Parameters = FParameters;
  if (!Parameters.fYield) {
    FSynchronousThread = std::this_thread::get_id();
    EnterOwnerCallback();
    RunStream(std::move(Writer), Parameters);
    LeaveOwnerCallback();
    FSynchronousThread = {};
    return true;
  }
  // The capture thread registers for release before this call returns, so a Stop that follows
  // at once already knows whom to release.
  std::promise<void> Registered;
  std::future<void> RegisteredFuture = Registered.get_future();
  FCaptureThreadId = 0;
  FThread = std::thread([this, &Registered, Parameters, Writer = std::move(Writer)]() mutable {
    if (FRelease) FCaptureThreadId = FRelease->Register();
    Registered.set_value();
    RunStream(std::move(Writer), Parameters);
  });
  RegisteredFuture.wait();
  return true;
}

void TCaptureSession::ReportDropped(uint64_t Slot, uint64_t Count, uint64_t Period, const char* Why) {
  // The time into the stream tells where in the movie the gap is.
  const uint64_t Milliseconds = Slot * Period / 1000;
  char Time[32];
  std::snprintf(Time, sizeof Time, "%llu.%03llu s", static_cast<unsigned long long>(Milliseconds / 1000),
                static_cast<unsigned long long>(Milliseconds % 1000));
  const std::string Frames =
      Count == 1 ? "Frame " + std::to_string(Slot)
                 : "Frames " + std::to_string(Slot) + " to " + std::to_string(Slot + Count - 1);
  KORCAM_CAPTURE_TRACE(Frames, "dropped " + std::to_string(Count) + " from " + std::to_string(Slot));
  ReportError(CAPERR_FRAME_DROPPED, Frames + " dropped (" + Time + " into the stream): " + Why);
}

void TCaptureSession::RunStream(std::unique_ptr<TAviWriter> Writer, CAPTUREPARMS Parameters) {
  ReportStatus(IDS_CAP_BEGIN, "Capture Start");
  const uint64_t Start = FStreamStart;
  const uint64_t Period = Parameters.dwRequestMicroSecPerFrame;  // microseconds, never 0
  const bool Limited = Parameters.fLimitEnabled != FALSE;
  const uint64_t Limit = uint64_t(Parameters.wTimeLimit) * 1000000;
  // The slots a limited stream holds: slot k belongs to it while k * Period + Period / 2 is
  // below the limit (the nearest whole number of frames, see the loop).
  const uint64_t LimitSlots = Limit > Period / 2 ? (Limit - Period / 2 + Period - 1) / Period : 0;
  const bool Compressed = FFormat.biCompression != BI_RGB;
  // A compressed frame may reach the movie as the picture its callback decoded, which can take
  // more memory than the camera's buffer: the queue is bounded by the larger of the two.
  const size_t PictureBytes = size_t(std::max(FFormat.biWidth, 0)) * 3 * size_t(std::abs(FFormat.biHeight));
  const size_t QueuedBytes = Compressed ? std::max(FBuffer.size(), PictureBytes) : FBuffer.size();
  // The movie is encoded and written on a thread of its own: a slow disk or encoder costs frames
  // of the movie (each reported), never the pace of the camera or of the window.
  std::unique_ptr<TStreamWriter> Movie;
  if (Writer)
    Movie = std::make_unique<TStreamWriter>(std::move(Writer), TStreamWriter::CapacityFor(QueuedBytes));
  // The frames the camera keeps for a stream that falls behind, as a driver's queue of buffers
  // does: a moment of slowness (the window busy with a frame, a movie starting) costs no frame.
  const uint64_t Buffers = std::clamp<uint64_t>(Parameters.wNumVideoRequested, 1, 64);
  VIDEOHDR Header{};
  for (uint64_t Slot = 0; !FCancel;) {
    // Slot k is due k frame periods after the start. The limit holds the nearest whole number
    // of frames (a period of 66666 microseconds makes 30 frames in 2 seconds, not 31); a limit
    // of 0 ends before the first frame.
    const uint64_t SlotTime = Slot * Period;
    if (Limited && SlotTime + Period / 2 >= Limit) break;
    // A movie that can no longer be written on ends the stream.
    if (Movie && Movie->Failed()) break;
    if (!Clock().WaitUntilTick(Start + SlotTime / 1000, FCancel)) break;
    const TCaptureResult Result = FDriver->Capture(FBuffer.data(), FFrameBytes);
    if (FCancel) break;
    if (Result.Outcome == TCaptureOutcome::Gone) {
      ReportError(CAPERR_NO_DEVICE, FDriver->LastError());
      break;
    }
    if (Result.Outcome == TCaptureOutcome::NoFrame) {
      ++FFramesDropped;
    } else {
      Header = {};
      Header.lpData = FBuffer.data();
      Header.dwBufferLength = DWORD(FFrameBytes);
      Header.dwBytesUsed = DWORD(Result.BytesUsed);
      Header.dwTimeCaptured = DWORD(SlotTime / 1000);
      Header.dwFlags = VHDR_DONE | VHDR_KEYFRAME;
      KORCAM_CAPTURE_TRACE(Frames,
                           "stream " + std::to_string(Slot) + " " + std::to_string(Clock().TickCount()));
      OpenCallback(Movie != nullptr);
      CallVideo(FVideoStreamCallback.load(), Header);
      const auto [PictureGiven, BufferTaken] = CloseCallback();
      // A frame whose hand-off was cut short by a stop was not composed: it stays out.
      if (FCancel) break;
      bool Kept = true;
      if (Movie) {
        // A compressed frame is as long as the camera made it; a picture fills the frame (the
        // callback may have written the composed picture back over it). The buffer itself goes
        // to the movie, and the camera writes the next frame into the one it gives back; a
        // picture the callback gave goes instead, and the frame's bytes stay here.
        const size_t Bytes = Compressed && Result.BytesUsed > 0 && Result.BytesUsed < FFrameBytes
                                 ? Result.BytesUsed
                                 : FFrameBytes;
        const char* Lost = nullptr;
        if (PictureGiven || !BufferTaken) {
          const TStreamWriter::TAdded Added = !PictureGiven ? Movie->Add(FBuffer, Bytes, int64_t(Slot))
                                              : FStreamPicturePlanes
                                                  ? Movie->AddPlanes(FStreamPicture, int64_t(Slot))
                                                  : Movie->AddPicture(FStreamPicture, int64_t(Slot));
          FMovieBuffers = UINT(Movie->Deepest());
          if (Added == TStreamWriter::TAdded::Failed) break;
          if (Added == TStreamWriter::TAdded::Full)
            Lost = "the movie is written more slowly than it is captured";
        } else {
          // The callback kept the frame's buffer and gave no picture: nothing of the frame is
          // left here to record.
          Lost = "the program kept the frame and gave the movie no picture of it";
        }
        if (Lost) {
          Kept = false;
          ++FFramesDropped;
          ReportDropped(Slot, 1, Period, Lost);
        }
      }
      if (Kept) ++FFramesCaptured;
    }
    // Slots Slot to Current are due now. Up to Buffers of them wait and are taken one after the
    // other without pacing, so the stream catches up; older ones are dropped, so the movie keeps
    // real time when the program stays slower than the frame rate.
    ++Slot;
    const uint64_t Now = Clock().TickCount();
    const uint64_t Current = Now > Start ? (Now - Start) * 1000 / Period : 0;
    if (Current >= Slot + Buffers) {
      const uint64_t Oldest = Current + 1 - Buffers;
      // A stall that outlasts a limited stream ends it: the slots past its end were never part
      // of it, so they are neither lost nor counted.
      const uint64_t Lost = Limited ? std::min(Oldest, LimitSlots) : Oldest;
      if (Lost > Slot) {
        FFramesDropped += DWORD(Lost - Slot);
        ReportDropped(Slot, Lost - Slot, Period, "the program was still busy with the frames before");
      }
      Slot = Oldest;
    }
  }
  FElapsed = DWORD(Clock().TickCount() - Start);
  const bool Finished = !Movie || Movie->Finish();
  if (Movie) FMovieBuffers = UINT(Movie->Deepest());
  if (!Finished) {
    // The movie keeps the frames written before the failure, and the status counts those.
    FFramesCaptured = DWORD(Movie->FramesWritten());
    ReportError(CAPERR_FILE_FAILED, Movie->Error());
  }
  Movie.reset();
  ReportStatus(IDS_CAP_END, "Capture End");
  FCapturing = false;
}

void TCaptureSession::OpenCallback(bool Movie) {
  std::lock_guard<std::mutex> Lock(FStreamPictureLock);
  FStreamPictureOpen = Movie;
  FStreamPictureGiven = false;
  FFrameBufferOpen = true;
  FFrameBufferTaken = false;
}

TCaptureSession::TCallbackOutcome TCaptureSession::CloseCallback() {
  std::lock_guard<std::mutex> Lock(FStreamPictureLock);
  FStreamPictureOpen = false;
  FFrameBufferOpen = false;
  return {FStreamPictureGiven, FFrameBufferTaken};
}

bool TCaptureSession::SetStreamPicture(const TCaptureStreamPicture& Picture) {
  const int Width = FFormat.biWidth;
  const int Height = std::abs(FFormat.biHeight);
  if (!Picture.Top || Picture.Width != Width || Picture.Height != Height || Width <= 0) return false;
  std::lock_guard<std::mutex> Lock(FStreamPictureLock);
  if (!FStreamPictureOpen) return false;
  // Top-down rows without padding, as the movie's encoder reads a picture. The buffer is one the
  // movie gave back, so a running stream allocates nothing here.
  const size_t RowBytes = size_t(Width) * 3;
  if (FStreamPicture.size() < RowBytes * size_t(Height)) FStreamPicture.resize(RowBytes * size_t(Height));
  for (int Y = 0; Y < Height; ++Y)
    std::memcpy(FStreamPicture.data() + size_t(Y) * RowBytes, Picture.Top + ptrdiff_t(Y) * Picture.Step,
                RowBytes);
  FStreamPictureGiven = true;
  FStreamPicturePlanes = false;
  return true;
}

bool TCaptureSession::ExchangeStreamPlanes(std::vector<uint8_t>& Planes) {
  const int Width = FFormat.biWidth;
  const int Height = std::abs(FFormat.biHeight);
  if (Width <= 0 || Height <= 0 || Planes.size() < TJpegPlanes::For(Width, Height).Bytes()) return false;
  std::lock_guard<std::mutex> Lock(FStreamPictureLock);
  if (!FStreamPictureOpen) return false;
  // The buffer given back is one the movie gave back, so a running stream allocates nothing here.
  FStreamPicture.swap(Planes);
  FStreamPictureGiven = true;
  FStreamPicturePlanes = true;
  return true;
}

bool TCaptureSession::ExchangeFrameBuffer(std::vector<uint8_t>& Buffer) {
  std::lock_guard<std::mutex> Lock(FStreamPictureLock);
  if (!FFrameBufferOpen || FBuffer.empty()) return false;
  // Rows of pixels are read where they lie and need no padding past the frame: a bitmap's own
  // memory serves as it is, and the buffers then go round without allocating. The padding the
  // conversion of other formats may read is kept.
  const size_t Least = FFormat.biCompression == BI_RGB ? FFrameBytes : FBuffer.size();
  if (Buffer.size() < Least) {
    try {
      Buffer.resize(Least);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  FBuffer.swap(Buffer);
  FFrameBufferOpen = false;
  FFrameBufferTaken = true;
  return true;
}

bool TCaptureSession::Stop() {
  if (FSynchronousThread == std::this_thread::get_id() || FThread.get_id() == std::this_thread::get_id()) {
    // Asked from a callback of the stream itself: it ends once the callback returns.
    FCancel = true;
    return true;
  }
  if (FThread.joinable()) {
    FCancel = true;
    Clock().WakeWaiters(FCancel);
    if (FDriver) FDriver->Interrupt();
    const uint32_t Id = FCaptureThreadId;
    if (FRelease) FRelease->Block(Id, true);
    FThread.join();
    if (FRelease) FRelease->Block(Id, false);
  }
  return FDriver != nullptr;
}

bool TCaptureSession::ShowDialog(TCaptureDialog Dialog) {
  JoinFinishedStream();
  if (!FDriver || !FDriver->HasDialog(Dialog)) return false;
  TCaptureDialogTarget Target{*FDriver, FCompression};
  ++FDialogsRunning;
  bool Shown = false;
  {
    const TScopeExit Over([this] {
      if (--FDialogsRunning == 0) FRetiredDrivers.clear();
    });
    Shown = RunCaptureDialog(FWindow, Dialog, Target);
  }
  // The dialog may have ended the connection (a handler that disconnects).
  if (FDriver && !FCapturing) AdoptDriverFormat();
  return Shown;
}
