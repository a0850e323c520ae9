// The window shell: the video block centred in its area, the options panel's splitter and F8
// button, F9 over the option tables, the title buttons' pages, the status message's ten seconds,
// the tray menu, the tool bar's toggles clicked as a user clicks them, and the About page's links.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/shell/optionhints.h"
#include "platform/backends/headless/headless.h"
#include "platform/forms/actions/actiontoolbar.h"
#include "platform/forms/commctrl/commctrl.h"
#include "platform/forms/core/timer.h"
#include "platform/forms/widgets/menus.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/profile.h"
#include "platform/shell/desktopopener.h"
#include "platform/shell/launcher.h"
#include "platform/user/desktopservices.h"
#include "platform/user/input.h"
#include "tests/app/apptest.h"
#include "tests/app/picturetest.h"

namespace {

// A desktop's tray that takes every icon.
class TTestTray : public TNotifyArea {
 public:
  bool Exists() override { return true; }
  bool Add(const TNotifyIconData&) override { return true; }
  bool Modify(const TNotifyIconData&) override { return true; }
  bool Delete(HWND, UINT) override { return true; }
};

// What the desktop's opener would be asked to open.
class TRecordingLauncher : public TProgramLauncher {
 public:
  TRecordingLauncher() : FPrevious(SetProgramLauncher(this)) {}
  ~TRecordingLauncher() override { SetProgramLauncher(FPrevious); }
  int Launch(const TLaunchRequest& Request) override {
    std::string Line = Request.Program;
    for (const std::string& Argument : Request.Arguments) Line += "|" + Argument;
    Opened.push_back(Line);
    return 0;
  }
  std::vector<std::string> Opened;

 private:
  TProgramLauncher* FPrevious;
};

class Shell : public TAppTest {
 protected:
  void SetUp() override {
    TAppTest::SetUp();
    // Without a camera the still picture stands in; the shell does not need one.
    SyntheticCameraSettings().Present = false;
  }
  void TearDown() override {
    TAppTest::TearDown();
    SetNotifyArea(nullptr);
  }

  // A left click at a point of a control, as the user makes it.
  void ClickAt(TControl* Control, int X, int Y) {
    const POINT At = Control->ClientToScreen(POINT{X, Y});
    InjectMouseClick(VK_LBUTTON, At.x, At.y);
    Pump();
  }
  void Click(TControl* Control) { ClickAt(Control, Control->Width() / 2, Control->Height() / 2); }
  // The tool bar's button of an action, clicked; a tool past the bar's end is picked from the
  // chevron's menu (Through says which way it went).
  void ClickTool(TAction* Action, bool* Through = nullptr) {
    TActionToolBar* Bar = FormGhost->ActionToolBar2;
    TActionToolButton* Button = Bar->FindButton(Action);
    ASSERT_NE(Button, nullptr) << Action->Name();
    const bool Hidden = Bar->OverflowIndex() >= 0 && Bar->IndexOfButton(Button) >= Bar->OverflowIndex();
    if (Through) *Through = Hidden;
    if (!Hidden) {
      Click(Button);
      return;
    }
    bool Picked = false;
    Application->OnIdle = TIdleEvent([&](TObject*, bool& Done) {
      Done = false;
      TPopupMenu* Menu = Bar->DroppedMenu();
      if (!Menu || Picked) return;
      Picked = true;
      // Down to the tool's entry (separators are passed over), then Enter.
      for (int Index = 0; Index < Menu->Items()->Count(); ++Index) {
        TMenuItem* Item = Menu->Items()->Items(Index);
        if (Item->Caption() == "-") continue;
        InjectKeyStroke(VK_DOWN);
        if (Item->Action() == Action) break;
      }
      InjectKeyStroke(VK_RETURN);
    });
    const RECT Chevron = Bar->ChevronRect();
    ClickAt(Bar, (Chevron.left + Chevron.right) / 2, (Chevron.top + Chevron.bottom) / 2);
    Application->OnIdle = TIdleEvent();
    EXPECT_TRUE(Picked) << Action->Name();
  }
  TTestTray Tray;
  // A mouse drag from one point of a control to another, the left button held.
  void Drag(TControl* Control, POINT From, POINT To) {
    const POINT Start = Control->ClientToScreen(From);
    const POINT End = Control->ClientToScreen(To);
    InjectMouseButton(VK_LBUTTON, true, Start.x, Start.y);
    Pump();
    InjectMouseMove((Start.x + End.x) / 2, (Start.y + End.y) / 2);
    Pump();
    InjectMouseMove(End.x, End.y);
    Pump();
    InjectMouseButton(VK_LBUTTON, false, End.x, End.y);
    Pump();
  }
  // A key with modifiers held around it (VK_CONTROL, VK_MENU), through the window's key preview.
  void Chord(std::initializer_list<int> Modifiers, int Key) {
    for (int Modifier : Modifiers) InjectKey(Modifier, true);
    InjectKeyStroke(Key);
    for (int Modifier : Modifiers) InjectKey(Modifier, false);
    Pump();
  }
};

// ---- the video block ---------------------------------------------------------------------------

TEST_F(Shell, TheVideoBlockIsCentredAndKeptInItsArea) {
  Start();
  TvcPanel* Area = FormGhost->vcPanelVideo;
  TvcPanel* Block = FormGhost->vcPanelContain;
  TvcPanel* Video = FormGhost->vcPanel1;
  const int ToolBar = FormGhost->ActionToolBar2->Height();
  ASSERT_GT(ToolBar, 0);
  ASSERT_EQ(FormGhost->vcGroupBoxButtons->Width(), 320);

  // The default size: in the middle of the area, below the tool bar, as wide as the video.
  FormGhost->SetVideoSize(320, 240);
  FormGhost->ArrangePanels();
  EXPECT_EQ(Block->Width(), 320);
  EXPECT_EQ(Block->Height(), 240);
  EXPECT_EQ(Block->Left(), Area->Width() / 2 - 160);
  EXPECT_EQ(Block->Top(), ToolBar / 2 + Area->Height() / 2 - 120);
  EXPECT_EQ(Video->Left(), 0);

  // Wider than the area: the left edge of the area, never left of it; too high to centre below
  // the tool bar: right under it.
  FormGhost->SetVideoSize(Area->Width() + 40, Area->Height() - ToolBar / 2 + 2);
  FormGhost->ArrangePanels();
  EXPECT_EQ(Block->Left(), 0);
  EXPECT_EQ(Block->Top(), ToolBar);
  EXPECT_EQ(Video->Width(), Area->Width() + 40);

  // The button box wider than the video: the block takes its width and centres the video in it;
  // in gamer view the box is out of the picture and the block sits under the tool bar.
  FormGhost->SetVideoSize(160, 120);
  FormGhost->ArrangePanels();
  EXPECT_EQ(Block->Width(), 320);
  EXPECT_EQ(Video->Left(), 80);
  EXPECT_EQ(FormGhost->vcGroupBoxButtons->Left(), 0);
  Option("Gamer View Enable")->SetChecked(true);
  FormGhost->ArrangePanels();
  EXPECT_EQ(Block->Width(), 160);
  EXPECT_EQ(Video->Left(), 0);
  EXPECT_EQ(Block->Top(), ToolBar);
  Option("Gamer View Enable")->SetChecked(false);
}

// ---- the options panel -------------------------------------------------------------------------

TEST_F(Shell, F8HidesAndRestoresTheOptionsPanel) {
  Start();
  TvcPanel* Panel = FormGhost->vcPanelInspector;
  TvcImageBtn* Hide = FormGhost->vcImageBtnHide;
  const int Width = Panel->Width();
  ASSERT_GT(Width, 1);
  EXPECT_EQ(Hide->Hint(), "Hide Options F8");

  Keys({VK_F8});
  EXPECT_EQ(Panel->Width(), 1);
  EXPECT_TRUE(Hide->Down());
  EXPECT_EQ(Hide->Hint(), "Restore Options F8");
  // A resize while hidden leaves it hidden and keeps the width to come back to.
  FormGhost->SetWidth(FormGhost->Width() + 30);
  Pump();
  EXPECT_EQ(Panel->Width(), 1);
  EXPECT_EQ(FormGhost->SplitterLeft(), Width);

  Keys({VK_F8});
  EXPECT_EQ(Panel->Width(), Width);
  EXPECT_FALSE(Hide->Down());
  EXPECT_EQ(Hide->Hint(), "Hide Options F8");
  // The hide button's own click does the same.
  Click(Hide);
  EXPECT_EQ(Panel->Width(), 1);
}

// The hide and expand buttons draw pictures from the form, one per state where the state shows in
// the picture; without one they would draw the empty button's placeholder frame. The pictures
// cover the whole button, so no part of it is cut away from the mouse.
TEST_F(Shell, TheHideAndExpandButtonsHavePicturesOfTheirSize) {
  Start();
  for (TvcImageBtn* Button : {FormGhost->vcImageBtnHide, FormGhost->vcImageBtnImageHide,
                              FormGhost->vcImageBtnExpand, FormGhost->vcImageBtnImageExpand}) {
    SCOPED_TRACE(Button->Name());
    ASSERT_FALSE(Button->Image()->Empty());
    EXPECT_EQ(Button->Image()->Width(), Button->Width());
    EXPECT_EQ(Button->Image()->Height(), Button->Height());
    EXPECT_EQ(Button->TransparentColor(), vcNoTransparentColor);
  }
  // The hide buttons show which way the panel goes: hidden, their picture points the other way.
  for (TvcImageBtn* Hide : {FormGhost->vcImageBtnHide, FormGhost->vcImageBtnImageHide}) {
    SCOPED_TRACE(Hide->Name());
    ASSERT_FALSE(Hide->ImageDown()->Empty());
    EXPECT_EQ(Hide->ImageDown()->Width(), Hide->Width());
    EXPECT_EQ(Hide->ImageDown()->Height(), Hide->Height());
    EXPECT_FALSE(Hide->ImageDown()->Equals(Hide->Image()));
  }
}

TEST_F(Shell, DraggingTheSplitterSizesThePanelAndCentresTheHideButton) {
  Start();
  TvcPanel* Panel = FormGhost->vcPanelInspector;
  TSplitter* Splitter = FormGhost->Splitter1;
  TvcImageBtn* Hide = FormGhost->vcImageBtnHide;
  const int Width = Panel->Width();
  // Grabbed above the hide button, which sits on the splitter's middle.
  Drag(Splitter, POINT{Splitter->Width() / 2, 5}, POINT{Splitter->Width() / 2 + 40, 5});
  EXPECT_EQ(Panel->Width(), Width + 40);
  EXPECT_EQ(FormGhost->SplitterLeft(), Width + 40);
  EXPECT_EQ(Hide->Left() + Hide->Width() / 2, Splitter->Left() + Splitter->Width() / 2);
  EXPECT_EQ(Hide->Top(), (Panel->Height() - Hide->Height()) / 2);
  // The video block follows the narrower area.
  EXPECT_EQ(FormGhost->vcPanelContain->Left(),
            std::max(0, FormGhost->vcPanelVideo->Width() / 2 - FormGhost->vcPanelContain->Width() / 2));

  // Dragged open from hidden, the panel counts as shown again.
  Keys({VK_F8});
  ASSERT_EQ(Panel->Width(), 1);
  Drag(Splitter, POINT{Splitter->Width() / 2, 5}, POINT{Splitter->Width() / 2 + 100, 5});
  EXPECT_GT(Panel->Width(), 1);
  EXPECT_FALSE(Hide->Down());
  EXPECT_EQ(Hide->Hint(), "Hide Options F8");
  EXPECT_EQ(FormGhost->SplitterLeft(), Panel->Width());

  // Dragged shut to its edge, the panel is hidden: F8 brings it back at the width it had before
  // the drag.
  const int Before = Panel->Width();
  const int Left = Splitter->Left();
  Drag(Splitter, POINT{Splitter->Width() / 2, 5}, POINT{Splitter->Width() / 2 - Left - 20, 5});
  EXPECT_EQ(Panel->Width(), 1);
  EXPECT_TRUE(Hide->Down());
  EXPECT_EQ(Hide->Hint(), "Restore Options F8");
  Keys({VK_F8});
  EXPECT_EQ(Panel->Width(), Before);
  EXPECT_FALSE(Hide->Down());
  // A width of none from the settings file gives the panel's first width back.
  Keys({VK_F8});
  FormGhost->SetSplitterLeft(0);
  Keys({VK_F8});
  EXPECT_EQ(Panel->Width(), Width);
  EXPECT_EQ(Hide->Hint(), "Hide Options F8");
}

// A panel hidden wide and restored in a window narrowed meanwhile comes back at the room the
// window leaves it: the picture, its tool bar and the splitter stay in sight.
TEST_F(Shell, APanelRestoredInANarrowerWindowLeavesThePageItsRoom) {
  THeadlessBackend Backend{1600, 1000};
  // The Image page shows its options beside a picture.
  ForceDirectories(Path("My Pictures"));
  WriteJpegFile(Path("My Pictures/a.jpg"), 8, 6, [](int, int) { return 0x808080u; });
  WriteText("korcam.ini", "[Options]\nSelectedPathName=" + Path("My Pictures/a.jpg") + "\n");
  Start();
  struct TCase {
    TvcShapeBtn* Page;
    TvcPanel* Panel;
    TSplitter* Splitter;
    TvcImageBtn* Hide;
    TControl* Picture;
  } const Cases[] = {
      {FormGhost->vcButtonGroupTitlevcShapeBtnWebCam, FormGhost->vcPanelInspector, FormGhost->Splitter1,
       FormGhost->vcImageBtnHide, FormGhost->vcPanelVideo},
      {FormGhost->vcButtonGroupTitlevcShapeBtnImage, FormGhost->vcPanelImage, FormGhost->Splitter3,
       FormGhost->vcImageBtnImageHide, FormGhost->vcPanelAlbumImage},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Page->Caption());
    FormGhost->SetWidth(1200);
    Pump();
    Click(Case.Page);
    ASSERT_TRUE(Case.Splitter->Visible());
    ASSERT_GT(Case.Panel->Width(), 1);
    const int Grip = Case.Splitter->Width() / 2;
    Drag(Case.Splitter, POINT{Grip, 5}, POINT{Grip + 600 - Case.Panel->Width(), 5});
    ASSERT_GE(Case.Panel->Width(), 550);
    Click(Case.Hide);
    ASSERT_EQ(Case.Panel->Width(), 1);
    FormGhost->SetWidth(420);
    Pump();
    Click(Case.Hide);
    EXPECT_GT(Case.Panel->Width(), 1) << "restored";
    EXPECT_LE(Case.Panel->Width() + Case.Splitter->Width() + 160, FormGhost->ClientWidth());
    EXPECT_GE(Case.Picture->Width(), 160);
    EXPECT_LE(Case.Hide->Left() + Case.Hide->Width(), FormGhost->ClientWidth()) << "the hide button";
  }
}

// A window narrowed until it leaves a panel no room to show anything hides the panel, as one
// dragged shut, instead of leaving a sliver of it that F8 could neither restore nor hide: widened
// again, the window gives F8 the panel back at its width, and the settings file keeps that width.
// A sliver in a settings file of an earlier run comes back at the panel's first width.
TEST_F(Shell, AWindowTooNarrowForAPanelHidesItAndF8BringsItBack) {
  THeadlessBackend Backend{1600, 1000};
  ForceDirectories(Path("My Pictures"));
  WriteJpegFile(Path("My Pictures/a.jpg"), 8, 6, [](int, int) { return 0x808080u; });
  WriteText("korcam.ini", "[Options]\nSelectedPathName=" + Path("My Pictures/a.jpg") +
                              "\nPanelImageWidth=2\nSplitterImageLeft=2\nBtnImageHideTag=0\n");
  Start();
  TvcPanel* const ImagePanel = FormGhost->vcPanelImage;
  TvcImageBtn* const ImageHide = FormGhost->vcImageBtnImageHide;
  FormGhost->SetWidth(900);
  Pump();
  Click(FormGhost->vcButtonGroupTitlevcShapeBtnImage);
  ASSERT_TRUE(FormGhost->Splitter3->Visible());
  {
    SCOPED_TRACE("a sliver from the settings file");
    ASSERT_LE(ImagePanel->Width(), 2);
    Click(ImageHide);
    if (ImagePanel->Width() == 1) Click(ImageHide);
    EXPECT_GE(ImagePanel->Width(), 100) << "restored at the panel's first width";
  }

  struct TCase {
    TvcShapeBtn* Page;
    TvcPanel* Panel;
    TvcImageBtn* Hide;
    const char* Restore;
  } const Cases[] = {
      {FormGhost->vcButtonGroupTitlevcShapeBtnWebCam, FormGhost->vcPanelInspector, FormGhost->vcImageBtnHide,
       "Restore Options F8"},
      {FormGhost->vcButtonGroupTitlevcShapeBtnImage, ImagePanel, ImageHide, "Restore Image Options F8"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Page->Caption());
    FormGhost->SetWidth(900);
    Pump();
    Click(Case.Page);
    // The narrow window of the case before hid this page's panel as well.
    if (Case.Panel->Width() == 1) Click(Case.Hide);
    const int Shown = Case.Panel->Width();
    ASSERT_GE(Shown, 100);
    FormGhost->SetWidth(170);
    Pump();
    EXPECT_EQ(Case.Panel->Width(), 1) << "hidden, not a sliver";
    EXPECT_TRUE(Case.Hide->Down());
    EXPECT_EQ(Case.Hide->Hint(), Case.Restore);
    FormGhost->SetWidth(900);
    Pump();
    EXPECT_EQ(Case.Panel->Width(), 1) << "it stays hidden until F8";
    Click(Case.Hide);
    EXPECT_EQ(Case.Panel->Width(), Shown) << "F8 brings back the width it had";
    EXPECT_FALSE(Case.Hide->Down());
  }
  FormGhost->SetWidth(170);
  Pump();
  CloseForReal();
  EXPECT_GE(std::stoi(GetPrivateProfileStringA("Options", "SplitterLeft", "", SettingsPath())), 100);
  EXPECT_EQ(GetPrivateProfileStringA("Options", "BtnHideTag", "", SettingsPath()), "1");
}

// The album's folder panel has no hide button: a window narrowed below it, or a settings file
// of an earlier run that saved such a squeeze, leaves it the least width its splitter's drag gives
// it, so that its tree, its previews and the splitter stay in sight.
TEST_F(Shell, TheAlbumPanelKeepsTheWidthItsSplitterGivesIt) {
  THeadlessBackend Backend{1600, 1000};
  WriteText("korcam.ini", "[Options]\nSplitterAlbum=2\n");
  Start();
  TvcPanel* const Panel = FormGhost->vcPanelAlbumLeft;
  const int Least = FormGhost->Splitter2->MinSize();
  ASSERT_GT(Least, 2);
  FormGhost->SetWidth(900);
  Pump();
  Click(FormGhost->vcButtonGroupTitlevcShapeBtnAlbum);
  EXPECT_GE(Panel->Width(), Least) << "from the settings file";
  const int Grip = FormGhost->Splitter2->Width() / 2;
  Drag(FormGhost->Splitter2, POINT{Grip, 5}, POINT{Grip + 250 - Panel->Width(), 5});
  ASSERT_GE(Panel->Width(), 200);
  FormGhost->SetWidth(170);
  Pump();
  EXPECT_GE(Panel->Width(), Least) << "in a narrow window";
  FormGhost->SetWidth(900);
  Pump();
  EXPECT_GE(Panel->Width(), Least) << "widened again";
  CloseForReal();
  EXPECT_GE(std::stoi(GetPrivateProfileStringA("Options", "SplitterAlbum", "", SettingsPath())), Least);
}

// Every visible row, also those under a collapsed one, follows F9; the button tells what the
// next press does.
TEST_F(Shell, F9ExpandsAndCollapsesEveryRow) {
  Start();
  TkvDataInspector* Table = FormGhost->InspectorOptions;
  TvcImageBtn* Expand = FormGhost->vcImageBtnExpand;
  const auto Rows = [Table](bool Expanded) {
    int Other = 0;
    for (TkvInspectorItem* Item = Table->FirstItem(true); Item; Item = Item->NextItem(true, false))
      Other += Item->Expanded() != Expanded;
    return Other;
  };
  const bool First = !FormGhost->OptionsView().Expanded();
  Keys({VK_F9});
  EXPECT_EQ(Rows(First), 0);
  EXPECT_EQ(Expand->Hint(), First ? "Collapse Options F9" : "Expand Options F9");
  EXPECT_FALSE(Expand->Glyph()->Empty());
  Click(Expand);
  EXPECT_EQ(Rows(!First), 0);
  EXPECT_EQ(Expand->Hint(), First ? "Expand Options F9" : "Collapse Options F9");

  // With the title strip hidden (gamer view) the options are out of sight: F9 does nothing.
  FormGhost->vcPanelTitle->SetVisible(false);
  Keys({VK_F9});
  EXPECT_EQ(Rows(!First), 0);
  FormGhost->vcPanelTitle->SetVisible(true);

  // The expand button belongs to the options page of the outlook bar.
  Click(FormGhost->vcOutlookBar1vcShapeBtnAbout);
  EXPECT_FALSE(Expand->Visible());
  Click(FormGhost->vcOutlookBar1vcShapeBtnWebcam);
  EXPECT_TRUE(Expand->Visible());
}

// ---- pages -------------------------------------------------------------------------------------

TEST_F(Shell, TheTitleButtonsSwitchThePages) {
  Start();
  struct TCase {
    TvcShapeBtn* Button;
    TTabSheet* Page;
  } const Cases[] = {
      {FormGhost->vcButtonGroupTitlevcShapeBtnAlbum, FormGhost->TabSheetAlbum},
      {FormGhost->vcButtonGroupTitlevcShapeBtnImage, FormGhost->TabSheetImage},
      {FormGhost->vcButtonGroupTitlevcShapeBtnWebCam, FormGhost->TabSheetWebCam},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Button->Caption());
    Click(Case.Button);
    EXPECT_EQ(FormGhost->PageControl1->ActivePage(), Case.Page);
    EXPECT_TRUE(Case.Button->Down());
  }
  // A double click on the live picture opens the album.
  Click(FormGhost->vcButtonGroupTitlevcShapeBtnWebCam);
  Click(FormGhost->ImageMain);
  Click(FormGhost->ImageMain);
  EXPECT_EQ(FormGhost->PageControl1->ActivePage(), FormGhost->TabSheetAlbum);
  EXPECT_TRUE(FormGhost->vcButtonGroupTitlevcShapeBtnAlbum->Down());
}

// ---- the status message ------------------------------------------------------------------------

TEST_F(Shell, AStatusMessageShowsForTenSeconds) {
  Start();
  TvcStatusPanel* Panel = FormGhost->vcStatusBar1->Panels()->Items(0);
  EXPECT_EQ(Panel->Style(), psHint);
  FormGhost->ShowStatusMessage("Save locally failed");
  EXPECT_EQ(Panel->Style(), psTextOnly);
  EXPECT_EQ(Panel->Text(), "  Save locally failed");
  // A second message within the ten seconds goes with the first.
  Advance(8000, 100);
  FormGhost->ShowStatusMessage("Again");
  EXPECT_EQ(Panel->Text(), "  Again");
  Advance(1900, 100);
  EXPECT_EQ(Panel->Text(), "  Again");
  Advance(200, 100);
  EXPECT_EQ(Panel->Text(), "");
  EXPECT_EQ(Panel->Style(), psHintContainerOnly);
  EXPECT_FALSE(DataModule1->TimerIconInfo->Enabled());
  // The bar has no size grip: the window's frame sizes it.
  EXPECT_FALSE(FormGhost->vcStatusBar1->SizeGrip());
  EXPECT_FALSE(GetWindowLongA(FormGhost->vcStatusBar1->Handle(), GWL_STYLE) & SBARS_SIZEGRIP);
  // Every panel is drawn on the status colour.
  FormGhost->vcStatusBar1->Repaint();
  Pump();
  for (int Index = 0; Index < FormGhost->vcStatusBar1->Panels()->Count(); ++Index)
    EXPECT_EQ(FormGhost->vcStatusBar1->Panels()->Items(Index)->Color(), TColor(0xFBDDB5));
}

// ---- the tray ----------------------------------------------------------------------------------

TEST_F(Shell, TheTrayMenuPausesThePreviewAndOpenOrExitEndIt) {
  SetNotifyArea(&Tray);
  SyntheticCameraSettings().Present = true;
  Start();
  ASSERT_TRUE(FormGhost->Capture().Connected());
  SendMessageA(FormGhost->Handle(), WM_CLOSE, 0, 0);
  Pump();
  ASSERT_TRUE(FormGhost->InTray());
  // Motion detection is off: in the tray the preview rests.
  EXPECT_FALSE(DataModule1->TimerPreview->Enabled());

  DataModule1->PopupMenuTrayPopup(DataModule1->PopupMenuTray);
  EXPECT_TRUE(FormGhost->Capture().PreviewPaused());
  DataModule1->Open1->Click();
  Pump();
  EXPECT_FALSE(FormGhost->Capture().PreviewPaused());
  EXPECT_FALSE(FormGhost->InTray());
  EXPECT_TRUE(IsWindowVisible(FormGhost->Handle()));
  EXPECT_TRUE(DataModule1->TimerPreview->Enabled());

  // With motion detection on, the preview goes on in the tray.
  Option("Enable motion detection")->SetChecked(true);
  SendMessageA(FormGhost->Handle(), WM_CLOSE, 0, 0);
  Pump();
  EXPECT_TRUE(DataModule1->TimerPreview->Enabled());

  DataModule1->PopupMenuTrayPopup(DataModule1->PopupMenuTray);
  DataModule1->Close1->Click();
  Pump();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_TRUE(Exists("korcam.ini"));
}

// ---- the tool bar ------------------------------------------------------------------------------

TEST_F(Shell, TheToolBarTogglesActAndOpenTheirGroups) {
  Start();
  TDataModule1* Module = DataModule1;
  TkvDataInspector* Table = FormGhost->InspectorOptions;
  const auto OnlyOpen = [Table](const std::string& Key) {
    for (TkvInspectorItem* Item = Table->FirstItem(true); Item; Item = Item->NextSibling(true))
      if (Item->Expanded() != (Item->TagString() == Key)) return false;
    return true;
  };

  ClickTool(Module->ActionEffects);
  EXPECT_TRUE(Module->ActionEffects->Checked());
  EXPECT_TRUE(Option("Enable Image Effects")->IsChecked());
  EXPECT_TRUE(OnlyOpen("Image Effects"));
  ClickTool(Module->ActionEffects);
  EXPECT_FALSE(Option("Enable Image Effects")->IsChecked());

  ClickTool(Module->ActionMark);
  EXPECT_TRUE(Module->ActionMark->Checked());
  EXPECT_TRUE(Option("Enable picture stamp")->IsChecked());
  EXPECT_TRUE(OnlyOpen("Watermark"));

  // A picture on demand; then the last saved one can be shown in place of the live one.
  EXPECT_FALSE(Module->ActionLastSaved->Enabled());
  ClickTool(Module->ActionCaptureImage);
  Advance(20, 1);
  EXPECT_TRUE(Exists("My Pictures/kv0001.jpg"));
  ASSERT_TRUE(Module->ActionLastSaved->Enabled());
  ClickTool(Module->ActionLastSaved);
  EXPECT_TRUE(FormGhost->ImageLastShot->Visible());
  EXPECT_FALSE(FormGhost->ImageMain->Visible());
  ClickTool(Module->ActionLastSaved);
  EXPECT_FALSE(FormGhost->ImageLastShot->Visible());
  EXPECT_TRUE(FormGhost->ImageMain->Visible());

  // The help opens the help file's page where there is one.
  WriteText("korcam.chm", "");
  WriteText("korcam.htm", "<html></html>");
  std::vector<std::string> Opened;
  SetDesktopOpener([&Opened](const std::string& Target) { return Opened.push_back(Target), true; });
  ClickTool(Module->ActionHelp);
  SetDesktopOpener(nullptr);
  EXPECT_EQ(Opened, std::vector<std::string>{Path("korcam.htm")});

  ClickTool(Module->ActionGamers);
  EXPECT_TRUE(Option("Gamer View Enable")->IsChecked());
  EXPECT_FALSE(FormGhost->vcPanelTitle->Visible());
  // In gamer view the tool bar keeps the view's own tools; its "Buttons" tool brings the others
  // back, and the window fits around the video.
  ASSERT_TRUE(Module->ActionButtons->Visible());
  EXPECT_TRUE(Module->ActionButtons->Checked());
  EXPECT_FALSE(Module->ActionMark->Visible());
  EXPECT_FALSE(Module->ActionHelp->Visible());
  // The small window's bar has no room for it: it is in the chevron's menu.
  bool Chevron = false;
  ClickTool(Module->ActionButtons, &Chevron);
  EXPECT_TRUE(Chevron);
  EXPECT_TRUE(Module->ActionMark->Visible());
  EXPECT_TRUE(Module->ActionHelp->Visible());
  EXPECT_FALSE(Module->ActionHTTPServer->Visible());
  EXPECT_EQ(FormGhost->ClientWidth(), FormGhost->VideoWidth() + FormGhost->Splitter1->Width() + 2);
  EXPECT_EQ(FormGhost->ClientHeight(), FormGhost->VideoHeight() + FormGhost->ActionToolBar2->Height() +
                                           FormGhost->PageControl1->TabHeight());
  // Ctrl+G leaves gamer view.
  Chord({VK_CONTROL}, 'G');
  EXPECT_FALSE(Option("Gamer View Enable")->IsChecked());
  EXPECT_TRUE(FormGhost->vcPanelTitle->Visible());

  ClickTool(Module->ActionExit);
  EXPECT_TRUE(Application->Terminated());
}

// A toggle's group opens one row below the table's top, the group it follows in sight above it:
// the groups this edition hides take no row, so they take no scroll either.
TEST_F(Shell, AToggleOpensItsGroupOneRowBelowTheTop) {
  THeadlessBackend Backend{1024, 768};
  Start();
  FormGhost->SetBounds(FormGhost->Left(), FormGhost->Top(), 784, 480);
  Pump();
  TkvDataInspector* Table = FormGhost->InspectorOptions;
  TkvInspectorItem* Group = Option("Image Effects");
  TkvInspectorItem* Above = Group->PreviousSibling(true);
  ASSERT_NE(Above, nullptr);
  ASSERT_FALSE(Option("FTP Upload")->Visible());
  ASSERT_LT(Option("FTP Upload")->Index(), Group->Index()) << "a hidden group above this one";
  Chord({VK_CONTROL}, 'E');
  ASSERT_TRUE(Option("Enable Image Effects")->IsChecked());
  TkvInspectorItem* Top = Table->ItemAtRow(Table->TopRow());
  ASSERT_NE(Top, nullptr);
  EXPECT_EQ(Top, Above) << Top->Caption();
  EXPECT_EQ(Table->RowOfItem(Group), Table->TopRow() + 1);
  // The row Ctrl+E ticked shows under its group.
  const int32_t Enable = Table->RowOfItem(Option("Enable Image Effects"));
  EXPECT_GT(Enable, Table->TopRow());
  EXPECT_LT(Enable, Table->TopRow() + Table->VisibleRowCount());
}

// ---- the About page ----------------------------------------------------------------------------

// The options panel on the screen is what a full repaint shows: at start (the page buttons
// painted) and after each slide between the pages (no copies of a page button left behind).
TEST_F(Shell, TheOutlookPagesSlideWithoutTrails) {
  THeadlessBackend Backend{1024, 768};
  Start();
  TvcPanel* Panel = FormGhost->vcPanelInspector;
  std::vector<uint32_t> Before = Shown(Backend, Panel);
  EXPECT_TRUE(Before == Repainted(Backend, Panel)) << "at start";
  for (TvcShapeBtn* Page :
       {FormGhost->vcOutlookBar1vcShapeBtnAbout, FormGhost->vcOutlookBar1vcShapeBtnWebcam}) {
    SCOPED_TRACE(Page->Caption());
    Click(Page);
    Advance(1000, 20);
    Before = Shown(Backend, Panel);
    EXPECT_TRUE(Before == Repainted(Backend, Panel));
  }
}

// The tray menu's Exit, the motion button and the size action tell what they do in the status
// bar's hint panel.
TEST_F(Shell, HintsOfTheTrayExitTheMotionButtonAndTheSizeAction) {
  Start();
  EXPECT_EQ(DataModule1->Close1->Hint(), "Application Close");
  EXPECT_EQ(FormGhost->vcShapeBtnMotion->Hint(), "Enable motion detection cycle  Ctrl+D");
  EXPECT_EQ(DataModule1->ActionVideoWindowSize->Hint(), "Video Window Size.  Ctrl+S");
}

TEST_F(Shell, TheAboutLinksOpenThroughTheDesktop) {
  Start();
  Click(FormGhost->vcOutlookBar1vcShapeBtnAbout);
  // The outlook bar slides the page open.
  Advance(1000, 20);
  struct TCase {
    TvcLabel* Label;
    const char* Caption;
    const char* Opened;
  } const Cases[] = {
      {FormGhost->vcLabelWebSite, "Home page", "http://www.korvane.com/"},
      {FormGhost->vcLabelForum, "Forum", "http://www.korvane.com/forum/"},
      {FormGhost->vcLabelSupport, "Support", "mailto:support@korvane.com"},
      {FormGhost->vcLabelSales, "Sales", "mailto:sales@korvane.com"},
      {FormGhost->vcLabelInfo, "Info", "mailto:info@korvane.com"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Opened);
    ASSERT_TRUE(Case.Label->Visible());
    EXPECT_EQ(Case.Label->Caption(), Case.Caption);
    TRecordingLauncher Launcher;
    const POINT At = Case.Label->ClientToScreen(POINT{2, Case.Label->Height() / 2});
    InjectMouseMove(At.x, At.y);
    Pump();
    EXPECT_EQ(Case.Label->Font()->Color(), clBlue);
    InjectMouseClick(VK_LBUTTON, At.x, At.y);
    Pump();
    ASSERT_EQ(Launcher.Opened.size(), 1u);
    EXPECT_EQ(Launcher.Opened[0], std::string("xdg-open|") + Case.Opened);
    const POINT Away = Case.Label->Parent()->ClientToScreen(POINT{150, 250});
    InjectMouseMove(Away.x, Away.y);
    Pump();
    EXPECT_EQ(Case.Label->Font()->Color(), clBlack);
  }
}

}  // namespace
