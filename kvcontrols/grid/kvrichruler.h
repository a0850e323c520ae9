#pragma once
// TkvRulerPanel: the ruler above a rich edit's text. It draws a scale in the edit's measurement
// units (inches in eighths, centimetres in quarters) and carries three markers for the current
// paragraph: the left indent and the right indent at the bottom, the first line's indent at the
// top. Dragging a marker snaps it to the scale and sets the paragraph's indents; UpdateMarkers
// places the markers for the paragraph the caret is in (the host calls it when the selection
// moves).
//
// The scale starts at RulerRect's left edge, which stands for the left edge of the text; the
// text's right edge lies as far from it as the edit is wide less 12 pixels (the edit's own
// margins), or, while the edit lays its text out as printed, as the printed line is long. A marker is centred
// on the position it stands for, and the markers keep 48 pixels between the right indent and the others, so
// no paragraph ends up narrower than that. A right-to-left paragraph's lines start at the right edge: its
// left-indent and first-line markers are measured from there and its right-indent marker from the left edge.
//
// The host sets RichEdit once the edit exists; the ruler then takes its height from the edit's
// screen resolution. Without an edit the ruler shows an inch scale and dragging changes nothing.

#include "platform/forms/widgets/panel.h"

class TkvCustomRichEdit;
class TkvTrackIcon;

class TkvRulerPanel : public TPanel {
  KORCAM_CLASS(TkvRulerPanel, TPanel)

 public:
  explicit TkvRulerPanel(TComponent* AOwner);
  ~TkvRulerPanel() override;

  // The markers (owned by the ruler and placed on it).
  TkvTrackIcon* LeftIndentIcon = nullptr;
  TkvTrackIcon* RightIndentIcon = nullptr;
  TkvTrackIcon* FirstLineIcon = nullptr;

  TkvCustomRichEdit* RichEdit() const { return FRichEdit; }
  // Attaches the edit whose paragraphs the ruler shows and sets; the markers follow its
  // selection's paragraph at once.
  void SetRichEdit(TkvCustomRichEdit* Value);

  // The scale's area: 6 pixels in from the sides, 4 from the top and the bottom.
  RECT RulerRect() const;
  // Screen pixels of the scale per inch or centimetre, and the ticks that divide one unit.
  double PixelsPerUnit() const;
  int TicksPerUnit() const;
  // How many units the scale shows.
  double Extent() const;

  int32_t ScreenPixelsToTwips(int Pixels) const;
  int TwipsToPixels(int32_t Twips) const;

  // Under Edit's print layout: the ruler as wide as the printed text (plus the edit's margins),
  // the markers bounded by it.
  void SizeToPage(TkvCustomRichEdit* Edit);
  // Places the markers for the indents of the selection's paragraph.
  void UpdateMarkers();
  // The OnEndDrag handler of the three markers: snaps the dragged one and applies its indent.
  void MarkerMoved(TObject* Sender);

  void Notification(TComponent* AComponent, TOperation Operation) override;

 protected:
  void Paint() override;
  void Resize() override;

 private:
  // The markers' bounds and rows for the present size.
  void PlaceMarkers();
  // The pixel a marker's centre snaps to: the tick at or before it, on the scale.
  int SnappedCentre(const TkvTrackIcon* Icon) const;
  // Where the text's right edge lies on the ruler.
  int RightEdge() const;
  // Whether the selection's paragraph runs right to left (its indents mirrored on the ruler).
  bool RightToLeftParagraph() const;
  int PixelsPerInch() const;

  TkvCustomRichEdit* FRichEdit = nullptr;
};
