/*
 * Implements the media player control and the process-wide registry of the function that opens its
 * devices. Each command, except Play and the setters of the start, end and display rectangle,
 * takes the one-shot Notify and Wait flags with BeginCommand, drives the owned TMediaDevice and
 * finishes with EndCommand. Notices reach OnNotify through a posted message that Dispatch matches
 * against the current device id. The end of a play comes from the device's OnEnd into PlayEnded,
 * which settles the pending play notice. Positions are kept in movie frames and converted to and
 * from the chosen time format only at the property boundary, while the button bar lays its buttons
 * out in equal slots and routes mouse and keyboard presses into ButtonClick.
 */
#include "platform/forms/widgets/mediaplayer.h"

#include <algorithm>
#include <mutex>

#include "platform/forms/core/application.h"
#include "platform/gdi/drawedge.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/shapes.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TMediaPlayer)

// ---- the device behind the player --------------------------------------------------------------

TMediaDevice::~TMediaDevice() = default;

// Multiplies before dividing so whole milliseconds survive, then truncates: at 1/25 second per
// frame, frame 50 gives 50 * 1000 * 1 / 25 = 2000. A non-positive denominator gives 0 rather than
// a division by zero.
int64_t TMediaInfo::FrameToMilliseconds(int64_t Frame) const {
  if (FrameDenominator <= 0) return 0;
  return Frame * 1000 * FrameNumerator / FrameDenominator;
}

// Truncates to the frame showing at that time: at 1/25, 1999 ms gives 1999 * 25 / 1000 = 49. A
// non-positive numerator gives 0.
int64_t TMediaInfo::MillisecondsToFrame(int64_t Milliseconds) const {
  if (FrameNumerator <= 0) return 0;
  return Milliseconds * FrameDenominator / (1000 * FrameNumerator);
}

namespace {

// A function-local static, so the mutex exists on first use whatever the order in which statics
// are initialised; it guards Opener().
std::mutex& OpenerMutex() {
  static std::mutex Mutex;
  return Mutex;
}

// The installed opener; read and written only through SetMediaDeviceOpener and MediaDeviceOpener,
// under OpenerMutex.
TMediaDeviceOpener& Opener() {
  static TMediaDeviceOpener Installed;
  return Installed;
}

// The first id handed out is 0x4001 and each Open takes the next, so a notice posted for an
// earlier device carries an id that differs from the current one.
uint32_t NextDeviceId() {
  static uint32_t Last = 0x4000;
  return ++Last;
}

// The notification message of the multimedia command interface: wParam the result, lParam the
// device.
constexpr UINT NotifyMessage = 0x03B9;
constexpr WPARAM NotifySuccessful = 0x0001;
constexpr WPARAM NotifySuperseded = 0x0002;
constexpr WPARAM NotifyAborted = 0x0004;
constexpr WPARAM NotifyFailure = 0x0008;

// nvFailure and any value outside the enum both map to the failure code.
WPARAM NotifyCode(TMPNotifyValues Value) {
  switch (Value) {
    case nvSuccessful:
      return NotifySuccessful;
    case nvSuperseded:
      return NotifySuperseded;
    case nvAborted:
      return NotifyAborted;
    default:
      return NotifyFailure;
  }
}

// The inverse of NotifyCode; an unknown wParam reads as nvFailure, so the four enum values survive
// the round trip.
TMPNotifyValues NotifyValueOf(WPARAM Code) {
  switch (Code) {
    case NotifySuccessful:
      return nvSuccessful;
    case NotifySuperseded:
      return nvSuperseded;
    case NotifyAborted:
      return nvAborted;
    default:
      return nvFailure;
  }
}

// Frame counts of the SMPTE formats (30 drop: 29.97 frames a second, two frame numbers left out
// at every minute but each tenth).
uint32_t PackSmpte(int64_t Frames, int Rate) {
  // Hours go in the low byte (capped at 255), then minutes, seconds and the frame within the
  // second in the top byte: 93155 frames at 25 is 3726 seconds and 5 frames, giving the bytes 1,
  // 2, 6, 5.
  const int64_t Seconds = Frames / Rate;
  return uint32_t(std::min<int64_t>(Seconds / 3600, 255)) | uint32_t(Seconds / 60 % 60) << 8 |
         uint32_t(Seconds % 60) << 16 | uint32_t(Frames % Rate) << 24;
}

// The inverse of PackSmpte: the bytes 1, 2, 6, 5 at 25 give ((1 * 60 + 2) * 60 + 6) * 25 + 5 =
// 93155.
int64_t UnpackSmpte(uint32_t Value, int Rate) {
  const int64_t Hours = Value & 255, Minutes = (Value >> 8) & 255, Seconds = (Value >> 16) & 255,
                Frames = Value >> 24;
  return ((Hours * 60 + Minutes) * 60 + Seconds) * Rate + Frames;
}

}  // namespace

void SetMediaDeviceOpener(TMediaDeviceOpener Value) {
  std::lock_guard Lock(OpenerMutex());
  Opener() = std::move(Value);
}

// Returns a copy taken under the lock, so OpenMediaDevice runs the opener with the lock released.
TMediaDeviceOpener MediaDeviceOpener() {
  std::lock_guard Lock(OpenerMutex());
  return Opener();
}

// Without an installed opener this fails with its own sentence; otherwise the opener's result and
// its Error are passed on unchanged.
std::unique_ptr<TMediaDevice> OpenMediaDevice(const std::string& FileName, std::string& Error) {
  const TMediaDeviceOpener Open = MediaDeviceOpener();
  if (!Open) {
    Error = "There is no device to play media files with.";
    return nullptr;
  }
  return Open(FileName, Error);
}

// ---- life ---------------------------------------------------------------------------------------

TMediaPlayer::TMediaPlayer(TComponent* AOwner) : TCustomControl(AOwner) {
  // Paint fills the whole client area with the button face, which fits an opaque style.
  FControlStyle = TControlStyle{csOpaque};
  SetBounds(0, 0, 253, 30);
  // The keyboard reaches the buttons too: the arrows move between them, Space or Enter presses.
  SetTabStop(true);
}

TMediaPlayer::~TMediaPlayer() = default;

// The device holds an OnEnd that calls back into this player, so it is released before the base
// class tears the control down.
void TMediaPlayer::BeforeDestruction() {
  FDevice.reset();
  TCustomControl::BeforeDestruction();
}

// Paired with the FreeNotification in SetDisplay: when the display component goes, the pointer is
// dropped and the device falls back to a window of its own.
void TMediaPlayer::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FDisplay) {
    FDisplay = nullptr;
    if (FDevice) FDevice->SetDisplay(nullptr);
  }
}

// Registering for free notification lets Notification clear FDisplay before it can dangle.
void TMediaPlayer::SetDisplay(TWinControl* Value) {
  if (Value == FDisplay) return;
  FDisplay = Value;
  if (Value) Value->FreeNotification(this);
  ApplyDisplay();
}

// Without a device there is nothing to do yet; Open calls this again once one exists.
void TMediaPlayer::ApplyDisplay() {
  if (!FDevice) return;
  HWND Window = nullptr;
  try {
    if (FDisplay) Window = FDisplay->Handle();
  } catch (const Exception&) {
    // A display without a window of its own yet (no parent): the device's own window for now.
  }
  FDevice->SetDisplay(Window);
  // The stored rectangle is relative to the display's client area, so it is re-sent after every
  // change of window.
  if (FDisplayRectSet) SetDisplayRect(FDisplayRect);
}

void TMediaPlayer::SetEnabledButtons(const TButtonSet& Value) {
  if (Value == FEnabledButtons) return;
  FEnabledButtons = Value;
  Invalidate();
}

void TMediaPlayer::SetVisibleButtons(const TButtonSet& Value) {
  if (Value == FVisibleButtons) return;
  FVisibleButtons = Value;
  Invalidate();
}

// ---- the one-shot flags --------------------------------------------------------------------------

void TMediaPlayer::SetNotify(bool Value) {
  // FNotifyGiven separates an explicit false from no setting at all, which matters because Play
  // notifies by default.
  FNotify = Value;
  FNotifyGiven = true;
}

void TMediaPlayer::SetWait(bool Value) {
  FWait = Value;
}

// Example: SetNotify(false) followed by Play gives Notifies false, and a plain Play gives true,
// while every other command notifies only after SetNotify(true). The flags and Error are cleared
// even when the command then fails, so a failing command still uses them up.
void TMediaPlayer::BeginCommand(bool IsPlay, bool& Notifies, bool& Waits) {
  Notifies = FNotifyGiven ? FNotify : IsPlay;
  Waits = FWait;
  FNotifyGiven = false;
  FNotify = false;
  FWait = false;
  FError = 0;
}

// Commands that are refused or throw return before reaching this, so they send no notice and leave
// the buttons as they were.
void TMediaPlayer::EndCommand(bool Notifies) {
  if (Notifies) PostNotify(nvSuccessful);
  if (FAutoEnable) AutoEnableButtons();
}

// Posting needs a window that exists or can be made (the control has a parent or parent window);
// then OnNotify runs from the message loop after the command has returned. Handle() may throw,
// which falls through to the synchronous call.
void TMediaPlayer::PostNotify(TMPNotifyValues Value) {
  if (HandleAllocated() || (Parent() || ParentWindow())) {
    try {
      PostMessageA(Handle(), NotifyMessage, NotifyCode(Value), LPARAM(FDeviceID));
      return;
    } catch (const Exception&) {
    }
  }
  // A player without a window anywhere tells its handler at once.
  FNotifyValue = Value;
  DoNotify();
}

// The flag is cleared before posting, so a play's notice goes out at most once, whichever of its
// end, a pause, stop, seek, close or new play comes first.
void TMediaPlayer::EndPendingPlay(TMPNotifyValues Value) {
  if (!FPlayNotifyPending) return;
  FPlayNotifyPending = false;
  PostNotify(Value);
}

// Records the code without throwing; the caller then returns before EndCommand.
void TMediaPlayer::Refused(int Code) {
  FError = Code;
}

// Error is set before the throw, so a caller that catches EMCIDeviceError can still read why
// through Error and ErrorMessage.
void TMediaPlayer::RequireDevice(const char* What) {
  if (FDevice) return;
  FError = MCIERR_PLAYER_NOT_OPEN;
  throw EMCIDeviceError(std::string("The media player has no device open (") + What + ").");
}

// MCIERR_PLAYER_CANNOT_OPEN gives the reason Open stored; any code not listed, 274 included, gives
// the not-supported text.
std::string TMediaPlayer::ErrorMessage() const {
  switch (FError) {
    case 0:
      return "The specified command was carried out.";
    case MCIERR_PLAYER_NOT_OPEN:
      return "The media player has no device open.";
    case MCIERR_PLAYER_OUTOFRANGE:
      return "The specified parameter is out of range for the specified command.";
    case MCIERR_PLAYER_BAD_TIME_FORMAT:
      return "The specified time format is invalid for this device.";
    case MCIERR_PLAYER_CANNOT_OPEN:
      return FOpenError;
    default:
      return "The device does not support this command.";
  }
}

void TMediaPlayer::DoNotify() {
  if (OnNotify) OnNotify(this);
}

void TMediaPlayer::Dispatch(TMessage& Message) {
  // Example: a play on device 0x4001 is closed, so Close posts nvAborted with lParam 0x4001 and
  // sets the id to 0. If nothing is open when the message arrives it is delivered; if Open has
  // meanwhile made device 0x4002, it is dropped.
  if (Message.Msg == NotifyMessage) {
    // A notice of a device closed since is stale.
    if (uint32_t(Message.LParam) == FDeviceID || FDeviceID == 0) {
      FNotifyValue = NotifyValueOf(Message.WParam);
      DoNotify();
    }
    return;
  }
  switch (Message.Msg) {
    // Asking for the arrow keys keeps dialog navigation from taking them, so KeyDown can move the
    // focus between the buttons.
    case WM_GETDLGCODE:
      Message.Result = DLGC_WANTARROWS;
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Invalidate();
      break;
    default:
      break;
  }
  TCustomControl::Dispatch(Message);
}

// ---- commands -----------------------------------------------------------------------------------

void TMediaPlayer::Open() {
  bool Notifies = false, Waits = false;
  BeginCommand(false, Notifies, Waits);
  // Close runs after the flags were taken, so the inner close cannot notify; the old device is
  // gone even if this open then fails.
  if (FDevice) Close();
  std::string Reason;
  std::unique_ptr<TMediaDevice> Device = OpenMediaDevice(FFileName, Reason);
  if (!Device) {
    FError = MCIERR_PLAYER_CANNOT_OPEN;
    // An opener that fails without a reason still leaves a sentence for ErrorMessage.
    FOpenError = Reason.empty() ? "The file cannot be played." : Reason;
    throw EMCIDeviceError(FOpenError);
  }
  FDevice = std::move(Device);
  // The device's end of play arrives through PlayEnded, which settles the pending notice and ends
  // a Wait.
  FDevice->OnEnd = [this] { PlayEnded(); };
  FDeviceID = NextDeviceId();
  // A newly opened device starts in frames, without a display rectangle and without start or end
  // positions.
  FTimeFormat = tfFrames;
  FPaused = false;
  FPlayEnded = false;
  FDisplayRectSet = false;
  FStartPos = FEndPos = -1;
  ApplyDisplay();
  EndCommand(Notifies);
}

void TMediaPlayer::Close() {
  bool Notifies = false, Waits = false;
  BeginCommand(false, Notifies, Waits);
  if (!FDevice) return;
  // Done before FDeviceID is cleared, so the aborted notice carries the closing device's id.
  EndPendingPlay(nvAborted);
  FDevice.reset();
  FDeviceID = 0;
  FPaused = false;
  EndCommand(Notifies);
}

// Play uses no EndCommand: its notice comes later from PlayEnded, or from EndPendingPlay when
// another command breaks it off.
void TMediaPlayer::Play() {
  bool Notifies = false, Waits = false;
  BeginCommand(true, Notifies, Waits);
  RequireDevice("play");
  // A new play replaces the one whose end was awaited.
  EndPendingPlay(nvSuperseded);
  // The start position is clamped to the length. Without one, AutoRewind starts a play that sits
  // at or past the end from frame 0.
  const int64_t Length = FDevice->Info().Frames;
  if (FStartPos >= 0)
    FDevice->Seek(std::min(FStartPos, Length));
  else if (FAutoRewind && FDevice->Position() >= Length)
    FDevice->Seek(0);
  // Example: with a length of 250 and an end position of 300, To is 250. The positions are
  // one-shot and are cleared at once.
  const int64_t To = FEndPos >= 0 ? std::min(FEndPos, Length) : Length;
  FStartPos = FEndPos = -1;
  FPaused = false;
  // Set only after the superseded notice at the top, so the previous play's notice and this one
  // stay separate.
  FPlayNotifyPending = Notifies;
  FPlayEnded = false;
  // Example: AutoRewind off and the position at 250 of 250 means nothing is played, and a
  // successful notice goes out at once.
  if (FDevice->Position() >= To) {
    // Nothing left to play: the play has ended as it began.
    PlayEnded();
  } else {
    FDevice->Play(To);
  }
  if (FAutoEnable) AutoEnableButtons();
  // The wait ends with the program too: a quit asked for while the movie plays must not wait
  // for the movie's end (the device is closed as the player goes).
  if (Waits)
    while (FDevice && !FPlayEnded && FDevice->Playing() && !Application->Terminated()) {
      // Each pass handles one message, and that is where the device's OnEnd, a Stop from a button
      // or a Close can end the loop.
      Application->HandleMessage();
    }
}

// Called from the device's OnEnd and directly by Play; FPlayEnded is what releases the Wait loop.
void TMediaPlayer::PlayEnded() {
  FPlayEnded = true;
  EndPendingPlay(nvSuccessful);
  if (FAutoEnable) AutoEnableButtons();
}

// Only a running play is paused; otherwise the command just completes, with its notice if one was
// asked for.
void TMediaPlayer::Pause() {
  bool Notifies = false, Waits = false;
  BeginCommand(false, Notifies, Waits);
  RequireDevice("pause");
  // FPaused lets Mode report mpPaused and lets PauseOnly resume rather than pause again.
  if (FDevice->Playing()) {
    FDevice->Pause();
    FPaused = true;
    EndPendingPlay(nvAborted);
  }
  EndCommand(Notifies);
}

// The Pause button's action: it toggles between pausing and resuming.
void TMediaPlayer::PauseOnly() {
  if (FDevice && FPaused)
    Resume();
  else
    Pause();
}

void TMediaPlayer::Resume() {
  RequireDevice("resume");
  // Resume replays from the current frame; the first Play already cleared any end position, so the
  // movie runs on to its length.
  if (!FPaused) return;
  Play();
}

void TMediaPlayer::Stop() {
  bool Notifies = false, Waits = false;
  BeginCommand(false, Notifies, Waits);
  RequireDevice("stop");
  // Stop leaves the current frame shown, and clearing FPaused makes Mode report mpStopped so
  // PauseOnly will not resume.
  if (FDevice->Playing()) FDevice->Pause();
  FPaused = false;
  EndPendingPlay(nvAborted);
  EndCommand(Notifies);
}

// Callers check for a device first. Clearing FPaused makes a seek leave the player stopped, not
// paused.
void TMediaPlayer::SeekFrames(int64_t Frame) {
  if (FDevice->Playing()) {
    // A seek ends a play.
    FDevice->Pause();
    EndPendingPlay(nvAborted);
  }
  FPaused = false;
  FDevice->Seek(Frame);
}

// Seeks to the length itself, the last position Seek accepts.
void TMediaPlayer::Next() {
  bool Notifies = false, Waits = false;
  BeginCommand(false, Notifies, Waits);
  RequireDevice("next");
  SeekFrames(FDevice->Info().Frames);
  EndCommand(Notifies);
}

void TMediaPlayer::Previous() {
  bool Notifies = false, Waits = false;
  BeginCommand(false, Notifies, Waits);
  RequireDevice("previous");
  SeekFrames(0);
  EndCommand(Notifies);
}

void TMediaPlayer::Rewind() {
  Previous();
}

void TMediaPlayer::Step() {
  bool Notifies = false, Waits = false;
  BeginCommand(false, Notifies, Waits);
  RequireDevice("step");
  // A step of 0 or less counts as 1, and the result is clamped to the length: at 248 of 250 with
  // Frames 5 it lands on 250.
  SeekFrames(std::min(FDevice->Info().Frames, FDevice->Position() + std::max(1, FFrames)));
  EndCommand(Notifies);
}

void TMediaPlayer::Back() {
  bool Notifies = false, Waits = false;
  BeginCommand(false, Notifies, Waits);
  RequireDevice("back");
  // Clamped at frame 0.
  SeekFrames(std::max<int64_t>(0, FDevice->Position() - std::max(1, FFrames)));
  EndCommand(Notifies);
}

void TMediaPlayer::StartRecording() {
  bool Notifies = false, Waits = false;
  BeginCommand(false, Notifies, Waits);
  RequireDevice("record");
  // 274 falls to ErrorMessage's default text; with no EndCommand there is no notice and no button
  // update.
  Refused(274);  // not supported
}

void TMediaPlayer::Eject() {
  bool Notifies = false, Waits = false;
  BeginCommand(false, Notifies, Waits);
  RequireDevice("eject");
  Refused(274);
}

void TMediaPlayer::Save() {
  bool Notifies = false, Waits = false;
  BeginCommand(false, Notifies, Waits);
  RequireDevice("save");
  Refused(274);
}

// ---- state --------------------------------------------------------------------------------------

TMPDevCapsSet TMediaPlayer::Capabilities() const {
  // Without a device the set is empty. mpUsesWindow is set only for a movie with pictures (a sound
  // has a width of 0).
  if (!FDevice) return {};
  TMPDevCapsSet Result{mpCanPlay, mpCanStep};
  if (FDevice->Info().Width > 0) Result.Include(mpUsesWindow);
  return Result;
}

// The device decides whether a play is running; otherwise FPaused tells paused from stopped, and a
// play that reached its end reads as stopped.
TMPModes TMediaPlayer::Mode() {
  if (!FDevice) return mpNotReady;
  if (FDevice->Playing()) return mpPlaying;
  return FPaused ? mpPaused : mpStopped;
}

// Unlike Position, which gives 0 without a device, Length throws.
uint32_t TMediaPlayer::Length() {
  RequireDevice("length");
  return ToTimeFormat(FDevice->Info().Frames);
}

uint32_t TMediaPlayer::Position() {
  if (!FDevice) return 0;
  return ToTimeFormat(FDevice->Position());
}

void TMediaPlayer::SetPosition(uint32_t Value) {
  bool Notifies = false, Waits = false;
  BeginCommand(false, Notifies, Waits);
  RequireDevice("seek");
  const int64_t Frame = FromTimeFormat(Value);
  // A position outside the movie is refused; the player stays where it is.
  if (Frame < 0 || Frame > FDevice->Info().Frames) {
    // Example: in frames with a length of 250, the value 251 is refused with Error 282; the
    // position and the buttons stay as they were.
    Refused(MCIERR_PLAYER_OUTOFRANGE);
    return;
  }
  SeekFrames(Frame);
  EndCommand(Notifies);
}

// Converted to frames at once, so a later change of time format leaves it unchanged. It is not
// checked here; Play clamps it to the length.
void TMediaPlayer::SetStartPos(uint32_t Value) {
  RequireDevice("start position");
  FStartPos = FromTimeFormat(Value);
}

void TMediaPlayer::SetEndPos(uint32_t Value) {
  RequireDevice("end position");
  FEndPos = FromTimeFormat(Value);
}

// A command of its own, as the device's settings are: with Notify it reports its end, which is
// how a program fills its position and length labels as a movie opens.
void TMediaPlayer::SetTimeFormat(TMPTimeFormats Value) {
  bool Notifies = false, Waits = false;
  BeginCommand(false, Notifies, Waits);
  RequireDevice("time format");
  // Bytes and samples count the sound track; a movie without one has none to count.
  if ((Value == tfBytes || Value == tfSamples) && !FDevice->Info().HasSound) {
    // A refused format leaves the old one in force and sends no notice.
    Refused(MCIERR_PLAYER_BAD_TIME_FORMAT);
    return;
  }
  FTimeFormat = Value;
  EndCommand(Notifies);
}

uint32_t TMediaPlayer::ToTimeFormat(int64_t Frame) const {
  if (!FDevice) return 0;
  const TMediaInfo& Info = FDevice->Info();
  const int64_t Milliseconds = Info.FrameToMilliseconds(Frame);
  const int64_t Seconds = Milliseconds / 1000;
  // Both values are derived once for every format. Example at 1/25: frame 93155 is 3726200 ms, so
  // 3726 seconds, and the remaining 200 ms are 200 * 75 / 1000 = 15 seventy-fifths.
  const int64_t CdFrames = Milliseconds % 1000 * 75 / 1000;
  switch (FTimeFormat) {
    case tfFrames:
      return uint32_t(Frame);
    case tfMilliseconds:
      return uint32_t(Milliseconds);
    case tfHMS:
      // With that example HMS packs 1, 2, 6, MSF packs minutes 62 (capped at 255), 6, 15, and TMSF
      // puts track 1 in the low byte before the same three.
      return uint32_t(std::min<int64_t>(Seconds / 3600, 255)) | uint32_t(Seconds / 60 % 60) << 8 |
             uint32_t(Seconds % 60) << 16;
    case tfMSF:
      return uint32_t(std::min<int64_t>(Seconds / 60, 255)) | uint32_t(Seconds % 60) << 8 |
             uint32_t(CdFrames) << 16;
    case tfTMSF:
      return 1u | uint32_t(std::min<int64_t>(Seconds / 60, 255)) << 8 | uint32_t(Seconds % 60) << 16 |
             uint32_t(CdFrames) << 24;
    case tfSMPTE24:
      // The SMPTE formats count time at their own rate, not in movie frames: 3726200 ms at 25
      // gives 93155, which packs as 1:02:06 frame 5.
      return PackSmpte(Milliseconds * 24 / 1000, 24);
    case tfSMPTE25:
      return PackSmpte(Milliseconds * 25 / 1000, 25);
    case tfSMPTE30:
      return PackSmpte(Milliseconds * 30 / 1000, 30);
    case tfSMPTE30Drop: {
      // The frame counted at 29.97 a second, numbered as drop-frame time code numbers it.
      int64_t Count = Milliseconds * 30000 / 1001000;
      // 17982 frames fill ten drop-frame minutes, and 1798 fill each minute after the first of
      // those ten.
      const int64_t Tens = Count / 17982, Rest = Count % 17982;
      // Example: 60060 ms gives 1800 frames at 29.97. With Tens 0 and Rest 1800, 2 * (1798 / 1798)
      // = 2 numbers are skipped, so 1802 packs as 0:01:00 frame 2.
      Count += 18 * Tens + (Rest > 1 ? 2 * ((Rest - 2) / 1798) : 0);
      return PackSmpte(Count, 30);
    }
    case tfSamples:
      // Example: 1000 ms at 44100 samples a second with 2 channels of 2 bytes gives 44100 samples
      // and 176400 bytes.
      return uint32_t(Milliseconds * Info.SoundRate / 1000);
    case tfBytes:
      return uint32_t(Milliseconds * Info.SoundRate / 1000 * Info.SoundChannels * Info.SoundBytesPerSample);
  }
  // A format value outside the listed cases reads as frames.
  return uint32_t(Frame);
}

int64_t TMediaPlayer::FromTimeFormat(uint32_t Value) const {
  if (!FDevice) return 0;
  const TMediaInfo& Info = FDevice->Info();
  int64_t Milliseconds = 0;
  switch (FTimeFormat) {
    case tfFrames:
      // Frames need no conversion and are passed through unrounded.
      return int64_t(Value);
    case tfMilliseconds:
      Milliseconds = Value;
      break;
    case tfHMS:
      // HMS keeps whole seconds only; the top byte is ignored.
      Milliseconds = (int64_t(Value & 255) * 3600 + ((Value >> 8) & 255) * 60 + ((Value >> 16) & 255)) * 1000;
      break;
    case tfMSF:
      Milliseconds =
          (int64_t(Value & 255) * 60 + ((Value >> 8) & 255)) * 1000 + ((Value >> 16) & 255) * 1000 / 75;
      break;
    case tfTMSF:
      // The track byte is ignored, because the whole movie counts as track 1.
      Milliseconds =
          (int64_t((Value >> 8) & 255) * 60 + ((Value >> 16) & 255)) * 1000 + (Value >> 24) * 1000 / 75;
      break;
    case tfSMPTE24:
      Milliseconds = UnpackSmpte(Value, 24) * 1000 / 24;
      break;
    case tfSMPTE25:
      Milliseconds = UnpackSmpte(Value, 25) * 1000 / 25;
      break;
    case tfSMPTE30:
      Milliseconds = UnpackSmpte(Value, 30) * 1000 / 30;
      break;
    case tfSMPTE30Drop: {
      // The inverse of the drop-frame numbering: 0:01:00 frame 2 unpacks to 1802, Minutes is 1,
      // and 1802 - 2 * (1 - 0) = 1800 frames, which is 1800 * 1001000 / 30000 = 60060 ms.
      const int64_t Nominal = UnpackSmpte(Value, 30);
      const int64_t Minutes = Nominal / 1800;
      const int64_t Count = Nominal - 2 * (Minutes - Minutes / 10);
      Milliseconds = Count * 1001000 / 30000;
      break;
    }
    case tfSamples:
      // A zero sound rate (or a zero byte rate below) gives time 0 instead of dividing by zero.
      Milliseconds = Info.SoundRate > 0 ? int64_t(Value) * 1000 / Info.SoundRate : 0;
      break;
    case tfBytes: {
      const int64_t BytesPerSecond = int64_t(Info.SoundRate) * Info.SoundChannels * Info.SoundBytesPerSample;
      Milliseconds = BytesPerSecond > 0 ? int64_t(Value) * 1000 / BytesPerSecond : 0;
      break;
    }
  }
  // Exact counts give the frame showing at that time; the packed formats keep the time only to
  // their own steps (a 75th of a second, an SMPTE frame), so they give the nearest frame.
  if (FTimeFormat == tfMilliseconds || FTimeFormat == tfSamples || FTimeFormat == tfBytes)
    return Info.MillisecondsToFrame(Milliseconds);
  // Rounds ms * den / (1000 * num) to the nearest frame: at 1/25, 1999 ms gives (99950 + 1000) /
  // 2000 = 50, where MillisecondsToFrame would truncate it to 49.
  return Info.FrameNumerator > 0 ? (Milliseconds * Info.FrameDenominator * 2 + 1000 * Info.FrameNumerator) /
                                       (2000 * Info.FrameNumerator)
                                 : 0;
}

// Right and bottom hold the width and height, so the movie's own size reads back as {0, 0, Width,
// Height}.
RECT TMediaPlayer::DisplayRect() const {
  if (!FDevice) return RECT{};
  if (FDisplayRectSet) return FDisplayRect;
  return RECT{0, 0, FDevice->Info().Width, FDevice->Info().Height};
}

void TMediaPlayer::SetDisplayRect(const RECT& Value) {
  RequireDevice("display rectangle");
  FDisplayRect = Value;
  FDisplayRectSet = true;
  // The device takes real corners: {10, 20, 320, 240} is sent as {10, 20, 330, 260}. The rectangle
  // is kept so ApplyDisplay can send it again; Open forgets it.
  FDevice->SetDisplayRect(RECT{Value.left, Value.top, Value.left + Value.right, Value.top + Value.bottom});
}

// ---- the buttons --------------------------------------------------------------------------------

int TMediaPlayer::VisibleCount() const {
  int Count = 0;
  for (int Button = btPlay; Button <= btEject; ++Button)
    Count += FVisibleButtons.Contains(TMPBtnType(Button)) ? 1 : 0;
  return Count;
}

// The slot is the number of visible buttons before this one. Example: a client width of 253 with 9
// buttons gives slots 28 wide, and the last one absorbs the remainder, 224 to 253. A hidden button
// gets an empty rectangle.
RECT TMediaPlayer::ButtonRect(TMPBtnType Button) const {
  const int Count = VisibleCount();
  if (Count == 0 || !FVisibleButtons.Contains(Button)) return RECT{};
  int Slot = 0;
  for (int Other = btPlay; Other < Button; ++Other)
    Slot += FVisibleButtons.Contains(TMPBtnType(Other)) ? 1 : 0;
  const RECT Client = ClientRect();
  const int Width = Client.right / Count;
  return RECT{Slot * Width, 0, Slot == Count - 1 ? Client.right : (Slot + 1) * Width, Client.bottom};
}

// Only X is tested, because every button spans the full height; MouseUp checks Y itself. Empty
// rectangles (hidden buttons) never match.
bool TMediaPlayer::ButtonAt(int X, TMPBtnType& Button) const {
  for (int Candidate = btPlay; Candidate <= btEject; ++Candidate) {
    const RECT Rect = ButtonRect(TMPBtnType(Candidate));
    if (Rect.right > Rect.left && X >= Rect.left && X < Rect.right) {
      Button = TMPBtnType(Candidate);
      return true;
    }
  }
  return false;
}

// The handler can cancel the command by clearing DoDefault. Only EMCIDeviceError is swallowed, and
// RequireDevice has already set Error by then.
void TMediaPlayer::ButtonClick(TMPBtnType Button) {
  bool DoDefault = true;
  if (OnClick) OnClick(this, Button, DoDefault);
  if (!DoDefault) return;
  try {
    switch (Button) {
      case btPlay:
        Play();
        break;
      case btPause:
        PauseOnly();
        break;
      case btStop:
        Stop();
        break;
      case btNext:
        Next();
        break;
      case btPrev:
        Previous();
        break;
      case btStep:
        Step();
        break;
      case btBack:
        Back();
        break;
      case btRecord:
        StartRecording();
        break;
      case btEject:
        Eject();
        break;
    }
  } catch (const EMCIDeviceError&) {
    // A button of a player without a device does nothing; Error says why.
  }
}

// Record and Eject are never enabled here, and without a device every button is disabled. Playing
// enables Pause and Stop, while stopped enables Play, plus Pause when paused.
void TMediaPlayer::AutoEnableButtons() {
  TButtonSet Buttons;
  if (FDevice) {
    const bool Playing = FDevice->Playing();
    if (!Playing) Buttons.Include(btPlay);
    if (Playing || FPaused) Buttons.Include(btPause);
    if (Playing) Buttons.Include(btStop);
    Buttons.Include(btNext).Include(btPrev).Include(btStep).Include(btBack);
  }
  SetEnabledButtons(Buttons);
}

// A press on a disabled button, or on a disabled control, is ignored and leaves no pressed state
// behind.
void TMediaPlayer::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  TMPBtnType Pressed;
  if (Button != mbLeft || !ButtonAt(X, Pressed) || !FEnabledButtons.Contains(Pressed) || !Enabled()) return;
  FPressed = Pressed;
  FPressedValid = true;
  Invalidate();
}

// Any left release clears the pressed look.
void TMediaPlayer::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft || !FPressedValid) return;
  FPressedValid = false;
  Invalidate();
  // A click counts only when released over the button it began on.
  TMPBtnType Released;
  const RECT Client = ClientRect();
  if (Y >= Client.top && Y < Client.bottom && ButtonAt(X, Released) && Released == FPressed)
    ButtonClick(Released);
}

// Falls back to the first visible button. With none visible FFocusButton is returned as it is, and
// KeyDown returns before using it.
TMPBtnType TMediaPlayer::FocusedButton() const {
  if (FVisibleButtons.Contains(FFocusButton)) return FFocusButton;
  for (int Button = btPlay; Button <= btEject; ++Button)
    if (FVisibleButtons.Contains(TMPBtnType(Button))) return TMPBtnType(Button);
  return FFocusButton;
}

void TMediaPlayer::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  // The base handler may have taken the key already by setting it to 0.
  if (Key == 0 || VisibleCount() == 0) return;
  const TMPBtnType Current = FocusedButton();
  switch (Key) {
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      // To the next visible button that way, round from the end to the start.
      const int Way = Key == VK_LEFT || Key == VK_UP ? -1 : 1;
      const int Count = btEject - btPlay + 1;
      int Button = Current;
      // Example: with all 9 visible, Left from btPlay gives (0 - 1 + 9) % 9 = 8, which is btEject.
      // The loop ends because Current is itself visible.
      do Button = (Button - btPlay + Way + Count) % Count + btPlay;
      while (!FVisibleButtons.Contains(TMPBtnType(Button)));
      FFocusButton = TMPBtnType(Button);
      Invalidate();
      Key = 0;
      break;
    }
    case VK_SPACE:
    case VK_RETURN:
      // The key is consumed even when the button is disabled.
      if (Enabled() && FEnabledButtons.Contains(Current)) ButtonClick(Current);
      Key = 0;
      break;
    default:
      break;
  }
}

namespace {

void DrawGlyph(HDC DC, TMPBtnType Button, const RECT& Rect, COLORREF Colour, bool Pressed) {
  const int Shift = Pressed ? 1 : 0;
  const int CX = (Rect.left + Rect.right) / 2 + Shift, CY = (Rect.top + Rect.bottom) / 2 + Shift;
  // S is a quarter of the shorter side, at least 3. A pressed button shifts its glyph one pixel
  // down and right to match the sunken edge.
  const int S = std::max(3, std::min(Rect.right - Rect.left, Rect.bottom - Rect.top) / 4);
  HBRUSH Brush = CreateSolidBrush(Colour);
  HPEN Pen = CreatePen(PS_SOLID, 1, Colour);
  HGDIOBJ OldBrush = SelectObject(DC, Brush), OldPen = SelectObject(DC, Pen);
  auto Triangle = [&](int Left, int Right) {  // pointing right when Left < Right
    const POINT Points[3] = {{Left, CY - S}, {Right, CY}, {Left, CY + S}};
    Polygon(DC, Points, 3);
  };
  auto Bar = [&](int Left, int Width) {
    const RECT Box{Left, CY - S, Left + Width, CY + S + 1};
    FillRect(DC, &Box, Brush);
  };
  switch (Button) {
    case btPlay:
      Triangle(CX - S / 2, CX + S);
      break;
    case btPause:
      Bar(CX - S + 1, S * 2 / 3);
      Bar(CX + 1, S * 2 / 3);
      break;
    case btStop:
      Bar(CX - S, 2 * S + 1);
      break;
    case btNext:
      Triangle(CX - S, CX + S / 2);
      Bar(CX + S / 2 + 1, 2);
      break;
    case btPrev:
      Bar(CX - S / 2 - 3, 2);
      Triangle(CX + S, CX - S / 2);
      break;
    case btStep:
      Bar(CX - S, 2);
      Triangle(CX - S + 3, CX + S);
      break;
    case btBack:
      Triangle(CX + S - 3, CX - S);
      Bar(CX + S - 1, 2);
      break;
    case btRecord:
      Ellipse(DC, CX - S, CY - S, CX + S + 1, CY + S + 1);
      break;
    case btEject: {
      const POINT Points[3] = {{CX - S, CY}, {CX, CY - S}, {CX + S, CY}};
      Polygon(DC, Points, 3);
      const RECT Line{CX - S, CY + 2, CX + S + 1, CY + 4};
      FillRect(DC, &Line, Brush);
      break;
    }
  }
  // The previous objects are selected back before the brush and pen are deleted, so neither is
  // deleted while still selected into the DC.
  SelectObject(DC, OldBrush);
  SelectObject(DC, OldPen);
  DeleteObject(Brush);
  DeleteObject(Pen);
}

}  // namespace

void TMediaPlayer::Paint() {
  TCanvas* C = Canvas();
  HDC DC = C->Handle();
  const RECT Client = ClientRect();
  HBRUSH Face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  FillRect(DC, &Client, Face);
  DeleteObject(Face);
  for (int Index = btPlay; Index <= btEject; ++Index) {
    const auto Button = TMPBtnType(Index);
    RECT Rect = ButtonRect(Button);
    if (Rect.right <= Rect.left) continue;
    const bool Pressed = FPressedValid && FPressed == Button;
    // Hidden buttons were skipped above; the pressed one is drawn sunken until the mouse is
    // released.
    DrawEdge(DC, &Rect, Pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    const bool Active = Enabled() && FEnabledButtons.Contains(Button);
    DrawGlyph(DC, Button, Rect, Active ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT), Pressed);
    // The focus rectangle is inset 3 pixels inside the edge, and only while the control itself has
    // the focus.
    if (Focused() && Button == FocusedButton()) {
      InflateRect(&Rect, -3, -3);
      DrawFocusRect(DC, &Rect);
    }
  }
}
