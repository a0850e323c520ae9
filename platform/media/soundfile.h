#pragma once
// A sound file read a piece at a time as 16-bit stereo samples at the output rate. The usual
// sound containers FFmpeg reads are taken (WAV, MP3, Ogg, FLAC, AIFF, Sun audio, CAF, MP4 audio,
// Matroska), single-threaded; the rate and channel conversion is SDL's.
//
// Nothing is decoded ahead of the reader: a sound costs memory and time only as it is read, so
// the player decodes it a short piece ahead of the output, on a thread of its own, and a long
// file costs no more than its playing time. A sound ends after MaxSoundSeconds of decoded sound
// whatever the file holds: the program plays short notices, and 144 KB of compressed silence can
// hold hours.
//
// A sound file is whatever the user picked, so what it claims is checked before anything is
// allocated for it: a RIFF file's chunks must lie inside the file (FFmpeg would allocate what a
// metadata chunk claims), and the sample rate and channel count must lie within
// MinSoundFileRate..MaxSoundFileRate and 1..MaxSoundFileChannels (SDL's converter sizes its
// buffers from them, and the decoding work grows with them). A file that fails is Unreadable, as
// one that holds no sound.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

constexpr int SoundRate = 48000;
constexpr int SoundChannels = 2;
constexpr int MaxSoundSeconds = 600;
constexpr int MinSoundFileRate = 1000;
constexpr int MaxSoundFileRate = 192000;
constexpr int MaxSoundFileChannels = 8;

enum class TSoundLoad { Loaded, Missing, Unreadable };

class TSoundFile {
 public:
  TSoundFile();
  ~TSoundFile();
  TSoundFile(const TSoundFile&) = delete;
  TSoundFile& operator=(const TSoundFile&) = delete;

  // Opens the file and learns its stream from its first bytes (a bounded amount of reading and
  // decoding). Cancel, when given, is watched during every read from the file: once it is set,
  // reading stops at once (Open gives Unreadable, Read gives 0), so closing a sound never waits
  // for a slow or huge file.
  TSoundLoad Open(const std::string& Path, const std::atomic<bool>* Cancel = nullptr);

  // The length the file claims, in milliseconds, at most MaxSoundSeconds (and MaxSoundSeconds
  // when it claims none). The sound itself may end sooner.
  uint32_t LengthMilliseconds() const;

  // Decodes the next samples into Samples (interleaved left, right), at most Count of them
  // (whole frames); returns how many were written. 0 means the sound has ended: at the end of
  // the file, after MaxSoundSeconds, at a stream the decoder refuses, or when cancelled.
  size_t Read(int16_t* Samples, size_t Count);

 private:
  struct TDecoding;
  std::unique_ptr<TDecoding> FDecoding;
};
