#pragma once
// One play of a sound file: a thread of the play's own opens the file, decodes it a short piece
// ahead of the audio output and waits for the output to end, so a long or hostile file costs no
// more than its playing time and never holds up the thread that asked for the play (the user
// interface, with its capture, pictures and close). Stop ends the play at once, wherever its
// thread stands: the file's reads are cancelled and the output is dropped. A thread still inside
// the sound system's opening of its device (which a session bus being started or a sound server
// that does not answer can hold for as long as they like) cannot be called back: Stop lets it go,
// and it closes what it opened and ends by itself.
//
// The end handler runs once, with how the play ended: Played (to its end, or at once on a machine
// without sound output, where nothing plays), Stopped, or Failed (the file could not be opened
// again). It runs on the play's thread, or for a play let go while its device was opening, on the
// thread that stopped it. It must not call back into the play.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

enum class TSoundPlayEnd { Played, Stopped, Failed };

class TSoundPlay {
 public:
  using TEndHandler = std::function<void(TSoundPlayEnd)>;

  // Plays Path from From milliseconds, to To milliseconds or (without one) to the sound's end.
  TSoundPlay(std::string Path, uint32_t From, uint32_t To, bool ToEnd, TEndHandler OnEnd);
  // Stops the play (see Stop).
  ~TSoundPlay();
  TSoundPlay(const TSoundPlay&) = delete;
  TSoundPlay& operator=(const TSoundPlay&) = delete;

  // Ends the play: waits for its thread unless the thread is opening the device; the end handler
  // has run when it returns.
  void Stop();
  // Waits until the play has ended; true when it played to its end.
  bool WaitForEnd();

 private:
  // What the play's thread works with: shared, so that a thread let go keeps it.
  struct TState;
  static void Run(const std::shared_ptr<TState>& State, const std::string& Path, uint64_t FirstFrame,
                  uint64_t EndFrame);

  std::shared_ptr<TState> FState;
  std::thread FThread;
};
