#pragma once
// The grid form of the X11 test: a borderless form with a data grid over thirty sales records,
// and the headless back end's pictures of it before and after a few wheel turns. No Xlib here:
// its macros would meet the class library's names (the date functions' Time, for one).

#include <memory>
#include <string>

#include "platform/backends/headless/headless.h"
#include "platform/forms/core/form.h"

class TkvDBGrid;
class TkvExpandButton;
class TMemoryDataSet;

namespace X11Test {

constexpr int GridWheelTurns = 3;

struct TGridFormFree {
  void operator()(TForm* Form) const { Form->Free(); }
};
using TGridFormHolder = std::unique_ptr<TForm, TGridFormFree>;

TGridFormHolder MakeGridForm(TkvDBGrid*& Grid, TMemoryDataSet*& Set);

// The text of the current record's name field.
std::string CurrentName(TMemoryDataSet* Set);

// Where the wheel turns over the grid, in screen coordinates.
POINT GridWheelPoint(TkvDBGrid* Grid);
// The centre of a data cell (data column, data row), in screen coordinates.
POINT GridCellPoint(TkvDBGrid* Grid, int DataCol, int DataRow);
// The name field of record RecNo (1-based); the data set moves there.
std::string NameAt(TMemoryDataSet* Set, int RecNo);
// The grid's in-place editor shows, and its text.
bool GridEditing(TkvDBGrid* Grid, std::string& Text);

// A child grid of order lines in the grid's Name cells, opened by an expand button; the grid
// becomes the form's active control.
TkvExpandButton* AddExpandButton(TForm* Form, TkvDBGrid* Grid);
// The expand sign's place in a data row's Name cell where it shows, in screen coordinates.
POINT ExpandSignPoint(TkvDBGrid* Grid, TkvExpandButton* Button, int DataRow);
// The button shows its child grid.
bool ChildGridShown(TkvExpandButton* Button);
// The grid and its button read right to left.
void SetRightToLeft(TkvDBGrid* Grid, TkvExpandButton* Button);
// In the grid's client coordinates: the current cell where it shows, and the button's child grid.
RECT ShownCurrentCell(TkvDBGrid* Grid);
RECT ChildGridPlace(TkvExpandButton* Button);

struct TGridRun {
  TScreenImage Before;
  TScreenImage After;
  std::string Current;
};
// The headless picture of the form's client area as shown and after GridWheelTurns turns of the
// wheel towards the user, and the record then current. Runs on a manual clock.
TGridRun RunGridHeadless();

}  // namespace X11Test
