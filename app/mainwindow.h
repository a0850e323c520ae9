#pragma once
// What the rest of the program asks of the main window, apart from its controls: the feature
// objects it owns, the routines that cross features (the log, a composition, a status message),
// its place on the screen or in the tray, and the acts of the window as a whole that the data
// module's actions start. The window implements it; the data module and the feature objects hold
// it, so that none of them needs the window's own header.

#include <string>

#include "platform/rtl/wintypes.h"

enum class TCaptureDialog;
class TAlbumPage;
class TCaptureDevice;
class TComposer;
class TImagePage;
class TMotionDetector;
class TMotionResponse;
class TOptionTable;
class TPictureSaver;
class TSoundPlayer;
class TWatermark;

class TMainWindow {
 public:
  // ---- the features --------------------------------------------------------------------------
  // InspectorOptions, the live picture's table, and InspectorImageEffects, the Image page's.
  virtual TOptionTable& Options() = 0;
  virtual TOptionTable& ImageOptions() = 0;
  virtual TCaptureDevice& Capture() = 0;
  virtual TComposer& Composer() = 0;
  virtual TWatermark& Watermark() = 0;
  virtual TMotionDetector& Motion() = 0;
  virtual TMotionResponse& MotionResponse() = 0;
  virtual TPictureSaver& Pictures() = 0;
  virtual TSoundPlayer& Sound() = 0;
  // The Album page with its movies, and the Image page.
  virtual TAlbumPage& Album() = 0;
  virtual TImagePage& ImagePage() = 0;

  // ---- routines that cross features ------------------------------------------------------------
  // Appends one line to the error-history log.
  virtual void WriteLog(const std::string& Message) = 0;
  // Composes the current frame (or the still picture) into the live image; Force composes also
  // while the window is in the tray.
  virtual void RefreshMainImage(bool Force) = 0;
  // Shows a message in the status bar for a while.
  virtual void ShowStatusMessage(const std::string& Message) = 0;
  // Plays a sound file without waiting (see TSoundPlayer).
  virtual void PlaySoundFile(const std::string& FileName) = 0;

  // ---- the window ------------------------------------------------------------------------------
  // The window's own handle: the owner of what the program opens for the user.
  virtual HWND OwnerWindow() = 0;
  // Whether the window is hidden in the tray (the live picture is then composed only when asked).
  virtual bool InTray() const = 0;
  // Whether start-up has run to its end.
  virtual bool Created() const = 0;
  // The real close: the settings are saved and the program ends.
  virtual void CloseForReal() = 0;
  // The tray icon hid the window, or brought it back.
  virtual void MinimizedToTray() = 0;
  virtual void RestoredFromTray() = 0;
  // The next video window size (the data module's size action).
  virtual void StepVideoWindowSize() = 0;
  // A movie is over: a video size that a switch of view could not have while it recorded is
  // asked for now.
  virtual void MovieRecorded() = 0;
  // One of the capture driver's dialogs with the preview paused around it.
  virtual void ShowVideoDialog(TCaptureDialog Dialog) = 0;
  // The stream behind the source dialog, once its delay is over.
  virtual void StartDelayedPreview() = 0;
  // Whether one of the driver's dialogs is open (it pauses the preview meanwhile).
  virtual bool DriverDialogOpen() const = 0;
  // Whether gamer view is switching: the tool-bar and size actions it runs then only apply what
  // is, without re-fitting the window or stepping the size.
  virtual bool GamerSwitching() const = 0;
  // The dial-up action: connects or disconnects (this edition does neither) and shows which it
  // offers next.
  virtual void SwitchDialUp() = 0;

  // ---- the tool bar's toggles --------------------------------------------------------------------
  // The effects of the live picture, or of the Image page's, on or off; their group opens.
  virtual void SwitchLiveEffects(bool On) = 0;
  virtual void SwitchImagePageEffects(bool On) = 0;
  // The watermark on or off; its group opens.
  virtual void SwitchWatermark(bool On) = 0;
  // The last saved picture in place of the live one, or the live one back.
  virtual void ShowLastSaved(bool Show) = 0;
  // Gamer view on or off; its group opens.
  virtual void SwitchGamerView(bool On) = 0;
  // The tool bar's buttons were shown or hidden: the window fits around the video again (not
  // while gamer view is switching, which fits it itself).
  virtual void ToolBarButtonsChanged() = 0;
  // The status message's time is over.
  virtual void ClearStatusMessage() = 0;

 protected:
  ~TMainWindow() = default;
};
