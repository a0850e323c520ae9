// The media player control over a device of the test's own: opening and its failure, the length
// of a closed player, seeks refused outside the movie, the one-shot Notify and Wait with the
// notices of plays that end, are broken off or replaced, every time format each way, the
// display rectangle, and the buttons with their handler, AutoEnable and AutoRewind.

#include "platform/forms/widgets/mediaplayer.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/user/input.h"
#include "tests/platform/forms/controltest.h"
#include "tests/platform/forms/widgets/widgettest.h"

namespace FormsTest {
namespace {

// A movie of 100 frames (1000 for "long" names) at 10 a second, 320 x 240, with a sound track
// for "sound" names; its plays end when the test says so.
class TFakeMovie : public TMediaDevice {
 public:
  TFakeMovie(bool Sound, int64_t Frames) {
    FInfo.Width = 320;
    FInfo.Height = 240;
    FInfo.Frames = Frames;
    FInfo.FrameNumerator = 1;
    FInfo.FrameDenominator = 10;
    FInfo.HasSound = Sound;
    FInfo.SoundRate = 8000;
    FInfo.SoundChannels = 2;
    FInfo.SoundBytesPerSample = 2;
  }
  const TMediaInfo& Info() const override { return FInfo; }
  int64_t Position() override { return FPosition; }
  bool Playing() override { return FPlaying; }
  void Play(int64_t To) override {
    FPlaying = true;
    FTo = To;
    ++Plays;
  }
  void Pause() override { FPlaying = false; }
  void Seek(int64_t Frame) override {
    FPosition = Frame;
    FPlaying = false;
  }
  void SetDisplay(HWND Window) override { Display = Window; }
  void SetDisplayRect(const RECT& Rect) override { Placement = Rect; }
  // The play reaches its end.
  void Finish() {
    FPosition = FTo;
    FPlaying = false;
    if (OnEnd) OnEnd();
  }
  HWND Display = nullptr;
  RECT Placement{};
  int Plays = 0;

 private:
  TMediaInfo FInfo;
  int64_t FPosition = 0;
  int64_t FTo = 0;
  bool FPlaying = false;
};

class MediaPlayerTest : public TFormsTest {
 protected:
  void SetUp() override {
    TFormsTest::SetUp();
    Saved = MediaDeviceOpener();
    SetMediaDeviceOpener(
        [this](const std::string& FileName, std::string& Error) -> std::unique_ptr<TMediaDevice> {
          if (FileName == "broken.avi") {
            Error = "The movie cannot be read.";
            return nullptr;
          }
          auto Made = std::make_unique<TFakeMovie>(FileName.find("sound") != std::string::npos,
                                                   FileName.find("long") != std::string::npos ? 1000 : 100);
          Movie = Made.get();
          return Made;
        });
    Form = NewForm<TForm>(nullptr);
    Form->SetBounds(100, 100, 300, 200);
    Panel = new TTestPanel(Form);
    Panel->SetParent(Form);
    Panel->SetBounds(0, 0, 240, 180);
    Player = new TMediaPlayer(Form);
    Player->SetParent(Form);
    Player->SetBounds(10, 150, 150, 24);
    Player->SetVisibleButtons(TButtonSet{btPlay, btPause, btStop, btStep, btBack});
    Player->OnNotify = TNotifyEvent([this](TObject*) { Notices.push_back(Player->NotifyValue()); });
    Player->OnClick = TMPBtnClickEvent([this](TObject*, TMPBtnType Button, bool& DoDefault) {
      Clicked.push_back(Button);
      DoDefault = LetDefault;
    });
    Form->Show();
    Pump();
  }
  void TearDown() override {
    Form->Free();
    SetMediaDeviceOpener(Saved);
    TFormsTest::TearDown();
  }
  void OpenMovie(const char* Name = "movie.avi") {
    Player->SetFileName(Name);
    Player->SetWait(true);
    Player->Open();
    Player->SetWait(false);
    Pump();
    Notices.clear();
  }
  void ClickButton(TMPBtnType Button) {
    const RECT Rect = Player->ButtonRect(Button);
    ClickAt(Player, (Rect.left + Rect.right) / 2, 10);
    Pump();
  }
  TMediaDeviceOpener Saved;
  TForm* Form = nullptr;
  TTestPanel* Panel = nullptr;
  TMediaPlayer* Player = nullptr;
  TFakeMovie* Movie = nullptr;
  std::vector<TMPNotifyValues> Notices;
  std::vector<TMPBtnType> Clicked;
  bool LetDefault = true;
};

TEST_F(MediaPlayerTest, OpeningClosingAndAClosedPlayer) {
  EXPECT_EQ(Player->DeviceID(), 0u);
  EXPECT_EQ(Player->Mode(), mpNotReady);
  EXPECT_THROW(Player->Length(), EMCIDeviceError);
  EXPECT_EQ(Player->Error(), MCIERR_PLAYER_NOT_OPEN);
  // A file that cannot be played: the device's reason, and still no device.
  Player->SetFileName("broken.avi");
  try {
    Player->Open();
    ADD_FAILURE() << "opened";
  } catch (const EMCIDeviceError& Error) {
    EXPECT_EQ(Error.Message(), "The movie cannot be read.");
  }
  EXPECT_EQ(Player->DeviceID(), 0u);
  EXPECT_EQ(Player->ErrorMessage(), "The movie cannot be read.");
  OpenMovie();
  EXPECT_NE(Player->DeviceID(), 0u);
  EXPECT_EQ(Player->Mode(), mpStopped);
  EXPECT_EQ(Player->TimeFormat(), tfFrames);
  EXPECT_EQ(Player->Length(), 100u);
  EXPECT_EQ(Player->Capabilities(), (TMPDevCapsSet{mpCanPlay, mpCanStep, mpUsesWindow}));
  // The movie's own size until a placement is set; the device gets left, top, right, bottom.
  const RECT Natural = Player->DisplayRect();
  EXPECT_EQ(Natural.right, 320);
  EXPECT_EQ(Natural.bottom, 240);
  Player->SetDisplayRect(RECT{0, 60, 240, 120});
  EXPECT_EQ(Player->DisplayRect().bottom, 120);
  EXPECT_EQ(Movie->Placement.bottom, 180);
  // The display window, given after opening or before.
  Player->SetDisplay(Panel);
  EXPECT_EQ(Movie->Display, Panel->Handle());
  const uint32_t First = Player->DeviceID();
  Player->Close();
  EXPECT_EQ(Player->DeviceID(), 0u);
  OpenMovie();
  EXPECT_NE(Player->DeviceID(), First);  // ids are not reused
  EXPECT_EQ(Movie->Display, Panel->Handle());
}

TEST_F(MediaPlayerTest, SeeksStepsAndRefusals) {
  OpenMovie();
  Player->SetPosition(40);
  EXPECT_EQ(Player->Position(), 40u);
  // Outside the movie: refused, the position stays, nothing is raised.
  Player->SetPosition(101);
  EXPECT_EQ(Player->Position(), 40u);
  EXPECT_EQ(Player->Error(), MCIERR_PLAYER_OUTOFRANGE);
  Player->SetPosition(100);
  EXPECT_EQ(Player->Position(), 100u);
  EXPECT_EQ(Player->Error(), 0);
  // Step and Back move by Frames, and stop at the ends.
  Player->SetFrames(3);
  Player->Step();
  EXPECT_EQ(Player->Position(), 100u);
  Player->Back();
  EXPECT_EQ(Player->Position(), 97u);
  Player->Previous();
  Player->Back();
  EXPECT_EQ(Player->Position(), 0u);
  Player->Next();
  EXPECT_EQ(Player->Position(), 100u);
  // A seek ends a play.
  Player->Previous();
  Player->Play();
  EXPECT_EQ(Player->Mode(), mpPlaying);
  Player->SetPosition(10);
  EXPECT_EQ(Player->Mode(), mpStopped);
}

TEST_F(MediaPlayerTest, NotifyIsOneShotAndPlaysReportHowTheyEnded) {
  OpenMovie();
  struct TCase {
    const char* Name;
    void (*Act)(TMediaPlayer*, TFakeMovie*);
    std::vector<TMPNotifyValues> Expected;
  };
  const TCase Cases[] = {
      {"a play notifies unless told otherwise, at its end",
       [](TMediaPlayer* P, TFakeMovie* M) {
         P->Previous();
         P->Play();
         M->Finish();
       },
       {nvSuccessful}},
      {"a play told not to notify",
       [](TMediaPlayer* P, TFakeMovie* M) {
         P->Previous();
         P->SetNotify(false);
         P->Play();
         M->Finish();
       },
       {}},
      {"a stopped play is aborted",
       [](TMediaPlayer* P, TFakeMovie*) {
         P->Previous();
         P->Play();
         P->Stop();
       },
       {nvAborted}},
      {"a paused play is aborted",
       [](TMediaPlayer* P, TFakeMovie*) {
         P->Previous();
         P->Play();
         P->Pause();
       },
       {nvAborted}},
      {"a new play supersedes the old",
       [](TMediaPlayer* P, TFakeMovie* M) {
         P->Previous();
         P->Play();
         P->Play();
         M->Finish();
       },
       {nvSuperseded, nvSuccessful}},
      {"a seek asked to notify, then one not asked",
       [](TMediaPlayer* P, TFakeMovie*) {
         P->SetNotify(true);
         P->SetPosition(5);
         P->SetPosition(6);
       },
       {nvSuccessful}},
      {"setting the time format asked to notify, then once more not asked",
       [](TMediaPlayer* P, TFakeMovie*) {
         P->SetNotify(true);
         P->SetTimeFormat(tfFrames);
         P->SetTimeFormat(tfMilliseconds);
         P->SetTimeFormat(tfFrames);
       },
       {nvSuccessful}},
      {"closing a play",
       [](TMediaPlayer* P, TFakeMovie*) {
         P->Previous();
         P->Play();
         P->Close();
       },
       {nvAborted}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    if (!Player->DeviceID()) OpenMovie();
    Notices.clear();
    Case.Act(Player, Movie);
    Pump();
    EXPECT_EQ(Notices, Case.Expected);
  }
  // The notice of a device closed since is not told.
  OpenMovie();
  Player->Play();
  const uint32_t Old = Player->DeviceID();
  Movie->Finish();  // posted for the old device
  Player->SetNotify(false);
  Player->Close();
  OpenMovie();
  Pump();
  EXPECT_TRUE(Notices.empty());
  EXPECT_NE(Player->DeviceID(), Old);
}

// Wait holds Play until the movie ends, but not past the program's end: a quit asked for while
// the movie plays lets Play return with the movie still going.
TEST_F(MediaPlayerTest, AWaitedPlayEndsItsWaitWhenTheProgramQuits) {
  OpenMovie("long.avi");
  // Any message handled after the quit ends the movie, so a wait that went on past the quit
  // would come back with the play finished instead of hanging the test.
  Application->OnMessage = TMessageEvent([this](MSG&, bool&) {
    if (Application->Terminated() && Movie->Playing()) Movie->Finish();
  });
  Panel->Invalidate();
  PostQuitMessage(0);
  Player->SetWait(true);
  Player->Play();
  Application->OnMessage = TMessageEvent();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_TRUE(Movie->Playing());
  EXPECT_EQ(Player->Mode(), mpPlaying);
  Application->ResetTerminated();
  Player->Stop();
}

TEST_F(MediaPlayerTest, EveryTimeFormatEachWay) {
  OpenMovie("long-sound.avi");
  struct TCase {
    TMPTimeFormats Format;
    int64_t Frame;
    uint32_t Value;
  };
  // Frame 835 of a movie of 10 frames a second is 83.5 s in: 00:01:23.500.
  const TCase Cases[] = {
      {tfFrames, 835, 835},
      {tfMilliseconds, 835, 83500},
      {tfHMS, 830, 0u | 1u << 8 | 23u << 16},               // whole seconds only
      {tfMSF, 835, 1u | 23u << 8 | 37u << 16},              // 37 of 75 a second
      {tfTMSF, 835, 1u | 1u << 8 | 23u << 16 | 37u << 24},  // track 1
      {tfSMPTE24, 835, 0u | 1u << 8 | 23u << 16 | 12u << 24},
      {tfSMPTE25, 835, 0u | 1u << 8 | 23u << 16 | 12u << 24},
      {tfSMPTE30, 835, 0u | 1u << 8 | 23u << 16 | 15u << 24},
      // A minute in, drop-frame time code reads 00:00:59;28: it counts 29.97 frames a second.
      {tfSMPTE30Drop, 600, 0u | 0u << 8 | 59u << 16 | 28u << 24},
      {tfSMPTE30Drop, 601, 0u | 1u << 8 | 0u << 16 | 3u << 24},  // frames 0 and 1 of minute 1 left out
      {tfSamples, 835, 668000},
      {tfBytes, 835, 668000 * 4},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(int(Case.Format));
    Player->SetTimeFormat(Case.Format);
    EXPECT_EQ(Player->ToTimeFormat(Case.Frame), Case.Value);
    EXPECT_EQ(Player->FromTimeFormat(Case.Value), Case.Frame);
    // Position and Length speak the format too.
    Player->SetPosition(Case.Value);
    EXPECT_EQ(Player->Position(), Case.Value);
  }
  // Every frame goes there and back in every format finer than a frame.
  for (const TCase& Case : Cases) {
    if (Case.Format == tfHMS) continue;
    Player->SetTimeFormat(Case.Format);
    for (int64_t Frame = 0; Frame <= 100; ++Frame)
      EXPECT_EQ(Player->FromTimeFormat(Player->ToTimeFormat(Frame)), Frame);
  }
  // A movie without a sound track has no bytes or samples to count.
  OpenMovie("silent.avi");
  Player->SetTimeFormat(tfSamples);
  EXPECT_EQ(Player->TimeFormat(), tfFrames);
  EXPECT_EQ(Player->Error(), MCIERR_PLAYER_BAD_TIME_FORMAT);
}

TEST_F(MediaPlayerTest, ButtonsTheirHandlerAutoEnableAndAutoRewind) {
  OpenMovie();
  // Five visible buttons side by side in equal widths.
  EXPECT_EQ(Player->ButtonRect(btPlay).left, 0);
  EXPECT_EQ(Player->ButtonRect(btPause).left, 30);
  EXPECT_EQ(Player->ButtonRect(btNext).right, 0);  // not visible
  ClickButton(btPlay);
  EXPECT_EQ(Clicked, std::vector<TMPBtnType>{btPlay});
  EXPECT_EQ(Player->Mode(), mpPlaying);
  // AutoEnable: while playing, Play is off and Stop and Pause are on.
  EXPECT_FALSE(Player->EnabledButtons().Contains(btPlay));
  EXPECT_TRUE(Player->EnabledButtons().Contains(btStop));
  SaveWindowPng(Player, "mediaplayer-playing");
  // A handler that clears DoDefault keeps the player's own command from running.
  LetDefault = false;
  ClickButton(btStop);
  EXPECT_EQ(Player->Mode(), mpPlaying);
  LetDefault = true;
  ClickButton(btPause);
  EXPECT_EQ(Player->Mode(), mpPaused);
  ClickButton(btPause);  // pause again resumes
  EXPECT_EQ(Player->Mode(), mpPlaying);
  // A button not enabled does nothing.
  Player->SetAutoEnable(false);
  Player->SetEnabledButtons(TButtonSet{btPlay});
  Clicked.clear();
  ClickButton(btStop);
  EXPECT_TRUE(Clicked.empty());
  // AutoRewind: a play at the end starts over; without it the play ends at once.
  Movie->Finish();
  Pump();
  const int Plays = Movie->Plays;
  Player->Play();
  EXPECT_EQ(Movie->Plays, Plays + 1);
  EXPECT_EQ(Player->Position(), 0u);
  Movie->Finish();
  Player->SetAutoRewind(false);
  Pump();
  Notices.clear();
  Player->Play();
  Pump();
  EXPECT_EQ(Movie->Plays, Plays + 1);
  EXPECT_EQ(Notices, std::vector<TMPNotifyValues>{nvSuccessful});
}

// The player used to be out of the keyboard's reach: no Tab stop, no keys.
TEST_F(MediaPlayerTest, TheKeysMoveBetweenTheButtonsAndPressThem) {
  OpenMovie();
  EXPECT_TRUE(Player->TabStop());
  Player->SetFocus();
  Pump();
  // Visible: Play, Pause, Stop, Step, Back. Space presses the first; the arrows go round.
  Keys({VK_SPACE});
  EXPECT_EQ(Clicked, std::vector<TMPBtnType>{btPlay});
  EXPECT_EQ(Player->Mode(), mpPlaying);
  Clicked.clear();
  Keys({VK_RIGHT, VK_RETURN});
  EXPECT_EQ(Clicked, std::vector<TMPBtnType>{btPause});
  EXPECT_EQ(Player->Mode(), mpPaused);
  Clicked.clear();
  Keys({VK_LEFT, VK_LEFT, VK_SPACE});
  EXPECT_EQ(Clicked, std::vector<TMPBtnType>{btBack}) << "left of the first is the last";
  // A button that is not enabled is not pressed.
  Player->SetAutoEnable(false);
  Player->SetEnabledButtons(TButtonSet{btPlay});
  Clicked.clear();
  Keys({VK_RIGHT, VK_RIGHT, VK_SPACE});
  EXPECT_TRUE(Clicked.empty());
}

}  // namespace
}  // namespace FormsTest
