/*
 * Keeps each TBasicAction's list of TActionLink pointers in step with the links' FAction.
 * SetAction and the link destructor join and leave the list, and action teardown clears every
 * link's pointer and calls its ActionFreed. Execute and Update run the handlers with a
 * TObjectProtector. A link's Execute records the clicked client as the ActionComponent while the
 * action runs.
 */
#include "platform/classes/basicaction.h"

#include <algorithm>

#include "platform/rtl/scopeexit.h"

KORCAM_REGISTER_CLASS(TActionLink)
KORCAM_REGISTER_CLASS(TBasicAction)

// ---- TActionLink -----------------------------------------------------------------------------

TActionLink::~TActionLink() {
  // The link leaves the list, so the action never calls back a destroyed link.
  if (FAction) FAction->UnRegisterLink(this);
}

void TActionLink::SetAction(TBasicAction* Value) {
  // Setting the same action again is a no-op, so the link does not move to the end of the list.
  if (FAction == Value) return;
  if (FAction) FAction->UnRegisterLink(this);
  FAction = Value;
  if (FAction) FAction->RegisterLink(this);
}

bool TActionLink::Execute(TComponent* Target) {
  if (!FAction) return false;
  // A local is used because FAction may change while the handler runs.
  TBasicAction* Action = FAction;
  TObjectProtector Protector(Action);
  Action->SetActionComponent(Target);
  // Clears the action component when the call ends, even by an exception, but only while Protector
  // reports the action alive; the handler may destroy it.
  TScopeExit Clear([&Protector, Action] {
    if (Protector.Alive()) Action->SetActionComponent(nullptr);
  });
  return Action->Execute();
}

bool TActionLink::Update() {
  return FAction && FAction->Update();
}

// ---- TBasicAction ----------------------------------------------------------------------------

TBasicAction::TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}

// A second call after BeforeDestruction finds the list already empty.
TBasicAction::~TBasicAction() {
  // A plain delete: the clients must still forget the action.
  ReleaseLinks();
}

void TBasicAction::BeforeDestruction() {
  ReleaseLinks();
  TComponent::BeforeDestruction();
}

void TBasicAction::ReleaseLinks() {
  while (!FLinks.empty()) {
    TActionLink* Link = FLinks.back();
    FLinks.pop_back();
    // The link is popped and its FAction nulled before ActionFreed, so a link that calls SetAction
    // or UnRegisterLink from ActionFreed changes nothing here.
    Link->FAction = nullptr;
    Link->ActionFreed();
  }
}

bool TBasicAction::Execute() {
  if (!OnExecute) return false;
  TObjectProtector Protector(this);
  OnExecute(this);
  return true;
}

bool TBasicAction::Update() {
  if (!OnUpdate) return false;
  TObjectProtector Protector(this);
  OnUpdate(this);
  return true;
}

bool TBasicAction::HandlesTarget(TObject*) {
  return false;
}

void TBasicAction::SetActionComponent(TComponent* Value) {
  if (FActionComponent == Value) return;
  // The free notification moves with the value, so only the current component notifies this
  // action.
  if (FActionComponent) FActionComponent->RemoveFreeNotification(this);
  FActionComponent = Value;
  if (FActionComponent) FActionComponent->FreeNotification(this);
}

void TBasicAction::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // Clearing here keeps ActionComponent from pointing at a freed component.
  if (Operation == opRemove && AComponent == FActionComponent) FActionComponent = nullptr;
}

void TBasicAction::RegisterLink(TActionLink* Link) {
  // A link already in the list is not added twice.
  if (!IsLink(Link)) FLinks.push_back(Link);
}

void TBasicAction::UnRegisterLink(TActionLink* Link) {
  auto Where = std::find(FLinks.begin(), FLinks.end(), Link);
  if (Where != FLinks.end()) FLinks.erase(Where);
}

void TBasicAction::ForEachLink(const std::function<void(TActionLink*)>& Apply) {
  // Works on a copy, and the IsLink check skips links that an earlier Apply removed.
  const std::vector<TActionLink*> Snapshot = FLinks;
  for (TActionLink* Link : Snapshot)
    if (IsLink(Link)) Apply(Link);
}

bool TBasicAction::IsLink(const TActionLink* Link) const {
  return std::find(FLinks.begin(), FLinks.end(), Link) != FLinks.end();
}
