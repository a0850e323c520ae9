// The preference rows that act at once: the tray icon, the start with the desktop session, the
// sounds a row stops, the spin editors kept at zero, the log file, motion folder and program
// dialogs, the rows that take no typing, and the rows of the hidden network groups.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "platform/forms/dialogs/filedialogs.h"
#include "platform/forms/widgets/menus.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"
#include "platform/shell/autostart.h"
#include "platform/shell/commandline.h"
#include "platform/shell/desktopentry.h"
#include "platform/user/desktopservices.h"
#include "tests/app/apptest.h"
#include "tests/platform/shell/shelltest.h"

namespace {

namespace fs = std::filesystem;

// A desktop's tray that takes every icon.
class TTestTray : public TNotifyArea {
 public:
  bool Exists() override { return true; }
  bool Add(const TNotifyIconData& Data) override { return Icons.insert({Data.Wnd, Data.ID}), true; }
  bool Modify(const TNotifyIconData& Data) override { return Icons.count({Data.Wnd, Data.ID}) != 0; }
  bool Delete(HWND Wnd, UINT ID) override { return Icons.erase({Wnd, ID}) != 0; }
  std::set<std::pair<HWND, UINT>> Icons;
};

class Preferences : public TAppTest {
 protected:
  void SetUp() override {
    TAppTest::SetUp();
    SetNotifyArea(&Tray);
  }
  void TearDown() override {
    TAppTest::TearDown();
    SetNotifyArea(nullptr);
  }
  // Sets a check-box row as a click on it does: the value, then the row's change event.
  static void Check(const char* Key, bool Checked) {
    Option(Key)->SetChecked(Checked);
    Option(Key)->DoItemChanged();
  }
  std::string AutostartEntry() const { return Path("config/autostart/korvane-webcam.desktop"); }

  TTestTray Tray;
};

TEST_F(Preferences, TheTrayIconComesAndGoesAtOnce) {
  WriteText("korcam.ini", "[Options]\nShow WebCam icon in system tray=False\nHide minimized window=False\n");
  Start();
  TTrayIcon* Icon = DataModule1->TrayIcon;
  EXPECT_FALSE(Icon->IconShown());
  Check("Show WebCam icon in system tray", true);
  EXPECT_TRUE(Icon->IconShown());
  EXPECT_EQ(Tray.Icons.size(), 1u);
  Check("Hide minimized window", true);
  EXPECT_TRUE(Icon->HideOnMinimize());
  Check("Show WebCam icon in system tray", false);
  EXPECT_FALSE(Icon->IconShown());
  EXPECT_TRUE(Tray.Icons.empty());
  // The icon's row carries the hiding switch along.
  Option("Hide minimized window")->SetChecked(false);
  Check("Show WebCam icon in system tray", true);
  EXPECT_FALSE(Icon->HideOnMinimize());
}

// The tray menu pauses the preview while it is open; dismissed without a choice, it must not leave
// the live picture frozen.
TEST_F(Preferences, TheTrayMenuEndsItsPauseHoweverItCloses) {
  Start();
  TPopupMenu* Menu = DataModule1->PopupMenuTray;
  const TNotifyEvent Popup = Menu->OnPopup;
  bool PausedWhileOpen = false;
  Menu->OnPopup = TNotifyEvent([&](TObject* Sender) {
    if (Popup) Popup(Sender);
    FormGhost->Capture().SetPreviewPaused(true);
    PausedWhileOpen = true;
  });
  PostMessageA(FormGhost->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
  DataModule1->TrayIcon->PopupAtCursor();
  Pump();
  EXPECT_TRUE(PausedWhileOpen);
  EXPECT_EQ(Menu->PickedItem(), nullptr);
  EXPECT_FALSE(FormGhost->Capture().PreviewPaused());
}

TEST_F(Preferences, StartWithTheSessionWritesAndRemovesTheAutostartEntry) {
  Start();
  Check("Start with Windows", true);
  ASSERT_TRUE(FileExists(AutostartEntry()));
  const TDesktopFile Entry = ParseDesktopFile(ReadText("config/autostart/korvane-webcam.desktop"));
  EXPECT_EQ(Entry.Value("Desktop Entry", "Name"), "Korvane WebCam");
  // The session starts the program by its full path, with the program folder it was given, or
  // without one where it was given none (its own folder then).
  const std::string Home = ProgramFolder().substr(0, ProgramFolder().size() - 1);
  EXPECT_EQ(ReadAutostartEntry("Korvane WebCam"),
            "\"/usr/bin/env\" KORCAM_HOME=" + Home + " " + ProgramPath());
  // Folder names the command line's quoting could misread come back as they are: a quote in
  // the name used to be dropped, a backslash at its end swallowed the program.
  for (const std::string& Odd : {Home + "/with \"quotes\"", Home + "/ends in\\", Home + "/a $b %c"}) {
    SCOPED_TRACE(Odd);
    ::setenv("KORCAM_HOME", Odd.c_str(), 1);
    Check("Start with Windows", false);
    Check("Start with Windows", true);
    const std::optional<std::string> Line = ReadAutostartEntry("Korvane WebCam");
    ASSERT_TRUE(Line);
    EXPECT_EQ(SplitCommandLine(*Line),
              (std::vector<std::string>{"/usr/bin/env", "KORCAM_HOME=" + Odd, ProgramPath()}));
  }
  ::unsetenv("KORCAM_HOME");
  Check("Start with Windows", true);
  ::setenv("KORCAM_HOME", Home.c_str(), 1);
  EXPECT_EQ(ReadAutostartEntry("Korvane WebCam"), "\"" + ProgramPath() + "\"");
  // Writing it again is no error; switching off removes it, and removing it twice is no error.
  Check("Start with Windows", true);
  Check("Start with Windows", false);
  EXPECT_FALSE(FileExists(AutostartEntry()));
  Check("Start with Windows", false);
  EXPECT_TRUE(Boxes.empty());
  EXPECT_FALSE(Exists("korcam.log"));
}

TEST_F(Preferences, AUsersOwnEntryOfThatNameIsLeftAlone) {
  fs::create_directories(Path("config/autostart"));
  const std::string Mine = "[Desktop Entry]\nType=Application\nName=Mine\nExec=/usr/bin/true\n";
  WriteText("config/autostart/korvane-webcam.desktop", Mine);
  Start();
  Check("Start with Windows", true);
  EXPECT_EQ(ReadText("config/autostart/korvane-webcam.desktop"), Mine);
  // The refusal is shown and logged; the row keeps the value the user gave it.
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Caption, "Korvane WebCam");
  EXPECT_NE(ReadText("korcam.log").find(Boxes[0].Text), std::string::npos);
  EXPECT_TRUE(Option("Start with Windows")->IsChecked());
  Check("Start with Windows", false);
  EXPECT_EQ(ReadText("config/autostart/korvane-webcam.desktop"), Mine);
}

// The key does not even open where no autostart folder can be: nothing is written, nothing said.
TEST_F(Preferences, NoPlaceForAnAutostartEntryDoesNothing) {
  fs::create_directories(Path("config"));
  WriteText("config/autostart", "a file where the folder would be");
  Start();
  Check("Start with Windows", true);
  EXPECT_EQ(ReadText("config/autostart"), "a file where the folder would be");
  EXPECT_TRUE(Boxes.empty());
  EXPECT_FALSE(Exists("korcam.log"));
}

TEST_F(Preferences, SwitchingASoundRowOffStopsItsSound) {
  Start();
  FormGhost->PlaySoundFile("dog.wav");
  ASSERT_TRUE(FormGhost->Sound().Playing());
  Check("Play Sound motion detection", true);
  EXPECT_TRUE(FormGhost->Sound().Playing()) << "switched on, nothing stops";
  Check("Play Sound motion detection", false);
  EXPECT_FALSE(FormGhost->Sound().Playing());
}

TEST_F(Preferences, TheDownArrowStopsAtZero) {
  Start();
  const std::pair<TkvDBSpinEdit*, void (TFormGhost::*)(TObject*)> Editors[] = {
      {FormGhost->kvDBSpinEditStartingDelay, &TFormGhost::kvDBSpinEditStartingDelayAfterDownClick},
      {FormGhost->kvDBSpinEditMessagePerMin, &TFormGhost::kvDBSpinEditMessagePerMinAfterDownClick}};
  for (const auto& [Editor, Handler] : Editors) {
    SCOPED_TRACE(Editor->Name());
    Editor->SetValue(-1);
    (FormGhost->*Handler)(Editor);
    EXPECT_EQ(Editor->Value(), 0);
    Editor->SetValue(4);
    (FormGhost->*Handler)(Editor);
    EXPECT_EQ(Editor->Value(), 4);
  }
}

TEST_F(Preferences, TheLogFileDialogMakesTheLogAndOpensTheChosenOneInTheTextEditor) {
  Start();
  ShellTest::TRecordingLauncher Launcher;
  const std::string Before = GetCurrentDir();
  TFileDialogAnswers Dialogs;
  TFileDialogSetup& Seen = Dialogs.Seen;
  std::string& Answer = Dialogs.Answer;
  // Cancelled: the missing log was made all the same, and nothing else changed.
  ASSERT_FALSE(Exists("korcam.log"));
  FormGhost->kvDBComboDlgLogFileCustomDlg(nullptr);
  EXPECT_TRUE(Exists("korcam.log"));
  EXPECT_EQ(ReadText("korcam.log"), "");
  EXPECT_EQ(Seen.Filter, "Log Files(*.log)|*.log");
  EXPECT_EQ(Seen.InitialDir, Folder);
  EXPECT_EQ(Option("Log File")->EditText(), "korcam.log");
  EXPECT_TRUE(Launcher.Requests.empty());
  // An existing log keeps its content.
  WriteText("korcam.log", "old entry\r\n");
  WriteText("other.log", "x");
  Answer = Path("other.log");
  FormGhost->kvDBComboDlgLogFileCustomDlg(nullptr);
  EXPECT_EQ(ReadText("korcam.log"), "old entry\r\n");
  EXPECT_EQ(Option("Log File")->EditText(), Path("other.log"));
  EXPECT_EQ(FormGhost->kvDBComboDlgLogFile->Text(), Path("other.log"));
  ASSERT_EQ(Launcher.Requests.size(), 1u);
  EXPECT_NE(Launcher.Last().find(Path("other.log")), std::string::npos);
  EXPECT_EQ(GetCurrentDir(), Before);
}

TEST_F(Preferences, TheMotionFolderAndProgramRowsChangeThroughTheirDialogs) {
  Start();
  fs::create_directories(Path("movies"));
  WriteText("alarm.sh", "#!/bin/sh\n");
  const std::string Before = GetCurrentDir();
  TFileDialogAnswers Dialogs;
  TFileDialogSetup& Seen = Dialogs.Seen;
  std::string& Answer = Dialogs.Answer;
  struct TCase {
    const char* Name;
    const char* Key;
    std::function<void()> Open;
    std::string Chosen;
    TFileDialogKind Kind;
    const char* Filter;
  };
  const TCase Cases[] = {
      {"motion folder", "Motion detection Target folder",
       [] { FormGhost->kvDBComboDlgMotionCustomDlg(nullptr); }, Path("movies"), TFileDialogKind::Folder, ""},
      {"launched program", "Launch Program File name",
       [] { FormGhost->kvDBComboDlgLaunchCustomDlg(nullptr); }, Path("alarm.sh"), TFileDialogKind::Open,
       "All Files(*.*)|*.*"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Answer.clear();
    Case.Open();
    EXPECT_EQ(Seen.Kind, Case.Kind);
    EXPECT_EQ(Seen.Filter, Case.Filter);
    EXPECT_EQ(Option(Case.Key)->EditText(), "") << "cancelled";
    Answer = Case.Chosen;
    Case.Open();
    EXPECT_EQ(Option(Case.Key)->EditText(), Case.Chosen);
    EXPECT_EQ(GetCurrentDir(), Before);
  }
  // The folder dialog starts in the row's folder once there is one, "My Pictures" before.
  Answer.clear();
  FormGhost->kvDBComboDlgMotionCustomDlg(nullptr);
  EXPECT_EQ(Seen.FileName, Path("movies"));
  EXPECT_TRUE(Seen.FolderOptions.Contains(sdAllowCreate) && Seen.FolderOptions.Contains(sdPerformCreate));
}

TEST_F(Preferences, RowsThatTakeNoTyping) {
  Start();
  const std::pair<const char*, void (TFormGhost::*)(TObject*, char32_t&)> Handlers[] = {
      {"driver list", &TFormGhost::kvDBComboBoxSelectDriverKeyPress},
      {"log file", &TFormGhost::kvDBComboDlgLogFileKeyPress},
      {"motion folder", &TFormGhost::kvDBComboDlgMotionKeyPress},
      {"launched program", &TFormGhost::kvDBComboDlgLaunchKeyPress},
      {"server address", &TFormGhost::kvDBComboBoxIPAddressesKeyPress}};
  for (const auto& [Name, Handler] : Handlers) {
    SCOPED_TRACE(Name);
    char32_t Key = U'a';
    (FormGhost->*Handler)(nullptr, Key);
    EXPECT_EQ(Key, 0u);
  }
}

// The hidden groups run nothing, but their rows still set their timers, buttons and actions.
TEST_F(Preferences, TheHiddenNetworkRowsKeepTheirStates) {
  Start();
  TDataModule1* Module = DataModule1;
  Option("FTP Interval")->SetChecked(true);
  Check("EnableFTP", true);
  EXPECT_TRUE(Module->TimerFTP->Enabled());
  EXPECT_EQ(FormGhost->vcShapeBtnFtp->Color(), clLime);
  EXPECT_TRUE(FormGhost->vcShapeBtnFtp->Down());
  Option("FTPCaptureValue")->SetEditText("3");
  Option("FTPCapturePeriod")->SetEditText("minutes");
  Option("FTPCapturePeriod")->DoItemChanged();
  EXPECT_EQ(Module->TimerFTP->Interval(), 180000u);
  Check("EnableFTP", false);
  EXPECT_FALSE(Module->TimerFTP->Enabled());
  EXPECT_EQ(FormGhost->vcShapeBtnFtp->Color(), clMoneyGreen);

  // The server's address from the chosen entry and the port, and its delayed notice.
  Option("HTTP Server Port")->SetEditText(" 8080 ");
  Option("HTTP Server Port")->DoItemChanged();
  EXPECT_EQ(Option("HTTP Temp Address")->EditText(), "http://0:8080/");
  EXPECT_TRUE(Module->TimerDelayPicture->Enabled());
  Advance(600);
  EXPECT_FALSE(Module->TimerDelayPicture->Enabled());

  Check("Enable HTTP Server", true);
  EXPECT_TRUE(Module->ActionHTTPServer->Enabled());
  EXPECT_EQ(FormGhost->vcShapeBtnHttp->Color(), clLime);
  Option("Connections IP")->PickList()->Items()->Add("10.0.0.7");
  Check("Enable HTTP Server", false);
  EXPECT_FALSE(Module->ActionHTTPServer->Enabled());
  EXPECT_EQ(Option("Connections Qty")->EditText(), "0");
  EXPECT_EQ(Option("Connections IP")->PickList()->Count(), 0);
  EXPECT_FALSE(FormGhost->vcShapeBtnHttp->Down());

  // The dial-up action offers to connect, as it always does here.
  Module->ActionHangUp->Execute();
  EXPECT_EQ(Module->ActionHangUp->Hint(), "Connect Ctrl+U");
  EXPECT_EQ(Module->ActionHangUp->ImageIndex(), 83);
}

}  // namespace
