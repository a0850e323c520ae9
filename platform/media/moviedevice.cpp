/*
 * Plays a movie file into a window, with frames decoded on a thread of the device's own and shown
 * on the window's thread. Each call that changes what should show (Play, Pause, Seek, Finish, a
 * new size) raises the request generation under FMutex and wakes the thread. The thread publishes
 * one ready picture and posts a message to the stage window, whose procedure takes the picture and
 * draws it. When the file has a sound track that can be decoded, a TSoundPlay covers the same
 * span. The stage is a child of the display window when one is set, else a top-level window of its
 * own, and a timer on it ends each play. The decoding thread reads only FInfo, FRequest and its
 * own copy of the request, never FPlaying, FPosition or the play bounds.
 */
#include "platform/media/moviedevice.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>

#include "platform/capture/avireader.h"
#include "platform/capture/ffmpeg.h"
#include "platform/capture/videoformat.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/gdi.h"
#include "platform/media/soundplay.h"
#include "platform/rtl/clock.h"
#include "platform/user/user.h"

namespace {

constexpr const char* StageClass = "KorcamMovieStage";
// The timer that ends a play on the stage window; WM_TIMER compares its id with this.
constexpr UINT_PTR EndTimerId = 0x4D01;

// The decoding thread posts this to the stage so that the picture is taken on the window's thread.
UINT FrameReadyMessage() {
  static const UINT Message = RegisterWindowMessageA("KorcamMovieFrame");
  return Message;
}

void RegisterStageClass() {
  // Registered on the first stage made; the result is not checked, and a failed registration is
  // not tried again.
  static const bool Registered = [] {
    WNDCLASSA Class{};
    Class.lpfnWndProc = &TMovieDevice::StageProc;
    Class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    Class.lpszClassName = StageClass;
    return RegisterClassA(&Class) != 0;
  }();
  (void)Registered;
}

std::string FileNameOf(const std::string& Path) {
  // With no slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path comes back.
  return Path.substr(Path.find_last_of('/') + 1);
}

// Why a file that the frame reader refused cannot be played, in words for the user.
std::string Diagnose(const std::string& Path) {
  // Reopens the file with the demuxer alone to name the first fault found: not openable, no video
  // stream, no decoder for its codec, or a size outside 1..MaxVideoDimension. Otherwise the
  // general "cannot be read" text stays.
  AVFormatContext* Input = nullptr;
  if (!OpenAviInput(Path, &Input))
    return "The file \"" + FileNameOf(Path) + "\" is not a movie this program can play.";
  std::string Reason = "The movie \"" + FileNameOf(Path) + "\" cannot be read.";
  if (avformat_find_stream_info(Input, nullptr) >= 0) {
    const AVStream* Video = nullptr;
    // Only the first video stream is looked at.
    for (unsigned Index = 0; Index < Input->nb_streams && !Video; ++Index)
      if (Input->streams[Index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) Video = Input->streams[Index];
    if (!Video) {
      Reason = "The movie \"" + FileNameOf(Path) + "\" holds no pictures.";
    } else if (!avcodec_find_decoder(Video->codecpar->codec_id)) {
      const char* Name = avcodec_get_name(Video->codecpar->codec_id);
      Reason = "The pictures of the movie \"" + FileNameOf(Path) + "\" are in a format (" +
               (Name ? Name : "unknown") + ") this program cannot decode.";
    } else if (Video->codecpar->width > MaxVideoDimension || Video->codecpar->height > MaxVideoDimension ||
               Video->codecpar->width <= 0 || Video->codecpar->height <= 0) {
      Reason =
          "The pictures of the movie \"" + FileNameOf(Path) + "\" have a size this program does not show.";
    }
  }
  avformat_close_input(&Input);
  return Reason;
}

// The sound track of the movie, when there is one the program can decode.
void ProbeSound(const std::string& Path, TMediaInfo& Info) {
  AVFormatContext* Input = nullptr;
  // Info is changed only for a stream that av_find_best_stream picks with a decoder and that has a
  // positive rate and channel count; otherwise HasSound keeps its value.
  if (!OpenAviInput(Path, &Input)) return;
  if (avformat_find_stream_info(Input, nullptr) >= 0) {
    const AVCodec* Codec = nullptr;
    const int Stream = av_find_best_stream(Input, AVMEDIA_TYPE_AUDIO, -1, -1, &Codec, 0);
    if (Stream >= 0 && Codec) {
      const AVCodecParameters* Sound = Input->streams[Stream]->codecpar;
      if (Sound->sample_rate > 0 && Sound->ch_layout.nb_channels > 0) {
        Info.HasSound = true;
        Info.SoundRate = Sound->sample_rate;
        Info.SoundChannels = Sound->ch_layout.nb_channels;
        const int Bytes = av_get_bytes_per_sample(AVSampleFormat(Sound->format));
        // A sample format whose size is unknown (0 bytes) counts as 2 bytes.
        Info.SoundBytesPerSample = Bytes > 0 ? Bytes : 2;
      }
    }
  }
  avformat_close_input(&Input);
}

// Maps each stage window to its device, so that StageProc, which gets only the window, finds the
// device. EnsureStage adds entries; replacing, destroying or letting go of a stage removes them.
std::map<HWND, TMovieDevice*>& Devices() {
  static std::map<HWND, TMovieDevice*> Table;
  return Table;
}

DWORD StrideOf(int Width) {
  return VideoRowStride(Width, 24);
}

}  // namespace

// ---- opening and closing ------------------------------------------------------------------------

std::unique_ptr<TMovieDevice> TMovieDevice::Open(const std::string& Path, std::string& Error) {
  struct stat Information {};
  // Only an existing regular file passes; a missing path or a directory gets the "cannot be found"
  // text.
  if (Path.empty() || ::stat(Path.c_str(), &Information) != 0 || !S_ISREG(Information.st_mode)) {
    Error = "The movie \"" + FileNameOf(Path) + "\" cannot be found.";
    return nullptr;
  }
  // Silences the library's logging for the whole process from here on.
  av_log_set_level(AV_LOG_QUIET);
  auto Reader = std::make_unique<TAviReader>();
  // A reader that opens but finds no frames is refused like one that does not open, so every
  // device has at least one frame.
  if (!Reader->Open(Path) || Reader->FrameCount() <= 0) {
    Error = Diagnose(Path);
    return nullptr;
  }
  return std::unique_ptr<TMovieDevice>(new TMovieDevice(Path, std::move(Reader)));
}

TMovieDevice::TMovieDevice(const std::string& Path, std::unique_ptr<TAviReader> Reader)
    : FPath(Path), FReader(std::move(Reader)) {
  FInfo.Width = FReader->Width();
  FInfo.Height = FReader->Height();
  FInfo.Frames = FReader->FrameCount();
  const AVRational Duration = FReader->FrameDuration();
  // A frame duration that is not positive on both sides falls back to 1/25 s per frame.
  FInfo.FrameNumerator = Duration.num > 0 && Duration.den > 0 ? Duration.num : 1;
  FInfo.FrameDenominator = Duration.num > 0 && Duration.den > 0 ? Duration.den : 25;
  ProbeSound(Path, FInfo);
  // The thread can start before Ask: its wait tests the generation, so a request made before it
  // first waits is not lost.
  FThread = std::thread([this] { Run(); });
  // The first frame shows as soon as there is a window for it.
  Ask(false, 0, 0);
}

TMovieDevice::~TMovieDevice() {
  StopPlay();
  {
    std::lock_guard Lock(FMutex);
    // FCancel is set as well as FStopping, so a play loop waiting for a frame's due tick leaves
    // too.
    FStopping = true;
    FCancel = true;
  }
  FWake.notify_all();
  // WaitUntilTick waits on FCancel rather than on FWake, so it needs its own wake.
  Clock().WakeWaiters(FCancel);
  FThread.join();
  if (FStage) {
    // The map entry goes before DestroyWindow, so WM_NCDESTROY no longer finds this device.
    Devices().erase(FStage);
    if (IsWindow(FStage)) DestroyWindow(FStage);
  }
}

// ---- the play -----------------------------------------------------------------------------------

int64_t TMovieDevice::FrameAt(uint64_t Tick) const {
  // The tick difference is taken unsigned before the cast, so it stays right across a wrap of the
  // tick counter. The result is held within FPlayFrom..FPlayTo.
  const int64_t Elapsed = int64_t(Tick - FPlayStart) + FInfo.FrameToMilliseconds(FPlayFrom);
  return std::min(FPlayTo, std::max(FPlayFrom, FInfo.MillisecondsToFrame(Elapsed)));
}

int64_t TMovieDevice::Position() {
  // While playing, the position follows the clock, not the frame last shown.
  return FPlaying ? FrameAt(Clock().TickCount()) : FPosition;
}

bool TMovieDevice::Playing() {
  return FPlaying;
}

void TMovieDevice::Play(int64_t To) {
  StopPlay();
  // A play starts at FPosition; To is held between that and Frames. So a To before the start gives
  // an empty play, which the timer ends after 1 ms.
  FPlayFrom = std::clamp<int64_t>(FPosition, 0, FInfo.Frames);
  FPlayTo = std::clamp<int64_t>(To, FPlayFrom, FInfo.Frames);
  FPlayStart = Clock().TickCount();
  FPlaying = true;
  // When no stage can be made, no timer is set and the play is never finished by the device.
  EnsureStage();
  const int64_t Length = FInfo.FrameToMilliseconds(FPlayTo) - FInfo.FrameToMilliseconds(FPlayFrom);
  if (FStage) SetTimer(FStage, EndTimerId, UINT(std::max<int64_t>(1, Length)), nullptr);
  Ask(true, FPlayFrom, FPlayTo);
  if (FInfo.HasSound) {
    const uint32_t From = uint32_t(FInfo.FrameToMilliseconds(FPlayFrom));
    const uint32_t Until = uint32_t(FInfo.FrameToMilliseconds(FPlayTo));
    // The sound covers the same span in milliseconds; the last argument is true only when the play
    // runs to the last frame.
    FSound = std::make_unique<TSoundPlay>(FPath, From, Until, FPlayTo >= FInfo.Frames, nullptr);
  }
}

void TMovieDevice::StopPlay() {
  // StopPlay does not cancel the decoding thread; each caller follows it with Ask, or the
  // destructor stops the thread.
  if (!FPlaying) return;
  FPlaying = false;
  if (FStage) KillTimer(FStage, EndTimerId);
  FSound.reset();
}

void TMovieDevice::Pause() {
  if (!FPlaying) return;
  // Position is read before StopPlay clears FPlaying, while it still follows the clock.
  FPosition = Position();
  StopPlay();
  // The frame of the position shows, whatever the thread had reached.
  Ask(false, FPosition, 0);
}

void TMovieDevice::Seek(int64_t Frame) {
  StopPlay();
  // Frames itself is a valid position (the end); Ask shows the last frame for it.
  FPosition = std::clamp<int64_t>(Frame, 0, FInfo.Frames);
  Ask(false, FPosition, 0);
}

void TMovieDevice::Finish() {
  if (!FPlaying) return;
  // Called from the end timer: the position goes to the end of the play, not to wherever the clock
  // has got to.
  FPosition = FPlayTo;
  StopPlay();
  Ask(false, FPosition, 0);
  if (OnEnd) OnEnd();
}

void TMovieDevice::Ask(bool Play, int64_t From, int64_t To) {
  {
    std::lock_guard Lock(FMutex);
    // The generation does the cancelling: Run drops pictures of an older generation and leaves a
    // play loop once a newer request is made.
    FRequest.Generation += 1;
    FRequest.Play = Play;
    // A position at the end shows the last frame.
    FRequest.From = Play ? From : std::min(From, FInfo.Frames - 1);
    FRequest.To = To;
    // The thread times frames from the same start tick that FrameAt uses.
    FRequest.StartTick = FPlayStart;
    // Makes a WaitUntilTick in progress return early; Run clears it once it has taken the request.
    FCancel = true;
  }
  FWake.notify_all();
  Clock().WakeWaiters(FCancel);
}

// ---- the decoding thread ------------------------------------------------------------------------

bool TMovieDevice::Decode(int64_t Frame, int Width, int Height, TPicture& Into) {
  // The packed frame is taken as a BITMAPINFOHEADER followed directly by the pixels at the source
  // size.
  const uint8_t* Packed = FReader->FrameAt(Frame);
  if (!Packed) return false;
  const int SourceWidth = FInfo.Width, SourceHeight = FInfo.Height;
  const uint8_t* Source = Packed + sizeof(BITMAPINFOHEADER);
  // A width or height of 0 (no stage yet, or an empty client area) gives the source size.
  if (Width <= 0 || Height <= 0) {
    Width = SourceWidth;
    Height = SourceHeight;
  }
  Into.Frame = Frame;
  Into.Width = Width;
  Into.Height = Height;
  // A picture reused at the same size keeps its storage.
  Into.Bits.resize(size_t(StrideOf(Width)) * size_t(Height));
  if (Width == SourceWidth && Height == SourceHeight) {
    std::memcpy(Into.Bits.data(), Source, Into.Bits.size());
    return true;
  }
  // Both pictures are bottom-up rows of the same layout: the scaler reads and writes them as they
  // lie, so the order of the rows is kept.
  SwsContext* Scaler = sws_getContext(SourceWidth, SourceHeight, AV_PIX_FMT_BGR24, Width, Height,
                                      AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
  // Without a scaler the frame counts as not made, and nothing is published for it.
  if (!Scaler) return false;
  const uint8_t* SourcePlanes[4] = {Source, nullptr, nullptr, nullptr};
  const int SourceStrides[4] = {int(StrideOf(SourceWidth)), 0, 0, 0};
  uint8_t* TargetPlanes[4] = {Into.Bits.data(), nullptr, nullptr, nullptr};
  const int TargetStrides[4] = {int(StrideOf(Width)), 0, 0, 0};
  sws_scale(Scaler, SourcePlanes, SourceStrides, 0, SourceHeight, TargetPlanes, TargetStrides);
  sws_freeContext(Scaler);
  return true;
}

void TMovieDevice::Run() {
  std::unique_lock Lock(FMutex);
  // The last generation taken; a request made while one is being worked on is taken on the next
  // turn.
  uint64_t Handled = 0;
  for (;;) {
    FWake.wait(Lock, [&] { return FStopping || FRequest.Generation != Handled; });
    if (FStopping) return;
    // The copy lets the work below run unlocked while FRequest changes.
    const TRequest Request = FRequest;
    Handled = Request.Generation;
    // Cleared under the lock after copying, so any Ask made from here on cancels this work.
    FCancel = false;
    auto Publish = [&](TPicture& Picture) {
      // Runs with the lock held. A picture of an older request is dropped.
      if (Picture.Generation != FRequest.Generation) return;
      // A ready picture of the same request that the window has not yet taken is replaced and
      // counted as skipped.
      if (FReadyPosted && FReady.Generation == Picture.Generation && FReady.Frame >= 0) ++FStats.Skipped;
      std::swap(FReady, Picture);
      // Only one notice is posted until the window takes a picture, so a slow window always takes
      // the newest one.
      if (!FReadyPosted && FStage) {
        FReadyPosted = true;
        PostMessageA(FStage, FrameReadyMessage(), 0, 0);
      }
    };
    TPicture Picture;
    Picture.Generation = Request.Generation;
    if (!Request.Play) {
      const int Width = Request.Width, Height = Request.Height;
      Lock.unlock();
      // A still request decodes one frame at the size asked for; Publish drops it if a newer
      // request came meanwhile.
      const bool Made = Request.From >= 0 && Decode(Request.From, Width, Height, Picture);
      Lock.lock();
      if (Made) Publish(Picture);
      continue;
    }
    for (int64_t Frame = Request.From;
         Frame < Request.To && !FStopping && Request.Generation == FRequest.Generation;) {
      // The size is read from FRequest for each frame, so a resize during a play applies from the
      // next frame on.
      const int Width = FRequest.Width, Height = FRequest.Height;
      const uint64_t Now = Clock().TickCount();
      // A frame whose time has gone by is left out: the movie keeps its time.
      const int64_t DueNow = FInfo.MillisecondsToFrame(int64_t(Now - Request.StartTick) +
                                                       FInfo.FrameToMilliseconds(Request.From));
      // When the clock is already past Frame, the frames in between are counted as skipped and
      // decoding jumps ahead, but never past the play's last frame, To - 1.
      if (DueNow > Frame) {
        const int64_t Target = std::min(DueNow, Request.To - 1);
        FStats.Skipped += Target - Frame;
        Frame = Target;
      }
      Lock.unlock();
      const bool Made = Decode(Frame, Width, Height, Picture);
      // Due is the start tick plus the frame's offset from the play's first frame.
      Picture.Due = Request.StartTick +
                    uint64_t(FInfo.FrameToMilliseconds(Frame) - FInfo.FrameToMilliseconds(Request.From));
      // The picture is decoded ahead and then held until its due tick; a cancel makes the wait
      // return false and ends the loop.
      const bool Reached = Clock().WaitUntilTick(Picture.Due, FCancel);
      Lock.lock();
      if (!Reached || Request.Generation != FRequest.Generation) break;
      if (Made) Publish(Picture);
      // Publish swapped in the older ready picture, so the generation is set again on whatever
      // came back.
      Picture.Generation = Request.Generation;
      ++Frame;
    }
  }
}

// ---- the window ---------------------------------------------------------------------------------

void TMovieDevice::SetDisplay(HWND Window) {
  // Nothing changes when the same display already has a live stage.
  if (Window == FDisplay && FStage && IsWindow(FStage)) return;
  FDisplay = Window;
  if (HWND Old = FStage) {
    Devices().erase(Old);
    SetStage(nullptr);
    if (IsWindow(Old)) DestroyWindow(Old);
  }
  EnsureStage();
}

void TMovieDevice::SetDisplayRect(const RECT& Rect) {
  FPlacement = Rect;
  FPlacementSet = true;
  EnsureStage();
  PlaceStage();
}

void TMovieDevice::EnsureStage() {
  // A stage destroyed from outside, whose handle is no longer a window, is replaced.
  if (FStage && IsWindow(FStage)) return;
  if (FStage) Devices().erase(FStage);
  SetStage(nullptr);
  RegisterStageClass();
  HWND Stage = nullptr;
  if (FDisplay && IsWindow(FDisplay)) {
    FOwnWindow = false;
    // Without a placement, the child stage starts at the movie's size in the display's top-left
    // corner.
    const RECT Place = FPlacementSet ? FPlacement : RECT{0, 0, FInfo.Width, FInfo.Height};
    Stage = CreateWindowExA(0, StageClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, Place.left, Place.top,
                            Place.right - Place.left, Place.bottom - Place.top, FDisplay, nullptr, nullptr,
                            nullptr);
    if (Stage) SetWindowPos(Stage, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  } else {
    FOwnWindow = true;
    RECT Frame{0, 0, FInfo.Width, FInfo.Height};
    const DWORD Style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    // Grows the rectangle so that the client area, not the whole window, has the movie's size.
    AdjustWindowRect(&Frame, Style, FALSE);
    Stage =
        CreateWindowExA(0, StageClass, FileNameOf(FPath).c_str(), Style, 100, 100, Frame.right - Frame.left,
                        Frame.bottom - Frame.top, nullptr, nullptr, nullptr, nullptr);
  }
  if (!Stage) return;
  Devices()[Stage] = this;
  SetStage(Stage);
  // Messages sent during creation found no device, so the first WM_SIZE was lost; the client size
  // is read here instead.
  RECT Client{};
  GetClientRect(FStage, &Client);
  {
    std::lock_guard Lock(FMutex);
    FRequest.Width = Client.right;
    FRequest.Height = Client.bottom;
  }
  if (FPlaying) {
    // If the play is overdue, Left wraps to a huge unsigned value; the cast makes it negative
    // again, and max gives 1 ms.
    const uint64_t Left = FInfo.FrameToMilliseconds(FPlayTo) - FInfo.FrameToMilliseconds(FPlayFrom) -
                          int64_t(Clock().TickCount() - FPlayStart);
    SetTimer(FStage, EndTimerId, UINT(std::max<int64_t>(1, int64_t(Left))), nullptr);
  } else {
    Ask(false, FPosition, 0);
  }
}

void TMovieDevice::SetStage(HWND Stage) {
  std::lock_guard Lock(FMutex);
  FStage = Stage;
  // A notice posted to the window before goes with it: the next picture tells the new one, or no
  // picture would be taken again (a movie played black to its end).
  FReadyPosted = false;
}

void TMovieDevice::PlaceStage() {
  // A top-level stage keeps its own place and size; only a child stage is moved.
  if (!FStage || FOwnWindow) return;
  MoveWindow(FStage, FPlacement.left, FPlacement.top, FPlacement.right - FPlacement.left,
             FPlacement.bottom - FPlacement.top, TRUE);
}

void TMovieDevice::TakePicture() {
  {
    std::lock_guard Lock(FMutex);
    // Cleared before the check, so the next Publish posts a new notice even when nothing is taken
    // now.
    FReadyPosted = false;
    if (FReady.Generation != FRequest.Generation || FReady.Frame < 0) return;
    std::swap(FShown, FReady);
    // Frame -1 marks FReady empty; this check and Publish's skip count rely on it.
    FReady.Frame = -1;
  }
  FShownFrame = FShown.Frame;
  // Now is read before drawing, so lateness counts the picture's delivery and not its drawing,
  // which is timed apart.
  const uint64_t Now = Clock().TickCount();
  const auto Start = std::chrono::steady_clock::now();
  if (FStage) {
    HDC DC = GetDC(FStage);
    DrawPicture(DC);
    ReleaseDC(FStage, DC);
  }
  std::lock_guard Lock(FMutex);
  ++FStats.Shown;
  if (FShown.Due != 0 && Now > FShown.Due)
    FStats.MostLate = std::max<int64_t>(FStats.MostLate, int64_t(Now - FShown.Due));
  FStats.DrawMicroseconds +=
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - Start).count();
}

void TMovieDevice::DrawPicture(HDC DC) {
  RECT Client{};
  GetClientRect(FStage, &Client);
  // Until the first picture arrives, the stage shows black.
  if (FShown.Bits.empty()) {
    FillRect(DC, &Client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    return;
  }
  BITMAPINFO Info{};
  Info.bmiHeader = MakeVideoFormat(BI_RGB, FShown.Width, FShown.Height, 24);
  StretchDIBits(DC, 0, 0, Client.right, Client.bottom, 0, 0, FShown.Width, FShown.Height, FShown.Bits.data(),
                &Info, DIB_RGB_COLORS, SRCCOPY);
}

TMovieDevice::TStats TMovieDevice::Stats() {
  std::lock_guard Lock(FMutex);
  // Returned as a copy taken under the lock, since the decoding thread updates the counts.
  return FStats;
}

LRESULT TMovieDevice::StageProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  auto Found = Devices().find(Window);
  // Device is null while the window is being created or after its device let go of it: messages
  // then take the default handling.
  TMovieDevice* Device = Found == Devices().end() ? nullptr : Found->second;
  if (Device && Message == FrameReadyMessage()) {
    Device->TakePicture();
    return 0;
  }
  switch (Message) {
    case WM_NCHITTEST:
      // Inside a display window the movie is a picture on it, not a control of its own: the
      // mouse goes to the display window and what lies there (a click or a double-click on the
      // movie reaches the control the program put under it). The device's own top-level window
      // keeps its frame.
      if (GetWindowLongA(Window, GWL_STYLE) & WS_CHILD) return HTTRANSPARENT;
      break;
    case WM_ERASEBKGND:
      // Returning 1 leaves the background unerased; WM_PAINT draws over the whole client area.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT Paint{};
      HDC DC = BeginPaint(Window, &Paint);
      if (Device && DC) Device->DrawPicture(DC);
      EndPaint(Window, &Paint);
      return 0;
    }
    case WM_SIZE:
      if (Device) {
        {
          std::lock_guard Lock(Device->FMutex);
          Device->FRequest.Width = LOWORD(LParam);
          Device->FRequest.Height = HIWORD(LParam);
        }
        // A still picture is made again at the new size; a play takes it from its next frame.
        if (!Device->FPlaying) Device->Ask(false, Device->FPosition, 0);
      }
      break;
    case WM_TIMER:
      if (Device && WParam == EndTimerId) {
        // Killed first, so the end timer fires once per play.
        KillTimer(Window, EndTimerId);
        Device->Finish();
        return 0;
      }
      break;
    case WM_CLOSE:
      // The device's own window only hides: the movie stays open.
      ShowWindow(Window, SW_HIDE);
      return 0;
    case WM_NCDESTROY:
      if (Device) {
        Devices().erase(Window);
        // Only the current stage is cleared, so an old stage destroyed late does not unset its
        // replacement.
        if (Device->FStage == Window) Device->SetStage(nullptr);
      }
      break;
    default:
      break;
  }
  return DefWindowProcA(Window, Message, WParam, LParam);
}

void InstallMovieDevice() {
  // Media files opened through the media player control become movie devices here; Open's reason
  // for a refusal comes back in Error.
  SetMediaDeviceOpener([](const std::string& FileName, std::string& Error) -> std::unique_ptr<TMediaDevice> {
    return TMovieDevice::Open(FileName, Error);
  });
}

namespace {
// The media player control finds the movie device from the start.
const bool MovieDeviceInstalled = (InstallMovieDevice(), true);
}  // namespace
