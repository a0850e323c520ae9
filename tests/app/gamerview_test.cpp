// Gamer view and the window's translucency: the alpha of a percentage, the layered attributes the
// window system gets from each row, gamer view there and back with the normal window restored,
// and gamer view at the next start.

#include "app/gamerview/gamerview.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/gamerview/translucency.h"
#include "platform/user/desktopservices.h"
#include "platform/user/window.h"
#include "platform/user/winuser.h"
#include "tests/app/apptest.h"

namespace {

class GamerView : public TAppTest {
 protected:
  static void Check(const char* Key, bool Checked) {
    Option(Key)->SetChecked(Checked);
    Option(Key)->DoItemChanged();
  }
  // What the window system was told: the alpha when blending is on (255 otherwise), and whether
  // the colour key is on.
  static int Alpha() {
    BYTE Alpha = 255;
    DWORD Flags = 0;
    GetLayeredWindowAttributes(FormGhost->Handle(), nullptr, &Alpha, &Flags);
    return (Flags & LWA_ALPHA) && Layered() ? Alpha : 255;
  }
  static bool ColourKey() {
    COLORREF Key = 0;
    DWORD Flags = 0;
    GetLayeredWindowAttributes(FormGhost->Handle(), &Key, nullptr, &Flags);
    return Layered() && (Flags & LWA_COLORKEY) && Key == 0xFFFBF1;
  }
  static bool Layered() { return GetWindowLongA(FormGhost->Handle(), GWL_EXSTYLE) & LONG(WS_EX_LAYERED); }
  static bool Topmost() { return GetWindowLongA(FormGhost->Handle(), GWL_EXSTYLE) & LONG(WS_EX_TOPMOST); }
  static RECT Bounds() {
    return RECT{FormGhost->Left(), FormGhost->Top(), FormGhost->Left() + FormGhost->Width(),
                FormGhost->Top() + FormGhost->Height()};
  }
};

TEST(Translucency, AlphaOfAPercentage) {
  const std::pair<int, int> Cases[] = {{20, 204},
                                       {30, 178},
                                       {95, 12},
                                       {1, 252},
                                       {0, 255},
                                       {100, 0},
                                       // hand-edited values out of the editors' range
                                       {-5, 255},
                                       {250, 0}};
  for (const auto& [Percent, Alpha] : Cases) {
    SCOPED_TRACE(Percent);
    EXPECT_EQ(TTranslucency::AlphaOfPercent(Percent), Alpha);
  }
}

TEST_F(GamerView, TheNormalViewsTranslucencyAndTransparency) {
  Start();
  EXPECT_FALSE(Layered());
  // The value alone changes nothing while the row is off.
  FormGhost->kvDBSpinEditTranslucent->SetValue(50);
  FormGhost->kvDBSpinEditTranslucentChange(nullptr);
  EXPECT_EQ(Alpha(), 255);
  Check("Translucent", true);
  EXPECT_EQ(Alpha(), 127);
  FormGhost->kvDBSpinEditTranslucent->SetValue(20);
  FormGhost->kvDBSpinEditTranslucentChange(nullptr);
  EXPECT_EQ(Alpha(), 204);
  // The colour key is the video area's background.
  EXPECT_EQ(FormGhost->TransparentColorValue(), FormGhost->vcPanelVideo->Color());
  Check("Transparency", true);
  EXPECT_TRUE(ColourKey());
  Check("Translucent", false);
  EXPECT_EQ(Alpha(), 255);
  EXPECT_TRUE(ColourKey());
  Check("Transparency", false);
  EXPECT_FALSE(Layered());
}

// A desktop without a compositing manager keeps translucent windows opaque: switching
// translucency on says so, instead of seeming to do nothing.
TEST_F(GamerView, TranslucencyTheDesktopCannotShowIsSaidSo) {
  struct TEffects : TWindowEffects {
    bool TranslucencyShown() override { return Shown; }
    bool Shown = false;
  } Effects;
  SetWindowEffects(&Effects);
  struct TUninstall {
    ~TUninstall() { SetWindowEffects(nullptr); }
  } Uninstall;
  Start();
  auto Message = [] { return FormGhost->vcStatusBar1->Panels()->Items(0)->Text(); };
  EXPECT_EQ(Message().find(TTranslucency::NotShownMessage), std::string::npos);
  Check("Translucent", true);
  EXPECT_NE(Message().find(TTranslucency::NotShownMessage), std::string::npos);
  EXPECT_EQ(Alpha(), 204) << "the window asks for it all the same";
  Check("Translucent", false);
  // With a compositor nothing is said.
  FormGhost->ClearStatusMessage();
  Effects.Shown = true;
  Check("Translucent", true);
  EXPECT_EQ(Message().find(TTranslucency::NotShownMessage), std::string::npos);
  // Gamer view hides the status bar: a word said there would be read in the normal view after,
  // about a translucency it no longer has.
  Check("Translucent", false);
  Effects.Shown = false;
  Option("Translucent Gamer")->SetChecked(true);
  Check("Gamer View Enable", true);
  EXPECT_EQ(Alpha(), 178);
  Check("Gamer View Enable", false);
  EXPECT_EQ(Message().find(TTranslucency::NotShownMessage), std::string::npos);
}

TEST_F(GamerView, ThereAndBackRestoresTheNormalWindow) {
  WriteText("korcam.ini",
            "[Options]\nTranslucent=False\nTranslucent Gamer=True\nTranslucent Gamer Value=30\n"
            "Always on top=False\n");
  Start();
  FormGhost->SetBounds(40, 30, 760, 540);
  const RECT Normal = Bounds();
  const int32_t SplitterLeft = FormGhost->SplitterLeft();
  const int32_t HideTag = FormGhost->vcImageBtnHide->Tag();
  const int32_t PanelWidth = FormGhost->vcPanelInspector->Width();
  ASSERT_GT(PanelWidth, 1);
  // The other pages' panels, which gamer view leaves alone.
  const int32_t AlbumWidth = FormGhost->vcPanelAlbumLeft->Width();
  const int32_t ImageWidth = FormGhost->vcPanelImage->Width();
  EXPECT_EQ(Alpha(), 255);

  Check("Gamer View Enable", true);
  EXPECT_TRUE(DataModule1->ActionGamers->Checked());
  EXPECT_TRUE(FormGhost->Visible());
  EXPECT_TRUE(Topmost());
  EXPECT_EQ(Alpha(), 178);
  EXPECT_FALSE(FormGhost->vcPanelTitle->Visible());
  EXPECT_FALSE(FormGhost->vcStatusBar1->Visible());
  EXPECT_TRUE(DataModule1->ActionButtons->Visible() && DataModule1->ActionButtons->Checked());
  EXPECT_EQ(FormGhost->ActionToolBar2->HorzMargin(), 3);
  EXPECT_EQ(FormGhost->ImageMain->Hint(), "Double-click to restore a Normal View");
  EXPECT_EQ(FormGhost->vcPanelInspector->Width(), 1) << "the options panel collapsed";
  // The gamer size applies, and the window fits around it.
  EXPECT_EQ(FormGhost->VideoWidth(), 176);
  EXPECT_EQ(FormGhost->VideoHeight(), 144);
  EXPECT_EQ(FormGhost->ClientWidth(), FormGhost->Splitter1->Width() + 176 + 2);
  EXPECT_EQ(FormGhost->ClientHeight(),
            FormGhost->ActionToolBar2->Height() + 144 + FormGhost->PageControl1->TabHeight());
  // The page control's frame lies outside the client area, on every side: the picture is whole,
  // its last rows included.
  EXPECT_EQ(FormGhost->PageControl1->Top(), -1);
  EXPECT_EQ(FormGhost->PageControl1->Height(), FormGhost->ClientHeight() + 2);
  const POINT PictureEnd = FormGhost->ScreenToClient(FormGhost->ImageMain->ClientToScreen(
      POINT{FormGhost->ImageMain->Width(), FormGhost->ImageMain->Height()}));
  EXPECT_LE(PictureEnd.y, FormGhost->ClientHeight());
  EXPECT_LE(PictureEnd.x, FormGhost->ClientWidth());
  // The normal window is kept in the hidden rows.
  EXPECT_EQ(Option("FormWidth")->EditText(), "760");
  EXPECT_EQ(Option("FormLeft")->EditText(), "40");
  EXPECT_EQ(Option("SplitterLeft")->EditText(), std::to_string(SplitterLeft));
  EXPECT_EQ(Option("BtnHideTag")->EditText(), std::to_string(HideTag));

  Check("Gamer View Enable", false);
  EXPECT_FALSE(DataModule1->ActionGamers->Checked());
  EXPECT_TRUE(FormGhost->Visible());
  EXPECT_EQ(Bounds().left, Normal.left);
  EXPECT_EQ(Bounds().top, Normal.top);
  EXPECT_EQ(Bounds().right, Normal.right);
  EXPECT_EQ(Bounds().bottom, Normal.bottom);
  EXPECT_FALSE(Topmost());
  EXPECT_EQ(Alpha(), 255) << "translucent only in gamer view";
  EXPECT_TRUE(FormGhost->vcPanelTitle->Visible());
  EXPECT_TRUE(FormGhost->vcStatusBar1->Visible());
  EXPECT_FALSE(FormGhost->vcGroupBoxButtons->Visible()) << "this edition keeps the button box hidden";
  EXPECT_FALSE(DataModule1->ActionButtons->Visible());
  EXPECT_EQ(FormGhost->ActionToolBar2->HorzMargin(), 5);
  EXPECT_EQ(FormGhost->SplitterLeft(), SplitterLeft);
  EXPECT_EQ(FormGhost->vcPanelInspector->Width(), PanelWidth);
  EXPECT_EQ(FormGhost->vcPanelAlbumLeft->Width(), AlbumWidth) << "the album's tree";
  EXPECT_EQ(FormGhost->vcPanelImage->Width(), ImageWidth) << "the Image page's options";
  EXPECT_EQ(FormGhost->vcImageBtnHide->Tag(), HideTag);
  EXPECT_EQ(FormGhost->ImageMain->Hint(), "Double-click to Album page");
  EXPECT_EQ(FormGhost->VideoWidth(), 320) << "the normal size is back";
  EXPECT_EQ(FormGhost->PageControl1->Top(), FormGhost->vcPanelTitle->Height());
  // The hide buttons sit half-way down their splitters of the pages' heights now.
  const auto Centred = [](TvcImageBtn* Button, TControl* Panel, TControl* ToolBar) {
    return Button->Top() == (Panel->Height() + (ToolBar ? ToolBar->Height() : 0) - Button->Height()) / 2;
  };
  EXPECT_TRUE(Centred(FormGhost->vcImageBtnHide, FormGhost->vcPanelInspector, nullptr));
  EXPECT_TRUE(
      Centred(FormGhost->vcImageBtnImageHide, FormGhost->vcPanelImage, FormGhost->ActionToolBarImage));

  // A panel hidden before gamer view stays hidden after it.
  FormGhost->vcImageBtnHideClick(nullptr);
  ASSERT_EQ(FormGhost->vcPanelInspector->Width(), 1);
  Check("Gamer View Enable", true);
  Check("Gamer View Enable", false);
  EXPECT_EQ(FormGhost->vcPanelInspector->Width(), 1);
  EXPECT_EQ(FormGhost->vcImageBtnHide->Tag(), 1);
  FormGhost->vcImageBtnHideClick(nullptr);
  EXPECT_EQ(FormGhost->vcPanelInspector->Width(), PanelWidth);

  // With "Always on top" the window stays above the others.
  Check("Always on top", true);
  Check("Gamer View Enable", true);
  Check("Gamer View Enable", false);
  EXPECT_TRUE(Topmost());
}

// A hidden options panel is one pixel wide but used to keep its rows as Tab stops: Tab walked
// into them and the arrow keys changed a value out of sight (F8 and gamer view alike).
TEST_F(GamerView, TheKeysDoNotReachAHiddenOptionsPanel) {
  Start();
  TvcPanel* Panel = FormGhost->vcPanelInspector;
  const std::string Rate = Option("Preview Rate")->EditText();
  const struct {
    const char* Name;
    std::function<void()> Hide, Show;
  } Cases[] = {
      {"F8", [] { FormGhost->vcImageBtnHideClick(nullptr); },
       [] { FormGhost->vcImageBtnHideClick(nullptr); }},
      {"gamer view", [] { Check("Gamer View Enable", true); }, [] { Check("Gamer View Enable", false); }},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    FormGhost->InspectorOptions->SetFocus();
    Pump();
    ASSERT_TRUE(Panel->ContainsControl(FormGhost->ActiveControl()));
    Case.Hide();
    Pump();
    ASSERT_EQ(Panel->Width(), 1);
    EXPECT_FALSE(Panel->ContainsControl(FormGhost->ActiveControl()));
    for (int Step = 0; Step < 3; ++Step) {
      Keys({VK_TAB});
      EXPECT_FALSE(Panel->ContainsControl(FormGhost->ActiveControl()));
      // The arrows act where the focus is (on the title strip they would turn the page: the
      // WebCam page comes back first).
      Keys({VK_DOWN, VK_DOWN});
      FormGhost->vcButtonGroupTitlevcShapeBtnWebCam->SetDown(true);
      FormGhost->vcButtonGroupTitlevcShapeBtnWebCamClick(nullptr);
    }
    EXPECT_EQ(Option("Preview Rate")->EditText(), Rate);
    Case.Show();
    Pump();
    EXPECT_GT(Panel->Width(), 1);
    EXPECT_TRUE(Panel->Enabled()) << "shown again, it takes the keys again";
  }
}

// Gamer view's small window holds the live picture alone: neither F8 nor the hide button nor the
// splitter brings the options panel over it.
TEST_F(GamerView, TheOptionsPanelStaysAwayUntilTheNormalView) {
  Start();
  TvcPanel* Panel = FormGhost->vcPanelInspector;
  const int32_t Shown = Panel->Width();
  ASSERT_GT(Shown, 1);
  Check("Gamer View Enable", true);
  ASSERT_EQ(Panel->Width(), 1);
  Keys({VK_F8});
  Pump();
  EXPECT_EQ(Panel->Width(), 1);
  EXPECT_TRUE(FormGhost->ImageMain->Visible());
  EXPECT_FALSE(FormGhost->vcImageBtnHide->Enabled());
  EXPECT_FALSE(FormGhost->Splitter1->Enabled());

  Check("Gamer View Enable", false);
  EXPECT_EQ(Panel->Width(), Shown);
  EXPECT_TRUE(FormGhost->vcImageBtnHide->Enabled());
  EXPECT_TRUE(FormGhost->Splitter1->Enabled());
  Keys({VK_F8});
  Pump();
  EXPECT_EQ(Panel->Width(), 1) << "in the normal view F8 hides it as before";
}

// Gamer view's small window is no maximised one: the window is restored first and maximised
// again on the way back, its contents filling it both ways.
TEST_F(GamerView, AMaximisedWindowIsRestoredForGamerViewAndMaximisedAfter) {
  Start();
  FormGhost->SetBounds(40, 30, 760, 540);
  FormGhost->SetWindowState(wsMaximized);
  Pump();
  ASSERT_TRUE(IsZoomed(FormGhost->Handle()));

  Check("Gamer View Enable", true);
  EXPECT_FALSE(IsZoomed(FormGhost->Handle()));
  EXPECT_EQ(FormGhost->WindowState(), wsNormal);
  EXPECT_EQ(FormGhost->ClientWidth(), FormGhost->Splitter1->Width() + 176 + 2);
  EXPECT_EQ(FormGhost->ClientHeight(),
            FormGhost->ActionToolBar2->Height() + 144 + FormGhost->PageControl1->TabHeight());
  EXPECT_EQ(Option("FormWidth")->EditText(), "760") << "the normal bounds are the ones kept";
  EXPECT_EQ(Option("FormLeft")->EditText(), "40");

  Check("Gamer View Enable", false);
  Pump();
  EXPECT_TRUE(IsZoomed(FormGhost->Handle()));
  EXPECT_EQ(FormGhost->WindowState(), wsMaximized);
  EXPECT_EQ(FormGhost->PageControl1->Width(), FormGhost->ClientWidth() + 2);
  EXPECT_EQ(FormGhost->vcStatusBar1->Top() + FormGhost->vcStatusBar1->Height(), FormGhost->ClientHeight());
  FormGhost->SetWindowState(wsNormal);
  Pump();
  EXPECT_EQ(Bounds().left, 40);
  EXPECT_EQ(Bounds().right, 800);
}

TEST_F(GamerView, GamerTranslucencyActsAtOnceInEitherView) {
  WriteText("korcam.ini", "[Options]\nTranslucent=True\nTransparency value=20\nTranslucent Gamer=True\n");
  Start();
  EXPECT_EQ(Alpha(), 204);
  // In the normal view the gamer value sets the alpha at once, with blending already on.
  FormGhost->kvDBSpinEditTranslucentGamer->SetValue(50);
  FormGhost->kvDBSpinEditTranslucentGamerChange(nullptr);
  EXPECT_EQ(Alpha(), 127);
  Check("Gamer View Enable", true);
  EXPECT_EQ(Alpha(), 127);
  // Switching the gamer row off ends blending, on brings its own value back.
  Check("Translucent Gamer", false);
  EXPECT_EQ(Alpha(), 255);
  Check("Translucent Gamer", true);
  EXPECT_EQ(Alpha(), 127);
  // The live effects' master keeps gamer view's own translucency.
  Option("Enable Image Effects")->DoItemChanged();
  EXPECT_EQ(Alpha(), 127);
  Check("Gamer View Enable", false);
  EXPECT_EQ(Alpha(), 204) << "the normal view's value is back";
}

TEST_F(GamerView, TheGamerSizeRowAndTheSizeActionInGamerView) {
  Start();
  // Outside gamer view the gamer row changes nothing.
  Option("Video Window Size Gamer")->SetEditText("352 x 288");
  Option("Video Window Size Gamer")->DoItemChanged();
  EXPECT_EQ(FormGhost->VideoWidth(), 320);
  Check("Gamer View Enable", true);
  EXPECT_EQ(FormGhost->VideoWidth(), 352);
  // Ctrl+S steps the gamer row and fits the window around the new size.
  DataModule1->ActionVideoWindowSize->Execute();
  EXPECT_EQ(Option("Video Window Size Gamer")->EditText(), "640 x 480");
  EXPECT_EQ(Option("Video Window Size")->EditText(), "320 x 240");
  EXPECT_EQ(FormGhost->VideoWidth(), 640);
  EXPECT_EQ(FormGhost->ClientWidth(), FormGhost->Splitter1->Width() + 640 + 2);
}

// A size the list does not hold (the driver's own, or one of its format dialog) comes back too.
TEST_F(GamerView, LeavingGamerViewKeepsASizeTheListDoesNotHold) {
  Start();
  Option("Video Window Size")->SetEditText("1280 x 720");
  Option("Video Window Size")->DoItemChanged();
  Check("Gamer View Enable", true);
  EXPECT_EQ(FormGhost->VideoWidth(), 176);
  Check("Gamer View Enable", false);
  EXPECT_EQ(Option("Video Window Size")->EditText(), "1280 x 720");
  EXPECT_EQ(FormGhost->VideoWidth(), 1280);
  EXPECT_EQ(FormGhost->VideoHeight(), 720);
}

// Gamer view entered at start-up hides the window for the switch; a window started into the tray
// stays there.
TEST_F(GamerView, AStartIntoTheTrayInGamerViewStaysInTheTray) {
  struct TTray : TNotifyArea {
    bool Exists() override { return true; }
    bool Add(const TNotifyIconData&) override { return true; }
    bool Modify(const TNotifyIconData&) override { return true; }
    bool Delete(HWND, UINT) override { return true; }
  } Tray;
  SetNotifyArea(&Tray);
  struct TUninstall {
    ~TUninstall() { SetNotifyArea(nullptr); }
  } Uninstall;
  WriteText("korcam.ini", "[Options]\nMinimize on start=True\nGamer View Enable=True\n");
  Start();
  EXPECT_TRUE(FormGhost->InTray());
  EXPECT_FALSE(IsWindowVisible(FormGhost->Handle()));
  EXPECT_FALSE(FormGhost->vcPanelTitle->Visible()) << "in gamer view all the same";
}

TEST_F(GamerView, ARealCloseInGamerViewKeepsTheNormalBoundsForTheNextStart) {
  Start();
  FormGhost->SetBounds(20, 10, 700, 520);
  Check("Gamer View Enable", true);
  CloseForReal();
  Restart();
  // The next start restores the normal window, then enters gamer view again.
  EXPECT_TRUE(Option("Gamer View Enable")->IsChecked());
  EXPECT_FALSE(FormGhost->vcPanelTitle->Visible());
  EXPECT_TRUE(Topmost());
  EXPECT_EQ(FormGhost->ClientWidth(), FormGhost->Splitter1->Width() + 176 + 2);
  Check("Gamer View Enable", false);
  EXPECT_EQ(FormGhost->Left(), 20);
  EXPECT_EQ(FormGhost->Width(), 700);
  EXPECT_EQ(FormGhost->Height(), 520);
  // The options panel was shown before gamer view: the file holds gamer view's collapsed width,
  // and the panel comes back as wide as it was, its button saying it is shown.
  EXPECT_GT(FormGhost->vcPanelInspector->Width(), 1);
  EXPECT_EQ(FormGhost->vcImageBtnHide->Tag(), 0);
}

// Gamer view keeps the live picture in sight. The last saved picture shown in its place would sit
// there frozen, cut to gamer view's small size, with its toggle gone from the view's tool bar and
// deaf to the double-click that leaves the view.
TEST_F(GamerView, TheLastSavedPictureMakesWayForTheLiveOne) {
  Start();
  TDataModule1* Module = DataModule1;
  Module->ActionCaptureImage->Execute();
  Advance(20, 1);
  ASSERT_TRUE(Module->ActionLastSaved->Enabled());
  Module->ActionLastSaved->Execute();
  ASSERT_TRUE(FormGhost->ImageLastShot->Visible());

  Check("Gamer View Enable", true);
  EXPECT_TRUE(FormGhost->ImageMain->Visible());
  EXPECT_FALSE(FormGhost->ImageLastShot->Visible());
  EXPECT_FALSE(Module->ActionLastSaved->Checked()) << "the tool says what is shown";
  FormGhost->ImageMainDblClick(FormGhost->ImageMain);
  EXPECT_FALSE(Option("Gamer View Enable")->IsChecked());
  // Back in the normal view the toggle works as before.
  Module->ActionLastSaved->Execute();
  EXPECT_TRUE(FormGhost->ImageLastShot->Visible());
  EXPECT_FALSE(FormGhost->ImageMain->Visible());
}

TEST_F(GamerView, MaximisedInGamerViewTheWindowLeavesItAtItsNormalBounds) {
  Start();
  FormGhost->SetBounds(40, 30, 760, 540);
  Check("Gamer View Enable", true);
  FormGhost->SetWindowState(wsMaximized);
  Pump();
  ASSERT_TRUE(IsZoomed(FormGhost->Handle()));

  Check("Gamer View Enable", false);
  Pump();
  EXPECT_FALSE(IsZoomed(FormGhost->Handle()));
  EXPECT_EQ(Bounds().left, 40);
  EXPECT_EQ(Bounds().top, 30);
  EXPECT_EQ(Bounds().right, 800);
  EXPECT_EQ(Bounds().bottom, 570);
}

// Ctrl+G pressed twice in quick succession: the second press is handled while the first switch
// still lays the window out (it handles pending messages), and used to start a switch inside it.
// The window ended in a mix of both views: gamer view's controls on a maximised window kept above
// all others. Each press counts; the window ends in the view the last one asks for.
TEST_F(GamerView, PressesThatComeDuringASwitchAreSwitchedAfterIt) {
  Start();
  FormGhost->SetBounds(40, 30, 760, 540);
  FormGhost->SetWindowState(wsMaximized);
  Pump();
  ASSERT_TRUE(IsZoomed(FormGhost->Handle()));
  const auto InView = [](bool Gamer) {
    return Option("Gamer View Enable")->IsChecked() == Gamer &&
           DataModule1->ActionGamers->Checked() == Gamer && FormGhost->vcPanelTitle->Visible() != Gamer &&
           FormGhost->vcStatusBar1->Visible() != Gamer && DataModule1->ActionButtons->Visible() == Gamer &&
           Topmost() == Gamer && (IsZoomed(FormGhost->Handle()) != FALSE) != Gamer && FormGhost->Visible();
  };
  for (const int Presses : {2, 3}) {
    SCOPED_TRACE(Presses);
    FormGhost->SetFocus();
    Pump();
    InjectKey(VK_CONTROL, true);
    for (int Press = 0; Press < Presses; ++Press) InjectKeyStroke('G');
    InjectKey(VK_CONTROL, false);
    Pump();
    Pump();
    EXPECT_TRUE(InView(Presses % 2 == 1));
    if (Presses % 2 == 1) Check("Gamer View Enable", false);
    Pump();
    ASSERT_TRUE(InView(false));
  }
  FormGhost->SetWindowState(wsNormal);
  Pump();
  EXPECT_EQ(Bounds().left, 40) << "the normal bounds are still the ones kept";
  EXPECT_EQ(Bounds().right, 800);
}

}  // namespace

// Gamer view is there for the live picture. Stored on with the Album or the Image page last open,
// the next start fitted the small window around that page instead, with no title strip to switch
// pages and gamer view's own key working on the WebCam page only.
TEST_F(GamerView, AStartInGamerViewShowsTheLivePictureWhateverPageWasOpen) {
  for (const char* Page : {"1", "2"}) {
    SCOPED_TRACE(std::string("TitleActiveButton=") + Page);
    // A driver chosen before: a first start would open the WebCam page for the choice of one.
    WriteText("korcam.ini",
              std::string("[Options]\nSelect driver=no driver\nGamer View Enable=True\nTitleActiveButton=") +
                  Page + "\n");
    Start();
    EXPECT_FALSE(FormGhost->vcPanelTitle->Visible()) << "in gamer view";
    EXPECT_EQ(FormGhost->PageControl1->ActivePage(), FormGhost->TabSheetWebCam);
    EXPECT_TRUE(FormGhost->vcButtonGroupTitlevcShapeBtnWebCam->Down());
    // Leaving by its key (which acts on the WebCam page only) gives the normal view back.
    Check("Gamer View Enable", false);
    EXPECT_TRUE(FormGhost->vcPanelTitle->Visible());
    Stop();
  }
}
