#pragma once
// TCustomComboBox and TComboBox: a text with a list of choices that drops down below it.
//
// Styles: csDropDown (an edit for typing, and the list), csSimple (the edit alone; the list's
// choices are still stepped with Up and Down), csDropDownList (no typing: the face shows the
// chosen entry), csOwnerDrawFixed and csOwnerDrawVariable (as csDropDownList, with the entries
// and the face drawn by DrawItem, that is OnDrawItem or a descendant; the face is drawn with
// odComboBoxEdit in its state).
//
// The list is a pop-up list box (listbox.h) that holds the mouse while it is open: moving over
// it marks the entry under the pointer, releasing the button on an entry chooses it, a press
// outside it closes it without a choice. The combo keeps the keyboard focus meanwhile: Up, Down,
// Page Up, Page Down, Home and End move through the entries, Enter chooses, Escape closes and
// puts the entry that was chosen before back, F4 and Alt+Up / Alt+Down open and close it, and
// losing the focus closes it.
//
// A choice made by the user (in the open list, or with Up, Down and the wheel while it is
// closed, or by typing the first letters of an entry in the list styles) sets ItemIndex and
// Text, then fires OnClick and OnSelect (OnChange when there is no OnSelect). Typing in the edit
// fires OnChange. Setting ItemIndex or Text from the program fires nothing.

#include <memory>
#include <string>

#include "platform/forms/core/customcontrol.h"
#include "platform/forms/widgets/listbox.h"
#include "platform/rtl/stringlist.h"

class TEdit;
class TComboListBox;

KORCAM_ENUM(TComboBoxStyle, csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable)

class TCustomComboBox : public TCustomControl {
  KORCAM_CLASS(TCustomComboBox, TCustomControl)

 public:
  explicit TCustomComboBox(TComponent* AOwner);
  ~TCustomComboBox() override;
  void BeforeDestruction() override;

  PLAIN_PROPERTY(int32_t, DropDownCount, 8)
  PROPERTY(int32_t, ItemHeight, 16)
  ACCESSOR_PROPERTY(int32_t, ItemIndex, -1)
  ACCESSOR_PROPERTY(TStrings*, Items)
  PROPERTY(int32_t, MaxLength, 0)
  PROPERTY(bool, Sorted, false)
  PROPERTY(TComboBoxStyle, Style, csDropDown)
  PUBLISH_PROPERTY(TControl, std::string, Text, "")
  PUBLISH_PROPERTY(TControl, TColor, Color, clWindow)
  PUBLISH_PROPERTY(TControl, bool, ParentColor, false)
  PUBLISH_PROPERTY(TWinControl, bool, TabStop, true)
  EVENT(TNotifyEvent, OnChange)
  EVENT(TNotifyEvent, OnSelect)
  EVENT(TNotifyEvent, OnDropDown)
  EVENT(TNotifyEvent, OnCloseUp)
  EVENT(TDrawItemEvent, OnDrawItem)
  EVENT(TMeasureItemEvent, OnMeasureItem)

 public:
  bool DroppedDown() const;
  void SetDroppedDown(bool Value);
  void Clear();
  // The edit of csDropDown and csSimple (nullptr for the list styles).
  TEdit* EditControl() const { return FEdit; }
  // The pop-up list (made on first use).
  TCustomListBox* ListControl();
  // The face's text area and the drop-down button, in client coordinates.
  RECT TextRect() const;
  RECT ButtonRect() const;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void Dispatch(TMessage& Message) override;
  void SetFocus() override;

 protected:
  friend class TComboListBox;
  friend class TComboEdit;

  void CreateWnd() override;
  void Paint() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char32_t& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, POINT MousePos) override;
  void DoExit() override;
  // Draws entry Index (in the list, or on the face with odComboBoxEdit) into Rect of Canvas:
  // OnDrawItem for the owner-drawn styles when assigned, else the text on the selection colours.
  virtual void DrawItem(TCanvas* Canvas, int Index, RECT Rect, TOwnerDrawState State);
  virtual void MeasureItem(int Index, int32_t& Height);
  virtual void Change();
  virtual void Select();
  virtual void DropDown();
  virtual void CloseUp();

  // The keys of the combo and of its edit: true when consumed. Descendants add keys of their own.
  virtual bool HandleKey(WORD Key, TShiftState Shift);
  // A choice of the user: the entry, the text and the events.
  void UserChoose(int Index);
  // Closes the list; Accept takes the entry marked in it.
  void CloseList(bool Accept);
  void EditChanged(TObject* Sender);
  void ItemsChanged();
  bool HasEdit() const { return FStyle == csDropDown || FStyle == csSimple; }
  bool HasList() const { return FStyle != csSimple; }
  void PlaceEdit();

  TStringList FItems;
  TEdit* FEdit = nullptr;
  TComboListBox* FList = nullptr;
  int32_t FItemIndex = -1;
  // The entry chosen when the list opened, for Escape.
  int32_t FIndexBeforeDrop = -1;
  bool FClosing = false;
};

class TComboBox : public TCustomComboBox {
  KORCAM_CLASS(TComboBox, TCustomComboBox)

 public:
  explicit TComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {}
};
