#include "vcontrols/imaging/vcimagerbase.h"

#include <algorithm>

#include "platform/gdi/gdi.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/user.h"
#include "vcontrols/common/changelink.h"
#include "vcontrols/common/vcwindows.h"

template <class TBase>
TvcImagerBase<TBase>::TvcImagerBase(TComponent* AOwner)
    : TBase(AOwner),
      FBitmapOptions(std::make_unique<TvcBitmapOptions>(this)),
      FWorkBitmap(std::make_unique<TvcBitmap>()),
      FPicture(std::make_unique<TPicture>()) {
  FPicture->OnChange = TNotifyEvent(this, &TvcImagerBase::PictureChanged);
  FWorkBitmap->SetRespectPalette(true);
  FWorkBitmap->SetHalftonePalette(true);
  FBitmapOptions->OnChange = TNotifyEvent(this, &TvcImagerBase::BitmapOptionsChanged);
  FBitmapOptions->SetTargetBitmap(FWorkBitmap.get());
  FBitmapOptions->SetSourcePicture(FPicture.get());
  this->FControlStyle.Include(csOpaque);
  SetBounds(this->Left(), this->Top(), 100, 100);
}

template <class TBase>
TvcImagerBase<TBase>::~TvcImagerBase() {
  FPicture->OnChange = TNotifyEvent();
  FBitmapOptions->OnChange = TNotifyEvent();
  FLinks.clear();
}

template <class TBase>
void TvcImagerBase<TBase>::Loaded() {
  TBase::Loaded();
  UpdateAutoSize();
  FBitmapOptions->ApplyEffects();
}

// --- settings -----------------------------------------------------------------------------------

template <class TBase>
void TvcImagerBase<TBase>::SetAutoSize(bool Value) {
  if (this->FAutoSize == Value) return;
  this->FAutoSize = Value;
  UpdateAutoSize();
}

template <class TBase>
void TvcImagerBase<TBase>::SetBitmapOptions(TvcBitmapOptions* Value) {
  FBitmapOptions->Assign(Value);
}

template <class TBase>
void TvcImagerBase<TBase>::SetDrawStyle(TvcImagerDrawStyle Value) {
  if (FDrawStyle == Value) return;
  FDrawStyle = Value;
  FBitmapOptions->SetTileMode(Value == dsTile);
  ResizeWorkBitmap();
  this->Invalidate();
}

template <class TBase>
void TvcImagerBase<TBase>::SetPicture(TPicture* Value) {
  FPicture->Assign(Value);
}

template <class TBase>
void TvcImagerBase<TBase>::SetPreProcess(bool Value) {
  if (FPreProcess == Value) return;
  FPreProcess = Value;
  ResizeWorkBitmap();
  // Painted scaled or not, the picture may cover less of the control than before (a
  // proportional picture no longer stretched over it all): the background comes back there.
  this->Invalidate();
}

template <class TBase>
void TvcImagerBase<TBase>::SetRespectPalette(bool Value) {
  FRespectPalette = Value;
  // The colour effects move every pixel off the picture's own palette.
  const bool Coloured = FBitmapOptions->Color() != clNone || FBitmapOptions->TintColor() != clNone;
  FWorkBitmap->SetRespectPalette(Value && !Coloured);
  this->Invalidate();
}

template <class TBase>
void TvcImagerBase<TBase>::SetSmoothStretching(bool Value) {
  FWorkBitmap->SetSmoothStretching(Value);
  RefreshEffects();
  this->Invalidate();
}

template <class TBase>
void TvcImagerBase<TBase>::SetTransparent(bool Value) {
  FTransparent = Value;
  if (!PictureEmpty()) FPicture->Graphic()->SetTransparent(Value);
  this->Invalidate();
}

template <class TBase>
void TvcImagerBase<TBase>::SetTransparentColor(TColor Value) {
  FWorkBitmap->SetTransparentColor(Value);
  RefreshEffects();
  this->Invalidate();
}

// --- links --------------------------------------------------------------------------------------

template <class TBase>
void TvcImagerBase<TBase>::RegisterLink(TvcChangeLink* Link) {
  FLinks.push_back(Link);
}

template <class TBase>
void TvcImagerBase<TBase>::UnregisterLink(TvcChangeLink* Link) {
  const auto Found = std::find(FLinks.begin(), FLinks.end(), Link);
  if (Found != FLinks.end()) FLinks.erase(Found);
}

template <class TBase>
void TvcImagerBase<TBase>::NotifyLinks() {
  // A link's handler may register or unregister links: walk a copy.
  const std::vector<TvcChangeLink*> Links = FLinks;
  for (TvcChangeLink* Link : Links) {
    Link->SenderObject = FWorkBitmap.get();
    Link->Change();
  }
}

// --- the pipeline -------------------------------------------------------------------------------

template <class TBase>
bool TvcImagerBase<TBase>::PictureEmpty() const {
  return !FPicture->Graphic() || FPicture->Graphic()->Empty();
}

template <class TBase>
void TvcImagerBase<TBase>::RefreshEffects() {
  if (PictureEmpty() || Loading()) return;
  if (FWorkBitmap->Empty()) ResizeWorkBitmap();
  FBitmapOptions->ApplyEffects();
}

template <class TBase>
void TvcImagerBase<TBase>::ResizeWorkBitmap() {
  if (Loading()) return;
  const SIZE Extent =
      WorkBitmapExtent(FPreProcess, FDrawStyle, FBitmapOptions->Rotation()->Angle(),
                       SIZE{FPicture->Width(), FPicture->Height()}, SIZE{this->Width(), this->Height()});
  FWorkBitmap->EnsureSize(Extent.cx, Extent.cy);
  // A work bitmap left empty (a control or picture of no size) has nothing to process; asking
  // for the effects again would only come back here.
  if (!FWorkBitmap->Empty()) RefreshEffects();
  UpdateAutoSize();
}

template <class TBase>
void TvcImagerBase<TBase>::UpdateAutoSize() {
  if (!this->FAutoSize || PictureEmpty() || Loading() || this->Align() != alNone) return;
  const int32_t Width = FPicture->Width(), Height = FPicture->Height();
  if (Width == this->Width() && Height == this->Height()) return;
  const SIZE Before{this->Width(), this->Height()};
  {
    FAutoSizing = true;
    TScopeExit Restore([this] { FAutoSizing = false; });
    SetBounds(this->Left(), this->Top(), Width, Height);
  }
  // The resize above leaves the work bitmap alone. One that takes the control's size (scaled
  // before the effects) still holds the picture stretched to the old size, which would be
  // painted unscaled: it follows the new size. The control keeps its size the second time (or
  // its constraints keep it from changing), so this does not come back here again.
  const bool Resized = this->Width() != Before.cx || this->Height() != Before.cy;
  if (Resized && WorkBitmapFollowsControl(FPreProcess, FDrawStyle)) ResizeWorkBitmap();
}

template <class TBase>
void TvcImagerBase<TBase>::BitmapOptionsChanged(TObject*) {
  InvalidateOnParent(FTransparent);
  NotifyLinks();
}

template <class TBase>
void TvcImagerBase<TBase>::PictureChanged(TObject*) {
  // Reading the picture during a run can report it changed; that is no new picture.
  if (FBitmapOptions->Running()) return;
  ResizeWorkBitmap();
  // A picture that leaves part of the control bare needs the parent's background there; one
  // that covers it all would only have the background painted and painted over (every frame,
  // for the live picture).
  InvalidateOnParent(!PaintCoversControl());
  NotifyLinks();
}

template <class TBase>
bool TvcImagerBase<TBase>::PaintCoversControl() const {
  if (FTransparent || FWorkBitmap->Empty() || FWorkBitmap->Transparent()) return false;
  const RECT Rect = GetDrawRect();
  // A plain draw puts the work bitmap at its own size; the other styles fill the rectangle.
  const bool Plain = !FPreProcess || FDrawStyle == dsNormal || FDrawStyle == dsCenter;
  const LONG Right = Plain ? Rect.left + FWorkBitmap->Width() : Rect.right;
  const LONG Bottom = Plain ? Rect.top + FWorkBitmap->Height() : Rect.bottom;
  return Rect.left <= 0 && Rect.top <= 0 && Right >= this->Width() && Bottom >= this->Height();
}

// --- geometry and painting ----------------------------------------------------------------------

template <class TBase>
void TvcImagerBase<TBase>::InvalidateOnParent(bool Erase) {
  InvalidateInParent(this, Erase);
}

template <class TBase>
void TvcImagerBase<TBase>::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if ((AWidth == this->Width() && AHeight == this->Height()) || FAutoSizing) {
    TBase::SetBounds(ALeft, ATop, AWidth, AHeight);
    return;
  }
  FBoundsChanging = true;
  TScopeExit Restore([this] { FBoundsChanging = false; });
  const RECT Before = this->BoundsRect();
  {
    // The parent must not erase the image's area while it moves: the image repaints at once.
    TWinControl* Parent = this->FParent;
    const TControlStyle ParentStyle = Parent ? Parent->ControlStyle() : TControlStyle{};
    if (Parent) Parent->SetControlStyle(ParentStyle + TControlStyle{csOpaque});
    TScopeExit RestoreParent([Parent, ParentStyle] {
      if (Parent) Parent->SetControlStyle(ParentStyle);
    });
    TBase::SetBounds(ALeft, ATop, AWidth, AHeight);
  }
  // Where the image no longer lies, the parent's background comes back; a parent that draws
  // its background only when erasing would otherwise go on showing the old picture there.
  EraseOutside(Before);
  if (this->Visible()) this->Update();
  ResizeWorkBitmap();
}

template <class TBase>
void TvcImagerBase<TBase>::EraseOutside(const RECT& Before) {
  TWinControl* Parent = this->FParent;
  if (!Parent || !Parent->HandleAllocated()) return;
  const RECT After = this->BoundsRect();
  HRGN Vacated = CreateRectRgn(Before.left, Before.top, Before.right, Before.bottom);
  HRGN Now = CreateRectRgn(After.left, After.top, After.right, After.bottom);
  if (CombineRgn(Vacated, Vacated, Now, RGN_DIFF) > NULLREGION)
    InvalidateRgn(Parent->Handle(), Vacated, TRUE);
  DeleteObject(Now);
  DeleteObject(Vacated);
}

template <class TBase>
RECT TvcImagerBase<TBase>::GetDrawRect() const {
  return ImagerDrawRect(FDrawStyle, SIZE{this->Width(), this->Height()},
                        SIZE{FPicture->Width(), FPicture->Height()},
                        SIZE{FWorkBitmap->Width(), FWorkBitmap->Height()});
}

template <class TBase>
void TvcImagerBase<TBase>::Paint() {
  if (this->ComponentState().Contains(csDestroying)) return;
  TCanvas* Canvas = this->Canvas();
  if (FWorkBitmap->Empty() && !PictureEmpty()) {
    // The run invalidates the control, which then paints the result.
    RefreshEffects();
    return;
  }
  if (FWorkBitmap->Empty()) {
    if (this->ComponentState().Contains(csDesigning)) {
      Canvas->Pen()->SetStyle(psDash);
      Canvas->Pen()->SetColor(clBlack);
      Canvas->Brush()->SetStyle(bsSolid);
      Canvas->Brush()->SetColor(clWhite);
      Canvas->Rectangle(0, 0, this->Width(), this->Height());
    }
    return;
  }
  const RECT Rect = GetDrawRect();
  TvcBitmap* Work = FWorkBitmap.get();
  if (!FPreProcess) {
    Canvas->Draw(Rect.left, Rect.top, Work);
    return;
  }
  switch (FDrawStyle) {
    case dsNormal:
    case dsCenter:
      Canvas->Draw(Rect.left, Rect.top, Work);
      break;
    case dsStretch:
    case dsProportional:
    case dsProportionalCenter:
      Canvas->StretchDraw(Rect, Work);
      break;
    case dsTile:
      Work->TileDraw(Canvas, Rect);
      break;
  }
}

template class TvcImagerBase<TGraphicControl>;
template class TvcImagerBase<TCustomControl>;
