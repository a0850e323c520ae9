#include "app/webcam/motionresponse.h"

#include <algorithm>
#include <string>

#include "app/mainwindow.h"
#include "app/settings/optionnumber.h"
#include "app/settings/optiontable.h"
#include "app/webcam/capturedevice.h"
#include "app/webcam/composer.h"
#include "app/webcam/motion.h"
#include "app/webcam/picturesaver.h"
#include "app/webcam/soundplayer.h"
#include "kvcontrols/editors/inspector/kvinspector.h"
#include "platform/capture/avifile.h"
#include "platform/forms/actions/actions.h"
#include "platform/forms/core/application.h"
#include "platform/forms/core/inputhold.h"
#include "platform/forms/core/timer.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/sysutils.h"
#include "platform/shell/shellapi.h"
#include "platform/user/winuser.h"
#include "vcontrols/buttons/vcshapebtn.h"
#include "vcontrols/text/vclabel.h"

namespace {

// A bare file name in an option lies in the program folder; a path is taken as it stands.
std::string OptionFilePath(const std::string& Name) {
  if (Name.empty()) return Name;
  return ExtractFileName(Name) == Name ? ProgramFolder() + Name : Name;
}

// The motion button of a capture device that is not connected.
constexpr TColor NoDeviceColor = TColor(0xDDDDDD);

// How long a tick that came inside a step holding the user's input waits before it is tried
// again: long enough that the step's message processing runs dry and returns.
constexpr uint64_t HeldTickDelay = 50;

}  // namespace

TMotionResponse::TMotionResponse(TMainWindow& Window, const TControls& Controls)
    : FWindow(Window), FControls(Controls) {}

void TMotionResponse::SetLabelHome(int32_t Left, int32_t Top) {
  FLabelLeft = Left;
  FLabelTop = Top;
}

TColor TMotionResponse::IdleColor() const {
  if (!FControls.MotionButton->Enabled()) return NoDeviceColor;
  return FWindow.Options().Checked(TOptionKey::EnableMotionDetection) ? clLime : clMoneyGreen;
}

// ---- the response ------------------------------------------------------------------------------

void TMotionResponse::TimerTick() {
  // A driver dialog holds the capture (the source dialog streams behind itself until it returns):
  // a movie started from inside its loop would wait for that stream for good. The tick waits
  // for the dialog's end as for a running response.
  if (FBusy || FWindow.DriverDialogOpen()) {
    // The next response waits for the running one (a movie records inside it). The timer rests
    // meanwhile instead of waking the thread at its interval for nothing, which without a
    // starting delay is every few milliseconds for the whole movie; it ticks again a period
    // after the response ends.
    FControls.TimerMotion->SetEnabled(false);
    FTickWaiting = true;
    return;
  }
  if (InputHeld()) {
    // A step that holds the keyboard and the mouse (a page being switched) processes messages in
    // its middle, and the tick came from there. A movie recorded here would keep the keys waiting
    // for its whole length, and the repeats of a key held meanwhile would all arrive once it is
    // over, long after the key was let go. The response comes a moment later, once the step is
    // done; the timer keeps its period otherwise.
    FControls.TimerMotion->SetNextTick(Clock().TickCount() + HeldTickDelay);
    FTickPutOff = true;
    return;
  }
  FControls.TimerMotion->SetEnabled(false);
  FBusy = true;
  {
    TScopeExit Done([this] {
      FWindow.Options().Inspector()->Refresh();
      // No driver dialog opens while a movie records; afterwards the dialogs are there again as
      // far as a device is connected to offer them.
      FControls.ActionVideoOptions->SetEnabled(FWindow.Capture().Connected());
      // A real close during the response leaves every activity busy, so that nothing runs after it.
      if (!Application->Terminated()) SetBusy(false);
      FTickPutOff = false;
    });
    Application->ProcessMessages();
    FControls.ActionVideoOptions->SetEnabled(false);
    try {
      RespondToMotion();
    } catch (const std::exception&) {
      FWindow.WriteLog("Motion detection failed");
    }
  }
  Application->ProcessMessages();
}

void TMotionResponse::DriverDialogClosed() {
  // A real close while the dialog was open leaves every activity as it is.
  if (!FBusy && !Application->Terminated()) SetBusy(false);
}

void TMotionResponse::SetBusy(bool Busy) {
  FBusy = Busy;
  if (Busy || !FTickWaiting) return;
  FTickWaiting = false;
  TTimer* Timer = FControls.TimerMotion;
  Timer->SetEnabled(true);
  // The waiting tick comes a period from now, as the running timer's next one would have: not
  // at once, inside what is left of the response that just ended.
  Timer->SetNextTick(Clock().TickCount() + Timer->Interval());
}

void TMotionResponse::RespondToMotion() {
  const TOptionTable& Options = FWindow.Options();
  const bool ByHand = FControls.ActionMovie->Checked();
  if (!Options.Checked(TOptionKey::EnableMotionDetection) && !ByHand) return;

  // 1. The motion sound.
  if (Options.Checked(TOptionKey::PlaySoundMotionDetection))
    FWindow.PlaySoundFile(Options.Text(TOptionKey::PlaySoundFileName));

  // 2. The program (or document): only one that exists; nothing is said about one that does not.
  if (Options.Checked(TOptionKey::LaunchProgramMotionDetection)) {
    const std::string Program = OptionFilePath(Options.Text(TOptionKey::LaunchProgramFileName));
    if (!Program.empty() && FileExists(Program))
      ShellExecuteA(FWindow.OwnerWindow(), "open", Program.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  }

  // 3. The e-mail hook, at most once in "One message during N minutes".
  if (Options.Checked(TOptionKey::SendEmailMotionDetection) && FMailAllowed) {
    const std::string Body = DateTimeToStr(Now()) + " : " + Options.Text(TOptionKey::MessageMotionDetection);
    FMailAllowed = false;
    const std::string Sender = Options.Text(TOptionKey::EmailSettingsYourEmail);
    SendEmail(Sender, Sender, Options.Text(TOptionKey::RecipientMotionDetection),
              Options.Text(TOptionKey::SubjectMotionDetection), Body,
              Options.Checked(TOptionKey::SendEmailAttachment));
    // A pause of 0 minutes allows the next message at once rather than never.
    TTimer* Pause = FControls.TimerMessagePer;
    Pause->SetEnabled(false);
    Pause->SetInterval(
        std::max<uint32_t>(1, OptionInterval(OptionNumber(FControls.MessagePerMinutes), 60000)));
    Pause->SetEnabled(true);
  }

  // 4. A picture, without the capture sound. A movie by hand saves none.
  if (!ByHand && Options.Checked(TOptionKey::MotionDetectionPicture)) FWindow.Pictures().RequestNow();

  // 5. The movie.
  if (ByHand || Options.Checked(TOptionKey::MotionDetectionCaptureVideo)) RecordMotionMovie();
}

// Records the motion movie into the motion folder as video01.avi, the older movies moving up by
// one number. The movie carries the stamps, the watermark and the effects: every streamed frame
// is composed on this thread and written back before it is recorded.
//
// The movie is recorded under a name of its own (video00.avi) and the older movies move up only
// once it is there: a movie that could not be written (a full disk, a folder that cannot be made)
// leaves the numbered movies as they were, rather than losing the oldest and leaving video01.avi
// missing.
void TMotionResponse::RecordMotionMovie() {
  TCaptureDevice& Capture = FWindow.Capture();
  std::string Folder = Trim(FWindow.Options().Text(TOptionKey::MotionDetectionTargetFolder));
  if (Folder.empty()) Folder = ProgramFolder() + "My Pictures";
  // One level only, as for the pictures.
  if (!DirectoryExists(Folder) && !CreateDir(Folder)) {
    LogMovieFailure("Create motion folder failed: " + Folder);
    return;
  }
  Folder = IncludeTrailingPathDelimiter(Folder);

  // Without a device nothing would be recorded, and a movie of no length holds no frame.
  if (!Capture.CaptureWindow() || !Capture.Connected() || OptionNumber(FControls.MovieLength) < 1) return;

  const std::string Path = RecordingFileName(Folder);
  Capture.SendCaptureMessage(WM_CAP_FILE_SET_CAPTURE_FILEA, 0, reinterpret_cast<LPARAM>(Path.c_str()));
  Capture.SetPreviewRunning(false);
  // A preview grab still running ends first.
  Capture.WaitWhileCapturing();
  // Streamed frames are composed like preview frames; a composition this response interrupted
  // would otherwise keep them all out.
  FWindow.Composer().EndInterruptedComposition();
  Capture.SetupSequenceCapture(true);
  Sleep(40);
  // The movie runs here, for its length.
  Capture.WaitWhileCapturing();
  Capture.SetupSequenceCapture(false);
  Capture.SendCaptureMessage(WM_CAP_STOP);
  Capture.WaitWhileCapturing();
  // What the capture thread met (the camera gone, the file not written) is said before what it
  // did to the movie: its notice may still be waiting behind the stream's end.
  Capture.DeliverErrors();
  NumberNewMovie(Folder, Path);
  // The preview goes on, unless the device went away while the movie ran.
  if (Capture.Connected()) Capture.SetPreviewRunning(true);
  FWindow.MovieRecorded();
  Application->ProcessMessages();
}

// The movie just recorded becomes video01.avi, the older ones moving up by one number; a movie
// that was not written changes nothing.
void TMotionResponse::NumberNewMovie(const std::string& Folder, const std::string& Recorded) {
  if (!FileExists(Recorded)) {
    LogMovieFailure("Save movie failed");
    return;
  }
  // A movie that holds no frame (the camera gone as it began) is no movie: numbered, it would
  // push the oldest of the user's movies out.
  PAVISTREAM Stream = nullptr;
  if (AVIStreamOpenFromFileA(&Stream, Recorded.c_str(), streamtypeVIDEO, 0, OF_SHARE_DENY_WRITE, nullptr) ==
      AVIERR_OK) {
    const LONG Frames = AVIStreamLength(Stream);
    AVIStreamRelease(Stream);
    if (Frames == 0) {
      DeleteFile(Recorded);
      LogMovieFailure("Save movie failed");
      return;
    }
  }
  RotateMovieFiles(Folder);
  if (!RenameFile(Recorded, MovieFileName(Folder, 1))) {
    LogMovieFailure("Save movie failed: " + Recorded);
    return;
  }
  FFailuresSaid.clear();
}

void TMotionResponse::LogMovieFailure(const std::string& Line) {
  // Held to a few kinds: a name in the line (a folder typed anew each time) must not grow it.
  constexpr size_t MostKept = 32;
  if (FFailuresSaid.count(Line)) return;
  if (FFailuresSaid.size() >= MostKept) FFailuresSaid.clear();
  FFailuresSaid.insert(Line);
  FWindow.WriteLog(Line);
}

// ---- the end of the motion indication ----------------------------------------------------------

void TMotionResponse::EndIndication() {
  if (FTickPutOff && (FBusy || FControls.TimerMotion->Enabled())) {
    // The response was put off by a step holding the input (an album page reading a large
    // folder can outlast the movie's length): the indication, and with it a movie by hand's
    // mark, lasts until the response is over, or the movie asked for would not be recorded (the
    // response itself processes messages before it reads the mark).
    FControls.TimerMovie->SetEnabled(true);
    FControls.TimerMovie->SetNextTick(Clock().TickCount() + HeldTickDelay);
    return;
  }
  FControls.TimerMovie->SetEnabled(false);
  FControls.MotionButton->SetColor(IdleColor());
  // The end of a movie by hand sounds like a picture taken.
  const TOptionTable& Options = FWindow.Options();
  if (FControls.ActionMovie->Checked() && Options.Checked(TOptionKey::PlayCaptureSound))
    FWindow.PlaySoundFile(Options.Text(TOptionKey::PlayCaptureSoundFileName));
  FControls.MotionLabel->SetCaption("motion");
  FControls.MotionLabel->SetLeft(FLabelLeft);
  FControls.MotionLabel->SetTop(FLabelTop);
  FControls.ActionMovie->SetChecked(false);
}

// ---- the movie action (Ctrl+M) -----------------------------------------------------------------

void TMotionResponse::StartMovieByHand() {
  TTimer* Indication = FControls.TimerMovie;
  Indication->SetEnabled(false);
  // The response (the motion timer below, due at once) must run while the movie is still marked
  // as one by hand: the indication of a movie of no length would otherwise end first, taking the
  // mark and with it the response's sound and program.
  constexpr uint32_t LeastIndication = 50;
  Indication->SetInterval(
      std::max<uint32_t>(MotionIndicationInterval(OptionNumber(FControls.MovieLength)), LeastIndication));
  Indication->SetEnabled(true);
  FControls.MotionLabel->SetCaption("movie");
  FControls.MotionLabel->SetLeft(FLabelLeft + 2);
  FControls.MotionLabel->SetTop(FLabelTop + 2);
  FControls.MotionButton->SetColor(clYellow);
  FControls.TimerMotion->SetInterval(1);
  FControls.TimerMotion->SetEnabled(true);
}

// ---- the motion button -------------------------------------------------------------------------

void TMotionResponse::ShowDetectionState() {
  const bool Enabled = FWindow.Options().Checked(TOptionKey::EnableMotionDetection);
  TvcShapeBtn* Button = FControls.MotionButton;
  if (Button->Enabled()) {
    Button->SetColor(Enabled ? clLime : clMoneyGreen);
    if (!Enabled) FWindow.Sound().Stop();
  } else {
    // No device: the button is grey whatever the option says.
    Button->SetColor(NoDeviceColor);
  }
  Button->SetDown(Enabled);
}

void TMotionResponse::SendEmail(const std::string&, const std::string&, const std::string&,
                                const std::string&, const std::string&, bool) {
  // This edition sends no mail; the response still calls the hook with what a message of it would
  // say, and the e-mail options are kept in the settings file.
}
