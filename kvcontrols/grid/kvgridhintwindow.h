#pragma once
// TkvGridHintWindow: the window a data grid shows a clipped cell's whole text in. The grid sets
// its word wrap and alignment from the cell before it shows it.

#include "platform/classes/alignment.h"
#include "platform/forms/core/hintwindow.h"

class TkvGridHintWindow : public THintWindow {
  KORCAM_CLASS(TkvGridHintWindow, THintWindow)

 public:
  explicit TkvGridHintWindow(TComponent* AOwner) : THintWindow(AOwner) {}

  bool WordWrap = false;
  TAlignment Alignment = taLeftJustify;

 protected:
  void Paint() override;
};
