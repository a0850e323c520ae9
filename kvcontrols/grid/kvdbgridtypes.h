#pragma once
// The vocabulary of the data grids: their option sets (whose member order other code reads as
// bits: a control embedded in a grid reads the low byte of Options by name), the line and padding
// styles, the indicator colours, the title image attributes and the event types the grids fire.

#include <cstdint>
#include <string>

#include "platform/classes/alignment.h"
#include "platform/classes/events.h"
#include "platform/classes/typinfo.h"
#include "platform/forms/grids/grids.h"
#include "platform/rtl/wintypes.h"

class TBrush;
class TkvGridHintWindow;
class TCanvas;
class TField;
class TFont;

KORCAM_ENUM(TkvDBGridOption, dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines,
            dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit,
            dgWordWrap, dgPerfectRowFit, dgMultiSelect, dgShowFooter, dgFooter3DCells, dgNoLimitColSize,
            dgTrailingEllipsis, dgShowCellHint, dgTabExitsOnLastCol, dgFixedResizable, dgFixedEditable,
            dgProportionalColResize, dgRowResize, dgRowLinesDisableFixed, dgColLinesDisableFixed,
            dgFixedProportionalResize, dgHideBottomDataLine)
using TkvDBGridOptions = TSet<TkvDBGridOption>;

KORCAM_ENUM(TkvDBGridKeyOption, dgEnterToTab, dgAllowDelete, dgAllowInsert)
using TkvDBGridKeyOptions = TSet<TkvDBGridKeyOption>;

KORCAM_ENUM(TkvEditControlOption, ecoCheckboxSingleClick, ecoSearchOwnerForm, ecoDisableCustomControls,
            ecoDisableDateTimePicker, ecoDisableEditorIfReadOnly)
using TkvEditControlOptions = TSet<TkvEditControlOption>;

KORCAM_ENUM(TkvMultiSelectOption, msoAutoUnselect, msoShiftSelect)
using TkvMultiSelectOptions = TSet<TkvMultiSelectOption>;

// How memo cells show and open: mGridShow shows the text in the cell (else "(Memo)"); the others
// act in the memo dialog.
KORCAM_ENUM(TkvMemoAttribute, mSizeable, mWordWrap, mGridShow, mViewOnly, mDisableDialog)
using TkvMemoAttributes = TSet<TkvMemoAttribute>;

// glsDynamic: single lines on a white data area, 3-D lines on any other colour.
KORCAM_ENUM(TkvGridLineStyle, glsSingle, gls3D, glsDynamic)
// How the area right of the last column is painted.
KORCAM_ENUM(TkvPadColumnStyle, pcsPlain, pcsPadHeader, pcsPadHeaderAndData)
KORCAM_ENUM(TIndicatorColorType, icBlack, icYellow)

// The options every new grid starts with.
inline constexpr TkvDBGridOptions kvDefaultDBGridOptions{
    dgEditing,  dgTitles, dgIndicator,     dgColumnResize, dgColLines,
    dgRowLines, dgTabs,   dgConfirmDelete, dgCancelOnExit, dgWordWrap};

// What OnCalcTitleImage may change about a title cell's image.
struct TkvTitleImageAttributes {
  int32_t ImageIndex = -1;  // -1: no image
  int32_t Alignment = 1;    // 0 left, 1 right, 2 centred (then no title text is drawn)
  int32_t Margin = 3;       // pixels from the cell edge
  bool IsGroupHeader = false;
};

// (Sender, Rect, Field, State): after a data cell is painted.
using TkvDrawDataCellEvent = TEvent<TObject*, RECT, TField*, TGridDrawState>;
// (Sender, Field, State, Highlight, AFont, ABrush): the colours of a data cell.
using TkvCalcCellColorsEvent = TEvent<TObject*, TField*, TGridDrawState, bool, TFont*, TBrush*>;
// (Sender, AFieldName, AFont, ABrush, var ATitleAlignment); a group header passes its group name.
using TkvCalcTitleAttributesEvent = TEvent<TObject*, const std::string&, TFont*, TBrush*, TAlignment&>;
using TkvCalcTitleImageEvent = TEvent<TObject*, TField*, TkvTitleImageAttributes&>;
// (Sender, Canvas, Field, Rect, var DefaultDrawing).
using TkvDrawTitleCellEvent = TEvent<TObject*, TCanvas*, TField*, RECT, bool&>;
// (Sender, Canvas, GroupHeaderName, Rect, var DefaultDrawing).
using TkvDrawGroupHeaderCellEvent = TEvent<TObject*, TCanvas*, const std::string&, RECT, bool&>;
// (Sender, Canvas, FooterCellRect, Field, FooterText, var DefaultDrawing).
using TkvDrawFooterCellEvent = TEvent<TObject*, TCanvas*, RECT, TField*, const std::string&, bool&>;
using TkvFieldChangedEvent = TEvent<TObject*, TField*>;
// (Sender, NewLeftCol).
using TkvLeftColChangedEvent = TEvent<TObject*, int32_t>;
// (Sender, AFieldName): a title clicked as a button.
using TkvTitleButtonClickEvent = TEvent<TObject*, const std::string&>;
// (Sender, var URLLink, Field, var UseDefault): before a link cell's address is opened.
using TkvDBGridURLOpenEvent = TEvent<TObject*, std::string&, TField*, bool&>;
// (Sender, Column): after the user sized a column.
using TkvColWidthChangedEvent = TEvent<TObject*, int32_t>;
// (Sender, FromIndex, ToIndex) in data columns: after the user moved a column.
using TkvColumnMovedEvent = TEvent<TObject*, int32_t, int32_t>;
// (Sender, HintWindow, AField, R, var WordWrap, var MaxWidth, var MaxHeight, var DoDefault): a cell
// hint is about to show; clearing DoDefault shows none.
using TkvCreateHintWindowEvent =
    TEvent<TObject*, TkvGridHintWindow*, TField*, RECT, bool&, int32_t&, int32_t&, bool&>;
// (Grid, Selecting, var Accept): before a record joins (leaves) the selection.
using TkvSelectRecordEvent = TEvent<TObject*, bool, bool&>;
