/*
 * Implements the image-list component on an image-list handle of the common controls. HandleNeeded
 * makes the handle lazily from Width, Height, Masked and AllocBy, and FreeHandle releases it
 * unless ShareImages. Every mutating call ends in Change, which tells each registered TChangeLink
 * and then OnChange. While BeginUpdate calls are open, Change only sets FChanged, so the matching
 * EndUpdate sends one notification. Disabled drawing builds an embossed image from the mask with
 * raster operations, and ReadData and WriteData carry the images in form resources either as a
 * bare bitmap file or in the framed "KIL1" layout.
 */
#include "platform/forms/graphics/imagelist.h"

#include <algorithm>
#include <cstring>

#include "platform/classes/formreader.h"
#include "platform/classes/resources.h"
#include "platform/forms/commctrl/imagelistapi.h"
#include "platform/forms/graphics/bitmap.h"
#include "platform/forms/graphics/canvas.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/blt.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdiobj.h"

KORCAM_REGISTER_CLASS(TChangeLink)
KORCAM_REGISTER_CLASS(TCustomImageList)
KORCAM_REGISTER_CLASS(TImageList)

namespace {

// Paints the pattern where the source is 1 and keeps the destination where it is 0.
constexpr DWORD RopDSPDxax = 0x00E20746;
// The first bytes of the images as this library writes them into form resources.
constexpr char ImagesMagic[4] = {'K', 'I', 'L', '1'};

}  // namespace

// clNone and clDefault map to the list's special values before any RGB conversion. Other colours
// keep only their low 24 bits, dropping whatever ColorToRGB leaves in the top byte.
COLORREF ColorToImageListColor(TColor Color) {
  if (Color == clNone) return CLR_NONE;
  if (Color == clDefault) return CLR_DEFAULT;
  return COLORREF(ColorToRGB(Color)) & 0xFFFFFF;
}

// The list clears FSender whenever it drops a link, so a link whose list has gone does nothing
// here.
TChangeLink::~TChangeLink() {
  if (FSender) FSender->UnRegisterChanges(this);
}

void TChangeLink::Change() {
  if (OnChange) OnChange(FSender);
}

// ---------------------------------------------------------------------------------------------

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}

// Links are detached first, so their own destructors later find no sender and do not call back
// into this list.
TCustomImageList::~TCustomImageList() {
  for (TChangeLink* Link : FClients) Link->SetSender(nullptr);
  FClients.clear();
  FreeHandle();
}

// A shared handle is only forgotten, not destroyed. Either way FHandle ends null, so a second call
// does nothing.
void TCustomImageList::FreeHandle() {
  if (FHandle && !FShareImages) ImageList_Destroy(FHandle);
  FHandle = nullptr;
}

void TCustomImageList::HandleNeeded() {
  if (FHandle) return;
  // AllocBy serves as both the initial capacity and the growth step; ILC_MASK is requested only
  // when Masked.
  FHandle = ImageList_Create(FWidth, FHeight, ILC_COLORDDB | (FMasked ? ILC_MASK : 0), FAllocBy, FAllocBy);
  // The background colour is applied here because SetBkColor only updates a handle that already
  // exists.
  if (FHandle) ImageList_SetBkColor(FHandle, ColorToImageListColor(FBkColor));
}

// A new, empty list with the current size and masking.
void TCustomImageList::Recreate() {
  // Nothing is rebuilt while no handle exists, since HandleNeeded will use the new settings on
  // first use.
  if (!FHandle) return;
  FreeHandle();
  HandleNeeded();
}

HIMAGELIST TCustomImageList::Handle() {
  HandleNeeded();
  return FHandle;
}

// The previous handle goes through FreeHandle, so it is destroyed unless ShareImages. The size and
// background colour are then read back, so the properties describe the adopted handle. A
// background of CLR_NONE becomes clNone; any other value is taken as RGB.
void TCustomImageList::SetHandle(HIMAGELIST Value) {
  if (Value == FHandle) return;
  FreeHandle();
  FHandle = Value;
  if (FHandle) {
    int Cx = 0, Cy = 0;
    if (ImageList_GetIconSize(FHandle, &Cx, &Cy)) {
      FWidth = Cx;
      FHeight = Cy;
    }
    const COLORREF Bk = ImageList_GetBkColor(FHandle);
    FBkColor = Bk == CLR_NONE ? clNone : TColor(Bk & 0xFFFFFF);
  }
  Change();
}

// Without a handle the list counts as empty; no handle is created, which keeps this const.
int TCustomImageList::Count() const {
  return FHandle ? ImageList_GetImageCount(FHandle) : 0;
}

void TCustomImageList::SetBlendColor(TColor Value) {
  if (Value == FBlendColor) return;
  FBlendColor = Value;
  Change();
}

void TCustomImageList::SetBkColor(TColor Value) {
  if (Value == FBkColor) return;
  FBkColor = Value;
  if (FHandle) ImageList_SetBkColor(FHandle, ColorToImageListColor(Value));
  Change();
}

void TCustomImageList::SetDrawingStyle(TDrawingStyle Value) {
  if (Value == FDrawingStyle) return;
  FDrawingStyle = Value;
  Change();
}

void TCustomImageList::SetImageType(TImageType Value) {
  if (Value == FImageType) return;
  FImageType = Value;
  Change();
}

// Masking is fixed when a handle is made, so the handle is rebuilt empty and its images are lost.
void TCustomImageList::SetMasked(bool Value) {
  if (Value == FMasked) return;
  FMasked = Value;
  Recreate();
  Change();
}

void TCustomImageList::SetWidth(int32_t Value) {
  SetSize(Value, FHeight);
}

void TCustomImageList::SetHeight(int32_t Value) {
  SetSize(FWidth, Value);
}

void TCustomImageList::SetSize(int32_t AWidth, int32_t AHeight) {
  // Zero or negative sizes are ignored rather than raising, as is the current size, and then no
  // Change is sent.
  if (AWidth <= 0 || AHeight <= 0 || (AWidth == FWidth && AHeight == FHeight)) return;
  FWidth = AWidth;
  FHeight = AHeight;
  if (FHandle) ImageList_SetIconSize(FHandle, FWidth, FHeight);
  Change();
}

// A null or empty Mask adds the images unmasked. The handle is made first, so adding works on a
// fresh list.
int TCustomImageList::Add(TBitmap* Image, TBitmap* Mask) {
  if (!Image || Image->Empty()) return -1;
  HandleNeeded();
  const int Result =
      ImageList_Add(FHandle, Image->Handle(), Mask && !Mask->Empty() ? Mask->Handle() : nullptr);
  Change();
  return Result;
}

int TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor) {
  if (!Image || Image->Empty()) return -1;
  HandleNeeded();
  const int Result = ImageList_AddMasked(FHandle, Image->Handle(), ColorToImageListColor(MaskColor));
  Change();
  return Result;
}

void TCustomImageList::Replace(int Index, TBitmap* Image, TBitmap* Mask) {
  // Count is 0 without a handle, so any index raises then. An empty Image is ignored, but only
  // after the index check.
  if (Index < 0 || Index >= Count()) throw EInvalidOperation("Invalid ImageList Index");
  if (!Image || Image->Empty()) return;
  if (!ImageList_Replace(FHandle, Index, Image->Handle(), Mask && !Mask->Empty() ? Mask->Handle() : nullptr))
    throw EInvalidOperation("Failed to replace image");
  Change();
}

void TCustomImageList::Delete(int Index) {
  if (Index < 0 || Index >= Count()) throw EInvalidOperation("Invalid ImageList Index");
  ImageList_Remove(FHandle, Index);
  Change();
}

// There is no index check here: the API's failure result is what raises. The destination index is
// passed before the source.
void TCustomImageList::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  if (!ImageList_Move(FHandle, NewIndex, CurIndex)) throw EInvalidOperation("Invalid ImageList Index");
  Change();
}

void TCustomImageList::Clear() {
  // Change is sent even when there was no handle to empty.
  if (FHandle) ImageList_RemoveAll(FHandle);
  Change();
}

// dsNormal and any other style give ILD_NORMAL, and itMask adds ILD_MASK to the chosen style. For
// example, dsFocus with itMask gives ILD_FOCUS | ILD_MASK.
UINT TCustomImageList::StyleFlags(TDrawingStyle ADrawingStyle, TImageType AImageType) const {
  UINT Style = ILD_NORMAL;
  switch (ADrawingStyle) {
    case TDrawingStyle::dsFocus:
      Style = ILD_FOCUS;
      break;
    case TDrawingStyle::dsSelected:
      Style = ILD_SELECTED;
      break;
    case TDrawingStyle::dsTransparent:
      Style = ILD_TRANSPARENT;
      break;
    default:
      break;
  }
  if (AImageType == itMask) Style |= ILD_MASK;
  return Style;
}

void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled) {
  Draw(Canvas, X, Y, Index, FDrawingStyle, FImageType, Enabled);
}

void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, TDrawingStyle ADrawingStyle,
                            TImageType AImageType, bool Enabled) {
  if (!FHandle || !Canvas) return;
  DoDraw(Index, Canvas, X, Y, StyleFlags(ADrawingStyle, AImageType), Enabled);
}

void TCustomImageList::DrawOverlay(TCanvas* Canvas, int X, int Y, int ImageIndex, TOverlay Overlay,
                                   bool Enabled) {
  DrawOverlay(Canvas, X, Y, ImageIndex, Overlay, FDrawingStyle, FImageType, Enabled);
}

void TCustomImageList::DrawOverlay(TCanvas* Canvas, int X, int Y, int ImageIndex, TOverlay Overlay,
                                   TDrawingStyle ADrawingStyle, TImageType AImageType, bool Enabled) {
  // Overlay numbers 0..14 become the API's 1..15, because overlay index 0 means no overlay.
  // Out-of-range numbers draw nothing.
  if (!FHandle || !Canvas || Overlay < 0 || Overlay > 14) return;
  DoDraw(ImageIndex, Canvas, X, Y,
         StyleFlags(ADrawingStyle, AImageType) | INDEXTOOVERLAYMASK(UINT(Overlay) + 1), Enabled);
}

bool TCustomImageList::Overlay(int ImageIndex, TOverlay Overlay) {
  // Uses the same 0..14 to 1..15 mapping as DrawOverlay. Unlike drawing, this creates the handle
  // when none exists.
  if (Overlay < 0 || Overlay > 14) return false;
  HandleNeeded();
  return ImageList_SetOverlayImage(FHandle, ImageIndex, Overlay + 1) != FALSE;
}

void TCustomImageList::DoDraw(int Index, TCanvas* Canvas, int X, int Y, UINT Style, bool Enabled) {
  if (!FHandle) return;
  if (Enabled) {
    // A width and height of 0 draw the whole image, in the list's BkColor and BlendColor.
    ImageList_DrawEx(FHandle, Index, Canvas->Handle(), X, Y, 0, 0, ColorToImageListColor(FBkColor),
                     ColorToImageListColor(FBlendColor), Style);
    return;
  }
  // Dimmed: the image's shape from its mask, once in the highlight colour one pixel down and
  // right, then in the shadow colour on top (0 bits of the mask are the image).
  HBITMAP Mono = CreateBitmap(FWidth, FHeight, 1, 1, nullptr);
  // Without the monochrome bitmap nothing is drawn, not even the enabled look.
  if (!Mono) return;
  HDC MonoDC = CreateCompatibleDC(nullptr);
  HGDIOBJ OldMono = SelectObject(MonoDC, Mono);
  PatBlt(MonoDC, 0, 0, FWidth, FHeight, WHITENESS);
  ImageList_DrawEx(FHandle, Index, MonoDC, 0, 0, 0, 0, CLR_DEFAULT, 0, ILD_MASK);

  // Each pass changes the brush colour, so the colour and style are saved here and restored after
  // the loop.
  TBrush* Brush = Canvas->Brush();
  const TColor OldColor = Brush->Color();
  const TBrushStyle OldStyle = Brush->Style();
  // The highlight goes one pixel down and right first, then the shadow at the exact position on
  // top, so only the highlight's lower-right edge shows.
  const struct {
    TColor Color;
    int Offset;
  } Passes[] = {{clBtnHighlight, 1}, {clBtnShadow, 0}};
  for (const auto& Pass : Passes) {
    Brush->SetColor(Pass.Color);
    const HDC Dest = Canvas->Handle();
    // When a monochrome source is blitted to a colour DC, its 0 bits take the text colour and its
    // 1 bits the background colour. White text on a black background therefore makes the image's 0
    // bits white, where RopDSPDxax paints the brush, and its 1 bits black, where the destination
    // stays.
    const COLORREF OldText = SetTextColor(Dest, 0xFFFFFF);
    const COLORREF OldBk = ::SetBkColor(Dest, 0x000000);
    BitBlt(Dest, X + Pass.Offset, Y + Pass.Offset, FWidth, FHeight, MonoDC, 0, 0, RopDSPDxax);
    // The DC's own colours are put back so later text output on the canvas keeps its colours.
    SetTextColor(Dest, OldText);
    ::SetBkColor(Dest, OldBk);
  }
  Brush->SetColor(OldColor);
  Brush->SetStyle(OldStyle);

  // The bitmap is deselected before the DC and the bitmap are deleted, as GDI does not delete a
  // bitmap still selected into a DC.
  SelectObject(MonoDC, OldMono);
  DeleteDC(MonoDC);
  DeleteObject(Mono);
}

bool TCustomImageList::GetBitmap(int Index, TBitmap* Image) {
  // Returns false without touching Image when there is no handle or the index is outside the list.
  // Otherwise Image is resized to Width by Height and drawn at the origin.
  if (!Image || !FHandle || Index < 0 || Index >= Count()) return false;
  Image->SetHeight(FHeight);
  Image->SetWidth(FWidth);
  Draw(Image->Canvas(), 0, 0, Index);
  return true;
}

bool TCustomImageList::ResourceLoad(TResType ResType, const std::string& Name, TColor MaskColor) {
  // Only bitmap resources are handled, and other types return false. A missing resource returns
  // false with the list unchanged; other load errors propagate.
  if (ResType != rtBitmap) return false;
  TBitmap Strip;
  try {
    Strip.LoadFromResourceName(nullptr, Name);
  } catch (const EResNotFound&) {
    return false;
  }
  // Clear and the add are bracketed so clients hear of the whole replacement once.
  BeginUpdate();
  Clear();
  if (MaskColor == clNone)
    Add(&Strip, nullptr);
  else
    AddMasked(&Strip, MaskColor);
  EndUpdate();
  return true;
}

bool TCustomImageList::GetResource(TResType ResType, const std::string& Name, int AWidth, TColor MaskColor) {
  // Only the width is set, keeping Height; an AWidth of 0 or less keeps the current width.
  if (AWidth > 0) SetWidth(AWidth);
  return ResourceLoad(ResType, Name, MaskColor);
}

void TCustomImageList::RegisterChanges(TChangeLink* Value) {
  // Null and already registered links are ignored, so each link hears of a change at most once.
  if (!Value || std::find(FClients.begin(), FClients.end(), Value) != FClients.end()) return;
  Value->SetSender(this);
  FClients.push_back(Value);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* Value) {
  // Unknown links are ignored; a found one loses its sender before it is removed.
  const auto It = std::find(FClients.begin(), FClients.end(), Value);
  if (It == FClients.end()) return;
  (*It)->SetSender(nullptr);
  FClients.erase(It);
}

void TCustomImageList::BeginUpdate() {
  ++FUpdateCount;
}

void TCustomImageList::EndUpdate() {
  // Surplus EndUpdate calls do not take the count below zero. A pending Change fires only when the
  // outermost update ends.
  if (FUpdateCount > 0) --FUpdateCount;
  if (FUpdateCount == 0 && FChanged) Change();
}

void TCustomImageList::Change() {
  if (FUpdateCount > 0) {
    FChanged = true;
    return;
  }
  FChanged = false;
  TObjectProtector Protector(this);
  // A link may unregister itself while it is told.
  const std::vector<TChangeLink*> Clients = FClients;
  // Each link from the copy is told only if it is still registered, so a link removed by an
  // earlier handler is skipped.
  for (TChangeLink* Link : Clients)
    if (std::find(FClients.begin(), FClients.end(), Link) != FClients.end()) Link->Change();
  if (OnChange) OnChange(this);
}

void TCustomImageList::Assign(TPersistent* Source) {
  // Null empties the list, a source that is not an image list goes to the inherited Assign, and
  // assigning the list to itself does nothing.
  auto* Other = dynamic_cast<TCustomImageList*>(Source);
  if (!Source) {
    Clear();
    return;
  }
  if (!Other) {
    inherited::Assign(Source);
    return;
  }
  if (Other == this) return;
  BeginUpdate();
  // The old handle is released under the old ShareImages. The new list owns its duplicate, so
  // ShareImages becomes false.
  FreeHandle();
  FAllocBy = Other->FAllocBy;
  FBlendColor = Other->FBlendColor;
  FBkColor = Other->FBkColor;
  FDrawingStyle = Other->FDrawingStyle;
  FImageType = Other->FImageType;
  FMasked = Other->FMasked;
  FShareImages = false;
  FWidth = Other->FWidth;
  FHeight = Other->FHeight;
  if (Other->FHandle) FHandle = ImageList_Duplicate(Other->FHandle);
  // Marks a change so EndUpdate notifies once, even when the source had no handle.
  FChanged = true;
  EndUpdate();
}

// ---------------------------------------------------------------------------------------------
// Form resources: "Bitmap" holds the images either as one bitmap file (a strip of Width-wide
// images, masked by its transparent colour when Masked), or as this library writes them:
// "KIL1", the image count (32 bits), a 32-bit strip of the images and a 1-bit strip of the masks.

void TCustomImageList::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  // Count() > 0 is passed as the has-data argument.
  Filer->DefineBinaryProperty(
      "Bitmap", [this](TStream& Stream) { ReadData(Stream); }, [this](TStream& Stream) { WriteData(Stream); },
      Count() > 0);
}

void TCustomImageList::ReadData(TStream& Stream) {
  const int64_t Start = Stream.Position();
  char Magic[4] = {0, 0, 0, 0};
  // The data counts as framed only when four bytes could be read and they equal ImagesMagic.
  // Otherwise the stream is rewound to Start and read as a bitmap file.
  const bool Framed = Stream.Read(Magic, 4) == 4 && std::memcmp(Magic, ImagesMagic, 4) == 0;
  BeginUpdate();
  // Images are removed directly on the handle; the update bracket holds back every Change until
  // EndUpdate.
  HandleNeeded();
  ImageList_RemoveAll(FHandle);
  if (!Framed) {
    Stream.SetPosition(Start);
    TBitmap Strip;
    Strip.LoadFromStream(Stream);
    // In the bare form, a masked list takes its mask from the strip's transparent colour.
    if (FMasked)
      AddMasked(&Strip, Strip.TransparentColor());
    else
      Add(&Strip, nullptr);
  } else {
    int32_t ImageCount = 0;
    Stream.ReadBuffer(&ImageCount, 4);
    TBitmap Images, Masks;
    Images.LoadFromStream(Stream);
    Masks.LoadFromStream(Stream);
    // The strip must be at least ImageCount images wide: with Width 16 and a count of 3 it needs
    // 48 pixels. The product is taken in 64 bits, and a negative count is refused as well.
    if (ImageCount < 0 || Images.Width() < int64_t(ImageCount) * FWidth)
      throw EReadError("Image list data does not fit the image size");
    Add(&Images, FMasked ? &Masks : nullptr);
    // Add makes as many images as the strip width holds, and the count is then set to the stored
    // one.
    ImageList_SetImageCount(FHandle, UINT(ImageCount));
  }
  // Marks a change even when nothing was added, so the closing EndUpdate notifies.
  FChanged = true;
  EndUpdate();
}

void TCustomImageList::WriteData(TStream& Stream) {
  const int ImageCount = Count();
  TBitmap Images, Masks;
  // Images are stored in a 32-bit strip and masks in a 1-bit strip, each at x = Index * Width;
  // image 2 of a 16-wide list starts at x 32.
  Images.SetPixelFormat(pf32bit);
  Images.SetSize(FWidth * ImageCount, FHeight);
  Masks.SetMonochrome(true);
  Masks.SetSize(FWidth * ImageCount, FHeight);
  HDC ImagesDC = CreateCompatibleDC(nullptr), MasksDC = CreateCompatibleDC(nullptr);
  HGDIOBJ OldImages = SelectObject(ImagesDC, Images.Handle());
  HGDIOBJ OldMasks = SelectObject(MasksDC, Masks.Handle());
  for (int Index = 0; Index < ImageCount; ++Index) {
    // Masked pixels are stored black, as adding with a mask colour leaves them.
    ImageList_DrawEx(FHandle, Index, ImagesDC, Index * FWidth, 0, 0, 0, 0x000000, CLR_NONE, ILD_NORMAL);
    // This pass draws only the mask into the monochrome strip, which ReadData later passes to Add
    // as the mask bitmap.
    ImageList_DrawEx(FHandle, Index, MasksDC, Index * FWidth, 0, 0, 0, CLR_NONE, CLR_NONE, ILD_MASK);
  }
  SelectObject(ImagesDC, OldImages);
  SelectObject(MasksDC, OldMasks);
  DeleteDC(ImagesDC);
  DeleteDC(MasksDC);
  // The output is the magic, then the 32-bit count, then the two bitmaps in the order ReadData
  // loads them.
  Stream.WriteBuffer(ImagesMagic, 4);
  const int32_t Count32 = ImageCount;
  Stream.WriteBuffer(&Count32, 4);
  Images.SaveToStream(Stream);
  Masks.SaveToStream(Stream);
}
