// Start-up: the first start without a settings file, the handlers that start-up runs, and the
// stored values that start-up converts (a hand-edited file must not end the program).

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "app/datamodule1.h"
#include "app/formghost.h"
#include "platform/backends/headless/headless.h"
#include "platform/forms/core/screen.h"
#include "platform/forms/widgets/splitter.h"
#include "platform/gdi/rect.h"
#include "platform/rtl/profile.h"
#include "platform/user/winuser.h"
#include "tests/app/apptest.h"
#include "tests/platform/user/twomonitors.h"
#include "vcontrols/buttons/vcshapebtn.h"
#include "vcontrols/outlook/vcoutlookbar.h"

namespace {

using StartUp = TAppTest;

// On a screen smaller than the form the window used to be centred past the screen's top and left,
// its title bar out of reach.
TEST_F(StartUp, AFirstStartOnASmallScreenKeepsTheWindowOnIt) {
  THeadlessBackend Backend(640, 480);
  Start();
  EXPECT_GE(FormGhost->Left(), 0);
  EXPECT_GE(FormGhost->Top(), 0);
  EXPECT_LE(FormGhost->Left() + FormGhost->Width(), 640);
  EXPECT_LE(FormGhost->Top() + FormGhost->Height(), 480);
}

TEST_F(StartUp, FirstStartWithoutSettingsFile) {
  Start();
  EXPECT_FALSE(Exists("korcam.ini"));
  // Centred on the screen ("FormLeft" and the others are "-1"), halves rounded toward zero.
  EXPECT_EQ(FormGhost->Left(), (Screen->Width() - FormGhost->Width()) / 2);
  EXPECT_EQ(FormGhost->Top(), (Screen->Height() - FormGhost->Height()) / 2);
  EXPECT_EQ(FormGhost->VideoWidth(), 320);
  EXPECT_EQ(FormGhost->VideoHeight(), 240);
  EXPECT_EQ(Option("Log File")->EditText(), "korcam.log");
  EXPECT_EQ(FormGhost->Caption(), "Korvane Webcam Lite 1.1");
  EXPECT_EQ(Application->Title(), "Korvane Webcam Lite");
  EXPECT_EQ(FormGhost->vcLabelVersionAbout->Caption(), "Korvane Webcam Lite 1.1");
  EXPECT_EQ(DataModule1->TrayIcon->Hint(), "Korvane Webcam Lite");
  // The edition's hidden groups are hidden, their values kept.
  for (const char* Key : {"FTP Upload", "HTTP Server", "Email Settings", "Dial-Up", "Send Photo Webcam"}) {
    SCOPED_TRACE(Key);
    EXPECT_FALSE(Option(Key)->Visible());
  }
  EXPECT_EQ(Option("FTPFileName")->EditText(), "kv.jpg");
  // The still picture is what the form gave the live image; the image itself starts empty.
  ASSERT_NE(FormGhost->Composer().StillPicture(), nullptr);
  EXPECT_FALSE(FormGhost->Composer().StillPicture()->Graphic() == nullptr);
  // The album's view tags are the list's styles, whatever the form held.
  EXPECT_EQ(DataModule1->ActionIcon->Tag(), 0);
  EXPECT_EQ(DataModule1->ActionSmallIcon->Tag(), 1);
  EXPECT_EQ(DataModule1->ActionList->Tag(), 2);
  EXPECT_EQ(DataModule1->ActionReport->Tag(), 3);
  EXPECT_TRUE(DataModule1->Timer1->Enabled());
  EXPECT_TRUE(FormGhost->Created());
  EXPECT_TRUE(FormGhost->Visible());
}

TEST_F(StartUp, StoredWindowBoundsAndLayoutAreApplied) {
  // The window is centred with the form's own size first; the stored bounds come after.
  Start();
  const int FormHeight = FormGhost->Height();
  Stop();
  WriteText(
      "korcam.ini",
      "[Options]\nFormWidth=700\nFormHeight=500\nFormLeft=13\nFormTop=-1\nPanelWidth=640\nPanelHeight=480\n"
      // The live effects' master re-applies the video size at start-up: the size row agrees.
      "Video Window Size=640 x 480\n"
      "SplitterLeft=180\nPanelInspectorWidth=200\nDirectCurrNumber=17\nBtnHideTag=0\n"
      // The Image page's panel was hidden: it stays so, and keeps the width it had before.
      "BtnImageHideTag=1\nPanelImageWidth=1\nSplitterImageLeft=150\n");
  Start();
  EXPECT_EQ(FormGhost->Width(), 700);
  EXPECT_EQ(FormGhost->Height(), 500);
  EXPECT_EQ(FormGhost->Left(), 13);
  // "-1" keeps the centred value.
  EXPECT_EQ(FormGhost->Top(), (Screen->Height() - FormHeight) / 2);
  EXPECT_EQ(FormGhost->VideoWidth(), 640);
  EXPECT_EQ(FormGhost->VideoHeight(), 480);
  // A panel that is shown is remembered at the width it shows.
  EXPECT_EQ(FormGhost->SplitterLeft(), 200);
  EXPECT_EQ(FormGhost->vcPanelInspector->Width(), 200);
  EXPECT_EQ(FormGhost->vcPanelImage->Width(), 1);
  EXPECT_EQ(FormGhost->ImageOptionsPanel().RememberedWidth(), 150);
  EXPECT_EQ(FormGhost->Pictures().DirectSaveNumber(), 17);
  EXPECT_FALSE(FormGhost->vcImageBtnHide->Down());
  EXPECT_EQ(FormGhost->vcImageBtnHide->Hint(), "Hide Options F8");
  EXPECT_TRUE(FormGhost->vcImageBtnImageHide->Down());
  EXPECT_EQ(FormGhost->vcImageBtnImageHide->Hint(), "Restore Image Options F8");
}

// A hand-edited file may hold a text that does not convert: the value is logged and the option
// goes back to the form's own, and the program starts.
// Layout values beyond what the screen holds (a hand-edited or damaged settings file) are held
// to the screen: the window starts, paints, and the next settings file holds what it showed.
TEST_F(StartUp, LayoutValuesBeyondTheScreenAreHeldToIt) {
  WriteText("korcam.ini",
            "[Options]\nPanelInspectorWidth=100000\nPanelImageWidth=-5000\nSplitterLeft=2000000\n"
            "SplitterImageLeft=-7\nSplitterAlbum=99999\nFormWidth=50000\nFormHeight=40000\n"
            "FormLeft=-90000\nFormTop=90000\n");
  Start();
  FormGhost->Repaint();
  Pump();
  const int Width = Screen->Width(), Height = Screen->Height();
  EXPECT_LE(FormGhost->vcPanelInspector->Width(), Width);
  EXPECT_GE(FormGhost->vcPanelImage->Width(), 0);
  EXPECT_LE(FormGhost->SplitterLeft(), Width);
  EXPECT_LE(FormGhost->Width(), Width);
  EXPECT_LE(FormGhost->Height(), Height);
  // Some of the window stays on the screen.
  EXPECT_LT(FormGhost->Left(), Width);
  EXPECT_GT(FormGhost->Left() + FormGhost->Width(), 0);
  EXPECT_LT(FormGhost->Top(), Height);
  CloseForReal();
  const std::string Stored = ReadText("korcam.ini");
  EXPECT_EQ(Stored.find("100000"), std::string::npos);
  EXPECT_EQ(Stored.find("2000000"), std::string::npos);
}

// Two monitors: the first start centres the window on the primary monitor; stored bounds on the
// second monitor come back there; bounds that no monitor shows any more (a monitor since removed,
// the corner below the shorter monitor, far negative places) or that are larger than their
// monitor bring the window back whole onto the nearest monitor. After a real close the settings
// file holds where the window was shown, and the next start shows it there again.
TEST_F(StartUp, StoredBoundsComeBackOnTheirMonitorOrTheNearest) {
  TTwoMonitors Monitors;
  struct TCase {
    const char* Name;
    const char* Stored;  // "" for no settings file
    RECT Expected;       // the window's bounds; an empty one: centred on the primary monitor
  };
  const TCase Cases[] = {
      {"first start", "", {}},
      {"on the second monitor",
       "FormWidth=700\nFormHeight=500\nFormLeft=1400\nFormTop=100\n",
       {1400, 100, 2100, 600}},
      {"on a removed third monitor",
       "FormWidth=700\nFormHeight=500\nFormLeft=2600\nFormTop=100\n",
       {1604, 100, 2304, 600}},
      {"below the second monitor",
       "FormWidth=700\nFormHeight=500\nFormLeft=1500\nFormTop=900\n",
       {1500, 268, 2200, 768}},
      {"far negative", "FormWidth=700\nFormHeight=500\nFormLeft=-3000\nFormTop=-2000\n", {0, 0, 700, 500}},
      {"larger than the second monitor",
       "FormWidth=1600\nFormHeight=1000\nFormLeft=1300\nFormTop=0\n",
       {1280, 0, 2304, 768}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    std::filesystem::remove(SettingsPath());
    if (*Case.Stored) WriteText("korcam.ini", std::string("[Options]\n") + Case.Stored);
    Start();
    RECT Expected = Case.Expected;
    if (IsRectEmpty(&Expected)) {
      const int Width = FormGhost->Width(), Height = FormGhost->Height();
      Expected = RECT{(1280 - Width) / 2, (1024 - Height) / 2, 0, 0};
      Expected.right = Expected.left + Width;
      Expected.bottom = Expected.top + Height;
    }
    const RECT Shown = FormGhost->BoundsRect();
    EXPECT_EQ(Shown.left, Expected.left);
    EXPECT_EQ(Shown.top, Expected.top);
    EXPECT_EQ(Shown.right, Expected.right);
    EXPECT_EQ(Shown.bottom, Expected.bottom);
    CloseForReal();
    Restart();
    const RECT Again = FormGhost->BoundsRect();
    EXPECT_EQ(Again.left, Shown.left);
    EXPECT_EQ(Again.top, Shown.top);
    EXPECT_EQ(Again.right, Shown.right);
    EXPECT_EQ(Again.bottom, Shown.bottom);
    Stop();
  }
}

// Panels given their width in a wider window (a settings file from a larger screen, a window
// narrowed afterwards) give way: each page keeps the room its splitter's drag keeps, and the next
// settings file holds what was shown.
TEST_F(StartUp, PanelsLeaveTheirPageRoomInANarrowerWindow) {
  WriteText("korcam.ini",
            "[Options]\nFormWidth=700\nFormHeight=550\nPanelInspectorWidth=660\nSplitterLeft=660\n"
            "BtnHideTag=0\nPanelImageWidth=690\nSplitterImageLeft=690\nBtnImageHideTag=0\n"
            "SplitterAlbum=680\n");
  Start();
  const auto ExpectRoom = [this](const char* When) {
    SCOPED_TRACE(When);
    const std::pair<TControl*, TSplitter*> Panels[] = {{FormGhost->vcPanelInspector, FormGhost->Splitter1},
                                                       {FormGhost->vcPanelImage, FormGhost->Splitter3},
                                                       {FormGhost->vcPanelAlbumLeft, FormGhost->Splitter2}};
    for (const auto& [Panel, Splitter] : Panels) {
      SCOPED_TRACE(Panel->Name());
      EXPECT_GT(Panel->Width(), 1) << "a shown panel stays shown";
      EXPECT_LE(Panel->Width() + Splitter->Width() + 160, FormGhost->ClientWidth())
          << "room for a 160 x 120 picture";
    }
  };
  ExpectRoom("at the start");
  // Minimised (into the tray) and back, the window keeps its panels as they were.
  const int Shown = FormGhost->vcPanelInspector->Width();
  ShowWindow(FormGhost->Handle(), SW_MINIMIZE);
  Pump();
  ShowWindow(FormGhost->Handle(), SW_RESTORE);
  Pump();
  EXPECT_EQ(FormGhost->vcPanelInspector->Width(), Shown) << "minimised and back";
  FormGhost->SetWidth(480);
  Pump();
  ExpectRoom("narrowed");
  EXPECT_GE(FormGhost->vcPanelVideo->Width(), 160) << "the live picture's area";
  CloseForReal();
  EXPECT_LE(std::stoi(GetPrivateProfileStringA("Options", "SplitterLeft", "", SettingsPath())), 480);
}

// A stored window size reaches the pages only once the window has laid itself out: the hide
// buttons sit on their splitters' middles of the pages' real heights (each page's panel, with the
// Image page's tool bar above it, fills its page's height), and the exit button shows only where
// the page buttons leave it room, as a resize to that size would place them.
TEST_F(StartUp, AStoredWindowSizePlacesTheHideAndExitButtonsAsAResizeWould) {
  THeadlessBackend Backend(1600, 1000);
  struct TCase {
    const char* Name;
    int Width, Height;
    bool ExitShown;
  } const Cases[] = {
      {"larger than the form", 1200, 820, true},
      {"too narrow for the exit button", 360, 600, false},
  };
  const auto ExpectCentred = [](TvcImageBtn* Button, TTabSheet* Page) {
    EXPECT_EQ(Button->Top(), (Page->ClientHeight() - Button->Height()) / 2) << Page->Name();
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    WriteText("korcam.ini", "[Options]\nFormWidth=" + std::to_string(Case.Width) +
                                "\nFormHeight=" + std::to_string(Case.Height) + "\n");
    Start();
    ASSERT_EQ(FormGhost->Width(), Case.Width);
    ExpectCentred(FormGhost->vcImageBtnHide, FormGhost->TabSheetWebCam);
    TvcButtonGroup* Pages = FormGhost->vcButtonGroupTitle;
    TvcShapeBtn* Exit = FormGhost->vcShapeBtnExit;
    EXPECT_EQ(Pages->Left() + Pages->Width() < Exit->Left(), Case.ExitShown);
    EXPECT_EQ(Exit->Visible(), Case.ExitShown);
    FormGhost->vcButtonGroupTitlevcShapeBtnImage->Click();
    Pump();
    ExpectCentred(FormGhost->vcImageBtnImageHide, FormGhost->TabSheetImage);
    Stop();
  }
}

// The page buttons of the title strip and of the options bar show their selected page in bold:
// only that button is bold, whichever page the settings file opened, and after the user turns the
// page the bold moves with it.
TEST_F(StartUp, OnlyTheSelectedPageButtonsAreBold) {
  const auto ExpectBoldWhenDown = [](TvcCustomButtonGroup* Group) {
    for (int Index = 0; Index < Group->ButtonItems()->Count(); ++Index) {
      TvcCustomBitBtn* Button = Group->ButtonItems()->Items(Index)->Button();
      EXPECT_EQ(Button->Font()->Style().Contains(fsBold), Button->Down()) << Button->Name();
    }
  };
  const auto ExpectAll = [&] {
    ExpectBoldWhenDown(FormGhost->vcButtonGroupTitle);
    ExpectBoldWhenDown(FormGhost->vcOutlookBar1);
    ExpectBoldWhenDown(FormGhost->vcOutlookBarImage);
  };
  for (const char* Settings : {"", "[Options]\nTitleActiveButton=0\nOutlookBarActiveButton=0\n",
                               "[Options]\nTitleActiveButton=1\nOutlookBarActiveButton=1\n"}) {
    SCOPED_TRACE(Settings);
    WriteText("korcam.ini", Settings);
    Start();
    ExpectAll();
    FormGhost->vcButtonGroupTitlevcShapeBtnImage->Click();
    FormGhost->vcOutlookBar1vcShapeBtnAbout->Click();
    Pump();
    ExpectAll();
    FormGhost->vcButtonGroupTitlevcShapeBtnWebCam->Click();
    FormGhost->vcOutlookBar1vcShapeBtnWebcam->Click();
    Pump();
    ExpectAll();
    Stop();
  }
}

// Temporary files a killed run left beside the settings file and the pictures go at the next start;
// the user's files stay.
TEST_F(StartUp, TemporaryFilesOfAKilledRunAreRemoved) {
  const pid_t Gone = ::fork();
  if (Gone == 0) ::_exit(0);
  ASSERT_GT(Gone, 0);
  ::waitpid(Gone, nullptr, 0);
  const std::string Tag = ".tmp-" + std::to_string(Gone) + "-";
  std::filesystem::create_directory(Path("My Pictures"));
  for (const std::string& Name :
       std::vector<std::string>{".korcam.ini" + Tag + "0", "My Pictures/.kv0001.jpg" + Tag + "new",
                                "My Pictures/kv0001.jpg", "notes.txt"})
    WriteText(Name, "x");
  Start();
  EXPECT_FALSE(Exists(".korcam.ini" + Tag + "0"));
  EXPECT_FALSE(Exists("My Pictures/.kv0001.jpg" + Tag + "new"));
  EXPECT_TRUE(Exists("My Pictures/kv0001.jpg"));
  EXPECT_TRUE(Exists("notes.txt"));
}

TEST_F(StartUp, ATextThatDoesNotConvertIsLoggedAndTheFormValueKept) {
  struct TCase {
    const char* Name;
    const char* Key;
    const char* Stored;
    const char* Kept;
    bool Logged;
  } Cases[] = {
      {"a layout value", "PanelWidth", "wide", "320", true},
      // The stamps' placements would scale from it to nothing.
      {"a video size no picture has", "PanelWidth", "100000", "320", true},
      {"a counter", "DirectCurrNumber", "many", "1", true},
      // A spin editor's row never takes a text that is not a whole number: nothing to log.
      {"a placement with its spin editor", "Text horisontal placement", "left", "30", false},
      {"a schedule time", "Picture Schedule From", "nine o'clock", "9:00:00", true},
      {"a colour name", "Color Text Stamp", "Mauve", "Aqua", true},
      {"a view style out of range", "AlbumViewStyle", "9", "3", true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    WriteText("korcam.log", "");
    WriteText("korcam.ini", std::string("[Options]\n") + Case.Key + "=" + Case.Stored + "\nText/Text=kept\n");
    Start();
    EXPECT_TRUE(FormGhost->Created());
    EXPECT_EQ(Option(Case.Key)->EditText(), Case.Kept);
    EXPECT_EQ(Option("Text/Text")->EditText(), "kept");
    EXPECT_EQ(Option("Text horisontal placement")->EditText(), "30");
    const std::string Log = ReadText("korcam.log");
    EXPECT_EQ(Log.find(std::string("\"") + Case.Stored + "\" of \"" + Case.Key + "\"") != std::string::npos,
              Case.Logged)
        << Log;
    // Only the side that is wrong is named: the height beside a width no picture has is fine.
    if (std::string(Case.Key) == "PanelWidth") {
      EXPECT_EQ(Log.find("of \"PanelHeight\""), std::string::npos) << Log;
    }
    Stop();
  }
  EXPECT_EQ(FormGhost, nullptr);
}

// Bounds that are no numbers keep the form's own, as "-1" does: not a window of no width.
TEST_F(StartUp, WindowBoundsThatAreNoNumbersKeepTheFormsOwn) {
  Start();
  const RECT Own{FormGhost->Left(), FormGhost->Top(), FormGhost->Width(), FormGhost->Height()};
  Stop();
  WriteText("korcam.ini", "[Options]\nFormWidth=wide\nFormHeight=tall\nFormLeft=left\nFormTop=top\n");
  Start();
  EXPECT_EQ(FormGhost->Width(), Own.right);
  EXPECT_EQ(FormGhost->Height(), Own.bottom);
  EXPECT_EQ(FormGhost->Left(), Own.left);
  EXPECT_EQ(FormGhost->Top(), Own.top);
  EXPECT_EQ(Option("FormWidth")->EditText(), "-1");
}

// The colour combos can hold colours they do not list; such a colour is stored as its RGB text
// and must come back as that colour.
TEST_F(StartUp, ColoursComeBackByNameOrByTheirRgbText) {
  WriteText("korcam.ini",
            "[Image]\nImage Effects TintColor=RGB: 1, 2, 3\n"
            "[Options]\nColor Text Stamp=RGB: 86, 52, 18\nShadow Color Text Stamp=Navy\nColor Time "
            "Stamp=rgb:255,255,255\n");
  Start();
  EXPECT_EQ(FormGhost->vcColorComboText->SelectedColor(), TColor(86 | 52 << 8 | 18 << 16));
  EXPECT_EQ(FormGhost->vcColorComboShadowText->SelectedColor(), clNavy);
  EXPECT_EQ(FormGhost->vcColorComboTime->SelectedColor(), TColor(0xFFFFFF));
  EXPECT_EQ(FormGhost->vcColorComboShadowTime->SelectedColor(), clNone);
  EXPECT_EQ(FormGhost->vcColorComboImageImageEffectsTint->SelectedColor(), TColor(1 | 2 << 8 | 3 << 16));
  EXPECT_EQ(FormGhost->vcColorComboImageEffectsTint->SelectedColor(), clNone);
}

// The stamp fonts: the stored font is the one selected in its font combo, which is what the
// program reads; a font that is not installed selects none.
TEST_F(StartUp, StampFontsAreSelectedInTheFontCombos) {
  WriteText("korcam.ini", "[Options]\nFont Text Stamp=Liberation Serif\nFont Time Stamp=No Such Font\n");
  Start();
  EXPECT_EQ(FormGhost->vcFontComboText->SelectedFont(), "Liberation Serif");
  EXPECT_EQ(FormGhost->vcFontComboTime->SelectedFont(), "");
  Stop();
  // The default, Verdana, is one of the well-known names every machine here has a face for.
  WriteText("korcam.ini", "");
  Start();
  EXPECT_EQ(FormGhost->vcFontComboText->SelectedFont(), "Verdana");
  EXPECT_EQ(FormGhost->vcFontComboTime->SelectedFont(), "Verdana");
}

// The option handlers that start-up runs: character set, preview rate, always on top, hints.
TEST_F(StartUp, OptionsThatActAtOnce) {
  WriteText("korcam.ini",
            "[Options]\nCharset=Cyrillic\nPreview Rate=25\nAlways on top=True\nShow Hints=False\n");
  Start();
  EXPECT_EQ(FormGhost->kvDBComboBoxCharSet->ItemIndex(),
            FormGhost->kvDBComboBoxCharSet->Items()->IndexOf("Cyrillic"));
  EXPECT_EQ(FormGhost->Font()->Charset(), 204);
  EXPECT_TRUE(FormGhost->kvDBComboBoxCharSet->ReadOnly());
  EXPECT_EQ(DataModule1->TimerPreview->Interval(), 1000u / 25);
  EXPECT_NE(GetWindowLongA(FormGhost->Handle(), GWL_EXSTYLE) & LONG(WS_EX_TOPMOST), 0);
  EXPECT_EQ(FormGhost->InspectorOptions->Hint(), "");

  Option("Always on top")->SetChecked(false);
  FormGhost->InspectorOptionsItems1Items8ItemChanged(FormGhost->InspectorOptions, Option("Always on top"),
                                                     "False");
  EXPECT_EQ(GetWindowLongA(FormGhost->Handle(), GWL_EXSTYLE) & LONG(WS_EX_TOPMOST), 0);
}

TEST_F(StartUp, DefaultPreviewRateAndCharset) {
  Start();
  // 15 frames a second: the 66 ms the timer is created with.
  EXPECT_EQ(DataModule1->TimerPreview->Interval(), 66u);
  EXPECT_EQ(FormGhost->kvDBComboBoxCharSet->Text(), "Western");
  EXPECT_EQ(FormGhost->Font()->Charset(), 0);
  EXPECT_EQ(FormGhost->kvDBComboBoxTimeFormat->Text(), "MM/dd HH:mm:ss am/pm");
  // The first start chose the first driver that answers: the synthetic camera of the tests.
  EXPECT_EQ(FormGhost->kvDBComboBoxSelectDriver->Text(), "Synthetic Camera 1.0");
}

TEST_F(StartUp, ATypedTimeFormatSurvivesThoughTheListLacksIt) {
  WriteText("korcam.ini", "[Options]\nTime Format=yyyy-mm-dd hh:nn\n");
  Start();
  EXPECT_EQ(FormGhost->kvDBComboBoxTimeFormat->ItemIndex(), -1);
  EXPECT_EQ(FormGhost->kvDBComboBoxTimeFormat->Text(), "yyyy-mm-dd hh:nn");
}

}  // namespace
