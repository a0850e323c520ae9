#pragma once
// TkvCustomDBGrid: the engine of the library's data grids. A class-library grid that shows the
// records of a data set through its own data link: one row per record buffer of the link, one
// column per shown field, an optional title row and indicator column. The published grid and the
// lookup list derive from it.
//
// The class is one object split by concern:
// - kvcustomdbgrid.cpp: construction, the shared image lists, properties, field and column access,
//   horizontal scrolling and the footer geometry;
// - kvdbgridlayout.cpp: the layout run (columns from the fields or from the Selected list, widths,
//   tab stops, proportional widths, row heights, the column cache);
// - kvdbgridrecords.cpp: the record flow (the data link's notices, the row count, the current row,
//   scrolling by records, the vertical scroll bar, row and footer notices, posting and discarding
//   an edit);
// - kvdbgridcells.cpp: painting one cell (titles, indicator, data and control-type cells) and the
//   grid's text drawer;
// - kvdbgridframe.cpp: painting around the cells (the two paint modes, the paint order, lines,
//   padding, footer, right-to-left mapping, the cell and title rectangles).
//
// The overridable operations come in a fixed order (descendants and other grids rely on it); their
// defaults are here, each with what it does in the engine.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kvcontrols/editors/common/kvpaintoptions.h"
#include "kvcontrols/editors/edits/kvedit.h"
#include "kvcontrols/grid/kvdbgridcolumn.h"
#include "kvcontrols/grid/kvdbgriddatalink.h"
#include "kvcontrols/grid/kvdbgridtypes.h"
#include "kvcontrols/grid/kvgridlinecolors.h"
#include "platform/db/dbtypes.h"
#include "platform/forms/graphics/bitmap.h"
#include "platform/forms/graphics/font.h"
#include "platform/forms/graphics/imagelist.h"
#include "platform/forms/grids/grids.h"
#include "platform/rtl/stringlist.h"

class TDataSet;
class TDataSource;
class TField;
class TkvExpandButton;
class TkvIButton;
class TkvGridHintWindow;

class TkvCustomDBGrid : public TCustomGrid {
  KORCAM_CLASS(TkvCustomDBGrid, TCustomGrid)

 public:
  explicit TkvCustomDBGrid(TComponent* AOwner);
  ~TkvCustomDBGrid() override;
  void BeforeDestruction() override;

  // ---- properties (TkvDBGrid publishes them) ---------------------------------------------------
  ACCESSOR_PROPERTY(TDataSource*, DataSource, nullptr)
  // Copies the lines.
  ACCESSOR_PROPERTY(TStrings*, Selected, nullptr)
  PROPERTY(bool, UseTFields, true)
  ACCESSOR_PROPERTY(TStrings*, ControlType, nullptr)
  PLAIN_PROPERTY(bool, ControlInfoInDataset, true)
  ACCESSOR_PROPERTY(TStrings*, PictureMasks, nullptr)
  PLAIN_PROPERTY(bool, PictureMaskFromDataSet, true)
  PROPERTY(TkvDBGridOptions, Options, dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines,
           dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit, dgWordWrap)
  PLAIN_PROPERTY(TkvDBGridKeyOptions, KeyOptions, dgAllowDelete, dgAllowInsert)
  PLAIN_PROPERTY(TkvEditControlOptions, EditControlOptions, ecoSearchOwnerForm)
  PLAIN_PROPERTY(TkvMultiSelectOptions, MultiSelectOptions)
  PLAIN_PROPERTY(bool, ReadOnly, false)
  PLAIN_PROPERTY(bool, EditCalculated, false)
  // The engine's own cell painting runs (the class library grid's default drawing is always off).
  PROPERTY(bool, DefaultDrawing, true)
  OWNED_PROPERTY(TFont, TitleFont)
  PROPERTY(TColor, TitleColor, clBtnFace)
  PROPERTY(TColor, FooterColor, clBtnFace)
  PROPERTY(TColor, FooterCellColor, clBtnFace)
  // 0: the text height of "W" plus 6; a negative value is stored as 0.
  PROPERTY(int32_t, FooterHeight, 0)
  PROPERTY(TAlignment, TitleAlignment, taLeftJustify)
  PROPERTY(int32_t, TitleLines, 1)
  PROPERTY(bool, TitleButtons, false)
  // Data row height in percent of the text height; 0 or less is stored as 100.
  PROPERTY(int32_t, RowHeightPercent, 100)
  PROPERTY(bool, ShowHorzScrollBar, true)
  PROPERTY(bool, ShowVertScrollBar, true)
  PROPERTY(TkvGridLineStyle, LineStyle, glsDynamic)
  OWNED_PROPERTY(TkvGridLineColors, LineColors)
  PROPERTY(bool, HideAllLines, false)
  PROPERTY(TIndicatorColorType, IndicatorColor, icBlack)
  PROPERTY(TColor, IndicatorIconColor, clBlack)
  ACCESSOR_PROPERTY(TkvIButton*, IndicatorButton, nullptr)
  PLAIN_PROPERTY(int32_t, DragVertOffset, 15)
  PROPERTY(TkvPadColumnStyle, PadColumnStyle, pcsPadHeaderAndData)
  OWNED_PROPERTY(TkvGridPaintOptions, PaintOptions)
  ACCESSOR_PROPERTY(TImageList*, ImageList, nullptr)
  ACCESSOR_PROPERTY(TImageList*, TitleImageList, nullptr)

  EVENT(TNotifyEvent, OnBeforePaint)
  EVENT(TNotifyEvent, OnColEnter)
  EVENT(TNotifyEvent, OnColExit)
  EVENT(TkvDrawDataCellEvent, OnDrawDataCell)
  EVENT(TkvCalcCellColorsEvent, OnCalcCellColors)
  EVENT(TkvCalcTitleAttributesEvent, OnCalcTitleAttributes)
  EVENT(TkvDrawTitleCellEvent, OnDrawTitleCell)
  EVENT(TkvDrawGroupHeaderCellEvent, OnDrawGroupHeaderCell)
  EVENT(TkvCalcTitleImageEvent, OnCalcTitleImage)
  EVENT(TkvValidateEvent, OnCheckValue)
  EVENT(TNotifyEvent, OnTopRowChanged)
  EVENT(TNotifyEvent, OnRowChanged)
  EVENT(TNotifyEvent, OnCellChanged)
  EVENT(TkvLeftColChangedEvent, OnLeftColChanged)
  EVENT(TkvDrawFooterCellEvent, OnDrawFooterCell)
  EVENT(TkvFieldChangedEvent, OnFieldChanged)
  EVENT(TNotifyEvent, OnUpdateFooter)
  EVENT(TkvTitleButtonClickEvent, OnTitleButtonClick)
  EVENT(TkvDBGridURLOpenEvent, OnURLOpen)
  EVENT(TkvColWidthChangedEvent, OnColWidthChanged)
  EVENT(TkvColumnMovedEvent, OnColumnMoved)
  EVENT(TkvCreateHintWindowEvent, OnCreateHintWindow)

 public:
  // ---- fields and columns (all tolerate an inactive link) --------------------------------------
  TkvGridDataLink* DataLink() const { return FDataLink.get(); }
  int FieldCount() const { return FDataLink->FieldCount(); }
  // The mapped field of data column Index; nil at or past the count.
  TField* Fields(int Index) const;
  // As Fields, and nil for a negative index or an inactive link.
  TField* FieldOfDataColumn(int Index) const;
  int DataColumnOf(int ACol) const;
  int DataRowOf(int ARow) const;
  // A data source with a data set, a data column inside the map and a data row not negative.
  bool IsDataCell(int ACol, int ARow) const;
  int SelectedIndex() const { return Col() - FIndicatorOffset; }
  TField* SelectedField() const;
  void SetSelectedField(TField* Value);
  // The column of the Index-th mapped field (or, while none is mapped, of the Index-th Selected
  // entry); the placeholder past the end.
  TkvColumn* ColumnOfDataCol(int Index) const;
  // The first column whose field name equals FieldName (a-z folded); else the placeholder.
  TkvColumn* FindColumn(const std::string& FieldName) const;
  int ColumnCount() const { return int(FColumns.size()); }
  TkvColumn* PlaceholderColumn() const { return FPlaceholderColumn.get(); }
  bool IsDataSetOpen() const;
  void RestoreRowHeightPercent();
  // The last positive RowHeightPercent written (RestoreRowHeightPercent goes back to it).
  int BaseRowHeightPercent() const { return FBaseRowHeightPercent; }
  int TitleOffset() const { return FTitleOffset; }
  int IndicatorOffset() const { return FIndicatorOffset; }
  int IndicatorWidth() const { return FIndicatorWidth; }
  void SetIndicatorWidth(int Value);
  // The grid's copy of the text being edited.
  const std::string& EditText() const { return FEditText; }
  void SetEditText(const std::string& Value) { FEditText = Value; }
  // Whether the grid takes the focus when a field asks for its control (a drop-down never does).
  void SetAcquireFocus(bool Value) { FAcquireFocus = Value; }
  // While set (by an embedded control at work), a data-set change keeps the cell controls shown.
  bool KeepCellControls() const { return FKeepCellControls; }
  void SetKeepCellControls(bool Value) { FKeepCellControls = Value; }
  // The record shift of the first data row (non-zero only while an expand button shows a child
  // grid); an odd change flips the alternating-row parity.
  int RowOffset() const { return FRowOffset; }
  void SetRowOffset(int Value);
  bool AlternatingParity() const { return FAlternatingParity; }
  // A data row that shows the alternating colour: its parity differs from the grid's flag and an
  // alternating colour is set.
  bool IsAlternatingRow(int DataRow) const;
  // The column cache item of a grid column; nil outside the cache.
  TkvCacheColInfoItem* ColumnCache(int ACol) const;
  // The layout check of the column list: empty while the Selected and ControlType lists can be
  // used as written; otherwise why not (the grid then shows the data set's fields, or plain text
  // for the ControlType entries).
  const std::string& SelectedProblem() const { return FSelectedProblem; }
  const std::string& ControlTypeProblem() const { return FControlTypeProblem; }
  // Columns follow the data set's fields: UseTFields, or a column list that failed its check.
  bool ColumnsFromFields() const { return FUseTFields || !FSelectedProblem.empty(); }
  // The widths remembered for proportional sizing (empty until the first proportional run).
  const std::vector<int16_t>& OrigColWidths() const { return FOrigColWidths; }
  void FreeOrigColWidths() { FOrigColWidths.clear(); }
  // The column being sized by the user (-1 when none) and its width before the drag.
  void SetSizingColumn(int ACol, int WidthBefore) {
    FSizingColumn = ACol;
    FSizingWidthBefore = WidthBefore;
  }

  // ---- the redraw lock and child grids (kvdbgridchild.cpp) --------------------------------------
  // Batches of changes repaint once: the first level turns the window's redrawing off, the last
  // turns it on again and repaints when asked. Both do nothing unless the window shows.
  void BeginRedrawLock();
  void EndRedrawLock(bool Repaint);
  int RedrawLockCount() const { return FRedrawLockCount; }
  // The control laid over the current cell (nil when none).
  TWinControl* CellControl() const { return FCellControl; }
  // The current cell's control when it is an expand button.
  TkvExpandButton* CurrentExpandButton() const;
  // The current cell's expand button shows its child grid.
  bool IsChildGridShown() const;
  // ... and that child grid (or a window inside it) has the focus.
  bool ChildGridHasFocus() const;
  // Closes the child grid of the current cell's expand button, when it is open and not opening.
  void CloseChildGrid();
  // A child grid shrinks to its rows (never grows).
  void FitHeightToRows();

  // ---- footer geometry ------------------------------------------------------------------------
  // The client rectangle less the footer band.
  RECT ClientRect() const override;
  // The band's height in the reported client rectangle (0 without dgShowFooter).
  int FooterReservedHeight() const;
  // The band painting uses (0 without dgShowFooter).
  int FooterBandHeight() const;
  void InvalidateFooter();

  // ---- right to left ---------------------------------------------------------------------------
  // A right-to-left grid lays its cells out from the left as ever (CellRect and the other
  // rectangles) and shows them mirrored. MouseCoord takes a client point where the cells show;
  // MirroredX turns a client x into the layout's x and back, MirroredRect a layout rectangle into
  // the client rectangle it shows at (and back).
  TGridCoord MouseCoord(int X, int Y);
  int MirroredX(int X) const;
  RECT MirroredRect(const RECT& Rect) const;
  // The cells the class library invalidates are repainted where they show.
  RECT ShownRect(const RECT& Layout) const override { return MirroredRect(Layout); }

  // ---- painting services -----------------------------------------------------------------------
  TCanvas* GetDrawCanvas();
  TBitmap* PaintBitmap() const { return FPaintBitmap.get(); }
  // The rectangle being repainted, from the window's update region at each WM_PAINT.
  const RECT& UpdateRect() const { return FUpdateRect; }
  void DrawCellRowLine(RECT Rect, int ACol, TGridDrawState State, int ARow);
  void SetCanvasRightToLeft(bool On);
  // Whether an embedded control is placed one pixel inside its cell: never.
  bool InsetCellControl(TWinControl*) const { return false; }
  int ColumnWidth(int Index) const { return ColWidths(Index); }
  // The data-cell text painter of the whole library's grids: the background (unless Options has
  // 16), then Text aligned in Rect less the margins. Options: 1 show "&" prefixes, 2 one line cut
  // with "...", 4 word wrap, 16 no fill.
  static void kvDrawGridText(TCanvas* Canvas, const RECT& Rect, int LeftMargin, uint32_t Options,
                             TAlignment Alignment, const std::string& Text, int TopMargin);
  // The same with the one-line test already answered (OneLineHigh 0 or 1; -1 measures).
  static void kvDrawGridTextKnown(TCanvas* Canvas, const RECT& Rect, int LeftMargin, uint32_t Options,
                                  TAlignment Alignment, const std::string& Text, int TopMargin,
                                  int OneLineHigh);

  // ---- the record flow (kvdbgridrecords.cpp) ---------------------------------------------------
  void UpdateRowCount();
  void SyncCurrentRow();
  virtual void UpdateScrollBar();
  void RefreshFieldCells(TField* Field);
  void PostEditText();
  bool AcquireFocusForField();
  // The data link's notices (the link calls them).
  void LinkEditingChanged();
  void LinkFocusControl(TField*& Field);
  void LinkRecordChanged(TField* Field);
  void LinkUpdateData();
  // The fields' layout changed: the typed text is written, then the columns are laid out anew.
  void LinkLayoutChanged();
  // The five-position bar's meaning of a dropped thumb: 0 first, 1 page up, 3 page down, 4 last.
  void ScrollToFivePosition(int Position);

  // ---- editing and the keyboard (kvdbgridkeys.cpp) --------------------------------------------
  // The class library's editing hooks: the in-place editor edits the current field's text; the
  // grid keeps a copy of it, and the data link writes it into the field when the cell is left.
  bool CanEditAcceptKey(char32_t Key) override;
  bool CanEditModify() override;
  bool CanEditShow() override;
  std::string GetEditText(int32_t ACol, int32_t ARow) override;
  void SetEditText(int32_t ACol, int32_t ARow, const std::string& Value) override;
  std::string GetEditMask(int32_t ACol, int32_t ARow) override;
  int32_t GetEditLimit() override;
  // The grid's own navigation: records move through the data set, columns through MoveToColumn.
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char32_t& Key) override;
  // Posts the pending text, then moves to a data column with the column-exit and column-enter
  // notices (clamped to the mapped columns).
  void MoveToColumn(int DataCol);
  // Scrolls horizontally until the grid column is fully visible.
  void MakeColumnVisible(int ACol);
  // The data set moves to the next (prior) record as Down (Up) moves it: an untouched new record
  // is dropped again, and Down past the last record appends one when the grid may insert.
  void NextRecord(bool MayAppend = true);
  void PriorRecord();
  // While set, moving between cells does not show the editor (a Tab or click moves records).
  bool SuppressEditor() const { return FSuppressEditor; }
  // The thread keyboard hook that brings Tab, Enter and the arrows from a control laid over a
  // cell back to its grid (kvdbgridhook.cpp): in place from the first entry into a grid until a
  // grid that is not inside another grid is left.
  void InstallKeyboardHook();
  void RemoveKeyboardHook();
  static bool KeyboardHookInstalled();

  // ---- the mouse (kvdbgridmouse.cpp) -----------------------------------------------------------
  // The field name of a grid column: the field's while the link is active, else the Selected
  // entry's first part.
  std::string FieldNameOfColumn(int ACol);
  // The column shows a check box on a field named "selected" (any case): the multi-select marker.
  bool IsSelectedCheckBoxColumn(int ACol);
  // The checked and unchecked values of a check-box data cell; False for any other cell.
  bool GetCellControlInfo(int ACol, int ARow, std::string& Checked, std::string& Unchecked);
  void ClearTitleClick();
  // The modal loop of a title held with the left button: a drag moves the column (or a group
  // header's columns) to where it is dropped, scrolling while the cursor stays at an edge.
  void TrackTitleDrag(int X, int Y);
  // The hint showing a cell's whole text (kvdbgridhints.cpp); nil while none shows.
  TkvGridHintWindow* CellHintWindow() const { return FHintWindow; }

  // ---- the overridable operations, in slot order ------------------------------------------------
  virtual bool PaintsDirectly();
  virtual int RowBottom(const TGridDrawInfo& DrawInfo);
  virtual void ShowCellEditor();
  virtual void DoCreateHintWindow() {}
  virtual bool IsProportionalSizing() const;
  virtual void DoURLOpen(const std::string&) {}
  virtual void PaintAlternatingRowBackground(const RECT& Rect);
  virtual void SizeColumns();
  virtual void ScrollData(int Distance);
  virtual bool IsRowHighlighted(int ACol, int DataRow, TGridDrawState State, const std::string& Text);
  virtual void BuildColumns();
  virtual void ResizeColumnsProportionally();
  virtual void ApplySelected();
  virtual void LinkActive(bool Active);
  virtual bool HasCellControl(int ACol, int ARow) { return false; }
  virtual void DoTitleButtonClick(int) {}
  virtual void DoDrawTitleCell(TCanvas* Canvas, TField* Field, RECT Rect, bool& DefaultDrawingOut);
  virtual void DoDrawGroupHeaderCell(TCanvas* Canvas, const std::string& GroupName, RECT Rect,
                                     bool& DefaultDrawingOut);
  virtual void DoCalcTitleImage(TField* Field, TkvTitleImageAttributes& Attributes);
  virtual TColor GetDataColor() { return Color(); }
  virtual void DrawCheckBox(const RECT& Rect, int DataCol, bool Checked, int Row);
  virtual void UpdateSelectionCache() {}
  virtual void HideCellControl() {}
  // Lays the current cell's control over the cell (the published grid has controls).
  virtual void PositionCellControl() {}
  virtual void UnselectAll() {}
  virtual void DataChanged();
  virtual void DoTopRowChanged();
  virtual void DoRowChanged();
  virtual void DoCellChanged();
  virtual void CheckRowChanged();
  virtual void GetControlInfo(const std::string& FieldName, std::string& Kind, std::string& Parameters);
  virtual void DoFieldChanged(TField* Field);
  virtual void DoUpdateFooter();
  virtual RECT GetFooterRect() const;
  virtual void UpdateFooter();
  virtual void HideCellHint();
  virtual void CreateCellHintWindow();
  virtual void DoInvalidValue(TField* Field);
  virtual void DrawGridLines(const TGridDrawInfo& DrawInfo);
  virtual void DrawPressedTitle();
  virtual void RebuildColumnCache();
  virtual void PaintDataBackground(const RECT& Rect, int DataRow, TColor AColor);
  virtual void PaintFixedBackground(const RECT& Rect, int DataRow, TColor AColor);
  virtual bool CanEditGrid() const;
  virtual void CalcDrawInfoOf(TGridDrawInfo& DrawInfo) { CalcDrawInfo(DrawInfo); }
  virtual void SplitURLText(const std::string& Text, std::string& Display, std::string& Address);
  virtual void UpdateData();
  virtual void GetTitleRect(int ACol, int ARow, RECT& Rect);
  virtual void GetGroupHeaderRect(int ACol, int ARow, int& FirstCol, int& LastCol, bool VisibleOnly,
                                  RECT& Rect);
  virtual void GetTitleRectUnderGroup(int ACol, int ARow, int Y, RECT& Rect);
  virtual void GetCellRect(int ACol, int ARow, RECT& Rect);
  virtual void ApplySelectedToFields() {}
  virtual bool IsMemoCell(int ACol, int ARow);
  virtual void SelectRecord() {}
  virtual void UnselectRecord() {}
  virtual void DoCalcTitleAttributes(const std::string& FieldName, TFont* AFont, TAlignment& Alignment,
                                     TBrush* ABrush);
  virtual void DoCalcCellColors(TField* Field, TGridDrawState State, bool Highlight, TFont* AFont,
                                TBrush* ABrush);
  virtual bool CalcCellColors(TField* Field, TGridDrawState State, TBrush* ABrush, TFont* AFont,
                              bool Highlight);

  // The dynamic operations besides.
  virtual void UpdateRowHeights();
  virtual bool CanCancelOnExit() { return true; }
  virtual void ColEnter();
  virtual void ColExit();
  virtual std::string GetFieldText(int DataCol);
  virtual void DoDrawDataCell(const RECT& Rect, TField* Field, TGridDrawState State);
  // The control an editor kind's entry names for a grid column: ControlName or
  // Frame.ControlName, looked up on the grid's form (see kvdbgridlayout.cpp); nil when none.
  virtual TWinControl* FindCellControl(int ACol, const std::string& Parameters);
  virtual bool IsRowSelected(int) { return false; }
  virtual bool IsCurrentRecordSelected() { return false; }

  void Dispatch(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;

 protected:
  // The data set's own LookupFields, LookupLinks and ControlType lists lose the entries of fields
  // the open data set lacks (with ControlInfoInDataset only).
  void PruneDataSetFieldEntries();
  void CreateWnd() override;
  void Paint() override;
  TInplaceEdit* CreateEditor() override;
  // With dgFixedEditable the current cell may stand in a fixed data column.
  int32_t FirstCurrentCol() const override;
  // With dgFixedResizable the fixed data columns size from their title borders too.
  void CalcSizingState(int X, int Y, TGridState& State, int32_t& Index, int32_t& SizingPos,
                       int32_t& SizingOfs, TGridDrawInfo& FixedInfo) override;
  void DrawCell(int32_t ACol, int32_t ARow, const RECT& ARect, TGridDrawState AState) override;
  void TopLeftChanged() override;
  bool DoMouseWheelDown(TShiftState Shift, POINT MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, POINT MousePos) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void ColumnMoved(int32_t FromIndex, int32_t ToIndex) override;
  void ColWidthsChanged() override;
  // Shift+click with a multi-selection: the records from Anchor to Current join it (the
  // published grid keeps the selection; the engine has none).
  virtual void SelectRange(const TBookmark&, const TBookmark&) {}

  // The cell being painted or calculated, in data coordinates (read by the colour events).
  int FCalcCol = -1;
  int FCalcRow = -1;
  // Flags that live from one cell to the row line that follows it.
  bool FBrushChanged = false;
  bool FWhiteBrush = false;
  bool FDrawFocusFrame = false;
  bool FSkipRowLine = false;
  // The cell text was mapped (by a descendant): painted left-aligned.
  bool FMappedText = false;
  // The link under the mouse (Part of the mouse handling); -1 when none.
  int FURLHoverCol = -1;
  int FURLHoverRow = -1;
  // The held title (the mouse handling sets it) and whether it is a group title.
  int FPressedTitleCol = -1;
  int FPressedTitleRow = -1;
  bool FPressedGroupTitle = false;
  // Where the title was pressed, and whether a drag since then keeps it from being clicked.
  POINT FTitlePressPoint{-1, -1};
  bool FTitleClickSuppressed = false;
  // The hand cursor shows over a link cell; the cursor it replaced.
  bool FOverLink = false;
  TCursor FSavedCursor = crDefault;
  // The record Shift+click selects from (the last record clicked in a multi-select grid).
  TBookmark FShiftAnchor;
  // While set, painting goes to the drag bitmap (a title being dragged).
  bool FPaintingDragImage = false;
  std::unique_ptr<TBitmap> FDragBitmap;
  // The title being dragged: its column, whether it is a group header (the group's columns move
  // together) or a column title inside a group (it moves only within the group), the pressed
  // part of the title, where the image lies now, the cursor's offset into the image, the way the
  // cursor last went (-1 left, 1 right, 0 not yet), the right edge that scrolls, and the drop
  // markers shown (left at -1 when none).
  int FDragCol = -1;
  bool FDragGroupHeader = false;
  bool FDragInGroup = false;
  RECT FDragPart{};
  RECT FDragImageRect{};
  int FDragOffsetX = 0;
  int FDragDirection = 0;
  int FDragRightLimit = 0;
  RECT FDropMarkers{-1, 0, -1, 0};
  // The grid has been entered (focus inside it).
  bool FEntered = false;
  // The current embedded control of the current cell (shown over it), when any.
  TWinControl* FCellControl = nullptr;
  // Posting an edited text fires OnFieldChanged once for a changed text and not for an unchanged
  // one: the published grid keeps this mark (the record-changed notice sets it).
  virtual bool KeepsFieldUnchangedMark() const { return false; }
  bool FFieldUnchanged = false;

 private:
  friend class TkvGridDataLink;
  friend class TkvColumn;

  // kvcustomdbgrid.cpp
  void TitleFontChanged(TObject* Sender);
  void SelectedChanged(TStringList& Sender);
  void ReportListProblem(const std::string& ListName, const std::string& Problem, std::string& Reported);
  void WMVScroll(TMessage& Message);
  // False: the class library scrolls as usual.
  bool WMHScroll(TMessage& Message);
  // kvdbgridmouse.cpp
  void PressTitle(int ACol, int ARow, int Y);
  // The title drag's steps (TrackTitleDrag); their x runs along the cells' layout (MirroredX).
  void StartTitleDrag(int X, int Y);
  void PaintDragImage(int Width);
  void PlaceDragImage(int X);
  void RemoveDragImage();
  bool ScrollTitleDrag(POINT Cursor);
  int TitleDropTarget(int X);
  void DrawDropMarkers(int X);
  void EraseDropMarkers();
  void DropTitle(int Target);
  // The first and last grid columns of ACol's group (ACol itself when it has none).
  void GroupColumns(int ACol, int& First, int& Last);
  void OpenLinkOfCell(int ACol);
  void MultiSelectClick(int ACol, TMouseButton Button, TShiftState Shift);
  // Moves the data set from the record in OldRow to the record shown in ClickedRow.
  void MoveToClickedRow(int ClickedRow, int OldRow);
  void ClearLinkHover();
  void RowSized(int ARow);
  // A click that moved to a new cell reaches the control laid over it (see MouseDown).
  void ClickThrough(const TGridCoord& Cell, int X, int Y, int OldRow, int OldOffset);
  // kvdbgridhints.cpp
  void UpdateCellHint(int X, int Y);
  // The grid's hint timer ticked (False: another timer).
  bool HintTimerTick(WPARAM TimerId);
  TkvGridHintWindow* FHintWindow = nullptr;
  TGridCoord FLastHintCell{-1, -1};
  int FHintTicks = 0;
  // kvdbgridkeys.cpp
  void TabMove(bool Backward);
  void DeleteFromKey();
  void EnterGrid(TMessage& Message);
  void ExitGrid(TMessage& Message);
  bool InsertingUntouched() const;
  bool FSuppressEditor = false;
  bool FInColExit = false;
  // kvdbgridlayout.cpp
  bool CheckSelectedList();
  void CheckControlTypeList();
  int TextHeightOf(TFont* AFont, const char* Text);
  int TextWidthOf(TFont* AFont, const std::string& Text);
  int TitleWidthOf(const std::string& Title);
  // kvdbgridrecords.cpp
  void FreeBookmarks();
  void InvalidateIndicatorRow();
  int LineAllowance() const;
  // kvdbgridcells.cpp
  void DrawControlTypeCell(int ACol, int ARow, RECT Rect, TGridDrawState State, TkvCacheColInfoItem* Cache);
  void DrawBitmapCell(TField* Field, const RECT& Cell, TkvCacheColInfoItem* Cache, bool Highlight);
  void DrawImageIndexCell(TField* Field, const RECT& Cell, TkvCacheColInfoItem* Cache);
  void DrawCheckBoxCell(TField* Field, const RECT& Cell, int DataCol, int DataRow,
                        TkvCacheColInfoItem* Cache);
  void DrawControlCopy(TWinControl* Control, const RECT& Cell, TField* Field, TGridDrawState State);
  void DrawTitleCell(int ACol, int ARow, RECT Rect, TGridDrawState State);
  void DrawIndicatorCell(int DataRow, const RECT& Rect);
  void DrawDataCell(int ACol, int ARow, RECT Rect, TGridDrawState State);
  // The brush and font of a highlighted row's cell: the active record colour, the current cell of
  // a grid without row select in the highlight colour.
  void SetHighlightColors(TCanvas* Canvas, int ACol, int ARow);
  void DrawTitleText(const RECT& TextArea, const std::string& Title, bool Pressed, bool BrushChanged,
                     TAlignment Alignment);
  void DrawDataText(const RECT& Rect, const std::string& Text, TAlignment Alignment, bool Fill);
  bool IsPaintedControlColumn(TkvCacheColInfoItem* Cache) const;
  // kvdbgridframe.cpp
  void WMPaint(TMessage& Message);
  void PaintCells(const TGridDrawInfo& DrawInfo);
  void PaintRegion(const TGridDrawInfo& DrawInfo, int FirstCol, int FirstRow, int StartX, int StartY,
                   int StopX, int StopY, TGridDrawState IncludeState, const RECT& Clip);
  void PaintPadding(const TGridDrawInfo& DrawInfo);
  void PaintFooter(const TGridDrawInfo& DrawInfo);
  void PaintFooterCell(int ACol, const RECT& Band, bool IsLast, bool Padding);
  void FlushPaintBitmap();
  void CopyShownControlsFrom(HDC Source, HDC Target);
  bool ShowsCellControlOverCell() const;
  int LastColumnWithRect(const TGridDrawInfo& DrawInfo);
  bool EveryColumnFits(const TGridDrawInfo& DrawInfo) const;
  bool IsWhiteBackground();
  void HLine(TCanvas* Canvas, TColor AColor, int X1, int X2, int Y);
  void VLine(TCanvas* Canvas, TColor AColor, int X, int Y1, int Y2);

  std::unique_ptr<TkvGridDataLink> FDataLink;
  std::unique_ptr<TStringList> FSelected;
  std::unique_ptr<TStringList> FControlType;
  std::unique_ptr<TStringList> FPictureMasks;
  std::unique_ptr<TBitmap> FPaintBitmap;
  std::vector<std::unique_ptr<TkvColumn>> FColumns;
  std::unique_ptr<TkvColumn> FPlaceholderColumn;
  std::vector<std::unique_ptr<TkvCacheColInfoItem>> FColumnCache;
  std::vector<int16_t> FOrigColWidths;
  TkvIButton* FIndicatorButton = nullptr;
  TImageList* FImageList = nullptr;
  TImageList* FTitleImageList = nullptr;

  int FTitleOffset = 1;
  int FIndicatorOffset = 1;
  int FIndicatorWidth = 11;
  int FBaseRowHeightPercent = 100;
  bool FAcquireFocus = true;
  std::string FEditText;
  // The field FEditText was read from. Only compared, never used: it may be gone by then.
  const TField* FEditField = nullptr;
  TBookmark FLastBookmark;
  // A row-changed check has run since the link became active (FLastBookmark may be empty: an
  // empty data set has no record to mark).
  bool FHaveLastBookmark = false;
  TBookmark FLastMasterBookmark;
  bool FFooterNeedsUpdate = false;
  bool FColEnterPending = false;
  int FLastCol = -1;
  bool FSuppressCellChanged = false;
  int FRowOffset = 0;
  bool FAlternatingParity = false;
  bool FKeepCellControls = false;
  bool FInRowCountUpdate = false;
  int FLayoutCount = 0;
  int FColWidthUpdateCount = 0;
  int FSizingColumn = -1;
  int FSizingWidthBefore = 0;
  int FLayoutClientWidth = 0;
  bool FChangingTitleFont = false;
  int FRedrawLockCount = 0;
  // The left column at the last top-left change (a horizontal scroll closes an open child grid).
  int FLastLeftCol = -1;
  RECT FUpdateRect{0, 0, 0, 0};
  // The row that showed the active record at the last paint (-1: none).
  int FIndicatorRow = -1;
  std::string FSelectedProblem;
  std::string FControlTypeProblem;
  std::string FReportedSelectedProblem;
  std::string FReportedControlTypeProblem;
  // The draw canvas maps right to left now (the text drawer mirrors its alignment then).
  static bool FCanvasMirrored;
  // Solid brushes of the line colours, made once: lines are one-pixel fills, and a pen or brush
  // made anew for every line of every cell would cost more than the lines.
  std::vector<std::pair<TColor, HBRUSH>> FLineBrushes;
  HBRUSH LineBrush(TColor AColor);
  void FreeLineBrushes();
  // The screen-compatible bitmap a direct paint draws into, kept from one paint to the next while
  // the client size stays.
  HBITMAP FPaintBuffer = nullptr;
  SIZE FPaintBufferSize{0, 0};
  void FreePaintBuffer();
  // Whether a data cell, and the text rectangle inside it, are one line high, for the row height
  // and font of this paint (-1: not known yet).
  int FOneLineHigh = -1;
  int FTextOneLineHigh = -1;
  int FOneLineHeight = -1;
  // The draw information of the paint under way, for the cells.
  bool FPaintInfoValid = false;
  TGridDrawInfo FPaintInfo;
};

// The address a link cell's address opens: "MailTo:" before a mail address; only web, file
// transfer and mail addresses (a "www." one as a web address), else empty: the text comes from
// data and must not start a program or open a file.
std::string kvGridLinkAddress(const std::string& Address);

// 1 when the grid shows the indicator column, else 0: the column offset of the first data column.
int HasIndicatorColumn(const TkvCustomDBGrid* Grid);
// The grid's background at its current cell, copied into Rect of Canvas: what an inspector that
// sits in the cell paints under itself (the alternating colour or the background picture; nothing
// for a plain cell).
void PaintCellBackgroundForControl(TkvCustomDBGrid* Grid, TCanvas* Canvas, const RECT& Rect);
