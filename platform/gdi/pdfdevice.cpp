#include "platform/gdi/pdfdevice.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/fontengine.h"
#include "platform/gdi/rect.h"
#include "platform/gdi/sysmetrics.h"

namespace {

constexpr int DT_RASPRINTER = 2;

using TFaceKey = std::tuple<std::string, int, bool, bool>;

}  // namespace

struct TPdfDevice::TCairo {
  cairo_surface_t* Surface = nullptr;  // the file
  // What the drawing goes to: the file's surface, or, when pages are copied, the page's recording.
  cairo_t* Context = nullptr;
  cairo_surface_t* Recording = nullptr;
  // Recorded pages of a collated document, written once for each copy at the end.
  std::vector<std::pair<cairo_surface_t*, TPageGeometry>> Pages;
  bool Broken = false;  // a recording or its writing failed
  cairo_font_options_t* Options = nullptr;
  std::map<TFaceKey, cairo_font_face_t*> Faces;
  // Glyphs of one face, size, colour and clip gathered from consecutive calls (the lines of a
  // page), shown in one go: each showing costs far more than a glyph does.
  std::vector<cairo_glyph_t> Run;
  cairo_font_face_t* RunFace = nullptr;
  int RunEmX = 0;
  int RunEmY = 0;
  COLORREF RunColor = 0;
  RECT RunClip{};
  bool RunClipped = false;
  double LastAdvance = 0;  // of the run's last glyph

  ~TCairo() {
    for (auto& [Key, Face] : Faces) cairo_font_face_destroy(Face);
    if (Options) cairo_font_options_destroy(Options);
    if (Context) cairo_destroy(Context);
    if (Recording) cairo_surface_destroy(Recording);
    for (auto& [Page, Geometry] : Pages) cairo_surface_destroy(Page);
    if (Surface) cairo_surface_destroy(Surface);
  }
};

TPdfDevice::TPdfDevice(const std::string& FileName, const std::string& Title, const TPageGeometry& Page,
                       int Copies, bool Collate)
    : FCairo(std::make_unique<TCairo>()),
      FPage(Page),
      FCopies(std::clamp(Copies, 1, 9999)),
      FCollate(Collate) {
  FPage.PixelsPerInch = std::max(FPage.PixelsPerInch, 1);
  const double Points = 72.0 / FPage.PixelsPerInch;
  FCairo->Surface = cairo_pdf_surface_create(FileName.c_str(), FPage.Width * Points, FPage.Height * Points);
  if (!Title.empty())
    cairo_pdf_surface_set_metadata(FCairo->Surface, CAIRO_PDF_METADATA_TITLE, Title.c_str());
  // The layout placed every glyph itself: the outlines are drawn where they were measured,
  // neither hinted nor moved to whole points.
  FCairo->Options = cairo_font_options_create();
  cairo_font_options_set_hint_style(FCairo->Options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(FCairo->Options, CAIRO_HINT_METRICS_OFF);
  ApplyPageSize();
  FDC = GdiCreateVectorDC(this);
}

TPdfDevice::~TPdfDevice() {
  if (!FFinished) Finish();
  DeleteDC(FDC);
}

namespace {

// The first failure of the file, the drawing or a recorded page.
cairo_status_t StatusOf(cairo_surface_t* File, cairo_t* Context, bool Broken) {
  cairo_status_t Status = cairo_surface_status(File);
  if (Status == CAIRO_STATUS_SUCCESS && Context) Status = cairo_status(Context);
  if (Status == CAIRO_STATUS_SUCCESS && Broken) Status = CAIRO_STATUS_NO_MEMORY;
  return Status;
}

}  // namespace

bool TPdfDevice::Failed() const {
  return StatusOf(FCairo->Surface, FCairo->Context, FCairo->Broken) != CAIRO_STATUS_SUCCESS;
}

std::string TPdfDevice::ErrorText() const {
  return cairo_status_to_string(StatusOf(FCairo->Surface, FCairo->Context, FCairo->Broken));
}

// Starts a page: on the file itself, or, when pages are copied, on a recording of its own that is
// written out as often as the copies ask.
void TPdfDevice::ApplyPageSize() {
  TCairo& Cairo = *FCairo;
  const double Points = 72.0 / FPage.PixelsPerInch;
  if (Cairo.Context) cairo_destroy(Cairo.Context);
  if (FCopies == 1) {
    cairo_pdf_surface_set_size(Cairo.Surface, FPage.Width * Points, FPage.Height * Points);
    Cairo.Context = cairo_create(Cairo.Surface);
  } else {
    const cairo_rectangle_t Paper{0, 0, FPage.Width * Points, FPage.Height * Points};
    Cairo.Recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &Paper);
    Cairo.Context = cairo_create(Cairo.Recording);
  }
  cairo_set_font_options(Cairo.Context, Cairo.Options);
  cairo_scale(Cairo.Context, Points, Points);
  cairo_translate(Cairo.Context, FPage.OffsetX, FPage.OffsetY);
}

void TPdfDevice::WriteRecordedPage(void* Recording, const TPageGeometry& Page) {
  const double Points = 72.0 / Page.PixelsPerInch;
  cairo_pdf_surface_set_size(FCairo->Surface, Page.Width * Points, Page.Height * Points);
  cairo_t* Out = cairo_create(FCairo->Surface);
  cairo_set_source_surface(Out, static_cast<cairo_surface_t*>(Recording), 0, 0);
  cairo_paint(Out);
  cairo_show_page(Out);
  if (cairo_status(Out) != CAIRO_STATUS_SUCCESS) FCairo->Broken = true;
  cairo_destroy(Out);
}

// Ends a recorded page: not collated, its copies follow each other now and the recording goes;
// collated, it waits for the document's end.
void TPdfDevice::EndRecordedPage() {
  TCairo& Cairo = *FCairo;
  cairo_destroy(Cairo.Context);
  Cairo.Context = nullptr;
  cairo_surface_t* Recording = std::exchange(Cairo.Recording, nullptr);
  if (cairo_surface_status(Recording) != CAIRO_STATUS_SUCCESS) Cairo.Broken = true;
  if (FCollate) {
    Cairo.Pages.emplace_back(Recording, FPage);
    return;
  }
  for (int Copy = 0; Copy < FCopies; ++Copy) WriteRecordedPage(Recording, FPage);
  cairo_surface_destroy(Recording);
}

void TPdfDevice::SetPage(const TPageGeometry& Page) {
  const int PixelsPerInch = FPage.PixelsPerInch;
  FPage = Page;
  // The DC's resolution stays what the document was laid out for.
  FPage.PixelsPerInch = PixelsPerInch;
}

void TPdfDevice::NewPage() {
  FlushGlyphs();
  if (FCopies == 1)
    cairo_show_page(FCairo->Context);
  else
    EndRecordedPage();
  ApplyPageSize();
}

bool TPdfDevice::Finish() {
  if (FFinished) return !Failed();
  FlushGlyphs();
  FFinished = true;
  if (FCopies > 1) {
    EndRecordedPage();
    for (int Copy = 0; Copy < FCopies; ++Copy)
      for (auto& [Recording, Geometry] : FCairo->Pages) WriteRecordedPage(Recording, Geometry);
  }
  cairo_surface_finish(FCairo->Surface);
  return !Failed();
}

int PageDeviceCaps(const TPageGeometry& Page, int Index) {
  const int Dpi = std::max(Page.PixelsPerInch, 1);
  const int Wide = std::max(0, Page.Width - 2 * Page.OffsetX);
  const int High = std::max(0, Page.Height - 2 * Page.OffsetY);
  switch (Index) {
    case TECHNOLOGY:
      return DT_RASPRINTER;
    case HORZSIZE:
      return int(int64_t(Wide) * 254 / (10 * Dpi));
    case VERTSIZE:
      return int(int64_t(High) * 254 / (10 * Dpi));
    case HORZRES:
      return Wide;
    case VERTRES:
      return High;
    case LOGPIXELSX:
    case LOGPIXELSY:
      return Dpi;
    case PHYSICALWIDTH:
      return Page.Width;
    case PHYSICALHEIGHT:
      return Page.Height;
    case PHYSICALOFFSETX:
      return Page.OffsetX;
    case PHYSICALOFFSETY:
      return Page.OffsetY;
    case BITSPIXEL:
      return 24;
    case PLANES:
      return 1;
    case NUMCOLORS:
      return -1;
    case ASPECTX:
    case ASPECTY:
      return Dpi;
    case ASPECTXY:
      return int(Dpi * 1.41421356);
    case RASTERCAPS:
      return RC_BITBLT | RC_BANDING | RC_SCALING | RC_BITMAP64 | RC_DI_BITMAP | RC_BIGFONT | RC_STRETCHBLT |
             RC_STRETCHDIB;
    case CLIPCAPS:
      return 1;
    case COLORRES:
      return 24;
    default:
      return 0;
  }
}

int TPdfDevice::DeviceCaps(int Index) const {
  return PageDeviceCaps(FPage, Index);
}

void TPdfDevice::BeginClip(const RECT* Clip) {
  cairo_save(FCairo->Context);
  if (Clip) {
    cairo_rectangle(FCairo->Context, Clip->left, Clip->top, double(Clip->right) - Clip->left,
                    double(Clip->bottom) - Clip->top);
    cairo_clip(FCairo->Context);
  }
}

void TPdfDevice::SetColor(COLORREF Color) {
  cairo_set_source_rgb(FCairo->Context, (Color & 0xFF) / 255.0, ((Color >> 8) & 0xFF) / 255.0,
                       ((Color >> 16) & 0xFF) / 255.0);
}

void TPdfDevice::FillRect(const RECT& Rect, COLORREF Color, const RECT* Clip) {
  if (Rect.right <= Rect.left || Rect.bottom <= Rect.top || !FCairo->Context) return;
  // What was drawn before stays beneath.
  FlushGlyphs();
  BeginClip(Clip);
  SetColor(Color);
  cairo_rectangle(FCairo->Context, Rect.left, Rect.top, double(Rect.right) - Rect.left,
                  double(Rect.bottom) - Rect.top);
  cairo_fill(FCairo->Context);
  cairo_restore(FCairo->Context);
}

void* TPdfDevice::FaceFor(TFontInstance& Face) {
  const TFontInstanceKey& Key = Face.Key();
  const TFaceKey Wanted{Key.Path, Key.Index, Key.SynthesizeBold, Key.SynthesizeItalic};
  auto Found = FCairo->Faces.find(Wanted);
  if (Found != FCairo->Faces.end()) return Found->second;
  // The same file and face index as the screen's glyphs, opened by the PDF side itself.
  FcPattern* Pattern = FcPatternCreate();
  FcPatternAddString(Pattern, FC_FILE, reinterpret_cast<const FcChar8*>(Key.Path.c_str()));
  FcPatternAddInteger(Pattern, FC_INDEX, Key.Index);
  cairo_font_face_t* Created = cairo_ft_font_face_create_for_pattern(Pattern);
  FcPatternDestroy(Pattern);
  unsigned int Synthesize = 0;
  if (Key.SynthesizeBold) Synthesize |= CAIRO_FT_SYNTHESIZE_BOLD;
  if (Key.SynthesizeItalic) Synthesize |= CAIRO_FT_SYNTHESIZE_OBLIQUE;
  if (Synthesize) cairo_ft_font_face_set_synthesize(Created, Synthesize);
  FCairo->Faces.emplace(Wanted, Created);
  return Created;
}

void TPdfDevice::DrawGlyphs(TFontInstance& Face, const TPlacedGlyph* Glyphs, size_t Count, COLORREF Color,
                            const RECT* Clip) {
  if (Count == 0 || Face.Key().Path.empty() || Face.EmPixelsY() <= 0) return;
  TCairo& Cairo = *FCairo;
  auto* Wanted = static_cast<cairo_font_face_t*>(FaceFor(Face));
  const int EmX = std::max(Face.EmPixelsX(), 1), EmY = Face.EmPixelsY();
  const bool SameClip = Clip ? Cairo.RunClipped && EqualRect(&Cairo.RunClip, Clip) : !Cairo.RunClipped;
  if (!Cairo.Run.empty() && (Cairo.RunFace != Wanted || Cairo.RunEmX != EmX || Cairo.RunEmY != EmY ||
                             Cairo.RunColor != Color || !SameClip))
    FlushGlyphs();
  if (Cairo.Run.empty()) {
    Cairo.RunFace = Wanted;
    Cairo.RunEmX = EmX;
    Cairo.RunEmY = EmY;
    Cairo.RunColor = Color;
    Cairo.RunClipped = Clip != nullptr;
    Cairo.RunClip = Clip ? *Clip : RECT{};
  }
  // Where the layout put a glyph within a dot of where the outline's own advance puts it, it goes
  // there: the file then needs no position of its own for that glyph (a dot at 600 per inch is
  // far below what shows), which makes long documents much cheaper to write.
  for (size_t Index = 0; Index < Count; ++Index) {
    double X = Glyphs[Index].X;
    const double Y = Glyphs[Index].Y;
    if (!Cairo.Run.empty() && Cairo.Run.back().y == Y) {
      const double Expected = Cairo.Run.back().x + Cairo.LastAdvance;
      if (std::abs(X - Expected) < 1.0) X = Expected;
    }
    Cairo.Run.push_back(cairo_glyph_t{Glyphs[Index].Index, X, Y});
    Cairo.LastAdvance = Face.DesignAdvance(Glyphs[Index].Index);
  }
}

void TPdfDevice::FlushGlyphs() {
  TCairo& Cairo = *FCairo;
  if (Cairo.Run.empty()) return;
  if (!Cairo.Context) {  // the document has ended
    Cairo.Run.clear();
    return;
  }
  // A clip costs as much as the glyphs it holds: it is left out when every glyph's em box lies
  // well inside it (a printed page's lines always do).
  bool Inside = true;
  if (Cairo.RunClipped) {
    const RECT& Clip = Cairo.RunClip;
    for (const cairo_glyph_t& Glyph : Cairo.Run)
      if (Glyph.x < Clip.left || Glyph.x + Cairo.RunEmX > Clip.right + Cairo.RunEmX / 2 ||
          Glyph.y - Cairo.RunEmY < Clip.top || Glyph.y + Cairo.RunEmY / 2 > Clip.bottom) {
        Inside = false;
        break;
      }
  }
  BeginClip(Cairo.RunClipped && !Inside ? &Cairo.RunClip : nullptr);
  SetColor(Cairo.RunColor);
  cairo_set_font_face(Cairo.Context, Cairo.RunFace);
  cairo_matrix_t Size;
  cairo_matrix_init_scale(&Size, Cairo.RunEmX, Cairo.RunEmY);
  cairo_set_font_matrix(Cairo.Context, &Size);
  cairo_show_glyphs(Cairo.Context, Cairo.Run.data(), int(Cairo.Run.size()));
  cairo_restore(Cairo.Context);
  Cairo.Run.clear();
}
