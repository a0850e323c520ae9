/*
 * Every picture goes through PutPicture, which fits it into the square, blends it over the
 * background colour and writes a 24-bit colour bitmap with a one-bit mask into the image list, as
 * a new image or over a slot. Icons are cached by their name list until Clear. Thumbnails are kept
 * per path with the stamp they were made from. FShown orders them by when they were last shown,
 * and slots that are given up go to FFreeSlots, so the indexes of the other images do not shift.
 */
#include "platform/shell/shellimages.h"

#include <algorithm>
#include <cstring>

#include "platform/forms/commctrl/imagelistapi.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/gdi.h"
#include "platform/shell/icontheme.h"

namespace {

void Fill(TBgraImage& Image, int Left, int Top, int Right, int Bottom, uint32_t Colour) {
  // Clipped to the image, so rectangles may reach past its edges. Colour is 0xAARRGGBB with its
  // low byte written first, so the bytes go blue, green, red, alpha.
  for (int Y = std::max(0, Top); Y < std::min(Image.Height, Bottom); ++Y)
    for (int X = std::max(0, Left); X < std::min(Image.Width, Right); ++X) {
      uint8_t* Pixel = Image.Row(Y) + size_t(X) * 4;
      Pixel[0] = uint8_t(Colour);
      Pixel[1] = uint8_t(Colour >> 8);
      Pixel[2] = uint8_t(Colour >> 16);
      Pixel[3] = uint8_t(Colour >> 24);
    }
}

}  // namespace

TBgraImage DrawnShellIcon(int Size, bool Folder) {
  TBgraImage Icon;
  Icon.Resize(Size, Size);
  Icon.HasAlpha = true;
  std::fill(Icon.Pixels.begin(), Icon.Pixels.end(), 0);
  const int Unit = std::max(1, Size / 16);
  if (Folder) {
    // A tab on the left of the top edge, the body below it, a darker outline.
    const int Top = Size * 3 / 16, Tab = Size * 5 / 16;
    // At size 16 (ends exclusive) the tab covers x 1–8 and y 3–6, the body x 0–16 and y 5–14, and
    // the light inside x 1–15 and y 6–13, leaving a one-pixel dark outline.
    Fill(Icon, Unit, Top, Size / 2, Tab + Unit, 0xFFB8862Bu);
    Fill(Icon, 0, Tab, Size, Size - Size / 8, 0xFFB8862Bu);
    Fill(Icon, Unit, Tab + Unit, Size - Unit, Size - Size / 8 - Unit, 0xFFF0C060u);
  } else {
    // A page with a folded corner.
    const int Left = Size / 8, Right = Size - Size / 8, Fold = Size / 4;
    Fill(Icon, Left, 0, Right, Size, 0xFF808080u);
    Fill(Icon, Left + Unit, Unit, Right - Unit, Size - Unit, 0xFFFFFFFFu);
    // The top-right corner is cleared to transparent, then its lower and left edges are drawn back
    // as the fold.
    Fill(Icon, Right - Fold, 0, Right, Fold, 0x00000000u);
    Fill(Icon, Right - Fold, Fold - Unit, Right, Fold, 0xFF808080u);
    Fill(Icon, Right - Fold, 0, Right - Fold + Unit, Fold, 0xFF808080u);
  }
  return Icon;
}

TShellImageList::TShellImageList(int Size, COLORREF Background) : FSize(Size), FBackground(Background) {
  // If the create fails, FList stays null and PutPicture returns -1 for everything.
  FList = ImageList_Create(Size, Size, ILC_COLOR24 | ILC_MASK, 16, 16);
}

TShellImageList::~TShellImageList() {
  if (FList) ImageList_Destroy(FList);
}

int TShellImageList::IconIndex(const std::vector<std::string>& Names, bool Folder) {
  // Folder is part of the key, so the same names asked for a folder and for a file are cached
  // apart.
  std::string Key = Folder ? "folder:" : "file:";
  for (const std::string& Name : Names) Key += Name + ";";
  if (auto Found = FIcons.find(Key); Found != FIcons.end()) return Found->second;
  const std::optional<TBgraImage> Themed = TIconTheme::Desktop().Load(Names, FSize);
  const int Index = PutPicture(Themed ? *Themed : DrawnShellIcon(FSize, Folder), -1);
  FIcons.emplace(Key, Index);
  return Index;
}

int TShellImageList::ThumbnailIndex(const std::string& Path, const TStamp& Stamp) {
  const auto Found = FThumbnails.find(Path);
  // A thumbnail made from an older state of the file counts as missing, but the path keeps its
  // slot for SetThumbnail to overwrite.
  if (Found == FThumbnails.end() || !(Found->second.Stamp == Stamp)) return -1;
  // splice moves the path to the front without invalidating the iterator the thumbnail holds.
  FShown.splice(FShown.begin(), FShown, Found->second.Shown);
  return Found->second.Index;
}

int TShellImageList::SetThumbnail(const std::string& Path, const TStamp& Stamp, const TBgraImage& Picture,
                                  bool Shown) {
  const auto Found = FThumbnails.find(Path);
  int Slot = -1;
  bool Reused = false;
  if (Found != FThumbnails.end()) {
    Slot = Found->second.Index;
  } else {
    // The oldest is dropped before a slot is chosen, so at the limit its freed slot is the one
    // reused.
    if (FThumbnails.size() >= FThumbnailLimit) DropOldestThumbnail();
    if (!FFreeSlots.empty()) {
      Slot = FFreeSlots.back();
      Reused = true;
    }
  }
  const int Index = PutPicture(Picture, Slot);
  if (Index < 0) return -1;
  // The free slot is taken only once the picture is in; after a failure it stays free.
  if (Reused) FFreeSlots.pop_back();
  if (Found != FThumbnails.end()) {
    Found->second.Stamp = Stamp;
    if (Shown) FShown.splice(FShown.begin(), FShown, Found->second.Shown);
  } else {
    // A thumbnail not in sight goes to the back, so it is the first to be dropped.
    const auto Order = Shown ? FShown.insert(FShown.begin(), Path) : FShown.insert(FShown.end(), Path);
    FThumbnails.emplace(Path, TThumbnail{Index, Stamp, Order});
  }
  return Index;
}

void TShellImageList::KeepThumbnails(const std::set<std::string>& Paths) {
  for (auto Entry = FThumbnails.begin(); Entry != FThumbnails.end();) {
    if (Paths.count(Entry->first)) {
      ++Entry;
      continue;
    }
    // The slot is remembered, not taken out of the list, so other indexes stay put.
    FFreeSlots.push_back(Entry->second.Index);
    FShown.erase(Entry->second.Shown);
    Entry = FThumbnails.erase(Entry);
  }
}

void TShellImageList::Clear() {
  if (FList) ImageList_RemoveAll(FList);
  FIcons.clear();
  FThumbnails.clear();
  FShown.clear();
  // The images are gone, so the free slot indexes no longer exist either.
  FFreeSlots.clear();
}

void TShellImageList::SetThumbnailLimit(size_t Limit) {
  // A limit of 0 becomes 1; a lower limit drops entries from the back of FShown until the count
  // fits.
  FThumbnailLimit = std::max<size_t>(1, Limit);
  while (FThumbnails.size() > FThumbnailLimit) DropOldestThumbnail();
}

void TShellImageList::DropOldestThumbnail() {
  if (FShown.empty()) return;
  const auto Found = FThumbnails.find(FShown.back());
  FShown.pop_back();
  if (Found == FThumbnails.end()) return;
  // The slot stays in the image list for the next thumbnail: taking it out would move the
  // indexes of every image after it.
  FFreeSlots.push_back(Found->second.Index);
  FThumbnails.erase(Found);
}

int TShellImageList::PutPicture(const TBgraImage& Picture, int Slot) {
  if (!FList || Picture.Empty()) return -1;
  int Width = 0, Height = 0;
  FitInto(Picture.Width, Picture.Height, FSize, Width, Height);
  const TBgraImage Fitted =
      Width == Picture.Width && Height == Picture.Height ? Picture : ScaleImage(Picture, Width, Height);
  const int Left = (FSize - Width) / 2, Top = (FSize - Height) / 2;
  // The colour rows, bottom-up, over the background; the mask rows top-down, one bit a pixel,
  // each row a whole number of 16-bit words; a set bit is a transparent pixel.
  const int ColourStride = (FSize * 3 + 3) & ~3;
  // Colour rows are padded to 4 bytes: 16 pixels take 48 bytes, and 22 pixels take 66, rounded up
  // to 68. Mask rows are padded to 2 bytes: 16 pixels take 2, and 20 take 4.
  const int MaskStride = ((FSize + 15) / 16) * 2;
  std::vector<uint8_t> Colour(size_t(ColourStride) * FSize);
  // Every bit starts set, so every pixel starts transparent; opaque pixels clear their bit below.
  std::vector<uint8_t> Mask(size_t(MaskStride) * FSize, 0xFF);
  const int BackBlue = int((FBackground >> 16) & 255), BackGreen = int((FBackground >> 8) & 255),
            BackRed = int(FBackground & 255);
  for (int Y = 0; Y < FSize; ++Y) {
    // Picture row Y goes to stored row FSize-1-Y, because the bitmap is bottom-up.
    uint8_t* Out = Colour.data() + size_t(FSize - 1 - Y) * ColourStride;
    for (int X = 0; X < FSize; ++X, Out += 3) {
      const int SX = X - Left, SY = Y - Top;
      int Alpha = 0;
      const uint8_t* In = nullptr;
      if (SX >= 0 && SY >= 0 && SX < Width && SY < Height) {
        In = Fitted.Row(SY) + size_t(SX) * 4;
        Alpha = In[3];
      }
      // Nearly clear pixels, and the margins round a fitted picture, stay transparent with colour
      // zero.
      if (Alpha < 16) {
        Out[0] = Out[1] = Out[2] = 0;
        continue;
      }
      // Bit 0x80 is a byte's leftmost pixel: X 10 clears bit 0x20 of byte 1.
      Mask[size_t(Y) * MaskStride + size_t(X / 8)] &= uint8_t(~(0x80 >> (X % 8)));
      // A rounded blend over the background: blue 200 at alpha 128 over 255 gives (200*128 +
      // 255*127 + 127) / 255 = 227.
      Out[0] = uint8_t((In[0] * Alpha + BackBlue * (255 - Alpha) + 127) / 255);
      Out[1] = uint8_t((In[1] * Alpha + BackGreen * (255 - Alpha) + 127) / 255);
      Out[2] = uint8_t((In[2] * Alpha + BackRed * (255 - Alpha) + 127) / 255);
    }
  }
  BITMAPINFO Info{};
  Info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  Info.bmiHeader.biWidth = FSize;
  Info.bmiHeader.biHeight = FSize;
  Info.bmiHeader.biPlanes = 1;
  Info.bmiHeader.biBitCount = 24;
  Info.bmiHeader.biCompression = BI_RGB;
  void* Bits = nullptr;
  HBITMAP Image = CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
  if (!Image || !Bits) {
    if (Image) DeleteObject(Image);
    return -1;
  }
  std::memcpy(Bits, Colour.data(), Colour.size());
  HBITMAP MaskBitmap = CreateBitmap(FSize, FSize, 1, 1, Mask.data());
  int Index = Slot;
  // A Slot of -1 appends; otherwise the image replaces Slot, and a failed replace gives -1.
  if (Slot < 0)
    Index = ImageList_Add(FList, Image, MaskBitmap);
  else if (!ImageList_Replace(FList, Slot, Image, MaskBitmap))
    Index = -1;
  // The image list copies the bitmaps, so both are deleted here whether the add worked or not.
  DeleteObject(Image);
  DeleteObject(MaskBitmap);
  return Index;
}
