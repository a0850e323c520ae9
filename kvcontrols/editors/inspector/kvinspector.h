#pragma once
// TkvDataInspector: the property inspector of the data-aware library. A grid with one caption
// column and one or more data columns whose rows are the displayed items of its item tree
// (kvinspectoritems.h). The program keeps its options in two of them and reads every option
// through the item interface; the grid adds the layout (row heights, column widths), a nested
// redraw lock for batches of item changes, scrolling, painting into an off-screen bitmap, and
// the placement of one editor over the value cell of the current row.
//
// The class is split over several files: kvinspector.cpp (construction, layout, writers, redraw
// lock, scrolling), kvinspectordata.cpp (the data links and the data-set reactions),
// kvinspectorpaint.cpp (painting), kvinspectoreditor.cpp (which editor a row uses, its
// placement and the in-place editor).

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "kvcontrols/editors/common/kvpaintoptions.h"
#include "kvcontrols/editors/inspector/kvinspectoritems.h"
#include "platform/forms/graphics/bitmap.h"
#include "platform/forms/graphics/font.h"
#include "platform/forms/grids/grids.h"

class TDataSource;
class TField;
class TkvDataInspectorEdit;
class TkvInspectorComboBox;
class TkvInspectorHintWindow;
class TkvDBComboBox;
class TkvDBCustomDateTimePicker;
class TkvDBDateTimePicker;
class TImageList;
class TTimer;

KORCAM_ENUM(TkvDataInspectorOption, ovColumnResize, ovRowResize, ovTabExits, ovEnterToTab,
            ovHighlightActiveRow, ovHideVertDataLines, ovCenterCaptionVert, ovTabToVisibleOnly,
            ovShowTreeLines, ovShowCaptionHints, ovShowCellHints, ovFillNonCellArea, ovActiveRecord3DLines,
            ovAllowInsert, ovHideCaptionColumn, ovHideVertFixedLines, ovUseOwnBackgroundColors)
using TkvDataInspectorOptions = TSet<TkvDataInspectorOption>;

KORCAM_ENUM(TkvDataInspectorLineStyle, ovNoLines, ovDottedLine, ovLight3DLine, ovDark3DLine, ovButtonLine)
KORCAM_ENUM(TkvInspectorTabSetFocusStyle, itsPreserveActiveItem, itsResetActiveItem)

using TkvInspectorNotifyEvent = TEvent<TkvDataInspector*>;
using TkvInspectorCalcCustomEditEvent = TEvent<TkvDataInspector*, TkvInspectorItem*, TWinControl*, bool&>;
using TkvInspectorDrawDataCellEvent = TEvent<TkvDataInspector*, TkvInspectorItem*, bool, RECT, bool&>;
using TkvInspectorDrawICellEvent = TEvent<TkvDataInspector*, int32_t, RECT, bool&>;
using TkvInspectorDrawCaptionEvent = TEvent<TkvDataInspector*, TkvInspectorItem*, bool, RECT, RECT&, bool&>;
using TkvInspectorBeforeSelectCellEvent = TEvent<TkvDataInspector*, TkvInspectorItem*, bool&>;
using TkvInspectorAfterSelectCellEvent = TEvent<TkvDataInspector*, TkvInspectorItem*>;
using TkvInspectorCanExpandEvent = TEvent<TkvDataInspector*, TkvInspectorItem*, bool&>;
using TkvInspectorCanCollapseEvent = TEvent<TkvDataInspector*, TkvInspectorItem*, bool&>;
using TkvInspectorExpandedEvent = TEvent<TkvDataInspector*, TkvInspectorItem*>;
using TkvInspectorCollapsedEvent = TEvent<TkvDataInspector*, TkvInspectorItem*>;
using TkvInspectorPaintTextEvent = TEvent<TkvDataInspector*, TkvInspectorItem*, std::string&>;
using TkvInspectorValidationError = TEvent<TkvDataInspector*, TkvInspectorItem*, std::string&, bool&>;
using TkvInspectorFieldChangedEvent = TEvent<TkvDataInspector*, TField*>;
// (Sender, HintWindow, AField, R, var WordWrap, var MaxWidth, var MaxHeight, var DoDefault).
using TkvCreateInspectorHintWindowEvent =
    TEvent<TObject*, TkvInspectorHintWindow*, TField*, RECT, bool&, int32_t&, int32_t&, bool&>;
using TkvInspectorCreateDTPEvent = TEvent<TkvDataInspector*, TkvDBCustomDateTimePicker*>;
using TkvInspectorCreateComboEvent = TEvent<TkvDataInspector*, TkvDBComboBox*>;

class TkvDataInspector : public TCustomGrid {
  KORCAM_CLASS(TkvDataInspector, TCustomGrid)

 public:
  explicit TkvDataInspector(TComponent* AOwner);
  ~TkvDataInspector() override;
  void BeforeDestruction() override;

  // ---- published -----------------------------------------------------------------------------
  PUBLISH_PROPERTY(TCustomGrid, TBorderStyle, BorderStyle, bsSingle)
  PROPERTY(TColor, CaptionColor, clBtnFace)
  PLAIN_PROPERTY(TColor, TreeLineColor, clWhite)
  PROPERTY(int32_t, DataColumns, 1)
  OWNED_PROPERTY(TkvInspectorIndicatorRow, IndicatorRow)
  PLAIN_PROPERTY(bool, PictureMaskFromDataSet, false)
  ACCESSOR_PROPERTY(TDataSource*, DataSource, nullptr)
  OWNED_PROPERTY(TkvInspectorCollection, Items)
  PROPERTY(int32_t, DefaultRowHeight, 0)
  NODEFAULT_PROPERTY(int32_t, CaptionWidth, 100)
  NODEFAULT_PROPERTY(TkvDataInspectorOptions, Options, ovColumnResize, ovRowResize, ovEnterToTab,
                     ovHighlightActiveRow, ovCenterCaptionVert)
  // Background picture, alternating rows and the current column's colour, as the data grid has.
  OWNED_PROPERTY(TkvGridPaintOptions, PaintOptions)
  OWNED_PROPERTY(TFont, CaptionFont)
  PROPERTY(TkvDataInspectorLineStyle, LineStyleCaption, ovDark3DLine)
  PROPERTY(TkvDataInspectorLineStyle, LineStyleData, ovDark3DLine)
  PROPERTY(TColor, DottedLineColor, clBtnShadow)
  OWNED_PROPERTY(TkvInspectorButtonOptions, ButtonOptions)
  PLAIN_PROPERTY(bool, ReadOnly, false)
  PROPERTY(int32_t, CaptionIndent, 12)
  PLAIN_PROPERTY(TkvInspectorTabSetFocusStyle, SetFocusTabStyle, itsPreserveActiveItem)
  PROPERTY(TScrollStyle, ScrollBars, ssVertical)

  EVENT(TkvInspectorCalcCustomEditEvent, OnCalcCustomEdit)
  EVENT(TkvInspectorDrawDataCellEvent, OnDrawDataCell)
  EVENT(TkvInspectorDrawICellEvent, OnDrawIndicatorCell)
  EVENT(TkvInspectorDrawCaptionEvent, OnDrawCaptionCell)
  EVENT(TkvInspectorNotifyEvent, OnBeforePaint)
  EVENT(TNotifyEvent, OnTopLeftChanged)
  EVENT(TkvInspectorBeforeSelectCellEvent, OnBeforeSelectCell)
  EVENT(TkvInspectorAfterSelectCellEvent, OnAfterSelectCell)
  EVENT(TkvInspectorCanExpandEvent, OnCanExpand)
  EVENT(TkvInspectorCanCollapseEvent, OnCanCollapse)
  EVENT(TkvInspectorExpandedEvent, OnExpanded)
  EVENT(TkvInspectorCollapsedEvent, OnCollapsed)
  EVENT(TkvInspectorItemChanged, OnItemChanged)
  EVENT(TkvInspectorPaintTextEvent, OnCalcDataPaintText)
  EVENT(TkvInspectorValidationError, OnValidationErrorUsingMask)
  EVENT(TkvCreateInspectorHintWindowEvent, OnCreateHintWindow)
  EVENT(TkvInspectorCreateDTPEvent, OnCreateDateTimePicker)
  EVENT(TkvInspectorCreateComboEvent, OnCreateDefaultCombo)

 public:
  // Not published: called by FieldChanged; nothing in the program assigns it.
  TkvInspectorFieldChangedEvent OnFieldChanged;
  // Not published: hears every picture-mask check of the in-place editor (Sender = the editor).
  TkvValidateEvent OnCheckValue;

  // ---- the item tree ---------------------------------------------------------------------------
  TkvInspectorItem* FirstItem(bool VisibleOnly) const { return FItems->FirstItem(VisibleOnly); }
  bool HasVisibleItems() const { return FItems->HasVisibleItems(); }
  void WalkItems(bool DisplayedOnly, void* Data, const TkvInspectorWalkProc& Callback);
  TkvInspectorItem* FindItemByTagString(const std::string& Key) const {
    return FItems->FindItemByTagString(Key);
  }
  TkvInspectorItem* FindItemByDataField(const std::string& FieldName) const;
  // The item of a grid row (nullptr for the indicator row, outside the items, or while the grid
  // has no current row).
  virtual TkvInspectorItem* ItemAtRow(int32_t ARow);
  // The row of an item; -1 when it is not displayed.
  virtual int32_t RowOfItem(const TkvInspectorItem* Item);
  int32_t CountDisplayedRows() const;
  void CellAtPoint(int X, int Y, int32_t& ACol, int32_t& ARow);
  TkvInspectorItem* ItemAtPoint(int X, int Y);
  TkvInspectorItem* GetActiveItem() { return ItemAtRow(Row()); }
  // Expands the item's ancestors and moves to its row.
  void SetActiveItem(TkvInspectorItem* Item);
  // The user's toggle of a check-box row: writes the other value and fires the change event.
  void ToggleCheckbox(TkvInspectorItem* Item);
  virtual void ItemChanged(TkvInspectorItem* Item, const std::string& NewValue);
  virtual void FieldChanged(TField* Field);
  bool IsAutoDateTimeItem(const TkvInspectorItem* Item) const;
  bool IsAutoLookupItem(const TkvInspectorItem* Item) const;
  // A lookup combo for a bound lookup row, made the row's control.
  TWinControl* CreateLookupCombo(TkvInspectorItem* Item);

  // ---- layout ------------------------------------------------------------------------------
  // Recomputes rows and columns from the item tree (nothing while loading).
  void RebuildRows();
  // Sets RowCount from the displayed items when a recount was asked for.
  void RecountRows();
  void SetRowRecountNeeded() { FRowRecountNeeded = true; }
  bool RowRecountNeeded() const { return FRowRecountNeeded; }
  // An item is going away: an editor open for it goes too, with what was typed into it.
  void ItemDestroyed(const TkvInspectorItem* Item);
  virtual void UpdateColumnWidths();
  virtual void UpdateItemRowHeight(TkvInspectorItem* Item);
  void SetBaseFixedRows(int32_t Count);
  int32_t BaseFixedRows() const { return FBaseFixedRows; }
  RECT GetEditorRect(int32_t ACol, int32_t ARow);
  // The whole of a shown cell, also where the client's edge cuts it: the grid's CellRect ends at
  // the edge, and a caption, a check box or a tree button placed in that strip would land over
  // the row above. Empty for a cell that does not show.
  RECT WholeCellRect(int32_t ACol, int32_t ARow);
  // Right to left the columns run from the right: the cells are laid out from the left as ever
  // and mirrored on the screen. MirroredX turns a client x into a layout x and back; MirroredRect
  // a layout rectangle into the client rectangle it shows at (and back).
  int MirroredX(int X) const;
  RECT MirroredRect(const RECT& Rect) const;
  // The cells the class library's grid invalidates (the current cell, the selection, the
  // indicator row) and its in-place editor go where the cells show: mirrored right to left.
  RECT ShownRect(const RECT& Layout) const override;
  // Repaints one row (ACol -1) or one cell of it, without erasing.
  void InvalidateRow(int32_t ARow, int32_t ACol = -1);
  // The grid's own default row height (the published DefaultRowHeight may be 0).
  int32_t DefaultRowHeightOfGrid() const { return TCustomGrid::DefaultRowHeight(); }
  int32_t NaturalRowHeight() const { return FNaturalRowHeight; }
  TGridOptions GridOptions() const { return TCustomGrid::Options(); }

  // ---- redraw lock ---------------------------------------------------------------------------
  // Nested: the first Lock switches redrawing off, the last Unlock switches it back on and
  // repaints once when any level asked for it. Locks while the control is not showing do nothing.
  void LockRedraw();
  void UnlockRedraw(bool Repaint);
  int RedrawLockCount() const { return FRedrawLockCount; }

  // ---- data --------------------------------------------------------------------------------
  TkvDataInspectorDataLink* DataLink() const { return FDataLink.get(); }
  virtual bool IsDataSetActive() const;
  virtual void UpdateScrollBar();
  virtual void RecordScrolled(int Distance);
  virtual void DataSetActiveChanged(bool Active);
  virtual void DataSetChanged();
  virtual void SyncColToRecord();
  void RecordChanged(TField* Field);
  void RefreshFieldRows(TField* Field);
  void PostEditorToField();
  bool OwnSourceChange() const { return FOwnSourceChange; }
  void SetOwnSourceChange(bool Value) { FOwnSourceChange = Value; }

  // ---- editing -------------------------------------------------------------------------------
  virtual bool UsesInplaceEdit();
  virtual bool IsCheckboxRow(int32_t ARow);
  TWinControl* GetActiveEditor();
  TWinControl* ActiveEditorControl() const { return FActiveEditor; }
  // Chooses, configures and places (hidden) the editor control of the active item.
  void ActivateItemEditor();
  virtual void AttachCustomControl(TWinControl* Control, TkvInspectorItem* Item);
  virtual void MoveToCell(int32_t ACol, int32_t ARow);
  void CommitEditor();
  virtual void DoCalcCustomEdit(TkvInspectorItem* Item, TWinControl* CustomEdit, bool& AllowCustomEdit);
  virtual void DoValidationError(TkvInspectorItem* Item);
  bool CanEditModify() override;
  // As CanEditModify, for the given item instead of the active one.
  bool CanEditModifyItem(TkvInspectorItem* Item);
  bool CanEditShow() override;
  std::string GetEditText(int32_t ACol, int32_t ARow) override;
  void SetEditText(int32_t ACol, int32_t ARow, const std::string& Value) override;
  std::string GetEditMask(int32_t ACol, int32_t ARow) override;
  bool Entered() const { return FEntered; }
  void SetEntered(bool Value) { FEntered = Value; }
  const std::string& LastEditText() const { return FLastEditText; }
  void SetLastEditText(const std::string& Value) { FLastEditText = Value; }
  // The combo shared by every pick-list row; nullptr until a pick-list row was first edited.
  TkvInspectorComboBox* ComboBox() const { return FComboBox; }
  bool FocusReset() const { return FFocusReset; }
  TkvDataInspectorEdit* InspectorEdit() const;
  // The date/time picker shared by the bound date and time rows, made (and announced through
  // OnCreateDateTimePicker) on first use.
  TkvDBDateTimePicker* GetDateTimePicker();
  TkvDBDateTimePicker* DateTimePicker() const { return FDateTimePicker; }
  virtual void DoCreateDefaultCombo(TkvDBComboBox* Combo);
  virtual void DoCreateDateTimePicker(TkvDBCustomDateTimePicker* Picker);

  // ---- keyboard, mouse and focus (kvinspectorinput.cpp) --------------------------------------
  // The thread keyboard hook shared by every inspector: it takes the navigation keys away from an
  // editor control placed in an inspector and posts them to the inspector. It is installed while
  // at least one inspector is entered, and acts only while the keyboard focus really lies in an
  // inspector (or the editor it hosts).
  static LRESULT InspectorKeyboardHook(int Code, WPARAM Key, LPARAM KeyFlags);
  static bool KeyboardHookInstalled();
  // The screen's active control or its first ancestor that is an inspector; nullptr when none.
  static TkvDataInspector* FindFocusedInspector();
  // The user's collapse and expand: OnCanCollapse (OnCanExpand) may refuse; OnCollapsed
  // (OnExpanded) follows unless the inspector is loading.
  virtual void CollapseItem(TkvInspectorItem* Item);
  virtual void ExpandItem(TkvInspectorItem* Item);
  // Takes the focus when it can; False when the focus did not arrive (a handler refused it).
  virtual bool TrySetFocus();
  bool IsFocusedOrChildFocused();
  // Gives the visible editor control of the current row the focus.
  void FocusEditorControl();
  // F2 toggles it while the focus is in the inspector: the arrow and page keys then stay in the
  // editor control. Every change of the current cell clears it.
  bool EditMode() const { return FEditMode; }
  // The inspector's own key handling (the grid's is not used); the hook posts keys here.
  void KeyDown(WORD& Key, TShiftState Shift) override;

  // ---- cell hints (kvinspectorhint.cpp) ----------------------------------------------------
  // The mouse-move entry: shows the whole text of the caption or value cell under the client
  // point when it is clipped (ovShowCaptionHints, ovShowCellHints). The mouse handling calls it
  // after its own work on every move; a move within the hinted cell changes nothing.
  virtual void ShowCellHint(TShiftState Shift, int X, int Y);
  virtual TkvInspectorHintWindow* CreateHintWindow();
  virtual void DoCreateHintWindow(TkvInspectorHintWindow* HintWindow, TField* Field, const RECT& R,
                                  bool& WordWrap, int32_t& MaxWidth, int32_t& MaxHeight, bool& DoDefault);
  // Takes the hint away (scrolling, another cell, a click, the timer).
  virtual void CancelHint();
  void HintTimerTick(TObject* Sender);
  TkvInspectorHintWindow* HintWindow() const { return FHintWindow; }
  TTimer* HintTimer() const { return FHintTimer; }
  // True while the hint window is being freed.
  bool HintCancelling() const { return FHintCancelling; }
  // The indicator glyphs: 0 browse, 1 edit, 2 insert.
  TImageList* IndicatorImages() const { return FIndicatorImages.get(); }

  // ---- painting ------------------------------------------------------------------------------
  virtual TCanvas* GetPaintCanvas();
  void PaintControlImage(TWinControl* Control, const RECT& Rect, TkvInspectorItem* Item);
  virtual void GetTreeButtonCenter(const RECT& Rect, TkvInspectorItem* Item, POINT& Point);
  virtual void GetCheckboxRect(const RECT& CellRect, RECT& Rect);
  TBitmap* PaintBitmap() const { return FPaintBitmap.get(); }

  // ---- the rest ------------------------------------------------------------------------------
  virtual void SetAttachedWindow(TObject* Window);
  TObject* AttachedWindow() const { return FAttachedWindow.get(); }
  // An item caption changed while a window is attached: it shows the captions too.
  void AttachedWindowChanged();
  // The indicator row's colour changed: the fixed-row colour follows and the row repaints.
  void IndicatorColorChanged();

  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Dispatch(TMessage& Message) override;
  // An action looking for a target: the inspector itself first, then its link's data source.
  bool ExecuteAction(TBasicAction* Action) override;
  bool UpdateAction(TBasicAction* Action) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  // Painting (kvinspectorpaint.cpp).
  void Paint() override;
  void DrawCell(int32_t ACol, int32_t ARow, const RECT& ARect, TGridDrawState AState) override;
  void DrawAllCells(const TGridDrawInfo& DrawInfo);
  virtual void DrawIndicatorCell(int32_t ACol, const RECT& Rect);
  virtual void PaintCaptionBackground(const RECT& Rect, int32_t ARow);
  virtual void PaintAlternatingBackground(const RECT& Rect);
  virtual void DrawTreeLines(TkvInspectorItem* Item);
  virtual void DoDrawDataCell(TkvInspectorItem* Item, bool ASelected, const RECT& ACellRect,
                              bool& DefaultDrawing);
  virtual void DoDrawCaptionCell(TkvInspectorItem* Item, bool ASelected, const RECT& ACellRect,
                                 RECT& ACaptionRect, bool& DefaultTextDrawing);
  virtual void DoCalcDataPaintText(TkvInspectorItem* Item, std::string& PaintText);
  // A plain value cell of a pick-list row paints the display part of its stored value in place of
  // Text (the data link's active record is the cell's).
  void PickListDisplayText(TkvInspectorItem* Item, std::string& Text);
  // Turns a value cell's text into the text its plain-text drawing paints: the paint-text
  // handler's, then a pick-list row's display part (the hints show what the cell paints).
  void PaintedValueText(TkvInspectorItem* Item, std::string& Text);

  // Grid hooks.
  bool SelectCell(int32_t ACol, int32_t ARow) override;
  void TopLeftChanged() override;
  void RowHeightsChanged() override;
  TInplaceEdit* CreateEditor() override;
  virtual TkvInspectorComboBox* CreateComboBox();
  virtual TkvDBDateTimePicker* CreateDateTimePicker();
  bool DoMouseWheelDown(TShiftState Shift, POINT MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, POINT MousePos) override;

  // Message handlers.
  void WMMouseWheel(TMessage& Message);
  void WMSize(TMessage& Message);
  void WMVScroll(TMessage& Message);
  void WMHScroll(TMessage& Message);
  void WMSetCursor(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);
  void WMPaint(TMessage& Message);
  void CMGetDataLink(TMessage& Message);
  void WMSetFocus(TMessage& Message);

  // Mouse and focus (kvinspectorinput.cpp).
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void CalcSizingState(int X, int Y, TGridState& State, int32_t& Index, int32_t& SizingPos,
                       int32_t& SizingOfs, TGridDrawInfo& FixedInfo) override;
  // The dotted XOR line of a border drag (drawing it again erases it).
  void DrawSizingLine();
  // Right to left, the paint canvas takes the cells' layout mirrored, as the screen shows it; Off
  // gives the canvas its own mapping back.
  void MirrorPaintCanvas(bool On);
  void DoExit() override;
  void Click() override;
  void CMEnter(TMessage& Message);
  void CMExit(TMessage& Message);
  void WMChar(TMessage& Message);

 private:
  friend class TkvDataInspectorDataLink;
  friend class TkvInspectorFieldDataLink;
  friend class TkvDataInspectorEdit;
  friend class TkvInspectorComboBox;

  void CaptionFontChanged(TObject* Sender);
  // The shared combo, made on first use and filled from the item's pick list.
  TkvInspectorComboBox* PreparedComboBox(TkvInspectorItem* Item);
  // The open pick-list combo shows its row's value again when the program changed it.
  void SyncComboWithItem();
  void ApplyGridOptions(TkvDataInspectorOptions Value);
  void PaintRowLines(int32_t ARow, int32_t Y);
  void PaintVerticalLines();
  void PaintFrames();
  void DrawTreeButton(TkvInspectorItem* Item, const RECT& Rect);
  // Answers the part of the client area it copied (empty when nothing went to the screen).
  RECT CopyToScreen();
  // The grid row under the point of a click on a record's column, remembered by the mouse
  // handling; -1 when none.
  int32_t RememberedClickRow() const { return FClickRow; }
  void HideActiveEditor();
  // The row's editor control whose drop-down list is open, or nullptr.
  TWinControl* OpenDropDownEditor() const;
  // What leaving the row does with the editor control's value: the item takes it when the user
  // changed it (and hears of it then) or when it differs from what the control was placed with.
  void CommitEditorControl(TkvInspectorItem* Item, TWinControl* Control);
  // The editor control, given the focus to leave, kept it: its field refused the value the
  // control posted on its way out, and the control has reported that.
  bool EditorControlKeptRefusal() const;
  // The active editor control shows its field's value again and forgets what was typed, as
  // Escape makes it do.
  void GiveUpEditorValue();
  // The editor control's value as it now stands is the item's: leaving the row untouched after
  // the program or a committed choice set it writes nothing back.
  void EditorValueSettled();
  // Called before the table takes the focus from the editor control and gives it back: a change
  // the control reports stays pending across its next entry.
  void KeepEditorChange();
  // The item the open editor's text goes into: the one the editor control or the in-place editor
  // was placed for, wherever its row is now; without either, the active item.
  TkvInspectorItem* EditorItem();
  // The item the in-place editor was placed for; nullptr while it is not placed on a cell.
  TkvInspectorItem* InplaceItem() const;
  // After the rows were laid out again: the current row and the editor go back to the editor's
  // item, or the editor is committed into its item and let go when the item is no longer shown.
  // Answers the field's refusal of the text typed into a row no longer shown, for the caller to
  // report once the rows stand; the editor is let go all the same.
  std::exception_ptr FollowEditorItem();
  // The in-place editor goes without its text reaching any row (its item is gone or has what was
  // typed already), and without the focus handling placing it again.
  void DropInplaceEditor();
  void ShowInplaceEditorReset();
  // The keyboard hook's bookkeeping: an inspector counts from its entry to its exit or end.
  void RegisterEntered();
  void UnregisterEntered();
  // The caption width a column drag gives at the current sizing position.
  int32_t DraggedCaptionWidth();

  std::unique_ptr<TkvDataInspectorDataLink> FDataLink;
  std::unique_ptr<TBitmap> FPaintBitmap;
  std::unique_ptr<TObject> FAttachedWindow;

  int FRedrawLockCount = 0;
  bool FRedrawPending = false;
  int32_t FNaturalRowHeight = 0;
  int32_t FLastGridRowHeight = 0;
  int32_t FBaseFixedRows = 0;
  bool FRowRecountNeeded = false;
  bool FOwnSourceChange = false;
  bool FEntered = false;
  bool FThumbTracking = false;
  bool FWheelToDropDown = false;  // the wheel was handed to an editor's open drop-down
  bool FBitmapPainting = false;
  // The paint canvas's coordinates run from the right (a right-to-left table) while it paints,
  // and the mapping it had before.
  bool FPaintMirrored = false;
  struct TMirrorSaved {
    int MapMode = 0;  // taken when the mirroring starts
    POINT WindowOrg{};
    SIZE WindowExt{1, 1};
    SIZE ViewportExt{1, 1};
  } FMirrorSaved;
  bool FDesigning = false;
  bool FFocusReset = false;
  bool FEditorHide = false;
  bool FEditMode = false;
  bool FClickPending = false;
  int32_t FClickRow = -1;
  // What was under the pointer when a press arrived, taken before the press cancels an open
  // drop-down list (which commits its row, and the change may show or hide rows).
  struct TPressedCell {
    TkvInspectorItem* Item = nullptr;
    bool OnCheckbox = false;
  };
  TPressedCell PressedCellAt(int X, int Y);
  std::optional<TPressedCell> FPress;
  // The item a click moves to while MouseDown moves there (see MoveToCell).
  TkvInspectorItem* FFollowItem = nullptr;
  RECT FLaidOutSize{0, 0, 0, 0};
  RECT FUpdateRect{0, 0, 0, 0};
  bool FHasUpdateRect = false;
  TColor FPaintCopyTextColor = clNone;
  TkvInspectorItem* FLastPaintedActive = nullptr;
  bool FPaintedOnce = false;

  // The editor placed over the value cell, the cell it was placed for and the item whose value
  // it holds: rows may come or go while it is open, and what was typed belongs to the item.
  TWinControl* FActiveEditor = nullptr;
  int32_t FEditorCol = -1;
  int32_t FEditorRow = -1;
  TkvInspectorItem* FEditorItem = nullptr;
  // The value text the editor control showed when it was placed for its item. Leaving the row
  // writes the control's value back only when the user changed it or it differs from this: a
  // map list shows nothing for a value without an entry, and that empty text is no choice.
  std::string FEditorPlacedText;
  // A change of the user's in the editor control that is not committed yet. The control forgets
  // its change when it is entered again (the table takes the focus from it and gives it back as
  // it places it anew or scrolls), so the table keeps it until the row is left.
  bool FEditorPending = false;
  // The same for the grid's in-place editor, whose cell the grid keeps as a row number.
  TkvInspectorItem* FInplaceItem = nullptr;
  // Set while RebuildRows lays out the rows: the in-place editor is not placed again meanwhile,
  // as the rows under it are not yet where they will be.
  bool FLayingOutRows = false;
  std::string FLastEditText;
  TkvInspectorComboBox* FComboBox = nullptr;       // owned as a component
  TkvDBDateTimePicker* FDateTimePicker = nullptr;  // owned as a component
  std::unique_ptr<TImageList> FIndicatorImages;

  // The cell hint: window and timer are owned as components while they exist; the hint cell is
  // -1, -1 when no cell is hinted.
  TkvInspectorHintWindow* FHintWindow = nullptr;
  TTimer* FHintTimer = nullptr;
  int32_t FHintCol = -1;
  int32_t FHintRow = -1;
  int FHintTicks = 0;
  bool FHintCancelling = false;
};
