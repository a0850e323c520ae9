#pragma once
// TMediaPlayer: a bar of media buttons driving one device of the multimedia command interface
// (a movie, through mediadevice.h), with the movie shown in the Display window.
//
// Commands: Open (the file FileName; a file that cannot be played raises EMCIDeviceError with
// the reason), Close, Play, Pause, Resume, Stop, Next (to the end), Previous (to the start),
// Step and Back (Frames frames on or back), Rewind, and Position (a seek: it stops a play; a
// position outside 0 .. Length is refused, the position stays and Error tells why). Positions and
// lengths are given in TimeFormat: frames (the format after Open), milliseconds, the packed
// hours-minutes-seconds, minutes-seconds-frames, tracks-minutes-seconds-frames and SMPTE
// formats, and bytes and samples of the sound track (refused for a movie without one). Length
// raises EMCIDeviceError while no device is open.
//
// Notify and Wait are one-shot: they apply to the next command only (setting TimeFormat is one,
// and Position, a seek). A command with Notify reports its end with OnNotify (NotifyValue
// nvSuccessful) through a message to the player's window; Play notifies unless told otherwise,
// when the movie reaches its end (or the end position), and a play that another command breaks
// off reports nvAborted (nvSuperseded when a new play replaces it). Wait makes Play return only
// once the play has ended, or once the program is told to end.
//
// The buttons: the VisibleButtons are drawn side by side in equal widths; a click on one of the
// EnabledButtons fires OnClick(Sender, Button, DoDefault) and then, unless the handler cleared
// DoDefault, the button's own command. With AutoEnable the player enables the buttons that fit
// the device's mode after every command; with AutoRewind a play at the end starts over.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/classes/events.h"
#include "platform/forms/core/customcontrol.h"
#include "platform/forms/widgets/mediadevice.h"
#include "platform/rtl/exceptions.h"

KORCAM_EXCEPTION(EMCIDeviceError, Exception);

KORCAM_ENUM(TMPBtnType, btPlay, btPause, btStop, btNext, btPrev, btStep, btBack, btRecord, btEject)
using TButtonSet = TSet<TMPBtnType>;
KORCAM_ENUM(TMPDevCaps, mpCanEject, mpCanPlay, mpCanRecord, mpCanStep, mpUsesWindow)
using TMPDevCapsSet = TSet<TMPDevCaps>;
KORCAM_ENUM(TMPModes, mpNotReady, mpStopped, mpPlaying, mpRecording, mpSeeking, mpPaused, mpOpen)
KORCAM_ENUM(TMPNotifyValues, nvSuccessful, nvSuperseded, nvAborted, nvFailure)
KORCAM_ENUM(TMPTimeFormats, tfMilliseconds, tfHMS, tfMSF, tfFrames, tfSMPTE24, tfSMPTE25, tfSMPTE30,
            tfSMPTE30Drop, tfBytes, tfSamples, tfTMSF)
KORCAM_ENUM(TMPDeviceTypes, dtAutoSelect, dtAVIVideo, dtCDAudio, dtDAT, dtDigitalVideo, dtMMMovie, dtOther,
            dtOverlay, dtScanner, dtSequencer, dtVCR, dtVideodisc, dtWaveAudio)

using TMPBtnClickEvent = TEvent<TObject*, TMPBtnType, bool&>;

// The MCI error numbers a player reports in Error.
constexpr int MCIERR_PLAYER_NOT_OPEN = 263;
constexpr int MCIERR_PLAYER_OUTOFRANGE = 282;
constexpr int MCIERR_PLAYER_BAD_TIME_FORMAT = 293;
constexpr int MCIERR_PLAYER_CANNOT_OPEN = 296;

class TMediaPlayer : public TCustomControl {
  KORCAM_CLASS(TMediaPlayer, TCustomControl)

 public:
  explicit TMediaPlayer(TComponent* AOwner);
  ~TMediaPlayer() override;
  void BeforeDestruction() override;

  PLAIN_PROPERTY(bool, AutoEnable, true)
  PLAIN_PROPERTY(bool, AutoOpen, false)
  PLAIN_PROPERTY(bool, AutoRewind, true)
  PLAIN_PROPERTY(TMPDeviceTypes, DeviceType, dtAutoSelect)
  PROPERTY(TWinControl*, Display, nullptr)
  PROPERTY(TButtonSet, EnabledButtons, btPlay, btPause, btStop, btNext, btPrev, btStep, btBack, btRecord,
           btEject)
  PLAIN_PROPERTY(std::string, FileName, "")
  PLAIN_PROPERTY(bool, Shareable, false)
  PROPERTY(TButtonSet, VisibleButtons, btPlay, btPause, btStop, btNext, btPrev, btStep, btBack, btRecord,
           btEject)
  EVENT(TMPBtnClickEvent, OnClick)
  EVENT(TNotifyEvent, OnNotify)

 public:
  // ---- commands ----
  void Open();
  void Close();
  void Play();
  void Pause();
  // Pauses a play, and resumes a paused one.
  void PauseOnly();
  void Resume();
  void Stop();
  void Next();
  void Previous();
  void Step();
  void Back();
  void Rewind();
  // Movies are not recorded, ejected or saved: these report MCI's "not supported" in Error.
  void StartRecording();
  void Eject();
  void Save();

  // ---- state ----
  // The open device's id; 0 while none is open.
  uint32_t DeviceID() const { return FDeviceID; }
  TMPDevCapsSet Capabilities() const;
  TMPModes Mode();
  int32_t Error() const { return FError; }
  std::string ErrorMessage() const;
  // The step of Step and Back, in frames (0 counts as 1).
  int32_t Frames() const { return FFrames; }
  void SetFrames(int32_t Value) { FFrames = Value; }
  uint32_t Length();
  uint32_t Position();
  void SetPosition(uint32_t Value);
  // Where the next Play starts and ends (one-shot, in TimeFormat).
  void SetStartPos(uint32_t Value);
  void SetEndPos(uint32_t Value);
  uint32_t Start() const { return 0; }
  TMPTimeFormats TimeFormat() const { return FTimeFormat; }
  void SetTimeFormat(TMPTimeFormats Value);
  int32_t Tracks() const { return FDevice ? 1 : 0; }
  uint32_t TrackLength(int32_t Track) { return Track == 1 ? Length() : 0; }
  uint32_t TrackPosition(int32_t Track) { return Track == 1 ? 0 : 0; }
  bool Notify() const { return FNotify; }
  void SetNotify(bool Value);
  TMPNotifyValues NotifyValue() const { return FNotifyValue; }
  bool Wait() const { return FWait; }
  void SetWait(bool Value);
  // The movie's place in the display window: left, top, width and height (a movie's own size,
  // at 0, 0, until one is set).
  RECT DisplayRect() const;
  void SetDisplayRect(const RECT& Value);

  // ---- the buttons ----
  // The button at a client point, when one is visible there.
  bool ButtonAt(int X, TMPBtnType& Button) const;
  RECT ButtonRect(TMPBtnType Button) const;
  // A click on a button as the user makes it (the handler, then the button's command).
  void ButtonClick(TMPBtnType Button);

  // Frames to TimeFormat and back (what Position and Length give and take).
  uint32_t ToTimeFormat(int64_t Frame) const;
  int64_t FromTimeFormat(uint32_t Value) const;

  void Dispatch(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  virtual void DoNotify();

 private:
  // Starts a command: the one-shot flags are taken (Play: Notify unless told otherwise).
  void BeginCommand(bool IsPlay, bool& Notifies, bool& Waits);
  // Ends a synchronous command: its notification, and the buttons with AutoEnable.
  void EndCommand(bool Notifies);
  // A play in progress ends (its notification, if one was asked for, gets Value).
  void EndPendingPlay(TMPNotifyValues Value);
  void PostNotify(TMPNotifyValues Value);
  void Refused(int Code);
  void RequireDevice(const char* What);
  void AutoEnableButtons();
  void PlayEnded();
  void SeekFrames(int64_t Frame);
  int VisibleCount() const;
  void ApplyDisplay();

  std::unique_ptr<TMediaDevice> FDevice;
  uint32_t FDeviceID = 0;
  int32_t FError = 0;
  std::string FOpenError;
  int32_t FFrames = 0;
  TMPTimeFormats FTimeFormat = tfFrames;
  bool FNotify = false;
  bool FNotifyGiven = false;
  bool FWait = false;
  TMPNotifyValues FNotifyValue = nvSuccessful;
  bool FPaused = false;
  // A play whose end is to be reported.
  bool FPlayNotifyPending = false;
  bool FPlayEnded = false;
  int64_t FStartPos = -1;
  int64_t FEndPos = -1;
  bool FDisplayRectSet = false;
  RECT FDisplayRect{};
  bool FPressedValid = false;
  TMPBtnType FPressed = btPlay;
  // The button the keys act on (the first visible one when that one is not shown).
  TMPBtnType FFocusButton = btPlay;
  TMPBtnType FocusedButton() const;
};
