#pragma once
// TkvCustomCheckBox, TkvDBCustomCheckBox and TkvCheckBox: an owner-drawn check box that can be
// bound to a field. Each state maps to a field value through two value lists (ValueChecked,
// ValueUnchecked; each may list alternatives separated by ";", the first is what a post writes),
// a value in neither list or a null field shows NullAndBlankState, and with DynamicCaption the
// caption follows the state. A click releases inside the box (inside a grid: on the box), or
// Space comes up, to toggle; the button's own click notice never toggles, so a box that is only
// being painted cannot change. Inside a data grid the box takes the grid's highlight colours while
// the grid (or, for an expand button of a row-select grid, the button) has the focus. The expand
// button (kvexpandbutton.h) derives from the data-aware box.

#include <memory>
#include <string>

#include "kvcontrols/editors/common/kvframe.h"
#include "kvcontrols/grid/kvbuttonindents.h"
#include "platform/db/datalink.h"
#include "platform/forms/core/controlcanvas.h"
#include "platform/forms/graphics/imagelist.h"
#include "platform/forms/widgets/checkbox.h"

class TDataSource;
class TField;

class TkvCustomCheckBox : public TCustomCheckBox {
  KORCAM_CLASS(TkvCustomCheckBox, TCustomCheckBox)

 public:
  explicit TkvCustomCheckBox(TComponent* AOwner);
  ~TkvCustomCheckBox() override;

  OWNED_PROPERTY(TkvEditFrame, Frame)
  OWNED_PROPERTY(TkvWinButtonIndents, Indents)
  ACCESSOR_PROPERTY(std::string, ValueChecked, "True")
  ACCESSOR_PROPERTY(std::string, ValueUnchecked, "False")
  // Empty: the matching Value text.
  ACCESSOR_PROPERTY(std::string, DisplayValueChecked, "")
  ACCESSOR_PROPERTY(std::string, DisplayValueUnchecked, "")
  PROPERTY(bool, DynamicCaption, false)
  PROPERTY(TCheckBoxState, NullAndBlankState, cbUnchecked)
  PROPERTY(bool, ShowText, true)
  PROPERTY(bool, ShowFocusRect, true)
  PROPERTY(bool, CenterTextVertically, true)
  PLAIN_PROPERTY(bool, AlwaysTransparent, false)
  // Index 0 unchecked, 1 checked, 2 grayed.
  ACCESSOR_PROPERTY(TCustomImageList*, Images, nullptr)
  EVENT(TNotifyEvent, OnMouseEnter)
  EVENT(TNotifyEvent, OnMouseLeave)

 public:
  // The user toggled the box since it was entered (or since the last reset).
  bool UserChanged() const { return FUserChanged; }
  bool SpaceDown() const { return FSpaceDown; }
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Dispatch(TMessage& Message) override;

  // ---- the overridable operations, in order --------------------------------------------------
  virtual std::string GetCaptionText();
  virtual int GetExtraIndent() { return 0; }
  virtual bool FillsBackground() { return true; }
  virtual TCheckBoxState GetDisplayState() { return State(); }
  // Paints the whole box on the own canvas.
  virtual void Paint();
  virtual void DataChange() {}
  virtual TCustomImageList* GetImages() { return FImages; }
  virtual bool HideGlyph() { return false; }
  virtual TField* GetField() { return nullptr; }
  virtual TAlignment GetBoxAlignment();
  virtual UINT GetTextFormat() { return 0; }
  virtual void GetButtonRect(RECT& Rect);
  // The control under the cursor is this box (and, with InGlyph, the cursor is on the box or
  // within 3 pixels of it).
  virtual bool IsMouseInside(bool InGlyph);

 protected:
  // A push-button frame around an image glyph (the expand button's ShowAsButton).
  virtual bool ShowsAsButton() const { return false; }
  // Whether a left-button release over the box toggles it (an expanded button in a grid that is
  // not focused stays open).
  virtual bool ReleaseToggles() { return true; }
  // The grid the box sits in paints it in its highlight colours now.
  bool InGridHighlight();
  void CreateParams(TCreateParams& Params) override;
  void DrawItem(const DRAWITEMSTRUCT& Item) override;
  // The button's own click notice does not toggle.
  void ButtonCommand(WORD) override {}
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyUp(WORD& Key, TShiftState Shift) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  TCanvas* GetPaintCanvas();
  bool PaintingCopy() const { return ControlState().Contains(csPaintCopy); }
  bool InGrid() const;
  // The display text of a state: the display value, else the Value text.
  std::string DisplayValueOf(TCheckBoxState Value) const;
  bool FUserChanged = false;
  // A white box with a black frame behind an image glyph.
  bool FBoxAroundImage = false;
  std::string FValueChecked = "True";
  std::string FValueUnchecked = "False";
  std::string FDisplayValueChecked;
  std::string FDisplayValueUnchecked;

 private:
  void CalcTextRect(RECT& Rect);
  void PaintCaption(bool Highlight);
  std::unique_ptr<TControlCanvas> FCanvas;
  TCustomImageList* FImages = nullptr;
  bool FSpaceDown = false;
};

class TkvDBCustomCheckBox : public TkvCustomCheckBox {
  KORCAM_CLASS(TkvDBCustomCheckBox, TkvCustomCheckBox)

 public:
  explicit TkvDBCustomCheckBox(TComponent* AOwner);
  ~TkvDBCustomCheckBox() override;

  ACCESSOR_PROPERTY(TDataSource*, DataSource, nullptr)
  ACCESSOR_PROPERTY(std::string, DataField, "")
  ACCESSOR_PROPERTY(bool, ReadOnly, false)

 public:
  TFieldDataLink* DataLink() const { return FDataLink.get(); }
  TField* GetField() override;
  TCheckBoxState GetDisplayState() override;
  void DataChange() override;
  // Bound: only when the record can be edited; unbound: unless ReadOnly.
  void Toggle() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Dispatch(TMessage& Message) override;

 protected:
  void KeyPress(char32_t& Key) override;

 private:
  void LinkDataChange(TObject*);
  void LinkUpdateData(TObject*);
  bool IsBound() const;
  std::unique_ptr<TFieldDataLink> FDataLink;
};

class TkvCheckBox : public TkvDBCustomCheckBox {
  KORCAM_CLASS(TkvCheckBox, TkvDBCustomCheckBox)

 public:
  explicit TkvCheckBox(TComponent* AOwner) : TkvDBCustomCheckBox(AOwner) {}

  PUBLISH_PROPERTY(TButtonControl, TLeftRight, Alignment, taRightJustify)
  PUBLISH_PROPERTY(TCustomCheckBox, bool, AllowGrayed, false)
  PUBLISH_PROPERTY(TControl, std::string, Caption, "")
  PUBLISH_PROPERTY(TCustomCheckBox, TCheckBoxState, State, cbUnchecked)
  PUBLISH_PROPERTY(TWinControl, bool, TabStop, true)
};
