#include "app/webcam/soundplayer.h"

#include "platform/classes/resources.h"
#include "platform/media/mci.h"
#include "platform/rtl/atomicfile.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/sysutils.h"

namespace {

// The sounds the program brings along, written into the program folder when they are missing.
const char* const DefaultSounds[] = {"save.wav", "dog.wav"};

// A bare name lies in the program folder. When that is one of the program's own sounds and the
// user has none there, the embedded one is written first (a file of the user's is never
// replaced).
std::string SoundPath(const std::string& FileName) {
  if (FileName.find('/') != std::string::npos) return FileName;
  const std::string Path = ProgramFolder() + FileName;
  for (const char* Default : DefaultSounds) {
    if (FileName != Default || FileExists(Path)) continue;
    if (auto Data = FindResourceData(std::string("sounds/") + Default)) {
      const std::string_view Bytes(reinterpret_cast<const char*>(Data->data()), Data->size());
      WriteFileAtomically(Path, Bytes);
    }
  }
  return Path;
}

}  // namespace

TSoundPlayer::~TSoundPlayer() {
  Stop();
}

void TSoundPlayer::WriteOwnSounds() {
  for (const char* Own : DefaultSounds) SoundPath(Own);
}

void TSoundPlayer::Play(const std::string& FileName, HWND NotifyWindow) {
  const std::string Path = SoundPath(FileName);
  // Closing the last device stops a sound that still plays. Nothing here reports a failure: a
  // missing file plays nothing.
  Stop();
  MCI_OPEN_PARMSA Open{};
  Open.lpstrElementName = Path.c_str();
  if (mciSendCommandA(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_WAIT, DWORD_PTR(&Open)) != 0) return;
  FDevice = Open.wDeviceID;
  MCI_PLAY_PARMS Play{};
  Play.dwCallback = DWORD_PTR(NotifyWindow);
  mciSendCommandA(FDevice, MCI_PLAY, MCI_NOTIFY, DWORD_PTR(&Play));
}

void TSoundPlayer::Stop() {
  if (FDevice == 0) return;
  MCI_GENERIC_PARMS Close{};
  mciSendCommandA(FDevice, MCI_CLOSE, MCI_WAIT, DWORD_PTR(&Close));
  FDevice = 0;
}
