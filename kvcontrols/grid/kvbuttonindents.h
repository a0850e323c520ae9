#pragma once
// TkvWinButtonIndents: the pixel offsets of a radio button's mark (ButtonX, ButtonY) and caption
// (TextX, TextY). A radio group keeps one set and hands it to each of its buttons. Every writer
// tells Changed, which repaints the control the indents belong to.

#include <cstdint>

#include "platform/classes/persistent.h"

class TComponent;
class TWinControl;

class TkvWinButtonIndents : public TPersistent {
  KORCAM_CLASS(TkvWinButtonIndents, TPersistent)

 public:
  // The control is kept only when it is a window control.
  explicit TkvWinButtonIndents(TComponent* AControl = nullptr);

  PROPERTY(int32_t, ButtonX, 0)
  PROPERTY(int32_t, ButtonY, 0)
  PROPERTY(int32_t, TextX, 0)
  PROPERTY(int32_t, TextY, 0)

 public:
  TWinControl* Control() const { return FControl; }
  // From other indents: the four values through their writers.
  void Assign(TPersistent* Source) override;
  // After a change, with the control the indents belong to: repaints it (nothing for nil).
  virtual void Changed(TWinControl* Control);

 private:
  void ValueChanged();
  TWinControl* FControl = nullptr;
};
