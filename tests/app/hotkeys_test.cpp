// The main window's keys, seen before the focused control: each row of the table on its page,
// with its condition, and whether the key goes on to the control.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "platform/rtl/fileutils.h"
#include "platform/shell/desktopopener.h"
#include "platform/user/input.h"
#include "platform/user/winuser.h"
#include "tests/app/picturetest.h"

namespace {

enum class TPage { WebCam, Album, Image };

class HotKeys : public TAppTest {
 protected:
  void SetUp() override {
    TAppTest::SetUp();
    SyntheticCameraSettings().Present = false;
    // The Image page's file, between two others so that every move is open to it; a case takes
    // it away to see the keys that need it do nothing.
    ForceDirectories(Path("My Pictures"));
    for (const char* Name : {"My Pictures/a.jpg", "My Pictures/shot.jpg", "My Pictures/z.jpg"})
      WriteJpegFile(Path(Name), 8, 6, [](int, int) { return 0x808080u; });
    // A help file with its start page, for F1.
    WriteText("korcam.chm", "");
    WriteText("korcam.htm", "<html></html>");
    WriteText("korcam.ini", "[Options]\nSelectedPathName=" + Path("My Pictures/shot.jpg") + "\n");
    Start();
    // The actions whose own handlers belong to other pages or end the program only count here.
    TDataModule1* Module = DataModule1;
    for (TAction* Action :
         {Module->ActionExit, Module->ActionCaptureImage, Module->ActionBack, Module->ActionHome,
          Module->ActionRefresh, Module->ActionSlideImage, Module->ActionCopyImage, Module->ActionSaveImage,
          Module->ActionFirstImage, Module->ActionNextImage, Module->ActionPrevImage, Module->ActionLastImage,
          Module->ActionDeleteImage, Module->ActionIncImage, Module->ActionDecImage, Module->ActionRealImage,
          Module->ActionImageEffects})
      Action->OnExecute = TNotifyEvent([this, Action](TObject*) { ++Ran[Action]; });
    SetDesktopOpener([this](const std::string& Target) { return Opened.push_back(Target), true; });
  }
  void TearDown() override {
    SetDesktopOpener(nullptr);
    TAppTest::TearDown();
  }

  void ShowPage(TPage Page) {
    switch (Page) {
      case TPage::WebCam:
        FormGhost->vcButtonGroupTitlevcShapeBtnWebCam->SetDown(true);
        FormGhost->vcButtonGroupTitlevcShapeBtnWebCamClick(nullptr);
        break;
      case TPage::Album:
        FormGhost->vcButtonGroupTitlevcShapeBtnAlbum->SetDown(true);
        FormGhost->vcButtonGroupTitlevcShapeBtnAlbumClick(nullptr);
        break;
      case TPage::Image:
        FormGhost->vcButtonGroupTitlevcShapeBtnImage->SetDown(true);
        FormGhost->vcButtonGroupTitlevcShapeBtnImageClick(nullptr);
        break;
    }
    Pump();
  }
  // The row's editor with the focus, as a click on the row gives it.
  TkvDBSpinEdit* FocusRowEditor(TkvInspectorItem* Row, TkvDBSpinEdit* Field) {
    Row->GetInspector()->SetFocus();
    Row->GetInspector()->SetActiveItem(Row);
    Pump();
    if (!Field->Focused()) Field->SetFocus();
    Pump();
    return Field;
  }
  // The key as the window's preview sees it; answers whether it goes on to the control.
  bool Press(WORD Key, TShiftState Shift) {
    FormGhost->FormKeyDown(FormGhost, Key, Shift);
    Pump();
    return Key != 0;
  }

 public:
  // What the hooked actions ran, and what the desktop was asked to open.
  std::map<TAction*, int> Ran;
  std::vector<std::string> Opened;
};

const TShiftState None{};
const TShiftState Alt{ssAlt};
const TShiftState Ctrl{ssCtrl};
const TShiftState CtrlAlt{ssCtrl, ssAlt};

// One key on one page: what it did (checked after it), and whether the control still gets it.
struct TCase {
  const char* Name;
  TPage Page;
  WORD Key;
  TShiftState Shift;
  std::function<bool(HotKeys&)> Done;
  bool PassesOn;
};

TEST_F(HotKeys, EveryRowOnItsPage) {
  TDataModule1* Module = DataModule1;
  const auto RanOnce = [](TAction* Action) {
    return [Action](HotKeys& Test) { return Test.Ran[Action] == 1; };
  };
  const auto OnPage = [](TTabSheet* Page) {
    return [Page](HotKeys&) { return FormGhost->PageControl1->ActivePage() == Page; };
  };
  const auto Nothing = [](HotKeys& Test) { return Test.Ran.empty() && Test.Opened.empty(); };
  const bool WatermarkBefore = Option("Enable picture stamp")->IsChecked();
  const bool EffectsBefore = Option("Enable Image Effects")->IsChecked();
  const bool ExpandedBefore = FormGhost->OptionsView().Expanded();
  const bool ImageExpandedBefore = FormGhost->ImageOptionsView().Expanded();
  const TCase Cases[] = {
      {"F1: the help, and the control gets the key too", TPage::WebCam, VK_F1, None,
       [](HotKeys& Test) { return Test.Opened.size() == 1; }, true},
      {"Alt+X: the exit action, the key goes on", TPage::Album, 'X', Alt, RanOnce(Module->ActionExit), true},
      {"Alt+A: the Album page", TPage::WebCam, 'A', Alt, OnPage(FormGhost->TabSheetAlbum), false},
      {"Alt+W on the Album page: the WebCam page", TPage::Album, 'W', Alt, OnPage(FormGhost->TabSheetWebCam),
       false},
      {"Ctrl+Alt+I: the Image page (the Alt row comes first)", TPage::Album, 'I', CtrlAlt,
       OnPage(FormGhost->TabSheetImage), false},
      {"Ctrl+W on the Album page: nothing", TPage::Album, 'W', Ctrl,
       [WatermarkBefore](HotKeys&) { return Option("Enable picture stamp")->IsChecked() == WatermarkBefore; },
       true},
      {"Ctrl+W on the WebCam page: the watermark", TPage::WebCam, 'W', Ctrl,
       [WatermarkBefore](HotKeys&) {
         return Option("Enable picture stamp")->IsChecked() != WatermarkBefore &&
                DataModule1->ActionMark->Checked() != WatermarkBefore;
       },
       false},
      {"Ctrl+E: the effects", TPage::WebCam, 'E', Ctrl,
       [EffectsBefore](HotKeys&) { return Option("Enable Image Effects")->IsChecked() != EffectsBefore; },
       false},
      {"Ctrl+P: the picture button", TPage::WebCam, 'P', Ctrl,
       [](HotKeys&) { return FormGhost->vcShapeBtnLocally->Down() && Option("Enable Picture")->IsChecked(); },
       false},
      {"Ctrl+I: a picture now", TPage::WebCam, 'I', Ctrl, RanOnce(Module->ActionCaptureImage), false},
      {"Ctrl+S: the next video size", TPage::WebCam, 'S', Ctrl,
       [](HotKeys&) { return Option("Video Window Size")->EditText() == "352 x 288"; }, false},
      {"F9: every row expands or collapses", TPage::WebCam, VK_F9, None,
       [ExpandedBefore](HotKeys&) { return FormGhost->OptionsView().Expanded() != ExpandedBefore; }, false},
      {"F8: the options panel hides", TPage::WebCam, VK_F8, None,
       [](HotKeys&) { return FormGhost->vcPanelInspector->Width() == 1; }, false},
      // Without a camera these rows' actions and buttons are disabled: the keys go on.
      {"Ctrl+D without a camera", TPage::WebCam, 'D', Ctrl, Nothing, true},
      {"Ctrl+M without a camera", TPage::WebCam, 'M', Ctrl, Nothing, true},
      {"Ctrl+L before a picture was saved", TPage::WebCam, 'L', Ctrl, Nothing, true},
      {"Ctrl+T without a camera", TPage::WebCam, 'T', Ctrl, Nothing, true},
      {"Ctrl+C: the picture server is never on", TPage::WebCam, 'C', Ctrl, Nothing, true},
      {"Ctrl+Alt+B on the Album page", TPage::Album, 'B', CtrlAlt, RanOnce(Module->ActionBack), false},
      {"Ctrl+Alt+H on the Album page", TPage::Album, 'H', CtrlAlt, RanOnce(Module->ActionHome), false},
      {"Ctrl+Alt+R on the Album page", TPage::Album, 'R', CtrlAlt, RanOnce(Module->ActionRefresh), false},
      {"Ctrl+Alt+C: icons", TPage::Album, 'C', CtrlAlt,
       [](HotKeys&) { return FormGhost->ShellListView1->ViewStyle() == vsIcon; }, false},
      {"Ctrl+Alt+S: small icons", TPage::Album, 'S', CtrlAlt,
       [](HotKeys&) { return FormGhost->ShellListView1->ViewStyle() == vsSmallIcon; }, false},
      {"Ctrl+Alt+L: list", TPage::Album, 'L', CtrlAlt,
       [](HotKeys&) { return FormGhost->ShellListView1->ViewStyle() == vsList; }, false},
      {"Ctrl+Alt+P: report", TPage::Album, 'P', CtrlAlt,
       [](HotKeys&) { return FormGhost->ShellListView1->ViewStyle() == vsReport; }, false},
      {"Ctrl+Alt+H on the WebCam page: nothing", TPage::WebCam, 'H', CtrlAlt, Nothing, true},
      {"F9 on the Image page", TPage::Image, VK_F9, None,
       [ImageExpandedBefore](HotKeys&) {
         return FormGhost->ImageOptionsView().Expanded() != ImageExpandedBefore;
       },
       false},
      {"F8 on the Image page", TPage::Image, VK_F8, None,
       [](HotKeys&) { return FormGhost->vcPanelImage->Width() == 1; }, false},
      {"Alt+L: slide show", TPage::Image, 'L', Alt, RanOnce(Module->ActionSlideImage), false},
      {"Alt+C: copy", TPage::Image, 'C', Alt, RanOnce(Module->ActionCopyImage), false},
      {"Alt+S: save as", TPage::Image, 'S', Alt, RanOnce(Module->ActionSaveImage), false},
      {"Alt+E: the Image page's effects", TPage::Image, 'E', Alt, RanOnce(Module->ActionImageEffects), false},
      {"Home", TPage::Image, VK_HOME, None, RanOnce(Module->ActionFirstImage), false},
      {"Right", TPage::Image, VK_RIGHT, None, RanOnce(Module->ActionNextImage), false},
      {"Left", TPage::Image, VK_LEFT, None, RanOnce(Module->ActionPrevImage), false},
      {"End", TPage::Image, VK_END, None, RanOnce(Module->ActionLastImage), false},
      {"Delete", TPage::Image, VK_DELETE, None, RanOnce(Module->ActionDeleteImage), false},
      {"numeric-pad +", TPage::Image, VK_ADD, None, RanOnce(Module->ActionIncImage), false},
      {"numeric-pad -", TPage::Image, VK_SUBTRACT, None, RanOnce(Module->ActionDecImage), false},
      {"numeric-pad /", TPage::Image, VK_DIVIDE, None, RanOnce(Module->ActionRealImage), false},
      {"Home on the WebCam page: the control's", TPage::WebCam, VK_HOME, None, Nothing, true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    ShowPage(Case.Page);
    Ran.clear();
    Opened.clear();
    EXPECT_EQ(Press(Case.Key, Case.Shift), Case.PassesOn);
    EXPECT_TRUE(Case.Done(*this));
  }

  // Without the Image page's file its keys do nothing and reach the control.
  for (const char* Name : {"My Pictures/a.jpg", "My Pictures/shot.jpg", "My Pictures/z.jpg"})
    std::filesystem::remove(Path(Name));
  ShowPage(TPage::Image);
  for (const WORD Key : {WORD(VK_HOME), WORD(VK_RIGHT), WORD(VK_DELETE), WORD(VK_ADD), WORD(VK_F9)}) {
    SCOPED_TRACE(Key);
    Ran.clear();
    EXPECT_TRUE(Press(Key, None));
    EXPECT_TRUE(Ran.empty());
  }
  EXPECT_TRUE(Press('L', Alt));
}

// Alt+M asks to minimise; Ctrl+G switches gamer view on and off.
// With the focus on the title strip, its keys (the arrows round the strip, Home and End, with or
// without Ctrl) turn the page with its button: the button down and the page shown always agree.
TEST_F(HotKeys, TitleStripArrowsTurnThePage) {
  ShowPage(TPage::WebCam);
  TvcShapeBtn* const WebCam = FormGhost->vcButtonGroupTitlevcShapeBtnWebCam;
  TvcShapeBtn* const Album = FormGhost->vcButtonGroupTitlevcShapeBtnAlbum;
  TvcShapeBtn* const Image = FormGhost->vcButtonGroupTitlevcShapeBtnImage;
  const struct {
    WORD Key;
    TShiftState Shift;
    TvcShapeBtn* Down;
    TTabSheet* Page;
  } Steps[] = {
      {VK_RIGHT, None, Album, FormGhost->TabSheetAlbum},  {VK_DOWN, None, Image, FormGhost->TabSheetImage},
      {VK_DOWN, None, WebCam, FormGhost->TabSheetWebCam}, {VK_LEFT, None, Image, FormGhost->TabSheetImage},
      {VK_HOME, Ctrl, WebCam, FormGhost->TabSheetWebCam}, {VK_END, None, Image, FormGhost->TabSheetImage},
      {VK_UP, None, Album, FormGhost->TabSheetAlbum},
  };
  for (const auto& Step : Steps) {
    // A page may take the focus into itself (the album's tree): the user tabs back to the strip.
    FormGhost->vcButtonGroupTitle->SetFocus();
    Pump();
    ASSERT_TRUE(FormGhost->vcButtonGroupTitle->Focused());
    Press(Step.Key, Step.Shift);
    EXPECT_TRUE(Step.Down->Down()) << Step.Down->Name();
    EXPECT_EQ(FormGhost->PageControl1->ActivePage(), Step.Page) << Step.Down->Name();
  }
}

// On the Image page with its file there, the picture keys are the page's also while the title
// strip has the focus (the window sees every key first): they move through the pictures and do
// not turn the page.
TEST_F(HotKeys, PictureKeysOnTheImagePageWinOverTheTitleStrip) {
  ShowPage(TPage::Image);
  TDataModule1* Module = DataModule1;
  const std::pair<WORD, TAction*> Keys[] = {{VK_RIGHT, Module->ActionNextImage},
                                            {VK_LEFT, Module->ActionPrevImage},
                                            {VK_HOME, Module->ActionFirstImage},
                                            {VK_END, Module->ActionLastImage}};
  for (const auto& [Key, Action] : Keys) {
    SCOPED_TRACE(Action->Name());
    FormGhost->vcButtonGroupTitle->SetFocus();
    Pump();
    ASSERT_TRUE(FormGhost->vcButtonGroupTitle->Focused());
    EXPECT_FALSE(Press(Key, None));
    EXPECT_EQ(Ran[Action], 1);
    EXPECT_EQ(FormGhost->PageControl1->ActivePage(), FormGhost->TabSheetImage);
  }
}

// The dialog keys open only the dialogs the driver offers; one it does not offer runs nothing and
// leaves "Video Options" repeating the dialog used last.
TEST_F(HotKeys, DialogKeysOpenOnlyTheDriversDialogs) {
  TDataModule1* Module = DataModule1;
  ShowPage(TPage::WebCam);
  Module->ActionVideoOptions->SetEnabled(true);
  Module->ActionVideoOptions->SetTag(1);
  const struct {
    const char* Name;
    WORD Key;
    TAction* Action;
    bool Offered;
  } Cases[] = {
      {"Ctrl+T", 'T', Module->ActionFormatSetup, true},
      {"Ctrl+V", 'V', Module->ActionSourceSetup, false},
      {"Ctrl+R", 'R', Module->ActionVideoCompression, true},
      {"Ctrl+O", 'O', Module->ActionVideoOutput, false},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Case.Action->SetVisible(Case.Offered);
    Case.Action->OnExecute = TNotifyEvent([this, &Case](TObject*) { ++Ran[Case.Action]; });
    Press(Case.Key, Ctrl);
    EXPECT_EQ(Ran[Case.Action], Case.Offered ? 1 : 0);
    EXPECT_EQ(Module->ActionVideoOptions->Tag(), 1);
  }
}

TEST_F(HotKeys, MinimiseAndGamerView) {
  EXPECT_FALSE(Press('M', Alt));
  EXPECT_TRUE(IsIconic(FormGhost->Handle()));
  EXPECT_FALSE(Application->Terminated());
  ShowWindow(FormGhost->Handle(), SW_RESTORE);
  Pump();

  EXPECT_FALSE(Press('G', Ctrl));
  EXPECT_TRUE(Option("Gamer View Enable")->IsChecked());
  EXPECT_TRUE(DataModule1->ActionGamers->Checked());
  EXPECT_FALSE(FormGhost->vcPanelTitle->Visible());
  // F9 does nothing while the options are out of sight.
  const bool Expanded = FormGhost->OptionsView().Expanded();
  Press(VK_F9, None);
  EXPECT_EQ(FormGhost->OptionsView().Expanded(), Expanded);
  EXPECT_FALSE(Press('G', Ctrl));
  EXPECT_FALSE(Option("Gamer View Enable")->IsChecked());
  EXPECT_TRUE(FormGhost->vcPanelTitle->Visible());
  EXPECT_EQ(FormGhost->ImageMain->Hint(), "Double-click to Album page");
}

// Typed for real: Ctrl+G into gamer view and out again hides and shows the window while Ctrl is
// held; Alt+I afterwards must still be Alt+I (Ctrl stayed down, and it read as Ctrl+Alt+I).
TEST_F(HotKeys, AltChordsAfterGamerViewThereAndBack) {
  ShowPage(TPage::WebCam);
  auto Chord = [this](int Modifier, int Key) {
    InjectKey(Modifier, true);
    InjectKeyStroke(Key);
    InjectKey(Modifier, false);
    Pump();
  };
  Chord(VK_CONTROL, 'G');
  ASSERT_TRUE(Option("Gamer View Enable")->IsChecked());
  Chord(VK_CONTROL, 'G');
  ASSERT_FALSE(Option("Gamer View Enable")->IsChecked());
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
  Chord(VK_MENU, 'I');
  EXPECT_TRUE(FormGhost->vcButtonGroupTitlevcShapeBtnImage->Down());
}

// Ctrl+Alt chords typed for real: the window hears Alt as well as Ctrl.
TEST_F(HotKeys, CtrlAltChordsTypedForReal) {
  ShowPage(TPage::Album);
  for (const auto& [Key, Style] : {std::pair<int, TViewStyle>{'P', vsReport}, {'L', vsList}}) {
    InjectKey(VK_CONTROL, true);
    InjectKey(VK_MENU, true);
    InjectKeyStroke(Key);
    InjectKey(VK_MENU, false);
    InjectKey(VK_CONTROL, false);
    Pump();
    EXPECT_EQ(FormGhost->ShellListView1->ViewStyle(), Style) << char(Key);
  }
}

// In a text field of the Image page's table (a row's editor) the keys that edit its text are its
// own: Delete deletes a character, not the picture's file; the arrows, Home and End move the
// caret, not to another picture; the numeric pad's minus types a sign. Elsewhere on the page they
// act on the pictures.
TEST_F(HotKeys, ImagePageKeysThatEditTextStayInATextField) {
  ShowPage(TPage::Image);
  TkvDBSpinEdit* Field = FocusRowEditor(ImageOption("Wave Ratio"), FormGhost->kvDBSpinImageEditWaveRatio);
  ASSERT_TRUE(Field->Focused());
  for (const WORD Key : {WORD(VK_DELETE), WORD(VK_HOME), WORD(VK_END), WORD(VK_LEFT), WORD(VK_RIGHT),
                         WORD(VK_ADD), WORD(VK_SUBTRACT), WORD(VK_DIVIDE)}) {
    SCOPED_TRACE(Key);
    Ran.clear();
    EXPECT_TRUE(Press(Key, None));
    EXPECT_TRUE(Ran.empty());
  }
  EXPECT_TRUE(FileExists(Path("My Pictures/shot.jpg")));
  // Alt+C is no editing key: the picture is copied from the field too.
  Ran.clear();
  EXPECT_FALSE(Press('C', Alt));
  EXPECT_EQ(Ran[DataModule1->ActionCopyImage], 1);
}

// The options panel hidden (F8) with a row's editor open: the field is out of sight, so the page's
// keys act on the pictures, and the field is no longer the one keys go to.
TEST_F(HotKeys, ImagePageKeysActOnThePicturesOnceTheFieldIsHidden) {
  ShowPage(TPage::Image);
  TkvDBSpinEdit* Field = FocusRowEditor(ImageOption("Wave Ratio"), FormGhost->kvDBSpinImageEditWaveRatio);
  ASSERT_TRUE(Field->Focused());
  const std::string Before = Field->Text();
  FormGhost->vcImageBtnImageHideClick(nullptr);
  Pump();
  EXPECT_FALSE(Field->Focused());
  Ran.clear();
  EXPECT_FALSE(Press(VK_END, None));
  EXPECT_EQ(Ran[DataModule1->ActionLastImage], 1);
  EXPECT_EQ(Field->Text(), Before);
}

// A key that runs its command is not also typed into the field that has the focus: Ctrl+M is a
// line break, Ctrl+V a paste, Ctrl+I a tab. A key that runs nothing reaches the field as before.
TEST_F(HotKeys, AKeyThatRunsItsCommandTypesNothing) {
  ShowPage(TPage::WebCam);
  TkvDBSpinEdit* Field = FocusRowEditor(Option("Text Font Size"), FormGhost->kvDBSpinEditTextFontSize);
  ASSERT_TRUE(Field->Focused());
  std::u32string Typed;
  Field->OnKeyPress = TKeyPressEvent([&Typed](TObject*, char32_t& Key) { Typed += Key; });
  const std::string Before = Field->Text();
  auto Chord = [this](int Key) {
    InjectKey(VK_CONTROL, true);
    InjectKeyStroke(Key);
    InjectKey(VK_CONTROL, false);
    Pump();
  };
  // Ctrl+Q is no key of the window's: its character goes on.
  Chord('Q');
  EXPECT_EQ(Typed, U"\x11");
  Typed.clear();
  const bool EffectsBefore = Option("Enable Image Effects")->IsChecked();
  Chord('E');
  EXPECT_NE(Option("Enable Image Effects")->IsChecked(), EffectsBefore);
  EXPECT_EQ(Typed, U"");
  EXPECT_EQ(Field->Text(), Before);
  Field->OnKeyPress = nullptr;
}

}  // namespace
