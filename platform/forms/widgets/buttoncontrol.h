#pragma once
// TButtonControl: the base of the check box and the radio button. Both live on the system's
// owner-drawn "BUTTON" window: the window tracks a press (the mouse, or Space) and reports a
// completed one to its parent as BN_CLICKED, which comes back to the control as CN_COMMAND; when
// the window must be drawn it asks its parent, which hands the request back as CN_DRAWITEM.
//
// The window keeps no checked state of its own (an owner-drawn button has none), so the control
// keeps it and tells a new window with BM_SETCHECK. A control without a window (not parented yet)
// still reads and writes its state.
//
// Extension points:
// - ButtonCommand(Code): a notification of the window (BN_CLICKED, BN_DOUBLECLICKED).
// - DrawItem(Item): draws the whole face on Item.hDC over Item.rcItem; the default draws the
//   classic mark (MarkType: DFCS_BUTTONCHECK or DFCS_BUTTONRADIO), the caption beside it on the
//   side Alignment names, and the focus rectangle around the caption.

#include <string>

#include "platform/classes/alignment.h"
#include "platform/forms/core/wincontrol.h"
#include "platform/user/button.h"

// BN_DOUBLECLICKED: the second press of a double click on a radio or owner-drawn button.
constexpr WORD BN_DOUBLECLICKED = 5;

class TButtonControl : public TWinControl {
  KORCAM_CLASS(TButtonControl, TWinControl)

 public:
  explicit TButtonControl(TComponent* AOwner);
  ~TButtonControl() override;

  // While set, a change of the checked state does not fire OnClick (data-bound controls set the
  // state from a field).
  bool ClicksDisabled() const { return FClicksDisabled; }
  void SetClicksDisabled(bool Value) { FClicksDisabled = Value; }
  // Whether the caption wraps onto further lines.
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  // The side of the caption: taRightJustify puts the mark on the left and the caption right of
  // it; taLeftJustify the other way round.
  TLeftRight Alignment() const { return FAlignment; }
  void SetAlignment(TLeftRight Value);

  virtual bool GetChecked() const { return false; }
  virtual void SetChecked(bool Value) {}

  void Dispatch(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  // What BM_SETCHECK tells a new window (BST_ values).
  virtual WPARAM CheckStateForWindow() const { return GetChecked() ? 1 : 0; }
  virtual void ButtonCommand(WORD Code) {}
  virtual void DrawItem(const DRAWITEMSTRUCT& Item);
  // The DrawFrameControl state of the mark (type and checked bits).
  virtual UINT MarkState() const { return 0; }

  bool FClicksDisabled = false;
  bool FWordWrap = false;
  TLeftRight FAlignment = taRightJustify;
};
