#pragma once
// The movie device behind the media player control: an AVI movie (ours, or any the FFmpeg
// libraries read) played in a window.
//
// Pictures are decoded and scaled to the window on a thread of the device's own, a few frames
// ahead of the clock; each frame is handed to the user-interface thread when its time comes and
// drawn there, so the user-interface thread only copies finished pictures. A frame whose time has
// passed by more than a frame interval before it could be decoded is skipped: the movie keeps
// its time, losing frames rather than falling behind. The sound track plays through the
// program's audio output from the frame the play starts at, on the sound player's own thread.
// Position and the end of a play follow the program's clock (a test's manual clock moves them).
//
// The movie is shown in a window of the device's own inside the display window, placed by the
// display rectangle (the movie's own size at the top-left corner until told otherwise); without
// a display window the device opens a small top-level window for it, as the platform's movie
// players do.
//
// The device's opener is installed for the media player control when the program starts.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/forms/widgets/mediadevice.h"

class TAviReader;
class TSoundPlay;

class TMovieDevice : public TMediaDevice {
 public:
  // The movie at Path; nullptr with Error a sentence for the user when it cannot be played (no
  // such file, no AVI, no picture in it, or a picture no decoder here reads).
  static std::unique_ptr<TMovieDevice> Open(const std::string& Path, std::string& Error);
  ~TMovieDevice() override;

  const TMediaInfo& Info() const override { return FInfo; }
  int64_t Position() override;
  bool Playing() override;
  void Play(int64_t To) override;
  void Pause() override;
  void Seek(int64_t Frame) override;
  void SetDisplay(HWND Window) override;
  void SetDisplayRect(const RECT& Rect) override;

  // What the window shows and how the pictures kept their time (tests and benchmarks).
  struct TStats {
    int64_t Shown = 0;             // frames drawn
    int64_t Skipped = 0;           // frames left out to keep the time
    int64_t MostLate = 0;          // milliseconds a drawn frame came after its time, at most
    int64_t DrawMicroseconds = 0;  // time the user-interface thread spent drawing frames
  };
  TStats Stats();
  HWND StageWindow() const { return FStage; }
  // The frame the window shows now; -1 before the first.
  int64_t ShownFrame() const { return FShownFrame; }

  // The window procedure of the device's windows.
  static LRESULT StageProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);

 private:
  TMovieDevice(const std::string& Path, std::unique_ptr<TAviReader> Reader);
  struct TPicture {
    uint64_t Generation = 0;
    int64_t Frame = -1;
    uint64_t Due = 0;  // tick the frame is due at (0: at once)
    int Width = 0, Height = 0;
    std::vector<uint8_t> Bits;  // bottom-up 24-bit rows, padded to 4 bytes
  };
  // What the decoding thread is asked for.
  struct TRequest {
    uint64_t Generation = 0;
    bool Play = false;
    int64_t From = 0;
    int64_t To = 0;
    uint64_t StartTick = 0;
    int Width = 0, Height = 0;
  };

  void Run();
  bool Decode(int64_t Frame, int Width, int Height, TPicture& Into);
  // Asks the thread for a new thing to do (a still frame, or a play).
  void Ask(bool Play, int64_t From, int64_t To);
  void EnsureStage();
  // The window pictures are posted to (the thread reads it under the lock).
  void SetStage(HWND Stage);
  void PlaceStage();
  void TakePicture();
  void DrawPicture(HDC DC);
  void Finish();
  void StopPlay();
  int64_t FrameAt(uint64_t Tick) const;

  std::string FPath;
  TMediaInfo FInfo;
  std::unique_ptr<TAviReader> FReader;
  HWND FDisplay = nullptr;
  HWND FStage = nullptr;
  bool FOwnWindow = false;
  RECT FPlacement{};
  bool FPlacementSet = false;

  // The play, as the user-interface thread sees it.
  bool FPlaying = false;
  int64_t FPosition = 0;
  int64_t FPlayFrom = 0;
  int64_t FPlayTo = 0;
  uint64_t FPlayStart = 0;
  int64_t FShownFrame = -1;
  TPicture FShown;
  std::unique_ptr<TSoundPlay> FSound;

  std::mutex FMutex;
  std::condition_variable FWake;
  TRequest FRequest;
  TPicture FReady;
  bool FReadyPosted = false;
  std::atomic<bool> FCancel{false};
  bool FStopping = false;
  TStats FStats;
  std::thread FThread;
};

// Installs the movie device as the media player control's device (done once at start-up).
void InstallMovieDevice();
