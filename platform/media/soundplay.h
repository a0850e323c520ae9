#pragma once
// One play of a sound file: a thread of the play's own opens the file, decodes it a short piece
// ahead of the audio output and waits for the output to end, so a long or hostile file costs no
// more than its playing time and never holds up the thread that asked for the play (the user
// interface, with its capture, pictures and close). Stop ends the play at once, wherever its
// thread stands: the file's reads are cancelled and the output is dropped.
//
// The end handler runs once on the play's thread, with how the play ended: Played (to its end,
// or at once on a machine without sound output, where nothing plays), Stopped, or Failed (the
// file could not be opened again). It must not call back into the play.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "platform/media/audiooutput.h"

enum class TSoundPlayEnd { Played, Stopped, Failed };

class TSoundPlay {
 public:
  using TEndHandler = std::function<void(TSoundPlayEnd)>;

  // Plays Path from From milliseconds, to To milliseconds or (without one) to the sound's end.
  TSoundPlay(std::string Path, uint32_t From, uint32_t To, bool ToEnd, TEndHandler OnEnd);
  // Stops the play and waits for its thread.
  ~TSoundPlay();
  TSoundPlay(const TSoundPlay&) = delete;
  TSoundPlay& operator=(const TSoundPlay&) = delete;

  // Ends the play and waits for its thread (the end handler has run when it returns).
  void Stop();
  // Waits until the play has ended; true when it played to its end.
  bool WaitForEnd();

 private:
  void Run(std::string Path, uint64_t FirstFrame, uint64_t EndFrame);

  TEndHandler FOnEnd;
  TAudioOutput FOutput;
  std::atomic<bool> FCancel{false};
  std::atomic<bool> FPlayed{false};
  std::thread FThread;
};
