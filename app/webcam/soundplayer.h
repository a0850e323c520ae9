#pragma once
// The program's sounds (the capture sound and the motion sound): one at a time, played without
// waiting. A new sound closes the one before; a missing or unreadable file plays nothing and says
// nothing.

#include <cstdint>
#include <string>

#include "platform/rtl/wintypes.h"

class TSoundPlayer {
 public:
  TSoundPlayer() = default;
  ~TSoundPlayer();
  TSoundPlayer(const TSoundPlayer&) = delete;
  TSoundPlayer& operator=(const TSoundPlayer&) = delete;

  // Plays FileName (a bare name lies in the program folder; one of the program's own sounds that
  // is missing there is written first), telling NotifyWindow when it ends.
  void Play(const std::string& FileName, HWND NotifyWindow);
  // Writes the program's own sounds that are missing into the program folder, where the sound
  // dialogs open: without them there, the sound a row names by default could not be chosen again.
  static void WriteOwnSounds();
  // Stops the sound that plays, if any.
  void Stop();
  bool Playing() const { return FDevice != 0; }

 private:
  uint32_t FDevice = 0;
};
