/*
 * Keeps an ordered vector of contained actions, each pointing back to the list through
 * FActionList, and watches those actions and the image list through free notifications. When a
 * watched component is removed, Notification drops it from the list. Adding or removing actions,
 * or changing images, fires OnChange, except while the list is being destroyed. IsShortCut and
 * IdleUpdate loop over a copy of the vector, so handlers can change it mid-pass.
 */
#include "platform/forms/actions/actionlist.h"

#include <algorithm>

#include "platform/forms/graphics/imagelist.h"

KORCAM_REGISTER_CLASS(TCustomActionList)
KORCAM_REGISTER_CLASS(TActionList)

TCustomActionList::TCustomActionList(TComponent* AOwner) : TComponent(AOwner) {}

TCustomActionList::~TCustomActionList() {
  while (!FActions.empty()) FActions.back()->SetActionList(nullptr);
}

void TCustomActionList::BeforeDestruction() {
  // The actions stay with their owner; they only leave the list.
  while (!FActions.empty()) FActions.back()->SetActionList(nullptr);
  TComponent::BeforeDestruction();
}

void TCustomActionList::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  // The old image list stops notifying this list, so freeing it later cannot reach a list that no
  // longer uses it.
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = Value;
  if (FImages) FImages->FreeNotification(this);
  Change();
}

int TCustomActionList::IndexOfAction(const TContainedAction* Action) const {
  auto Where = std::find(FActions.begin(), FActions.end(), Action);
  return Where == FActions.end() ? -1 : int(Where - FActions.begin());
}

void TCustomActionList::AddAction(TContainedAction* Action) {
  // A second add of the same action does nothing: no second entry and no OnChange.
  if (IndexOfAction(Action) >= 0) return;
  FActions.push_back(Action);
  Action->FActionList = this;
  Action->FreeNotification(this);
  Change();
}

void TCustomActionList::RemoveAction(TContainedAction* Action) {
  auto Where = std::find(FActions.begin(), FActions.end(), Action);
  if (Where == FActions.end()) return;
  FActions.erase(Where);
  Action->FActionList = nullptr;
  // While the list is destroying itself, each removal skips OnChange.
  if (!ComponentState().Contains(csDestroying)) Change();
}

bool TCustomActionList::IsShortCut(TShortCut Value) {
  if (Value == scNone) return false;
  for (TContainedAction* Contained : std::vector<TContainedAction*>(FActions)) {
    auto* Action = dynamic_cast<TCustomAction*>(Contained);
    // Only TCustomAction entries have shortcuts; other contained actions are passed over.
    if (!Action || Action->ShortCut() != Value || IndexOfAction(Action) < 0) continue;
    // The first action with that shortcut answers the key, whether or not it can run now.
    return Action->HandleShortCut();
  }
  return false;
}

void TCustomActionList::IdleUpdate() {
  // A handler may add or free actions; each action still in the list is updated once.
  const std::vector<TContainedAction*> Snapshot = FActions;
  for (TContainedAction* Action : Snapshot)
    if (IndexOfAction(Action) >= 0) Action->Update();
}

void TCustomActionList::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
  // Proc sees only the actions whose owner is Root, in list order.
  for (TContainedAction* Action : FActions)
    if (Action->Owner() == Root) Proc(Action);
}

void TCustomActionList::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FImages) {
    FImages = nullptr;
    if (!ComponentState().Contains(csDestroying)) Change();
  }
  // Any contained action being removed leaves the list, even one that never joined it, in which
  // case nothing happens.
  if (auto* Action = dynamic_cast<TContainedAction*>(AComponent)) RemoveAction(Action);
}

void TCustomActionList::Change() {
  if (OnChange) OnChange(this);
}
