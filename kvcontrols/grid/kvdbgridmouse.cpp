// TkvCustomDBGrid: the mouse. A click on a data cell moves the data set to the clicked record
// (by the number of rows between it and the current one) and the current column to the clicked
// column, with the column notices; a click on the current cell starts editing. A click on a link
// cell opens its address with the desktop's opener. Title cells work as buttons when
// TitleButtons is set; dragging a title moves its column (kvdbgridtitledrag.cpp), and dragging a
// title's right border sizes the column, which the grid keeps as the field's display width or the
// entry's width.
// With dgMultiSelect, Ctrl+click adds or removes a record, Shift+click selects the records
// from the last clicked one, and with msoAutoUnselect a plain click selects only its record.

#include <algorithm>
#include <cstdlib>

#include "kvcontrols/editors/common/kvhelpers.h"
#include "kvcontrols/editors/common/kvtextutils.h"
#include "kvcontrols/grid/kvcustomdbgrid.h"
#include "kvcontrols/grid/kvdbgridselected.h"
#include "kvcontrols/grid/kvexpandbutton.h"
#include "platform/classes/object.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/forms/core/screen.h"
#include "platform/gdi/rect.h"
#include "platform/rtl/scopeexit.h"
#include "platform/shell/shellapi.h"
#include "platform/user/user.h"

namespace {

std::string UpperAscii(std::string Text) {
  for (char& Ch : Text)
    if (Ch >= 'a' && Ch <= 'z') Ch = char(Ch - 'a' + 'A');
  return Text;
}

}  // namespace

std::string kvGridLinkAddress(const std::string& Address) {
  std::string Result = Address;
  const std::string Upper = UpperAscii(Address);
  // A mail address: an at sign after the first character and before the first dot (or in one
  // without any dot after it) goes to the mail program.
  const size_t At = Address.find('@');
  if (Upper.find("MAILTO:") == std::string::npos && At != std::string::npos && At > 0) {
    const size_t Dot = Address.find('.');
    if (Dot == std::string::npos || At < Dot) Result = "MailTo:" + Address;
  }
  // The text comes from the data: only web, file-transfer and mail addresses are handed to the
  // desktop's opener, never a path or a program.
  const std::string Check = UpperAscii(Result);
  for (const char* Scheme : {"HTTP://", "HTTPS://", "FTP://", "MAILTO:"})
    if (Check.rfind(Scheme, 0) == 0) return Result;
  if (Check.rfind("WWW.", 0) == 0) return "http://" + Result;
  return std::string();
}

// ---- cells and titles under the mouse --------------------------------------------------------------

std::string TkvCustomDBGrid::FieldNameOfColumn(int ACol) {
  const int DataCol = DataColumnOf(ACol);
  if (FDataLink->Active()) {
    TField* Field = FieldOfDataColumn(DataCol);
    return Field ? Field->FieldName() : std::string();
  }
  if (DataCol < 0 || DataCol >= FSelected->Count()) return std::string();
  return kvSelectedLinePart((*FSelected)[DataCol], kvSelectedName);
}

bool TkvCustomDBGrid::GetCellControlInfo(int ACol, int ARow, std::string& Checked, std::string& Unchecked) {
  if (!IsDataCell(ACol, ARow)) return false;
  // The entry the cell is painted with decides, so a box toggles between the values it shows.
  TkvCacheColInfoItem* Cache = ColumnCache(ACol);
  if (!Cache || Cache->CellKind != TkvCellKind::CheckBox) return false;
  Checked = kvControlTypeParameter(Cache->Parameters, 0);
  Unchecked = kvControlTypeParameter(Cache->Parameters, 1);
  return true;
}

bool TkvCustomDBGrid::IsSelectedCheckBoxColumn(int ACol) {
  TkvCacheColInfoItem* Cache = ColumnCache(ACol);
  return Cache && Cache->CellKind == TkvCellKind::CheckBox &&
         kvEqualsIgnoreCase(FieldNameOfColumn(ACol), "selected");
}

void TkvCustomDBGrid::ClearTitleClick() {
  FPressedTitleCol = -1;
  FPressedTitleRow = -1;
  FPressedGroupTitle = false;
}

void TkvCustomDBGrid::PressTitle(int ACol, int ARow, int Y) {
  if (!FTitleButtons || ComponentState().Contains(csDesigning)) return;
  FPressedTitleCol = ACol;
  FPressedTitleRow = ARow;
  FPressedGroupTitle = false;
  FTitlePressPoint = POINT{-1, -1};
  RECT Pressed = CellRect(ACol, ARow);
  if (ACol >= FIndicatorOffset && !ColumnOfDataCol(DataColumnOf(ACol))->GroupName().empty()) {
    // The upper half of a grouped column's title is its group's header.
    int First = ACol, Last = ACol;
    RECT Header{};
    GetGroupHeaderRect(ACol, ARow, First, Last, true, Header);
    if (Y < Header.bottom) {
      FPressedGroupTitle = true;
      Pressed = Header;
    } else {
      GetTitleRect(ACol, ARow, Pressed);
    }
  }
  const RECT Grown = MirroredRect(RECT{Pressed.left, Pressed.top, Pressed.right + 1, Pressed.bottom + 1});
  ::InvalidateRect(Handle(), &Grown, FALSE);
}

// ---- the mouse ------------------------------------------------------------------------------------

TGridCoord TkvCustomDBGrid::MouseCoord(int X, int Y) {
  return TCustomGrid::MouseCoord(MirroredX(X), Y);
}

int TkvCustomDBGrid::MirroredX(int X) const {
  return UseRightToLeftAlignment() ? ClientWidth() - X : X;
}

RECT TkvCustomDBGrid::MirroredRect(const RECT& Rect) const {
  if (!UseRightToLeftAlignment()) return Rect;
  return RECT{ClientWidth() - Rect.right, Rect.top, ClientWidth() - Rect.left, Rect.bottom};
}

void TkvCustomDBGrid::CalcSizingState(int X, int Y, TGridState& State, int32_t& Index, int32_t& SizingPos,
                                      int32_t& SizingOfs, TGridDrawInfo& FixedInfo) {
  // The borders are found along the cells' layout, where the mouse is mirrored on a right-to-left
  // grid.
  const int Position = MirroredX(X);
  TCustomGrid::CalcSizingState(Position, Y, State, Index, SizingPos, SizingOfs, FixedInfo);
  if (State == gsNormal && FOptions.Contains(dgFixedResizable) && FOptions.Contains(dgColumnResize) &&
      TCustomGrid::Options().Contains(goColSizing) && Y < FixedInfo.Vert.FixedBoundary) {
    // The right border of each fixed data column catches the mouse as a scrolling column's does:
    // 7 pixels (or the line's width when wider) around the line. The indicator column keeps its
    // width.
    const int LineWidth = FixedInfo.Horz.EffectiveLineWidth;
    const int Range = std::max(LineWidth, 7);
    const int Back = LineWidth < 7 ? (7 - LineWidth) / 2 : 0;
    int Line = 0;
    for (int ACol = 0; ACol < TCustomGrid::FixedCols(); ++ACol) {
      const int Width = ColWidths(ACol);
      if (Width < 0) continue;
      Line += Width;
      if (ACol >= FIndicatorOffset && Position >= Line - Back && Position <= Line - Back + Range) {
        State = gsColSizing;
        Index = ACol;
        SizingPos = Line;
        SizingOfs = Line - Position;
        break;
      }
      Line += LineWidth;
    }
  }
  if (State == gsColSizing) {
    // The column left of the border (in reading order).
    const TGridCoord Near = TCustomGrid::MouseCoord(Position - 5, Y);
    // A group's header spans the borders of its columns but the last: none of them sizes there.
    if (FOptions.Contains(dgTitles) && Near.Y == 0 && Near.X >= FIndicatorOffset &&
        !ColumnOfDataCol(DataColumnOf(Near.X))->GroupName().empty()) {
      int First = Near.X, Last = Near.X;
      RECT Header{};
      GetGroupHeaderRect(Near.X, 0, First, Last, false, Header);
      if (Near.X != Last && Y < Header.bottom) State = gsNormal;
    }
    // Proportional columns fill the grid exactly: the last one's right edge is the grid's own.
    if (IsProportionalSizing() && (Near.X < 0 || Near.X == ColCount() - 1)) State = gsNormal;
  }
  // The dragged border's line follows the mouse on the screen: its place is kept in client
  // coordinates while the mouse moves, and taken back into the layout when the mouse lets go.
  if (State == gsColSizing && UseRightToLeftAlignment()) {
    SizingPos = MirroredX(SizingPos);
    SizingOfs = -SizingOfs;
  }
}

void TkvCustomDBGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  SetSizingColumn(-1, 0);
  HideCellHint();
  const int OldRow = Row();
  const int OldOffset = CurrentExpandButton() ? FRowOffset : 0;
  if (Button == mbLeft && Shift.Contains(ssDouble)) {
    if (AcquireFocusForField()) DblClick();
    return;
  }
  if (Sizing(X, Y)) {
    TGridDrawInfo DrawInfo;
    CalcDrawInfo(DrawInfo);
    // The column before the border: left of it, or right of it on a right-to-left grid.
    const TGridCoord Left = MouseCoord(UseRightToLeftAlignment() ? X + 8 : X - 8, Y);
    if (Left.X >= 0) SetSizingColumn(Left.X, ColWidths(Left.X));
    if (FDataLink->Active()) FDataLink->UpdateRecord();
    TCustomGrid::MouseDown(Button, Shift, X, Y);
    return;
  }
  const TGridCoord Cell = MouseCoord(X, Y);
  if (Cell.X < 0 || Cell.Y < 0) {
    if (AcquireFocusForField()) TCustomControl::MouseDown(Button, Shift, X, Y);
    return;
  }
  const bool NewCell = !(Cell == FCurrent) && !(FOptions.Contains(dgIndicator) && Cell.X == 0);
  const int OldLeft = LeftCol();

  if (Cell.Y < FTitleOffset) {
    if (!AcquireFocusForField()) return;
    if (Button == mbLeft) {
      PressTitle(Cell.X, Cell.Y, Y);
      FTitleClickSuppressed = false;
      FTitlePressPoint = POINT{X, Y};
    }
    if (TCustomGrid::Options().Contains(goColMoving) && Button == mbLeft) {
      if (Cell.X >= FixedCols()) {
        TrackTitleDrag(X, Y);
        TCustomControl::MouseDown(Button, Shift, X, Y);
      } else {
        TCustomGrid::MouseDown(Button, Shift, X, Y);
      }
      return;
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
    return;
  }

  if (FDataLink->Active()) {
    // The focus, column and cell notices run the program's handlers, which may free the grid: the
    // click then goes no further (no record move, no link opened, no selection).
    const TObjectProtector Protect(this);
    if (Cell == FCurrent && !HasCellControl(Cell.X, Cell.Y) && !IsMemoCell(Cell.X, Cell.Y) &&
        Button != mbRight && CanEditGrid())
      ShowCellEditor();
    const bool SavedSuppressCellChanged = FSuppressCellChanged;
    if (Cell.Y != OldRow) FSuppressEditor = true;
    FSuppressCellChanged = true;
    const TScopeExit Lift([this, SavedSuppressCellChanged] {
      FSuppressEditor = false;
      FSuppressCellChanged = SavedSuppressCellChanged;
    });
    if (NewCell && FCellControl) FCellControl->SetLeft(ClientWidth() + 10);
    if (!AcquireFocusForField() || !Protect.Alive()) return;
    if (!FOptions.Contains(dgRowSelect) &&
        (Cell.X >= FixedCols() || (FOptions.Contains(dgFixedEditable) && Cell.X >= FIndicatorOffset)))
      MoveToColumn(DataColumnOf(Cell.X));
    if (!Protect.Alive()) return;
    FSuppressEditor = false;
    // The clicked row is counted from the current one: the data set moves by the difference.
    if (Cell.Y != OldRow && FDataLink->Active()) MoveToClickedRow(Cell.Y, OldRow);
    FSuppressCellChanged = SavedSuppressCellChanged;
    if (NewCell && Protect.Alive()) DoCellChanged();
    if (!Protect.Alive()) return;

    TkvCacheColInfoItem* Cache = ColumnCache(Cell.X);
    if (Button == mbLeft && Cache && Cache->CellKind == TkvCellKind::URLLink && FDataLink->Active())
      OpenLinkOfCell(Cell.X);
    if (!Protect.Alive()) return;
    if (FOptions.Contains(dgMultiSelect) && FDataLink->Active()) MultiSelectClick(Cell.X, Button, Shift);
    InvalidateCell(Col(), Row());
  }
  if (CurrentExpandButton() && !FEditControlOptions.Contains(ecoDisableCustomControls)) {
    PositionCellControl();
  } else if (HandleAllocated()) {
    // Only the current cell now: its control is laid over it while it paints.
    const RECT Current = MirroredRect(CellRect(Col(), Row()));
    ::InvalidateRect(Handle(), &Current, FALSE);
  }
  Update();
  if (NewCell && FCellControl && Button == mbLeft && LeftCol() == OldLeft && !Shift.Contains(ssCtrl) &&
      !FCellControl->InheritsFrom("TCustomEdit"))
    ClickThrough(Cell, X, Y, OldRow, OldOffset);
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TkvCustomDBGrid::MoveToClickedRow(int ClickedRow, int OldRow) {
  TDataSet* DataSet = FDataLink->DataSet();
  if (!DataSet) return;
  const auto BookmarkAt = [this, DataSet](int Index) {
    const int Saved = FDataLink->ActiveRecord();
    FDataLink->SetActiveRecord(Index);
    const TBookmark Bookmark = DataSet->GetBookmark();
    FDataLink->SetActiveRecord(Saved);
    return Bookmark;
  };
  TBookmark Clicked;
  if (DataSet->State() == dsInsert || DataSet->State() == dsEdit) {
    // The record being edited is posted or, untouched and new, dropped before the move, and the
    // rows shift when it goes or moves: the move is counted to where the clicked record shows
    // then, not to the row that was clicked.
    const int Index = ClickedRow - FTitleOffset + FRowOffset;
    if (Index >= 0 && Index < FDataLink->RecordCount()) Clicked = BookmarkAt(Index);
    if (!Clicked.empty()) DataSet->CheckBrowseMode();
  }
  if (!Clicked.empty() && DataSet->State() == dsBrowse) {
    for (int Index = 0; Index < FDataLink->RecordCount(); ++Index) {
      const int Compared = DataSet->CompareBookmarks(BookmarkAt(Index), Clicked);
      if (Compared == 0 || Compared == 2) {
        FDataLink->MoveBy(Index - FDataLink->ActiveRecord());
        return;
      }
    }
    // Posting moved the rows away from it altogether.
    if (DataSet->BookmarkValid(Clicked)) {
      DataSet->GotoBookmark(Clicked);
      return;
    }
  }
  FDataLink->MoveBy(ClickedRow - OldRow);
}

void TkvCustomDBGrid::ClickThrough(const TGridCoord& Cell, int X, int Y, int OldRow, int OldOffset) {
  TWinControl* Control = FCellControl;
  if (!Control->HandleAllocated() || !Control->Visible()) return;
  const POINT InControl{X - Control->Left(), Y - Control->Top()};
  // A window inside the control (a radio group's button) gets the whole click.
  for (int Index = 0; Index < Control->ControlCount(); ++Index) {
    auto* Child = dynamic_cast<TWinControl*>(Control->Controls(Index));
    if (!Child || !Child->Visible() || !Child->HandleAllocated()) continue;
    const RECT Bounds = Child->BoundsRect();
    if (!PtInRect(&Bounds, InControl)) continue;
    const LPARAM At = MAKELPARAM(InControl.x - Bounds.left, InControl.y - Bounds.top);
    SendMessage(Child->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, At);
    SendMessage(Child->Handle(), WM_LBUTTONUP, 0, At);
    return;
  }
  TkvExpandButton* Expand = CurrentExpandButton();
  TkvCacheColInfoItem* Cache = ColumnCache(Cell.X);
  if (Expand && Cache && Cache->Control == Expand && Cell.Y != OldRow) {
    // A click on the sign of another row's button opens that row's child grid at once. Only the
    // horizontal place counts: the sign stands at the top of a tall row.
    RECT Sign{};
    Expand->GetButtonRect(Sign);
    // A button laid out right to left (in a right-to-left grid) draws its sign mirrored.
    if (Expand->UseRightToLeftAlignment())
      Sign =
          RECT{Expand->ClientWidth() - Sign.right, Sign.top, Expand->ClientWidth() - Sign.left, Sign.bottom};
    if (InControl.x >= Sign.left - 4 && InControl.x < Sign.right + 4) {
      SetRowOffset(OldOffset);
      const bool Above = Row() < OldRow + OldOffset && OldOffset >= 1;
      Expand->SetTargetRow(Above ? Cell.Y : -1);
      const TScopeExit Reset([Expand] { Expand->SetTargetRow(-1); });
      SetExpandState(Expand, true);
      return;
    }
  }
  // Anything else is pressed where the click was; its release follows from the mouse.
  SendMessage(Control->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(InControl.x, InControl.y));
}

void TkvCustomDBGrid::OpenLinkOfCell(int ACol) {
  TField* Field = FieldOfDataColumn(DataColumnOf(ACol));
  if (!Field) return;
  std::string Display, Address;
  SplitURLText(Field->DisplayText(), Display, Address);
  bool UseDefault = true;
  OnURLOpen(this, Address, Field, UseDefault);
  DoURLOpen(Address);
  if (!UseDefault) return;
  const std::string Target = kvGridLinkAddress(Address);
  if (Target.empty()) return;
  const TCursor Saved = Screen->Cursor();
  Screen->SetCursor(crHourGlass);
  const TScopeExit Restore([Saved] { Screen->SetCursor(Saved); });
  ShellExecute(Handle(), "OPEN", Target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void TkvCustomDBGrid::MultiSelectClick(int ACol, TMouseButton Button, TShiftState Shift) {
  if (IsSelectedCheckBoxColumn(ACol)) return;
  TDataSet* DataSet = FDataLink->DataSet();
  if (!DataSet) return;
  DataSet->CheckBrowseMode();
  const TBookmark Current = DataSet->GetBookmark();
  if (Shift.Contains(ssShift) && !FShiftAnchor.empty() && DataSet->BookmarkValid(FShiftAnchor)) {
    // Shift extends the selection from the last clicked record; the anchor stays.
    SelectRange(Current, FShiftAnchor);
    return;
  }
  if (Shift.Contains(ssCtrl) || Shift.Contains(ssShift)) {
    if (IsCurrentRecordSelected())
      UnselectRecord();
    else
      SelectRecord();
  } else if (FMultiSelectOptions.Contains(msoAutoUnselect) && Button == mbLeft) {
    UnselectAll();
    SelectRecord();
  }
  FShiftAnchor = Current;
}

void TkvCustomDBGrid::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomGrid::MouseMove(Shift, X, Y);
  // A title pressed and then dragged is no click any more.
  if (FPressedTitleCol >= 0 && FTitlePressPoint.x >= 0 &&
      (std::abs(X - FTitlePressPoint.x) > 2 || std::abs(Y - FTitlePressPoint.y) >= 3)) {
    const int PressedCol = FPressedTitleCol, PressedRow = FPressedTitleRow;
    ClearTitleClick();
    FTitleClickSuppressed = true;
    InvalidateCell(PressedCol, PressedRow);
  }
  const TGridCoord Cell = MouseCoord(X, Y);
  TkvCacheColInfoItem* Cache = Cell.X >= 0 ? ColumnCache(Cell.X) : nullptr;
  const bool OverLink = Cell.Y >= FTitleOffset && IsDataCell(Cell.X, Cell.Y) && Cache &&
                        Cache->CellKind == TkvCellKind::URLLink;
  if (OverLink) {
    if (Cell.X != FURLHoverCol || Cell.Y != FURLHoverRow) {
      if (Cursor() != crHandPoint) FSavedCursor = Cursor();
      SetCursor(crHandPoint);
      FOverLink = true;
      if (FURLHoverCol >= 0) InvalidateCell(FURLHoverCol, FURLHoverRow);
      FURLHoverCol = Cell.X;
      FURLHoverRow = Cell.Y;
      InvalidateCell(Cell.X, Cell.Y);
    }
  } else {
    ClearLinkHover();
  }
  UpdateCellHint(X, Y);
}

void TkvCustomDBGrid::ClearLinkHover() {
  if (!FOverLink) return;
  if (Cursor() == crHandPoint) SetCursor(FSavedCursor);
  FOverLink = false;
  if (FURLHoverCol >= 0) InvalidateCell(FURLHoverCol, FURLHoverRow);
  FURLHoverCol = -1;
  FURLHoverRow = -1;
}

void TkvCustomDBGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  const TGridState State = FGridState;
  const int SizedColumn = FSizingColumn;
  const int SizedRow = State == gsRowSizing ? FSizingIndex : -1;
  if (State == gsColSizing && UseRightToLeftAlignment()) {
    // The line was drawn where the border shows; the new width is measured along the layout.
    if (SizingLineShown()) {
      TGridDrawInfo DrawInfo;
      CalcDrawInfo(DrawInfo);
      DrawSizingLine(DrawInfo);
    }
    FSizingPos = MirroredX(FSizingPos);
  }
  TCustomGrid::MouseUp(Button, Shift, X, Y);
  if (State == gsColSizing && SizedColumn >= 0) OnColWidthChanged(this, SizedColumn);
  if (SizedRow >= 0 && SizedRow < RowCount() && FOptions.Contains(dgRowResize)) RowSized(SizedRow);
  if (FPressedTitleCol >= 0) {
    const int PressedCol = FPressedTitleCol, PressedRow = FPressedTitleRow;
    ClearTitleClick();
    InvalidateRow(PressedRow);
    const TGridCoord Cell = MouseCoord(X, Y);
    if (!FTitleClickSuppressed && Cell.X == PressedCol && Cell.Y == PressedRow && Y >= 0) {
      std::string Name = FieldNameOfColumn(PressedCol);
      if (!Name.empty()) {
        // A release on a group's header reports the group.
        const std::string Group = ColumnOfDataCol(DataColumnOf(PressedCol))->GroupName();
        if (!Group.empty() && PressedCol >= FIndicatorOffset) {
          int First = PressedCol, Last = PressedCol;
          RECT Header{};
          GetGroupHeaderRect(PressedCol, 0, First, Last, true, Header);
          const POINT Point{MirroredX(X), Y};
          if (PtInRect(&Header, Point)) Name = Group;
        }
        OnTitleButtonClick(this, Name);
        DoTitleButtonClick(PressedCol);
      }
    }
  }
  ClearTitleClick();
  FTitleClickSuppressed = false;
  FTitlePressPoint = POINT{-1, -1};
  SetSizingColumn(-1, 0);
}

void TkvCustomDBGrid::RowSized(int ARow) {
  // A row dragged taller or shorter sets the height of every row, as a percentage of the text
  // height; never below the percentage the program set.
  const int TextHeight = std::max(1, TextHeightOf(Font(), "W") + 2 + (FOptions.Contains(dgRowLines) ? 1 : 0));
  int Limit = ClientRect().bottom - 1;
  if (FOptions.Contains(dgTitles)) Limit -= RowHeights(0);
  const int NewHeight = std::min(RowHeights(ARow), Limit);
  const int Percent = std::max(NewHeight * 100 / TextHeight, FBaseRowHeightPercent);
  if (Percent == FRowHeightPercent) SetRowHeights(ARow, TextHeight * FBaseRowHeightPercent / 100);
  FRowHeightPercent = Percent;
  SizeColumns();
}

// ---- columns moved and sized by the user ---------------------------------------------------------

void TkvCustomDBGrid::ColumnMoved(int32_t FromIndex, int32_t ToIndex) {
  // The typed text goes into its field while the columns still map to the fields they showed:
  // the layout run below refreshes the editor from whatever field then sits under the cursor.
  if (FDataLink->Active()) FDataLink->UpdateRecord();
  TCustomGrid::ColumnMoved(FromIndex, ToIndex);
  const int From = FromIndex - FIndicatorOffset, To = ToIndex - FIndicatorOffset;
  if (!ColumnsFromFields()) {
    if (From >= 0 && To >= 0 && From < FSelected->Count() && To < FSelected->Count())
      FSelected->Move(From, To);
    SizeColumns();
  } else if (FDataLink->Active() && FDataLink->DataSet()) {
    TField* Moved = Fields(From);
    TField* Target = Fields(To);
    if (Moved && Target) Moved->SetIndex(Target->Index());
  }
  InvalidateFooter();
  OnColumnMoved(this, From, To);
}

void TkvCustomDBGrid::ColWidthsChanged() {
  TCustomGrid::ColWidthsChanged();
  // Only a width the user dragged is kept; the grid's own layout writes widths as well.
  if (FColWidthUpdateCount > 0 || FLayoutCount > 0 || !FDataLink->Active() || !HandleAllocated()) return;
  if (FGridState != gsNormal && FGridState != gsColSizing) return;
  const int ZeroWidth = std::max(1, TextWidthOf(Font(), "0"));
  {
    ++FColWidthUpdateCount;
    const TScopeExit Done([this] { --FColWidthUpdateCount; });
    for (int DataCol = 0; DataCol < FDataLink->FieldCount(); ++DataCol) {
      const int ACol = DataCol + FIndicatorOffset;
      if (ACol >= ColCount()) break;
      const int Characters = std::max(0, (ColWidths(ACol) + std::max(0, ZeroWidth / 2 - 3) - 4) / ZeroWidth);
      if (ColumnsFromFields()) {
        if (TField* Field = Fields(DataCol); Field && Field->DisplayWidth() != Characters)
          Field->SetDisplayWidth(Characters);
      } else if (DataCol < FSelected->Count()) {
        const std::string Line = (*FSelected)[DataCol];
        SetSelectedEntryPart(FSelected.get(), kvSelectedLinePart(Line, kvSelectedName),
                             std::to_string(Characters), DataCol, kvSelectedWidth);
      }
    }
  }
  SizeColumns();
}
