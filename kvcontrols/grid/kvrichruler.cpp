#include "kvcontrols/grid/kvrichruler.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "kvcontrols/grid/kvrichedit.h"
#include "kvcontrols/grid/kvtrackicon.h"
#include "platform/forms/core/screen.h"
#include "platform/richedit/richedit.h"

KORCAM_REGISTER_CLASS(TkvRulerPanel)

namespace {

// The edit's own margins, left and right together, which the text does not use.
constexpr int EditMargins = 12;
// The least width left between the right indent marker and the other two.
constexpr int MarkerGap = 48;

int HalfWidth(const TkvTrackIcon* Icon) {
  return Icon->Width() / 2;
}

TkvTrackIcon* MakeMarker(TkvRulerPanel* Ruler, const char* Name, const char* Bitmap) {
  auto* Icon = new TkvTrackIcon(Ruler);
  Icon->SetName(Name);
  Icon->SetParent(Ruler);
  Icon->SetBitmapName(Bitmap);
  Icon->OnEndDrag = TNotifyEvent(Ruler, &TkvRulerPanel::MarkerMoved);
  return Icon;
}

}  // namespace

TkvRulerPanel::TkvRulerPanel(TComponent* AOwner) : TPanel(AOwner) {
  SetBevelOuter(bvNone);
  SetCaption("");
  SetHeight(PixelsPerInch() < 97 ? 25 : 27);
  LeftIndentIcon = MakeMarker(this, "LeftIndentIcon", "kvRulerUp");
  RightIndentIcon = MakeMarker(this, "RightIndentIcon", "kvRulerUp");
  FirstLineIcon = MakeMarker(this, "FirstLineIcon", "kvRulerDown");
  PlaceMarkers();
  // Until an edit says otherwise: no indents, the first line a little in.
  const RECT Scale = RulerRect();
  LeftIndentIcon->SetLeft(Scale.left - HalfWidth(LeftIndentIcon));
  RightIndentIcon->SetLeft(Scale.right - HalfWidth(RightIndentIcon));
  FirstLineIcon->SetLeft(Scale.left - HalfWidth(FirstLineIcon) + 10);
}

TkvRulerPanel::~TkvRulerPanel() = default;

void TkvRulerPanel::SetRichEdit(TkvCustomRichEdit* Value) {
  if (Value == FRichEdit) return;
  if (FRichEdit) FRichEdit->RemoveFreeNotification(this);
  FRichEdit = Value;
  if (FRichEdit) {
    FRichEdit->FreeNotification(this);
    // Room for the numbers in the edit's resolution.
    SetHeight(PixelsPerInch() < 97 ? 25 : 27);
  }
  PlaceMarkers();
  UpdateMarkers();
  Invalidate();
}

void TkvRulerPanel::Notification(TComponent* AComponent, TOperation Operation) {
  TPanel::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FRichEdit) FRichEdit = nullptr;
}

RECT TkvRulerPanel::RulerRect() const {
  return RECT{6, 4, Width() - 6, Height() - 4};
}

int TkvRulerPanel::PixelsPerInch() const {
  if (FRichEdit) return FRichEdit->ScreenPixelsPerInch();
  return Screen ? Screen->PixelsPerInch() : 96;
}

double TkvRulerPanel::PixelsPerUnit() const {
  const double PerInch = std::max(PixelsPerInch(), 1);
  return FRichEdit && FRichEdit->MeasurementUnits() == muCentimeters ? PerInch / kvCentimetresPerInch
                                                                     : PerInch;
}

int TkvRulerPanel::TicksPerUnit() const {
  return FRichEdit && FRichEdit->MeasurementUnits() == muCentimeters ? 4 : 8;
}

double TkvRulerPanel::Extent() const {
  return double(RightEdge() - RulerRect().left) / PixelsPerUnit();
}

int TkvRulerPanel::RightEdge() const {
  // Under print layout the text is as wide as the printer's page less the side margins.
  if (FRichEdit && FRichEdit->IsPrintLayout()) return RulerRect().left + FRichEdit->PrintTextWidth();
  const int TextWidth = (FRichEdit ? FRichEdit->Width() : Width()) - EditMargins;
  return RulerRect().left + TextWidth;
}

int32_t TkvRulerPanel::ScreenPixelsToTwips(int Pixels) const {
  return int32_t(int64_t(Pixels) * 1440 / std::max(PixelsPerInch(), 1));
}

int TkvRulerPanel::TwipsToPixels(int32_t Twips) const {
  const int64_t Scaled = int64_t(Twips) * PixelsPerInch();
  return int((Scaled + (Scaled < 0 ? -720 : 720)) / 1440);
}

void TkvRulerPanel::SizeToPage(TkvCustomRichEdit* Edit) {
  if (!Edit || !Edit->IsPrintLayout()) return;
  SetWidth(Edit->PrintTextWidth() + EditMargins);
  PlaceMarkers();
}

void TkvRulerPanel::Resize() {
  TPanel::Resize();
  if (!LeftIndentIcon) return;
  PlaceMarkers();
  UpdateMarkers();
}

void TkvRulerPanel::PlaceMarkers() {
  if (!LeftIndentIcon) return;
  const RECT Scale = RulerRect();
  for (TkvTrackIcon* Icon : {LeftIndentIcon, RightIndentIcon, FirstLineIcon}) {
    Icon->SetMinValue(Scale.left - HalfWidth(Icon));
    Icon->SetMaxValue(Scale.right - HalfWidth(Icon));
  }
  LeftIndentIcon->SetTop(Scale.bottom - LeftIndentIcon->Height() + 4);
  RightIndentIcon->SetTop(Scale.bottom - RightIndentIcon->Height() + 4);
  FirstLineIcon->SetTop(Scale.top - 2);
}

void TkvRulerPanel::UpdateMarkers() {
  if (!FRichEdit || !LeftIndentIcon) return;
  // The paragraph format lives in the edit's window; an edit not yet placed has none to read.
  if (!FRichEdit->HandleAllocated() && !FRichEdit->Parent()) return;
  int Offset = 0, RightIndent = 0, StartIndent = 0;
  FRichEdit->GetParagraphIndents(Offset, RightIndent, StartIndent);
  const int Origin = RulerRect().left, End = RightEdge();
  // A right-to-left paragraph starts at the text's right edge: its indents are measured from
  // there, and its right indent (the end of its lines) lies at the left edge.
  const bool Mirrored = RightToLeftParagraph();
  const auto FromStart = [&](int32_t Twips) {
    return Mirrored ? End - TwipsToPixels(Twips) : Origin + TwipsToPixels(Twips);
  };
  const auto FromEnd = [&](int32_t Twips) {
    return Mirrored ? Origin + TwipsToPixels(Twips) : End - TwipsToPixels(Twips);
  };
  // The window keeps the first line's indent and the other lines' offset from it.
  LeftIndentIcon->SetLeft(
      LeftIndentIcon->Bounded(FromStart(StartIndent + Offset) - HalfWidth(LeftIndentIcon)));
  FirstLineIcon->SetLeft(FirstLineIcon->Bounded(FromStart(StartIndent) - HalfWidth(FirstLineIcon)));
  RightIndentIcon->SetLeft(RightIndentIcon->Bounded(FromEnd(RightIndent) - HalfWidth(RightIndentIcon)));
}

bool TkvRulerPanel::RightToLeftParagraph() const {
  PARAFORMAT2 Format{};
  return FRichEdit && FRichEdit->GetParagraphFormat(Format) && (Format.wEffects & PFE_RTLPARA) != 0;
}

int TkvRulerPanel::SnappedCentre(const TkvTrackIcon* Icon) const {
  // Measured from the scale's start, so a marker dropped on a tick stands for exactly that many
  // units; a marker between two ticks goes back to the earlier one.
  const int Origin = RulerRect().left;
  const double Units = double(Icon->Left() + HalfWidth(Icon) - Origin) / PixelsPerUnit();
  const int Ticks = TicksPerUnit();
  const double Snapped = std::floor(Units * Ticks + 1e-6) / Ticks;
  return Origin + int(std::lround(Snapped * PixelsPerUnit()));
}

void TkvRulerPanel::MarkerMoved(TObject* Sender) {
  auto* Icon = dynamic_cast<TkvTrackIcon*>(Sender);
  if (!FRichEdit || !Icon) return;
  if (Icon != LeftIndentIcon && Icon != RightIndentIcon && Icon != FirstLineIcon) return;
  const auto Candidate = [this](const TkvTrackIcon* Marker) {
    return Marker->Bounded(SnappedCentre(Marker) - HalfWidth(Marker));
  };
  const int L = Candidate(LeftIndentIcon);
  const int R = Candidate(RightIndentIcon);
  const int F = Candidate(FirstLineIcon);
  // The right indent's marker stands at the lines' end: right of the others, or left of them
  // in a right-to-left paragraph.
  const bool Mirrored = RightToLeftParagraph();
  if (Icon == LeftIndentIcon)
    Icon->SetLeft(Icon->Bounded(Mirrored ? std::max(L, R + MarkerGap) : std::min(L, R - MarkerGap)));
  else if (Icon == FirstLineIcon)
    Icon->SetLeft(Icon->Bounded(Mirrored ? std::max(F, R + MarkerGap) : std::min(F, R - MarkerGap)));
  else if (Mirrored)
    Icon->SetLeft(Icon->Bounded(std::min(R, std::min(L, F) - MarkerGap)));
  else
    Icon->SetLeft(Icon->Bounded(std::max(R, std::max(L, F) + MarkerGap)));

  const int Origin = RulerRect().left, End = RightEdge();
  // How far a marker stands in from the lines' start or from their end. An edit narrower than
  // the ruler would give a negative indent, which pushes text past the edge: it stops at 0.
  const auto FromStart = [&](const TkvTrackIcon* Marker) {
    const int Centre = Marker->Left() + HalfWidth(Marker);
    return ScreenPixelsToTwips(std::max(Mirrored ? End - Centre : Centre - Origin, 0));
  };
  const auto FromEnd = [&](const TkvTrackIcon* Marker) {
    const int Centre = Marker->Left() + HalfWidth(Marker);
    return ScreenPixelsToTwips(std::max(Mirrored ? Centre - Origin : End - Centre, 0));
  };
  if (Icon == RightIndentIcon) {
    FRichEdit->SetParagraphFormat(8, "", 0, 0, 0, 0, nullptr, 0, 0, FromEnd(Icon), 0, false);
  } else {
    const int32_t Left = FromStart(LeftIndentIcon);
    const int32_t FirstLine = FromStart(FirstLineIcon);
    // The window wants the first line's indent and the other lines' offset from it.
    FRichEdit->SetParagraphFormat(4 | 16, "", 0, 0, 0, 0, nullptr, 0, FirstLine, 0, Left - FirstLine, false);
  }
}

void TkvRulerPanel::Paint() {
  TPanel::Paint();
  TCanvas* Paper = Canvas();
  const RECT Scale = RulerRect();
  Paper->Brush()->SetStyle(bsSolid);
  Paper->Brush()->SetColor(clWhite);
  Paper->FillRect(Scale);

  // A sunken edge around the white scale.
  const auto Line = [Paper](TColor Color, std::initializer_list<POINT> Points) {
    Paper->Pen()->SetColor(Color);
    Paper->Polyline(Points);
  };
  const int L = Scale.left, T = Scale.top, R = Scale.right, B = Scale.bottom;
  Line(clBtnShadow, {{L - 1, B}, {L - 1, T}, {R + 1, T}});
  Line(clBlack, {{L, B}, {L, T + 1}, {R + 1, T + 1}});
  Line(clBtnFace, {{L - 1, B}, {R + 1, B}, {R + 1, T}});
  Line(clBtnHighlight, {{L - 1, B + 1}, {R + 2, B + 1}, {R + 2, T}});

  const double PerUnit = PixelsPerUnit();
  const int Ticks = TicksPerUnit();
  const double Units = Extent();
  Paper->Font()->Assign(Font());
  Paper->Brush()->SetStyle(bsClear);
  Paper->Pen()->SetColor(clBlack);
  for (int Unit = 0; Unit <= int(Units) + 1 && Unit < Units; ++Unit) {
    if (Unit > 0) {
      const std::string Number = std::to_string(Unit);
      Paper->TextOut(int(Unit * PerUnit + L - Paper->TextWidth(Number) / 2.0), T + 3, Number);
    }
    for (int Tick = 1; Tick < Ticks; ++Tick) {
      const double At = Unit + double(Tick) / Ticks;
      if (At >= Units) break;
      const int X = int(At * PerUnit) + L;
      const bool Middle = Tick == Ticks / 2;
      Paper->MoveTo(X, Middle ? T + 7 : T + 8);
      Paper->LineTo(X, Middle ? B - 5 : B - 7);
    }
  }
}
