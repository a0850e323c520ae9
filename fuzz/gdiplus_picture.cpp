// Arbitrary bytes as a watermark file that the picture library reads (PNG, GIF, TIFF and icon
// watermarks go this way): the file is opened by its name and decoded by what it holds, whatever
// its extension says; its size and flags are asked for; it is drawn over opaque black onto a
// 24-bit bitmap of its own size; and every pixel is read back. Every file gets a status, never a
// crash or a leak, and a picture the library opens can be drawn and read in full.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdiobj.h"
#include "platform/gdi/gdiplus.h"
#include "platform/rtl/assertion.h"

namespace {

// A picture past this many pixels is opened and measured but not drawn: drawing and reading it
// pixel by pixel would take a fuzzing run's time without reaching other code.
constexpr uint64_t MostPixelsDrawn = uint64_t(1) << 20;

// The bytes as a file with a name of its own, in memory; -1 when one cannot be made.
int FileOf(const uint8_t* Data, size_t Size) {
  const int File = memfd_create("watermark", MFD_CLOEXEC);
  if (File < 0) return -1;
  for (size_t Written = 0; Written < Size;) {
    const ssize_t Count = write(File, Data + Written, Size - Written);
    if (Count <= 0) {
      close(File);
      return -1;
    }
    Written += size_t(Count);
  }
  return File;
}

// Draws Picture over opaque black onto a 24-bit bitmap of its size, as the watermark loader does.
void DrawOverBlack(GpBitmap* Picture, UINT Width, UINT Height) {
  BITMAPINFO Info{};
  Info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  Info.bmiHeader.biWidth = LONG(Width);
  Info.bmiHeader.biHeight = -LONG(Height);
  Info.bmiHeader.biPlanes = 1;
  Info.bmiHeader.biBitCount = 24;
  Info.bmiHeader.biCompression = BI_RGB;
  void* Bits = nullptr;
  HBITMAP Target = CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
  KORCAM_ASSERT(Target != nullptr);
  HDC Context = CreateCompatibleDC(nullptr);
  HGDIOBJ Previous = SelectObject(Context, Target);
  GpGraphics* Graphics = nullptr;
  KORCAM_ASSERT(GdipCreateFromHDC(Context, &Graphics) == Ok);
  KORCAM_ASSERT(GdipGraphicsClear(Graphics, 0xFF000000) == Ok);
  KORCAM_ASSERT(GdipDrawImageI(Graphics, AsImage(Picture), 0, 0) == Ok);
  GdipDeleteGraphics(Graphics);
  SelectObject(Context, Previous);
  DeleteDC(Context);
  DeleteObject(Target);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size > (size_t(1) << 20)) return 0;
  const int File = FileOf(Data, Size);
  if (File < 0) return 0;
  const std::string Name = "/proc/self/fd/" + std::to_string(File);

  GdiplusStartupInput Input;
  ULONG_PTR Token = 0;
  KORCAM_ASSERT(GdiplusStartup(&Token, &Input, nullptr) == Ok);
  GpBitmap* Picture = nullptr;
  const GpStatus Opened = GdipCreateBitmapFromFile(Name.c_str(), &Picture);
  KORCAM_ASSERT((Opened == Ok) == (Picture != nullptr));
  if (Opened == Ok) {
    UINT Width = 0, Height = 0, Flags = 0;
    KORCAM_ASSERT(GdipGetImageWidth(AsImage(Picture), &Width) == Ok);
    KORCAM_ASSERT(GdipGetImageHeight(AsImage(Picture), &Height) == Ok);
    KORCAM_ASSERT(GdipGetImageFlags(AsImage(Picture), &Flags) == Ok);
    KORCAM_ASSERT(Width > 0 && Height > 0);
    if (uint64_t(Width) * Height <= MostPixelsDrawn) {
      DrawOverBlack(Picture, Width, Height);
      ARGB Color = 0;
      for (UINT Row = 0; Row < Height; ++Row)
        for (UINT Column = 0; Column < Width; ++Column)
          KORCAM_ASSERT(GdipBitmapGetPixel(Picture, INT(Column), INT(Row), &Color) == Ok);
      // One past the picture is no pixel of it.
      KORCAM_ASSERT(GdipBitmapGetPixel(Picture, INT(Width), 0, &Color) == InvalidParameter);
    }
    GdipDisposeImage(AsImage(Picture));
  }
  GdiplusShutdown(Token);
  close(File);
  return 0;
}
