#pragma once
// The keyboard table of the main window, which sees every key before the focused control. The
// rows are tried in their order; Alt and Ctrl in a row mean that the modifier is among the held
// ones (others may be held too), so Ctrl+Alt+I finds the Alt+I row first. A row holds only on its
// page (the page whose title button is down), some only while the Image page's file exists, and
// its command only while the window says it can run (an action that is enabled). A key that ran
// a command goes no further, except F1 and Alt+X.

#include <cstdint>
#include <functional>

#include "platform/forms/core/controls.h"
#include "platform/rtl/wintypes.h"

enum class THotKeyCommand : uint8_t {
  Help,
  Exit,
  WebCamPage,
  AlbumPage,
  ImagePage,
  Minimize,
  GamerView,
  PictureButton,
  MotionButton,
  ExpandOptions,
  HideOptions,
  VideoWindowSize,
  Effects,
  Watermark,
  CaptureImage,
  Movie,
  LastSaved,
  VideoFormat,
  VideoSource,
  VideoCompression,
  VideoOutput,
  CopyAddress,
  RunBrowser,
  HangUp,
  AlbumBack,
  AlbumHome,
  AlbumRefresh,
  AlbumIcons,
  AlbumSmallIcons,
  AlbumList,
  AlbumReport,
  ExpandImageOptions,
  HideImageOptions,
  SlideShow,
  CopyImage,
  SaveImage,
  ImageEffects,
  FirstImage,
  NextImage,
  PreviousImage,
  LastImage,
  DeleteImage,
  ZoomIn,
  ZoomOut,
  RealSize,
};

// The page whose title button is down.
enum class THotKeyPage : uint8_t { WebCam, Album, Image };

class THotKeys {
 public:
  // CanRun: whether the command may run now (its action or button is enabled). Run: runs it.
  using TCanRun = std::function<bool(THotKeyCommand)>;
  using TRun = std::function<void(THotKeyCommand)>;

  THotKeys(TCanRun CanRun, TRun Run);

  // Runs the command of the first row that holds for Key; a key that ran one is consumed (set
  // to 0) unless the row passes it on. FileExists: the Image page's file exists. Answers whether
  // a command ran.
  bool KeyDown(WORD& Key, TShiftState Shift, THotKeyPage Page, bool FileExists);

 private:
  TCanRun FCanRun;
  TRun FRun;
};
