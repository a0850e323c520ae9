#pragma once
// The core of an action: a command object with OnExecute and OnUpdate handlers, and the links of
// the clients (menu items, buttons, tool-bar buttons) that show it. The visible state (caption,
// check mark, enabled ...) and the lists actions live in are added by the forms layer
// (platform/forms/actions/actions.h); this part sits below the data-set layer too, because a data link
// is one of the places an action may find the object it works on.
//
// Target actions: an action without a handler of its own works on a target it finds: it says
// which objects it can work on (HandlesTarget) and what it does to one (ExecuteTarget) or how
// it shows its state for one (UpdateTarget). A component offers itself through ExecuteAction and
// UpdateAction (component.h); controls with a data link offer their link's data source next.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/classes/component.h"
#include "platform/classes/events.h"

class TBasicAction;

// A key and the modifiers held with it in one 16-bit value (see platform/forms/core/shortcut.h).
using TShortCut = uint16_t;

// One client's connection to its action. The action calls the setters with a new value before
// it stores it; a link passes the value on only while its client still shows the action's old
// value, so a client that was given a caption (or hint ...) of its own keeps it.
class TActionLink : public TObject {
  KORCAM_CLASS(TActionLink, TObject)

 public:
  TActionLink() = default;
  // Leaves the action's list of links.
  ~TActionLink() override;

  TBasicAction* Action() const { return FAction; }
  // Joins Value's links (leaving the old action's).
  void SetAction(TBasicAction* Value);
  // Executes the action for the client that was clicked; false when it did not run.
  bool Execute(TComponent* Target = nullptr);
  bool Update();

  virtual void SetCaption(const std::string& Value) {}
  virtual void SetChecked(bool Value) {}
  virtual void SetEnabled(bool Value) {}
  virtual void SetHint(const std::string& Value) {}
  virtual void SetImageIndex(int32_t Value) {}
  virtual void SetShortCut(TShortCut Value) {}
  virtual void SetVisible(bool Value) {}
  // The action is going away: the client forgets it.
  virtual void ActionFreed() {}

 private:
  friend class TBasicAction;
  TBasicAction* FAction = nullptr;
};

class TBasicAction : public TComponent {
  KORCAM_CLASS(TBasicAction, TComponent)

 public:
  explicit TBasicAction(TComponent* AOwner);
  ~TBasicAction() override;
  void BeforeDestruction() override;

  EVENT(TNotifyEvent, OnExecute)
  EVENT(TNotifyEvent, OnUpdate)

 public:
  // Runs OnExecute; false when there is none.
  virtual bool Execute();
  // Runs OnUpdate; false when there is none.
  virtual bool Update();

  // Whether the action can work on Target (a control, a data source ...); none here.
  virtual bool HandlesTarget(TObject* Target);
  // Does the action's work on a target it handles.
  virtual void ExecuteTarget(TObject* Target) {}
  // Sets the action's state (enabled, checked) from a target it handles.
  virtual void UpdateTarget(TObject* Target) {}

  // The client that was clicked last (nullptr when the program executed the action itself).
  TComponent* ActionComponent() const { return FActionComponent; }
  void SetActionComponent(TComponent* Value);

  int LinkCount() const { return int(FLinks.size()); }
  TActionLink* Links(int Index) const { return FLinks.at(size_t(Index)); }
  void Notification(TComponent* AComponent, TOperation Operation) override;

 protected:
  friend class TActionLink;
  void RegisterLink(TActionLink* Link);
  void UnRegisterLink(TActionLink* Link);
  // Calls Apply on every link; a link may leave while it hears the news.
  void ForEachLink(const std::function<void(TActionLink*)>& Apply);
  bool IsLink(const TActionLink* Link) const;

 private:
  void ReleaseLinks();

  std::vector<TActionLink*> FLinks;
  TComponent* FActionComponent = nullptr;
};
