// The two kinds of close: any close but a real one keeps the program running (in the tray, or
// minimised where there is no tray); the exit action, the tray's Exit, Alt+X and the end of the
// session close for real and save.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/datamodule1.h"
#include "app/formghost.h"
#include "platform/backends/headless/headless.h"
#include "platform/rtl/profile.h"
#include "platform/user/desktopservices.h"
#include "platform/user/input.h"
#include "platform/user/signals.h"
#include "platform/user/winuser.h"
#include "tests/app/apptest.h"

namespace {

// A desktop's tray that takes every icon.
class TTestTray : public TNotifyArea {
 public:
  bool Exists() override { return true; }
  bool Add(const TNotifyIconData&) override { return ++Icons, true; }
  bool Modify(const TNotifyIconData&) override { return true; }
  bool Delete(HWND, UINT) override { return Icons > 0 ? (--Icons, true) : false; }
  int Icons = 0;
};

class Closing : public TAppTest {
 protected:
  void TearDown() override {
    TAppTest::TearDown();
    SetNotifyArea(nullptr);
  }
  // What every real close leaves: the file written, every activity busy, the program ending.
  void ExpectClosedForReal() {
    EXPECT_TRUE(Exists("korcam.ini"));
    EXPECT_TRUE(Application->Terminated());
    EXPECT_FALSE(FormGhost->RealClosePending());
    EXPECT_TRUE(FormGhost->Composer().Composing() && FormGhost->Pictures().Busy() &&
                FormGhost->MotionResponse().Busy() && FormGhost->Capture().Connecting() &&
                FormGhost->Capture().PreviewPaused());
  }
  TTestTray Tray;
};

TEST_F(Closing, TheCloseBoxPutsTheWindowIntoTheTray) {
  SetNotifyArea(&Tray);
  Start();
  ASSERT_TRUE(DataModule1->TrayIcon->IconShown());
  FormGhost->vcShapeBtnExit->SetDown(true);
  SendMessageA(FormGhost->Handle(), WM_CLOSE, 0, 0);
  Pump();
  EXPECT_FALSE(Exists("korcam.ini"));
  EXPECT_FALSE(Application->Terminated());
  EXPECT_FALSE(IsWindowVisible(FormGhost->Handle()));
  EXPECT_TRUE(FormGhost->InTray());
  EXPECT_FALSE(FormGhost->vcShapeBtnExit->Down());
  // The tray's Open brings it back.
  DataModule1->Open1->Click();
  Pump();
  EXPECT_TRUE(IsWindowVisible(FormGhost->Handle()));
  EXPECT_FALSE(FormGhost->InTray());
}

// A window is never hidden where it cannot come back from. Without a tray the close box closes
// for real (saving the settings); the exit button and Alt+M, which ask to minimise, minimise.
TEST_F(Closing, WithoutATrayTheCloseBoxClosesForRealAndMinimisingMinimises) {
  Start();
  struct TCase {
    const char* Name;
    std::function<void()> Ask;
  } Cases[] = {
      {"exit button", [] { FormGhost->vcShapeBtnExit->Click(); }},
      {"Alt+M",
       [] {
         WORD Key = 'M';
         FormGhost->FormKeyDown(FormGhost, Key, TShiftState{ssAlt});
       }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    ShowWindow(FormGhost->Handle(), SW_RESTORE);
    Case.Ask();
    Pump();
    EXPECT_FALSE(Application->Terminated());
    EXPECT_TRUE(IsIconic(FormGhost->Handle()));
    EXPECT_FALSE(Exists("korcam.ini"));
  }
  ShowWindow(FormGhost->Handle(), SW_RESTORE);
  SendMessageA(FormGhost->Handle(), WM_CLOSE, 0, 0);
  Pump();
  ExpectClosedForReal();
}

TEST_F(Closing, MinimizeOnStart) {
  WriteText("korcam.ini", "[Options]\nMinimize on start=True\n");
  {
    SCOPED_TRACE("with a tray the window is never shown");
    SetNotifyArea(&Tray);
    Start();
    EXPECT_TRUE(FormGhost->InTray());
    EXPECT_FALSE(IsWindowVisible(FormGhost->Handle()));
    EXPECT_FALSE(Application->ShowMainForm());
    Stop();
  }
  {
    SCOPED_TRACE("without one it starts minimised");
    SetNotifyArea(nullptr);
    Start();
    EXPECT_TRUE(FormGhost->InTray());
    EXPECT_EQ(FormGhost->WindowState(), wsMinimized);
    // The loop shows it, minimised: it used to be left unshown where nothing could bring it back.
    EXPECT_TRUE(Application->ShowMainForm());
  }
}

TEST_F(Closing, EveryWayOfARealCloseSaves) {
  struct TCase {
    const char* Name;
    void (*Close)();
  } Cases[] = {
      {"the exit action", [] { DataModule1->ActionExit->Execute(); }},
      {"the tray menu's Exit", [] { DataModule1->Close1->Click(); }},
      {"Alt+X",
       [] {
         SetFocus(FormGhost->Handle());
         InjectKey(VK_MENU, true);
         InjectKeyStroke('X');
         InjectKey(VK_MENU, false);
       }},
      // The end of the session, whatever its parameters say, and told twice (two signals) it
      // closes once.
      {"the end of the session", [] { PostMessageA(FormGhost->Handle(), WM_ENDSESSION, 0, 0); }},
      {"the end of the session twice",
       [] {
         PostMessageA(FormGhost->Handle(), WM_ENDSESSION, 0, 0);
         PostMessageA(FormGhost->Handle(), WM_ENDSESSION, 0, 0);
       }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Start();
    Case.Close();
    Pump();
    ExpectClosedForReal();
    // One run, one closing entry (an empty line) in the log.
    const std::string Log = ReadText("korcam.log");
    size_t Entries = 0;
    for (size_t At = Log.find("\r\n\r\n"); At != std::string::npos; At = Log.find("\r\n\r\n", At + 4))
      ++Entries;
    EXPECT_EQ(Entries, 1u) << Log;
    Stop();
    ::unlink(SettingsPath().c_str());
    ::unlink(Path("korcam.log").c_str());
    Application->ResetTerminated();
  }
}

// SIGTERM (and SIGHUP) end the session: a real close that saves, run by the message loop.
TEST_F(Closing, SigtermSavesTheSettings) {
  Start();
  ASSERT_TRUE(InstallSessionSignals(FormGhost->Handle()));
  ::raise(SIGTERM);
  for (int Round = 0; Round < 2000 && !Application->Terminated(); ++Round) {
    Pump();
    ::usleep(1000);
  }
  RemoveSessionSignals();
  ExpectClosedForReal();
}

// The end of the session while a message box waits for an answer: the close is real, the settings
// are saved, and the box goes with the program.
TEST_F(Closing, TheEndOfTheSessionClosesForRealWhileABoxIsUp) {
  // A box in a window of its own on a screen, as a user sees it, rather than the fixture's answers.
  THeadlessBackend Backend(800, 600);
  Start();
  SetMessageBoxSink(nullptr);
  PostMessageA(FormGhost->Handle(), WM_ENDSESSION, 0, 0);
  Application->MessageBox("A question nobody answers", "WebCam", MB_OKCANCEL);
  ExpectClosedForReal();
}

// Ticks still queued when the real close has let the camera go: no picture is saved and no motion
// is answered; nothing is written anywhere, not even to the log.
TEST_F(Closing, TicksQueuedBeforeARealCloseDoNothingAfterIt) {
  Start();
  Option("Enable Picture")->SetChecked(true);
  Option("Play  capture sound")->SetChecked(false);
  FormGhost->CaptureImageNow();
  DataModule1->TimerSaveLocally->SetEnabled(false);
  CloseForReal();
  const auto Files = [this] {
    std::vector<std::pair<std::string, uintmax_t>> Found;
    for (const auto& Entry : std::filesystem::recursive_directory_iterator(Folder))
      if (Entry.is_regular_file()) Found.emplace_back(Entry.path().string(), Entry.file_size());
    std::sort(Found.begin(), Found.end());
    return Found;
  };
  const auto Before = Files();
  DataModule1->TimerSaveLocallyTimer(nullptr);
  DataModule1->TimerMotionTimer(nullptr);
  DataModule1->TimerPreviewTimer(nullptr);
  DataModule1->TimerRefreshImageMain(nullptr);
  Pump();
  EXPECT_EQ(Files(), Before);
}

// A number typed into a row, and then the close box: the window goes into the tray with the
// row's editor still open, and the program runs with the typed number. The end of the session
// then saves that number, not the one the row held before.
TEST_F(Closing, AValueTypedBeforeTheWindowWentIntoTheTrayIsSaved) {
  SetNotifyArea(&Tray);
  Start();
  TkvDataInspector* Table = FormGhost->InspectorOptions;
  Table->SetFocus();
  TkvInspectorItem* Row = Option("Preview Rate");
  Table->SetActiveItem(Row);
  Pump();
  auto* Editor = dynamic_cast<TkvDBSpinEdit*>(Row->CustomControl());
  ASSERT_NE(Editor, nullptr);
  ASSERT_TRUE(Editor->Focused());
  Editor->SelectAll();
  InjectText(U"9");
  Pump();
  FormGhost->Close();
  Pump();
  ASSERT_FALSE(IsWindowVisible(FormGhost->Handle()));
  PostMessageA(FormGhost->Handle(), WM_ENDSESSION, 0, 0);
  Pump();
  ExpectClosedForReal();
  EXPECT_EQ(GetPrivateProfileStringA("Options", "Preview Rate", "", SettingsPath()), "9");
}

// A real close while gamer view is on keeps the window bounds from before gamer view.
TEST_F(Closing, GamerViewKeepsTheStoredBounds) {
  WriteText("korcam.ini", "[Options]\nFormWidth=700\nGamer View Enable=True\n");
  Start();
  FormGhost->SetWidth(300);
  CloseForReal();
  EXPECT_EQ(GetPrivateProfileStringA("Options", "FormWidth", "", SettingsPath()), "700");
}

// The bounds a real close stores are the ones the next start gives the window, which starts
// neither maximised nor minimised: they are the window's normal bounds also when it was closed
// maximised (a screen-sized window that is not maximised would come back instead), or minimised
// from a maximised state, as from the tray's Exit.
TEST_F(Closing, TheStoredBoundsAreTheNormalWindowsWhateverItsState) {
  const struct {
    const char* Name;
    bool Maximise;
    bool Minimise;
  } Cases[] = {
      {"maximised", true, false},
      {"maximised, then minimised", true, true},
      {"minimised", false, true},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Start();
    FormGhost->SetBounds(40, 30, 760, 540);
    Pump();
    if (Case.Maximise) FormGhost->SetWindowState(wsMaximized);
    Pump();
    if (Case.Minimise) SendMessageA(FormGhost->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    Pump();
    ASSERT_EQ(IsZoomed(FormGhost->Handle()) != FALSE, Case.Maximise && !Case.Minimise);
    CloseForReal();
    EXPECT_EQ(GetPrivateProfileStringA("Options", "FormLeft", "", SettingsPath()), "40");
    EXPECT_EQ(GetPrivateProfileStringA("Options", "FormTop", "", SettingsPath()), "30");
    EXPECT_EQ(GetPrivateProfileStringA("Options", "FormWidth", "", SettingsPath()), "760");
    EXPECT_EQ(GetPrivateProfileStringA("Options", "FormHeight", "", SettingsPath()), "540");
    Stop();
  }
}

}  // namespace
