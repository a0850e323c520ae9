/*
 * Puts actions into and out of action lists and runs them, either through their own handler or by
 * dispatching to the active form through Application. It also implements TCustomAction's property
 * writers. Each writer passes the new value to every link before storing it, so a link can compare
 * its client with the old value. Checking a member of a radio group unchecks the other members of
 * its group. TControlActionLink then passes a change on to a control only while that control still
 * shows the action's old value.
 */
#include "platform/forms/actions/actions.h"

#include <algorithm>

#include "platform/forms/actions/actionlist.h"
#include "platform/forms/core/application.h"
#include "platform/forms/core/control.h"

KORCAM_REGISTER_CLASS(TContainedAction)
KORCAM_REGISTER_CLASS(TCustomAction)
KORCAM_REGISTER_CLASS(TAction)
KORCAM_REGISTER_CLASS(TControlActionLink)

// ---- TContainedAction ------------------------------------------------------------------------

TContainedAction::TContainedAction(TComponent* AOwner) : TBasicAction(AOwner) {}

// Both the destructor and BeforeDestruction take the action out of its list, whichever of the two
// runs while the list pointer is still set.
TContainedAction::~TContainedAction() {
  if (FActionList) FActionList->RemoveAction(this);
}

void TContainedAction::BeforeDestruction() {
  if (FActionList) FActionList->RemoveAction(this);
  TBasicAction::BeforeDestruction();
}

// FActionList is never written here. It is private, so only this class and its friend
// TCustomActionList can change it, through the list's AddAction and RemoveAction.
void TContainedAction::SetActionList(TCustomActionList* Value) {
  if (FActionList == Value) return;
  if (FActionList) FActionList->RemoveAction(this);
  if (Value) Value->AddAction(this);
}

int TContainedAction::Index() const {
  return FActionList ? FActionList->IndexOfAction(this) : -1;
}

bool TContainedAction::Execute() {
  // Without an OnExecute handler, the command goes to Application as CM_ACTIONEXECUTE. With no
  // Application object the result is false.
  if (OnExecute) return TBasicAction::Execute();
  return Application && Application->DispatchAction(CM_ACTIONEXECUTE, this);
}

bool TContainedAction::Update() {
  if (OnUpdate) return TBasicAction::Update();
  return Application && Application->DispatchAction(CM_ACTIONUPDATE, this);
}

TComponent* TContainedAction::GetParentComponent() const {
  return FActionList;
}

void TContainedAction::SetParentComponent(TComponent* Value) {
  // A form resource names the action's parent while it reads the action. A null parent detaches
  // the action from its list; a parent that is not an action list throws.
  auto* List = dynamic_cast<TCustomActionList*>(Value);
  if (Value && !List) throw EComponentError("An action can only be placed in an action list");
  SetActionList(List);
}

// ---- TCustomAction ---------------------------------------------------------------------------

TCustomAction::TCustomAction(TComponent* AOwner) : TContainedAction(AOwner) {}

TCustomAction::~TCustomAction() = default;

// Every writer tells the links first, while the action still holds the old value (a link
// compares its client with it), then stores.

void TCustomAction::SetCaption(const std::string& Value) {
  if (FCaption == Value) return;
  ForEachLink([&](TActionLink* Link) { Link->SetCaption(Value); });
  FCaption = Value;
}

void TCustomAction::SetChecked(bool Value) {
  // FChecking stops a second SetChecked on this same action while the first is still telling links
  // or unchecking the group. TReset clears the flag on every exit, including an exception.
  if (FChecked == Value || FChecking) return;
  FChecking = true;
  struct TReset {
    bool& Flag;
    ~TReset() { Flag = false; }
  } Reset{FChecking};
  ForEachLink([&](TActionLink* Link) { Link->SetChecked(Value); });
  FChecked = Value;
  // Only checking triggers the group pass, and only for GroupIndex above 0. For example, if A and
  // B share group 1 and A is checked, checking B stores true on B and then calls
  // A->SetChecked(false). A's own pass is skipped because its value is false.
  if (Value && FGroupIndex > 0 && ActionList()) {
    TCustomActionList* List = ActionList();
    for (int Index = 0; Index < List->ActionCount(); ++Index) {
      auto* Other = dynamic_cast<TCustomAction*>(List->Actions(Index));
      if (Other && Other != this && Other->FGroupIndex == FGroupIndex) Other->SetChecked(false);
    }
  }
}

void TCustomAction::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  ForEachLink([&](TActionLink* Link) { Link->SetEnabled(Value); });
  FEnabled = Value;
}

void TCustomAction::SetGroupIndex(int32_t Value) {
  if (FGroupIndex == Value) return;
  // The new index is stored before the loop, so the loop compares the other actions with the group
  // being joined.
  FGroupIndex = Value;
  // A checked action that joins a group leaves it with only one member checked.
  if (FChecked && Value > 0 && ActionList()) {
    TCustomActionList* List = ActionList();
    for (int Index = 0; Index < List->ActionCount(); ++Index) {
      auto* Other = dynamic_cast<TCustomAction*>(List->Actions(Index));
      if (Other && Other != this && Other->FGroupIndex == Value) Other->SetChecked(false);
    }
  }
}

void TCustomAction::SetHint(const std::string& Value) {
  if (FHint == Value) return;
  ForEachLink([&](TActionLink* Link) { Link->SetHint(Value); });
  FHint = Value;
}

void TCustomAction::SetImageIndex(int32_t Value) {
  if (FImageIndex == Value) return;
  ForEachLink([&](TActionLink* Link) { Link->SetImageIndex(Value); });
  FImageIndex = Value;
}

void TCustomAction::SetShortCut(TShortCut Value) {
  if (FShortCut == Value) return;
  ForEachLink([&](TActionLink* Link) { Link->SetShortCut(Value); });
  FShortCut = Value;
}

void TCustomAction::SetVisible(bool Value) {
  if (FVisible == Value) return;
  ForEachLink([&](TActionLink* Link) { Link->SetVisible(Value); });
  FVisible = Value;
}

bool TCustomAction::Execute() {
  // Update can run handlers that free this action. The protector lets Execute stop without
  // touching a dead object.
  TObjectProtector Protector(this);
  Update();
  if (!Protector.Alive() || !FEnabled) return false;
  // The check mark toggles unless the action is checked and GroupIndex is above 0. With GroupIndex
  // 2 and Checked true nothing changes; with GroupIndex 0 and Checked true the action is
  // unchecked.
  if (FAutoCheck && (!FChecked || FGroupIndex == 0)) SetChecked(!FChecked);
  return TContainedAction::Execute();
}

bool TCustomAction::HandleShortCut() {
  // No key is compared here; the result is exactly Execute's.
  return Execute();
}

// ---- TControlActionLink ----------------------------------------------------------------------

void TControlActionLink::SetCaption(const std::string& Value) {
  auto* Action = dynamic_cast<TCustomAction*>(this->Action());
  // Example: action and button both show "Open", so the button takes the new caption. A button
  // whose caption was set to something else keeps it. The comparison works because the action
  // still holds its old caption when the links are told.
  if (Action && FClient->Caption() == Action->Caption()) FClient->SetCaption(Value);
}

void TControlActionLink::SetEnabled(bool Value) {
  auto* Action = dynamic_cast<TCustomAction*>(this->Action());
  if (Action && FClient->Enabled() == Action->Enabled()) FClient->SetEnabled(Value);
}

void TControlActionLink::SetHint(const std::string& Value) {
  auto* Action = dynamic_cast<TCustomAction*>(this->Action());
  if (Action && FClient->Hint() == Action->Hint()) FClient->SetHint(Value);
}

void TControlActionLink::SetVisible(bool Value) {
  auto* Action = dynamic_cast<TCustomAction*>(this->Action());
  if (Action && FClient->Visible() == Action->Visible()) FClient->SetVisible(Value);
}

void TControlActionLink::ActionFreed() {
  // The client is told that its link has lost its action.
  FClient->ActionLinkBroken();
}
