#pragma once
// The parts a radio group is made of: TGroupButton, one button of the group (it shows the
// group's text switch, colours and glyph and, painted as a copy in a grid cell, the record's own
// value); TkvRGWinButtonIndents, the group's indents, which re-lay the buttons out when changed;
// TkvRGEditFrame, the frame the group copies into each button (no borders unless set).

#include <memory>

#include "kvcontrols/editors/common/kvframe.h"
#include "kvcontrols/grid/kvbuttonindents.h"
#include "kvcontrols/grid/kvradiobutton.h"

class TkvCustomRadioGroup;

class TGroupButton : public TkvRadioButton {
  KORCAM_CLASS(TGroupButton, TkvRadioButton)

 public:
  // A button of Group: owned by it, appended to its list, hidden until laid out, enabled as the
  // group is, clicks reported to the group.
  explicit TGroupButton(TkvCustomRadioGroup* Group);
  // Leaves the group's list while the group lives.
  ~TGroupButton() override;

  TkvCustomRadioGroup* Group() const { return FGroup; }

  bool IsTextShown() override;
  TColor GetTextColorOverride() override;
  TColor GetBackgroundColorOverride() override;
  int GetGlyphIndex() override;
  bool IsCheckedForPaint() override;
  void Dispatch(TMessage& Message) override;

 protected:
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char32_t& Key) override;

 private:
  void CNKeyDown(TMessage& Message);
  void CNCommand(TMessage& Message);

  TkvCustomRadioGroup* FGroup;
  // A button whose own message is still running when its group goes is freed after the group.
  std::shared_ptr<const TObjectLife> FGroupLife;
  bool FInClick = false;
};

class TkvRGWinButtonIndents : public TkvWinButtonIndents {
  KORCAM_CLASS(TkvRGWinButtonIndents, TkvWinButtonIndents)

 public:
  explicit TkvRGWinButtonIndents(TComponent* AControl = nullptr) : TkvWinButtonIndents(AControl) {}
  // The group's buttons take the new indents; a grid holding the group repaints.
  void Changed(TWinControl* Control) override;
};

class TkvRGEditFrame : public TkvEditFrame {
  KORCAM_CLASS(TkvRGEditFrame, TkvEditFrame)

 public:
  explicit TkvRGEditFrame(TControl* AControl = nullptr);

  PUBLISH_PROPERTY(TkvEditFrame, TkvEditFrameEnabledSet, FocusBorders)
  PUBLISH_PROPERTY(TkvEditFrame, TkvEditFrameEnabledSet, NonFocusBorders)
};
