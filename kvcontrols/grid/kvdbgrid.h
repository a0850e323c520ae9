#pragma once
// TkvDBGrid: the data grid that forms place. It publishes the engine's properties and events
// and the class library's usual control properties. Controls of the visual library recognise a
// grid of this class by its name and read the low byte of its Options (editing, always show
// editor, titles, indicator, column resize, column lines, row lines, tabs) by name.
//
// Besides the engine it keeps the records the user selected (by bookmarks), flips check-box
// cells by click or Space, and lays the controls its ControlType entries name (and a date/time
// picker of its own for date-time fields) over the current cell. It keeps the user's column
// layout between runs through IniAttributes (kvdbgridlayoutstore.cpp) and writes its records out
// through ExportOptions (kvexport.h).
//
// With dgFixedEditable its fixed data columns are edited like the others, and with
// dgFixedResizable their title borders size them. A memo cell opens the memo dialog
// (kvdbgridmemo.cpp) on F2 or a double click.

#include <memory>
#include <vector>

#include "kvcontrols/grid/kvcustomdbgrid.h"
#include "kvcontrols/grid/kvexport.h"
#include "kvcontrols/grid/kviniattributes.h"

class TkvDBCustomDateTimePicker;
class TkvDBRichEdit;
class TkvMemoDialog;

// (Sender, ADateTimePicker): once, after the grid made its date/time picker.
using TkvCreateDTPEvent = TEvent<TObject*, TkvDBCustomDateTimePicker*>;
// (Grid, Field, var Accept): asked once per column before an export; a refused column is left out.
using TkvExportFieldEvent = TEvent<TObject*, TField*, bool&>;
// (Grid, Field, var SYLKFormat): the spreadsheet number format of a column's cells.
using TkvExportSYLKFormatEvent = TEvent<TObject*, TField*, std::string&>;
// (Grid, MemoDialog): the memo dialog of a memo cell is set up and about to run.
using TkvMemoOpenEvent = TEvent<TObject*, TkvMemoDialog*>;
// (Grid, Cancel): it ran; Cancel when it was not confirmed.
using TkvMemoCloseEvent = TEvent<TObject*, bool>;

class TkvDBGrid : public TkvCustomDBGrid {
  KORCAM_CLASS(TkvDBGrid, TkvCustomDBGrid)

 public:
  explicit TkvDBGrid(TComponent* AOwner);
  ~TkvDBGrid() override;

  PUBLISH_PROPERTY(TCustomGrid, TBorderStyle, BorderStyle, bsSingle)
  PUBLISH_PROPERTY(TWinControl, bool, TabStop, true)

  EVENT(TkvSelectRecordEvent, OnMultiSelectRecord)
  EVENT(TkvSelectRecordEvent, OnMultiSelectAllRecords)
  EVENT(TkvCreateDTPEvent, OnCreateDateTimePicker)
  EVENT(TkvExportFieldEvent, OnExportField)
  EVENT(TkvExportSYLKFormatEvent, OnExportSYLKFormat)
  EVENT(TkvMemoOpenEvent, OnMemoOpen)
  EVENT(TkvMemoCloseEvent, OnMemoClose)
  PROPERTY(TkvMemoAttributes, MemoAttributes, mSizeable, mWordWrap)
  // Data columns that stay in place while the others scroll (the indicator column comes on top).
  ACCESSOR_PROPERTY(int32_t, FixedCols, 0)
  // Rich-text cells read their whole value instead of its first paragraphs: slower on long
  // values, but hints and exports then carry every word.
  PROPERTY(bool, LoadAllRTF, false)
  OWNED_PROPERTY(TkvIniAttributes, IniAttributes)
  OWNED_PROPERTY(TkvExportOptions, ExportOptions)

 public:
  // The selected records, in the order they joined (SortSelectedBookmarks: the data set's order).
  const std::vector<TBookmark>& SelectedBookmarks() const { return FSelectedBookmarks; }
  void SortSelectedBookmarks();
  // The current grid row as a data row.
  int CurrentDataRow() const;
  // After a walk through the records: the current record shows again on data row RowBefore, when
  // the records allow it.
  void RestoreShownRow(int RowBefore);
  // The memo dialog for the current cell's field (kvdbgridmemo.cpp): view-only when the grid or
  // the field does not edit; nothing with mDisableDialog. The cell repaints and editor mode ends
  // however it goes.
  virtual void ExecuteCellMemo();
  // Flips a check-box cell of the current record (or, in the marker column, its selection).
  void ToggleCheckBox(int ACol, int ARow);
  // The records from Anchor to Current (both included) join the selection, each once; the
  // current record keeps its place.
  virtual void SelectRecordRange(const TBookmark& Current, const TBookmark& Anchor);
  // Every selected record from From to To leaves the selection unless OnMultiSelectRecord refuses.
  virtual void UnselectRecords(const TBookmark& From, const TBookmark& To);

  // ---- controls laid over the current cell (kvdbgridcontrols.cpp) ---------------------------
  // After every paint: shows the control placed over the current cell while the grid is entered.
  virtual void ShowCellControl();
  // The grid's own date/time picker, made on first use.
  virtual TkvDBCustomDateTimePicker* CreateDateTimePicker();
  virtual void DoCreateDateTimePicker();
  // Places the current cell's control, when it has one that may show.
  virtual void PrepareCellControl();
  TkvDBCustomDateTimePicker* DateTimePicker() const { return FDateTimePicker; }
  // Controls may be shown: custom controls allowed, editing allowed, not designing, no row select.
  bool IsCellControlShown() const;
  // The control that edits a data cell: the one its column's editor entry names, or the picker
  // for a date-time field; nil for any other cell.
  TWinControl* FindControlForCell(int ACol, int ARow);
  void PlaceCellControl(TWinControl* Control);
  // Makes every control that a ControlType entry of an editor kind names a hidden child of the
  // grid, bound to the grid's data source and the entry's field, with the grid's font and without
  // a border, so that the pictures of it in the rows show cells, not a stand-alone control. Runs
  // once (every time while designing), when the data set attaches and after loading.
  void AttachCellControls();
  // Attaches the controls again (entries added since the last attach are taken up), lays the
  // columns out and forgets the current control unless the current cell still shows it: after the
  // columns change, a control kept for a cell that no longer has one would be shown again after
  // the next paint, beside the grid, and take the keys meant for another field.
  void ReattachCellControls();
  void PositionCellControl() override;
  void HideCellControl() override;
  void UpdateData() override;
  void ColExit() override;
  void ColEnter() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // Makes FixedCols data columns fixed when the data set is open and they leave a column to scroll.
  virtual void ApplyFixedCols();
  void ApplySelected() override;

  // ---- the stored column layout (kvdbgridlayoutstore.cpp) -----------------------------------
  // Writes the columns into IniAttributes' section (or registry key), replacing what it held.
  // Warns (not while the grid is being destroyed, except for a missing delimiter) and writes
  // nothing when the store is not usable. Failures of the file or registry propagate.
  virtual void SaveColumnLayout();
  // Reads the stored layout into Selected and applies it. A layout that does not validate is
  // refused with a warning that says why, and the columns stay as they were.
  virtual void LoadColumnLayout();
  // Puts Selected into effect: onto the fields with UseTFields, else into the columns.
  void ApplySelectedToFields() override;
  // Each time the link becomes active the data set is attached (AttachDataSet).
  void LinkActive(bool Active) override;
  void Loaded() override;
  void BeforeDestruction() override;

  void SelectRecord() override;
  void UnselectRecord() override;
  void UnselectAll() override;
  bool IsRowSelected(int DataRow) override;
  bool IsCurrentRecordSelected() override;
  void UpdateSelectionCache() override;
  // Deleted records leave the selection: a data set may hand a deleted record's bookmark to the
  // next record appended, which would then show as selected. The data set has no notice of its own
  // for a delete, so every change of its contents drops the bookmarks it no longer accepts.
  void DataChanged() override;
  bool HasCellControl(int ACol, int ARow) override;
  // A memo cell shows "(Memo)", or its text with mGridShow; other cells as the engine shows them.
  std::string GetFieldText(int DataCol) override;
  bool CanEditShow() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void Dispatch(TMessage& Message) override;

 protected:
  bool KeepsFieldUnchangedMark() const override { return true; }
  // A double click on a memo cell opens its dialog.
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Paint() override;
  void SelectRange(const TBookmark& Current, const TBookmark& Anchor) override;
  void DrawCell(int32_t ACol, int32_t ARow, const RECT& ARect, TGridDrawState AState) override;
  void DoExit() override;
  // A scroll that moves the current cell takes its control away until the cell paints again.
  void TopLeftChanged() override;
  void CreateWnd() override;

 private:
  // Why the layout store cannot be used now (empty when it can); see SaveColumnLayout.
  std::string LayoutStoreProblem() const;
  // IniAttributes learns the name of the form that holds the grid, when it does not know it yet.
  void RememberFormName();
  // Saves the layout once, when the grid is freed (or deleted).
  void SaveLayoutOnDestruction();
  // Puts Selected onto the data set that just became active: fields made by an open know nothing
  // of the layout applied to those of an earlier open, or read before the data set was open.
  void AttachDataSet();
  // With UseTFields the user's moves and widths change the fields, not Selected: before the data
  // set closes, Selected takes the columns as they show, so that AttachDataSet at the next open
  // puts back what the user left instead of the layout read at the start.
  void KeepFieldLayout();
  // The columns as they showed when the data set closed, for a grid without Selected lines to
  // keep them in: what SaveColumnLayout stores when the fields are gone by then. Emptied when
  // the data set is active again.
  TStringList FClosedFieldLayout;
  // The data set of the last activation, while it lives (see KeepFieldLayout).
  TDataSet* FShownDataSet = nullptr;
  std::shared_ptr<const TObjectLife> FShownDataSetLife;
  // Set while AttachDataSet runs: applying the layout moves fields, and that runs layouts again.
  bool FAttachingDataSet = false;
  // Some line of Lines names a field of DataSet.
  static bool NamesAFieldOf(const TStrings& Lines, TDataSet* DataSet);
  bool FLayoutSaved = false;
  // The layout is read when the first window is made.
  bool FLayoutLoadPending = true;
  bool ShowsControlsNow() const;
  void GiveCellTextToPlainEdit(TWinControl* Control, int32_t ACol, int32_t ARow);
  // Control may be laid over the current cell now.
  bool MayShowControl(TWinControl* Control) const;
  // Where Control lies over a cell of rectangle Cell.
  RECT ControlRect(TWinControl* Control, RECT Cell) const;
  // A date-time field's cell, edited with the grid's picker unless the options say otherwise.
  bool IsDateTimeCell(int ACol, int ARow);
  // The current cell's control, the picker made when the cell needs it.
  TWinControl* ControlForCurrentCell();
  // Focuses the shown control and returns it; null when no control shows.
  TWinControl* FocusCellControl();
  // Focuses the shown control and hands it Key as a key press; False when no control shows.
  bool SendKeyToCellControl(WORD Key);
  // Focuses the shown control and hands it an Alt+Down stroke; False when no control shows.
  bool SendAltDownToCellControl();
  TkvDBCustomDateTimePicker* FDateTimePicker = nullptr;
  // The text a rich-text cell shows: its stored value read by a hidden rich edit of the grid's.
  std::string RichTextCellText(TField* Field);
  TkvDBRichEdit* FCellRichEdit = nullptr;
  int32_t FDataFixedCols = 0;
  // The current cell's control was placed during the paint under way.
  bool FPlacedThisPaint = false;
  bool FCellControlsAttached = false;
  // A control laid over cells has no 3-D look and no border (an inspector: no scroll bars).
  static void FitControlToCells(TWinControl* Control);
  bool IsBookmarkSelected(const TBookmark& Bookmark) const;
  bool AcceptSelection(bool Selecting);

  std::vector<TBookmark> FSelectedBookmarks;
  // Per record of the data link's window: selected or not, built at the start of every paint.
  std::vector<bool> FSelectionCache;
};
