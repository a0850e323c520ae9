#pragma once
// Gamer view: the main window turned into a small window, above every other and optionally
// translucent, that shows only the live picture and its tool bar, so that the picture stays in
// sight over another program. Leaving it gives the normal window back as it was: its bounds, the
// options panel's width and whether it was hidden, the title strip and the status bar.
//
// The normal window's bounds and the options panel's state are kept in the hidden "Misc" rows
// while gamer view lasts, so that a real close in gamer view stores them as they were and the
// next start restores the normal window before entering gamer view again.

class TFormGhost;
class TTranslucency;
class TVideoWindowSize;

class TGamerView {
 public:
  TGamerView(TFormGhost& Window, TTranslucency& Translucency, TVideoWindowSize& VideoSize);

  // "Gamer View Enable" changed: into gamer view or back, with the window hidden meanwhile so
  // that the steps in between are not seen. A window in the tray stays there.
  void Switch();
  // "Video Window Size Gamer" changed: applied only while gamer view is on.
  void ApplyGamerSize();
  // The window just around the video and its tool bar.
  void FitWindowToVideo();

  // The live picture's hints in each view.
  static const char* const GamerHint;
  static const char* const NormalHint;

 private:
  void SwitchTo(bool On);
  void Enter();
  void Leave();

  TFormGhost& FWindow;
  TTranslucency& FTranslucency;
  TVideoWindowSize& FVideoSize;
  // The normal window was maximised: gamer view's small window is a restored one, and the way
  // back maximises it again.
  bool FMaximizedBefore = false;
  // A switch is running (it handles pending messages on its way).
  bool FSwitching = false;
};
