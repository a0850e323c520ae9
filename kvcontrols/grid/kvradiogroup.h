#pragma once
// TkvCustomRadioGroup and TkvRadioGroup: a radio group whose buttons (TGroupButton, one per line
// of Items) are laid out in columns, top to bottom then left to right; TkvRadioGroup binds the
// chosen item to a field. The group also works inside grid cells: a grid paints a copy of it into
// every row (each row showing its own record's value), asks it for the caption of a stored value
// and exports its items and values.
//
// The buttons exist only through Items: every change of Items (and the end of streaming) makes or
// frees buttons to match the line count, captions them and lays them out.

#include <memory>
#include <string>
#include <vector>

#include "kvcontrols/editors/common/kvframe.h"
#include "kvcontrols/grid/kvbuttonindents.h"
#include "kvcontrols/grid/kvtransparentgroupbox.h"
#include "platform/db/datalink.h"
#include "platform/forms/graphics/imagelist.h"
#include "platform/rtl/stringlist.h"

class TGroupButton;
class TkvCustomRadioGroup;
class TkvRadioButton;
class TkvRGEditFrame;

// (Sender, RadioButton): a button of the group is being laid out.
using TkvCreateRadioButton = TEvent<TkvCustomRadioGroup*, TkvRadioButton*>;

class TkvCustomRadioGroup : public TkvCustomTransparentGroupBox {
  KORCAM_CLASS(TkvCustomRadioGroup, TkvCustomTransparentGroupBox)

 public:
  explicit TkvCustomRadioGroup(TComponent* AOwner);
  ~TkvCustomRadioGroup() override;
  void BeforeDestruction() override;

  EVENT(TkvCreateRadioButton, OnCreateRadioButton)
  OWNED_PROPERTY(TkvWinButtonIndents, Indents)
  OWNED_PROPERTY(TkvEditFrame, Frame)
  OWNED_PROPERTY(TkvRGEditFrame, ButtonFrame)
  ACCESSOR_PROPERTY(TStrings*, Items, nullptr)
  PROPERTY(int32_t, ItemIndex, -1)
  PROPERTY(int32_t, Columns, 1)
  PROPERTY(bool, ShowBorder, true)
  PROPERTY(bool, ShowGroupCaption, true)
  PROPERTY(bool, ShowFocusRect, true)
  PROPERTY(bool, TransparentActiveItem, false)
  ACCESSOR_PROPERTY(TCustomImageList*, Images, nullptr)
  ACCESSOR_PROPERTY(TCustomImageList*, GlyphImages, nullptr)
  PROPERTY(bool, ShowText, true)
  PROPERTY(bool, WordWrap, false)
  PROPERTY(TLeftRight, Alignment, taRightJustify)
  PROPERTY(bool, NoSpacing, false)

 public:
  int ButtonCount() const { return int(FButtons.size()); }
  TGroupButton* Buttons(int Index) const { return FButtons[size_t(Index)]; }
  int IndexOfButton(const TGroupButton* Button) const;
  // The text colour of a device context a grid paints a copy of the group on (clNone otherwise).
  TColor CopyTextColor() const { return FCopyTextColor; }
  // The colour the group filled itself with as the current cell of a focused grid (else clNone).
  TColor PaintedBackgroundColor() const { return FPaintedBackgroundColor; }
  bool Entered() const { return FEntered; }
  bool Updating() const { return FUpdating; }

  void UpdateButtons();
  void LayOutButtons();
  void SetButtonCount(int Count);
  // The group's own key handling, for its buttons.
  void GroupKeyDown(WORD& Key, TShiftState Shift) { KeyDown(Key, Shift); }
  void GroupKeyPress(char32_t& Key) { KeyPress(Key); }
  // Focuses the group itself (Tab from one of its buttons) without handing the focus back.
  void FocusFromButton();

  bool IsTransparent() const override;
  void SetParent(TWinControl* AParent) override;
  void Loaded() override;
  void Dispatch(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // ---- the overridable operations, in order ----------------------------------------------------
  virtual bool StoreItemIndex() { return true; }
  virtual void DoCreateRadioButton(TkvRadioButton* Button);
  virtual bool CanModify() { return true; }
  // ShowBorder, and the group does not sit in a grid.
  virtual bool IsBorderShown() const;

 protected:
  friend class TGroupButton;
  void Paint() override;
  void TransparentChanged() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  // A button was checked (its OnClick): the group's choice follows.
  void ButtonClick(TObject* Sender);
  virtual void ItemsChange(TStringList& Sender);
  bool Reading() const;

  TColor FPaintedBackgroundColor = clNone;
  TColor FCopyTextColor = clNone;
  bool FEntered = false;

 private:
  void WMSetFocus(TMessage& Message);

  std::unique_ptr<TStringList> FItems;
  std::vector<TGroupButton*> FButtons;
  TCustomImageList* FImages = nullptr;
  TCustomImageList* FGlyphImages = nullptr;
  bool FUpdating = false;
  bool FTabFocusing = false;
};

class TkvRadioGroup : public TkvCustomRadioGroup {
  KORCAM_CLASS(TkvRadioGroup, TkvCustomRadioGroup)

 public:
  explicit TkvRadioGroup(TComponent* AOwner);
  ~TkvRadioGroup() override;
  void BeforeDestruction() override;

  ACCESSOR_PROPERTY(TDataSource*, DataSource, nullptr)
  ACCESSOR_PROPERTY(std::string, DataField, "")
  ACCESSOR_PROPERTY(bool, ReadOnly, false)
  ACCESSOR_PROPERTY(TStrings*, Values, nullptr)
  PUBLISH_PROPERTY(TWinControl, bool, TabStop, true)
  EVENT(TNotifyEvent, OnChange)

 public:
  TFieldDataLink* DataLink() const { return FDataLink.get(); }
  // Values[Index] when that line exists and is not empty; else Items[Index]; else empty.
  std::string GetItemValue(int Index) const;
  // The caption of the first item whose value equals Value (exactly); empty when none does.
  std::string GetCaptionOfValue(const std::string& Value) const;
  // Chooses the first item whose value equals Value (-1 for none) and fires OnChange; nothing
  // when Value is the current value.
  void SetValue(const std::string& Value);
  const std::string& Value() const { return FValue; }

  void Click() override;
  void Dispatch(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // An action looking for a target is offered the group, then the data source it is bound to.
  bool ExecuteAction(TBasicAction* Action) override;
  bool UpdateAction(TBasicAction* Action) override;
  bool StoreItemIndex() override { return DataSource() == nullptr; }
  bool CanModify() override;

 protected:
  void Paint() override;
  void KeyPress(char32_t& Key) override;
  void ItemsChange(TStringList& Sender) override;
  virtual void Change();

 private:
  void DataChange(TObject* Sender);
  void UpdateData(TObject* Sender);
  void ValuesChange(TStringList& Sender);
  // The first item whose value equals Value, or -1.
  int IndexOfValue(const std::string& Value) const;
  // Bound to a field: chooses again the item of the current value after the items or the values
  // changed, without firing OnChange (the value itself is the same).
  void SelectItemOfValue();

  std::unique_ptr<TFieldDataLink> FDataLink;
  std::unique_ptr<TStringList> FValues;
  std::string FValue;
  bool FChanging = false;
};
