#pragma once
// TkvMemoDialog: a component that edits a memo in a modal window (TkvMemoDlg): the value of a
// field reached through DataSource and DataField, or its own Lines when no field is set. Execute
// answers whether the user confirmed; only then is the text written back (into the field, whose
// data set enters edit mode but is not posted, or into Lines). With mViewOnly the text is only
// shown. The grid opens one for its memo cells.
//
// DlgLeft and DlgTop place the window: both 0 keeps it centred on the screen and takes only
// DlgWidth and DlgHeight; either above 0 takes all four; a negative one keeps the window's own
// size, centred.

#include <memory>
#include <string>

#include "kvcontrols/grid/kvdbgridtypes.h"
#include "platform/classes/component.h"
#include "platform/forms/graphics/font.h"
#include "platform/rtl/stringlist.h"

class TDataSource;
class TFieldDataLink;
class TMemo;
class TkvMemoDlg;

// (Dialog): after the window is first shown, and after it closed.
using TkvOnInitMemoDlgEvent = TEvent<TkvMemoDlg*>;
// (Dialog, Memo): a user button was clicked; the window stays open.
using TkvMemoUserButtonEvent = TEvent<TkvMemoDlg*, TMemo*>;

class TkvMemoDialog : public TComponent {
  KORCAM_CLASS(TkvMemoDialog, TComponent)

 public:
  explicit TkvMemoDialog(TComponent* AOwner);
  ~TkvMemoDialog() override;

  ACCESSOR_PROPERTY(TDataSource*, DataSource, nullptr)
  ACCESSOR_PROPERTY(std::string, DataField, "")
  OWNED_PROPERTY(TFont, Font)
  PLAIN_PROPERTY(TkvMemoAttributes, MemoAttributes, mSizeable, mWordWrap)
  PLAIN_PROPERTY(std::string, Caption, "")
  ACCESSOR_PROPERTY(TStrings*, Lines)
  PLAIN_PROPERTY(int32_t, DlgLeft, 0)
  PLAIN_PROPERTY(int32_t, DlgTop, 0)
  PLAIN_PROPERTY(int32_t, DlgWidth, 561)
  PLAIN_PROPERTY(int32_t, DlgHeight, 396)
  PLAIN_PROPERTY(std::string, UserButton1Caption, "")
  PLAIN_PROPERTY(std::string, UserButton2Caption, "")
  EVENT(TkvOnInitMemoDlgEvent, OnInitDialog)
  EVENT(TkvOnInitMemoDlgEvent, OnCloseDialog)
  EVENT(TkvMemoUserButtonEvent, OnUserButton1Click)
  EVENT(TkvMemoUserButtonEvent, OnUserButton2Click)

 public:
  virtual void DoInitDialog(TkvMemoDlg* Dialog);
  virtual void DoCloseDialog(TkvMemoDlg* Dialog);
  // Runs the window over the screen's active form; True when the user confirmed.
  virtual bool Execute();

  // The window while it is shown (null otherwise).
  TkvMemoDlg* MemoDlg() const { return FMemoDlg; }
  void SetMemoDlg(TkvMemoDlg* Value) { FMemoDlg = Value; }
  TFieldDataLink* DataLink() const { return FDataLink.get(); }

  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  std::unique_ptr<TFieldDataLink> FDataLink;
  std::unique_ptr<TStringList> FLines;
  TkvMemoDlg* FMemoDlg = nullptr;
};
