#pragma once
// TkvCustomTransparentGroupBox: a group box that can be transparent. While transparent (and not
// inside a grid, which paints its cells itself) its window lets what lies behind show through: it
// never erases its background, repaints itself after a move, and passes its repaints on to its
// parent's window so that the parent paints what shows through. Its frame is the group box's, and
// optional bevels and a border drawn inside the client area.

#include "platform/forms/widgets/panel.h"

class TkvCustomTransparentGroupBox : public TCustomGroupBox {
  KORCAM_CLASS(TkvCustomTransparentGroupBox, TCustomGroupBox)

 public:
  explicit TkvCustomTransparentGroupBox(TComponent* AOwner);
  ~TkvCustomTransparentGroupBox() override;

  PROPERTY(bool, Transparent, false)

 public:
  // Transparent, not designing, and not inside a grid (by class name).
  virtual bool IsTransparent() const;
  void Invalidate() override;
  void Dispatch(TMessage& Message) override;

  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut Value) { FBevelOuter = Value; }
  TBevelCut BevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut Value) { FBevelInner = Value; }
  int BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(int Value) { FBevelWidth = Value; }
  int BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int Value) { FBorderWidth = Value; }

 protected:
  void CreateParams(TCreateParams& Params) override;
  void AlignControls(TControl* AControl, RECT& Rect) override;
  void Paint() override;
  // A shown box's Transparent changed (its window is already made again).
  virtual void TransparentChanged();

  TBevelCut FBevelOuter = bvRaised;
  TBevelCut FBevelInner = bvNone;
  int FBevelWidth = 1;
  int FBorderWidth = 0;
};
