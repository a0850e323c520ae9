#pragma once
// The video window size: the size the user chose in "Video Window Size" (or, in gamer view, in
// "Video Window Size Gamer"), applied to the video the window shows, the stamps' placements and
// the layout, and the size action (Ctrl+S), which steps the row to the next size of the list and
// asks the driver for it.
//
// Two guards keep the steps from doing each other's work: while the action applies a size, the
// row's handler leaves the layout to the driver's answer (SizeApplying); while gamer view
// switches, the action applies the current size without stepping and without opening the options
// table (GamerSwitching).

#include <cstdint>

#include "app/settings/optionkeys.h"

class TFormGhost;

class TVideoWindowSize {
 public:
  explicit TVideoWindowSize(TFormGhost& Window) : FWindow(Window) {}

  // The sizes of both rows' lists, smallest first.
  static constexpr int SizeCount = 5;
  static const char* const Sizes[SizeCount];

  // A size row changed: its size (a text without one keeps the size) becomes the video size, the
  // stamps move with it, the layout follows unless the action applies the size (a changed size is
  // then also asked of a running camera), and the picture is composed again.
  void ApplyRow(TOptionKey Row);
  // The size action. Failures are logged as "Set video window size failed"; the cursor and the
  // action come back whatever happened.
  void Step();

  // A movie is over: a size the row or gamer view's switch could not have while it recorded is
  // asked for.
  void MovieEnded();

  bool SizeApplying() const { return FSizeApplying; }
  bool GamerSwitching() const { return FGamerSwitching; }
  void SetGamerSwitching(bool Value) { FGamerSwitching = Value; }

 private:
  // The row's size asked of a running camera; failures are logged as the action's are.
  void AskCamera();

  TFormGhost& FWindow;
  bool FSizeApplying = false;
  bool FGamerSwitching = false;
  bool FAskAfterMovie = false;
};
