/*
 * Keeps an icon as its raw file bytes plus the decoded picture. It draws by blending a
 * premultiplied 32-bit DIB section, built lazily, onto the canvas's DC. Loading and assigning
 * replace both parts together and free that bitmap, so the next Draw rebuilds it.
 */
#include "platform/forms/graphics/icon.h"

#include "platform/forms/graphics/bitmap.h"
#include "platform/forms/graphics/canvas.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/blt.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdiobj.h"

KORCAM_REGISTER_CLASS(TIcon)

TIcon::TIcon() = default;

TIcon::~TIcon() {
  FreeCache();
}

void TIcon::FreeCache() {
  if (FCache) {
    DeleteObject(FCache);
    FCache = nullptr;
  }
}

void TIcon::SetWidth(int32_t) {
  throw EInvalidGraphicOperation("Cannot change the size of an icon");
}

void TIcon::SetHeight(int32_t) {
  throw EInvalidGraphicOperation("Cannot change the size of an icon");
}

void TIcon::LoadFromStream(TStream& Stream) {
  // Takes everything from the stream's position to its end; if nothing is left, it raises at once.
  const int64_t Count = Stream.Size() - Stream.Position();
  if (Count <= 0) throw EInvalidGraphic("Icon image is not valid");
  std::vector<uint8_t> Data(static_cast<size_t>(Count));
  Stream.ReadBuffer(Data.data(), int32_t(Count));
  imagecodec::TImage Image;
  // Members change only after decoding succeeds, so a raising decoder leaves the old bytes,
  // picture and cache in place.
  imagecodec::DecodeIco(Data, -1, Image);
  FreeCache();
  FData.swap(Data);
  FImage = std::move(Image);
  Changed(this);
}

void TIcon::SaveToStream(TStream& Stream) {
  if (!FData.empty()) Stream.WriteBuffer(FData.data(), int32_t(FData.size()));
}

void TIcon::Assign(TPersistent* Source) {
  if (!Source) {
    FreeCache();
    FData.clear();
    FImage = imagecodec::TImage{};
    Changed(this);
    return;
  }
  if (auto* Other = dynamic_cast<TIcon*>(Source)) {
    if (Other == this) return;
    FreeCache();
    FData = Other->FData;
    FImage = Other->FImage;
    Changed(this);
    return;
  }
  inherited::Assign(Source);
}

void TIcon::AssignTo(TPersistent* Dest) {
  inherited::AssignTo(Dest);
}

void TIcon::Draw(TCanvas* ACanvas, const RECT& Rect) {
  if (Empty() || !ACanvas) return;
  if (!FCache) {
    BITMAPINFO Info{};
    Info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    Info.bmiHeader.biWidth = FImage.Width;
    // A negative height makes the DIB top-down, which matches the picture's row order.
    Info.bmiHeader.biHeight = -FImage.Height;
    Info.bmiHeader.biPlanes = 1;
    Info.bmiHeader.biBitCount = 32;
    void* Bits = nullptr;
    FCache = CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
    // If the section cannot be made, nothing is drawn and the next Draw tries again.
    if (!FCache) return;
    // Blending takes premultiplied colours.
    auto* To = static_cast<uint8_t*>(Bits);
    const uint8_t* From = FImage.Pixels.data();
    for (size_t Index = 0, PixelCount = size_t(FImage.Width) * size_t(FImage.Height); Index < PixelCount;
         ++Index, To += 4, From += 4) {
      const uint32_t Alpha = From[3];
      for (int Channel = 0; Channel < 3; ++Channel)
        To[Channel] = uint8_t((From[Channel] * Alpha + 127) / 255);
      To[3] = uint8_t(Alpha);
    }
  }
  HDC Dest = CanvasHandle(ACanvas);
  HDC Source = CreateCompatibleDC(nullptr);
  HGDIOBJ Old = SelectObject(Source, FCache);
  // The whole picture is stretched into Rect, and the blend follows each pixel's alpha.
  AlphaBlend(Dest, Rect.left, Rect.top, Rect.right - Rect.left, Rect.bottom - Rect.top, Source, 0, 0,
             FImage.Width, FImage.Height, BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
  // The old bitmap is restored before DeleteDC, so FCache does not stay selected in the DC being
  // deleted.
  SelectObject(Source, Old);
  DeleteDC(Source);
}
