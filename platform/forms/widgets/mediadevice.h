#pragma once
// The device behind a media player control: one opened movie (or sound) of the multimedia command
// interface, as the control drives it. Positions are frames of the movie; the control turns them
// into the time format its user asks for.
//
// The device that plays movies lives in the media library, which installs its opener at
// start-up; tests install devices of their own. Every member is called on the user-interface
// thread, and OnEnd is called there too, when a play reaches its end.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/rtl/wintypes.h"

struct TMediaInfo {
  int Width = 0;  // 0 x 0 for a sound without pictures
  int Height = 0;
  int64_t Frames = 0;
  // Seconds per frame, as a fraction.
  int64_t FrameNumerator = 1;
  int64_t FrameDenominator = 25;
  bool HasSound = false;
  int SoundRate = 0;  // samples per second
  int SoundChannels = 0;
  int SoundBytesPerSample = 0;

  // The time of frame Frame in milliseconds, and the frame at a time.
  int64_t FrameToMilliseconds(int64_t Frame) const;
  int64_t MillisecondsToFrame(int64_t Milliseconds) const;
};

class TMediaDevice {
 public:
  virtual ~TMediaDevice();

  virtual const TMediaInfo& Info() const = 0;
  // The frame shown now (while playing, the one the clock has reached).
  virtual int64_t Position() = 0;
  virtual bool Playing() = 0;
  // Plays from the current position up to frame To (excluded; at most the length); OnEnd is
  // called once the position reaches To, unless another command came first.
  virtual void Play(int64_t To) = 0;
  // Stops where it is (the frame stays shown).
  virtual void Pause() = 0;
  // Moves to Frame (0 .. the length) and shows it; a play goes on from there.
  virtual void Seek(int64_t Frame) = 0;
  // The window the movie is shown in (nullptr: a window of the device's own), and its place in
  // that window's client area.
  virtual void SetDisplay(HWND Window) = 0;
  virtual void SetDisplayRect(const RECT& Rect) = 0;

  std::function<void()> OnEnd;
};

// Opens a media file; nullptr with Error set (a sentence for the user) when it cannot be played.
using TMediaDeviceOpener =
    std::function<std::unique_ptr<TMediaDevice>(const std::string& FileName, std::string& Error)>;
void SetMediaDeviceOpener(TMediaDeviceOpener Opener);
TMediaDeviceOpener MediaDeviceOpener();
std::unique_ptr<TMediaDevice> OpenMediaDevice(const std::string& FileName, std::string& Error);
