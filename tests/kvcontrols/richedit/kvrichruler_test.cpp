// The rich edit's ruler: its scale in both units, the three markers dragged with the mouse
// (snapping, bounds, the gap before the right marker, a click that is no drag), the indents the
// drags set, and the markers following the caret's paragraph.
#include "kvcontrols/grid/kvrichruler.h"

#include <gtest/gtest.h>

#include "kvcontrols/grid/kvrichedit.h"
#include "kvcontrols/grid/kvtrackicon.h"
#include "platform/gdi/shapes.h"
#include "platform/user/input.h"
#include "platform/user/paint.h"
#include "tests/kvcontrols/richedit/kvrichtest.h"
#include "tests/platform/forms/widgets/widgettest.h"

namespace KvRichTest {
namespace {

class KvRichRuler : public TKvRichTest {
 protected:
  void SetUp() override {
    TKvRichTest::SetUp();
    // As wide as the edit, so the scale's right end is the text's right edge.
    Ruler = new TkvRulerPanel(Form);
    Ruler->SetParent(Form);
    Ruler->SetBounds(Edit->Left(), Edit->Top() + Edit->Height() + 4, Edit->Width(), 25);
    Edit->SetText("one\rtwo\rthree");
    Ruler->SetRichEdit(Edit);
    Pump();
  }
  // The marker's centre on the scale, in pixels from its start.
  int Position(const TkvTrackIcon* Icon) {
    return Icon->Left() + Icon->Width() / 2 - Ruler->RulerRect().left;
  }
  // Presses on the marker's middle, moves by Dx in two steps and releases, as a user would.
  void Drag(TkvTrackIcon* Icon, int Dx) {
    POINT At =
        Ruler->ClientToScreen(POINT{Icon->Left() + Icon->Width() / 2, Icon->Top() + Icon->Height() / 2});
    InjectMouseMove(At.x, At.y);
    InjectMouseButton(VK_LBUTTON, true, At.x, At.y);
    if (Dx != 0) {
      InjectMouseMove(At.x + Dx / 2, At.y + 1);
      InjectMouseMove(At.x + Dx, At.y + 2);
    }
    InjectMouseButton(VK_LBUTTON, false, At.x + Dx, Dx != 0 ? At.y + 2 : At.y);
    Pump();
    FClock->Advance(1000);
  }
  PARAFORMAT2 Format() {
    PARAFORMAT2 Result{};
    Edit->GetParagraphFormat(Result);
    return Result;
  }
  void SetIndents(int Start, int Offset, int Right) {
    Edit->SetParagraphFormat(4 | 8 | 16, "", 0, 0, 0, 0, nullptr, 0, Start, Right, Offset, false);
    Ruler->UpdateMarkers();
  }

  TkvRulerPanel* Ruler = nullptr;
};

TEST_F(KvRichRuler, ScaleHasEighthsOfAnInchOrQuartersOfACentimetre) {
  struct TCase {
    TkvMeasurementUnits Units;
    int Ticks;  // ticks within one unit
  } Cases[] = {{muInches, 7}, {muCentimeters, 3}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(int(Case.Units));
    Edit->SetMeasurementUnits(Case.Units);
    Ruler->Invalidate();
    Pump();
    EXPECT_EQ(Ruler->TicksPerUnit(), Case.Ticks + 1);
    const double PerUnit = Case.Units == muInches ? 96.0 : 96.0 / 2.537;
    EXPECT_DOUBLE_EQ(Ruler->PixelsPerUnit(), PerUnit);
    // Across the first unit (short of the number at its end): every tick crosses the upper row,
    // only the middle one, longer, reaches the lower row.
    const RECT Scale = Ruler->RulerRect();
    HDC DC = GetDC(Ruler->Handle());
    const auto Black = [&](int Y) {
      int Count = 0;
      for (int X = Scale.left + 1; X < Scale.left + int(PerUnit) - 4; ++X) Count += GetPixel(DC, X, Y) == 0;
      return Count;
    };
    EXPECT_EQ(Black(Scale.top + 9), Case.Ticks);
    EXPECT_EQ(Black(Scale.bottom - 6), 1);
    ReleaseDC(Ruler->Handle(), DC);
  }
}

TEST_F(KvRichRuler, DraggedMarkersSnapAndSetTheIndents) {
  // 96 pixels per inch: a tick every 12 pixels, 180 twips; a centimetre's quarter is 9.46 pixels.
  struct TCase {
    const char* Name;
    TkvMeasurementUnits Units;
    int Marker;  // 0 left, 1 first line, 2 right
    int Dx;
    int Start, Offset, Right;  // twips afterwards
  } Cases[] = {
      // The other lines move in; the first line stays: a hanging indent.
      {"left in", muInches, 0, 40, 0, 540, 0},
      {"first line in", muInches, 1, 30, 360, -360, 0},
      // 50 pixels in from the right end, back to the tick before: 56 pixels.
      {"right in", muInches, 2, -50, 0, 0, 840},
      // Past the start of the scale: held at its bound, no indent.
      {"left out", muInches, 0, -8, 0, 0, 0},
      // Onto the right marker: held 48 pixels before it (it stands on the tick at 300).
      {"left onto right", muInches, 0, 300, 0, 3780, 0},
      {"first line onto right", muInches, 1, 300, 3780, -3780, 0},
      // 50 pixels: 1.32 cm, back to 1.25 cm, 47 pixels.
      {"left in, centimetres", muCentimeters, 0, 50, 0, 705, 0},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Edit->SetMeasurementUnits(Case.Units);
    Select(0, 0);
    SetIndents(0, 0, 0);
    TkvTrackIcon* Icons[] = {Ruler->LeftIndentIcon, Ruler->FirstLineIcon, Ruler->RightIndentIcon};
    Drag(Icons[Case.Marker], Case.Dx);
    const PARAFORMAT2 After = Format();
    EXPECT_EQ(After.dxStartIndent, Case.Start);
    EXPECT_EQ(After.dxOffset, Case.Offset);
    EXPECT_EQ(After.dxRightIndent, Case.Right);
    // Where the marker was dropped is where the paragraph puts it back.
    const int Dropped = Icons[Case.Marker]->Left();
    Select(5, 0);
    Ruler->UpdateMarkers();
    Select(0, 0);
    Ruler->UpdateMarkers();
    EXPECT_EQ(Icons[Case.Marker]->Left(), Dropped);
  }
}

TEST_F(KvRichRuler, MarkersStayWithinTheScaleWhileDragged) {
  // Input injected ahead reaches only the window under the pointer, so the drags stay on the
  // form; the scale ends well inside it.
  struct TCase {
    TkvTrackIcon* Icon;
    int Dx;
    bool ToMax;
  } Cases[] = {{Ruler->RightIndentIcon, 60, true}, {Ruler->LeftIndentIcon, -8, false}};
  for (const TCase& Case : Cases) {
    TkvTrackIcon* Icon = Case.Icon;
    int Seen = -1;
    Icon->OnEndDrag = TNotifyEvent(Ruler, [&](TObject*) { Seen = Icon->Left(); });
    Drag(Icon, Case.Dx);
    EXPECT_EQ(Seen, Case.ToMax ? Icon->MaxValue() : Icon->MinValue());
    EXPECT_EQ(GetCapture(), nullptr);
  }
}

TEST_F(KvRichRuler, AClickWithoutMovementChangesNothing) {
  // Indents off the ticks: a drop would snap them.
  SetIndents(100, 50, 70);
  for (TkvTrackIcon* Icon : {Ruler->LeftIndentIcon, Ruler->FirstLineIcon, Ruler->RightIndentIcon}) {
    const int Before = Icon->Left();
    Drag(Icon, 0);
    EXPECT_EQ(Icon->Left(), Before);
  }
  const PARAFORMAT2 After = Format();
  EXPECT_EQ(After.dxStartIndent, 100);
  EXPECT_EQ(After.dxOffset, 50);
  EXPECT_EQ(After.dxRightIndent, 70);
}

TEST_F(KvRichRuler, MarkersFollowTheCaretsParagraph) {
  LoadRtf("{\\rtf1 {\\fonttbl{\\f0 Arial;}}\\f0 plain\\par\\fi-360\\li720\\ri1440 hanging\\par}");
  Select(8, 0);
  Ruler->UpdateMarkers();
  // The first line hangs left of the others.
  EXPECT_EQ(Position(Ruler->FirstLineIcon), 24);
  EXPECT_EQ(Position(Ruler->LeftIndentIcon), 48);
  EXPECT_LT(Ruler->FirstLineIcon->Left(), Ruler->LeftIndentIcon->Left());
  EXPECT_EQ(Ruler->RulerRect().right - (Ruler->RightIndentIcon->Left() + Ruler->RightIndentIcon->Width() / 2),
            96);
  Select(1, 0);
  Ruler->UpdateMarkers();
  EXPECT_EQ(Position(Ruler->FirstLineIcon), 0);
  EXPECT_EQ(Position(Ruler->LeftIndentIcon), 0);
  EXPECT_EQ(Ruler->RightIndentIcon->Left() + Ruler->RightIndentIcon->Width() / 2, Ruler->RulerRect().right);
}

// A right-to-left paragraph's lines start at the right edge, so its indents count from there; the
// ruler measured them from the left as in any other paragraph: the markers stood on the wrong
// side, and a first-line marker dragged to 2 inches moved the text's right end 2 inches in. The
// markers are mirrored for such a paragraph: start indents from the right edge, the right indent
// (the lines' end) from the left.
TEST_F(KvRichRuler, ARightToLeftParagraphIsMeasuredFromItsRightEdge) {
  LoadRtf("{\\rtf1 {\\fonttbl{\\f0 Arial;}}\\f0 plain\\par\\rtlpar\\fi-360\\li720\\ri1440 hanging\\par one}");
  const int End = Ruler->RulerRect().right;  // the text's right edge: the ruler is as wide as the edit
  const auto FromEnd = [&](const TkvTrackIcon* Icon) { return End - (Icon->Left() + Icon->Width() / 2); };
  Select(8, 0);
  Ruler->UpdateMarkers();
  // Markers on the wrong side would be dragged off the form below: stop here then.
  ASSERT_EQ(FromEnd(Ruler->FirstLineIcon), 24);
  ASSERT_EQ(FromEnd(Ruler->LeftIndentIcon), 48);
  EXPECT_GT(Ruler->FirstLineIcon->Left(), Ruler->LeftIndentIcon->Left()) << "the first line hangs right";
  EXPECT_EQ(Position(Ruler->RightIndentIcon), 96);

  // The scale's ticks lie every 12 pixels from its left end; its right end (314) is 8 pixels
  // past the last one, so a marker snapped onto a tick stands 8 pixels more in from it.
  struct TCase {
    const char* Name;
    int Marker;  // 0 left, 1 first line, 2 right
    int Dx;
    int Start, Offset, Right;  // twips afterwards
  } Cases[] = {
      {"first line in", 1, -30, 480, -480, 0},
      {"left in", 0, -40, 0, 660, 0},
      {"right in", 2, 50, 0, 0, 720},
      // Onto the others: held 48 pixels left of the tick they stand at (306).
      {"right onto the others", 2, 300, 0, 0, 3780},
      {"left onto right", 0, -300, 0, 3900, 0},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Select(14, 0);
    SetIndents(0, 0, 0);
    TkvTrackIcon* Icons[] = {Ruler->LeftIndentIcon, Ruler->FirstLineIcon, Ruler->RightIndentIcon};
    Drag(Icons[Case.Marker], Case.Dx);
    const PARAFORMAT2 After = Format();
    EXPECT_TRUE(After.wEffects & PFE_RTLPARA);
    EXPECT_EQ(After.dxStartIndent, Case.Start);
    EXPECT_EQ(After.dxOffset, Case.Offset);
    EXPECT_EQ(After.dxRightIndent, Case.Right);
    const int Dropped = Icons[Case.Marker]->Left();
    Select(1, 0);
    Ruler->UpdateMarkers();
    EXPECT_EQ(Position(Ruler->FirstLineIcon), 0) << "a left-to-right paragraph as before";
    Select(14, 0);
    Ruler->UpdateMarkers();
    EXPECT_EQ(Icons[Case.Marker]->Left(), Dropped);
  }
}

TEST_F(KvRichRuler, ForgetsAnEditThatGoes) {
  Ruler->SetRichEdit(nullptr);
  auto* Other = new TkvDBRichEdit(Form);
  Other->SetParent(Form);
  Ruler->SetRichEdit(Other);
  Other->Free();
  EXPECT_EQ(Ruler->RichEdit(), nullptr);
  // Dragging without an edit moves the marker and sets nothing.
  Drag(Ruler->LeftIndentIcon, 30);
  EXPECT_EQ(Format().dxOffset, 0);
}

TEST_F(KvRichRuler, Looks) {
  Edit->SetMeasurementUnits(muCentimeters);
  SetIndents(360, 360, 720);
  Ruler->Invalidate();
  Pump();
  EXPECT_FALSE(FormsTest::SaveWindowPng(Ruler, "kvrich_ruler_cm").empty());
  Edit->SetMeasurementUnits(muInches);
  Ruler->Invalidate();
  Pump();
  EXPECT_FALSE(FormsTest::SaveWindowPng(Ruler, "kvrich_ruler_in").empty());
}

}  // namespace
}  // namespace KvRichTest
