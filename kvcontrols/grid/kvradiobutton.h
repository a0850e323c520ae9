#pragma once
// TkvCustomRadioButton and TkvRadioButton: an owner-drawn radio button that paints itself whole:
// the mark (drawn by the system, or images 0 and 1 of Images for unchecked and checked), an
// optional glyph from GlyphImages between mark and caption, the caption and the focus rectangle.
// It carries an edit frame, can stay transparent over what lies behind it, and reports where its
// mark, caption and glyph lie through overridable operations, which the buttons of a radio group
// override in part.
//
// The button also paints as a picture: a grid paints a copy of a radio group into every row's
// cell (csPaintCopy), with each row's own value checked.

#include <memory>
#include <string>

#include "kvcontrols/editors/common/kvframe.h"
#include "kvcontrols/grid/kvbuttonindents.h"
#include "platform/forms/core/controlcanvas.h"
#include "platform/forms/graphics/imagelist.h"
#include "platform/forms/widgets/radiobutton.h"

KORCAM_ENUM(TkvRadioButtonPart, rbpFrameRing, rbpCaption, rbpButtonImage)
using TkvRadioButtonParts = TSet<TkvRadioButtonPart>;

class TkvCustomRadioButton : public TRadioButton {
  KORCAM_CLASS(TkvCustomRadioButton, TRadioButton)

 public:
  explicit TkvCustomRadioButton(TComponent* AOwner);
  ~TkvCustomRadioButton() override;

  OWNED_PROPERTY(TkvEditFrame, Frame)
  OWNED_PROPERTY(TkvWinButtonIndents, Indents)
  // Stay transparent also while focused.
  PLAIN_PROPERTY(bool, AlwaysTransparent, false)
  // Stored values of the two states, for the data-aware users of the button (it reads neither).
  PLAIN_PROPERTY(std::string, ValueChecked, "True")
  PLAIN_PROPERTY(std::string, ValueUnchecked, "False")
  PROPERTY(bool, ShowFocusRect, true)
  ACCESSOR_PROPERTY(TCustomImageList*, Images, nullptr)
  ACCESSOR_PROPERTY(TCustomImageList*, GlyphImages, nullptr)
  PUBLISH_PROPERTY(TWinControl, bool, TabStop, false)

 public:
  // The frame's Transparent is set and the frame is effective.
  bool IsTransparentFrame() const;
  // Repaints only the named parts, in the window of the button's parent's parent (where a
  // transparent button's background comes from).
  void InvalidateParts(TkvRadioButtonParts Parts);
  // The space key went down on the button and has not come up.
  bool SpacePressed() const { return FSpacePressed; }

  void SetChecked(bool Value) override;
  void Dispatch(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // ---- the overridable operations, in order --------------------------------------------------
  virtual bool IsTextShown() { return true; }
  virtual TColor GetTextColorOverride() { return clNone; }
  virtual TColor GetBackgroundColorOverride() { return clNone; }
  virtual int GetGlyphIndex() { return 0; }
  virtual bool IsCheckedForPaint() { return Checked(); }
  // Paints the whole button on GetCanvas().
  virtual void PaintControl();
  virtual void GetButtonRect(RECT& Rect);
  virtual void GetTextRect(RECT& Rect);
  virtual void GetGlyphRect(RECT& Rect);
  // The button's own canvas, made on first use.
  virtual TCanvas* GetCanvas();
  virtual void DoMouseEnter();
  virtual void DoMouseLeave();

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  // The window asks to be drawn: the canvas takes the request's device context.
  void DrawItem(const DRAWITEMSTRUCT& Item) override;
  void PaintFrame();
  // The child of the parent under the cursor is this button's window.
  bool IsUnderCursor();
  // Paint-copy aware: the canvas of a copy paints only what a picture shows.
  bool PaintingCopy() const { return ControlState().Contains(csPaintCopy); }
  bool InGrid() const;
  // The caption's format for measuring and drawing.
  UINT CaptionFormat() const;
  // Right to left, a client rectangle of the geometry operations (measured left to right) moved
  // to its mirrored place for painting.
  void MirrorForPaint(RECT& Rect) const;

 private:
  void WMPaint(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);
  void InvalidateAfterStateChange(TkvRadioButtonParts Parts, bool Erase);

  std::unique_ptr<TControlCanvas> FCanvas;
  TCustomImageList* FImages = nullptr;
  TCustomImageList* FGlyphImages = nullptr;
  bool FSpacePressed = false;
};

class TkvRadioButton : public TkvCustomRadioButton {
  KORCAM_CLASS(TkvRadioButton, TkvCustomRadioButton)

 public:
  explicit TkvRadioButton(TComponent* AOwner) : TkvCustomRadioButton(AOwner) {}
};
