/*
 * Implements the image button, whose pictures come either from its own FImage and FImageDown or,
 * through GetImage, from an image control or another image button set as ExtImage or ExtImageDown.
 * AttachSource registers FSourceLink on that source, so a change there reaches ImageChanged, like
 * a change to the button's own pictures. ImageChanged drops the stored region bytes of the changed
 * state and calls ApplyRegion. CreateRegion builds the region from the picture's transparent
 * colour, and RenderFace and DrawShade paint the face. DestroyWnd parks FImage's pixels and
 * CreateWnd restores them before the base creates the window.
 */
#include "vcontrols/buttons/vcimgbtn.h"

#include <algorithm>

#include "platform/gdi/gdi.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/user.h"
#include "vcontrols/common/vcdraw.h"
#include "vcontrols/common/vchosts.h"
#include "vcontrols/common/vcwindows.h"
#include "vcontrols/imaging/keyeddraw.h"
#include "vcontrols/imaging/vcimagerbase.h"

KORCAM_REGISTER_CLASS(TvcImgDownOffsets)
KORCAM_REGISTER_CLASS(TvcCustomImageBtn)
KORCAM_REGISTER_CLASS(TvcImageBtn)

namespace {

// The image control behind a component (the windowless one or its windowed twin), as the one
// interface both share; Act runs on it. False for any other component.
template <class TAction>
bool WithImager(TComponent* Component, TAction Act) {
  // The windowless kind is tried first and Act runs at most once, so a component that is neither
  // kind is left untouched.
  if (auto* Windowless = dynamic_cast<TvcImagerBase<TGraphicControl>*>(Component)) {
    Act(*Windowless);
    return true;
  }
  if (auto* Windowed = dynamic_cast<TvcImagerBase<TCustomControl>*>(Component)) {
    Act(*Windowed);
    return true;
  }
  return false;
}

// There is no range check here: callers pass either coordinates they have checked or 0,0 of a
// picture they know is not empty.
TColor PixelColor(const TvcRaster& Raster, int32_t X, int32_t Y) {
  return PixelToColor(ReadPixel(Raster.At(X, Y)));
}

void WritePixel(const TvcRaster& Raster, int32_t X, int32_t Y, TColor Color) {
  // Positions off the raster are dropped, so DrawShade may compute bevel pixels one beyond a run's
  // end, such as -1 at the top-left edge.
  if (X < 0 || Y < 0 || X >= Raster.Width || Y >= Raster.Height) return;
  const TColor Rgb = ColorToRGB(Color);
  uint8_t* Pixel = Raster.At(X, Y);
  // Byte 0 takes bits 16 to 23 of the RGB value and byte 2 its low byte, so the bytes are stored
  // in the reverse order of the value.
  Pixel[0] = uint8_t(Rgb >> 16);
  Pixel[1] = uint8_t(Rgb >> 8);
  Pixel[2] = uint8_t(Rgb);
}

}  // namespace

// --- TvcImgDownOffsets ----------------------------------------------------------------------------

void TvcImgDownOffsets::AssignTo(TPersistent* Dest) {
  // Only another TvcImgDownOffsets takes the down position, while the base copies its own part to
  // any target.
  if (auto* Target = dynamic_cast<TvcImgDownOffsets*>(Dest)) {
    Target->SetImageDownX(FImageDownX);
    Target->SetImageDownY(FImageDownY);
  }
  TvcOffsets::AssignTo(Dest);
}

// --- life -----------------------------------------------------------------------------------------

TvcCustomImageBtn::TvcCustomImageBtn(TComponent* AOwner)
    : TvcCustomBitBtn(AOwner),
      FImage(std::make_unique<TvcBitmap>()),
      FImageDown(std::make_unique<TvcBitmap>()),
      FSourceLink(std::make_unique<TvcChangeLink>()) {
  // ImageOffsets casts FOffsets statically, so FOffsets must hold a TvcImgDownOffsets from here
  // on.
  FOffsets.reset(TvcCustomImageBtn::CreateOffsets());
  // Every change to these three objects goes to ImageChanged through a lambda that holds this,
  // which is why the source link must be unregistered before the button goes.
  FImage->OnChange = TNotifyEvent([this](TObject* Sender) { ImageChanged(Sender); });
  FImageDown->OnChange = TNotifyEvent([this](TObject* Sender) { ImageChanged(Sender); });
  FSourceLink->OnChange = TNotifyEvent([this](TObject* Sender) { ImageChanged(Sender); });
  // clNone turns off DrawImage's tint.
  SetColor(clNone);
  FUseHalftone = true;
}

TvcCustomImageBtn::~TvcCustomImageBtn() {
  // BeforeDestruction has already nulled both fields, so this does nothing after it has run.
  DetachSource(FExtImage);
  DetachSource(FExtImageDown);
}

void TvcCustomImageBtn::BeforeDestruction() {
  // The sources must not call into a button that is going.
  DetachSource(FExtImage);
  DetachSource(FExtImageDown);
  // With both fields null, GetImage falls back to the button's own pictures for the rest of the
  // teardown.
  FExtImage = FExtImageDown = nullptr;
  TvcCustomBitBtn::BeforeDestruction();
}

TvcOffsets* TvcCustomImageBtn::CreateOffsets() {
  return new TvcImgDownOffsets(this);
}

// --- settings -------------------------------------------------------------------------------------

void TvcCustomImageBtn::SetDitherColor(TColor Value) {
  if (FDitherColor == Value) return;
  FDitherColor = Value;
  Invalidate();
}

void TvcCustomImageBtn::SetDitherStyle(TvcDitherStyle Value) {
  if (FDitherStyle == Value) return;
  FDitherStyle = Value;
  Invalidate();
}

void TvcCustomImageBtn::SetImage(TvcBitmap* Value) {
  // A real picture switches off ExtImage so that GetImage returns FImage, while a null one only
  // empties FImage. The window is left alone when the button is down and shows its own down
  // picture.
  if (Value) SetExtImage(nullptr);
  FImage->Assign(Value);
  if (!(FDown && !FImageDown->Empty())) RecreateWnd();
}

void TvcCustomImageBtn::SetImageDown(TvcBitmap* Value) {
  if (Value) SetExtImageDown(nullptr);
  FImageDown->Assign(Value);
  // The down picture is visible only while down, so only then does the window need rebuilding.
  if (FDown) RecreateWnd();
}

void TvcCustomImageBtn::SetExtImage(TComponent* Value) {
  if (Value == FExtImage) return;
  // A real source empties the button's own picture, and AttachSource then swaps the link and the
  // free notification.
  if (Value) FImage->Assign(nullptr);
  AttachSource(Value, FExtImage);
}

void TvcCustomImageBtn::SetExtImageDown(TComponent* Value) {
  if (Value == FExtImageDown) return;
  if (Value) FImageDown->Assign(nullptr);
  AttachSource(Value, FExtImageDown);
}

void TvcCustomImageBtn::SetTransparentColor(TColor Value) {
  if (FTransparentColor == Value) return;
  FTransparentColor = Value;
  // The transparent colour shapes the window region, so the window is rebuilt and the parent
  // repaints the area it uncovers.
  RecreateWnd();
  InvalidateInParent(this, true);
}

bool TvcCustomImageBtn::RespectPalette() const {
  return GetImage(false)->RespectPalette();
}

void TvcCustomImageBtn::SetRespectPalette(bool Value) {
  // GetImage may return a source's bitmap, so this also changes the setting of the ExtImage or
  // ExtImageDown picture.
  GetImage(false)->SetRespectPalette(Value);
  GetImage(true)->SetRespectPalette(Value);
  Invalidate();
}

bool TvcCustomImageBtn::ParentClipping() const {
  // Reports false when the parent has no window handle yet.
  if (!Parent() || !Parent()->HandleAllocated()) return false;
  return (DWORD(GetWindowLongPtrA(Parent()->HandleIfAllocated(), GWL_STYLE)) & WS_CLIPCHILDREN) != 0;
}

void TvcCustomImageBtn::SetParentClipping(bool Value) {
  // This acts on the parent window's style bits and keeps nothing of its own, so a call at design
  // time or before there is a parent has no effect.
  if (IsDesigning(this) || !Parent()) return;
  HWND Window = Parent()->Handle();
  const DWORD Style = DWORD(GetWindowLongPtrA(Window, GWL_STYLE));
  SetWindowLongPtrA(Window, GWL_STYLE, LONG_PTR(Value ? Style | WS_CLIPCHILDREN : Style & ~WS_CLIPCHILDREN));
}

// --- picture sources ------------------------------------------------------------------------------

TvcBitmap* TvcCustomImageBtn::GetImage(bool IsDown) const {
  TComponent* Source = IsDown ? FExtImageDown : FExtImage;
  // A source that is being destroyed is skipped and the button's own picture is used instead.
  if (Source && !Source->ComponentState().Contains(csDestroying)) {
    TvcBitmap* Picture = nullptr;
    const bool Imager = WithImager(Source, [&Picture](auto& Control) {
      // An image control whose work bitmap is empty but whose picture is not is made to fill that
      // bitmap before it is handed out.
      if (Control.WorkBitmap()->Empty() && !Control.PictureEmpty()) Control.ResizeWorkBitmap();
      Picture = Control.WorkBitmap();
    });
    if (Imager) return Picture;
    if (auto* Button = dynamic_cast<TvcCustomImageBtn*>(Source))
      return IsDown ? Button->ImageDown() : Button->Image();
  }
  return IsDown ? FImageDown.get() : FImage.get();
}

void TvcCustomImageBtn::DetachSource(TComponent* Source) {
  if (!Source) return;
  if (WithImager(Source, [this](auto& Control) { Control.UnregisterLink(FSourceLink.get()); })) return;
  if (auto* Button = dynamic_cast<TvcCustomImageBtn*>(Source))
    Button->Image()->UnregisterLink(FSourceLink.get());
}

void TvcCustomImageBtn::AttachSource(TComponent* NewSource, TComponent*& Field) {
  // Both fields share one free notification, so it is removed only when the other field does not
  // hold the same component. For example, with both set to B, moving ExtImage to C keeps B's
  // notification for ExtImageDown.
  TComponent* Other = &Field == &FExtImage ? FExtImageDown : FExtImage;
  if (Field) {
    DetachSource(Field);
    if (Field != Other) Field->RemoveFreeNotification(this);
  }
  Field = NewSource;
  if (NewSource) {
    if (!WithImager(NewSource, [this](auto& Control) { Control.RegisterLink(FSourceLink.get()); }))
      if (auto* Button = dynamic_cast<TvcCustomImageBtn*>(NewSource))
        Button->Image()->RegisterLink(FSourceLink.get());
    NewSource->FreeNotification(this);
  }
  // The window is rebuilt even when the new source is null.
  RecreateWnd();
}

void TvcCustomImageBtn::Notification(TComponent* AComponent, TOperation Operation) {
  TvcCustomBitBtn::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // The component is already going, so the field is only cleared and its link is not released.
  if (AComponent == FExtImage) FExtImage = nullptr;
  if (AComponent == FExtImageDown) FExtImageDown = nullptr;
}

void TvcCustomImageBtn::ImageChanged(TObject* Sender) {
  if (Destroying()) return;
  // Only the state whose current picture sent the change loses its stored region bytes, which
  // forces that region to be built again.
  if (Sender == GetImage(false)) FreeRegionData(FRegionBytes);
  if (Sender == GetImage(true)) FreeRegionData(FDownRegionBytes);
  // Building the region renders the picture: that is no change of it.
  auto* Picture = dynamic_cast<TvcBitmap*>(Sender);
  // The previous suppression state is saved and the scope guard puts it back even if ApplyRegion
  // throws, so a caller that was already suppressing stays suppressed.
  const bool Suppressed = Picture && Picture->SuppressChange();
  if (Picture) Picture->SetSuppressChange(true);
  {
    TScopeExit Restore([Picture, Suppressed] {
      if (Picture) Picture->SetSuppressChange(Suppressed);
    });
    ApplyRegion();
  }
  InvalidateInParent(this, true);
  Invalidate();
}

// --- the window -----------------------------------------------------------------------------------

void TvcCustomImageBtn::CreateWnd() {
  if (FImage->HasStoredBits()) {
    // The parked pixels come back as they were: not a new picture.
    FImage->SetSuppressChange(true);
    TScopeExit Restore([this] { FImage->SetSuppressChange(false); });
    // The pixels are restored before the base creates the window, so the window is built with the
    // picture already back.
    FImage->RestoreBits();
  }
  TvcCustomBitBtn::CreateWnd();
}

void TvcCustomImageBtn::DestroyWnd() {
  TvcCustomBitBtn::DestroyWnd();
  // Without a window the button holds no bitmap of the window system, only its pixels.
  if (!Destroying()) FImage->StoreBits();
}

void TvcCustomImageBtn::AssignTo(TPersistent* Dest) {
  auto* Target = dynamic_cast<TvcCustomImageBtn*>(Dest);
  if (!Target) {
    TvcCustomBitBtn::AssignTo(Dest);
    return;
  }
  Target->SetDitherColor(FDitherColor);
  Target->SetDitherStyle(FDitherStyle);
  // The target shows this button's pictures by reference.
  Target->SetExtImage(this);
  Target->SetExtImageDown(this);
  Target->Offsets()->Assign(FOffsets.get());
  Target->SetRespectPalette(RespectPalette());
  Target->SetTransparentColor(FTransparentColor);
  TvcCustomBitBtn::AssignTo(Dest);
}

// --- shape and region -----------------------------------------------------------------------------

TColor TvcCustomImageBtn::EffectiveTransparentColor(bool IsDown) const {
  // An explicit colour is returned as it is. For clNone the colour is the top-left pixel of the
  // picture drawn in that state, or clNone when that picture is empty.
  if (FTransparentColor == vcNoTransparentColor) return vcNoTransparentColor;
  if (FTransparentColor != clNone) return FTransparentColor;
  TvcBitmap* Down = GetImage(true);
  TvcBitmap* Picture = IsDown && !Down->Empty() ? Down : GetImage(false);
  if (Picture->Empty()) return clNone;
  return PixelColor(Picture->Raster(), 0, 0);
}

bool TvcCustomImageBtn::StoreRegionData() const {
  return true;
}

bool TvcCustomImageBtn::UsesRegion() const {
  return FTransparentColor != vcNoTransparentColor;
}

bool TvcCustomImageBtn::IsShaped() const {
  const bool BothPictures = !GetImage(false)->Empty() && !GetImage(true)->Empty();
  // The shape changes between states only with two pictures or with the drop shadow, and never
  // when there is no region.
  return (BothPictures || FShadeStyle == fbsRaised) && FTransparentColor != vcNoTransparentColor;
}

HRGN TvcCustomImageBtn::CreateRegion(bool UseImage, bool IsDown) {
  if (FTransparentColor == vcNoTransparentColor) return nullptr;
  // A region from the base takes priority, and the picture is rendered only when UseImage asks for
  // it.
  HRGN Stored = TvcCustomBitBtn::CreateRegion(UseImage, IsDown);
  if (!UseImage || Stored) return Stored;
  TvcBitmap* Up = GetImage(false);
  if (Up->Empty()) return nullptr;
  TvcBitmap* Down = GetImage(true);
  TvcBitmap* Picture = IsDown && !Down->Empty() ? Down : Up;
  TvcBitmap Rendered;
  Rendered.SetRespectPalette(RespectPalette());
  // ForRegion skips the tint and the dither, and the picture is drawn 2 pixels smaller for
  // fbsRaised.
  DrawImage(Picture, &Rendered, FShadeStyle, true, IsDown);
  HRGN Result = CreateRegionFromBitmap(&Rendered, EffectiveTransparentColor(IsDown));
  if (FShadeStyle == fbsRaised && Result) {
    // The picture with its drop shadow while up; only the shadow's place while down.
    HRGN Shifted = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(Shifted, Result, nullptr, RGN_COPY);
    // For a region spanning 0 to 10 on each axis, the up state covers 0 to 12 as the picture
    // joined with its shadow, while the down state covers only 2 to 12.
    OffsetRgn(Shifted, 2, 2);
    if (IsDown) {
      DeleteObject(Result);
      Result = Shifted;
    } else {
      CombineRgn(Result, Result, Shifted, RGN_OR);
      DeleteObject(Shifted);
    }
  }
  CaptureRegion(Result, IsDown);
  return Result;
}

void TvcCustomImageBtn::SizeToImage() {
  TvcBitmap* Up = GetImage(false);
  if (Up->Empty()) return;
  SetBounds(Left(), Top(), Up->Width(), Up->Height());
  InvalidateInParent(this, true);
}

// --- drawing --------------------------------------------------------------------------------------

void TvcCustomImageBtn::DrawImage(TvcBitmap* Picture, TvcBitmap* Target, TvcShadeStyle AStyle, bool ForRegion,
                                  bool IsDown) {
  if (Width() <= 0 || Height() <= 0) return;
  int32_t W = Width(), H = Height();
  // For example, a 50 by 30 button draws a 48 by 28 picture, leaving room for the 2-pixel shadow.
  if (AStyle == fbsRaised) W -= 2, H -= 2;
  Target->EnsureSize(W, H);
  if (Target->Empty()) return;
  // The dither is used only for a grouped button that is down, has a DitherColor and has no down
  // picture of its own.
  const bool Dither = FGroupIndex > 0 && IsDown && FDitherColor != clNone && GetImage(true)->Empty();
  const bool Tint = Color() != clNone;
  HRGN Clip = nullptr;
  // CreateRegion calls this method with ForRegion true, so the call made here cannot come back
  // into this branch.
  if (!ForRegion && (Tint || Dither)) Clip = CreateRegion(true, IsDown);
  // The guard deletes the clip on every exit, including the early return for ForRegion. Callers
  // own the HRGN that CreateRegion returns.
  TScopeExit DeleteClip([&Clip] {
    if (Clip) DeleteObject(Clip);
  });
  TCanvas* Canvas = Target->Canvas();
  Canvas->StretchDraw(RECT{0, 0, W, H}, Picture);
  if (ForRegion) return;
  HDC DC = Canvas->Handle();
  if (Tint) {
    SelectClipRgn(DC, Clip);
    const TColor Key = EffectiveTransparentColor(IsDown);
    // No key leaves no pixel out.
    Target->SetTransparentColor(Key == vcNoTransparentColor ? clNone : Key);
    const TColor Rgb = ColorToRGB(Color());
    Target->ApplyColor(Rgb & 0xFF, Rgb >> 8 & 0xFF, Rgb >> 16 & 0xFF);
  }
  if (Dither) {
    // With fbsRaised the region is laid out with the shadow shifted by 2,2, and moving it back
    // lines it up with the picture drawn at 0,0.
    if (Clip && AStyle == fbsRaised) OffsetRgn(Clip, -2, -2);
    SelectClipRgn(DC, Clip);
    const RECT All{0, 0, Width(), Height()};
    switch (FDitherStyle) {
      case dsDither:
        DitherFill(Canvas, All, clSilver, FDitherColor);
        break;
      case dsBlendDither:
        DitherFill(Canvas, All, clNone, FDitherColor);
        break;
      case dsFill:
        Canvas->Brush()->SetColor(FDitherColor);
        Canvas->Brush()->SetStyle(bsSolid);
        Canvas->FillRect(All);
        break;
    }
  }
  // The canvas is left without a clip for whoever draws on Target next.
  SelectClipRgn(DC, nullptr);
}

void TvcCustomImageBtn::RenderFace(TvcBitmap* Face, bool, TvcShadeStyle AStyle, bool IsDown) {
  // The face always has the button's full size, so the picture drawn for fbsRaised leaves a
  // 2-pixel margin.
  Face->EnsureSize(Width(), Height());
  TvcBitmap* Up = GetImage(false);
  if (RespectPalette()) Face->SetRespectPalette(true);
  if (Face->Empty()) return;
  TCanvas* Canvas = Face->Canvas();
  const RECT All{0, 0, Width(), Height()};
  if (Up->Empty()) {
    // No picture yet: a face with a dash-dot frame shows where the button is.
    Canvas->Brush()->SetColor(clBtnFace);
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->FillRect(All);
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->Pen()->SetColor(clBlack);
    Canvas->Pen()->SetStyle(psDashDot);
    Canvas->Rectangle(All);
    return;
  }
  TvcBitmap* Down = GetImage(true);
  const bool HasDown = !Down->Empty();
  TvcBitmap Picture;
  Picture.SetRespectPalette(RespectPalette());
  DrawImage(IsDown && HasDown ? Down : Up, &Picture, AStyle, false, IsDown);
  POINT Origin{0, 0};
  // With no down picture, the up picture moves by the offsets, which are 2 and 2 by default.
  if (IsDown && !HasDown) Origin = POINT{ImageOffsets()->ImageDownX(), ImageOffsets()->ImageDownY()};
  const TColor Key = EffectiveTransparentColor(IsDown);
  if (AStyle == fbsHighlight || (AStyle == fbsFlat && IsMouseInControl(-1, -1, false))) {
    Canvas->Draw(Origin.x, Origin.y, &Picture);
    // Picture and Face are the same size here, which DrawShade requires.
    DrawShade(&Picture, Face, Key, IsDown);
    return;
  }
  Canvas->Brush()->SetColor(FShadeColors->Shadow());
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Pen()->SetColor(FShadeColors->Shadow());
  Canvas->Pen()->SetStyle(psSolid);
  // The shadow colour fills the face first, so the margin left by fbsRaised shows the shadow.
  Canvas->FillRect(All);
  if (FTransparentColor != vcNoTransparentColor && !Picture.Empty()) {
    if (IsDown && FDitherStyle == dsBlendDither) {
      // The blend dither is drawn with the key pixels left out instead of recoloured.
      DrawTransparentVcBitmap(
          Canvas, RECT{Origin.x, Origin.y, Origin.x + Picture.Width(), Origin.y + Picture.Height()}, &Picture,
          Key);
      return;
    }
    // The picture's transparent pixels take the shadow colour (the region hides them anyway).
    TvcPixel KeyPixel, ShadowPixel;
    ColorToBGR(Key, KeyPixel);
    ColorToBGR(FShadeColors->Shadow(), ShadowPixel);
    Picture.ReplaceColor(KeyPixel, ShadowPixel);
  }
  Canvas->Draw(Origin.x, Origin.y, &Picture);
}

void TvcCustomImageBtn::DrawShade(TvcBitmap* Source, TvcBitmap* Target, TColor Key, bool IsDown) {
  if (!Source || !Target || Source->Empty() || Source->Width() != Target->Width() ||
      Source->Height() != Target->Height())
    return;
  const TvcRaster From = Source->Raster();
  const TvcRaster To = Target->Raster();
  // -1 selects the top-left pixel's colour. Any other key is converted with ColorToRGB so that it
  // compares with pixel values.
  const TColor KeyColor = Key == -1 ? PixelColor(From, 0, 0) : ColorToRGB(Key);
  const TColor Hi = FShadeColors->BtnHighlight(), Li = FShadeColors->Btn3DLight();
  const TColor Sh = FShadeColors->BtnShadow(), Bk = FShadeColors->BtnBlack();
  const bool HasFocus = Focused();
  const bool F = HasFocus || FDefault;
  const bool G = FOptions.Contains(boFocusable) && HasFocus;
  const int32_t W = From.Width, H = From.Height;
  auto Walk = [&](int32_t StartX, int32_t StartY) {
    // The number of diagonal pixels inside the raster: on a 4 by 3 raster, starting at 2,0 gives
    // min(2, 3) = 2.
    const int32_t Length = std::min(W - StartX, H - StartY);
    int32_t At = 0;
    while (At < Length) {
      while (At < Length && PixelColor(From, StartX + At, StartY + At) == KeyColor) ++At;
      if (At >= Length) return;
      const int32_t First = At;
      int32_t Last = First;
      while (Last + 1 < Length && PixelColor(From, StartX + Last + 1, StartY + Last + 1) != KeyColor) ++Last;
      At = Last + 1;
      const POINT E0{StartX + First, StartY + First}, X0{StartX + Last, StartY + Last};
      // For a run from 2,2 to 7,7 on a button that is neither focused nor default, the up state
      // puts the highlight at 2,2, the 3D light at 3,3, black at 7,7 and the shadow at 6,6. When
      // the button is focused or default, everything moves one pixel inward and 2,2 and 7,7 become
      // black.
      const int32_t In1 = F ? 1 : 0, In2 = In1 + (G ? 1 : 0);
      const POINT X1{X0.x - In1, X0.y - In1}, E2{E0.x + In2, E0.y + In2};
      if (!IsDown) {
        WritePixel(To, X1.x - 1, X1.y - 1, Sh);
        WritePixel(To, E2.x + 1, E2.y + 1, Li);
        WritePixel(To, X1.x, X1.y, Bk);
        WritePixel(To, E2.x, E2.y, Hi);
      } else {
        WritePixel(To, X1.x - 1, X1.y - 1, Li);
        WritePixel(To, E2.x + 1, E2.y + 1, Sh);
        WritePixel(To, X1.x, X1.y, Hi);
        WritePixel(To, E2.x, E2.y, Bk);
      }
      if (G && IsDown) WritePixel(To, E2.x - 1, E2.y - 1, clBlack);
      if (F) {
        WritePixel(To, E0.x, E0.y, Bk);
        WritePixel(To, X0.x, X0.y, Bk);
      }
    }
  };
  // The top row taken from the right and then the left column below it start every down-right
  // diagonal exactly once.
  for (int32_t X = W - 1; X >= 0; --X) Walk(X, 0);
  for (int32_t Y = 1; Y < H; ++Y) Walk(0, Y);
}

TColor TvcCustomImageBtn::ColorAtPoint(POINT Point) {
  TvcBitmap Face;
  // A fresh face is rendered on each call, for the current state and shade style.
  RenderFace(&Face, false, FShadeStyle, FDown);
  if (Face.Empty() || Point.x < 0 || Point.y < 0 || Point.x >= Face.Width() || Point.y >= Face.Height())
    return clNone;
  return PixelColor(Face.Raster(), Point.x, Point.y);
}

void TvcCustomImageBtn::BakeFaces() {
  if (GetImage(false)->Empty()) return;
  TvcBitmap UpFace, DownFace;
  RenderFace(&UpFace, false, fbsHighlight, false);
  RenderFace(&DownFace, false, fbsHighlight, true);
  // The down face's pixels outside the region take the fill with the up key as their transparent
  // colour, and the region is freed here.
  if (HRGN Shape = CreateRegion(true, FDown)) {
    DownFace.SetTransparentColor(EffectiveTransparentColor(false));
    FillOutsideRegion(&DownFace, Shape);
    DeleteObject(Shape);
  }
  FImage->Assign(&UpFace);
  FImageDown->Assign(&DownFace);
  RecreateWnd();
}
