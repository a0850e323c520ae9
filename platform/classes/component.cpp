/*
 * Keeps an ownership tree of named components. Constructing with an owner calls InsertComponent,
 * which checks the name against the owner's other components, appends the child and broadcasts
 * opInsert through Notification. Teardown runs once through DestroyOwnedAndDetach, from
 * BeforeDestruction or else from the destructor, with FDestroyed as the guard: it marks the
 * subtree csDestroying, tells every free-notification partner, frees owned components last-first
 * and then leaves its owner. FreeNotification and RemoveFreeNotification keep the FFreeNotifies
 * lists of both partners in step.
 */
#include "platform/classes/component.h"

#include <algorithm>

#include "platform/classes/basicaction.h"
#include "platform/rtl/sysutils.h"

KORCAM_REGISTER_CLASS(TComponent)

namespace {

// Removes only the first occurrence and does nothing when Item is absent.
void EraseFirst(std::vector<TComponent*>& List, TComponent* Item) {
  auto Where = std::find(List.begin(), List.end(), Item);
  if (Where != List.end()) List.erase(Where);
}

}  // namespace

// For example "_a1" passes, "1a" fails on its first character and "a-b" fails on '-'.
bool IsValidIdent(const std::string& Ident) {
  if (Ident.empty()) return false;
  auto IsAlpha = [](char C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || C == '_'; };
  if (!IsAlpha(Ident[0])) return false;
  return std::all_of(Ident.begin(), Ident.end(),
                     [&](char C) { return IsAlpha(C) || (C >= '0' && C <= '9'); });
}

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  // Freed with Free(), the work was done while the object was whole; a plain delete still leaves
  // no dangling references behind.
  if (!FDestroyed) DestroyOwnedAndDetach();
}

void TComponent::BeforeDestruction() {
  TPersistent::BeforeDestruction();
  DestroyOwnedAndDetach();
}

// FDestroyed is set first so the destructor does not run this again. Destroying marks the whole
// subtree before any of it is freed, and the owner is left last.
void TComponent::DestroyOwnedAndDetach() {
  FDestroyed = true;
  Destroying();
  RemoveFreeNotifications();
  DestroyComponents();
  if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::SetName(const std::string& Value) {
  if (FName == Value) return;
  // The empty name is allowed and skips the identifier check.
  if (!Value.empty() && !IsValidIdent(Value))
    throw EComponentError("'" + Value + "' is not a valid component name");
  // With no owner, ValidateRename gets nullptr and returns at once, so only the identifier check
  // applies.
  if (FOwner)
    FOwner->ValidateRename(this, FName, Value);
  else
    ValidateRename(nullptr, FName, Value);
  FName = Value;
}

void TComponent::ValidateRename(TComponent* AComponent, const std::string& CurName,
                                const std::string& NewName) {
  // A case-only rename and the empty name skip the clash check, so any number of components may
  // share the empty name.
  if (!AComponent || NewName.empty() || SameText(CurName, NewName)) return;
  TComponent* Existing = FindComponent(NewName);
  if (Existing && Existing != AComponent)
    throw EComponentError("A component named " + NewName + " already exists");
}

int TComponent::ComponentIndex() const {
  if (!FOwner) return -1;
  const auto& Siblings = FOwner->FComponents;
  auto Where = std::find(Siblings.begin(), Siblings.end(), this);
  // Returns -1 both when there is no owner and when this component is not in the owner's list.
  return Where == Siblings.end() ? -1 : static_cast<int>(Where - Siblings.begin());
}

TComponent* TComponent::FindComponent(const std::string& AName) const {
  // Unnamed components are never found. Otherwise the search is linear and returns the first
  // case-insensitive match.
  if (AName.empty()) return nullptr;
  for (TComponent* Component : FComponents)
    if (SameText(Component->FName, AName)) return Component;
  return nullptr;
}

void TComponent::SetDesigning(bool Value) {
  if (Value)
    FComponentState.Include(csDesigning);
  else
    FComponentState.Exclude(csDesigning);
  for (TComponent* Component : FComponents) Component->SetDesigning(Value);
}

void TComponent::InsertComponent(TComponent* AComponent) {
  // Inserting into the current owner again is a no-op, so it neither duplicates the entry nor
  // notifies twice.
  if (!AComponent || AComponent->FOwner == this) return;
  // The old owner is told first, through its own opRemove broadcast.
  if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
  // A name clash throws here, before the component is appended.
  ValidateRename(AComponent, "", AComponent->FName);
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
  // The child is already in FComponents, so it also hears opInsert about itself.
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->FOwner != this) return;
  // Notifying before the erase lets the child hear its own removal. The base Notification also
  // drops any free-notification link between this component and the child.
  Notification(AComponent, opRemove);
  EraseFirst(FComponents, AComponent);
  AComponent->FOwner = nullptr;
  // A published field of ours that named it must not go on pointing at it.
  for (const TFieldInfo* Field : ClassType().FieldList())
    if (Field->Get(*this) == AComponent) Field->Set(*this, nullptr);
}

// Components flagged csFreeNotification go through RemoveComponent, so the owner, their siblings
// and published fields hear of it. The others are only unlinked. FOwner is cleared before Free, so
// the child's own teardown does not call back into this list.
void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    TComponent* Instance = FComponents.back();
    if (Instance->FComponentState.Contains(csFreeNotification)) {
      RemoveComponent(Instance);
    } else {
      FComponents.pop_back();
      Instance->FOwner = nullptr;
    }
    Instance->Free();
  }
}

void TComponent::Destroying() {
  // The flag makes the call idempotent and stops the recursion at subtrees that are already
  // marked.
  if (FComponentState.Contains(csDestroying)) return;
  FComponentState.Include(csDestroying);
  for (TComponent* Component : FComponents) Component->Destroying();
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  // Siblings under the same owner record nothing here: the owner's opRemove broadcast already
  // reaches them.
  if (!FOwner || AComponent->FOwner != FOwner) {
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end()) {
      FFreeNotifies.push_back(AComponent);
      // The reverse call makes the link mutual. The find check on the other side stops the
      // recursion after one round trip.
      AComponent->FreeNotification(this);
    }
  }
  // The flag is set even for siblings, so DestroyComponents removes this component through
  // RemoveComponent and the siblings are told.
  FComponentState.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  auto Where = std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent);
  if (Where == FFreeNotifies.end()) return;
  FFreeNotifies.erase(Where);
  // On the other side this component is already erased, so that call finds nothing and returns.
  AComponent->RemoveFreeNotification(this);
}

void TComponent::RemoveFreeNotifications() {
  while (!FFreeNotifies.empty()) {
    TComponent* Other = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    // The link is erased from the partner's list directly, so the partner's Notification, which
    // calls RemoveFreeNotification, finds nothing and does not call back.
    EraseFirst(Other->FFreeNotifies, this);
    Other->Notification(this, opRemove);
  }
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  // Any opRemove also drops a free-notification link to the removed component.
  if (Operation == opRemove && AComponent) RemoveFreeNotification(AComponent);
  // Walk from the end: a component may free others (or itself) while it hears the news.
  size_t Index = FComponents.size();
  while (Index > 0) {
    --Index;
    FComponents[Index]->Notification(AComponent, Operation);
    // The index is clamped when a listener shrinks the list. Example: at index 4 of 5, if the list
    // drops to 2, Index becomes 2 and the next visit is index 1.
    if (Index > FComponents.size()) Index = FComponents.size();
  }
}

void TComponent::Loaded() {
  // Only csLoading is cleared.
  FComponentState.Exclude(csLoading);
}

bool TComponent::ExecuteAction(TBasicAction* Action) {
  // Returns false for a null action or for one that does not handle this component.
  if (!Action || !Action->HandlesTarget(this)) return false;
  Action->ExecuteTarget(this);
  return true;
}

bool TComponent::UpdateAction(TBasicAction* Action) {
  if (!Action || !Action->HandlesTarget(this)) return false;
  Action->UpdateTarget(this);
  return true;
}

void TComponent::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
  // Lists children only when asked with itself as the root. Components reporting a parent are left
  // out.
  if (Root != this) return;
  for (TComponent* Component : FComponents)
    if (!Component->HasParent()) Proc(Component);
}
