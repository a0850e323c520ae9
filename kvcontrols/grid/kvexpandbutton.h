#pragma once
// TkvExpandButton: a check box that sits in a data grid's cell and opens a child grid inside the
// row. Checked means expanded: the child grid (Grid) becomes a child of the host grid, is placed
// under the button, and the host's row grows by the child's height; when the child does not fit
// below the row, the host shows its records shifted up (the host's row offset) so that the
// expanded record sits higher. Unchecking hides the child (after collapsing every expanded button
// inside it) and gives the row its height back. A record change of the host in browse state
// collapses an open child, so a child grid never shows under the wrong record.
//
// The button's own glyphs are a plus and a minus sign in a white box; Images replaces them.
// The host grid (kvdbgrid*.cpp) opens and closes child grids from its keys and clicks through
// SetExpandState; anything else can post the registered message EXPANDBUTTONDROPDOWN to a
// button to open its child grid.

#include <memory>

#include "kvcontrols/grid/kvcheckbox.h"
#include "platform/classes/persistent.h"
#include "platform/rtl/exceptions.h"

class TCustomGrid;
class TDataSet;
class TImageList;
class TkvCustomDBGrid;
class TkvExpandButton;

// The host grid cannot scroll far enough to show the expanded record on the row it should take.
KORCAM_EXCEPTION(EkvExpandError, Exception);

// (Sender, DataSet, var AShowExpand): whether the glyph shows for the current record.
using TkvCheckVisibleButton = TEvent<TkvExpandButton*, TDataSet*, bool&>;

// The child grid's offsets from its place under the button.
class TkvExpandGridIndents : public TPersistent {
  KORCAM_CLASS(TkvExpandGridIndents, TPersistent)

 public:
  TkvExpandGridIndents() = default;
  PLAIN_PROPERTY(int32_t, X, 0)
  PLAIN_PROPERTY(int32_t, Y, 0)

 public:
  void Assign(TPersistent* Source) override;
};

class TkvExpandButton : public TkvDBCustomCheckBox {
  KORCAM_CLASS(TkvExpandButton, TkvDBCustomCheckBox)

 public:
  explicit TkvExpandButton(TComponent* AOwner);
  ~TkvExpandButton() override;

  ACCESSOR_PROPERTY(TCustomGrid*, Grid, nullptr)
  OWNED_PROPERTY(TkvExpandGridIndents, GridIndents)
  PLAIN_PROPERTY(bool, AutoShrink, true)
  PROPERTY(bool, AutoHideExpand, false)
  PROPERTY(TAlignment, ButtonAlignment, taLeftJustify)
  PROPERTY(bool, ShowAsButton, false)
  PUBLISH_PROPERTY(TkvCustomCheckBox, bool, ShowText, false)
  PUBLISH_PROPERTY(TCustomCheckBox, TCheckBoxState, State, cbUnchecked)
  PUBLISH_PROPERTY(TCustomCheckBox, bool, AllowGrayed, false)
  PUBLISH_PROPERTY(TWinControl, bool, TabStop, true)
  EVENT(TNotifyEvent, OnBeforeExpand)
  EVENT(TNotifyEvent, OnBeforeCollapse)
  EVENT(TNotifyEvent, OnAfterExpand)
  EVENT(TNotifyEvent, OnAfterCollapse)
  EVENT(TkvCheckVisibleButton, OnCheckVisibleButton)

 public:
  // The host row the expanded record should take (-1: none). The host's click handling sets it
  // just before it expands the button; every expansion resets it.
  int TargetRow() const { return FTargetRow; }
  void SetTargetRow(int Value) { FTargetRow = Value; }
  // The host row made tall for the child grid.
  int ExpandedRow() const { return FExpandedRow; }
  // The child grid's own height, taken when it first opened.
  int ChildHeight() const { return FChildHeight; }
  // The child grid is being opened or closed now.
  bool Expanding() const { return FExpanding; }
  // Raised by the host while it paints this button's picture into its current cell.
  bool PaintingCurrentCell() const { return FPaintingCurrentCell; }
  void SetPaintingCurrentCell(bool Value) { FPaintingCurrentCell = Value; }

  std::string GetCaptionText() override;
  int GetExtraIndent() override { return 2; }
  bool FillsBackground() override { return !Checked(); }
  TCheckBoxState GetDisplayState() override;
  void DataChange() override;
  TCustomImageList* GetImages() override;
  bool HideGlyph() override;
  TAlignment GetBoxAlignment() override;
  UINT GetTextFormat() override;
  // Checked -> unchecked, grayed -> checked, unchecked -> grayed (AllowGrayed) or checked; the
  // Before handlers may set the state themselves.
  void Toggle() override;
  // Runs for every change of the state: opens or closes the child grid inside the host.
  void Click() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Dispatch(TMessage& Message) override;

  virtual void DoBeforeExpand();
  virtual void DoBeforeCollapse();
  virtual void DoAfterExpand();
  virtual void DoAfterCollapse();

 protected:
  bool ShowsAsButton() const override { return FShowAsButton; }
  bool ReleaseToggles() override;

 private:
  void Expand(TkvCustomDBGrid* Host, TCustomGrid* Host0);
  void Collapse(TCustomGrid* Host);
  // The host's rows, shift and size as they were before the child opened.
  void RestoreHost(TCustomGrid* Host);
  // Makes Row the host's current row without a flicker; the button keeps its left edge.
  void ScrollToRow(TCustomGrid* Host, int Row);
  // The expand button of the grid this button's host is the child grid of (nil when none).
  TkvExpandButton* OuterButton(TCustomGrid* Host) const;

  TCustomGrid* FGrid = nullptr;
  std::unique_ptr<TImageList> FGlyphs;
  int FTargetRow = -1;
  int FExpandedRow = 0;
  int FChildHeight = 0;
  int FSavedParentHeight = 0;
  int FSavedOuterRowHeight = 0;
  bool FExpanding = false;
  bool FToggling = false;
  bool FPaintingCurrentCell = false;
  bool FFocusedAtPress = false;
};

// Opens (Expand) or closes the child grid of an expand button: nothing when its state already
// says so. In a published grid the button first becomes the current cell's control, over its cell.
void SetExpandState(TWinControl* Control, bool Expand);

// The registered message that opens an expand button's child grid.
UINT ExpandButtonDropDownMessage();
