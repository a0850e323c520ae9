// The page panel of an outlook bar, and the icon list: item geometry, hot tracking, clicks, the
// scroll buttons with their auto-repeat, and the off-screen painting.

#include "vcontrols/outlook/vcoutlooklist.h"

#include <algorithm>

#include "platform/forms/core/application.h"
#include "platform/forms/core/form.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/user.h"
#include "vcontrols/common/vcdraw.h"
#include "vcontrols/common/vcwindows.h"
#include "vcontrols/imaging/keyeddraw.h"
#include "vcontrols/imaging/vcimager.h"
#include "vcontrols/outlook/vcoutlookbar.h"

// Two controls for an outlook bar. The first is a panel that, when transparent on a bar with a
// picture, copies the matching part of the bar's picture behind itself. The second is an icon list
// derived from it. The list's items lie one after another along a vertical or horizontal axis,
// starting at a top item. Each item asks the list for its rectangles, and the list measures text
// and icons on its drawing canvas. Paint and CalcItemRects store each item's hit rectangle, and
// the mouse handlers later read it for hot tracking, presses and clicks. FTopItem, FPressedButton
// and FHotButton are shared between scrolling, the timer, the mouse handlers and painting.
KORCAM_REGISTER_CLASS(TvcOutlookPanel)
KORCAM_REGISTER_CLASS(TvcOutlookItemActionLink)
KORCAM_REGISTER_CLASS(TvcOutlookListItem)
KORCAM_REGISTER_CLASS(TvcOutlookListItems)
KORCAM_REGISTER_CLASS(TvcCustomOutlookList)
KORCAM_REGISTER_CLASS(TvcOutlookList)

namespace {

// The auto-repeat timer of a held scroll button.
constexpr UINT_PTR ScrollTimerId = 100;
// The scroll buttons: squares of this size, this far in from the list's edges.
constexpr int ScrollButtonSize = 15;
constexpr int ScrollButtonInset = 10;
// An item is never measured larger than this either way, nor placed further from the top item:
// a spacing or fixed width near the limits of an Integer (a value read from a form or typed into
// an inspector) would otherwise overflow the sums and rectangles of the layout. It is far past any
// screen, so the items shown are the same.
constexpr int64_t MaxItemExtent = int64_t(1) << 24;

// The value is clamped to plus or minus 2^24 before it is narrowed, so the cast to 32 bits never
// truncates. For example, a text width of 40 plus a spacing of INT32_MAX overflows 32 bits as an
// int64 sum, and comes back as 16777216.
int32_t ClampExtent(int64_t Value) {
  return int32_t(std::clamp(Value, -MaxItemExtent, MaxItemExtent));
}

// Right and bottom edges are excluded, so two touching rectangles never both claim a point. An
// empty RECT{} contains nothing, which keeps items outside the shown range from ever being hit.
bool Contains(const RECT& Rect, int X, int Y) {
  return X >= Rect.left && X < Rect.right && Y >= Rect.top && Y < Rect.bottom;
}

// The imager's working bitmap, computed first when it is empty.
TvcBitmap* ImagerPicture(TvcCustomImager* Imager) {
  TvcBitmap* Picture = Imager->WorkBitmap();
  if (Picture->Empty()) Imager->RefreshEffects();
  return Picture;
}

}  // namespace

// --- TvcOutlookPanel ------------------------------------------------------------------------------

TvcOutlookPanel::TvcOutlookPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  // Other controls may be placed on the panel. It starts transparent, so by default it shows the
  // bar's picture.
  FControlStyle.Include(csAcceptsControls);
  FTransparent = true;
}

TvcOutlookPanel::~TvcOutlookPanel() = default;

// The parent is invalidated rather than just the panel, because the change alters what shows
// through from the bar.
void TvcOutlookPanel::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  if (Parent()) Parent()->Invalidate();
}

// Null when the parent is not an outlook bar; callers then skip everything that uses the bar's
// picture.
TvcCustomOutlookBar* TvcOutlookPanel::OutlookBar() const {
  return dynamic_cast<TvcCustomOutlookBar*>(Parent());
}

void TvcOutlookPanel::AlignControls(TControl* AControl, RECT& Rect) {
  TCustomControl::AlignControls(AControl, Rect);
  // A windowless control is painted by the panel: its new place needs the panel's paint.
  if (AControl && !dynamic_cast<TWinControl*>(AControl)) Invalidate();
}

void TvcOutlookPanel::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    // The base handles the message first. A zero LParam means the control in WParam is leaving the
    // panel; when it is a list, the panel repaints the area the list covered.
    case CM_CONTROLLISTCHANGE:
      TCustomControl::Dispatch(Message);
      if (!Message.LParam && dynamic_cast<TvcCustomOutlookList*>(reinterpret_cast<TControl*>(Message.WParam)))
        Invalidate();
      return;
    case WM_ERASEBKGND: {
      // An opaque list covers the whole panel: erasing would only flicker.
      for (int Index = 0; Index < ControlCount(); ++Index)
        if (auto* List = dynamic_cast<TvcOutlookList*>(Controls(Index)); List && !List->Transparent()) {
          Message.Result = 1;
          return;
        }
      // Reached when no opaque list covers the panel. Without transparency, without a bar or
      // without an imager, the base erases as usual.
      TvcCustomOutlookBar* Bar = OutlookBar();
      if (!FTransparent || !Bar || !Bar->Imager()) {
        TCustomControl::Dispatch(Message);
        return;
      }
      // Transparent on a bar with a picture: Paint copies the picture, nothing is erased.
      Message.Result = 1;
      return;
    }
    default:
      TCustomControl::Dispatch(Message);
  }
}

void TvcOutlookPanel::Paint() {
  TvcCustomOutlookBar* Bar = OutlookBar();
  TCanvas* C = Canvas();
  // The panel's Left and Top are relative to its parent, the bar, so the clip rectangle shifted by
  // them selects the same spot in the bar-sized picture. For example, a panel at Left 0, Top 30
  // with clip {0,0,100,50} copies source {0,30,100,80}.
  if (Bar && FTransparent && Bar->Imager()) {
    // The bar's picture as the bar paints it, and the part of it behind the panel.
    TBitmap Behind;
    Behind.SetSize(Bar->Width(), Bar->Height());
    TvcBitmap* Picture = ImagerPicture(Bar->Imager());
    const RECT Whole{0, 0, Bar->Width(), Bar->Height()};
    if (Bar->Imager()->DrawStyle() == dsTile)
      TileGraphic(Picture, Behind.Canvas(), Whole);
    else
      Behind.Canvas()->StretchDraw(Whole, Picture);
    RECT Target = C->ClipRect();
    RECT Source = Target;
    OffsetRect(&Source, Left(), Top());
    C->CopyRect(Target, Behind.Canvas(), Source);
  }
  // The parent's style is read on every paint. After RemoveClipChildren the panel invalidates
  // itself so that it paints once more.
  if (Parent() && Parent()->HandleAllocated() &&
      (GetWindowLongA(Parent()->HandleIfAllocated(), GWL_STYLE) & WS_CLIPCHILDREN)) {
    // The bar must paint beneath its panels for a transparent panel to show it.
    RemoveClipChildren(Parent());
    Invalidate();
  }
  if (Bar && Bar->IsHandlingPress()) {
    // A slide moves the panel under its children: they repaint over its new background.
    const RECT Painted = C->ClipRect();
    for (int Index = 0; Index < ControlCount(); ++Index) {
      auto* Windowed = dynamic_cast<TWinControl*>(Controls(Index));
      if (!Windowed || !Windowed->HandleAllocated()) continue;
      const RECT Bounds = Windowed->BoundsRect();
      RECT Overlap{};
      if (!IntersectRect(&Overlap, &Bounds, &Painted)) continue;
      // InvalidateRect takes the child's client coordinates, so the overlap moves from panel space
      // into the child's. FALSE leaves the child's background unerased.
      OffsetRect(&Overlap, -Bounds.left, -Bounds.top);
      InvalidateRect(Windowed->HandleIfAllocated(), &Overlap, FALSE);
    }
  }
}

// --- TvcOutlookItemActionLink ---------------------------------------------------------------------

void TvcOutlookItemActionLink::SetCaption(const std::string& Value) {
  // Called before the action stores the new caption: the item takes the value given.
  if (FClient && dynamic_cast<TCustomAction*>(Action())) FClient->SetText(Value);
}

void TvcOutlookItemActionLink::ActionFreed() {
  if (FClient) FClient->ActionFreed();
}

// --- TvcOutlookListItem ---------------------------------------------------------------------------

TvcOutlookListItem::TvcOutlookListItem(TCollection* Collection) : TvcCollectionItem(Collection) {}

// If this item is the list's top item, the list's pointer is cleared, so TopItem falls back to the
// first item rather than keeping a freed item.
TvcOutlookListItem::~TvcOutlookListItem() {
  if (TvcCustomOutlookList* List = OutlookList(); List && List->FTopItem == this) List->FTopItem = nullptr;
  FActionLink.reset();
}

TvcCustomOutlookList* TvcOutlookListItem::OutlookList() const {
  auto* Items = dynamic_cast<TvcOutlookListItems*>(Collection());
  return Items ? Items->OutlookList() : nullptr;
}

// An item with no text shows the collection's default name.
std::string TvcOutlookListItem::DisplayName() const {
  return FText.empty() ? TvcCollectionItem::DisplayName() : FText;
}

// Only the item's properties and action are copied, not its hot, pressed or selected state.
// Sources of any other class go to the base Assign.
void TvcOutlookListItem::Assign(TPersistent* Source) {
  auto* Other = dynamic_cast<TvcOutlookListItem*>(Source);
  if (!Other) {
    TvcCollectionItem::Assign(Source);
    return;
  }
  FGlyphOffset = Other->FGlyphOffset;
  FImageIndex = Other->FImageIndex;
  FSeparation = Other->FSeparation;
  FTag = Other->FTag;
  FText = Other->FText;
  FTextAlignment = Other->FTextAlignment;
  OnClick = Other->OnClick;
  // A null action here drops this item's link without changing its text.
  SetAction(Other->Action());
  InvalidateItem(true);
}

TBasicAction* TvcOutlookListItem::Action() const {
  return FActionLink ? FActionLink->Action() : nullptr;
}

// A null action drops the link and leaves the text as it is.
void TvcOutlookListItem::SetAction(TBasicAction* Value) {
  if (!Value) {
    FActionLink.reset();
    return;
  }
  // The link is created once and reused for every later action.
  if (!FActionLink) FActionLink = std::make_unique<TvcOutlookItemActionLink>(this);
  FActionLink->SetAction(Value);
  // Read from a form, the item's own text wins over the action's.
  ActionChange(Value, Value->ComponentState().Contains(csLoading));
  // This registers the list to hear when the action is destroyed; the list's Notification then
  // clears the action from each item that uses it.
  if (TvcCustomOutlookList* List = OutlookList()) Value->FreeNotification(List);
}

void TvcOutlookListItem::ActionFreed() {
  FActionLink.reset();
}

// Only TCustomAction senders change the text. With CheckDefaults false the action's caption always
// replaces the text; with it true, the caption fills only an empty text. An item loaded with the
// text "Open" keeps it even if the action's caption is "Edit".
void TvcOutlookListItem::ActionChange(TObject* Sender, bool CheckDefaults) {
  auto* Action = dynamic_cast<TCustomAction*>(Sender);
  if (!Action) return;
  if (!CheckDefaults || FText.empty()) SetText(Action->Caption());
}

// With ClickStyle csClick the stored flag is ignored, so switching styles hides a selection
// without clearing it.
bool TvcOutlookListItem::Selected() const {
  TvcCustomOutlookList* List = OutlookList();
  return FSelected && List && List->ClickStyle() != csClick;
}

// Selecting one item first deselects every other item, so at most one is selected at a time. The
// calls on the others pass false, and each returns at once if already false, so there is no chain
// of recursion.
void TvcOutlookListItem::SetSelected(bool Value) {
  if (FSelected == Value) return;
  if (Value)
    if (TvcCustomOutlookList* List = OutlookList())
      for (int Index = 0; Index < List->Items()->Count(); ++Index)
        if (TvcOutlookListItem* Other = List->Items()->Items(Index); Other != this) Other->SetSelected(false);
  FSelected = Value;
  // A deselected item is erased so its dither fill goes. A selected item is painted over without
  // erasing.
  InvalidateItem(!Value);
}

void TvcOutlookListItem::SetText(const std::string& Value) {
  if (FText == Value) return;
  FText = Value;
  // Text, alignment and glyph offset notify the collection; image index and separation only
  // repaint.
  DoItemNotify();
  InvalidateItem(true);
}

void TvcOutlookListItem::SetTextAlignment(TAlignment Value) {
  if (FTextAlignment == Value) return;
  FTextAlignment = Value;
  DoItemNotify();
  InvalidateItem(true);
}

void TvcOutlookListItem::SetGlyphOffset(int32_t Value) {
  if (FGlyphOffset == Value) return;
  FGlyphOffset = Value;
  DoItemNotify();
  InvalidateItem(true);
}

void TvcOutlookListItem::SetImageIndex(int32_t Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  InvalidateItem(true);
}

void TvcOutlookListItem::SetSeparation(int32_t Value) {
  if (FSeparation == Value) return;
  FSeparation = Value;
  InvalidateItem(true);
}

// A selected item already draws down, so a press changes nothing on screen.
void TvcOutlookListItem::SetPressed(bool Value) {
  if (FPressed == Value) return;
  FPressed = Value;
  if (!Selected()) InvalidateItem(false);
}

// At design time no item turns hot and nothing captures the mouse.
void TvcOutlookListItem::SetHot(bool Value) {
  TvcCustomOutlookList* List = OutlookList();
  if (!List || List->ComponentState().Contains(csDesigning)) return;
  if (FHot == Value) {
    // The item is already hot but the list may have lost capture. Taking it again keeps the list
    // hearing the pointer leave.
    if (Value && List->HandleAllocated() && GetCapture() != List->HandleIfAllocated())
      SetCapture(List->HandleIfAllocated());
    return;
  }
  FHot = Value;
  // Losing hot also ends a press, so a press dragged out and back in will not click on release,
  // because MouseUp needs FPressed.
  if (!Value) FPressed = false;
  InvalidateItem(false);
  // Holding the mouse tells the list when the pointer leaves it.
  if (Value && List->HandleAllocated()) SetCapture(List->HandleIfAllocated());
}

// A press shows as down only while the pointer is over the item; a selected item always shows as
// down.
bool TvcOutlookListItem::IsDown() const {
  return (FHot && FPressed) || Selected();
}

// Without Fully, the test is only whether the item lies between the top and last visible items.
// The last visible item is the first one that overflows, so Fully also needs its rectangle to end
// within the list. With a height of 100 and extents of 40, the third item spans 80..120 and is not
// fully visible.
bool TvcOutlookListItem::IsVisible(bool Fully) const {
  TvcCustomOutlookList* List = OutlookList();
  TvcOutlookListItem* Top = List ? List->TopItem() : nullptr;
  TvcOutlookListItem* Last = List ? List->LastVisibleItem() : nullptr;
  if (!Top || !Last || Index() < Top->Index() || Index() > Last->Index()) return false;
  if (!Fully) return true;
  RECT Item{}, Caption{}, Glyph{};
  if (!List->ItemRects(this, Item, Caption, Glyph)) return false;
  return List->Width() >= Item.right && List->Height() >= Item.bottom;
}

// The item's length along the list's axis: its height for a vertical list, its width for a
// horizontal one.
int32_t TvcOutlookListItem::Extent() const {
  TvcCustomOutlookList* List = OutlookList();
  if (!List) return 0;
  const SIZE Size = List->ItemSize(this);
  return List->Layout() == loVertical ? Size.cy : Size.cx;
}

void TvcOutlookListItem::InvalidateItem(bool Erase) {
  TvcCustomOutlookList* List = OutlookList();
  if (!List || !List->HandleAllocated()) return;
  RECT Item{}, Caption{}, Glyph{};
  // Items outside the shown range have no rectangle, and nothing is invalidated for them.
  if (!List->ItemRects(this, Item, Caption, Glyph)) return;
  Item.top -= 1;
  InvalidateRect(List->HandleIfAllocated(), &Item, Erase ? TRUE : FALSE);
}

// The item computes its rectangles, lets OnDrawItem move the icon and text origins, and records
// its hit rectangle. Unless the handler takes over drawing, it then draws the frame and icon, then
// the caption.
void TvcOutlookListItem::Paint() {
  TvcCustomOutlookList* List = OutlookList();
  if (!List) return;
  TCanvas* C = List->DrawCanvas();
  RECT Item{}, Caption{}, Glyph{};
  if (!List->ItemRects(this, Item, Caption, Glyph)) return;
  FItemRect = Item;
  const bool WholeItem = !List->IconHitMode();
  const bool Down = IsDown();
  const SIZE ImageSize = List->ImageSize();
  const bool HasImages = List->Images() != nullptr;
  TColor TextColor = List->Font()->Color();
  if ((FHot && WholeItem) || Selected()) TextColor = List->HotTextColor();
  // Only in whole-item mode does a pressed item shift its caption by one pixel. In icon mode, only
  // the icon area reacts.
  if (WholeItem && Down) OffsetRect(&Caption, 1, 1);

  // Left and right icon layouts with an offset place the icon from the item's edge.
  const TButtonLayout Layout = List->ItemLayout();
  const bool SideLayout = Layout == blGlyphLeft || Layout == blGlyphRight;
  const int Shift = WholeItem && Down ? 1 : 0;
  POINT GlyphPos{Glyph.left, Glyph.top};
  POINT TextPos{Caption.left, Caption.top};
  // Offsets near the limits of an Integer are taken at the layout's bound, as the item's size is.
  const int64_t GlyphOffset = ClampExtent(FGlyphOffset), Separation = ClampExtent(FSeparation);
  // For example, with glyph-left, Item.left 0, a 32-pixel icon, offset 5 and separation 3, and not
  // pressed, the text starts at x 44 and the icon at x 5. With glyph-right and Item.right 200, the
  // icon starts at 200-32-5-1 = 162 and the text at 3.
  if (GlyphOffset > 0 && HasImages && SideLayout) {
    if (Layout == blGlyphLeft) {
      TextPos.x = ClampExtent(int64_t(Item.left) + ImageSize.cx + GlyphOffset + Separation + 4 + Shift);
      GlyphPos.x = ClampExtent(int64_t(Item.left) + GlyphOffset);
    } else {
      TextPos.x = Item.left + 3 + Shift;
      GlyphPos.x = ClampExtent(int64_t(Item.right) - ImageSize.cx - GlyphOffset - 1);
    }
  }
  bool DefaultDrawing = true;
  List->DoDrawItem(this, GlyphPos, TextPos, DefaultDrawing);
  // Both rectangles keep their size and move to the origins that may have been changed by the
  // handler.
  OffsetRect(&Glyph, GlyphPos.x - Glyph.left, GlyphPos.y - Glyph.top);
  OffsetRect(&Caption, TextPos.x - Caption.left, TextPos.y - Caption.top);
  RECT HitGlyph = Glyph;
  InflateRect(&HitGlyph, 2, 2);
  const bool Vertical = List->Layout() == loVertical;
  // The hit rectangle must be set before PaintGlyph, which in whole-item mode frames FHitRect. In
  // a horizontal icon-mode list it is set later, after the caption's edges are adjusted.
  if (WholeItem)
    FHitRect = Item;
  else if (Vertical)
    UnionRect(&FHitRect, &HitGlyph, &Caption);
  if (!DefaultDrawing) {
    if (!WholeItem && !Vertical) UnionRect(&FHitRect, &HitGlyph, &Caption);
    return;
  }

  // The icon's rectangle is inflated by 2, which gives the frame room around the icon.
  PaintGlyph(HitGlyph);

  if (GlyphOffset > 0 && SideLayout) {
    Caption.left = Item.left + 3;
    Caption.right = Item.right - 4;
    if (HasImages) {
      if (Layout == blGlyphRight)
        Caption.right = ClampExtent(int64_t(Glyph.left) - Separation);
      else
        Caption.left = ClampExtent(int64_t(Glyph.right) + Separation);
    }
    if (WholeItem && Down) OffsetRect(&Caption, 1, 0);
  }
  if (!WholeItem && !Vertical) UnionRect(&FHitRect, &HitGlyph, &Caption);
  // Word wrapping and an end ellipsis apply to every alignment. Any alignment other than left or
  // right justify centres the text.
  UINT Format = DT_WORDBREAK | DT_END_ELLIPSIS;
  Format |= FTextAlignment == taLeftJustify    ? DT_LEFT
            : FTextAlignment == taRightJustify ? DT_RIGHT
                                               : DT_CENTER;
  C->Font()->Assign(List->Font());
  C->Font()->SetColor(TextColor);
  C->Brush()->SetStyle(bsClear);
  HDC DC = C->Handle();
  // A transparent background lets the fill and frame drawn by PaintGlyph show through the text.
  SetBkMode(DC, TRANSPARENT);
  SetTextColor(DC, ColorToRGB(TextColor));
  DrawTextA(DC, FText.c_str(), int(FText.size()), &Caption, Format);
}

// The fill is a dither when the item is selected and a dither colour is set. Otherwise a hot item
// gets a solid fill, unless the hot colour equals the list's colour or is clNone. A selected or
// pressed item gets a sunken frame, a hot one a raised frame.
void TvcOutlookListItem::PaintGlyph(const RECT& Rect) {
  TvcCustomOutlookList* List = OutlookList();
  if (!List) return;
  TCanvas* C = List->DrawCanvas();
  const bool WholeItem = !List->IconHitMode();
  const bool Down = IsDown();
  // The frame goes round the icon (Rect, inflated), or round the whole hit area.
  RECT Frame = WholeItem ? FHitRect : Rect;
  const TColor Dither = List->ItemSelectedDitherColor();
  const TColor HotFill = List->ItemHotTrackColor();
  if (Selected() && Dither != clNone) {
    DitherFill(C, Frame, List->Color(), Dither);
  } else if (FHot && HotFill != List->Color() && HotFill != clNone) {
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(HotFill);
    C->FillRect(Frame);
  }
  if (Selected() || (FHot && Down)) {
    RECT Edge = Frame;
    Frame3D(C, Edge, List->ItemShadowColor(), List->ItemHighlightColor(), 1);
  } else if (FHot) {
    RECT Edge = Frame;
    Frame3D(C, Edge, List->ItemHighlightColor(), List->ItemShadowColor(), 1);
  }
  if (TCustomImageList* Images = List->Images()) {
    // Rect is the icon's rectangle inflated by 2: the icon is centred in the icon itself.
    RECT Glyph = Rect;
    InflateRect(&Glyph, -2, -2);
    const SIZE Size = List->ImageSize();
    // For example, Rect {10,10,46,46} gives an icon area of {12,12,44,44}. With a 32-pixel image,
    // X = 12 + 16 - 16 = 12, so the image fills the area exactly.
    int X = Glyph.left + (Glyph.right - Glyph.left) / 2 - Size.cx / 2;
    int Y = Glyph.top + (Glyph.bottom - Glyph.top) / 2 - Size.cy / 2;
    if (WholeItem && Down) ++X, ++Y;
    // A negative or out-of-range index draws no icon, while the frame and fill are still drawn.
    if (FImageIndex >= 0 && FImageIndex < Images->Count()) Images->Draw(C, X, Y, FImageIndex, true);
  }
  // The scroll buttons lie over the first and last item: they are drawn again on top.
  if (this == List->TopItem()) List->PaintScrollButton(sbUpLeft);
  if (this == List->LastVisibleItem()) List->PaintScrollButton(sbDownRight);
}

// --- TvcOutlookListItems --------------------------------------------------------------------------

TvcOutlookListItems::TvcOutlookListItems(TvcCustomOutlookList* List)
    : TvcCollection(TvcOutlookListItem::StaticClass()), FList(List) {}

TvcOutlookListItem* TvcOutlookListItems::Add() {
  // The collection was created with the item class, so every item it adds is of this type.
  return static_cast<TvcOutlookListItem*>(TvcCollection::Add());
}

TPersistent* TvcOutlookListItems::GetOwner() const {
  return FList;
}

// Any change to an item repaints the whole list.
void TvcOutlookListItems::Update(TCollectionItem* Item) {
  TvcCollection::Update(Item);
  if (FList) FList->Invalidate();
}

// --- TvcCustomOutlookList -------------------------------------------------------------------------

TvcCustomOutlookList::TvcCustomOutlookList(TComponent* AOwner) : TvcOutlookPanel(AOwner) {
  FControlStyle.Include(csAcceptsControls);
  FControlStyle.Include(csReflector);
  // The list manages capture itself, in SetHot and for the scroll buttons, rather than through the
  // framework's automatic capture.
  FControlStyle.Exclude(csCaptureMouse);
  SetParentColor(false);
  SetColor(clBtnShadow);
  FBorderStyle = bsSingle;
  FImageChangeLink = std::make_unique<TChangeLink>();
  // Any change in the image list repaints the list, through ImagesChanged.
  FImageChangeLink->OnChange = TNotifyEvent([this](TObject* Sender) { ImagesChanged(Sender); });
  FItems = std::make_unique<TvcOutlookListItems>(this);
  FItems->SetPropName("Items");
  FBitmap = std::make_unique<TBitmap>();
  // The bitmap is sized to the control here and resized later in WMSize and Paint.
  FBitmap->SetSize(Width(), Height());
  // By default the hot colour equals the list's colour, which PaintGlyph treats as no hot fill.
  FItemHotTrackColor = Color();
  SetParentFont(false);
  Font()->SetColor(TColor(0xFFFFFF));
  // Unlike the panel, the list starts opaque.
  FTransparent = false;
}

TvcCustomOutlookList::~TvcCustomOutlookList() {
  // The image list is told to forget this list's link before the link is destroyed.
  if (FImages) FImages->UnRegisterChanges(FImageChangeLink.get());
  // The items go first: an item that goes clears the top item it leaves behind.
  FItems.reset();
  FImageChangeLink.reset();
  FBitmap.reset();
}

void TvcCustomOutlookList::CreateParams(TCreateParams& Params) {
  TvcOutlookPanel::CreateParams(Params);
  // A single border is drawn as a client edge rather than a plain window border.
  if (FBorderStyle == bsSingle) {
    Params.Style &= ~DWORD(WS_BORDER);
    Params.ExStyle |= WS_EX_CLIENTEDGE;
  }
}

void TvcCustomOutlookList::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  // The style is applied only in CreateParams, so an existing window must be recreated.
  if (HandleAllocated()) RecreateWnd();
}

void TvcCustomOutlookList::SetHotTrackStyle(TvcOutlookHotTrackStyle Value) {
  if (FHotTrackStyle == Value) return;
  FHotTrackStyle = Value;
  Invalidate();
}

// The list leaves the old image list's change notices and joins the new one's. It also asks to
// hear when the new one is freed, so that Notification can clear FImages.
void TvcCustomOutlookList::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  if (FImages) FImages->UnRegisterChanges(FImageChangeLink.get());
  FImages = Value;
  if (Value) {
    Value->RegisterChanges(FImageChangeLink.get());
    Value->FreeNotification(this);
  }
  Invalidate();
}

void TvcCustomOutlookList::SetItemLayout(TButtonLayout Value) {
  if (FItemLayout == Value) return;
  FItemLayout = Value;
  Invalidate();
}

void TvcCustomOutlookList::SetItemHighlightColor(TColor Value) {
  if (FItemHighlightColor == Value) return;
  FItemHighlightColor = Value;
  Invalidate();
}

void TvcCustomOutlookList::SetItemHotTrackColor(TColor Value) {
  if (FItemHotTrackColor == Value) return;
  FItemHotTrackColor = Value;
  Invalidate();
}

void TvcCustomOutlookList::SetItemShadowColor(TColor Value) {
  if (FItemShadowColor == Value) return;
  FItemShadowColor = Value;
  Invalidate();
}

void TvcCustomOutlookList::SetItemSelectedDitherColor(TColor Value) {
  if (FItemSelectedDitherColor == Value) return;
  FItemSelectedDitherColor = Value;
  Invalidate();
}

// Odd spacings become even: 7 becomes 8, -3 becomes -2 (since -3 % 2 is -1), and INT32_MAX becomes
// INT32_MAX - 1.
void TvcCustomOutlookList::SetItemSpacing(int32_t Value) {
  // The largest odd Integer has no even one above it and keeps to the one below.
  if (Value % 2 != 0) Value = Value == INT32_MAX ? Value - 1 : Value + 1;
  if (FItemSpacing == Value) return;
  FItemSpacing = Value;
  Invalidate();
}

// This width takes effect only in a horizontal layout and only when positive (see ItemSize).
void TvcCustomOutlookList::SetItemsWidth(int32_t Value) {
  if (FItemsWidth == Value) return;
  FItemsWidth = Value;
  Invalidate();
}

// The scroll buttons change places with the layout, so their rectangles are recomputed.
void TvcCustomOutlookList::SetLayout(TvcLayout Value) {
  if (FLayout == Value) return;
  FLayout = Value;
  CalcScrollButtonRects();
  Invalidate();
}

void TvcCustomOutlookList::SetScrollButtonsVisible(bool Value) {
  if (FScrollButtonsVisible == Value) return;
  FScrollButtonsVisible = Value;
  Invalidate();
}

// --- geometry ---

TvcOutlookListItem* TvcCustomOutlookList::TopItem() const {
  // Without a scrolled-to item the first item is the top; an empty list has no top.
  if (FTopItem) return FTopItem;
  return FItems && FItems->Count() > 0 ? FItems->Items(0) : nullptr;
}

// Extents are summed from the top item, and the first item whose running sum passes the room is
// returned, even if only partly shown. With 100 pixels of room and extents of 30, the sums are 30,
// 60, 90, 120, so the fourth shown item is returned. If everything fits, the last item is
// returned.
TvcOutlookListItem* TvcCustomOutlookList::LastVisibleItem() const {
  TvcOutlookListItem* Top = TopItem();
  if (!Top) return nullptr;
  const RECT Client = ClientRect();
  const int Room = FLayout == loVertical ? Client.bottom - Client.top : Client.right - Client.left;
  int64_t Sum = 0;
  for (int Index = Top->Index(); Index < FItems->Count(); ++Index) {
    Sum += FItems->Items(Index)->Extent();
    if (Sum > Room) return FItems->Items(Index);
  }
  return FItems->Items(FItems->Count() - 1);
}

void TvcCustomOutlookList::ShownRange(int& First, int& Last) const {
  // Only the items shown take part in hot tracking, presses and hit rectangles: asking every item
  // of a long list whether it is shown measured the shown ones again for each of them.
  TvcOutlookListItem* Top = TopItem();
  TvcOutlookListItem* Final = LastVisibleItem();
  First = Top ? Top->Index() : 0;
  // In an empty list First is 0 and Last is -1, so every loop over the range does nothing.
  Last = Top && Final ? Final->Index() : -1;
}

SIZE TvcCustomOutlookList::ImageSize() const {
  return FImages ? SIZE{FImages->Width(), FImages->Height()} : SIZE{0, 0};
}

// Without an image list, icon hot tracking falls back to whole-item tracking.
bool TvcCustomOutlookList::IconHitMode() const {
  return FHotTrackStyle == hsIconHilite && FImages;
}

// For example, with text of 60x15, a vertical layout, spacing 20, 32x32 images, the icon above and
// separation 4, the size is 60 by 15+20+32+4 = 71. A side icon instead adds 32 + offset +
// separation + 8 to the width. In a horizontal list, a positive items width replaces the width
// outright.
SIZE TvcCustomOutlookList::ItemSize(const TvcOutlookListItem* Item) const {
  TCanvas* C = DrawCanvas();
  C->Font()->Assign(Font());
  const SIZE Text = C->TextExtent(Item->Text());
  int64_t Cx = Text.cx, Cy = Text.cy;
  if (FLayout == loVertical)
    Cy += FItemSpacing;
  else
    Cx += FItemSpacing;
  if (FImages) {
    const SIZE Image = ImageSize();
    if (FItemLayout == blGlyphLeft || FItemLayout == blGlyphRight)
      Cx += int64_t(Image.cx) + ClampExtent(Item->GlyphOffset()) + ClampExtent(Item->Separation()) + 8;
    else
      Cy += int64_t(Image.cy) + ClampExtent(Item->Separation());
  }
  if (FLayout == loHorizontal && FItemsWidth > 0) Cx = FItemsWidth;
  return SIZE{ClampExtent(Cx), ClampExtent(Cy)};
}

// The call returns false for items outside the shown range. The item's offset is the sum of the
// extents of the shown items before it. Its rectangle spans the whole client area across the axis.
bool TvcCustomOutlookList::ItemRects(const TvcOutlookListItem* Item, RECT& ItemRect, RECT& CaptionRect,
                                     RECT& GlyphRect) const {
  TvcOutlookListItem* Top = TopItem();
  TvcOutlookListItem* Last = LastVisibleItem();
  if (!Item || !Top || !Last || Item->Index() < Top->Index() || Item->Index() > Last->Index()) return false;
  int64_t Sum = 0;
  for (int Index = Top->Index(); Index < Item->Index(); ++Index) Sum += FItems->Items(Index)->Extent();
  const int32_t Offset = ClampExtent(Sum);
  const SIZE Size = ItemSize(Item);
  const RECT Client = ClientRect();
  ItemRect = FLayout == loVertical ? RECT{0, Offset, Client.right, Offset + Size.cy}
                                   : RECT{Offset, 0, Offset + Size.cx, Client.bottom};
  const SIZE Image = ImageSize();
  RECT Measure = ItemRect;
  if (FItemLayout == blGlyphLeft && FImages)
    Measure.left = ClampExtent(int64_t(Measure.left) + Image.cx + ClampExtent(Item->GlyphOffset()) +
                               ClampExtent(Item->Separation()) + 4);
  TCanvas* C = DrawCanvas();
  C->Font()->Assign(Font());
  const std::string& Text = Item->Text();
  // DT_CALCRECT only measures: Measure is reshaped to the wrapped caption, narrowed first by the
  // icon in a glyph-left layout. CalcGlyphTextLayout then places the caption and icon around the
  // item's centre.
  DrawTextA(C->Handle(), Text.c_str(), int(Text.size()), &Measure,
            DT_CALCRECT | DT_WORDBREAK | DT_CENTER | DT_END_ELLIPSIS);
  const SIZE CaptionSize{Measure.right - Measure.left, Measure.bottom - Measure.top};
  const POINT Center{(ItemRect.left + ItemRect.right) / 2, (ItemRect.top + ItemRect.bottom) / 2};
  CalcGlyphTextLayout(Center, &CaptionRect, &GlyphRect, CaptionSize, Image, int32_t(FItemLayout),
                      ClampExtent(Item->Separation()));
  return true;
}

// Items outside the shown range get empty rectangles, so rectangles left over from before a scroll
// can never be hit. In icon mode the hit area here is the icon inflated by 2; Paint may widen it
// later to take in the caption.
void TvcCustomOutlookList::CalcItemRects() {
  const bool WholeItem = !IconHitMode();
  int First = 0, Last = -1;
  ShownRange(First, Last);
  for (int Index = 0; Index < FItems->Count(); ++Index) {
    TvcOutlookListItem* Item = FItems->Items(Index);
    RECT Whole{}, Caption{}, Glyph{};
    if (Index < First || Index > Last || !ItemRects(Item, Whole, Caption, Glyph)) {
      Item->FItemRect = Item->FHitRect = RECT{};
      continue;
    }
    Item->FItemRect = Whole;
    InflateRect(&Glyph, 2, 2);
    Item->FHitRect = WholeItem ? Whole : Glyph;
  }
}

// Sizes come from Width and Height, not the client area. For example, a vertical list of 200x300
// has its up button at {175,10,190,25} and its down button at {175,275,190,290}. A horizontal one
// has them at {10,10,25,25} and {175,10,190,25}.
void TvcCustomOutlookList::CalcScrollButtonRects() {
  const int W = Width(), H = Height();
  const int Near = ScrollButtonInset, FarX = W - ScrollButtonInset, FarY = H - ScrollButtonInset;
  const auto Button = [](int Left, int Top) {
    return RECT{Left, Top, Left + ScrollButtonSize, Top + ScrollButtonSize};
  };
  if (FLayout == loVertical) {
    FUpRect = Button(FarX - ScrollButtonSize, Near);
    FDownRect = Button(FarX - ScrollButtonSize, FarY - ScrollButtonSize);
  } else {
    FUpRect = Button(Near, Near);
    FDownRect = Button(FarX - ScrollButtonSize, Near);
  }
}

// Where the two buttons overlap, the up button wins.
TvcScrollButton TvcCustomOutlookList::ButtonAt(int X, int Y) const {
  if (Contains(FUpRect, X, Y)) return sbUpLeft;
  if (Contains(FDownRect, X, Y)) return sbDownRight;
  return sbNone;
}

// Up is possible whenever the top item is not the first. For down, a last visible item that is
// only partly shown is stepped back by one; scrolling is then possible if any item follows. With 5
// items, top 0 and item 4 partly shown, Last becomes 3, which is below 4, so the partly shown item
// can be scrolled into view.
bool TvcCustomOutlookList::CanScroll(TvcScrollButton Button) const {
  TvcOutlookListItem* Top = TopItem();
  if (!Top) return false;
  if (Button == sbUpLeft) return Top->Index() > 0;
  if (Button != sbDownRight) return false;
  TvcOutlookListItem* Last = LastVisibleItem();
  if (Last != Top && !Last->IsVisible(true)) Last = FItems->Items(Last->Index() - 1);
  return Last->Index() < FItems->Count() - 1;
}

// Each call moves the top item by one in the pressed button's direction. The rectangles are
// recomputed before hot tracking, so hot state is tested against the new places.
void TvcCustomOutlookList::Scroll() {
  TvcOutlookListItem* Top = TopItem();
  if (!Top) return;
  if (FPressedButton == sbUpLeft && Top->Index() > 0)
    FTopItem = FItems->Items(Top->Index() - 1);
  else if (FPressedButton == sbDownRight && Top->Index() < FItems->Count() - 1)
    FTopItem = FItems->Items(Top->Index() + 1);
  else
    return;
  Invalidate();
  CalcItemRects();
  UpdateHotItems();
}

// Only fully visible items are candidates. They are tested against freshly computed rectangles
// rather than the stored hit rectangles.
TvcOutlookListItem* TvcCustomOutlookList::ItemAtPoint(int X, int Y) const {
  int First = 0, Last = -1;
  ShownRange(First, Last);
  for (int Index = First; Index <= Last; ++Index) {
    TvcOutlookListItem* Item = FItems->Items(Index);
    if (!Item->IsVisible(true)) continue;
    RECT Whole{}, Caption{}, Glyph{};
    if (ItemRects(Item, Whole, Caption, Glyph) && Contains(Whole, X, Y)) return Item;
  }
  return nullptr;
}

// --- events ---

void TvcCustomOutlookList::DoDrawItem(TvcOutlookListItem* Item, POINT& GlyphPos, POINT& TextPos,
                                      bool& DefaultDrawing) {
  if (OnDrawItem) OnDrawItem(this, Item, GlyphPos, TextPos, DefaultDrawing);
}

void TvcCustomOutlookList::ImagesChanged(TObject*) {
  Invalidate();
}

void TvcCustomOutlookList::InvalidateScrollButton(TvcScrollButton Button) {
  if (!HandleAllocated() || Button == sbNone) return;
  const RECT Rect = ScrollButtonRect(Button);
  InvalidateRect(HandleIfAllocated(), &Rect, FALSE);
}

void TvcCustomOutlookList::ItemClicked(TvcOutlookListItem* Item) {
  TObjectProtector Protector(this);
  // A handler may clear or rebuild the items (a navigation list does): every later step checks
  // that the item is still one of the list's before it touches it.
  const int Id = Item->ID();
  // An item counts as gone if the list was destroyed, or if the ID no longer finds this very
  // object.
  auto Gone = [&] { return !Protector.Alive() || FItems->FindItemID(Id) != Item; };
  // The steps run in order: selection with OnItemChange, OnItemClick, the item's OnClick, then the
  // action's OnExecute. Each step runs only if the item survived the one before.
  if (FClickStyle == csSelect && !Item->Selected()) {
    Item->SetSelected(true);
    if (OnItemChange) OnItemChange(this, Item);
    if (Gone()) return;
  }
  if (OnItemClick) OnItemClick(this, Item);
  if (Gone()) return;
  if (Item->OnClick) Item->OnClick(this, Item);
  if (Gone()) return;
  if (TBasicAction* Action = Item->Action(); Action && Action->OnExecute) Action->OnExecute(Item);
  // The handlers may have moved or rebuilt the items, so hot state is taken again from the cursor.
  if (Protector.Alive()) UpdateHotItems();
}

// This uses the hit rectangles as last computed by CalcItemRects or Paint.
void TvcCustomOutlookList::UpdateHotItems() {
  if (!HandleAllocated()) return;
  POINT Cursor{};
  GetCursorPos(&Cursor);
  Cursor = ScreenToClient(Cursor);
  int First = 0, Last = -1;
  ShownRange(First, Last);
  for (int Index = First; Index <= Last; ++Index) {
    TvcOutlookListItem* Item = FItems->Items(Index);
    Item->SetHot(Contains(Item->FHitRect, Cursor.x, Cursor.y));
  }
}

// --- mouse ---

void TvcCustomOutlookList::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TvcOutlookPanel::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  const TvcScrollButton Scroller = ButtonAt(X, Y);
  // A scroll button takes the press before any item, but only when it can scroll; otherwise the
  // press falls through to the items.
  if (Scroller != sbNone && CanScroll(Scroller)) {
    FPressedButton = Scroller;
    // The window that held capture is kept so MouseUp can hand capture back to it.
    FPreviousCapture = GetCapture();
    SetCapture(Handle());
    InvalidateScrollButton(Scroller);
    // The first step comes after one interval (or when the button is released inside).
    SetTimer(Handle(), ScrollTimerId, UINT(std::max(1, FScrollInterval)), nullptr);
    return;
  }
  int First = 0, Last = -1;
  ShownRange(First, Last);
  // Only the first item whose hit rectangle holds the point is pressed.
  for (int Index = First; Index <= Last; ++Index) {
    TvcOutlookListItem* Item = FItems->Items(Index);
    if (Contains(Item->FHitRect, X, Y)) {
      Item->SetPressed(true);
      break;
    }
  }
}

void TvcCustomOutlookList::MouseMove(TShiftState Shift, int X, int Y) {
  TvcOutlookPanel::MouseMove(Shift, X, Y);
  POINT Screen{};
  GetCursorPos(&Screen);
  // While the list holds capture, points over another window or outside the list still arrive
  // here. Both tests keep items from turning hot there.
  const bool UnderCursor = WindowFromPoint(Screen) == HandleIfAllocated();
  const bool Inside = X >= 0 && Y >= 0 && X < Width() && Y < Height();
  bool AnyHot = false;
  int First = 0, Last = -1;
  ShownRange(First, Last);
  for (int Index = First; Index <= Last; ++Index) {
    TvcOutlookListItem* Item = FItems->Items(Index);
    const bool Hot = UnderCursor && Inside && Contains(Item->FHitRect, X, Y);
    Item->SetHot(Hot);
    AnyHot = AnyHot || Hot;
  }
  // A held scroll button keeps the mouse until it is released.
  if (!AnyHot && FPressedButton == sbNone && HandleAllocated() && GetCapture() == HandleIfAllocated())
    ReleaseCapture();
  const TvcScrollButton Hot = ButtonAt(X, Y);
  if (Hot != FHotButton) {
    const TvcScrollButton Old = FHotButton;
    FHotButton = Hot;
    // Moving onto a button that cannot scroll records it as hot but repaints neither button.
    if (Hot == sbNone || CanScroll(Hot)) {
      InvalidateScrollButton(Old);
      InvalidateScrollButton(Hot);
    }
  }
}

void TvcCustomOutlookList::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TvcOutlookPanel::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  TObjectProtector Protector(this);
  // By their IDs: a click's handlers may free the items clicked after it.
  std::vector<int> Clicked;
  int First = 0, Last = -1;
  ShownRange(First, Last);
  for (int Index = First; Index <= Last; ++Index) {
    TvcOutlookListItem* Item = FItems->Items(Index);
    if (Item->FPressed && Contains(Item->FHitRect, X, Y)) Clicked.push_back(Item->ID());
    Item->SetPressed(false);
  }
  for (int Id : Clicked) {
    auto* Item = static_cast<TvcOutlookListItem*>(FItems->FindItemID(Id));
    if (Item) ItemClicked(Item);
    // If a handler destroyed the list, nothing more may be touched.
    if (!Protector.Alive()) return;
  }
  if (FPressedButton == sbNone) return;
  // Releasing over the pressed button gives one more step. Releasing elsewhere only ends the
  // repeat.
  if (ButtonAt(X, Y) == FPressedButton && CanScroll(FPressedButton)) Scroll();
  const TvcScrollButton Released = FPressedButton;
  FPressedButton = sbNone;
  if (HandleAllocated()) KillTimer(HandleIfAllocated(), ScrollTimerId);
  ReleaseCapture();
  // Capture goes back to the earlier holder only if that window still exists.
  if (FPreviousCapture && IsWindow(FPreviousCapture)) SetCapture(FPreviousCapture);
  FPreviousCapture = nullptr;
  InvalidateScrollButton(Released);
}

// --- painting ---

void TvcCustomOutlookList::PaintBackground() {
  // An opaque list fills with its colour. A transparent list not on a page with a bar picture
  // fills with the bar's colour, or else its parent's colour. Otherwise the list draws the bar's
  // picture.
  TCanvas* C = DrawCanvas();
  const RECT Client = ClientRect();
  TvcCustomOutlookBar* Bar = FPage ? FPage->OutlookBar() : nullptr;
  TvcOutlookPanel* PagePanel = FPage ? FPage->Panel() : nullptr;
  C->Brush()->SetStyle(bsSolid);
  if (!FTransparent) {
    C->Brush()->SetColor(Color());
    C->FillRect(Client);
    return;
  }
  if (!Bar || !Bar->Imager() || !PagePanel) {
    // Off a page, a transparent list takes its parent's colour.
    TControl* Behind = Bar ? static_cast<TControl*>(Bar) : static_cast<TControl*>(Parent());
    C->Brush()->SetColor(Behind ? Behind->Color() : Color());
    C->FillRect(Client);
    return;
  }
  TvcBitmap* Picture = ImagerPicture(Bar->Imager());
  if (Bar->Imager()->DrawStyle() == dsTile)
    TileGraphic(Picture, C, PagePanel->BoundsRect());
  else
    C->StretchDraw(PagePanel->ClientRect(), Picture);
}

void TvcCustomOutlookList::PaintScrollButton(TvcScrollButton Button) {
  // A button is hidden when buttons are turned off or when its direction cannot scroll.
  if (!FScrollButtonsVisible || !CanScroll(Button)) return;
  TCanvas* C = DrawCanvas();
  RECT Rect = ScrollButtonRect(Button);
  // A button shows pushed only while it is both pressed and under the pointer, so dragging off it
  // shows it raised.
  const bool Pushed = FHotButton == Button && FPressedButton == Button;
  DrawFrameControl(C->Handle(), &Rect, DFC_BUTTON, DFCS_BUTTONPUSH | (Pushed ? DFCS_PUSHED : 0));
  const bool Vertical = FLayout == loVertical;
  const char* Name = Vertical ? (Button == sbUpLeft ? "VCDROPUP" : "VCDROPDOWN")
                              : (Button == sbUpLeft ? "VCDROPLEFT" : "VCDROPRIGHT");
  TBitmap Arrow;
  // The arrow is loaded from a resource on each paint, named by the layout and the button's
  // direction.
  Arrow.LoadFromResourceName(nullptr, Name);
  Arrow.SetTransparent(true);
  const int Push = Pushed ? 1 : 0;
  const POINT At = Vertical ? POINT{Rect.left + 2, Rect.top + 5} : POINT{Rect.left + 5, Rect.top + 3};
  C->Draw(At.x + Push, At.y + Push, &Arrow);
}

void TvcCustomOutlookList::Paint() {
  // The panel's paint runs first. The bitmap then follows the client size, and after that comes
  // the background.
  TvcOutlookPanel::Paint();
  const RECT Client = ClientRect();
  if (FBitmap->Width() != Client.right || FBitmap->Height() != Client.bottom)
    FBitmap->SetSize(Client.right, Client.bottom);
  PaintBackground();
  TCanvas* C = DrawCanvas();
  C->Font()->Assign(Font());
  // Hit rectangles are computed before the items paint. Item painting may then widen them in icon
  // mode.
  CalcItemRects();
  TvcOutlookListItem* Top = TopItem();
  TvcOutlookListItem* Last = LastVisibleItem();
  if (Top && Last)
    for (int Index = Top->Index(); Index <= Last->Index(); ++Index) FItems->Items(Index)->Paint();
  PaintScrollButton(sbUpLeft);
  PaintScrollButton(sbDownRight);
  // The finished drawing is copied to the window in a single step.
  Canvas()->CopyRect(Client, C, Client);
}

// --- messages ---

void TvcCustomOutlookList::Loaded() {
  TvcOutlookPanel::Loaded();
  // After loading, the stored click style is applied again, and the buttons are placed for the
  // loaded size.
  SetClickStyle(FClickStyle);
  CalcScrollButtonRects();
}

void TvcCustomOutlookList::Notification(TComponent* AComponent, TOperation Operation) {
  TvcOutlookPanel::Notification(AComponent, Operation);
  if (Operation != opRemove || !AComponent) return;
  if (AComponent == FImages) {
    // The list may be half gone already; it lets go of its links itself.
    FImages = nullptr;
    Invalidate();
  }
  // Every item that uses a freed action drops it.
  if (FItems)
    for (int Index = 0; Index < FItems->Count(); ++Index)
      if (TvcOutlookListItem* Item = FItems->Items(Index); Item->Action() == AComponent)
        Item->SetAction(nullptr);
}

void TvcCustomOutlookList::CMControlListChange(TMessage& Message) {
  // A nonzero LParam marks a control being inserted, and that is refused with an exception.
  // Removals pass on to the panel.
  if (Message.LParam)
    throw EInvalidOperation(
        "TvcCustomOutlookList does not accept child controls.  Delete TvcCustomOutlookList and/or set the "
        "options property of the TvcControlBar, \"cboAutoCreateOutlookList\", to False");
  TvcOutlookPanel::Dispatch(Message);
}

void TvcCustomOutlookList::WMSize(TMessage& Message) {
  // The base handles the resize first, so ClientRect already has the new size.
  TvcOutlookPanel::Dispatch(Message);
  const RECT Client = ClientRect();
  FBitmap->SetSize(Client.right, Client.bottom);
  CalcScrollButtonRects();
}

void TvcCustomOutlookList::WMTimer(TMessage& Message) {
  if (Message.WParam != ScrollTimerId) {
    TvcOutlookPanel::Dispatch(Message);
    return;
  }
  // Once the end is reached, the timer keeps running but does nothing until MouseUp kills it.
  if (FPressedButton == sbNone || !CanScroll(FPressedButton)) return;
  POINT Cursor{};
  GetCursorPos(&Cursor);
  Cursor = ScreenToClient(Cursor);
  // Steps happen only while the pointer is over the held button. Moving off pauses the repeat
  // without ending it.
  if (ButtonAt(Cursor.x, Cursor.y) == FPressedButton) Scroll();
}

void TvcCustomOutlookList::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_CONTROLLISTCHANGE:
      CMControlListChange(Message);
      return;
    case CN_CHAR:
      // Characters are ignored at design time. An unfocused list reports them as not handled.
      if (ComponentState().Contains(csDesigning)) return;
      if (Focused())
        TvcOutlookPanel::Dispatch(Message);
      else
        Message.Result = 0;
      return;
    case CM_DESIGNHITTEST: {
      // The coordinates are signed 16-bit values. Answering 1 over a scroll button lets the button
      // take the mouse at design time.
      const int X = short(LOWORD(Message.LParam)), Y = short(HIWORD(Message.LParam));
      Message.Result = ButtonAt(X, Y) != sbNone ? 1 : 0;
      return;
    }
    case WM_ERASEBKGND:
      // Painting is off screen and copied whole: nothing is ever erased.
      Message.Result = 1;
      return;
    case WM_SIZE:
      WMSize(Message);
      return;
    case WM_TIMER:
      WMTimer(Message);
      return;
    default:
      TvcOutlookPanel::Dispatch(Message);
  }
}
