// A form of labels in every caption style, rendered and saved as PNG to be looked at: every
// style, the shadow, both extrusions, six angles, the disabled look and a justified paragraph.

#include <gtest/gtest.h>

#include "tests/vcontrols/text/vctexttest.h"
#include "vcontrols/text/vclabel.h"

using namespace VcTest;

namespace {

// Fixture for the gallery, whose labels all share one font size and colour so that only their text
// options differ.
class TextGalleryTest : public TVcFormTest {
 protected:
  // Creates a label owned and parented by the form at (X, Y) with a navy font of height -16. The
  // caller sets any style after this.
  TvcLabel* AddLabel(const char* Caption, int X, int Y) {
    auto* Label = new TvcLabel(Form);
    Label->SetParent(Form);
    Label->SetLeft(X);
    Label->SetTop(Y);
    Label->Font()->SetHeight(-16);
    Label->Font()->SetColor(clNavy);
    Label->SetCaption(Caption);
    return Label;
  }
};

TEST_F(TextGalleryTest, EveryStyle) {
  // Grows the fixture's 240x160 form so that every label, the turned ones and the paragraph fit in
  // its client area.
  Form->SetBounds(0, 0, 520, 360);
  AddLabel("Plain", 10, 10);
  AddLabel("Lowered", 10, 40)->TextOptions()->SetStyle(vclsLowered);
  AddLabel("Raised", 10, 70)->TextOptions()->SetStyle(vclsRaised);
  TvcLabel* Outline = AddLabel("Outline", 10, 100);
  Outline->TextOptions()->SetStyle(vclsOutline);
  Outline->Font()->SetColor(clYellow);
  TvcLabel* Shadow = AddLabel("Shadow", 10, 130);
  Shadow->TextOptions()->Shadow()->SetEnabled(true);
  Shadow->TextOptions()->Shadow()->SetXOffset(3);
  Shadow->TextOptions()->Shadow()->SetYOffset(3);
  TvcLabel* Extrude = AddLabel("Extrude", 10, 170);
  Extrude->TextOptions()->ExtrudeEffects()->SetEnabled(true);
  Extrude->TextOptions()->ExtrudeEffects()->SetNearColor(clWhite);
  Extrude->Font()->SetColor(clRed);
  TvcLabel* Striated = AddLabel("Striated", 10, 210);
  Striated->TextOptions()->ExtrudeEffects()->SetEnabled(true);
  Striated->TextOptions()->ExtrudeEffects()->SetStriated(true);
  Striated->TextOptions()->ExtrudeEffects()->SetNearColor(clWhite);
  Striated->TextOptions()->ExtrudeEffects()->SetOrientation(vcTopLeft);
  // The ampersand marks an accelerator character, so the disabled look is drawn together with an
  // underlined letter.
  AddLabel("&Disabled", 10, 260)->SetEnabled(false);
  // One rotated label for each entry: its angle in degrees and its top-left corner. There are six
  // entries.
  const struct {
    int Angle, X, Y;
  } Turns[] = {{90, 170, 10}, {45, 210, 10}, {180, 330, 10}, {270, 440, 10}, {30, 330, 80}, {315, 200, 110}};
  for (const auto& Turn : Turns) {
    TvcLabel* Turned = AddLabel("Turned", Turn.X, Turn.Y);
    Turned->TextOptions()->SetRotation(Turn.Angle);
    // Silver backs the turned labels so their rotated bounds show in the dump, and the final check
    // matches on this colour.
    Turned->SetColor(clSilver);
  }
  TvcLabel* Justified = AddLabel("The quick brown fox jumps over the lazy dog and runs far away.", 200, 200);
  // Turns auto-size off so that the fixed 150x120 box holds and word wrap has a width of 150 to
  // break at.
  Justified->SetAutoSize(false);
  Justified->SetBounds(200, 200, 150, 120);
  Justified->TextOptions()->SetWordWrap(true);
  Justified->TextOptions()->SetOptions(TvcTextOptions{toShowAccel, toFullJustify});
  Justified->SetColor(clSilver);
  Form->Show();
  // Processes pending messages so that every label has painted before the form is read back.
  Pump();
  // Each pixel becomes a 2x2 block in the PNG.
  SaveFormPng(Form, "text_gallery", 2);
  // Every label shows ink of its caption inside its own bounds (sized to it).
  for (int Index = 0; Index < Form->ControlCount(); ++Index) {
    // The form holds only the labels added above, so every control must cast to a label.
    auto* Label = dynamic_cast<TvcLabel*>(Form->Controls(Index));
    ASSERT_NE(Label, nullptr);
    SCOPED_TRACE(Label->Caption());
    // Silver labels are compared with 0xC0C0C0, which is clSilver. All the others are compared
    // with the white of the form.
    const uint32_t Background = Label->Color() == clSilver ? 0xC0C0C0u : 0xFFFFFFu;
    // BoundsRect is in the form's client coordinates, which is what CountFormPixels takes. More
    // than 20 pixels that differ from the background count as ink.
    EXPECT_GT(CountFormPixels(Form, Label->BoundsRect(), [&](uint32_t C) { return C != Background; }).Count,
              20);
  }
}

}  // namespace
