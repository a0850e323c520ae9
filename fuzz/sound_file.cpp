// Arbitrary bytes as a sound file the user picked for the capture or motion sound: it opens or
// is refused, quickly, and nothing crashes, leaks or allocates without bound. What an opened
// sound gives is whole 16-bit stereo frames, never more than asked for; the first ten seconds of
// it are read (a sound costs time only as it plays, so a longer one proves nothing more here).
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/media/soundfile.h"
#include "platform/rtl/assertion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const int Descriptor = memfd_create("sound_file", MFD_CLOEXEC);
  if (Descriptor < 0) return 0;
  for (size_t Written = 0; Written < Size;) {
    const ssize_t Result = write(Descriptor, Data + Written, Size - Written);
    if (Result <= 0) {
      close(Descriptor);
      return 0;
    }
    Written += size_t(Result);
  }
  TSoundFile Sound;
  if (Sound.Open("/proc/self/fd/" + std::to_string(Descriptor)) == TSoundLoad::Loaded) {
    KORCAM_ASSERT(Sound.LengthMilliseconds() <= uint32_t(MaxSoundSeconds) * 1000);
    std::vector<int16_t> Piece(4096 * SoundChannels + 1);
    const size_t Asked = Piece.size() - 1;
    size_t Total = 0;
    while (Total < size_t(10 * SoundRate * SoundChannels)) {
      Piece.back() = 0x5A5A;
      const size_t Got = Sound.Read(Piece.data(), Asked);
      KORCAM_ASSERT(Got <= Asked - Asked % SoundChannels && Got % SoundChannels == 0 &&
                    Piece.back() == 0x5A5A);
      if (Got == 0) break;
      Total += Got;
    }
  }
  close(Descriptor);
  return 0;
}
