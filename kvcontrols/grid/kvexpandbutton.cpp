// TkvExpandButton (see kvexpandbutton.h): the state, the glyphs and opening and closing the
// child grid inside the host grid's row.
//
// Opening, in the host's coordinates: the child goes under the button, the host's current row
// grows by the child's height, and when the child would reach below the host's client area the
// host shows its records shifted up by s rows (its row offset), s being the overflow in rows. A
// host that is itself an open child grid of an outer grid grows too, up to the outer button's
// child height, and makes the outer row as tall. Closing undoes each step.

#include "kvcontrols/grid/kvexpandbutton.h"

#include <algorithm>

#include "kvcontrols/editors/common/kvhelpers.h"
#include "kvcontrols/grid/kvdbgrid.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/forms/graphics/bitmap.h"
#include "platform/forms/graphics/imagelist.h"
#include "platform/gdi/text.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/message.h"
#include "platform/user/scrollbar.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TkvExpandGridIndents)
KORCAM_REGISTER_CLASS(TkvExpandButton)

namespace {

// Registered at start-up, as every window that wants to send it may ask for it by name.
const UINT ExpandDropDown = RegisterWindowMessage("EXPANDBUTTONDROPDOWN");

bool IsPublishedGrid(const TControl* Control) {
  return Control && kvInheritsFromClassName(&Control->ClassType(), "TkvDBGrid");
}

// Restores a flag on every way out.
class TFlagRaise {
 public:
  explicit TFlagRaise(bool& Flag) : FFlag(Flag) { Flag = true; }
  ~TFlagRaise() { FFlag = false; }
  TFlagRaise(const TFlagRaise&) = delete;
  TFlagRaise& operator=(const TFlagRaise&) = delete;

 private:
  bool& FFlag;
};

}  // namespace

UINT ExpandButtonDropDownMessage() {
  return ExpandDropDown;
}

void TkvExpandGridIndents::Assign(TPersistent* Source) {
  auto* Other = dynamic_cast<TkvExpandGridIndents*>(Source);
  if (!Other) {
    TPersistent::Assign(Source);
    return;
  }
  FX = Other->FX;
  FY = Other->FY;
}

// ---- construction ----------------------------------------------------------------------------------

TkvExpandButton::TkvExpandButton(TComponent* AOwner) : TkvDBCustomCheckBox(AOwner) {
  FShowText = false;
  FBoxAroundImage = true;
  FGridIndents = std::make_unique<TkvExpandGridIndents>();
  // The plus sign (index 0) and the minus sign (index 1); the bitmap's size is the glyphs' size.
  FGlyphs = std::make_unique<TImageList>(nullptr);
  for (const char* Name : {"KVEXPAND", "KVCOLLAPSE"}) {
    TBitmap Glyph;
    Glyph.LoadFromResourceName(nullptr, Name);
    if (FGlyphs->Count() == 0) FGlyphs->SetSize(Glyph.Width(), Glyph.Height());
    FGlyphs->AddMasked(&Glyph, clWhite);
  }
}

TkvExpandButton::~TkvExpandButton() = default;

void TkvExpandButton::SetGridIndents(TkvExpandGridIndents* Value) {
  if (Value && Value != FGridIndents.get()) FGridIndents->Assign(Value);
}

TCustomGrid* TkvExpandButton::Grid() const {
  return FGrid;
}
void TkvExpandButton::SetGrid(TCustomGrid* Value) {
  if (FGrid == Value) return;
  FGrid = Value;
  if (!Value) return;
  Value->FreeNotification(this);
  Value->SetVisible(false);
  if (IsPublishedGrid(Value)) Value->SetCtl3D(false);
}

void TkvExpandButton::SetAutoHideExpand(bool Value) {
  FAutoHideExpand = Value;
  Invalidate();
}

void TkvExpandButton::SetButtonAlignment(TAlignment Value) {
  FButtonAlignment = Value;
  Invalidate();
}

void TkvExpandButton::SetShowAsButton(bool Value) {
  FShowAsButton = Value;
  Invalidate();
}

void TkvExpandButton::Notification(TComponent* AComponent, TOperation Operation) {
  TkvDBCustomCheckBox::Notification(AComponent, Operation);
  if (Operation != opRemove || AComponent != FGrid) return;
  FGrid = nullptr;
  if (!Checked() || FExpanding) return;
  // A child grid freed while open leaves its row as a closed one would, and the button closed.
  auto* Host = dynamic_cast<TCustomGrid*>(Parent());
  if (Host && !Host->ComponentState().Contains(csDestroying)) RestoreHost(Host);
  const bool Saved = ClicksDisabled();
  SetClicksDisabled(true);
  SetState(cbUnchecked);
  SetClicksDisabled(Saved);
}

// ---- what the box shows --------------------------------------------------------------------------------

std::string TkvExpandButton::GetCaptionText() {
  TField* Field = GetField();
  if (Field && Field->DataSet() && Field->DataSet()->Active()) return Field->DisplayText();
  return std::string();
}

TCheckBoxState TkvExpandButton::GetDisplayState() {
  if (PaintingCopy())
    return InGrid() && FGrid && FGrid->Visible() && FPaintingCurrentCell ? cbChecked : cbUnchecked;
  return TkvDBCustomCheckBox::GetDisplayState();
}

TCustomImageList* TkvExpandButton::GetImages() {
  if (TCustomImageList* Own = Images()) return Own;
  return FGlyphs.get();
}

bool TkvExpandButton::HideGlyph() {
  if (ComponentState().Contains(csDesigning) || !FAutoHideExpand) return false;
  TField* Field = GetField();
  bool Shown;
  if (Field && Field->DataSet() && Field->DataSet()->Active() && !Field->IsNull() && Field->Text() != "0")
    Shown = true;
  else
    Shown = !((PaintingCopy() && InGrid()) || (FGrid && !FGrid->Visible()));
  if (OnCheckVisibleButton && DataLink()->DataSet()) OnCheckVisibleButton(this, DataLink()->DataSet(), Shown);
  return !Shown;
}

TAlignment TkvExpandButton::GetBoxAlignment() {
  switch (FButtonAlignment) {
    case taLeftJustify:
      return taRightJustify;  // the box's left side: as a check box whose caption is right of it
    case taRightJustify:
      return taLeftJustify;
    default:
      return taCenter;
  }
}

UINT TkvExpandButton::GetTextFormat() {
  return DT_NOPREFIX;
}

bool TkvExpandButton::ReleaseToggles() {
  // A click on an open child grid's button that did not have the focus only focuses it.
  return FFocusedAtPress || !Checked();
}

// ---- the state ---------------------------------------------------------------------------------------

void TkvExpandButton::DataChange() {
  // Another record under an open child grid closes it; the field's value never opens one.
  TDataSource* Source = DataLink()->DataSource();
  if (Source && Source->State() == dsBrowse && !FExpanding && State() != cbUnchecked) Toggle();
}

void TkvExpandButton::Toggle() {
  if (FToggling) return;
  TFlagRaise Toggling(FToggling);
  auto* Host = dynamic_cast<TkvCustomDBGrid*>(Parent());
  const bool KeepControls = Host && IsPublishedGrid(Host);
  if (KeepControls) Host->SetKeepCellControls(true);
  const TScopeExit Clear([Host, KeepControls] {
    if (KeepControls) Host->SetKeepCellControls(false);
  });
  const TCheckBoxState Before = State();
  if (Before == cbChecked)
    DoBeforeCollapse();
  else
    DoBeforeExpand();
  if (State() == Before) {
    switch (Before) {
      case cbChecked:
        SetState(cbUnchecked);
        break;
      case cbGrayed:
        SetState(cbChecked);
        break;
      default:
        if (FAllowGrayed) {
          SetState(cbGrayed);
        } else {
          if (KeepControls && Host->RowHeightPercent() != Host->BaseRowHeightPercent()) {
            Host->RestoreRowHeightPercent();
            Host->Repaint();
          }
          SetState(cbChecked);
        }
        break;
    }
  }
  if (Checked())
    DoAfterExpand();
  else
    DoAfterCollapse();
}

void TkvExpandButton::DoBeforeExpand() {
  if (OnBeforeExpand) OnBeforeExpand(this);
}

void TkvExpandButton::DoBeforeCollapse() {
  if (OnBeforeCollapse) OnBeforeCollapse(this);
}

void TkvExpandButton::DoAfterExpand() {
  if (OnAfterExpand) OnAfterExpand(this);
}

void TkvExpandButton::DoAfterCollapse() {
  if (OnAfterCollapse) OnAfterCollapse(this);
}

void TkvExpandButton::Dispatch(TMessage& Message) {
  if (Message.Msg == ExpandDropDown && ExpandDropDown != 0) {
    SetExpandState(this, true);
    return;
  }
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // The press focuses the button: whether it had the focus before decides the release.
      FFocusedAtPress = Focused();
      break;
    case WM_ERASEBKGND:
      if (InGrid() && !Focused()) {
        Message.Result = 1;
        return;
      }
      break;
    case WM_KILLFOCUS:
      if (InGrid()) {
        // The grid paints the button's picture in the cell now: only that place is repainted.
        TkvDBCustomCheckBox::Dispatch(Message);
        if (Parent()->HandleAllocated()) {
          const RECT Place = BoundsRect();
          InvalidateRect(Parent()->Handle(), &Place, FALSE);
        }
        return;
      }
      break;
    default:
      break;
  }
  TkvDBCustomCheckBox::Dispatch(Message);
}

// ---- opening and closing the child grid ----------------------------------------------------------------

void TkvExpandButton::Click() {
  if (FExpanding || !FGrid) return;
  TkvDBCustomCheckBox::Click();
  auto* Host = dynamic_cast<TCustomGrid*>(Parent());
  if (!Host || !FGrid) return;
  TFlagRaise Expanding(FExpanding);
  const TScopeExit ResetTarget([this] { FTargetRow = -1; });
  if (Checked())
    Expand(dynamic_cast<TkvCustomDBGrid*>(Host), Host);
  else
    Collapse(Host);
}

TkvExpandButton* TkvExpandButton::OuterButton(TCustomGrid* Host) const {
  auto* Outer = dynamic_cast<TkvDBGrid*>(Host->Parent());
  if (!Outer || !IsPublishedGrid(Outer)) return nullptr;
  auto* Button = dynamic_cast<TkvExpandButton*>(Outer->CellControl());
  return Button && Button->FAutoShrink && Button->FGrid == Host ? Button : nullptr;
}

void TkvExpandButton::Expand(TkvCustomDBGrid* KvHost, TCustomGrid* Host) {
  TCustomGrid* Child = FGrid;
  const int R = Host->DefaultRowHeight();
  bool Nested = false;
  for (int Index = 0; Index < Child->ControlCount(); ++Index)
    if (dynamic_cast<TkvExpandButton*>(Child->Controls(Index))) Nested = true;
  // 1. The child moves into the host, sized to its rows.
  FSavedParentHeight = 0;
  if (FChildHeight == 0) FChildHeight = Child->Height();
  Child->SetParent(Host);
  auto* KvChild = dynamic_cast<TkvCustomDBGrid*>(Child);
  if (KvChild && IsPublishedGrid(Child) && FAutoShrink) {
    if ((Child->ScrollBars() == ssHorizontal || Child->ScrollBars() == ssBoth) && Child->HandleAllocated())
      SetScrollRange(Child->Handle(), SB_HORZ, 0, 0, TRUE);
    Child->SetHeight(FChildHeight);
    KvChild->UpdateRowCount();
    KvChild->FitHeightToRows();
  }
  // 2. How many rows the host must shift for the child to fit below the current row.
  const RECT Cell = Host->CellRect(Host->LeftCol(), Host->Row());
  const int Overflow = (Nested ? FChildHeight : Child->Height()) + Cell.bottom - Host->ClientHeight() - 1;
  const bool RowLines = !KvHost || KvHost->Options().Contains(dgRowLines) ||
                        !KvHost->Options().Contains(dgRowLinesDisableFixed);
  int Shift = Overflow < 1 ? 0 : RowLines ? Overflow / (R + 1) + 1 : Overflow / R + 1;
  // 3. A child that holds expand buttons itself keeps room for its own children.
  const int InitialTarget = FTargetRow;
  if (Nested && KvHost && KvHost->Options().Contains(dgTitles) && FAutoShrink) {
    const int Fit = (Host->ClientHeight() - FChildHeight - Height() - Host->RowHeights(0) - 3) / R + 1;
    FTargetRow = FTargetRow == -1 ? std::min(Fit, Host->Row() - Shift) : std::min(FTargetRow, Fit);
    if (FTargetRow >= 0 && Shift > 0) FTargetRow = std::min(FTargetRow, Host->Row() - Shift);
  }
  // 4. The expanded record goes to the target row when there is one.
  bool Placed = false;
  TDataLink* Link = KvHost ? KvHost->DataLink() : nullptr;
  if (FTargetRow < 0) {
    const int DataRow = KvHost ? KvHost->DataRowOf(Host->Row()) : Host->Row() - Host->FixedRows();
    Shift = std::max(0, std::min(Shift, DataRow));
  } else {
    Shift = 0;
    if (Link && Link->Active() && Link->DataSet() && Link->BufferCount() != FTargetRow) {
      const int Wanted = Link->BufferCount() - FTargetRow;
      const int OriginalActive = Link->ActiveRecord();
      const int Moved = Link->DataSet()->MoveBy(Wanted);
      Link->DataSet()->MoveBy(-Moved);
      if (Moved < Wanted) {
        Shift = Link->ActiveRecord() + 1 - FTargetRow;
        if (Shift < 0)
          throw EkvExpandError("Shift Amount: " + std::to_string(Shift) +
                               "\rTrue Scroll Amount: " + std::to_string(Moved) +
                               "\rOrigActiveRecord: " + std::to_string(OriginalActive) +
                               "\rDesiredRow: " + std::to_string(FTargetRow) +
                               "\rOrigDesiredRow: " + std::to_string(InitialTarget) + "\r");
      }
    }
    ScrollToRow(Host, FTargetRow);
    FExpandedRow = FTargetRow;
    const RECT Current = Host->CellRect(Host->Col(), Host->Row());
    SetTop(Current.top);
    SetVisible(true);
    Placed = true;
  }
  // 5. Otherwise the button goes up with its row.
  if (!Placed) SetTop(Top() - Shift * (RowLines ? R + 1 : R));
  // 6. The child under the button.
  if (IsPublishedGrid(Child)) Child->SetCtl3D(false);
  // The button lies where its cell shows. A right-to-left host shows its cells mirrored, and the
  // child is placed as mirrored: the indent is taken from the button's right and the child
  // reaches to the left from there.
  if (KvHost && KvHost->UseRightToLeftAlignment())
    Child->SetLeft(Left() + Width() - 11 - FGridIndents->X() - Child->Width());
  else
    Child->SetLeft(Left() + 11 + FGridIndents->X());
  Child->SetTop(Top() + Height() + FGridIndents->Y());
  Child->SetVisible(true);
  if (Child->CanFocus()) Child->SetFocus();
  // 7. A host that is itself an open child grid grows with its child, and so does its row.
  if (TkvExpandButton* Outer = OuterButton(Host)) {
    auto* OuterGrid = static_cast<TCustomGrid*>(Host->Parent());
    FSavedParentHeight = Host->Height();
    FSavedOuterRowHeight = OuterGrid->RowHeights(OuterGrid->Row());
    Host->SetHeight(std::min(Outer->FChildHeight, Host->Height() + Child->Height()));
    OuterGrid->SetRowHeights(OuterGrid->Row(), Host->Height() + OuterGrid->DefaultRowHeight() - 1);
  }
  // 8. The shift and the tall row.
  if (KvHost) KvHost->SetRowOffset(Shift);
  if (!Placed) {
    const int Active = Link && Link->Active() ? Link->ActiveRecord() : Host->Row() - Host->FixedRows();
    FExpandedRow = Active + Host->FixedRows() - (KvHost ? KvHost->RowOffset() : 0);
  }
  Host->SetRowHeights(FExpandedRow, Host->RowHeights(FExpandedRow) + Child->Height() - 1);
  ScrollToRow(Host, FExpandedRow);
}

void TkvExpandButton::Collapse(TCustomGrid* Host) {
  TCustomGrid* Child = FGrid;
  // Children of the child first, so that nothing stays open inside a hidden grid.
  for (int Index = 0; Index < Child->ControlCount(); ++Index)
    if (auto* Inner = dynamic_cast<TkvExpandButton*>(Child->Controls(Index)); Inner && Inner->Checked())
      SetExpandState(Inner, false);
  Child->SetVisible(false);
  if (Host->CanFocus() && !ComponentState().Contains(csDestroying)) Host->SetFocus();
  RestoreHost(Host);
}

void TkvExpandButton::RestoreHost(TCustomGrid* Host) {
  auto* KvHost = dynamic_cast<TkvCustomDBGrid*>(Host);
  const int R = Host->DefaultRowHeight();
  if (FExpandedRow < Host->RowCount()) Host->SetRowHeights(FExpandedRow, R);
  if (KvHost) {
    KvHost->SetRowOffset(0);
    TDataLink* Link = KvHost->DataLink();
    if (Link->Active()) {
      // The rows the tall row hid come back.
      KvHost->UpdateRowCount();
      ScrollToRow(Host, Link->ActiveRecord() + Host->FixedRows());
    }
  }
  if (Host->Parent() && Host->Parent()->InheritsFrom("TCustomGrid")) Host->Invalidate();
  if (FSavedParentHeight != 0) {
    Host->SetHeight(FSavedParentHeight);
    if (auto* OuterGrid = dynamic_cast<TCustomGrid*>(Host->Parent()))
      OuterGrid->SetRowHeights(OuterGrid->Row(), FSavedOuterRowHeight);
    FSavedParentHeight = 0;
  }
}

void TkvExpandButton::ScrollToRow(TCustomGrid* Host, int Row) {
  if (FGrid && !IsPublishedGrid(FGrid) && FGrid->HandleAllocated()) FGrid->Repaint();
  const int KeptLeft = Left();
  auto* KvHost = dynamic_cast<TkvCustomDBGrid*>(Host);
  if (KvHost) KvHost->BeginRedrawLock();
  {
    const TScopeExit End([KvHost] {
      if (KvHost) KvHost->EndRedrawLock(false);
    });
    if (Row >= Host->FixedRows() && Row < Host->RowCount() && Row != Host->Row()) Host->SetRow(Row);
    if (Host->LeftCol() < Host->FixedCols()) Host->SetLeftCol(Host->FixedCols());
  }
  Host->Invalidate();
  SetLeft(KeptLeft);
}

// ---- the entry point ---------------------------------------------------------------------------------

void SetExpandState(TWinControl* Control, bool Expand) {
  auto* Button = dynamic_cast<TkvExpandButton*>(Control);
  if (!Button || Button->Checked() == Expand) return;
  if (Expand) {
    if (auto* Host = dynamic_cast<TkvDBGrid*>(Button->Parent()); Host && IsPublishedGrid(Host))
      Host->PositionCellControl();
  }
  Button->Toggle();
}
