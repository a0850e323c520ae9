#pragma once
// ControlType entries as the grid paints them. A ControlType list holds one line per field:
// FieldName;Kind;Parameters. The painter takes the last line of a field (names and kinds compared
// exactly), the kind as the second token and the rest of the line as parameters (at most 255
// characters). Tokens are not trimmed.
//
// Kinds and their parameters:
//   CheckBox     CheckedValue;UncheckedValue       a check box, checked when the text equals
//                                                  CheckedValue (a-z folded)
//   Bitmap       FitMode;CopyMode                  the picture of a graphic field
//   ImageIndex   FitMode                           image number <value> of the grid's image list
//   URL-Link                                       "display#address" shown as a link
//   CustomEdit, RichEdit, LookupCombo, Combo: ControlName;PaintAlways  a control edits the cell
//
// The list comes from form texts and data sets, so the grid checks it (kvCheckControlTypeList);
// a line that fails paints its column as plain text, and the grid says so once.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/rtl/wintypes.h"

class TDataSet;
class TStrings;

enum class TkvCellKind : int {
  None,  // no entry: plain text
  CheckBox,
  Bitmap,
  ImageIndex,
  URLLink,
  CustomEdit,
  RichEdit,
  LookupCombo,
  Combo,
  Unknown,  // a kind this grid does not know: plain text
};

enum class TkvBitmapFit : int { None, OriginalSize, StretchToFit, FitHeight, FitWidth };

// The kind of a kind word (exact text).
TkvCellKind kvCellKindOf(const std::string& Kind);
// CustomEdit, RichEdit, LookupCombo and Combo: a control named by the entry edits the cell.
bool kvIsEditorCellKind(TkvCellKind Kind);
// Token Index (0-based) of the ";"-separated parameters; empty past the last.
std::string kvControlTypeParameter(const std::string& Parameters, int Index);
// "Original Size", "Stretch To Fit", "Fit Height", "Fit Width"; anything else draws no picture.
TkvBitmapFit kvBitmapFitOf(const std::string& FitMode);
// The raster operation of a copy-mode text; SRCCOPY for any text outside the table.
DWORD kvBitmapCopyModeOf(const std::string& CopyMode);

// Where a picture of PW x PH goes in a cell at (L, T) of CW x CH, for a fit other than
// StretchToFit (which stretches into the cell) and None. ColLine and RowLine are 1 when the grid
// draws those lines. False when nothing is to be drawn (a picture or cell too small, or no fit).
bool kvBitmapPlacement(TkvBitmapFit Fit, int CW, int CH, int PW, int PH, int L, int T, int ColLine,
                       int RowLine, RECT& Source, RECT& Dest);
// Where the picture data of a graphic field's blob starts: past the 8-byte header (16-bit 1 and
// 256, then the 32-bit length of the rest) when the blob has one, else at 0.
size_t kvBitmapBlobStart(const uint8_t* Data, size_t Size);
// The display text and the address of a "display#address" text: the first two "#"-separated
// tokens; an empty address becomes the display text.
void kvSplitURLText(const std::string& Text, std::string& Display, std::string& Address);

// Why the list cannot be painted as written (empty when it can): a line without a kind, an empty
// field name, an unknown kind, or (with DataSet open) a field the data set lacks.
std::string kvCheckControlTypeList(const TStrings& ControlType, TDataSet* DataSet);
