#include "app/webcam/composer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "app/mainwindow.h"
#include "app/settings/charsets.h"
#include "app/settings/optionnumber.h"
#include "app/settings/optiontable.h"
#include "app/webcam/capturedevice.h"
#include "app/webcam/framebuffer.h"
#include "app/webcam/motiondetector.h"
#include "app/webcam/watermark.h"
#include "kvcontrols/editors/combos/kvcombobox.h"
#include "kvcontrols/editors/edits/kvspinedit.h"
#include "platform/forms/core/application.h"
#include "platform/forms/graphics/bitmap.h"
#include "platform/forms/graphics/canvas.h"
#include "platform/forms/graphics/picture.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/region.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/sysutils.h"
#include "vcontrols/combos/vccolorcombo.h"
#include "vcontrols/combos/vcfontcombo.h"
#include "vcontrols/imaging/vcimager.h"
#include "vcontrols/panels/vcpanel.h"

namespace {

// The offset of a GMT editor in days: whole hours, truncated toward zero.
double GmtDays(TkvDBSpinEdit* Editor) {
  return WholeOptionNumber(Editor) / 24.0;
}

// What a stamp says: its first part when its own switch is on, its second part when the other
// switch is on, both (two blanks between them) with both switches.
std::string StampText(bool First, const std::string& FirstText, bool Second, const std::string& SecondText) {
  if (First && Second) return FirstText + "  " + SecondText;
  if (First) return FirstText;
  if (Second) return SecondText;
  return std::string();
}

// Draws Text at (X, Y) in Color, over a copy one pixel right and down in Shadow unless Shadow is
// clNone. The brush is clear: the text has no background.
void DrawStamp(TCanvas* Canvas, int X, int Y, const std::string& Text, TColor Color, TColor Shadow) {
  if (Shadow != clNone) {
    Canvas->Font()->SetColor(Shadow);
    Canvas->TextOut(X + 1, Y + 1, Text);
  }
  Canvas->Font()->SetColor(Color);
  Canvas->TextOut(X, Y, Text);
}

}  // namespace

TComposer::TComposer(TMainWindow& Window, const TControls& Controls, TPicture* Still)
    : FWindow(Window),
      FControls(Controls),
      FStillPicture(std::make_unique<TPicture>()),
      FComposedPicture(std::make_unique<TPicture>()) {
  FStillPicture->Assign(Still);
}

TComposer::~TComposer() {
  // The window owns the capture device longer than the composer.
  if (FLending) FWindow.Capture().Frames().EndLoan();
}

void TComposer::Release() {
  if (FLending) FWindow.Capture().Frames().EndLoan();
  FLending = false;
  FComposedPending = false;
  FStillPicture.reset();
  FComposedPicture.reset();
  FWorkingBitmap.reset();
}

void TComposer::Compose(bool Force) {
  // Nothing to compose after the pictures are gone.
  if (!FStillPicture || !FComposedPicture) return;
  TOptionTable& Options = FWindow.Options();
  TCaptureDevice& Capture = FWindow.Capture();
  const bool Connected = Capture.Connected();
  // Motion detection compares frame after frame, so while it watches a connected device every
  // frame is composed, also in the tray.
  const bool Watching = Connected && Options.Checked(TOptionKey::EnableMotionDetection);
  if (Watching) Force = true;
  if (FRendering || (FWindow.InTray() && !Force)) {
    Application->ProcessMessages();
    return;
  }
  FRendering = true;
  TScopeExit Done([this] { FRendering = false; });
  // A step that takes over the window's messages (a movie) lets the compositions of its own
  // frames run while this one waits in them; once they have, this one is out of date, and its
  // working bitmap and the frame it borrowed are no longer its own: it ends there.
  const uint64_t Number = ++FCompositions;
  const auto Superseded = [this, Number] { return FCompositions != Number; };

  try {
    // Times of both stamps, each with its own hours from GMT.
    const TDateTime Current = Now();
    const std::string TimeStampTime =
        FormatDateTime(FControls.TimeFormat->Text(), Current + GmtDays(FControls.GmtTime));
    const std::string TextStampTime =
        FormatDateTime(FControls.TextFormat->Text(), Current + GmtDays(FControls.GmtText));
    const std::string StampCaption = Trim(Options.Text(TOptionKey::TextStampCaption));
    const std::string TimeCaption = Trim(Options.Text(TOptionKey::TimeStampCaption));

    // The working bitmap: the raw frame at its own size, or the still picture at the panel's size.
    if (!FWorkingBitmap) {
      FWorkingBitmap = std::make_unique<TBitmap>();
      FCanvasFontName = FWorkingBitmap->Canvas()->Font()->Name();
    }
    TBitmap* Working = FWorkingBitmap.get();
    TFrameBuffer& Frames = Capture.Frames();
    // Motion detection reads the untouched frame, so it looks before anything draws on it.
    if (Watching) FWindow.Motion().CheckMotion(Frames.Bitmap());
    // The frame's own image becomes the working bitmap where only the stamps draw on it (the
    // watermark's blend would have to keep its rows too): the frame buffer gets an image to write
    // the next frame over, and no frame-sized copy is made.
    bool Lent = false;
    if (Connected) {
      Lent = !FLastShotCopying && !Options.Checked(TOptionKey::EnablePictureStamp) &&
             Frames.Lend(*Working, [this] { return LentFrameHolder(); });
      FLending = FLending || Lent;
      if (Lent)
        FLentImage = Working->Handle();
      else
        Working->Assign(&Frames.Bitmap());
    } else {
      if (!FLastShotCopying) Working->Assign(FStillPicture->Graphic());
      const int32_t Width = FControls.VideoPanel->Width();
      const int32_t Height = FControls.VideoPanel->Height();
      if (Working->Width() != Width || Working->Height() != Height) {
        Working->SetPixelFormat(pf24bit);
        Working->SetSize(Width, Height);
        if (TGraphic* Still = FStillPicture->Graphic())
          Working->Canvas()->StretchDraw(RECT{0, 0, Width, Height}, Still);
      }
    }
    if (Connected) Application->ProcessMessages();
    if (Superseded()) return;

    if (Options.Checked(TOptionKey::EnablePictureStamp)) BlendWatermark(Working);
    if (Connected) Application->ProcessMessages();
    if (Superseded()) return;

    TCanvas* Canvas = Working->Canvas();
    const bool GamerView = Options.Checked(TOptionKey::GamerViewEnable);
    const auto Stamp = [&](int X, int Y, const std::string& Text, TColor Color, TColor Shadow) {
      // A placement has no bounds. A stamp that starts past the picture's right or bottom edge,
      // or ends (with its shadow's pixel) before its left or top edge, shows nothing: it is left
      // out, which also keeps the arithmetic below within range for any number typed.
      if (X > Working->Width() || Y > Working->Height()) return;
      if (X < 0 && int64_t(X) + Canvas->TextWidth(Text) + 1 < 0) return;
      if (Y < 0 && int64_t(Y) + Canvas->TextHeight(Text) + 1 < 0) return;
      if (!Lent) {
        DrawStamp(Canvas, X, Y, Text, Color, Shadow);
        return;
      }
      // The rows the stamp may touch: its line and the shadow's one row below, with a line's
      // height of room above and below. The drawing is held to them, so they are all the
      // frame loses, and the frame buffer keeps them first.
      const int Height = Canvas->TextHeight(Text);
      const int Top = std::max(0, Y - Height), Bottom = std::min(Working->Height(), Y + 2 * Height + 2);
      if (Bottom <= Top) return;
      Frames.KeepRows(*Working, Top, Bottom - Top);
      HDC Context = Canvas->Handle();
      HRGN Rows = CreateRectRgn(0, Top, Working->Width(), Bottom);
      SelectClipRgn(Context, Rows);
      DeleteObject(Rows);
      TScopeExit Unclip([Context] { SelectClipRgn(Context, nullptr); });
      DrawStamp(Canvas, X, Y, Text, Color, Shadow);
    };

    // The text stamp.
    Canvas->Brush()->SetStyle(bsClear);
    // Without a selected font (one not installed) the stamp takes the canvas's first font, not
    // the one the other stamp left on the working bitmap.
    const auto StampFont = [this](const std::string& Selected) -> const std::string& {
      return Selected.empty() ? FCanvasFontName : Selected;
    };
    Canvas->Font()->SetName(StampFont(FControls.TextFont->SelectedFont()));
    Canvas->Font()->SetSize(WholeOptionNumber(FControls.TextFontSize));
    Canvas->Font()->SetCharset(CharsetOfText(FControls.Charset->Text()));
    const bool TextText = Options.Checked(TOptionKey::EnableTextTextStamp);
    const bool TextTime = Options.Checked(TOptionKey::EnableTextTimeStamp);
    if (!GamerView && (TextText || TextTime))
      Stamp(WholeOptionNumber(FControls.TextHorizontal), WholeOptionNumber(FControls.TextVertical),
            StampText(TextText, StampCaption, TextTime, TextStampTime), FControls.TextColor->SelectedColor(),
            FControls.TextShadow->SelectedColor());

    // The time stamp, in the character set the text stamp chose.
    Canvas->Font()->SetName(StampFont(FControls.TimeFont->SelectedFont()));
    Canvas->Font()->SetSize(WholeOptionNumber(FControls.TimeFontSize));
    const bool TimeTime = Options.Checked(TOptionKey::EnableTimeTimeStamp);
    const bool TimeText = Options.Checked(TOptionKey::EnableTimeTextStamp);
    if (!GamerView && (TimeTime || TimeText))
      Stamp(WholeOptionNumber(FControls.TimeHorizontal), WholeOptionNumber(FControls.TimeVertical),
            StampText(TimeTime, TimeStampTime, TimeText, TimeCaption), FControls.TimeColor->SelectedColor(),
            FControls.TimeShadow->SelectedColor());

    // The hand-off. The live image's picture changes in place, which runs its effect pipeline;
    // its work bitmap, at the image's size, is then the composed picture. A save copying the
    // composed picture meanwhile keeps it as it is.
    if (!FLastShotCopying) {
      TBitmap* Shown = FControls.LiveImage->Picture()->Bitmap();
      if (Connected) {
        HandOver(*Working, *Shown);
        // From here a change of the live image's picture (a paste) is seen: the lent frame
        // cannot be taken back from a picture that is no longer the composition.
        Shown->SetModified(false);
      } else {
        Shown->Assign(Working);
      }
      if (!FJpegCopying) FComposedPending = true;
    }
    if (Connected) Application->ProcessMessages();
  } catch (const std::exception&) {
    FWindow.WriteLog("Refreshing main image failed");
  }
  Application->ProcessMessages();
}

TBitmap* TComposer::LentFrameHolder() const {
  // The lent image is the live image's picture once handed over, else still the working bitmap
  // (a composition that ended before its hand-off).
  if (!FLentImage) return nullptr;
  TPicture* Picture = FControls.LiveImage->Picture();
  if (auto* Shown = dynamic_cast<TBitmap*>(Picture ? Picture->Graphic() : nullptr);
      Shown && Shown->HandleAllocated() && Shown->Handle() == FLentImage)
    return Shown->Modified() ? nullptr : Shown;
  TBitmap* Working = FWorkingBitmap.get();
  if (Working && Working->HandleAllocated() && Working->Handle() == FLentImage) return Working;
  return nullptr;
}

void TComposer::HandOver(TBitmap& Working, TBitmap& Shown) {
  // The working bitmap's image moves to the live image instead of being copied there. The
  // working bitmap takes the image the live image showed before: the next frame is copied over
  // it, so nothing reads what it holds, and the two images take turns without new memory.
  HBITMAP Previous = Shown.HandleAllocated() ? Shown.ReleaseHandle() : nullptr;
  Shown.SetHandle(Working.ReleaseHandle());
  if (Previous) Working.SetHandle(Previous);
}

TPicture* TComposer::ComposedPicture() const {
  if (FComposedPending && FComposedPicture) {
    FComposedPending = false;
    FComposedPicture->Bitmap()->Assign(FControls.LiveImage->WorkBitmap());
  }
  return FComposedPicture.get();
}

TComposer::TComposedRows TComposer::ComposedRows() const {
  TComposedRows Rows;
  if (!FComposedPending || !FComposedPicture) return Rows;
  TvcBitmap* Work = FControls.LiveImage->WorkBitmap();
  // Taken as a bitmap, the live image's picture keeps its source's format as long as its pixels
  // are the source's; only a 24-bit copy has the rows as they lie.
  if (!Work || Work->Empty() || (Work->PixelsFromSource() && Work->SourcePixelFormat() != pf24bit))
    return Rows;
  const TvcRaster Raster = Work->Raster();
  if (!Raster.Pixels || Raster.Width <= 0 || Raster.Height <= 0) return Rows;
  Rows.Top = Raster.Pixels;
  Rows.Step = ptrdiff_t(Raster.RowSize);
  Rows.RowBytes = size_t(Raster.RowSize);
  Rows.Width = Raster.Width;
  Rows.Height = Raster.Height;
  return Rows;
}

void TComposer::CopyComposedPicture(TBitmap& Into) {
  FJpegCopying = true;
  TScopeExit Copied([this] { FJpegCopying = false; });
  TPicture* Composed = ComposedPicture();
  TGraphic* Graphic = Composed ? Composed->Graphic() : nullptr;
  if (!Graphic || Graphic->Empty()) {
    Into.Assign(nullptr);
    return;
  }
  Into.Assign(Graphic);
}

// ---- the watermark -----------------------------------------------------------------------------

void TComposer::BlendWatermark(TBitmap* Picture) {
  TOptionTable& Options = FWindow.Options();
  if (!Options.Checked(TOptionKey::EnablePictureStamp)) return;
  float Opacity = 1;
  if (Options.Checked(TOptionKey::EnablePictureTransparency))
    Opacity = std::clamp(float(OptionNumber(FControls.Transparency) * 0.01), 0.0f, 1.0f);
  FWindow.Watermark().Blend(Picture, OptionNumber(FControls.PictureHorizontal),
                            OptionNumber(FControls.PictureVertical), Opacity);
}

// ---- the stamp placements ----------------------------------------------------------------------

TkvDBSpinEdit* TComposer::PlacementEditor(TPlacement Placement) const {
  TkvDBSpinEdit* const Editors[] = {FControls.TextHorizontal,    FControls.TextVertical,
                                    FControls.TimeHorizontal,    FControls.TimeVertical,
                                    FControls.PictureHorizontal, FControls.PictureVertical};
  return Editors[size_t(Placement)];
}

void TComposer::SetPlacements(float TextX, float TextY, float TimeX, float TimeY, float PictureX,
                              float PictureY) {
  const float Values[] = {TextX, TextY, TimeX, TimeY, PictureX, PictureY};
  std::copy(std::begin(Values), std::end(Values), FPlacements);
}

namespace {

// The rows of the placements, in the order of TPlacement.
constexpr TOptionKey PlacementKeys[] = {
    TOptionKey::TextHorizontalPlacement,    TOptionKey::TextVerticalPlacement,
    TOptionKey::TimeHorizontalPlacement,    TOptionKey::TimeVerticalPlacement,
    TOptionKey::PictureHorizontalPlacement, TOptionKey::PictureVerticalPlacement};

// A placement in whole pixels. Single precision rounds the largest whole numbers up past their
// range (2147483647 becomes 2^31), and a conversion from there wrapped to the other sign: a
// stamp typed at the right-hand end came back at the left after two size changes. Held at the
// range's ends instead.
int32_t WholePlacement(float Value) {
  if (std::isnan(Value)) return 0;
  if (Value >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  if (Value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return int32_t(Value);
}

// Scaled there and back, a whole placement may come out a hair below itself (29.999998 for 30),
// which cut to whole pixels would move it; a fraction a video size gives is far larger.
bool IsWhole(float Value) {
  return std::fabs(Value - std::round(Value)) <= 1e-3f;
}

}  // namespace

void TComposer::SetPlacementSize(int32_t Width, int32_t Height) {
  FPlacementWidth = Width;
  FPlacementHeight = Height;
  FWholeWidth = FWholeHeight = 0;
  TakeWholePlacements();
}

bool TComposer::TakeWholePlacements() {
  if (FPlacementWidth <= 0 || FPlacementHeight <= 0) return false;
  if (!std::all_of(std::begin(FPlacements), std::end(FPlacements), IsWhole)) return false;
  FWholeWidth = FPlacementWidth;
  FWholeHeight = FPlacementHeight;
  for (size_t Index = 0; Index < std::size(FPlacements); ++Index) {
    FPlacements[Index] = std::round(FPlacements[Index]);
    FWholePlacements[Index] = WholePlacement(FPlacements[Index]);
  }
  return true;
}

void TComposer::RescaleStampPlacements(int32_t OldWidth, int32_t OldHeight, int32_t NewWidth,
                                       int32_t NewHeight) {
  // A size of nothing (a driver that reports 0 x 0, or a settings file that says so) has no
  // proportions: the placements stay where they are along that side.
  const bool Horizontal = OldWidth > 0 && NewWidth > 0;
  const bool Vertical = OldHeight > 0 && NewHeight > 0;
  for (size_t Index = 0; Index < std::size(FPlacements); ++Index) {
    const bool AlongWidth = Index % 2 == 0;
    float& Value = FPlacements[Index];
    // The stored placements keep their fractions, so sizes that go back and forth do not drift.
    if (AlongWidth && Horizontal) Value = float(NewWidth) * Value / float(OldWidth);
    if (!AlongWidth && Vertical) Value = float(NewHeight) * Value / float(OldHeight);
  }
  FPlacementWidth = NewWidth;
  FPlacementHeight = NewHeight;
  // Back at the size the user's numbers belong to, the placements are those numbers again.
  if (NewWidth == FWholeWidth && NewHeight == FWholeHeight)
    for (size_t Index = 0; Index < std::size(FPlacements); ++Index)
      FPlacements[Index] = float(FWholePlacements[Index]);
  else
    TakeWholePlacements();
  for (size_t Index = 0; Index < std::size(FPlacements); ++Index) {
    const int32_t Pixels = WholePlacement(FPlacements[Index]);
    FWindow.Options().SetText(PlacementKeys[Index], IntToStr(Pixels));
    PlacementEditor(TPlacement(Index))->SetValue(Pixels);
  }
}

void TComposer::FollowEditor(TPlacement Placement) {
  const size_t Index = size_t(Placement);
  const int32_t Value = WholeOptionNumber(PlacementEditor(Placement));
  float& Stored = FPlacements[Index];
  if (Value == WholePlacement(Stored)) return;
  Stored = float(Value);
  // The user's number holds at this size. Where the others are not whole here, it is carried to
  // the size they are whole at, to the nearest pixel there.
  if (FPlacementWidth == FWholeWidth && FPlacementHeight == FWholeHeight) {
    FWholePlacements[Index] = Value;
  } else if (!TakeWholePlacements()) {
    const bool AlongWidth = Index % 2 == 0;
    const int32_t From = AlongWidth ? FPlacementWidth : FPlacementHeight;
    const int32_t To = AlongWidth ? FWholeWidth : FWholeHeight;
    FWholePlacements[Index] =
        From > 0 && To > 0 ? WholePlacement(std::round(float(To) * Stored / float(From))) : Value;
  }
}

void TComposer::StoreWholePlacements(int32_t& Width, int32_t& Height) {
  if (FWholeWidth <= 0 || FWholeHeight <= 0) return;
  if (Width == FWholeWidth && Height == FWholeHeight) return;
  for (size_t Index = 0; Index < std::size(FWholePlacements); ++Index)
    FWindow.Options().SetText(PlacementKeys[Index], IntToStr(FWholePlacements[Index]));
  Width = FWholeWidth;
  Height = FWholeHeight;
}
