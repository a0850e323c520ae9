// The edit frame and button effects, and the library's drawing routines (buttons, dotted lines,
// aligned cell text), checked on small bitmaps.

#include "kvcontrols/editors/common/kvframe.h"

#include <gtest/gtest.h>

#include <vector>

#include "kvcontrols/editors/combos/kvcombo.h"
#include "kvcontrols/editors/common/kvdrawing.h"
#include "kvcontrols/editors/edits/kvedit.h"
#include "kvcontrols/editors/edits/kvspinedit.h"
#include "platform/forms/widgets/buttons.h"
#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/rtl/scopeexit.h"
#include "tests/kvcontrols/edits/kvedittest.h"
#include "tests/platform/forms/forms_fixture.h"

namespace FormsTest {
namespace {

using TBorders = TkvEditFrameEnabledSet;
// The four border flags together, which is also a new frame's FocusBorders.
const TBorders AllSides{efLeftBorder, efTopBorder, efRightBorder, efBottomBorder};

TEST(KvEditFrame, MarginsAndTextOffsetsTable) {
  struct TCase {
    const char* Name;
    TkvEditFocusStyle Style;
    TBorders Borders;
    // Only left, top and right are compared. With the box style, for example, the right side moves
    // in by 1 and the other two by 2.
    RECT Expected;  // from (0, 0, 100, 20)
    int TextLeft, TextTop;
  };
  // The rows show that the text offsets need not equal the edit rect's insets: with the bump style
  // and only the bottom border, the rect's top is 3 but the text top is 2.
  const TCase Cases[] = {
      {"box, all sides", efsFrameBox, AllSides, {2, 2, 99, 20}, 2, 2},
      {"single, all sides", efsFrameSingle, AllSides, {2, 2, 100, 20}, 2, 2},
      {"sunken, all sides", efsFrameSunken, AllSides, {3, 3, 98, 20}, 3, 3},
      {"raised, all sides", efsFrameRaised, AllSides, {2, 3, 98, 20}, 3, 3},
      {"etched without left", efsFrameEtched, TBorders{efTopBorder}, {1, 3, 98, 20}, 1, 3},
      {"bump, bottom only", efsFrameBump, TBorders{efBottomBorder}, {1, 3, 98, 20}, 1, 2},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TkvEditFrame Frame;
    Frame.SetFocusStyle(Case.Style);
    Frame.SetFocusBorders(Case.Borders);
    RECT Rect{0, 0, 100, 20};
    Frame.GetEditRect(Rect);
    EXPECT_EQ(Rect.left, Case.Expected.left);
    EXPECT_EQ(Rect.top, Case.Expected.top);
    EXPECT_EQ(Rect.right, Case.Expected.right);
    int Left = 0, Top = 0;
    Frame.GetTextOffsets(Left, Top, true);
    EXPECT_EQ(Left, Case.TextLeft);
    EXPECT_EQ(Top, Case.TextTop);
  }
}

TEST(KvEditFrame, DefaultsAndCopy) {
  TkvEditFrame Frame;
  // A new frame is disabled, has all four borders when focused and only the bottom one when not,
  // and has no unfocused colour.
  EXPECT_FALSE(Frame.Enabled());
  EXPECT_EQ(Frame.FocusBorders(), AllSides);
  EXPECT_EQ(Frame.NonFocusBorders(), TBorders{efBottomBorder});
  EXPECT_EQ(Frame.NonFocusColor(), clNone);
  // A disabled frame copies only Enabled and Transparent; an enabled one takes the rest too.
  TkvEditFrame Source;
  Source.SetNonFocusStyle(efsFrameBump);
  Source.SetNonFocusTextOffsetX(4);
  // Source is still disabled, so Frame keeps its own NonFocusStyle, which is efsFrameBox for a new
  // frame.
  Frame.Assign(&Source);
  EXPECT_EQ(Frame.NonFocusStyle(), efsFrameBox);
  Source.SetEnabled(true);
  Frame.Assign(&Source);
  EXPECT_EQ(Frame.NonFocusStyle(), efsFrameBump);
  EXPECT_EQ(Frame.NonFocusTextOffsetX(), 4);
  // Other frames copy the members by name, in declaration order; the erase flag follows
  // Transparent.
  const TClassInfo& Class = TkvEditFrame::StaticClass();
  const auto Properties = Class.PropertyList();
  std::vector<std::string> Names;
  for (const TPropertyInfo* Info : Properties) Names.push_back(Info->Name);
  // The size is checked before indexing, so a shorter list fails here and does not read out of
  // range.
  ASSERT_GE(Names.size(), 4u);
  EXPECT_EQ(Names[0], "FocusStyle");
  EXPECT_EQ(Names[2], "Transparent");
  EXPECT_EQ(Names[3], "CreateTransparent");
}

TEST(KvEditFrame, UnfocusedTextColourTable) {
  struct TCase {
    const char* Name;
    bool Enabled;
    TColor TransparentColor, FontColor;
    bool Transparent;
    TColor Expected;
  };
  // From the rows: the transparent colour is used whenever Transparent is true and the colour is
  // set, whether or not the frame is enabled. The font colour is used only on an enabled frame. In
  // every other case the colour passed in is returned.
  const TCase Cases[] = {
      {"nothing set keeps the colour", true, clNone, clNone, true, clBlue},
      {"showing through takes the transparent colour", false, clRed, clGreen, true, clRed},
      {"the transparent colour wins over the font colour", true, clRed, clGreen, true, clRed},
      {"opaque takes the font colour", true, clRed, clGreen, false, clGreen},
      {"the font colour needs an enabled frame", false, clRed, clGreen, false, clBlue},
      {"unset transparent colour falls back to the font colour", true, clNone, clGreen, true, clGreen},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TkvEditFrame Frame;
    Frame.SetEnabled(Case.Enabled);
    Frame.SetNonFocusTransparentFontColor(Case.TransparentColor);
    Frame.SetNonFocusFontColor(Case.FontColor);
    // clBlue is the fallback colour, which each row's Expected is compared against.
    EXPECT_EQ(Frame.NonFocusTextColor(clBlue, Case.Transparent), Case.Expected);
  }
}

TEST(KvEditFrame, UnfocusedBottomBorderIsOneMonoLine) {
  // The edit is borderless and not auto-sized, so it is exactly as large as the 30 by 12 bitmap
  // and the frame lines land on its edge rows.
  auto Bitmap = MakeBitmap(30, 12, pf24bit, clWhite);
  TkvDBEdit Edit(nullptr);
  Edit.SetAutoSize(false);
  Edit.SetBorderStyle(bsNone);
  Edit.SetBounds(0, 0, 30, 12);
  TkvEditFrame* Frame = Edit.Frame();
  kvPaintEditFrame(&Edit, Frame, Bitmap->Canvas(), false);
  // BF_MONO: the outer border in the window-frame colour, the inner one in the window colour.
  EXPECT_EQ(PixelOf(*Bitmap, 15, 11), TColor(ColorToRGB(clWindowFrame)));
  EXPECT_EQ(PixelOf(*Bitmap, 15, 10), TColor(ColorToRGB(clWindow)));
  // Unfocused, the frame draws only the bottom border, so the left column and the top row stay
  // white.
  EXPECT_EQ(PixelOf(*Bitmap, 0, 5), clWhite);
  EXPECT_EQ(PixelOf(*Bitmap, 15, 0), clWhite);
  // Focused: all four sides.
  kvPaintEditFrame(&Edit, Frame, Bitmap->Canvas(), true);
  // This paints over the same bitmap, now with the focused borders (all four sides), so the left
  // column takes the frame colour.
  EXPECT_EQ(PixelOf(*Bitmap, 0, 5), TColor(ColorToRGB(clWindowFrame)));
}

class KvFrameControlTest : public TKvEditTest {};

TEST_F(KvFrameControlTest, EnablingTheFrameRemovesTheBorderAndSizesTheEdit) {
  auto* Edit = new TkvDBEdit(Form);
  Edit->SetParent(Form);
  Edit->SetBounds(10, 10, 100, 40);
  Form->Show();
  Pump();
  // The edit starts with a single border; enabling the frame switches it to bsNone.
  EXPECT_EQ(Edit->BorderStyle(), bsSingle);
  // The expected height adds this adjust of 3 and 6 to the font's text height, so a 16-pixel font
  // gives 25.
  Edit->Frame()->SetAutoSizeHeightAdjust(3);
  Edit->Frame()->SetEnabled(true);
  EXPECT_EQ(Edit->BorderStyle(), bsNone);
  // The edit's font is selected into a screen DC to read its text height, and the old object is
  // put back before the DC is released.
  HDC DC = GetDC(nullptr);
  HGDIOBJ Old = SelectObject(DC, Edit->Font()->Handle());
  TEXTMETRICA Metrics{};
  GetTextMetricsA(DC, &Metrics);
  SelectObject(DC, Old);
  ReleaseDC(nullptr, DC);
  EXPECT_EQ(Edit->Height(), 6 + 3 + Metrics.tmHeight);
}

// A transparent framed edit has its form paint beneath the controls, so a repaint of the form
// paints over the buttons inside other editors too: they are drawn again, not left blank.
TEST_F(KvFrameControlTest, ButtonsOfOtherEditorsSurviveAFormUnderATransparentEdit) {
  // A teal form makes areas the buttons do not paint differ from the buttons' own pixels.
  Form->SetColor(clTeal);
  auto* Spin = new TkvDBSpinEdit(Form);
  Spin->SetParent(Form);
  Spin->SetBounds(10, 50, 100, 24);
  auto* Dialog = new TkvDBComboDlg(Form);
  Dialog->SetParent(Form);
  Dialog->SetBounds(10, 80, 100, 24);
  Form->Show();
  Pump();
  // Reads each pixel of a button from the form's client area. The button's origin is mapped into
  // form coordinates through screen coordinates.
  const auto Pixels = [this](TWinControl* Button) {
    std::vector<TColor> Seen;
    const POINT Origin = Form->ScreenToClient(Button->ClientToScreen(POINT{0, 0}));
    for (int Y = 0; Y < Button->Height(); ++Y)
      for (int X = 0; X < Button->Width(); ++X) Seen.push_back(PixelAt(Form, Origin.x + X, Origin.y + Y));
    return Seen;
  };
  TWinControl* SpinButton = Spin->SpinButton();
  TWinControl* DialogButton = Dialog->ButtonHost();
  // These snapshots are taken before the transparent edit exists, so they show how the buttons
  // look when drawn normally.
  const std::vector<TColor> SpinBefore = Pixels(SpinButton), DialogBefore = Pixels(DialogButton);
  auto* Clear = new TkvDBEdit(Form);
  Clear->Frame()->SetEnabled(true);
  Clear->Frame()->SetTransparent(true);
  Clear->SetParent(Form);
  Clear->SetBounds(10, 10, 100, 24);
  Pump();
  // Without WS_CLIPCHILDREN the form's own painting also covers the child areas. That is the
  // condition this test depends on.
  ASSERT_FALSE(GetWindowLongA(Form->Handle(), GWL_STYLE) & WS_CLIPCHILDREN);
  Form->Invalidate();
  Pump();
  EXPECT_TRUE(Pixels(SpinButton) == SpinBefore) << "the spin edit's button";
  EXPECT_TRUE(Pixels(DialogButton) == DialogBefore) << "the dialog combo's button";
  // Written out at scale 2 so the result can be looked at.
  SaveClientPng(Form, "kvframe_transparent_buttons", 2);
}

TEST_F(KvFrameControlTest, ButtonEffectsSetTheButtonsLook) {
  auto* Button = new TSpeedButton(Form);
  Button->SetTransparent(false);
  // The effects act on the speed button passed to them: each setter below changes the button's own
  // properties.
  TkvButtonEffects Effects(nullptr, Button);
  Effects.SetFlat(true);
  EXPECT_TRUE(Button->Flat());
  EXPECT_FALSE(Button->Transparent());  // Flat alone leaves it
  Effects.SetFlat(false);
  EXPECT_FALSE(Button->Flat());
  // Turning transparency on makes the button flat as well.
  Effects.SetTransparent(true);
  EXPECT_TRUE(Button->Flat());
  EXPECT_TRUE(Button->Transparent());
}

// ---- drawing routines ----------------------------------------------------------------------

TEST(KvDrawing, EllipsisDotsMoveWhenPressed) {
  // 16 x 16: squares of side 2 centred at x = 7, y = 7 (up) or 8, 8 (down), 4 pixels apart.
  for (bool Down : {false, true}) {
    SCOPED_TRACE(Down ? "down" : "up");
    auto Bitmap = MakeBitmap(16, 16, pf24bit, clWhite);
    kvDrawEllipsisButton(Bitmap->Canvas(), RECT{0, 0, 16, 16}, Down ? kvbsDown : kvbsUp, true, true, false,
                         {});
    // For example, when up, the dot at -4 puts black pixels at (3, 7) and (4, 8) and leaves (5, 7)
    // white as the gap before the next dot.
    const int Y = Down ? 8 : 7, X = Down ? 8 : 7;
    for (int Dot : {-4, 0, 4}) {
      EXPECT_EQ(PixelOf(*Bitmap, X + Dot, Y), clBlack);
      EXPECT_EQ(PixelOf(*Bitmap, X + Dot + 1, Y + 1), clBlack);
      EXPECT_EQ(PixelOf(*Bitmap, X + Dot + 2, Y), clWhite);
    }
    // The pixel just above the middle dot is white, so each dot is exactly two rows high.
    EXPECT_EQ(PixelOf(*Bitmap, X, Y - 1), clWhite);
    EXPECT_EQ(PixelOf(*Bitmap, 0, 0), clWhite);  // flat and not hot: no edge
  }
}

TEST(KvDrawing, DottedLinesSetEverySecondPixel) {
  auto Bitmap = MakeBitmap(12, 12, pf24bit, clWhite);
  // The dotted lines are drawn in the pen colour.
  Bitmap->Canvas()->Pen()->SetColor(clBlack);
  // The first line runs along row 1 from x 0 to 10, and the second along column 1 from y 3 to 9.
  DrawDottedLine(Bitmap->Canvas(), POINT{0, 1}, POINT{10, 1});
  DrawDottedLine(Bitmap->Canvas(), POINT{1, 3}, POINT{1, 9});
  // Both end points are drawn: x = 10 and y = 9 are black, while x = 11 and y = 10 stay white.
  // Counting starts at the start point, so every second pixel from there is set.
  for (int X = 0; X <= 11; ++X)
    EXPECT_EQ(PixelOf(*Bitmap, X, 1), X % 2 == 0 && X <= 10 ? clBlack : clWhite) << X;
  for (int Y = 3; Y <= 10; ++Y)
    EXPECT_EQ(PixelOf(*Bitmap, 1, Y), (Y - 3) % 2 == 0 && Y <= 9 ? clBlack : clWhite) << Y;
}

// Alignment 0, 1 and 2 mean left, right and centre. The text "A&b" contains an ampersand, so the
// prefix handling matters.
TEST(KvDrawing, AlignedTextFlagsTable) {
  struct TCase {
    const char* Name;
    int Alignment;
    uint32_t Options;
    int Height;
    UINT Expected;
  };
  // From the rows: word break is added only in the 60-pixel cell, not the 18-pixel one; ellipsis
  // replaces word break; vertical centring also adds single line; the prefix option removes
  // DT_NOPREFIX.
  const TCase Cases[] = {
      {"left", 0, 0, 18, DT_EXPANDTABS | DT_NOPREFIX},
      {"right", 1, 0, 18, DT_EXPANDTABS | DT_NOPREFIX | DT_RIGHT},
      {"centre", 2, 0, 18, DT_EXPANDTABS | DT_NOPREFIX | DT_CENTER},
      {"prefixes", 0, kvdtPrefix, 18, DT_EXPANDTABS},
      {"word break in a tall cell", 0, kvdtWordBreak, 60, DT_EXPANDTABS | DT_NOPREFIX | DT_WORDBREAK},
      {"no word break in a one-line cell", 0, kvdtWordBreak, 18, DT_EXPANDTABS | DT_NOPREFIX},
      {"ellipsis drops the word break", 0, kvdtWordBreak | kvdtEllipsis, 60,
       DT_EXPANDTABS | DT_NOPREFIX | DT_END_ELLIPSIS},
      {"centred vertically", 0, kvdtVCenter, 18, DT_EXPANDTABS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    auto Bitmap = MakeBitmap(80, Case.Height, pf24bit, clWhite);
    EXPECT_EQ(kvDrawAlignedText(Bitmap->Canvas(), RECT{0, 0, 80, Case.Height}, 2, 1, "A&b", Case.Alignment,
                                Case.Options),
              Case.Expected);
  }
}

// The brush is yellow, so any fill shows as yellow on the white bitmap.
TEST(KvDrawing, AlignedTextFillsUnlessAskedNotTo) {
  auto Bitmap = MakeBitmap(40, 18, pf24bit, clWhite);
  Bitmap->Canvas()->Brush()->SetColor(clYellow);
  kvDrawAlignedText(Bitmap->Canvas(), RECT{0, 0, 20, 18}, 2, 1, "", 0, kvdtNoFill);
  // With kvdtNoFill even empty text leaves the cell white.
  EXPECT_EQ(PixelOf(*Bitmap, 5, 5), clWhite);
  kvDrawAlignedText(Bitmap->Canvas(), RECT{0, 0, 20, 18}, 2, 1, "", 0, 0);
  EXPECT_EQ(PixelOf(*Bitmap, 5, 5), clYellow);
  // Without it the rect from x 0 to 20 is filled, while x = 25 lies outside that rect and stays
  // white.
  EXPECT_EQ(PixelOf(*Bitmap, 25, 5), clWhite);
}

// Whether any pixel of the bitmap has exactly that colour.
bool HasPixel(TBitmap& Bitmap, TColor Color) {
  // Stops at the first match; a bitmap with no pixels returns false.
  for (int Y = 0; Y < Bitmap.Height(); ++Y)
    for (int X = 0; X < Bitmap.Width(); ++X)
      if (PixelOf(Bitmap, X, Y) == Color) return true;
  return false;
}

TEST(KvDrawing, CaptionTextIsEmbossedOnlyWhenDisabled) {
  // Unsmoothed, so that every text pixel has one of the colours drawn.
  const bool Smoothing = GdiFontSmoothing();
  GdiSetFontSmoothing(false);
  const TScopeExit Restore([Smoothing] { GdiSetFontSmoothing(Smoothing); });
  // The system colours are converted to RGB because the bitmap holds RGB values, which these are
  // compared with.
  const TColor Gray = TColor(ColorToRGB(clGrayText));
  const TColor Light = TColor(ColorToRGB(clBtnHighlight));
  for (bool Enabled : {true, false}) {
    SCOPED_TRACE(Enabled ? "enabled" : "disabled");
    // A blue background differs from red, gray text and highlight, so each colour that is found
    // must come from the drawing.
    auto Bitmap = MakeBitmap(60, 40, pf24bit, clBlue);
    TCanvas* Canvas = Bitmap->Canvas();
    Canvas->Font()->SetSize(22);
    Canvas->Font()->SetStyle(TFontStyles{fsBold});
    HDC DC = Canvas->Handle();
    // A transparent background mode means only the glyph pixels change.
    SetBkMode(DC, TRANSPARENT);
    kvDrawCaptionText(DC, "HI", RECT{2, 2, 58, 38}, DT_NOPREFIX, clRed, Enabled);
    // Enabled text is drawn in red only. Disabled text has no red and shows both gray and
    // highlight pixels, which together give the embossed look.
    EXPECT_EQ(HasPixel(*Bitmap, clRed), Enabled);
    EXPECT_EQ(HasPixel(*Bitmap, Gray), !Enabled);
    EXPECT_EQ(HasPixel(*Bitmap, Light), !Enabled);
  }
}

TEST(KvDrawing, MeasuredTextWrapsWithinTheWidth) {
  TFont Font;
  const SIZE One = kvMeasureText(&Font, "Wide", 0, DT_SINGLELINE);
  const SIZE Two = kvMeasureText(&Font, "WideWide", 0, DT_SINGLELINE);
  EXPECT_GT(One.cx, 0);
  EXPECT_GT(One.cy, 0);
  EXPECT_GT(Two.cx, One.cx);
  // One line is equally tall whatever its length.
  EXPECT_EQ(Two.cy, One.cy);
  // Two words in the width of one break onto a second line; a width below 0 counts as 0.
  const SIZE Wrapped = kvMeasureText(&Font, "Wide Wide", One.cx + 1, DT_WORDBREAK);
  EXPECT_GE(Wrapped.cy, 2 * One.cy);
  EXPECT_LE(Wrapped.cx, One.cx + 1);
  const SIZE Negative = kvMeasureText(&Font, "Wide Wide", -5, DT_WORDBREAK);
  const SIZE Zero = kvMeasureText(&Font, "Wide Wide", 0, DT_WORDBREAK);
  EXPECT_EQ(Negative.cx, Zero.cx);
  EXPECT_EQ(Negative.cy, Zero.cy);
  // kvTextExtent gives a positive height and grows in width with longer text.
  const SIZE Extent = kvTextExtent(&Font, "Wide");
  EXPECT_GT(Extent.cy, 0);
  EXPECT_GT(kvTextExtent(&Font, "WideWide").cx, Extent.cx);
}

}  // namespace
}  // namespace FormsTest
