// The tree combo's face: the node's image in front of the text, the text itself where the edit
// does not show it (a fixed list with the focus, unfocused, a grid cell or a copy of one), and
// where the text starts.

#include <algorithm>

#include "platform/db/field.h"
#include "platform/forms/graphics/canvas.h"
#include "platform/forms/graphics/imagelist.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/text.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/user.h"
#include "vcontrols/combos/vctreecombo.h"
#include "vcontrols/common/vchosts.h"

using namespace vccombo;

int TvcCustomTreeCombo::GetLeftIndent() {
  int Indent = TvcCustomCombo::GetLeftIndent();
  if (!ParentIsGrid(this)) ++Indent;
  if (TCustomImageList* Images = FTreeView->Images()) Indent += Images->Width() + 2;
  return Indent;
}

RECT TvcCustomTreeCombo::GetEditRect() {
  RECT Rect = TvcCustomCombo::GetEditRect();
  Rect.right = std::max<LONG>(Rect.right, Rect.left + 10);
  return Rect;
}

bool TvcCustomTreeCombo::IsTextEditable() const {
  return FStyle != csDropDownList || (FPopupPanel && FPopupPanel->Visible()) || FShowMatchText;
}

void TvcCustomTreeCombo::DisableTyping() {
  // Matching text keeps the caret: the typed part shows where it ends.
  if (!FShowMatchText) TvcCustomCombo::DisableTyping();
}

void TvcCustomTreeCombo::PaintText(TCanvas* ACanvas, RECT R, bool Highlight, bool GridCell,
                                   const std::string& Text) {
  const TColor SavedBrush = ACanvas->Brush()->Color();
  const TBrushStyle SavedStyle = ACanvas->Brush()->Style();
  ACanvas->SetFont(Font());
  const TColor SavedFont = ACanvas->Font()->Color();
  if (!Enabled()) ACanvas->Font()->SetColor(clGrayText);
  TScopeExit Restore([ACanvas, SavedBrush, SavedFont, SavedStyle] {
    ACanvas->Brush()->SetColor(SavedBrush);
    ACanvas->Brush()->SetStyle(SavedStyle);
    ACanvas->Font()->SetColor(SavedFont);
  });

  const bool Copy = FControlState.Contains(csPaintCopy);
  const bool InGrid = ParentIsGrid(this);
  const bool Focused = HasFocus();
  // The image a table paints of the combo in a row without the focus shows the choice as any
  // value is shown there, not as the selection of a focused list.
  if (Copy && !GridCell && !Focused) Highlight = false;
  const bool FrameOn = FFrame->IsFrameEffective();
  std::string Shown = Text;
  // A bound combo shows the field's text (the node's for a stored DataText).
  if (TField* F = Field(); F && (Copy || (!Focused && FrameOn))) {
    Shown = FStoreKind == tcsText ? F->DisplayText() : F->EditText();
    if (TvcTreeNode* Node = NodeOfStoredValue(F->EditText())) Shown = Node->Text();
  }
  UINT Flags = DT_SINGLELINE | DT_NOPREFIX;
  if (FAlignmentVertical == vcavCenter) Flags |= DT_VCENTER;
  const int Indent = GetLeftIndent();
  const bool Whole = Copy || (InGrid && (!Focused || !Highlight)) ||
                     (FStyle == csDropDownList && Focused && !GetDroppedDown() && !FShowMatchText);
  if (Whole) {
    // The whole text highlighted, as a fixed list shows its choice.
    RECT Area = R;
    if (ShowButton()) Area.right = std::max<LONG>(Area.left, Area.right - GetButtonHostWidth());
    ACanvas->Brush()->SetStyle(bsSolid);
    ACanvas->Brush()->SetColor(Highlight ? clHighlight : Color());
    // A table's image of the combo lies on the cell the table has already painted (its face, an
    // alternating row, a background picture): filling with the combo's own colour would put a
    // white box in one row among rows whose values stand on the table's background.
    const bool OnTableCell = !Highlight && IsInspectorPaintCopy(this);
    if (!IsTransparentEffective() && !OnTableCell) ACanvas->FillRect(Area);
    if (Highlight && !GridCell) ACanvas->DrawFocusRect(Area);
    ACanvas->Font()->SetColor(Highlight ? clWindow : ACanvas->Font()->Color());
    RECT TextArea{Area.left + Indent + 1, Area.top + GetTopMargin(), Area.right, Area.bottom};
    ACanvas->Brush()->SetStyle(bsClear);
    DrawTextA(ACanvas->Handle(), Shown.c_str(), -1, &TextArea, Flags);
  } else if (!Focused && (FrameOn || Copy)) {
    RECT TextArea{R.left + Indent + 1, R.top + GetTopMargin(), R.right, R.bottom};
    ACanvas->Brush()->SetStyle(bsClear);
    DrawTextA(ACanvas->Handle(), Shown.c_str(), -1, &TextArea, Flags);
  }

  // The node's image in front of the text.
  TCustomImageList* Images = FTreeView->Images();
  const int32_t Image = ImageIndexOfText(Shown);
  if (Images && Image >= 0 && Image < Images->Count()) {
    const int Height = R.bottom - R.top;
    int X = R.left + 1;
    int Y = 0;
    if (FAlignmentVertical == vcavCenter) {
      Y = R.top + 1 + (Height - Images->Height()) / 2;
    } else {
      const int TextHeight = ACanvas->TextHeight("A") + 2;
      Y = R.top + 1 + std::max(-1, (std::max(TextHeight, int(Images->Height())) - Images->Height()) / 2);
    }
    if (FrameOn) {
      const TvcEditFrameEnabledSet Sides = Focused ? FFrame->FocusBorders() : FFrame->NonFocusBorders();
      if (Sides.Contains(vcframe::efLeftBorder)) ++X;
      if (Sides.Contains(vcframe::efTopBorder)) ++Y;
    }
    Images->Draw(ACanvas, X, Y, Image, Enabled());
  }
  if (FrameOn) DrawFrame(ACanvas);
}

void TvcCustomTreeCombo::AfterPaint() {
  PaintTextOverEdit(ClientRect());
}

void TvcCustomTreeCombo::PaintFieldText(TCanvas* ACanvas, RECT Rect, bool Highlight) {
  TField* F = Field();
  PaintText(ACanvas, Rect, Highlight, true, F ? F->EditText() : std::string());
}
