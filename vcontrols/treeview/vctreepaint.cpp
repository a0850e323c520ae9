// How the tree view paints. The window lays the items out, scrolls and erases; every item is
// drawn here through custom draw (the window's own drawing of an item is always skipped): the
// dotted lines, a flat or 3-D expand button, the check box or radio button, the state image and
// the image, the selection and multi-selection colours, link and hot-track styling, and the text
// through OnDrawText. A paint goes through an off-screen bitmap of the client size and one copy
// of the update rectangle, and nothing is erased while the tree has nodes, so redrawn items do
// not flicker.
//
// The geometry of a row (client coordinates) comes from the node's rectangles:
// - T, the text rectangle (DisplayRect with text only; widened left over the image slot for a
//   node with ImageIndex -2);
// - B, the button rectangle: Indent wide, ending at T's left edge, moved left past the image
//   (its width + 2, then 1 back) and the state image; the image and state image lie between B
//   and T;
// - the button's x: B.left + 1 + min(h / 2 / 2 + 2, 6), h the row height.

#include <algorithm>

#include "platform/forms/commctrl/imagelistapi.h"
#include "platform/forms/graphics/brush.h"
#include "platform/forms/graphics/font.h"
#include "platform/forms/graphics/imagelist.h"
#include "platform/forms/graphics/pen.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/user.h"
#include "vcontrols/treeview/vccanvas.h"
#include "vcontrols/treeview/vctreeview.h"

// ---- geometry
// ------------------------------------------------------------------------------------------------

bool TvcCustomTreeView::ShowsImage(TvcTreeNode* Node) const {
  // ImageIndex -2 marks a node with no image slot. Without an image list, no node shows an image.
  return FImages && Node->ImageIndex() != -2;
}

int32_t TvcCustomTreeView::StateImageWidth() const {
  // Without a state list, 16 pixels are reserved for the check box or radio button that
  // PaintImages draws.
  return FStateImages ? FStateImages->Width() : 16;
}

bool TvcCustomTreeView::ShowsStateImage(TvcTreeNode* Node) const {
  // A multi-select check box always shows. Otherwise the index must be positive, not a multiple of
  // 16, and inside the list. A node with a check box type shows any positive index: for example 16
  // shows only on such a node.
  if (IsMultiSelectCheckbox(Node)) return true;
  const int32_t Index = Node->StateIndex();
  const bool Plain = FStateImages && Index > 0 && Index % 16 != 0 && Index < FStateImages->Count();
  if (Node->CheckboxType() != vccbNone) return Index > 0 || Plain;
  return Plain;
}

// Example: Text.left 100, indent 19, image width 16, state slot 16. The span starts at 81..100,
// the image moves it to 63..82, the state slot to 47..66, and the final step gives 48..67. The
// state image then sits at 67, the image at 83, and the text at 100.
RECT TvcCustomTreeView::GetButtonRect(TvcTreeNode* Node) const {
  const RECT Text = Node->DisplayRect(true);
  // FPaintIndent is the indent taken at CDDS_PREPAINT, so every row of one paint shares it; it is
  // 0 outside a paint, and then Indent() is read.
  const int32_t Width = FPaintIndent > 0 ? FPaintIndent : Indent();
  RECT Button{Text.left - Width, Text.top, Text.left, Text.bottom};
  if (ShowsImage(Node)) OffsetRect(&Button, -(FImages->Width() + 2), 0);
  const int32_t State = Node->StateIndex();
  // The slot is also reserved for a state index that ShowsStateImage refuses, such as one past the
  // end of the list.
  if (ShowsStateImage(Node) || (State > 0 && State % 16 != 0)) OffsetRect(&Button, -StateImageWidth(), 0);
  if (ShowsImage(Node)) OffsetRect(&Button, 1, 0);
  return Button;
}

POINT TvcCustomTreeView::GetRectCenter(const RECT& Rect) {
  const int32_t Width = Rect.right - Rect.left, Height = Rect.bottom - Rect.top;
  const int32_t Half = Height / 2;
  // An odd half-height moves the centre down by one. Height 18 gives half 9 and y = top + 10;
  // height 16 gives half 8 and y = top + 8.
  return POINT{Rect.left + Width / 2, Rect.top + (Half % 2 != 0 ? (Height + 2) / 2 : Half)};
}

int32_t TvcCustomTreeView::GetButtonX(TvcTreeNode* Node) const {
  const RECT Button = GetButtonRect(Node);
  const int32_t Height = Button.bottom - Button.top;
  // Example: a row 18 high gives 18/2/2 + 2 = 6, so x = B.left + 7. The cap of 6 is reached from
  // height 16 upward, and height 10 gives B.left + 5.
  return Button.left + 1 + std::min(Height / 2 / 2 + 2, 6);
}

// ---- WM_PAINT and custom draw
// ------------------------------------------------------------------------------

void TvcCustomTreeView::WMEraseBkgnd(TMessage& Message) {
  // While WMPaint has FNoErase set (the tree has nodes), the erase is reported done without
  // drawing.
  if (FNoErase) {
    Message.Result = 1;
    return;
  }
  TWinControl::Dispatch(Message);
}

void TvcCustomTreeView::WMPaint(TMessage& Message) {
  // During BeginUpdate, or without a window, the window paints by itself.
  if (FItems->UpdateCount() > 0 || !HandleAllocated()) {
    DefaultHandler(Message);
    return;
  }
  HWND Window = HandleIfAllocated();
  const RECT Client = ClientRect();
  RECT Update{};
  // With no update region, or an empty one, the whole client area is drawn.
  if (!GetUpdateRect(Window, &Update, FALSE) || IsRectEmpty(&Update)) Update = Client;
  IntersectRect(&Update, &Update, &Client);
  // The guard restores FNoErase on every exit, including the early return for a supplied DC and
  // any exception.
  const bool SavedNoErase = FNoErase;
  FNoErase = FItems->Count() > 0;
  const TScopeExit Restore([this, SavedNoErase] { FNoErase = SavedNoErase; });
  // When the message brings its own DC, the window draws straight into it, without the bitmap.
  if (Message.DC()) {
    DefaultHandler(Message);
    return;
  }
  HDC Screen = GetDC(Window);
  // The size is at least 1 by 1, so a zero-sized client area still gets a bitmap.
  HBITMAP Buffer =
      CreateCompatibleBitmap(Screen, std::max<LONG>(1, Client.right), std::max<LONG>(1, Client.bottom));
  ReleaseDC(Window, Screen);
  HDC Memory = CreateCompatibleDC(nullptr);
  HGDIOBJ Old = SelectObject(Memory, Buffer);
  PAINTSTRUCT Paint{};
  HDC DC = BeginPaint(Window, &Paint);
  // EndPaint runs first. The bitmap is then deselected from the memory DC before either is
  // deleted.
  const TScopeExit Release([&] {
    EndPaint(Window, &Paint);
    SelectObject(Memory, Old);
    DeleteDC(Memory);
    DeleteObject(Buffer);
  });
  // Clipping to the update rectangle limits both the window's drawing and the custom draw to the
  // part that is copied below.
  IntersectClipRect(Memory, Update.left, Update.top, Update.right, Update.bottom);
  // The window paints into the memory DC it is given, and the custom draw notifications it raises
  // come with that DC.
  TMessage Draw{WM_PAINT, reinterpret_cast<WPARAM>(Memory), 0, 0};
  DefaultHandler(Draw);
  // The handle is checked again because drawing may have lost the window; in that case nothing is
  // copied.
  if (DC && HandleAllocated())
    BitBlt(DC, Update.left, Update.top, Update.right - Update.left, Update.bottom - Update.top, Memory,
           Update.left, Update.top, SRCCOPY);
}

void TvcCustomTreeView::CustomDraw(TMessage& Message) {
  auto* Draw = reinterpret_cast<NMTVCUSTOMDRAW*>(Message.LParam);
  // For stages not handled here, the window draws as usual.
  Message.Result = CDRF_DODEFAULT;
  switch (Draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      // The indent is fixed for the whole paint, so every row measures with the same value.
      FPaintIndent = Indent();
      FCanvas->SetHandle(Draw->nmcd.hdc);
      FCanvas->Font()->Assign(Font());
      FCanvas->Brush()->SetColor(Color());
      BeginPainting();
      // Asks for one notification per item and one after the paint.
      Message.Result = CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
      return;
    case CDDS_ITEMPREPAINT: {
      TvcTreeNode* Node = NodeOfItem(reinterpret_cast<HTREEITEM>(Draw->nmcd.dwItemSpec));
      if (Node) {
        // The window restores its DC after every notification: the tools are selected anew.
        FCanvas->SetHandle(Draw->nmcd.hdc);
        FCanvas->Refresh();
        FCanvas->Font()->Assign(Font());
        FCanvas->Brush()->SetColor(Color());
        const RECT Text = Node->DisplayRect(true);
        // Only the low nine state bits are turned into TvcItemStates.
        const TvcItemStates State = TvcItemStates::FromBits(Draw->nmcd.uItemState & 0x1FF);
        PaintItemBackground(Node, Text, State);
        PaintItem(Node, Text, State);
        AfterPaintItem(Node, Text, State);
      }
      // The window's drawing of the item is skipped even when no node is found for it.
      Message.Result = CDRF_SKIPDEFAULT | CDRF_NOTIFYPOSTPAINT;
      return;
    }
    case CDDS_POSTPAINT:
      // The canvas lets go of the window's DC, and FPaintIndent returns to 0, so GetButtonRect
      // reads Indent() again.
      EndPainting();
      FCanvas->SetHandle(nullptr);
      FPaintIndent = 0;
      return;
    default:
      return;
  }
}

void TvcCustomTreeView::BeginPainting() {
  // A state list of one image shows nothing (index 0 is "no state image"): the window gets the
  // blank list instead.
  if (!ComponentState().Contains(csDesigning) && FStateImages && FStateImages->Count() == 1) {
    // Clearing leaves the list empty, so later paints no longer swap it.
    FStateImages->Clear();
    SetImageList(SharedBlankList(), TVSIL_STATE);
  }
}

// ---- one item
// ----------------------------------------------------------------------------------------------

void TvcCustomTreeView::SetItemColors(TvcTreeNode* Node, TvcItemStates State) {
  FCanvas->Font()->Assign(Font());
  FCanvas->Brush()->SetColor(Color());
  const bool MultiSelect = FMultiSelectAttributes->Enabled();
  const HTREEITEM Drop =
      HandleAllocated() ? TreeView_GetNextItem(HandleIfAllocated(), nullptr, TVGN_DROPHILITE) : nullptr;
  // The drop target is always highlighted. A selected node is highlighted only when there is no
  // drop target or it is the target itself. Example: while dragging over B with A selected, B is
  // highlighted and A is drawn plain.
  const bool Highlit =
      (State.Contains(vcisSelected) && (!Drop || Drop == Node->ItemId())) || Drop == Node->ItemId();
  if (Highlit && !MultiSelect) {
    // When the view lacks focus, a selection under tvoHideSelection keeps the plain colours.
    // Otherwise it uses the inactive colour, or gray when that colour equals the background, so
    // the selection stays visible.
    if (Focused()) {
      FCanvas->Brush()->SetColor(clHighlight);
      FCanvas->Font()->SetColor(clHighlightText);
    } else if (!FOptions.Contains(tvoHideSelection)) {
      FCanvas->Brush()->SetColor(FInactiveFocusColor == Color() ? clGray : FInactiveFocusColor);
      FCanvas->Font()->SetColor(Font()->Color());
    }
  } else if (MultiSelect && Node->MultiSelected()) {
    FCanvas->Brush()->SetColor(clHighlight);
    FCanvas->Font()->SetColor(clHighlightText);
  }
}

void TvcCustomTreeView::DrawExpandButton(TvcTreeNode* Node, POINT Center, int32_t Size) {
  if (!FOptions.Contains(tvoShowButtons)) return;
  const TColor SavedBrush = FCanvas->Brush()->Color();
  const int32_t Half = Size / 2;
  // Example: Size 9 gives Half 4, and the box runs from Center - 4 up to, but not including,
  // Center + 5 on both axes.
  RECT Box{Center.x - Half, Center.y - Half, Center.x + Half + 1, Center.y + Half + 1};
  HDC DC = FCanvas->Handle();
  if (FOptions.Contains(tvoExpandButtons3D)) {
    // The button is drawn pushed only while this node's button is the pressed one.
    const bool Pushed = FPressedButtonNode == Node && FButtonPushed;
    FCanvas->Brush()->SetColor(clBtnFace);
    FCanvas->FillRect(Box);
    RECT Frame{Box.left, Box.top, Box.right + 1, Box.bottom + 1};
    DrawFrameControl(DC, &Frame, DFC_BUTTON, DFCS_BUTTONPUSH | (Pushed ? DFCS_PUSHED : 0));
    // On a white background, a line in clBtnFace is drawn along the outside of the frame's left
    // and top edges.
    if (ColorToRGB(Color()) == ColorToRGB(clWhite)) {
      FCanvas->Pen()->SetColor(clBtnFace);
      FCanvas->Polyline({POINT{Box.left - 1, Box.bottom}, POINT{Box.left - 1, Box.top - 1},
                         POINT{Box.right + 1, Box.top - 1}});
    }
    // A pushed button moves its sign one pixel down and to the right.
    if (Pushed) {
      OffsetRect(&Box, 1, 1);
      ++Center.x;
      ++Center.y;
    }
  } else {
    FCanvas->Brush()->SetColor(clWhite);
    FCanvas->FillRect(Box);
    FCanvas->Brush()->SetColor(clBtnShadow);
    FCanvas->FrameRect(Box);
  }
  // The minus stroke stays a quarter of the box in from each side; a collapsed node adds the
  // vertical stroke that makes a plus.
  const int32_t Quarter = Half / 2;
  FCanvas->Pen()->SetColor(clBlack);
  FCanvas->Polyline({POINT{Box.left + Quarter, Center.y}, POINT{Box.right - Quarter, Center.y}});
  if (!Node->Expanded())
    FCanvas->Polyline({POINT{Center.x, Box.top + Quarter}, POINT{Center.x, Box.bottom - Quarter}});
  FCanvas->Brush()->SetColor(SavedBrush);
}

void TvcCustomTreeView::DrawLines(TvcTreeNode* Node) {
  if (FOptions.Contains(tvoShowLines)) {
    const RECT Row = Node->DisplayRect(false);
    const int32_t Height = Row.bottom - Row.top;
    FCanvas->Pen()->SetColor(FLineColor);
    // Each column to the left carries the line of an ancestor that has a later sibling, and the
    // line runs through the whole row.
    for (TvcTreeNode* Ancestor = Node; Ancestor; Ancestor = Ancestor->Parent()) {
      const bool Own = Ancestor == Node;
      // An ancestor that is the last of its siblings has nothing below it, so its column stays
      // empty.
      if (!Own && !Ancestor->GetNextSibling()) continue;
      const int32_t X = GetButtonX(Ancestor);
      int32_t Top = Row.top, Bottom = Row.bottom;
      if (Own) {
        // The very first root starts its line at the row's centre, and a last sibling ends it near
        // the middle: for a row 18 high, Bottom = bottom - 8.
        if (!Node->GetPrevSibling() && !Node->Parent()) Top = GetRectCenter(Row).y;
        if (!Node->GetNextSibling()) Bottom = Row.bottom - (Height / 2 - 1);
      }
      FCanvas->DottedLine(POINT{X, Top}, POINT{X, Bottom});
    }
    if (FOptions.Contains(tvoShowRoot) || Node->Parent()) {
      const RECT Button = GetButtonRect(Node);
      const int32_t Y = GetRectCenter(Button).y;
      int32_t Right = Button.right;
      // The horizontal connector stops 2 pixels short when a check box follows it.
      if ((ShowsStateImage(Node) || FMultiSelectAttributes->Enabled()) && HasCheckbox(Node)) Right -= 2;
      FCanvas->DottedLine(POINT{GetButtonX(Node), Y}, POINT{Right, Y});
    }
  }
  if (Node->HasChildren()) {
    const RECT Button = GetButtonRect(Node);
    // The button side is half the button rectangle's height, but never less than 8.
    DrawExpandButton(Node, POINT{GetButtonX(Node), GetRectCenter(Button).y},
                     std::max<int32_t>((Button.bottom - Button.top) / 2, 8));
  }
}

void TvcCustomTreeView::PaintImages(TvcTreeNode* Node, TvcItemStates State) {
  const RECT Button = GetButtonRect(Node);
  const int32_t RowHeight = Button.bottom - Button.top;
  HDC DC = FCanvas->Handle();
  const bool StateShown = ShowsStateImage(Node);
  // An image index of -1 or one past the list draws no image, but the state image or check box
  // still follows.
  if (FImages && Node->ImageIndex() >= 0 && Node->ImageIndex() < FImages->Count()) {
    const int32_t X = Button.right + (StateShown ? StateImageWidth() : 0);
    int32_t Index = Node->ImageIndex();
    // A selected node uses SelectedIndex, and falls back on ImageIndex when that index lies past
    // the list. Example: with 10 images, ImageIndex 3 and SelectedIndex 12, image 3 is drawn.
    if (State.Contains(vcisSelected) && Node->SelectedIndex() >= 0)
      Index = Node->SelectedIndex() < FImages->Count() ? Node->SelectedIndex() : Node->ImageIndex();
    const HTREEITEM Drop =
        HandleAllocated() ? TreeView_GetNextItem(HandleIfAllocated(), nullptr, TVGN_DROPHILITE) : nullptr;
    const bool Highlit = (State.Contains(vcisSelected) && !Drop) || Drop == Node->ItemId();
    UINT Style = Highlit && FImages->BlendColor() != clNone && !IsRowSelect() ? ILD_SELECTED : ILD_NORMAL;
    COLORREF Blend = ColorToImageListColor(FImages->BlendColor());
    // A cut node is always blended with white.
    if (Node->Cut()) {
      Style = ILD_SELECTED;
      Blend = COLORREF(ColorToRGB(clWhite));
    }
    // OverlayIndex counts from 0, while the overlay mask counts from 1 in four bits: OverlayIndex
    // 0 becomes mask 1.
    if (Node->OverlayIndex() >= 0) Style |= INDEXTOOVERLAYMASK((UINT(Node->OverlayIndex()) + 1) & 0x0F);
    // The image is centred vertically: a 16-pixel image in an 18-pixel row starts 1 pixel down.
    const int32_t Y = Button.top + (RowHeight - FImages->Height()) / 2;
    ImageList_DrawEx(FImages->Handle(), Index, DC, X, Y, 0, 0, CLR_DEFAULT, Blend, Style);
  }
  if (!StateShown) return;
  if (!HasCheckbox(Node)) {
    if (FStateImages)
      ImageList_DrawEx(FStateImages->Handle(), Node->StateIndex(), DC, Button.right,
                       Button.top + (RowHeight - FStateImages->Height()) / 2, 0, 0, CLR_DEFAULT, CLR_DEFAULT,
                       ILD_NORMAL);
    return;
  }
  const POINT Center = GetRectCenter(Button);
  // The same size rule as GetButtonX: an 18-pixel row gives Half 6 and a box 13 pixels square,
  // starting one pixel right of the button span.
  const int32_t Half = std::min(RowHeight / 2 / 2 + 2, 6);
  RECT Box{Button.right + 1, Center.y - Half, Button.right + 2 * Half + 2, Center.y + Half + 1};
  UINT Kind = Node->IsRadioGroup() ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
  if (FOptions.Contains(tvoFlatCheckBoxes)) Kind |= DFCS_FLAT;
  if (Node->Grayed()) Kind |= DFCS_INACTIVE;
  if (Node->Checked()) Kind |= DFCS_CHECKED;
  DrawFrameControl(DC, &Box, DFC_BUTTON, Kind);
}

void TvcCustomTreeView::PaintItem(TvcTreeNode* Node, RECT Rect, TvcItemStates State) {
  // The window's state image follows StateIndex (the window steps check boxes of its own).
  const UINT Wanted = UINT(Node->StateIndex() < 0 ? 0 : Node->StateIndex()) & 0x0F;
  // Example: StateIndex -1 is wanted as 0, and StateIndex 17 as 1, since only four bits are kept.
  // The state is written back only when the window's value differs.
  if (STATEIMAGEMASKTOINDEX(Node->ItemState(TVIS_STATEIMAGEMASK)) != Wanted)
    Node->SetStateIndex(Node->StateIndex());
  DrawLines(Node);
  // A multi-select check box is kept at state index 1.
  if (IsMultiSelectCheckbox(Node) && Node->StateIndex() != 1) Node->SetStateIndex(1);
  SetItemColors(Node, State);
  // A hot item, or one with DataText under tvoAutoURL, is underlined. It is also blue unless it is
  // selected in the focused view.
  if (State.Contains(vcisHot) || (FOptions.Contains(tvoAutoURL) && !Node->DataText().empty())) {
    if (!(State.Contains(vcisSelected) && Focused())) FCanvas->Font()->SetColor(clBlue);
    FCanvas->Font()->SetStyle(TFontStyles{fsUnderline});
  }
  // CalcNodeAttributes runs after the default colours and styles, so what it sets wins.
  CalcNodeAttributes(Node, State);
  FCanvas->SelectTools();
  const std::string Text = GetDisplayText(Node);
  const TFontStyles Styles = FCanvas->Font()->Style();
  if (Styles.Contains(fsBold) || Styles.Contains(fsItalic)) {
    // The window measured the text in the plain font.
    RECT Measure = Rect;
    DrawTextExA(FCanvas->Handle(), Text.c_str(), int(Text.size()), &Measure,
                DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE, nullptr);
    // The width is the measured text plus 4, so the highlight covers the bold or italic text.
    Rect.right = Rect.left + (Measure.right - Measure.left) + 4;
  }
  FCanvas->Pen()->SetColor(Color());
  RECT Highlight = Rect;
  // Row select stretches the highlight to Width() - 4, and leftward over the image and state slots
  // plus 4 pixels.
  if (IsRowSelect()) {
    Highlight.right = Width() - 4;
    const bool Image = ShowsImage(Node), StateImage = ShowsStateImage(Node);
    if (Image) Highlight.left -= FImages->Width();
    if (StateImage) Highlight.left -= StateImageWidth();
    if (Image || StateImage) Highlight.left -= 4;
    if (!FMultiSelectAttributes->Enabled()) ++Highlight.bottom;
  }
  const bool EditingHere = IsEditing() && State.Contains(vcisSelected);
  // There is no fill under an open editor, none for a brush of clNone, and under multi-select none
  // for unselected nodes. The focused item gets a rectangle outlined in the background colour; the
  // others get a fill one pixel shorter.
  if (!EditingHere && FCanvas->Brush()->Color() != clNone &&
      (!FMultiSelectAttributes->Enabled() || Node->MultiSelected())) {
    if (State.Contains(vcisFocused)) {
      FCanvas->Rectangle(Highlight);
    } else {
      RECT Fill = Highlight;
      --Fill.bottom;
      FCanvas->FillRect(Fill);
    }
  }
  PaintImages(Node, State);
  // The text is inset by 1 on every side, and by 2 on the left.
  InflateRect(&Rect, -1, -1);
  ++Rect.left;
  HDC DC = FCanvas->Handle();
  SetBkMode(DC, TRANSPARENT);
  // The background mode goes back to OPAQUE on every return below.
  const TScopeExit Opaque([DC] { SetBkMode(DC, OPAQUE); });
  if (EditingHere) return;
  bool DefaultDrawing = true;
  // DoDrawText may draw the text itself and clear DefaultDrawing; the default text and focus
  // rectangle are then skipped.
  DoDrawText(Node, Rect, State, DefaultDrawing);
  if (!DefaultDrawing) return;
  RECT Drawn{};
  FCanvas->DrawTextEffects(Text, Rect, Drawn, DT_NOPREFIX | DT_END_ELLIPSIS);
  // The focus rectangle is drawn only when the view has focus, and never under row select unless
  // multi-select is on.
  if (State.Contains(vcisFocused) && Focused() && (!IsRowSelect() || FMultiSelectAttributes->Enabled()))
    FCanvas->DrawFocusRect(Highlight);
}
