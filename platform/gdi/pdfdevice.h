#pragma once
// Pages described as a PDF file: the device behind the printer's DC. Coordinates are device
// pixels at the page's resolution, with (0, 0) at the printable area's top-left corner (the
// printing offset in from the paper's edge), as a printer's DC has them. Glyphs are drawn from
// the same font files, at the same em size and in the same places as the layout measured them,
// so the printed text matches the screen's line breaks; the PDF embeds the faces' subsets.
//
// Pages are written out as they are finished, so a long document does not pile up in memory;
// only copies of a collated document keep every page (as drawing commands) until the end.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "platform/gdi/vectordevice.h"

struct TPageGeometry {
  int PixelsPerInch = 600;
  int Width = 0;  // the paper, in device pixels
  int Height = 0;
  int OffsetX = 0;  // the unprintable margin at the left and at the top
  int OffsetY = 0;
};

// GetDeviceCaps of a printer with that page: the printable area is the paper less the printing
// offset on every side.
int PageDeviceCaps(const TPageGeometry& Page, int Index);

class TPdfDevice : public TVectorDevice {
 public:
  // Starts FileName (replacing it). Failed() tells whether the file could be made. With more than
  // one copy, each page comes out Copies times: after each other, or, collated, the whole
  // document again for each copy.
  TPdfDevice(const std::string& FileName, const std::string& Title, const TPageGeometry& Page, int Copies = 1,
             bool Collate = false);
  ~TPdfDevice() override;

  bool Failed() const;
  std::string ErrorText() const;
  HDC DC() const { return FDC; }
  const TPageGeometry& Page() const { return FPage; }

  // Ends the page and starts the next one (a page size set before takes effect there).
  void NewPage();
  void SetPage(const TPageGeometry& Page);
  // Ends the last page and completes the file; true when it was written whole.
  bool Finish();

  int DeviceCaps(int Index) const override;
  void FillRect(const RECT& Rect, COLORREF Color, const RECT* Clip) override;
  void DrawGlyphs(TFontInstance& Face, const TPlacedGlyph* Glyphs, size_t Count, COLORREF Color,
                  const RECT* Clip) override;

 private:
  struct TCairo;
  void ApplyPageSize();
  void EndRecordedPage();
  void WriteRecordedPage(void* Recording, const TPageGeometry& Page);
  void BeginClip(const RECT* Clip);
  void SetColor(COLORREF Color);
  void* FaceFor(TFontInstance& Face);
  void FlushGlyphs();

  std::unique_ptr<TCairo> FCairo;
  TPageGeometry FPage;
  HDC FDC = nullptr;
  bool FFinished = false;
  int FCopies = 1;
  bool FCollate = false;
};
