#include "kvcontrols/grid/kvgroupbutton.h"

#include <algorithm>

#include "kvcontrols/editors/common/kvhelpers.h"
#include "kvcontrols/grid/kvradiogroup.h"
#include "platform/db/field.h"
#include "platform/forms/core/application.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TGroupButton)
KORCAM_REGISTER_CLASS(TkvRGWinButtonIndents)
KORCAM_REGISTER_CLASS(TkvRGEditFrame)

TGroupButton::TGroupButton(TkvCustomRadioGroup* Group)
    : TkvRadioButton(Group), FGroup(Group), FGroupLife(Group->LifeToken()) {
  Group->FButtons.push_back(this);
  SetVisible(false);
  SetEnabled(Group->Enabled());
  SetParentShowHint(false);
  OnClick = TNotifyEvent(Group, [Group](TObject* Sender) { Group->ButtonClick(Sender); });
  SetParent(Group);
}

TGroupButton::~TGroupButton() {
  if (!FGroupLife->Alive) return;
  auto& List = FGroup->FButtons;
  List.erase(std::remove(List.begin(), List.end(), this), List.end());
}

bool TGroupButton::IsTextShown() {
  return FGroup->ShowText();
}

TColor TGroupButton::GetTextColorOverride() {
  return FGroup->CopyTextColor();
}

TColor TGroupButton::GetBackgroundColorOverride() {
  return FGroup->PaintedBackgroundColor();
}

int TGroupButton::GetGlyphIndex() {
  return std::max(0, FGroup->IndexOfButton(this));
}

bool TGroupButton::IsCheckedForPaint() {
  // A copy painted into a grid row shows that row's record: checked when the field holds this
  // button's value.
  auto* Bound = dynamic_cast<TkvRadioGroup*>(FGroup);
  if (PaintingCopy() && Bound && Bound->DataLink()->Active() && Bound->DataLink()->Field())
    return Bound->DataLink()->Field()->Text() == Bound->GetItemValue(FGroup->IndexOfButton(this));
  return Checked();
}

void TGroupButton::KeyDown(WORD& Key, TShiftState Shift) {
  TkvRadioButton::KeyDown(Key, Shift);
  FGroup->GroupKeyDown(Key, Shift);
}

void TGroupButton::KeyPress(char32_t& Key) {
  TkvRadioButton::KeyPress(Key);
  FGroup->GroupKeyPress(Key);
  if ((Key == 8 || Key == U' ') && !FGroup->CanModify()) Key = 0;
}

void TGroupButton::CNKeyDown(TMessage& Message) {
  const WORD Key = WORD(Message.WParam);
  if (Key == VK_TAB) FGroup->FocusFromButton();
  const int Index = FGroup->IndexOfButton(this);
  const bool AtFirst = Index == 0 && (Key == VK_LEFT || Key == VK_UP);
  const bool AtLast = Index == FGroup->ButtonCount() - 1 && (Key == VK_RIGHT || Key == VK_DOWN);
  if (AtFirst || AtLast) {
    // At the ends of a group in a grid the arrows leave the group and move in the grid.
    TWinControl* Host = FGroup->Parent();
    if (Host && kvInheritsFromClassName(&Host->ClassType(), "TkvDBGrid")) {
      if (Host->CanFocus()) Host->SetFocus();
      if (Host->Focused()) PostMessage(Host->Handle(), WM_KEYDOWN, Key, 0);
    }
    Message.Result = 1;
    return;
  }
  TkvRadioButton::Dispatch(Message);
}

void TGroupButton::CNCommand(TMessage& Message) {
  if (FInClick) return;
  FInClick = true;
  const TScopeExit Clear([this] { FInClick = false; });
  const WORD Code = HIWORD(DWORD(Message.WParam));
  if (Code != BN_CLICKED && Code != BN_DOUBLECLICKED) return;
  try {
    if (FGroup->CanModify()) TkvRadioButton::Dispatch(Message);
  } catch (...) {
    // A click is a message from the window: its failure is reported here, not let out of it.
    if (Application) Application->HandleException(this);
  }
}

void TGroupButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CN_KEYDOWN:
      CNKeyDown(Message);
      return;
    case CN_COMMAND:
      CNCommand(Message);
      return;
    default:
      break;
  }
  TkvRadioButton::Dispatch(Message);
}

void TkvRGWinButtonIndents::Changed(TWinControl* Control) {
  auto* Group = dynamic_cast<TkvCustomRadioGroup*>(Control);
  if (!Group) return;
  Group->UpdateButtons();
  if (Group->Parent() && Group->Parent()->InheritsFrom("TCustomGrid")) Group->Parent()->Invalidate();
}

TkvRGEditFrame::TkvRGEditFrame(TControl* AControl) : TkvEditFrame(AControl) {
  SetFocusBorders(TkvEditFrameEnabledSet{});
  SetNonFocusBorders(TkvEditFrameEnabledSet{});
}
