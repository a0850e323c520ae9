/*
 * Sets up the showcase form for the button tests. Its handlers append the sender's name to Clicks
 * or SelectionChanges, in the order the events arrive. MakeShowcaseForm reads the form from its
 * fixture text and paints the image buttons' pictures in code. MakeShapeGrid builds a separate
 * form in code, with one button per shape and turn. ShowcaseSteps is a script of clicks and keys,
 * and RunShowcaseHeadless plays it against a headless screen, capturing the client area before and
 * after.
 */
#include "platform/classes/formreader.h"
#include "platform/forms/core/application.h"
#include "platform/gdi/gdi.h"
#include "platform/user/user.h"
#include "tests/platform/backends/headless/headlessrun.h"
#include "tests/vcontrols/buttons/showcase.h"

KORCAM_REGISTER_CLASS(TVcShowcaseForm)

void TVcShowcaseForm::ButtonClick(TObject* Sender) {
  // Senders that are not components are ignored; the rest are recorded by name.
  if (auto* Component = dynamic_cast<TComponent*>(Sender)) Clicks.push_back(Component->Name());
}

void TVcShowcaseForm::ButtonSelChange(TObject* Sender) {
  if (auto* Component = dynamic_cast<TComponent*>(Sender)) SelectionChanges.push_back(Component->Name());
}

void TVcShowcaseForm::LabelClick(TObject* Sender) {
  // Label clicks go into the same list as button clicks, so both stay in one order.
  if (auto* Component = dynamic_cast<TComponent*>(Sender)) Clicks.push_back(Component->Name());
}

namespace {

// A picture of Width x Height on Background, with Draw painting on its canvas.
template <class TDraw>
void Paint(TvcBitmap* Picture, int Width, int Height, TColor Background, TDraw Draw) {
  // The whole picture is filled with Background first, so pixels Draw leaves alone keep it; the
  // callers use that colour as their key.
  Picture->CreateDib(Width, Height);
  TCanvas* Canvas = Picture->Canvas();
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Brush()->SetColor(Background);
  Canvas->FillRect(RECT{0, 0, Width, Height});
  Draw(Canvas);
}

}  // namespace

TVcShowcaseHolder MakeShowcaseForm() {
  // Makes the fixture file available under the resource name the form is read from; this must come
  // before NewForm.
  RegisterFormFixture("tests/fixtures/forms/vcshowcase.form", "forms/vcshowcaseform.form");
  TVcShowcaseHolder Form(NewForm<TVcShowcaseForm>(nullptr));
  // The expand arrow: a dark triangle on white, white being transparent.
  TvcBitmap Arrow;
  Paint(&Arrow, 13, 9, clWhite, [](TCanvas* Canvas) {
    Canvas->Brush()->SetColor(TColor(0x804000));
    Canvas->Pen()->SetColor(TColor(0x804000));
    Canvas->Polygon({POINT{0, 0}, POINT{12, 0}, POINT{6, 8}});
  });
  Form->Find<TvcImageBtn>("ImageArrow")->SetImage(&Arrow);
  // A gem: a disk on a fuchsia key (the top-left pixel), bevelled along its outline.
  TvcBitmap Gem;
  Paint(&Gem, 48, 48, clFuchsia, [](TCanvas* Canvas) {
    Canvas->Brush()->SetColor(TColor(0xC08040));
    Canvas->Pen()->SetColor(TColor(0xC08040));
    Canvas->Ellipse(4, 4, 44, 44);
    Canvas->Brush()->SetColor(TColor(0xF0C080));
    Canvas->Pen()->SetColor(TColor(0xF0C080));
    Canvas->Ellipse(14, 12, 26, 22);
  });
  Form->Find<TvcImageBtn>("ImageGem")->SetImage(&Gem);
  // The tinted button gets the same gem picture as ImageGem.
  Form->Find<TvcImageBtn>("ImageTinted")->SetImage(&Gem);
  TvcBitmap Diamond;
  Paint(&Diamond, 48, 48, clWhite, [](TCanvas* Canvas) {
    Canvas->Brush()->SetColor(TColor(0x2080E0));
    Canvas->Pen()->SetColor(TColor(0x104080));
    Canvas->Polygon({POINT{24, 2}, POINT{46, 24}, POINT{24, 46}, POINT{2, 24}});
  });
  Form->Find<TvcImageBtn>("ImageRaised")->SetImage(&Diamond);
  // The hide / restore strip: two pictures, a dark and a light bar with an arrow, each with its
  // key colour in the corners.
  TvcBitmap StripUp, StripDown;
  // The bar fills rows 1 to 75 of 77, so the top and bottom rows keep the fuchsia key. The up
  // picture's arrow points right and the down picture's arrow points left.
  Paint(&StripUp, 6, 77, clFuchsia, [](TCanvas* Canvas) {
    Canvas->Brush()->SetColor(TColor(0x606060));
    Canvas->FillRect(RECT{0, 1, 6, 76});
    Canvas->Brush()->SetColor(clWhite);
    Canvas->Pen()->SetColor(clWhite);
    Canvas->Polygon({POINT{1, 34}, POINT{4, 38}, POINT{1, 42}});
  });
  Paint(&StripDown, 6, 77, clFuchsia, [](TCanvas* Canvas) {
    Canvas->Brush()->SetColor(TColor(0xC0C0C0));
    Canvas->FillRect(RECT{0, 1, 6, 76});
    Canvas->Brush()->SetColor(clBlack);
    Canvas->Pen()->SetColor(clBlack);
    Canvas->Polygon({POINT{4, 34}, POINT{1, 38}, POINT{4, 42}});
  });
  auto* Strip = Form->Find<TvcImageBtn>("ImageStrip");
  Strip->SetImage(&StripUp);
  Strip->SetImageDown(&StripDown);
  return Form;
}

TVcShowcaseHolder MakeShapeGrid() {
  TVcShowcaseHolder Form(new TVcShowcaseForm(nullptr, 0));
  Form->SetBorderStyle(bsNone);
  Form->SetColor(clWhite);
  const TvcButtonShape Shapes[] = {bsRoundRect, bsEllipse, bsTriangle,  bsArrow, bsDiamond,
                                   bsRect,      bsStar,    bsTrapezoid, bsCustom};
  const TvcShapeOrientation Turns[] = {soUp, soRight, soDown, soLeft};
  const int Width = 56, Height = 40, Step = 64;
  // With a 64-pixel step, 56-pixel buttons, 40-pixel rows and an 8-pixel gap, the form is 8 + 64 *
  // 4 = 264 wide and 8 + 48 * 9 = 440 high.
  Form->SetBounds(0, 0, 8 + Step * 4, 8 + (Height + 8) * int(std::size(Shapes)));
  for (size_t Row = 0; Row < std::size(Shapes); ++Row)
    for (size_t Column = 0; Column < std::size(Turns); ++Column) {
      auto* Button = new TvcShapeBtn(Form.get());
      // The name is Shape<row>_<column>, so Shape2_1 is the triangle in the second orientation,
      // soRight.
      Button->SetName(std::string("Shape") + std::to_string(Row) + "_" + std::to_string(Column));
      Button->SetParent(Form.get());
      Button->SetBounds(8 + int(Column) * Step, 8 + int(Row) * (Height + 8), Width, Height);
      Button->SetColor(TColor(0xC0E0A0));
      Button->SetShape(Shapes[Row]);
      Button->SetOrientation(Turns[Column]);
      // Only the custom shape gets a point list. Its four points are written in terms of Width and
      // Height.
      if (Shapes[Row] == bsCustom) {
        TStringList Lines;
        Lines.Add("0, 0");
        Lines.Add("Width, 0");
        Lines.Add("Width / 2, Height / 2");
        Lines.Add("0, Height");
        Button->SetPointList(&Lines);
      }
    }
  return Form;
}

const TShowcaseStep ShowcaseSteps[] = {
    {"click OK", "ButtonOK", {-1, -1}, 0, false},
    {"click the second page", "PageTwo", {-1, -1}, 0, false},
    {"click the star", "ShapeStar", {-1, -1}, 0, false},
    {"click outside the diamond, inside its box", "ShapeDiamond", {3, 3}, 0, false},
    {"Escape: the cancel button", nullptr, {}, VK_ESCAPE, false},
    {"Enter: the focused button", nullptr, {}, VK_RETURN, false},
    {"Alt+L: the lowered label's focus control", nullptr, {}, 'L', true},
    {"Space: the focused button", nullptr, {}, VK_SPACE, false},
    {"click the strip", "ImageStrip", {-1, -1}, 0, false},
};
const size_t ShowcaseStepCount = std::size(ShowcaseSteps);
// The nine steps give seven clicks: the diamond's corner and Alt+L add none.
const std::vector<std::string> ShowcaseClicks = {"ButtonOK", "PageTwo",   "ShapeStar", "ButtonCancel",
                                                 "ButtonOK", "ButtonYes", "ImageStrip"};

POINT ShowcaseClickPoint(TVcShowcaseForm* Form, const TShowcaseStep& Step) {
  auto* Control = Form->Find<TControl>(Step.Control);
  // A control that is not found yields {-1, -1}.
  if (!Control) return POINT{-1, -1};
  // Only x is checked for the centre marker. For a 75-wide control at Left 100, the x is 100 + 37
  // = 137.
  if (Step.At.x == -1)
    return POINT{Control->Left() + Control->Width() / 2, Control->Top() + Control->Height() / 2};
  // The control's Left and Top are added to the step's point, which gives form client coordinates
  // when the control's parent is the form.
  return POINT{Control->Left() + Step.At.x, Control->Top() + Step.At.y};
}

TShowcaseRun RunShowcaseHeadless() {
  THeadlessRun Headless;
  TShowcaseRun Run;
  TVcShowcaseHolder Form = MakeShowcaseForm();
  Headless.Show(Form.get());
  Run.Before = Headless.ClientImage(Form.get());
  for (size_t Index = 0; Index < ShowcaseStepCount; ++Index) {
    const TShowcaseStep& Step = ShowcaseSteps[Index];
    // A step with a control is a click. Otherwise it is a key, and the Alt steps are sent with
    // VK_MENU held.
    if (Step.Control)
      Headless.Click(Form.get(), ShowcaseClickPoint(Form.get(), Step));
    else if (Step.Alt)
      Headless.Key(Step.VirtualKey, {VK_MENU});
    else
      Headless.Key(Step.VirtualKey);
  }
  // Moves the pointer off the form, so the after image is not taken with the pointer over a
  // control.
  Headless.PointerAway();
  Run.After = Headless.ClientImage(Form.get());
  Run.Clicks = Form->Clicks;
  Run.SelectionChanges = Form->SelectionChanges;
  // FocusedName stays empty when focus is not on a control FindControl knows.
  if (TWinControl* Focused = TWinControl::FindControl(GetFocus())) Run.FocusedName = Focused->Name();
  return Run;
}
