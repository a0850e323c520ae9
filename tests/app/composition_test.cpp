// The composition of the live picture: the stamps as both pairs of switches, the shadow colours,
// the time offsets and gamer view make them, the still picture without a device, the guard
// against a second composition, the placement rescale, the formats restored at start-up, and a
// preview that allocates nothing frame after frame.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <set>

#include "app/webcam/framebuffer.h"
#include "app/webcam/motiondetector.h"
#include "platform/capture/syntheticcamera.h"
#include "platform/forms/graphics/canvas.h"
#include "platform/forms/graphics/picture.h"
#include "platform/gdi/imagefile/pngfile.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/streams.h"
#include "platform/user/user.h"
#include "tests/app/livepicture.h"
#include "tests/platform/forms/alloc_counter.h"

namespace {

using Composition = TLivePictureTest;

// The manual clock's morning, as the default format writes it.
constexpr const char* Morning = "01/05 09:00:00 am";

// Every combination that matters of the four switches, a shadow, and gamer view; the expected
// picture is the raw frame with exactly the listed stamps drawn over it.
TEST_F(Composition, StampsFollowTheirSwitchesShadowsAndGamerView) {
  struct TCase {
    const char* Name;
    bool TextText, TextTime, TimeTime, TimeText;
    TColor TextShadow;
    bool Gamer;
    std::vector<TStamp> Stamps;
  } Cases[] = {
      {"the defaults: the stamp text and the time",
       true,
       false,
       true,
       false,
       clNone,
       false,
       {{30, 5, "Korvane Software", clAqua}, {190, 5, Morning, clAqua}}},
      {"both text switches: the text, two blanks, the time",
       true,
       true,
       false,
       false,
       clNone,
       false,
       {{30, 5, std::string("Korvane Software  ") + Morning, clAqua}}},
      {"only the text stamp's time switch: the time at its place",
       false,
       true,
       false,
       false,
       clNone,
       false,
       {{30, 5, Morning, clAqua}}},
      {"both time switches: the time, two blanks, the time text",
       false,
       false,
       true,
       true,
       clNone,
       false,
       {{190, 5, std::string(Morning) + "  Korvane Software", clAqua}}},
      {"a shadow colour: the text one pixel right and down first",
       true,
       false,
       false,
       false,
       clBlack,
       false,
       {{30, 5, "Korvane Software", clAqua, clBlack}}},
      {"gamer view: no stamp at all", true, true, true, true, clBlack, true, {}},
      {"every switch off", false, false, false, false, clNone, false, {}},
  };
  StartWith();
  ASSERT_TRUE(FormGhost->Capture().Connected());
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Option("Enable text/text stamp")->SetChecked(Case.TextText);
    Option("Enable text/time stamp")->SetChecked(Case.TextTime);
    Option("Enable time/time stamp")->SetChecked(Case.TimeTime);
    Option("Enable time/text stamp")->SetChecked(Case.TimeText);
    FormGhost->vcColorComboShadowText->SetSelectedColor(Case.TextShadow);
    Option("Gamer View Enable")->SetChecked(Case.Gamer);
    Tick();
    const auto Expected = WithStamps(&FormGhost->Capture().Frames().Bitmap(), Case.Stamps);
    EXPECT_TRUE(SamePixels(Expected.get(), Composed()));
  }
}

// A placement has no bounds: a stamp placed anywhere, however far off the picture, draws what
// of it falls on the picture and nothing else, with its shadow, on a lent frame or not.
TEST_F(Composition, StampsPlacedFarOffThePictureDrawNothing) {
  constexpr int Most = std::numeric_limits<int32_t>::max(), Least = std::numeric_limits<int32_t>::min();
  const struct {
    int X, Y;
  } Places[] = {{30, Most},     {30, Least}, {Most, 5}, {Least, 5}, {Most, Most},
                {Least, Least}, {30, 241},   {321, 5},  {30, -40},  {-400, 5}};
  StartWith();
  ASSERT_TRUE(FormGhost->Capture().Connected());
  Option("Enable time/time stamp")->SetChecked(false);
  FormGhost->vcColorComboShadowText->SetSelectedColor(clBlack);
  for (const auto& Place : Places) {
    SCOPED_TRACE(std::to_string(Place.X) + ", " + std::to_string(Place.Y));
    // Typed as the user does: far past what a whole number holds, taken at its end.
    FormGhost->kvDBSpinEditTextPlacementHorizontal->SetValue(Place.X == Most    ? 1e11
                                                             : Place.X == Least ? -1e11
                                                                                : Place.X);
    FormGhost->kvDBSpinEditTextPlacementVertical->SetValue(Place.Y == Most    ? 1e11
                                                           : Place.Y == Least ? -1e11
                                                                              : Place.Y);
    Tick();
    const auto Expected = WithStamps(&FormGhost->Capture().Frames().Bitmap(), {});
    EXPECT_TRUE(SamePixels(Expected.get(), Composed()));
  }
}

// The hours from GMT move the date with them.
TEST_F(Composition, AnOffsetFromGmtRollsTheDateOver) {
  StartWith();
  FClock->SetNow(EncodeDate(2026, 1, 5) + EncodeTime(22, 30, 0, 0));
  FormGhost->kvDBComboBoxTimeFormat->SetText("MM/dd HH:mm");
  FormGhost->kvDBSpinEditGMTTime->SetValue(3);
  FormGhost->kvDBComboBoxTextFormat->SetText("dd HH:mm");
  FormGhost->kvDBSpinEditGMTText->SetValue(-12);
  Option("Enable text/time stamp")->SetChecked(true);
  Tick();
  const auto Expected =
      WithStamps(&FormGhost->Capture().Frames().Bitmap(),
                 {{30, 5, "Korvane Software  05 10:30", clAqua}, {190, 5, "01/06 01:30", clAqua}});
  EXPECT_TRUE(SamePixels(Expected.get(), Composed()));
}

TEST_F(Composition, TheCharacterSetComesFromItsTable) {
  struct TCase {
    const char* Text;
    int Charset;
  } Cases[] = {{"Cyrillic", 204}, {"Western", 0}, {"Klingon", 0}, {"cyrillic", 0}};
  StartWith();
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    FormGhost->kvDBComboBoxCharSet->SetText(Case.Text);
    Tick();
    EXPECT_EQ(FormGhost->Composer().WorkingBitmap()->Canvas()->Font()->Charset(), Case.Charset);
  }
}

// A stamp font that is not installed selects none: that stamp is drawn in the font of a new
// canvas, frame after frame, not in the one the other stamp left on the working picture.
TEST_F(Composition, AStampFontNotInstalledDoesNotTakeTheOtherStampsFont) {
  StartWith("[Options]\nFont Text Stamp=No Such Font\nFont Time Stamp=Liberation Serif\n");
  for (int Frame = 0; Frame < 3; ++Frame) {
    SCOPED_TRACE(Frame);
    Tick();
    const auto Expected = WithStamps(&FormGhost->Capture().Frames().Bitmap(),
                                     {{30, 5, "Korvane Software", clAqua, clNone, 8, ""},
                                      {190, 5, Morning, clAqua, clNone, 8, "Liberation Serif"}});
    EXPECT_TRUE(SamePixels(Expected.get(), Composed()));
  }
}

// Without a device the still picture fills the video panel, whatever its own size.
TEST_F(Composition, WithoutADeviceTheStillPictureIsStretchedToThePanel) {
  StartWith("[Options]\nSelect driver=no driver\nGamer View Enable=True\n");
  ASSERT_FALSE(FormGhost->Capture().Connected());
  FormGhost->vcPanel1->SetBounds(0, 0, 640, 480);
  Compositions = 0;
  DataModule1->TimerRefreshImageMain(DataModule1->Timer1);
  EXPECT_EQ(Compositions, 1);
  TBitmap Expected;
  Expected.SetPixelFormat(pf24bit);
  Expected.SetSize(640, 480);
  Expected.Canvas()->StretchDraw(RECT{0, 0, 640, 480}, FormGhost->Composer().StillPicture()->Graphic());
  EXPECT_TRUE(SamePixels(&Expected, Composed()));
  EXPECT_EQ(FormGhost->ImageMain->Picture()->Width(), 640);

  // Timer1 composes only while nothing is connected.
  FormGhost->ConnectCaptureDriver();
  EXPECT_FALSE(FormGhost->Capture().Connected()) << "still no driver chosen";
}

// A composition that processes window messages is not entered again from them.
TEST_F(Composition, ACompositionRequestedWhileOneRunsIsSkipped) {
  StartWith();
  struct TProbe {
    int Calls = 0;
    bool SawRendering = false;
  };
  static TProbe Probe;
  Probe = {};
  WNDCLASSA Class{};
  Class.lpfnWndProc = [](HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) -> LRESULT {
    if (Message == WM_APP + 7) {
      ++Probe.Calls;
      Probe.SawRendering = FormGhost->Composer().Composing();
      FormGhost->RefreshMainImage(true);
      return 0;
    }
    return DefWindowProcA(Window, Message, WParam, LParam);
  };
  Class.lpszClassName = "CompositionProbe";
  RegisterClassA(&Class);
  HWND Window = CreateWindowExA(0, "CompositionProbe", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  // Posted now, the message is handled inside the composition of the frame grabbed last.
  Tick();
  Compositions = 0;
  PostMessageA(Window, WM_APP + 7, 0, 0);
  FormGhost->RefreshMainImage(false);
  DestroyWindow(Window);
  EXPECT_EQ(Probe.Calls, 1);
  EXPECT_TRUE(Probe.SawRendering);
  EXPECT_EQ(Compositions, 1) << "the second request was skipped";
  EXPECT_FALSE(FormGhost->Composer().Composing());
}

// A step that takes over the messages inside a composition (a movie) lets compositions of its
// own run; the one it interrupted ends when it gets the messages back instead of drawing over a
// working bitmap and a frame that are no longer its own. The live image keeps the newer picture,
// and the frame its camera's picture.
TEST_F(Composition, ACompositionInterruptedByOthersEndsThere) {
  StartWith("[Options]\nEnable motion detection=True\n");
  static TManualClock* Clock;
  static int Nested;
  Clock = &FClock.Get();
  Nested = 0;
  const TDateTime Earlier = EncodeDate(2026, 1, 5) + EncodeTime(9, 0, 0, 500);
  const TDateTime Later = EncodeDate(2026, 1, 5) + EncodeTime(9, 0, 10, 500);
  WNDCLASSA Class{};
  Class.lpfnWndProc = [](HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) -> LRESULT {
    if (Message == WM_APP + 8) {
      // The nested composition draws a time ten seconds on.
      Clock->SetNow(EncodeDate(2026, 1, 5) + EncodeTime(9, 0, 10, 500));
      FormGhost->Composer().EndInterruptedComposition();
      FormGhost->Composer().Compose(true);
      ++Nested;
      return 0;
    }
    return DefWindowProcA(Window, Message, WParam, LParam);
  };
  Class.lpszClassName = "CompositionInterrupter";
  RegisterClassA(&Class);
  HWND Window =
      CreateWindowExA(0, "CompositionInterrupter", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  for (int Warm = 0; Warm < 3; ++Warm) Tick();
  TFrameBuffer& Frames = FormGhost->Capture().Frames();
  TBitmap Card;
  Card.Assign(&Frames.Bitmap());
  FClock->SetNow(Later);
  FormGhost->Composer().Compose(true);
  TBitmap Expected;
  Expected.Assign(Composed());
  // This composition reads the earlier time, then the message runs the nested one inside it.
  FClock->SetNow(Earlier);
  Compositions = 0;
  PostMessageA(Window, WM_APP + 8, 0, 0);
  FormGhost->Composer().Compose(true);
  DestroyWindow(Window);
  EXPECT_EQ(Nested, 1);
  EXPECT_EQ(Compositions, 1) << "only the nested composition reached the live image";
  EXPECT_FALSE(FormGhost->Composer().Composing());
  EXPECT_TRUE(SamePixels(&Expected, Composed()));
  EXPECT_TRUE(SamePixels(&Card, &Frames.Bitmap()));
}

TEST_F(Composition, AFailedCompositionIsLoggedAndKeepsTheLastPicture) {
  StartWith("[Options]\nSelect driver=no driver\n");
  ASSERT_FALSE(FormGhost->Capture().Connected());
  Compositions = 0;
  DataModule1->TimerRefreshImageMain(DataModule1->Timer1);
  ASSERT_EQ(Compositions, 1);
  // A video panel wider than any bitmap can be: the still picture cannot be fitted to it, and the
  // composition fails half way.
  const RECT Bounds = FormGhost->vcPanel1->BoundsRect();
  FormGhost->vcPanel1->SetBounds(0, 0, 70000, 2);
  Compositions = 0;
  DataModule1->TimerRefreshImageMain(DataModule1->Timer1);
  EXPECT_EQ(Compositions, 0) << "the composed picture stays the last one made";
  EXPECT_NE(ReadText("korcam.log").find("  Refreshing main image failed\r\n"), std::string::npos);
  EXPECT_FALSE(FormGhost->Composer().Composing());
  FormGhost->vcPanel1->SetBounds(Bounds.left, Bounds.top, Bounds.right - Bounds.left,
                                 Bounds.bottom - Bounds.top);
  Compositions = 0;
  DataModule1->TimerRefreshImageMain(DataModule1->Timer1);
  EXPECT_EQ(Compositions, 1);
}

// Stamp placements move with the video size and keep their fractions, so sizes that go back
// and forth do not drift; a size of nothing leaves them alone.
TEST_F(Composition, PlacementsRescaleWithoutDriftAndNeverFromNothing) {
  struct TStep {
    int32_t OldWidth, OldHeight, NewWidth, NewHeight;
    float Horizontal, Vertical;  // of the text stamp, from 30 x 5
    const char* HorizontalText;
  } Steps[] = {
      {320, 240, 640, 480, 60, 10, "60"},   {640, 480, 320, 240, 30, 5, "30"},
      {320, 240, 176, 144, 16.5f, 3, "16"}, {176, 144, 320, 240, 30, 5, "30"},
      {0, 0, 320, 240, 30, 5, "30"},    // from nothing: no proportions to keep
      {320, 240, 0, 240, 30, 5, "30"},  // to nothing: likewise
  };
  StartWith("[Options]\nSelect driver=no driver\n");
  for (const TStep& Step : Steps) {
    SCOPED_TRACE(testing::Message() << Step.OldWidth << " x " << Step.OldHeight << " to " << Step.NewWidth
                                    << " x " << Step.NewHeight);
    FormGhost->Composer().RescaleStampPlacements(Step.OldWidth, Step.OldHeight, Step.NewWidth,
                                                 Step.NewHeight);
    EXPECT_FLOAT_EQ(FormGhost->Composer().Placement(TComposer::TPlacement::TextX), Step.Horizontal);
    EXPECT_FLOAT_EQ(FormGhost->Composer().Placement(TComposer::TPlacement::TextY), Step.Vertical);
    EXPECT_EQ(Option("Text horisontal placement")->EditText(), Step.HorizontalText);
    EXPECT_EQ(FormGhost->kvDBSpinEditTextPlacementHorizontal->Value(), std::trunc(Step.Horizontal));
    EXPECT_TRUE(std::isfinite(FormGhost->Composer().Placement(TComposer::TPlacement::TimeX)));
  }
  // A placement the user set moves from where the user put it.
  FormGhost->kvDBSpinEditTimePlacementHorizontal->SetValue(100);
  FormGhost->Composer().RescaleStampPlacements(320, 240, 640, 480);
  EXPECT_EQ(Option("Time horisontal placement")->EditText(), "200");

  // Placements at the whole numbers' ends keep their sign through sizes that go and come back.
  FormGhost->kvDBSpinEditTextPlacementHorizontal->SetValue(2147483647);
  FormGhost->kvDBSpinEditTextPlacementVertical->SetValue(-2147483647.0 - 1);
  FormGhost->Composer().RescaleStampPlacements(640, 480, 320, 240);
  FormGhost->Composer().RescaleStampPlacements(320, 240, 640, 480);
  EXPECT_EQ(Option("Text horisontal placement")->EditText(), "2147483647");
  EXPECT_EQ(Option("Text vertical placement")->EditText(), "-2147483648");
}

// Runs closed at a size that splits pixels (gamer view's, a small video size) bring the stamps and
// the watermark back where the user put them once the size is back: the settings file keeps the
// user's whole numbers, not the placements cut at that size, so nothing creeps run after run.
TEST_F(Composition, PlacementsSurviveRunsClosedAtASizeThatSplitsPixels) {
  struct TCase {
    const char* Name;
    std::function<void()> Leave, Return;
  } Cases[] = {
      {"gamer view, 176 x 144", [] { FormGhost->SwitchGamerView(true); },
       [] { FormGhost->SwitchGamerView(false); }},
      {"a small video size, 160 x 120",
       [] {
         for (int Step = 0; Step < 3; ++Step) DataModule1->ActionVideoWindowSize->Execute();
       },
       [] {
         for (int Step = 0; Step < 2; ++Step) DataModule1->ActionVideoWindowSize->Execute();
       }},
  };
  const std::pair<const char*, const char*> Placements[] = {
      {"Text horisontal placement", "30"},    {"Text vertical placement", "5"},
      {"Time horisontal placement", "190"},   {"Time vertical placement", "5"},
      {"Picture horisontal placement", "10"}, {"Picture vertical placement", "7"}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    StartWith(
        "[Options]\nSelect driver=no driver\nPicture horisontal placement=10\nPicture vertical "
        "placement=7\n");
    ASSERT_EQ(FormGhost->VideoWidth(), 320);
    for (int Round = 1; Round <= 3; ++Round) {
      SCOPED_TRACE(testing::Message() << "round " << Round);
      Case.Leave();
      ASSERT_NE(FormGhost->VideoWidth(), 320);
      CloseForReal();
      Restart();
      Case.Return();
      ASSERT_EQ(FormGhost->VideoWidth(), 320);
      ASSERT_EQ(FormGhost->VideoHeight(), 240);
      for (const auto& [Key, Text] : Placements) EXPECT_EQ(Option(Key)->EditText(), Text) << Key;
    }
    Stop();
  }

  // A placement typed at such a size comes back as typed there, and as the pixel nearest to it
  // at the size the others are whole at (17 at 176 wide is 30.9 at 320); the others stay.
  StartWith("[Options]\nSelect driver=no driver\n");
  FormGhost->SwitchGamerView(true);
  FormGhost->kvDBSpinEditTextPlacementHorizontal->SetValue(17);
  CloseForReal();
  Restart();
  EXPECT_EQ(Option("Text horisontal placement")->EditText(), "17");
  FormGhost->SwitchGamerView(false);
  EXPECT_EQ(Option("Text horisontal placement")->EditText(), "31");
  EXPECT_EQ(Option("Time horisontal placement")->EditText(), "190");
  EXPECT_EQ(Option("Text vertical placement")->EditText(), "5");
}

// Both stamp formats come back from the settings file at start-up, also a format the list lacks,
// without the options table ever painting their rows.
TEST_F(Composition, BothStampFormatsAreRestoredAtStartUp) {
  StartWith("[Options]\nText Format=HH:mm\nTime Format=yyyy\nSelect driver=no driver\n");
  EXPECT_EQ(FormGhost->kvDBComboBoxTextFormat->Text(), "HH:mm");
  EXPECT_EQ(FormGhost->kvDBComboBoxTextFormat->ItemIndex(), 1);
  EXPECT_EQ(FormGhost->kvDBComboBoxTimeFormat->Text(), "yyyy");
  EXPECT_EQ(FormGhost->kvDBComboBoxTimeFormat->ItemIndex(), -1);
}

// Once the first frame has built every buffer, the preview allocates no frame storage: the
// bitmaps keep their pixel memory (the working and the live image's swap theirs) and nothing
// frame-sized comes from the heap.
TEST_F(Composition, TheLivePreviewAllocatesNothingFrameAfterFrame) {
  StartWith();
  for (int Warm = 0; Warm < 3; ++Warm) Tick();
  const void* FrameBuffer = FormGhost->Capture().Frames().Image().Memory();
  // The frame bitmap, the working bitmap and the live image pass three images around: a
  // composition borrows the frame's, and hands the working one to the live image. The frame
  // bitmap takes each frame's memory from the camera and gives the camera memory it had, so two
  // more images go round: the camera's buffer, and what the frame buffer keeps between frames.
  const auto Images = [] {
    return std::set<const void*>{FormGhost->Capture().Frames().Bitmap().ScanLine(0),
                                 FormGhost->Composer().WorkingBitmap()->ScanLine(0),
                                 FormGhost->ImageMain->Picture()->Bitmap()->ScanLine(0)};
  };
  std::set<const void*> Seen = Images();
  EXPECT_EQ(Seen.size(), 3u);
  const void* ComposedRows = Composed()->ScanLine(0);
  GLargeAllocations = 0;
  GLargeAllocation = 320 * 240;
  for (int Frame = 0; Frame < 31; ++Frame) {
    Tick();
    Seen.merge(Images());
  }
  GLargeAllocation = SIZE_MAX;
  EXPECT_EQ(GLargeAllocations, 0);
  EXPECT_EQ(Compositions, 34);
  EXPECT_EQ(FormGhost->Capture().Frames().Image().Memory(), FrameBuffer);
  EXPECT_LE(Seen.size(), 5u);
  EXPECT_EQ(Composed()->ScanLine(0), ComposedRows);
}

// A composition borrows the frame's own image to draw its stamps on instead of copying it. The
// frame comes back whole when it is read before the next one (the stamps' rows put back), so a
// composition without a new frame (an option changed) starts from the camera's picture: neither
// the last stamps nor the last effects show through. Motion detection looks at the frame before
// the stamps are drawn, so it borrows the frame as well; where more than the stamps draw on it
// (the watermark), it is copied.
TEST_F(Composition, ABorrowedFrameComesBackWholeForTheNextComposition) {
  const std::string Flipped =
      "[Options]\nEnable Image Effects=True\nImage Effects Horizontally Flipped=True\n";
  struct TCase {
    const char* Name;
    DWORD Compression;
    std::string Settings;
    bool Borrowed;
  } Cases[] = {
      {"a 24-bit camera", BI_RGB, "", true},
      {"a 24-bit camera, flipped", BI_RGB, Flipped, true},
      {"a YUY2 camera (32-bit rows), flipped", mmioFOURCC('Y', 'U', 'Y', '2'), Flipped, true},
      {"motion detection reads every frame first", BI_RGB, "[Options]\nEnable motion detection=True\n", true},
      {"the watermark blends in", BI_RGB, "[Options]\nEnable picture stamp=True\n", false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    SyntheticCameraSettings().Compression = Case.Compression;
    if (Case.Compression != BI_RGB) SyntheticCameraSettings().RefusedCodes = {BI_RGB};
    StartWith(Case.Settings);
    ASSERT_TRUE(FormGhost->Capture().Connected());
    TFrameBuffer& Frames = FormGhost->Capture().Frames();
    FClock->SetNow(EncodeDate(2026, 1, 5) + EncodeTime(9, 0, 10, 500));
    for (int Warm = 0; Warm < 3; ++Warm) Tick();
    EXPECT_EQ(Frames.Lent(), Case.Borrowed);
    // The camera sends its still card on every frame; the buffer's own rows keep the first.
    TBitmap Card;
    Frames.Image().SetPosition(0);
    Card.LoadFromStream(Frames.Image());
    EXPECT_TRUE(SamePixels(&Card, &Frames.Bitmap())) << "the frame, its stamps' rows put back";
    if (const std::vector<uint8_t>& Snapshot = FormGhost->Motion().Snapshot(); !Snapshot.empty()) {
      // The check kept the camera's picture, without the stamps (bottom-up rows, as it reads them).
      ASSERT_EQ(FormGhost->Motion().SnapshotSize(), size_t(Card.RowBytes()) * size_t(Card.Height()));
      EXPECT_EQ(std::memcmp(Snapshot.data(), Card.ScanLine(Card.Height() - 1), Snapshot.size()), 0);
    }

    // The clock moves on: the time stamp changes, and is composed again over the same frame.
    FClock->SetNow(EncodeDate(2026, 1, 5) + EncodeTime(9, 0, 20, 500));
    FormGhost->Composer().Compose(true);
    EXPECT_EQ(Frames.Lent(), Case.Borrowed);
    TBitmap Recomposed;
    Recomposed.Assign(Composed());
    // The same time over a new frame of the same card: the same picture.
    Tick();
    EXPECT_TRUE(SamePixels(Composed(), &Recomposed));
    EXPECT_TRUE(SamePixels(&Card, &Frames.Bitmap()));
    Stop();
    ResetSyntheticCameraSettings();
  }
}

// A recorded frame takes the composed rows from where the live image keeps them: they must be
// the composed picture's pixels exactly, at 24 bits whatever the camera's rows were, and once the
// composed picture has taken a composition there are none to take.
TEST_F(Composition, TheComposedRowsAreTheComposedPicturesPixels) {
  const std::string Flipped =
      "[Options]\nEnable Image Effects=True\nImage Effects Horizontally Flipped=True\n";
  struct TCase {
    const char* Name;
    DWORD Compression;
    std::string Settings;
  } Cases[] = {
      {"a 24-bit camera", BI_RGB, ""},
      {"a 24-bit camera, flipped", BI_RGB, Flipped},
      {"a YUY2 camera (32-bit rows)", mmioFOURCC('Y', 'U', 'Y', '2'), ""},
      {"a YUY2 camera, flipped", mmioFOURCC('Y', 'U', 'Y', '2'), Flipped},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    SyntheticCameraSettings().Compression = Case.Compression;
    if (Case.Compression != BI_RGB) SyntheticCameraSettings().RefusedCodes = {BI_RGB};
    StartWith(Case.Settings);
    ASSERT_TRUE(FormGhost->Capture().Connected());
    Tick();
    const TComposer::TComposedRows Rows = FormGhost->Composer().ComposedRows();
    ASSERT_NE(Rows.Top, nullptr);
    TBitmap* Picture = Composed();
    ASSERT_NE(Picture, nullptr);
    ASSERT_EQ(Picture->PixelFormat(), pf24bit);
    ASSERT_EQ(Picture->Width(), Rows.Width);
    ASSERT_EQ(Picture->Height(), Rows.Height);
    for (int Y = 0; Y < Rows.Height; ++Y)
      ASSERT_EQ(
          std::memcmp(Picture->ScanLine(Y), Rows.Top + ptrdiff_t(Y) * Rows.Step, size_t(Rows.Width) * 3), 0)
          << "row " << Y;
    EXPECT_EQ(FormGhost->Composer().ComposedRows().Top, nullptr) << "once the composed picture was taken";
    Stop();
    ResetSyntheticCameraSettings();
  }
}

// Without a display the program still composes: the composed frame of the synthetic camera,
// with its stamps, is written as a PNG to look at (KORCAM_TEST_IMAGES, else
// /tmp/korcam-app-images).
TEST_F(Composition, AComposedFrameCanBeLookedAtAsAPicture) {
  StartWith();
  Tick();
  TBitmap* Picture = Composed();
  ASSERT_NE(Picture, nullptr);
  ASSERT_EQ(Picture->PixelFormat(), pf24bit);
  TPixelView View;
  View.Top = static_cast<const uint8_t*>(Picture->ScanLine(0));
  View.Stride = Picture->Height() > 1 ? static_cast<const uint8_t*>(Picture->ScanLine(1)) - View.Top : 0;
  View.Width = Picture->Width();
  View.Height = Picture->Height();
  View.Format = TPixelLayout::Bgr24;
  const char* Folder = std::getenv("KORCAM_TEST_IMAGES");
  const std::filesystem::path Directory = Folder ? Folder : "/tmp/korcam-app-images";
  std::filesystem::create_directories(Directory);
  const std::string File = (Directory / "live-picture.png").string();
  SavePngFile(File, View);
  EXPECT_GT(std::filesystem::file_size(File), 1000u);
}

}  // namespace
