#pragma once
// One stream of sound on the machine's audio output through SDL2 (PulseAudio, PipeWire or ALSA;
// SDL's dummy driver in tests, which consumes samples at the real rate). Each output has a device
// of its own, opened when it starts and closed when it is destroyed, so nothing is mixed here.
//
// A producer (a decoding thread) writes interleaved 16-bit stereo samples at SoundRate into the
// output's queue, which holds a quarter of a second: Write blocks while it is full, so the
// producer stays just ahead of what plays. SDL pulls from the queue on its own thread and plays
// silence while it runs dry. The output ends when the producer has called Finish and every
// queued sample has gone to the device. Every member may be called from any thread.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

class TAudioOutput {
 public:
  TAudioOutput();
  ~TAudioOutput();
  TAudioOutput(const TAudioOutput&) = delete;
  TAudioOutput& operator=(const TAudioOutput&) = delete;

  // Opens the device and starts pulling. False when the machine has no sound output (the first
  // time writes one warning to standard error): nothing plays then, and the producer must not
  // write. Opening a sound server can take a moment: call it from the producer's thread.
  bool Start();
  // Queues Count samples, waiting while the queue is full. False once Stop was called (the rest
  // is dropped).
  bool Write(const int16_t* Samples, size_t Count);
  // No more samples come: the output ends when what is queued has played.
  void Finish();
  // Blocks until every sample went to the device after Finish (true) or Stop was called (false).
  bool WaitForEnd();
  // Ends the output at once: queued samples are dropped, Write and WaitForEnd return false.
  void Stop();

  // Whether SDL's audio can be used at all (initialised on first use, for the whole process).
  static bool Available();
  // A thread of ours that called into SDL (Start, the sound file's converter) calls this last:
  // SDL keeps state for each thread (its error text) that only the thread itself can release.
  static void LeaveThread();

 private:
  static void Fill(void* User, uint8_t* Stream, int Length) noexcept;

  std::mutex FMutex;
  std::condition_variable FChanged;
  std::vector<int16_t> FQueue;  // a ring: FCount samples from FHead
  size_t FHead = 0;
  size_t FCount = 0;
  uint32_t FDevice = 0;
  bool FFinished = false;
  bool FDone = false;
  bool FStopped = false;
};
