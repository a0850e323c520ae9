// The status bar: panel widths in pixels and percent and the parts they give, the width texts
// refused, panel names, the key-state panels following injected keys and a double click, the
// date, time, hint and rich-edit caret panels on the manual clock, a control placed in a panel,
// the user and computer names, the simple part, and the mouse handed to the panel under it.

#include "vcontrols/statusbar/vcstatusbar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/forms/commctrl/commctrl.h"
#include "platform/forms/edits/edit.h"
#include "platform/forms/graphics/imagelist.h"
#include "platform/forms/widgets/menus.h"
#include "platform/gdi/gdi.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/systemnames.h"
#include "platform/user/user.h"
#include "tests/vcontrols/text/vctexttest.h"

using namespace VcTest;

namespace RichEditStandIn {

// The rich edit as a status panel sees one: a control of the class library's rich-edit class and
// the edit messages over lines that start at LineStarts.
class TCustomRichEdit : public TCustomEdit {
  KORCAM_CLASS(TCustomRichEdit, TCustomEdit)

 public:
  explicit TCustomRichEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
  std::vector<int> LineStarts{0};

  void Dispatch(TMessage& Message) override {
    auto LineOf = [this](int Position) {
      int Line = 0;
      while (Line + 1 < int(LineStarts.size()) && LineStarts[size_t(Line) + 1] <= Position) ++Line;
      return Line;
    };
    if (Message.Msg == EM_LINEFROMCHAR) {
      Message.Result = LineOf(int(Message.WParam));
    } else if (Message.Msg == EM_LINEINDEX) {
      const int Line = int(intptr_t(Message.WParam)) < 0 ? LineOf(SelStart()) : int(Message.WParam);
      Message.Result = Line < int(LineStarts.size()) ? LineStarts[size_t(Line)] : -1;
    } else {
      TCustomEdit::Dispatch(Message);
    }
  }
};

KORCAM_REGISTER_CLASS(TCustomRichEdit)

}  // namespace RichEditStandIn

namespace {

uint32_t Rgb(TColor Color) {
  const TColor Value = ColorToRGB(Color);
  return uint32_t(Value & 0xFF) << 16 | uint32_t(Value & 0xFF00) | uint32_t(Value >> 16 & 0xFF);
}

class StatusBarTest : public TVcFormTest {
 protected:
  void SetUp() override {
    TVcFormTest::SetUp();
    Form->SetBounds(0, 0, 693, 120);
    Bar = new TvcStatusBar(Form);
    Bar->SetName("Status");
    Bar->SetParent(Form);
  }
  TvcStatusPanel* Add(const std::string& Width, TvcStatusPanelStyle Style = psTextOnly) {
    TvcStatusPanel* Panel = Bar->Panels()->Add();
    Panel->SetWidth(Width);
    Panel->SetStyle(Style);
    return Panel;
  }
  void Show() {
    Form->Show();
    Pump();
  }
  // What the panel draws, as OnDrawText sees it.
  struct TDrawn {
    std::vector<std::string> Texts;
    std::vector<bool> Enabled;
  };
  void Record(TvcStatusPanel* Panel, TDrawn& Drawn) {
    Panel->OnDrawText = TvcDrawTextEvent([&Drawn](TvcStatusPanel*, std::string& Text, bool& Enabled) {
      Drawn.Texts.push_back(Text);
      Drawn.Enabled.push_back(Enabled);
    });
  }
  // The parts' right edges as the window holds them.
  std::vector<int> PartEdges() {
    std::vector<int> Edges(256);
    const int Count =
        int(SendMessageA(Bar->Handle(), SB_GETPARTS, WPARAM(Edges.size()), LPARAM(Edges.data())));
    Edges.resize(size_t(Count));
    return Edges;
  }
  TvcStatusBar* Bar = nullptr;
};

// A panel's handler may delete its panel ("close on double-click", on a press, on a move): the
// panel used to be read after its handler all the same.
TEST_F(StatusBarTest, APanelsHandlerMayDeleteThePanel) {
  const struct {
    const char* Name;
    std::function<void(TvcStatusPanel*)> Arm;
    std::function<void(POINT)> Act;
  } Cases[] = {
      {"double click",
       [](TvcStatusPanel* Panel) {
         Panel->OnDblClick =
             TNotifyEvent([](TObject* Sender) { delete static_cast<TvcStatusPanel*>(Sender); });
       },
       [](POINT At) {
         InjectMouseClick(VK_LBUTTON, At.x, At.y);
         InjectMouseClick(VK_LBUTTON, At.x, At.y);
       }},
      {"press",
       [](TvcStatusPanel* Panel) {
         Panel->OnMouseDown = TMouseEvent([](TObject* Sender, TMouseButton, TShiftState, int, int) {
           delete static_cast<TvcStatusPanel*>(Sender);
         });
       },
       [](POINT At) { InjectMouseClick(VK_RBUTTON, At.x, At.y); }},
      {"move",
       [](TvcStatusPanel* Panel) {
         Panel->OnMouseMove = TMouseMoveEvent(
             [](TObject* Sender, TShiftState, int, int) { delete static_cast<TvcStatusPanel*>(Sender); });
       },
       [](POINT At) { InjectMouseMove(At.x, At.y); }},
  };
  Show();
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Bar->Panels()->Clear();
    TvcStatusPanel* Doomed = Add("100", psCapsLock);
    Add("100");
    Pump();
    Case.Arm(Doomed);
    const RECT Part = Doomed->GetRect();
    InjectMouseMove(Part.right + 50, 5);
    Pump();
    Case.Act(Bar->ClientToScreen(POINT{(Part.left + Part.right) / 2, (Part.top + Part.bottom) / 2}));
    Pump();
    EXPECT_EQ(Bar->Panels()->Count(), 1);
  }
}

// OnTextChanged may delete its panel too ("drop the message panel once it is cleared"): on a
// text set in code, on the hint timer's copy of the hint, and on a time panel's tick, which
// changes the text while the panel paints.
TEST_F(StatusBarTest, ATextChangeHandlerMayDeleteThePanel) {
  const struct {
    const char* Name;
    TvcStatusPanelStyle Style;
    std::function<void(TvcStatusPanel*)> Act;
  } Cases[] = {
      {"text set in code", psTextOnly, [](TvcStatusPanel* Panel) { Panel->SetText("Saved"); }},
      {"hint timer", psHint, [](TvcStatusPanel*) { Application->SetHint("Save the picture"); }},
      {"time panel's tick", psTime, [](TvcStatusPanel*) {}},
  };
  FClock->SetNow(EncodeDateTime(2026, 12, 31, 23, 58, 30, 0));
  Show();
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Bar->Panels()->Clear();
    Application->SetHint("");
    TvcStatusPanel* Doomed = Add("100", Case.Style);
    Add("100");
    Pump();
    Doomed->OnTextChanged = TvcPanelTextChangedEvent(
        [](TObject* Sender, const std::string&) { delete static_cast<TvcStatusPanel*>(Sender); });
    Case.Act(Doomed);
    Advance(61000, 100);
    EXPECT_EQ(Bar->Panels()->Count(), 1);
  }
}

// OnDrawText may delete its panel, or free the whole bar, while the panel paints: in the bar's
// own paint, in a text panel's repaint after a text set in code, and in a glyph panel, which
// draws its text through the same step.
TEST_F(StatusBarTest, ADrawTextHandlerMayDeleteThePanelOrTheBar) {
  const struct {
    const char* Name;
    TvcStatusPanelStyle Style;
    bool WholeBar;
    std::function<void(TvcStatusPanel*)> Act;
  } Cases[] = {
      {"panel, bar's paint", psTextOnly, false,
       [](TvcStatusPanel* Panel) { Panel->StatusBar()->Invalidate(); }},
      {"panel, text set in code", psTextOnly, false, [](TvcStatusPanel* Panel) { Panel->SetText("Saved"); }},
      {"panel, glyph panel's text", psGlyph, false, [](TvcStatusPanel* Panel) { Panel->SetText("Saved"); }},
      {"bar, bar's paint", psTextOnly, true, [](TvcStatusPanel* Panel) { Panel->StatusBar()->Invalidate(); }},
      {"bar, text set in code", psTextOnly, true, [](TvcStatusPanel* Panel) { Panel->SetText("Saved"); }},
  };
  Show();
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    if (!Bar) {
      Bar = new TvcStatusBar(Form);
      Bar->SetParent(Form);
    }
    Bar->Panels()->Clear();
    TvcStatusPanel* Doomed = Add("100", Case.Style);
    Add("100")->SetText("kept");
    Pump();
    int Told = 0;
    Doomed->OnDrawText =
        TvcDrawTextEvent([&, WholeBar = Case.WholeBar](TvcStatusPanel* Sender, std::string&, bool&) {
          ++Told;
          if (WholeBar)
            FreeAndNil(Bar);
          else
            delete Sender;
        });
    Case.Act(Doomed);
    Pump();
    EXPECT_EQ(Told, 1);
    if (Case.WholeBar)
      EXPECT_EQ(Bar, nullptr);
    else
      EXPECT_EQ(Bar->Panels()->Count(), 1);
  }
}

TEST_F(StatusBarTest, WidthsInPixelsAndPercent) {
  struct TCase {
    const char* Name;
    int BarWidth;
    std::vector<std::string> Widths;
    std::vector<int> Pixels;
    std::vector<int> Edges;  // empty: not checked
  };
  const TCase Cases[] = {
      {"the main window's bar", 693, {"90%", "10%"}, {623, 69}, {623, -1}},
      // Every percentage is of the 200 pixels the fixed panel leaves.
      {"percent of what fixed panels leave", 300, {"100", "50%", "50%"}, {100, 100, 100}, {100, 200, -1}},
      // (a change of width alone sends the parts again only for percentage panels)
      {"a fixed panel gets at most what is left", 300, {"500", "50"}, {300, 0}, {}},
      {"a negative width passes", 300, {"-5", "50"}, {-5, 50}, {-5, -1}},
      // 64-bit arithmetic: no overflow, the width is held at the largest pixel count.
      {"a huge percentage", 693, {"2147483647%", "10"}, {INT_MAX, 10}, {INT_MAX, -1}},
  };
  Show();
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // The widths are shared out when the bar takes its size.
    Bar->Panels()->Clear();
    Form->SetClientWidth(10);
    for (const std::string& Width : Case.Widths) Add(Width);
    Form->SetClientWidth(Case.BarWidth);
    ASSERT_EQ(Bar->Width(), Case.BarWidth);
    for (size_t Index = 0; Index < Case.Pixels.size(); ++Index)
      EXPECT_EQ(Bar->Panels()->Items(int(Index))->PixelWidth(), Case.Pixels[Index]) << Index;
    if (!Case.Edges.empty()) {
      EXPECT_EQ(PartEdges(), Case.Edges);
    }
  }

  // A resize shares the new width out again.
  Bar->Panels()->Clear();
  Form->SetClientWidth(693);
  Add("90%");
  Add("10%");
  Form->SetClientWidth(400);
  EXPECT_EQ(Bar->Panels()->Items(0)->PixelWidth(), 360);
  EXPECT_EQ(PartEdges(), (std::vector<int>{360, -1}));

  // The 129th panel and those after it get no part.
  Bar->Panels()->Clear();
  for (int Index = 0; Index < 130; ++Index) Add("2");
  EXPECT_EQ(PartEdges().size(), 128u);
  const HWND Window = Bar->Handle();
  Pump();
  EXPECT_EQ(Bar->Handle(), Window) << "drawing does not rebuild the window again and again";

  // No panels: one empty part across the bar.
  Bar->Panels()->Clear();
  EXPECT_EQ(PartEdges(), (std::vector<int>{-1}));
}

TEST_F(StatusBarTest, WidthTextsThatAreRefused) {
  TvcStatusPanel* Panel = Add("40");
  struct TCase {
    const char* Text;
    bool Accepted;
  };
  const TCase Cases[] = {
      {"25%", true}, {"120", true}, {"-5", true}, {"0", true},   {"25x", false},
      {"%", false},  {"-1", false}, {"", false},  {"x%", false}, {"99999999999", false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    Panel->SetWidth("40");
    if (Case.Accepted) {
      EXPECT_NO_THROW(Panel->SetWidth(Case.Text));
      EXPECT_EQ(Panel->Width(), Case.Text);
      continue;
    }
    try {
      Panel->SetWidth(Case.Text);
      ADD_FAILURE() << "accepted";
    } catch (const EInvalidOperation& Error) {
      EXPECT_EQ(std::string(Error.what()),
                "Width must be a valid, positive integer, or must be an integer followed by a \"%\" sign.");
    }
    EXPECT_EQ(Panel->Width(), "40") << "the old width stays";
  }
}

TEST_F(StatusBarTest, PanelsAreNamedUniquely) {
  TvcStatusPanel* First = Add("50");
  TvcStatusPanel* Second = Add("50");
  TvcStatusPanel* Third = Add("50");
  EXPECT_EQ(First->Name(), "Panel0");
  EXPECT_EQ(Third->Name(), "Panel2");
  delete Second;
  EXPECT_EQ(Add("50")->Name(), "Panel1") << "the first free number";
  try {
    Third->SetName("Panel1");
    ADD_FAILURE() << "a taken name was accepted";
  } catch (const EInvalidOperation& Error) {
    EXPECT_EQ(std::string(Error.what()), "A panel named Panel1 already exists.");
  }
  EXPECT_EQ(Third->Name(), "Panel2");
  EXPECT_EQ(Bar->Panels()->PanelByName("Panel2"), Third);
  EXPECT_EQ(Bar->Panels()->PanelByName("panel2"), nullptr) << "names are case-sensitive";
}

TEST_F(StatusBarTest, KeyStatePanelsFollowTheKeys) {
  TvcStatusPanel* Caps = Add("60", psCapsLock);
  TvcStatusPanel* Insert = Add("80", psOverWrite);
  TDrawn CapsDrawn, InsertDrawn;
  Record(Caps, CapsDrawn);
  Record(Insert, InsertDrawn);
  Show();
  ASSERT_FALSE(CapsDrawn.Enabled.empty());
  EXPECT_EQ(CapsDrawn.Texts.back(), "Caps");
  EXPECT_FALSE(CapsDrawn.Enabled.back()) << "greyed while the key is off";
  EXPECT_EQ(InsertDrawn.Texts.back(), "Overwrite");

  // The key goes through the input queue; the hook repaints at its press and at its release.
  CapsDrawn = {};
  InsertDrawn = {};
  Keys({VK_CAPITAL});
  EXPECT_EQ(CapsDrawn.Enabled, (std::vector<bool>{false, true}));
  EXPECT_TRUE(InsertDrawn.Texts.empty()) << "only the panels of that key";
  Keys({VK_CAPITAL});
  EXPECT_FALSE(CapsDrawn.Enabled.back());

  // A double click on the panel toggles the key itself.
  const RECT Part = Caps->GetRect();
  const POINT At = Bar->ClientToScreen(POINT{(Part.left + Part.right) / 2, (Part.top + Part.bottom) / 2});
  InjectMouseClick(VK_LBUTTON, At.x, At.y);
  InjectMouseClick(VK_LBUTTON, At.x, At.y);
  Pump();
  EXPECT_TRUE(GetKeyState(VK_CAPITAL) & 1);
  EXPECT_TRUE(CapsDrawn.Enabled.back());

  // The texts are the bar's; a handler may change what is drawn.
  Bar->StatusBarText()->SetOverwrite("INS");
  Bar->OnDrawKeyboardState =
      TDrawKeyboardStateEvent([](TvcCustomStatusBar*, TvcStatusPanel*, bool KeyIsOn, RECT&,
                                 std::string& Text) { Text += KeyIsOn ? "+" : "-"; });
  Pump();
  EXPECT_EQ(InsertDrawn.Texts.back(), "INS-");
}

// The rectangle OnDrawKeyboardState gets, and may move, lies in the bar as the bar shows the
// panel. A key-state panel that is not the bar's first repaints alone when its key is pressed,
// into a bitmap of its own; the handler was handed that bitmap's rectangle then, and a handler
// that placed the text by the part's edges drew it outside the panel.
TEST_F(StatusBarTest, TheKeyStateHandlerSeesThePanelWhereTheBarShowsIt) {
  Add("150")->SetText("Ready");
  TvcStatusPanel* Caps = Add("100", psCapsLock);
  Add("100");
  std::vector<RECT> Seen;
  // Leaves room for a mark at the panel's left, measured from the part's own edge.
  Bar->OnDrawKeyboardState = TDrawKeyboardStateEvent(
      [&Seen](TvcCustomStatusBar*, TvcStatusPanel* Panel, bool, RECT& Rect, std::string&) {
        Seen.push_back(Rect);
        Rect.left = Panel->GetRect().left + 30;
      });
  Show();
  const RECT Part = Caps->GetRect();
  const RECT Inside{Part.left + 1, Part.top + 1, Part.right - 1, Part.bottom - 1};
  const uint32_t Face = Rgb(clBtnFace);
  auto Ink = [&] { return CountFormPixels(Bar, Inside, [Face](uint32_t C) { return C != Face; }); };

  // The key turned on repaints the panel alone; a full paint of the bar then draws it again.
  const bool WasOn = GetKeyState(VK_CAPITAL) & 1;
  Keys({VK_CAPITAL});
  if (WasOn) Keys({VK_CAPITAL});
  ASSERT_TRUE(GetKeyState(VK_CAPITAL) & 1);
  ASSERT_FALSE(Seen.empty());
  const RECT Alone = Seen.back();
  const TPixelCount AloneInk = Ink();
  Bar->Repaint();
  Pump();
  const RECT Whole = Seen.back();
  const TPixelCount WholeInk = Ink();
  EXPECT_EQ(Alone, Inside) << "the part inside its edge, in the bar";
  EXPECT_EQ(Whole, Inside);
  // The text the handler moved is drawn where a full paint draws it, right of the mark.
  ASSERT_GT(WholeInk.Count, 0);
  EXPECT_EQ(AloneInk.Count, WholeInk.Count);
  EXPECT_EQ(AloneInk.Bounds, WholeInk.Bounds);
  EXPECT_GE(WholeInk.Bounds.left, Part.left + 30);
  Keys({VK_CAPITAL});
}

TEST_F(StatusBarTest, DateAndTimePanelsOnTheClock) {
  TFormatSettings Settings = FormatSettings();
  Settings.ShortDateFormat = "yyyy-mm-dd";
  Settings.ShortTimeFormat = "hh:nn";
  TScopedFormatSettings Scoped(Settings);
  FClock->SetNow(EncodeDateTime(2026, 12, 31, 23, 58, 30, 0));
  TvcStatusPanel* Time = Add("60", psTime);
  TvcStatusPanel* Date = Add("90", psDate);
  TvcStatusPanel* Both = Add("130", psDateTime);
  std::vector<std::string> Changes;
  Time->OnTextChanged =
      TvcPanelTextChangedEvent([&](TObject*, const std::string& Text) { Changes.push_back(Text); });
  TDrawn DateDrawn;
  Record(Date, DateDrawn);
  Show();
  EXPECT_EQ(Time->Text(), "23:58");
  EXPECT_EQ(Date->Text(), "2026-12-31");
  EXPECT_EQ(Both->Text(), "2026-12-31 23:58");
  DateDrawn = {};
  Changes.clear();
  Advance(3000, 100);
  EXPECT_TRUE(DateDrawn.Texts.empty()) << "the date repaints only when the day changes";
  Advance(90000, 500);
  EXPECT_EQ(Changes, (std::vector<std::string>{"23:59", "00:00"}));
  EXPECT_EQ(Date->Text(), "2027-01-01");
  EXPECT_EQ(DateDrawn.Texts, (std::vector<std::string>{"2027-01-01"}));
}

TEST_F(StatusBarTest, HintPanelsShowTheApplicationsHint) {
  TvcStatusPanel* Hint = Add("200", psHint);
  TvcStatusPanel* Contained = Add("200", psHintContainerOnly);
  Show();
  Application->SetHint("Save the picture");
  Advance(150);
  EXPECT_EQ(Hint->Text(), "Save the picture");
  EXPECT_EQ(Contained->Text(), "") << "the mouse is outside the form";
  // Inside an active form the contained panel follows too.
  SetActiveWindow(Form->Handle());
  const POINT Inside = Form->ClientToScreen(POINT{20, 20});
  SetCursorPos(Inside.x, Inside.y);
  Pump();
  Advance(150);
  EXPECT_EQ(Contained->Text(), "Save the picture");
  SetActiveWindow(nullptr);
  Application->SetHint("Other");
  Advance(150);
  EXPECT_EQ(Hint->Text(), "Other");
  EXPECT_EQ(Contained->Text(), "Save the picture") << "not while the form is inactive";
}

TEST_F(StatusBarTest, RichEditPanelShowsTheCaret) {
  auto* Edit = new RichEditStandIn::TCustomRichEdit(Form);
  Edit->SetParent(Form);
  Edit->SetBounds(0, 0, 200, 24);
  Edit->SetText("abcdefghijkl");
  Edit->LineStarts = {0, 4, 8};
  TvcStatusPanel* Caret = Add("120");
  Caret->SetComponent(Edit);
  EXPECT_EQ(Caret->Style(), psRichEditStatus);
  TDrawn Drawn;
  Record(Caret, Drawn);
  Show();
  EXPECT_EQ(Drawn.Texts.back(), "Ln: 1, Col: 1") << "the caret at the very start";
  EXPECT_EQ(Edit->Parent(), Form) << "a rich edit stays where it is";
  Edit->SetSelStart(6);
  Advance(150);
  EXPECT_EQ(Caret->CaretLine(), 1);
  EXPECT_EQ(Caret->CaretColumn(), 2);
  EXPECT_EQ(Drawn.Texts.back(), "Ln: 2, Col: 3");
  const size_t Paints = Drawn.Texts.size();
  Advance(500);
  EXPECT_EQ(Drawn.Texts.size(), Paints) << "no repaint while the caret stays";
}

TEST_F(StatusBarTest, AControlPlacedInAPanel) {
  auto* Control = new FormsTest::TTestPanel(Form);
  Control->SetParent(Form);
  TvcStatusPanel* Holder = Add("100");
  Holder->SetMargin(2);
  Holder->SetComponent(Control);
  EXPECT_EQ(Holder->Style(), psControl);
  Show();
  EXPECT_EQ(Control->Parent(), Bar) << "moved into the bar at its first painting";
  RECT Part = Holder->GetRect();
  InflateRect(&Part, -1 - 2, -1 - 2);
  EXPECT_EQ(Control->BoundsRect(), Part) << "inside the part's edge, less the margin";

  // Another panel, of this bar or another, takes the control away.
  auto* Other = new TvcStatusBar(Form);
  Other->SetParent(Form);
  TvcStatusPanel* Taker = Other->Panels()->Add();
  Taker->SetComponent(Control);
  EXPECT_EQ(Holder->Component(), nullptr);
  EXPECT_EQ(Holder->Style(), psTextOnly);
  EXPECT_THROW(Taker->SetComponent(Other), EInvalidOperation);
  // Let go, the control goes back onto the form; freed, it is forgotten.
  Taker->SetComponent(nullptr);
  EXPECT_EQ(Control->Parent(), Form);
  Holder->SetComponent(Control);
  Control->Free();
  EXPECT_EQ(Holder->Component(), nullptr);
}

// A control panel that is not the bar's first repaints alone when its text or text options
// change; the control used to jump to the bar's left edge then, as that repaint draws the panel
// into a bitmap of its own. The control stays where a full paint of the bar puts it.
TEST_F(StatusBarTest, AControlStaysInItsPanelWhenThePanelRepaintsAlone) {
  Add("120")->SetText("Ready");
  auto* Control = new FormsTest::TTestPanel(Form);
  Control->SetParent(Form);
  TvcStatusPanel* Holder = Add("200");
  Holder->SetMargin(2);
  Holder->SetComponent(Control);
  Add("100");
  Show();
  const std::vector<std::pair<const char*, std::function<void()>>> Changes{
      {"text", [Holder] { Holder->SetText("Zoom"); }},
      {"longer text", [Holder] { Holder->SetText("Zoom 200%"); }},
      {"right-justified", [Holder] { Holder->TextOptions()->SetAlignment(taRightJustify); }},
      {"centred", [Holder] { Holder->TextOptions()->SetAlignment(taCenter); }},
      {"left-justified", [Holder] { Holder->TextOptions()->SetAlignment(taLeftJustify); }},
      {"no text", [Holder] { Holder->SetText(""); }},
  };
  for (const auto& [Name, Change] : Changes) {
    SCOPED_TRACE(Name);
    Change();
    const RECT Alone = Control->BoundsRect();
    Bar->Repaint();
    Pump();
    const RECT Whole = Control->BoundsRect();
    EXPECT_EQ(Alone, Whole) << "the panel's own repaint places the control as a full paint does";
    RECT Part = Holder->GetRect();
    InflateRect(&Part, -1 - 2, -1 - 2);
    EXPECT_GE(Alone.left, Part.left);
    EXPECT_LE(Alone.right, Part.right);
    EXPECT_EQ(Alone.top, Part.top);
    EXPECT_EQ(Alone.bottom, Part.bottom);
  }
}

// A placed control that holds controls of its own, two deep: when the panel repaints, what the
// panel drew over them is drawn again by each of them, however deep.
TEST_F(StatusBarTest, ControlsInsideAPlacedControlRepaintWithThePanel) {
  auto* Outer = new FormsTest::TTestPanel(Form);
  Outer->SetParent(Form);
  Outer->SetColor(TColor(0x0000FF));  // red: colours are blue-green-red
  auto* Middle = new FormsTest::TTestPanel(Form);
  Middle->SetParent(Outer);
  Middle->SetBounds(2, 2, 60, 12);
  Middle->SetColor(TColor(0x00FF00));
  auto* Inner = new FormsTest::TTestPanel(Form);
  Inner->SetParent(Middle);
  Inner->SetBounds(2, 2, 30, 8);
  Inner->SetColor(TColor(0xFF0000));
  Add("100")->SetText("Ready");
  TvcStatusPanel* Holder = Add("150");
  Holder->SetComponent(Outer);
  Add("100");
  Show();
  // A point of each that the one inside it leaves uncovered.
  auto ColourAt = [this](TWinControl* Control) {
    const POINT At = Bar->ScreenToClient(Control->ClientToScreen(POINT{Control->ClientWidth() - 3, 1}));
    return ScreenColor(Bar, At.x, At.y);
  };
  ASSERT_EQ(ColourAt(Outer), 0xFF0000u);
  ASSERT_EQ(ColourAt(Middle), 0x00FF00u);
  ASSERT_EQ(ColourAt(Inner), 0x0000FFu);
  const int Paints = Inner->PaintCount;
  Holder->SetColor(TColor(0x808080));
  Pump();
  EXPECT_GT(Inner->PaintCount, Paints);
  EXPECT_EQ(ColourAt(Outer), 0xFF0000u);
  EXPECT_EQ(ColourAt(Middle), 0x00FF00u);
  EXPECT_EQ(ColourAt(Inner), 0x0000FFu);
}

// Panels are not shown while the bar shows its simple part: the clock and hint panels, which
// repaint by themselves, drew over the simple text.
TEST_F(StatusBarTest, TheSimplePartIsNotPaintedOverByItsPanels) {
  Add("300", psHint);
  TvcStatusPanel* Time = Add("100", psTime);
  TDrawn Drawn;
  Record(Time, Drawn);
  Show();
  Bar->SetSimpleText("Connecting");
  Bar->SetSimplePanel(true);
  Pump();
  const uint32_t Face = Rgb(clBtnFace);
  const RECT Client = Bar->ClientRect();
  auto Ink = [&] { return CountFormPixels(Bar, Client, [Face](uint32_t C) { return C != Face; }); };
  const TPixelCount Before = Ink();
  ASSERT_GT(Before.Count, 0);
  Drawn = {};
  const std::string Shown = Time->Text();
  Application->SetHint("Save the picture");
  Advance(61000, 500);
  EXPECT_TRUE(Drawn.Texts.empty());
  EXPECT_NE(Time->Text(), Shown) << "the time panel's text follows the clock, unseen";
  const TPixelCount After = Ink();
  EXPECT_EQ(After.Count, Before.Count);
  EXPECT_EQ(After.Bounds, Before.Bounds);
  // Back to the panels, they show again.
  Bar->SetSimplePanel(false);
  Pump();
  EXPECT_FALSE(Drawn.Texts.empty());
}

// Nor do the hidden panels take the mouse: a double click on the simple text toggled Caps Lock
// when the first panel was its key's, and a press opened that panel's menu.
TEST_F(StatusBarTest, TheSimplePartHandsTheMouseToNoPanel) {
  TvcStatusPanel* Caps = Add("100", psCapsLock);
  Add("100");
  std::vector<std::string> Events;
  Caps->OnClick = TNotifyEvent([&](TObject*) { Events.push_back("panel click"); });
  Bar->OnClick = TNotifyEvent([&](TObject*) { Events.push_back("bar click"); });
  Caps->SetHint("Caps Lock");
  Show();
  const RECT Part = Caps->GetRect();
  Bar->SetSimpleText("Connecting");
  Bar->SetSimplePanel(true);
  Pump();
  const bool WasOn = GetKeyState(VK_CAPITAL) & 1;
  const POINT At = Bar->ClientToScreen(POINT{(Part.left + Part.right) / 2, (Part.top + Part.bottom) / 2});
  EXPECT_EQ(Bar->PanelAt((Part.left + Part.right) / 2, 5), nullptr);
  InjectMouseMove(At.x, At.y);
  InjectMouseClick(VK_LBUTTON, At.x, At.y);
  InjectMouseClick(VK_LBUTTON, At.x, At.y);
  Pump();
  EXPECT_EQ(bool(GetKeyState(VK_CAPITAL) & 1), WasOn);
  EXPECT_EQ(std::count(Events.begin(), Events.end(), "panel click"), 0);
  EXPECT_GT(std::count(Events.begin(), Events.end(), "bar click"), 0);
  EXPECT_EQ(Bar->Hint(), "") << "no hidden panel's hint";
  // With its panels shown, the bar hands them the mouse again.
  Bar->SetSimplePanel(false);
  Advance(1000);  // past the double-click time
  InjectMouseMove(At.x, At.y);
  InjectMouseClick(VK_LBUTTON, At.x, At.y);
  Pump();
  EXPECT_EQ(Events.back(), "bar click");
  EXPECT_EQ(std::count(Events.begin(), Events.end(), "panel click"), 1);
}

// Before the bar's first paint a panel's text options have no canvas: measuring the panel's text
// then crashed. It measures as a renderer in the panel's font measures on a bitmap's canvas.
TEST_F(StatusBarTest, TheTextOptionsMeasureBeforeTheFirstPaint) {
  TvcStatusPanel* Panel = Add("100");
  TvcCaptionText* Options = Panel->TextOptions();
  ASSERT_EQ(Options->Canvas(), nullptr);
  Options->SetText("Zoom 200%");
  Options->SetTextRect(RECT{0, 0, 100, 20});
  std::unique_ptr<TBitmap> Bitmap = WhiteBitmap(100, 20);
  TvcCaptionText Reference(TvcTextOwnerHooks{}, Panel->Font(), Bitmap->Canvas());
  Reference.SetText("Zoom 200%");
  Reference.SetTextRect(RECT{0, 0, 100, 20});
  const SIZE Got = Options->GetTextSize(), Expected = Reference.GetTextSize();
  EXPECT_GT(Got.cx, 1);
  EXPECT_EQ(Got.cx, Expected.cx);
  EXPECT_EQ(Got.cy, Expected.cy);
  RECT GotRect{}, ExpectedRect{};
  Options->CalcRect(true, GotRect);
  Reference.CalcRect(true, ExpectedRect);
  EXPECT_TRUE(EqualRect(&GotRect, &ExpectedRect));
  // The bar paints as before.
  Panel->SetText("Zoom 200%");
  Show();
  EXPECT_EQ(Options->Canvas(), Bar->BarCanvas());
}

// A panel taken out of its bar kept the bar's canvas in its text options: once the bar was freed,
// measuring the panel's text read freed memory. It measures on a canvas of its own instead.
TEST_F(StatusBarTest, APanelTakenOutOfItsBarKeepsNoCanvasOfIt) {
  TvcStatusPanel* Panel = Add("100");
  Panel->SetText("Zoom 200%");
  Show();
  ASSERT_EQ(Panel->TextOptions()->Canvas(), Bar->BarCanvas());
  Panel->SetCollection(nullptr);
  EXPECT_EQ(Panel->TextOptions()->Canvas(), nullptr);
  Bar->Free();
  Bar = nullptr;
  Panel->TextOptions()->SetText("Zoom 200%");
  EXPECT_GT(Panel->TextOptions()->GetTextSize().cx, 1);
  delete Panel;
}

// A panel repainted alone draws through a bitmap freed when the repaint ends; its text options
// kept pointing at that bitmap's canvas, and measuring the panel's text afterwards read freed
// memory. They get back the canvas they had before the repaint.
TEST_F(StatusBarTest, TheTextOptionsKeepNoCanvasOfARepaintAlone) {
  Add("100");
  TvcStatusPanel* Text = Add("100");
  TvcStatusPanel* Caps = Add("100", psCapsLock);
  Show();
  TCanvas* const Before = Text->TextOptions()->Canvas();
  ASSERT_EQ(Before, Bar->BarCanvas()) << "the bar's canvas, after the bar's paint";
  ASSERT_EQ(Caps->TextOptions()->Canvas(), Before);
  Text->SetText("Zoom 200%");
  Keys({VK_CAPITAL});
  EXPECT_EQ(Text->TextOptions()->Canvas(), Before);
  EXPECT_EQ(Caps->TextOptions()->Canvas(), Before);
  // Outside a paint the bar's canvas has no device: measuring is refused, not read from freed
  // memory.
  EXPECT_THROW(Text->TextOptions()->GetTextSize(), EInvalidOperation);
  Keys({VK_CAPITAL});
}

// Indent is an Integer (read from a form or set by a caller): one near its limits overflowed the
// text's left edge. A huge indent moves the text out of the panel; a usual one moves it right.
TEST_F(StatusBarTest, AnIndentAtTheLimitsOfAnInteger) {
  TvcStatusPanel* Panel = Add("100");
  Panel->SetText("Ready");
  Add("100");
  Show();
  const RECT Part = Panel->GetRect();
  const RECT Inside{Part.left + 1, Part.top + 1, Part.right - 1, Part.bottom - 1};
  const uint32_t Face = Rgb(clBtnFace);
  auto Ink = [&] { return CountFormPixels(Bar, Inside, [Face](uint32_t C) { return C != Face; }); };
  for (const int32_t Value : {INT_MAX, INT_MAX - 1, INT_MIN, INT_MIN + 1}) {
    SCOPED_TRACE(Value);
    Panel->SetIndent(Value);
    Bar->Repaint();
    Pump();
    EXPECT_EQ(Ink().Count, 0);
  }
  Panel->SetIndent(10);
  Bar->Repaint();
  Pump();
  EXPECT_GE(Ink().Bounds.left, Inside.left + 2 + 10);
}

// A Margin near the limits of an Integer (read from a form or set by a caller) overflowed the
// control's rectangle and the glyph's left edge; a huge negative margin sized the control about
// 2^31 pixels wide. The control now grows no further than the bar shows, and a usual negative
// margin still grows it exactly.
TEST_F(StatusBarTest, AMarginAtTheLimitsOfAnInteger) {
  auto* Images = new TImageList(Form);
  Images->SetSize(16, 16);
  TBitmap Icon;
  Icon.SetSize(16, 16);
  Images->Add(&Icon, nullptr);
  Bar->SetImages(Images);
  TvcStatusPanel* Glyph = Add("100", psGlyph);
  Glyph->SetImageIndex(0);
  Glyph->SetText("Motion");
  auto* Control = new FormsTest::TTestPanel(Form);
  Control->SetParent(Form);
  TvcStatusPanel* Holder = Add("100");
  Holder->SetComponent(Control);
  Add("100");
  Show();
  const RECT Part = Holder->GetRect();
  const RECT Client = Bar->ClientRect();
  for (const int32_t Value : {INT_MIN, INT_MIN + 1, -1000000000, INT_MAX, INT_MAX - 1}) {
    SCOPED_TRACE(Value);
    Holder->SetMargin(Value);
    Glyph->SetMargin(Value);
    Bar->Repaint();
    Pump();
    const RECT Bounds = Control->BoundsRect();
    EXPECT_GE(Bounds.left, std::min(Client.left, Part.left));
    EXPECT_GE(Bounds.top, std::min(Client.top, Part.top));
    EXPECT_LE(Bounds.right, std::max(Client.right, Part.right));
    EXPECT_LE(Bounds.bottom, std::max(Client.bottom, Part.bottom));
  }
  // A usual negative margin covers the part's edge and the gap beside it, as before; only what
  // would lie outside the bar is cut.
  Holder->SetMargin(-3);
  Bar->Repaint();
  Pump();
  RECT Grown = Part;
  InflateRect(&Grown, -1 + 3, -1 + 3);
  Grown.top = std::max(Grown.top, Client.top);
  Grown.bottom = std::min(Grown.bottom, Client.bottom);
  EXPECT_EQ(Control->BoundsRect(), Grown);
}

// Copying the panels to another bar hands the control over with its panel: the copy shows it.
TEST_F(StatusBarTest, CopiedPanelsTakeTheirControlAlong) {
  auto* Control = new FormsTest::TTestPanel(Form);
  Control->SetParent(Form);
  Add("100")->SetComponent(Control);
  Add("50", psCapsLock);
  auto* Copy = new TvcStatusBar(Form);
  Copy->SetParent(Form);
  Copy->SetPanels(Bar->Panels());
  ASSERT_EQ(Copy->Panels()->Count(), 2);
  TvcStatusPanel* Taker = Copy->Panels()->Items(0);
  EXPECT_EQ(Taker->Component(), Control);
  EXPECT_EQ(Taker->Style(), psControl);
  EXPECT_EQ(Copy->Panels()->Items(1)->Style(), psCapsLock);
  EXPECT_EQ(Bar->Panels()->Items(0)->Component(), nullptr);
  EXPECT_EQ(Bar->Panels()->Items(0)->Style(), psTextOnly);
  Show();
  EXPECT_EQ(Control->Parent(), Copy) << "placed by the panel that holds it";
}

TEST_F(StatusBarTest, NamesSimplePartAndMouse) {
  TvcStatusPanel* User = Add("150", psUserName);
  TvcStatusPanel* Computer = Add("150", psComputerName);
  TvcStatusPanel* Plain = Add("100");
  TDrawn UserDrawn, ComputerDrawn;
  Record(User, UserDrawn);
  Record(Computer, ComputerDrawn);
  std::vector<std::string> Events;
  Plain->OnClick = TNotifyEvent([&](TObject*) { Events.push_back("panel click"); });
  Bar->OnClick = TNotifyEvent([&](TObject*) { Events.push_back("bar click"); });
  Show();
  char Name[257];
  DWORD Size = sizeof Name;
  ASSERT_TRUE(GetUserNameA(Name, &Size));
  EXPECT_EQ(UserDrawn.Texts.back(), std::string(Name, Size - 1));
  Size = sizeof Name;
  ASSERT_TRUE(GetComputerNameA(Name, &Size));
  EXPECT_EQ(ComputerDrawn.Texts.back(), std::string(Name, Size));

  // A click goes to the panel under the mouse first, then to the bar.
  const RECT Part = Plain->GetRect();
  const POINT At = Bar->ClientToScreen(POINT{Part.left + 5, Part.top + 5});
  InjectMouseClick(VK_LBUTTON, At.x, At.y);
  Pump();
  EXPECT_EQ(Events, (std::vector<std::string>{"panel click", "bar click"}));
  EXPECT_EQ(Bar->PanelAt(Part.left + 5, Part.top + 5), Plain);

  // The simple part shows SimpleText while SimplePanel holds.
  Bar->SetSimpleText("Connecting");
  Bar->SetSimplePanel(true);
  char Text[64] = {};
  SendMessageA(Bar->Handle(), SB_GETTEXT, SB_SIMPLEID, LPARAM(Text));
  EXPECT_EQ(std::string(Text), "Connecting");
  EXPECT_TRUE(SendMessageA(Bar->Handle(), SB_ISSIMPLE, 0, 0));
}

TEST_F(StatusBarTest, BevelsAndTheSizeGrip) {
  struct TCase {
    const char* Name;
    TvcStatusPanelBevel Bevel;
    uint32_t TopLeft;  // the part's top-left pixel
  };
  const TCase Cases[] = {
      {"lowered", pbLowered, Rgb(clBtnShadow)},
      {"raised", pbRaised, Rgb(cl3DLight)},
      // (the raised edge's outer light line is the 3-D light colour, its outer dark line black)
      {"none", pbNone, 0x3060C0},
  };
  TvcStatusPanel* Panel = Add("100");
  Panel->SetColor(TColor(0xC06030));
  Add("100");
  Show();
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Panel->SetBevel(Case.Bevel);
    Pump();
    const RECT Part = Panel->GetRect();
    EXPECT_EQ(ScreenColor(Bar, Part.left, Part.top), Case.TopLeft);
    if (Case.Bevel == pbRaised) {
      EXPECT_EQ(ScreenColor(Bar, Part.right - 1, Part.bottom - 1), Rgb(cl3DDkShadow));
    }
    EXPECT_EQ(ScreenColor(Bar, Part.left + 10, Part.top + 5), 0x3060C0u) << "the panel's colour inside";
  }
  // The grip is offered only on a sizeable form.
  EXPECT_FALSE(Bar->SizeGrip()) << "the test form has no sizing border";
  EXPECT_TRUE(Bar->SizeGripWish());
  Form->SetBorderStyle(bsSizeable);
  EXPECT_TRUE(Bar->SizeGrip());
}

}  // namespace

// A menu that records where it was asked to show instead of showing.
class TRecordingPopupMenu : public TPopupMenu {
 public:
  explicit TRecordingPopupMenu(TComponent* AOwner) : TPopupMenu(AOwner) {}
  void Popup(int X, int Y) override { Shown.push_back(POINT{X, Y}); }
  std::vector<POINT> Shown;
};

TEST_F(StatusBarTest, APanelsMenuShowsAtTheMouse) {
  Add("150");
  TvcStatusPanel* Second = Add("200");
  Add("100");
  TRecordingPopupMenu Menu(nullptr);
  Second->SetPopupMenu(&Menu);
  Show();
  const RECT Part = Second->GetRect();
  const POINT At = Bar->ClientToScreen(POINT{Part.left + 30, Part.top + 4});
  InjectMouseClick(VK_RBUTTON, At.x, At.y);
  Pump();
  ASSERT_EQ(Menu.Shown.size(), 1u);
  EXPECT_EQ(Menu.Shown[0].x, At.x) << "not shifted by the panel's left edge";
  EXPECT_EQ(Menu.Shown[0].y, At.y);
  // A left click opens nothing.
  InjectMouseClick(VK_LBUTTON, At.x, At.y);
  Pump();
  EXPECT_EQ(Menu.Shown.size(), 1u);
}
