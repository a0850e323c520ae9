#pragma once
// Actions: the program's commands (TAction), each with the caption, hint, image, check mark,
// enabled and visible state that every place showing it uses, and the handler that runs it.
// Menu items, buttons and tool-bar buttons show an action through an action link: setting their
// Action copies the action's state into them, and every later change of the action reaches them
// through the link, so all of them stay in step. A click on such a client executes the action.
//
// Executing (TCustomAction::Execute): OnUpdate first, so the state is current; nothing when the
// action is disabled; an AutoCheck action then toggles its check mark (a checked member of a
// radio group, GroupIndex above 0, stays checked); then OnExecute, or, for an action without
// one, the target the action finds among the controls (see TContainedAction). Checking a member of a radio
// group unchecks the other actions of its list with the same GroupIndex.
//
// While the program is idle, every action list runs the OnUpdate of each of its actions (see
// actionlist.h), so handlers that enable or check an action from the program's state keep the
// clients current without being called by anyone.

#include <functional>
#include <string>
#include <vector>

#include "platform/classes/basicaction.h"
#include "platform/forms/core/shortcut.h"

class TControl;
class TCustomActionList;

// An action that lives in an action list (an action manager is one): form resources write the
// actions inside their list.
class TContainedAction : public TBasicAction {
  KORCAM_CLASS(TContainedAction, TBasicAction)

 public:
  explicit TContainedAction(TComponent* AOwner);
  ~TContainedAction() override;
  void BeforeDestruction() override;

  PLAIN_PROPERTY(std::string, Category, "")

 public:
  TCustomActionList* ActionList() const { return FActionList; }
  void SetActionList(TCustomActionList* Value);
  // The position in the list (-1 outside one).
  int Index() const;

  // OnExecute (OnUpdate) when the action has one; otherwise the action looks for a target on
  // the active form: its active control first, then the form, then the form's visible controls
  // (TApplication::DispatchAction). False when nothing ran (updated).
  bool Execute() override;
  bool Update() override;

  bool HasParent() const override { return FActionList != nullptr; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;

 private:
  friend class TCustomActionList;
  TCustomActionList* FActionList = nullptr;
};

class TCustomAction : public TContainedAction {
  KORCAM_CLASS(TCustomAction, TContainedAction)

 public:
  explicit TCustomAction(TComponent* AOwner);
  ~TCustomAction() override;

  PLAIN_PROPERTY(bool, AutoCheck, false)
  PROPERTY(std::string, Caption, "")
  PROPERTY(bool, Checked, false)
  PROPERTY(bool, Enabled, true)
  PROPERTY(int32_t, GroupIndex, 0)
  PROPERTY(std::string, Hint, "")
  PROPERTY(int32_t, ImageIndex, -1)
  PROPERTY(TShortCut, ShortCut, scNone)
  PROPERTY(bool, Visible, true)

 public:
  // See the top of the file.
  bool Execute() override;
  // Runs the key's action: Execute when it is the action's shortcut; false otherwise or when
  // the action did not run (disabled).
  bool HandleShortCut();

 private:
  bool FChecking = false;  // unchecking the rest of the radio group
};

class TAction : public TCustomAction {
  KORCAM_CLASS(TAction, TCustomAction)

 public:
  explicit TAction(TComponent* AOwner) : TCustomAction(AOwner) {}
};

// The link of a control (a button, a tool-bar button): caption, hint, enabled and visible state
// follow the action, and a click executes it. A control that shows a check mark (a tool-bar
// button) overrides SetChecked in a link of its own.
class TControlActionLink : public TActionLink {
  KORCAM_CLASS(TControlActionLink, TActionLink)

 public:
  explicit TControlActionLink(TControl* AClient) : FClient(AClient) {}
  TControl* Client() const { return FClient; }

  void SetCaption(const std::string& Value) override;
  void SetEnabled(bool Value) override;
  void SetHint(const std::string& Value) override;
  void SetVisible(bool Value) override;
  void ActionFreed() override;

 protected:
  TControl* FClient;
};
