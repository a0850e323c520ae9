#include "platform/media/mci.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/media/soundfile.h"
#include "platform/media/soundplay.h"
#include "platform/user/message.h"

namespace {

void Notify(DWORD_PTR Window, WPARAM Result, MCIDEVICEID Device) {
  if (Window != 0) PostMessageA(reinterpret_cast<HWND>(Window), MM_MCINOTIFY, Result, LPARAM(Device));
}

WPARAM NotifyResult(TSoundPlayEnd End) {
  switch (End) {
    case TSoundPlayEnd::Played:
      return MCI_NOTIFY_SUCCESSFUL;
    case TSoundPlayEnd::Stopped:
      return MCI_NOTIFY_ABORTED;
    case TSoundPlayEnd::Failed:
      break;
  }
  return MCI_NOTIFY_FAILURE;
}

// One open sound: its file and claimed length, and the play in progress. The file is decoded
// only while it plays, on the play's own thread (see TSoundPlay).
class TMciSound {
 public:
  TMciSound(MCIDEVICEID Id, std::string Path, uint32_t Length)
      : FId(Id), FPath(std::move(Path)), FLength(Length) {}
  ~TMciSound() { Stop(); }

  MCIERROR Play(DWORD Flags, const MCI_PLAY_PARMS* Parameters) {
    uint32_t From = 0, To = FLength;
    if ((Flags & MCI_FROM) && Parameters) From = Parameters->dwFrom;
    if ((Flags & MCI_TO) && Parameters) To = Parameters->dwTo;
    if (From > FLength || To > FLength || From > To) return MCIERR_OUTOFRANGE;
    // A new play ends the one running; its notification, if any, reports it aborted.
    Stop();
    const DWORD_PTR Window = (Flags & MCI_NOTIFY) && Parameters ? Parameters->dwCallback : 0;
    FPlay = std::make_unique<TSoundPlay>(
        FPath, From, To, To == FLength,
        [Window, Id = FId](TSoundPlayEnd End) { Notify(Window, NotifyResult(End), Id); });
    if (Flags & MCI_WAIT) FPlay->WaitForEnd();
    return 0;
  }

  void Stop() { FPlay.reset(); }

 private:
  MCIDEVICEID FId;
  std::string FPath;
  uint32_t FLength;
  std::unique_ptr<TSoundPlay> FPlay;
};

struct TDevices {
  std::mutex Mutex;
  std::map<MCIDEVICEID, std::unique_ptr<TMciSound>> Open;
  MCIDEVICEID Next = 1;
};

TDevices& Devices() {
  static TDevices Instance;
  return Instance;
}

MCIERROR OpenSound(DWORD Flags, MCI_OPEN_PARMSA* Parameters) {
  if (!Parameters) return MCIERR_NULL_PARAMETER_BLOCK;
  if (!(Flags & MCI_OPEN_ELEMENT) || (Flags & MCI_OPEN_ELEMENT_ID)) return MCIERR_UNSUPPORTED_FUNCTION;
  if (!Parameters->lpstrElementName || !*Parameters->lpstrElementName) return MCIERR_MISSING_PARAMETER;
  // The file's first bytes are read to learn whether it holds a sound, and how long it claims to
  // be; the sound itself is decoded only while it plays.
  TSoundFile Sound;
  switch (Sound.Open(Parameters->lpstrElementName)) {
    case TSoundLoad::Missing:
      return MCIERR_FILE_NOT_FOUND;
    case TSoundLoad::Unreadable:
      return MCIERR_INVALID_FILE;
    case TSoundLoad::Loaded:
      break;
  }
  TDevices& Table = Devices();
  std::lock_guard Lock(Table.Mutex);
  const MCIDEVICEID Id = Table.Next++;
  if (Table.Next == MCI_ALL_DEVICE_ID) Table.Next = 1;
  Table.Open[Id] = std::make_unique<TMciSound>(Id, Parameters->lpstrElementName, Sound.LengthMilliseconds());
  Parameters->wDeviceID = Id;
  return 0;
}

MCIERROR CloseSound(MCIDEVICEID Device) {
  std::map<MCIDEVICEID, std::unique_ptr<TMciSound>> Closed;
  {
    TDevices& Table = Devices();
    std::lock_guard Lock(Table.Mutex);
    if (Device == MCI_ALL_DEVICE_ID) {
      Closed.swap(Table.Open);
    } else {
      const auto Found = Table.Open.find(Device);
      if (Found == Table.Open.end()) return MCIERR_INVALID_DEVICE_ID;
      Closed.insert(Table.Open.extract(Found));
    }
  }
  // The sounds stop (and their waiters end) outside the lock.
  return 0;
}

}  // namespace

MCIERROR mciSendCommandA(MCIDEVICEID Device, UINT Message, DWORD_PTR Flags, DWORD_PTR Parameters) {
  const DWORD Options = DWORD(Flags);
  const DWORD_PTR Callback =
      Parameters ? reinterpret_cast<const MCI_GENERIC_PARMS*>(Parameters)->dwCallback : 0;
  MCIERROR Result = 0;
  switch (Message) {
    case MCI_OPEN: {
      auto* Open = reinterpret_cast<MCI_OPEN_PARMSA*>(Parameters);
      Result = OpenSound(Options, Open);
      if (Result == 0 && (Options & MCI_NOTIFY)) Notify(Callback, MCI_NOTIFY_SUCCESSFUL, Open->wDeviceID);
      return Result;
    }
    case MCI_CLOSE:
      Result = CloseSound(Device);
      break;
    case MCI_PLAY:
    case MCI_STOP: {
      TMciSound* Sound = nullptr;
      {
        TDevices& Table = Devices();
        std::lock_guard Lock(Table.Mutex);
        const auto Found = Table.Open.find(Device);
        if (Found == Table.Open.end()) return MCIERR_INVALID_DEVICE_ID;
        Sound = Found->second.get();
      }
      // A device is driven from one thread (the program's); only close removes it.
      if (Message == MCI_PLAY)
        return Sound->Play(Options, reinterpret_cast<const MCI_PLAY_PARMS*>(Parameters));
      Sound->Stop();
      break;
    }
    default:
      return MCIERR_UNRECOGNIZED_COMMAND;
  }
  if (Result == 0 && (Options & MCI_NOTIFY)) Notify(Callback, MCI_NOTIFY_SUCCESSFUL, Device);
  return Result;
}
