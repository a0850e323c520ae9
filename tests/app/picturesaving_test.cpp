// Picture saving: names and numbers, shifting and the direct order, the weekday and time-of-day
// schedule, the timer's interval and its borrowing by an immediate save, the JPEG and bitmap
// files written, the failures and what survives them, the capture sound, and the picture
// options' handlers and dialogs.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/forms/dialogs/filedialogs.h"
#include "platform/forms/graphics/jpegimage.h"
#include "platform/forms/graphics/picture.h"
#include "platform/rtl/atomicfile.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/streams.h"
#include "tests/app/picturetest.h"

namespace {

namespace fs = std::filesystem;

// Starts the program for each test, holds the preview and composition timers still, and saves
// bitmaps named kv.bmp without sound. The helpers below save, tick and read the results back.
class PictureSaving : public TPictureTest {
 protected:
  void SetUp() override {
    TPictureTest::SetUp();
    // The option rows are set after Start, so each test begins from these values whatever start-up
    // loaded.
    Start();
    // The pictures of these tests are put in place by hand: no composition replaces them.
    DataModule1->TimerPreview->SetEnabled(false);
    DataModule1->Timer1->SetEnabled(false);
    // Bitmap files keep the colours exact, so each picture can be told by its colour.
    Option("JPEG")->SetEditText("BMP");
    Option("Picture FileName")->SetEditText("kv.bmp");
    Option("Play  capture sound")->SetChecked(false);
  }
  void TearDown() override {
    // Fault injection and the dialog script are reset before the base teardown, so no later test
    // writes through a failing file layer or answers dialogs from this test's script.
    SetAtomicWriteFault(TAtomicWriteFault::None);
    SetFileDialogScript(nullptr);
    TPictureTest::TearDown();
  }

  // Fills an 8 x 6 frame with one colour, so the top-left pixel that ColourOf reads back
  // identifies the picture. NamesNumbersAndWhatIsKept composes picture k as colour k.
  void ComposeColour(uint32_t Rgb) {
    Compose(MakeFrame(8, 6, [Rgb](int, int) { return Rgb; }));
  }
  // Ctrl+I, and the tick it asks for (the window system's shortest timer is 10 ms).
  void SaveNow() {
    FormGhost->CaptureImageNow();
    Advance(20, 1);
  }
  // One tick of the picture timer, as it comes for a timed picture.
  void Tick() {
    // The timer is switched off before its handler is called directly, so a later Advance cannot
    // add a timed save to the one this call makes.
    DataModule1->TimerSaveLocally->SetEnabled(false);
    DataModule1->TimerSaveLocallyTimer(nullptr);
  }
  // Folder is joined without a separator here and everywhere else, so it carries its own.
  std::string Pictures() const { return Folder + "My Pictures/"; }
  // The names in the picture folder, sorted.
  std::vector<std::string> Files(const std::string& In = "") const {
    std::vector<std::string> Names;
    std::error_code Error;
    // With the error_code overload, a folder that does not exist gives no entries instead of an
    // exception, so a test that expects nothing saved gets an empty list.
    for (const auto& Entry : fs::directory_iterator(In.empty() ? Pictures() : In, Error))
      Names.push_back(Entry.path().filename().string());
    std::sort(Names.begin(), Names.end());
    return Names;
  }
  // The colour of a saved bitmap file's top-left pixel.
  uint32_t ColourOf(const std::string& Name) const {
    TBitmap Bitmap;
    Bitmap.LoadFromFile(Pictures() + Name);
    // Converting to 24 bits first makes RgbOf's three-bytes-per-pixel reading valid whatever
    // format the file was loaded in.
    Bitmap.SetPixelFormat(pf24bit);
    return RgbOf(Bitmap, 0, 0);
  }
  bool Logged(const std::string& Message) const {
    // The search is for a substring, so "failed" also matches "Save picture failed".
    return ReadText("korcam.log").find(Message) != std::string::npos;
  }
  TTimer* Timer() const { return DataModule1->TimerSaveLocally; }
};

// ---- names and numbers -------------------------------------------------------------------------

TEST_F(PictureSaving, NamesNumbersAndWhatIsKept) {
  // Each case sets the name, the Save Last row and the order, then makes Saves immediate saves. It
  // checks the exact set of files left, each file's picture and the direct counter afterwards.
  struct TCase {
    const char* Name;
    const char* FileName;
    const char* SaveLast;
    bool Direct;
    int Counter;  // the direct order's counter before the saves
    int Saves;    // pictures taken, the colour of picture k being k
    std::vector<std::pair<const char*, uint32_t>> Expected;  // every file left, with its picture
    int CounterAfter;
  };
  // Numbered, the longest name a folder entry takes (255 bytes); its temporary names are cut.
  const std::string Long(247, 'l'), LongName = Long + ".bmp", Long1 = Long + "0001.bmp",
                                    Long2 = Long + "0002.bmp";
  // In the first case seven pictures pass through five places: each save moves 0001..0004 up one,
  // so 0001 holds picture 7, 0005 holds picture 3, and pictures 1 and 2 are gone. In "direct order
  // wraps after N" the counter starts at 3: picture 1 goes to 0003, the counter goes back to 1,
  // picture 2 goes to 0001, and the counter ends at 2.
  const TCase Cases[] = {
      {"shifting: 0001 is the newest, at most 5 files",
       "kv.bmp",
       "5",
       false,
       1,
       7,
       {{"kv0001.bmp", 7}, {"kv0002.bmp", 6}, {"kv0003.bmp", 5}, {"kv0004.bmp", 4}, {"kv0005.bmp", 3}},
       1},
      {"base to the first full stop, extension from the last",
       "my.cam.bmp",
       "5",
       false,
       1,
       2,
       {{"my0001.bmp", 2}, {"my0002.bmp", 1}},
       1},
      {"a name without a full stop has no extension", "kvshot", "5", false, 1, 1, {{"kvshot0001", 1}}, 1},
      {"one file kept: overwritten each time", "kv.bmp", "1", false, 1, 3, {{"kv0001.bmp", 3}}, 1},
      // The row's editor takes a fraction, as every number row does: its whole part counts.
      {"a fraction typed into the row keeps its whole part",
       "kv.bmp",
       "2.5",
       false,
       1,
       3,
       {{"kv0001.bmp", 3}, {"kv0002.bmp", 2}},
       1},
      {"numbering off: the whole name, overwritten", "kv.bmp", "0", false, 1, 2, {{"kv.bmp", 2}}, 1},
      {"direct order wraps after N", "kv.bmp", "3", true, 3, 2, {{"kv0001.bmp", 2}, {"kv0003.bmp", 1}}, 2},
      {"direct order overwrites, shifts nothing",
       "kv.bmp",
       "2",
       true,
       1,
       3,
       {{"kv0001.bmp", 3}, {"kv0002.bmp", 2}},
       2},
      {"a large counter is written in full", "kv.bmp", "5", true, 12345, 1, {{"kv12345.bmp", 1}}, 1},
      {"direct order without numbering: the whole name", "kv.bmp", "0", true, 4, 2, {{"kv.bmp", 2}}, 1},
      {"a hand-edited number past the editor's 9999 shifts no longer",
       "kv.bmp",
       "2000000000",
       false,
       1,
       2,
       {{"kv0001.bmp", 2}, {"kv0002.bmp", 1}},
       1},
      {"the longest name", LongName.c_str(), "5", false, 1, 2, {{Long1.c_str(), 2}, {Long2.c_str(), 1}}, 1},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Each case starts from an empty folder, so files left by the previous case can be neither
    // shifted nor counted.
    fs::remove_all(Pictures());
    Option("Picture FileName")->SetEditText(Case.FileName);
    Option("Picture  Save Last")->SetEditText(Case.SaveLast);
    Option("Direct Save Order")->SetChecked(Case.Direct);
    // The counter is set directly, so every case begins at its own value, even the shifting ones
    // whose counter must stay unchanged.
    FormGhost->Pictures().SetDirectSaveNumber(Case.Counter);
    for (int Picture = 1; Picture <= Case.Saves; ++Picture) {
      ComposeColour(uint32_t(Picture));
      SaveNow();
    }
    // The names are compared first, sorted the way Files() returns them. ASSERT ends the case
    // before ColourOf tries to load a file that is not there.
    std::vector<std::string> Expected;
    for (const auto& [File, Colour] : Case.Expected) Expected.push_back(File);
    std::sort(Expected.begin(), Expected.end());
    ASSERT_EQ(Files(), Expected);
    for (const auto& [File, Colour] : Case.Expected) {
      EXPECT_EQ(ColourOf(File), Colour) << File;
    }
    EXPECT_EQ(FormGhost->Pictures().DirectSaveNumber(), Case.CounterAfter);
  }
  // One check after all the cases: none of the saves, the 255-byte names included, logged a
  // failure.
  EXPECT_FALSE(Logged("failed"));
}

// ---- when a picture is due ---------------------------------------------------------------------

TEST_F(PictureSaving, WeekdayAndTimeOfDaySchedule) {
  // Both switches are on for the cases. After the loop the schedule is turned off to show that the
  // day restriction goes with it.
  Option("Enable Picture")->SetChecked(true);
  Option("Picture Schedule")->SetChecked(true);
  struct TCase {
    const char* Name;
    int FromHour, FromMinute, ToHour, ToMinute;
    int Hour, Minute, Second;
    bool MondayAllowed;  // the clock's day is a Monday
    bool Immediate;
    bool Saved;
  };
  const TCase Cases[] = {
      {"window wrapping past midnight, late evening", 22, 0, 6, 0, 23, 30, 0, true, false, true},
      {"window wrapping past midnight, early morning", 22, 0, 6, 0, 5, 59, 0, true, false, true},
      {"window wrapping past midnight, noon", 22, 0, 6, 0, 12, 0, 0, true, false, false},
      {"start of the window belongs to it", 9, 0, 17, 0, 9, 0, 0, true, false, true},
      {"end of the window belongs to it", 9, 0, 17, 0, 17, 0, 0, true, false, true},
      {"a second before the window", 9, 0, 17, 0, 8, 59, 59, true, false, false},
      {"a second after the window", 9, 0, 17, 0, 17, 0, 1, true, false, false},
      {"From equal to To allows the whole day", 9, 0, 9, 0, 3, 0, 0, true, false, true},
      {"an immediate picture outside the window", 22, 0, 6, 0, 12, 0, 0, true, true, true},
      {"a day not allowed, timed", 0, 0, 0, 0, 12, 0, 0, false, false, false},
      {"a day not allowed, immediate", 0, 0, 0, 0, 12, 0, 0, false, true, false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    fs::remove_all(Pictures());
    // Both ends take whole minutes. The cases probe the edges with seconds: 17:00:01 lies outside
    // a window that ends at 17:00.
    FormGhost->kvTimePickerLocallyRestrictCaptuningFrom->SetTime(
        EncodeTime(Case.FromHour, Case.FromMinute, 0, 0));
    FormGhost->kvTimePickerLocallyRestrictCaptuningTo->SetTime(EncodeTime(Case.ToHour, Case.ToMinute, 0, 0));
    Option("Picture Monday")->SetChecked(Case.MondayAllowed);
    // Sets the case's time of day on a fixed day. The assertion that follows checks that this day
    // is the Monday whose permission the case sets.
    FClock->SetNow(ManualClockDefaultStart - 0.375 + EncodeTime(Case.Hour, Case.Minute, Case.Second, 0));
    ASSERT_EQ(DayOfTheWeek(Now()), 1);
    ComposeColour(0x123456);
    // Immediate pictures go through Ctrl+I, timed ones through a single direct tick. The cases
    // show the time window holds back only timed pictures, while a day that is not allowed holds
    // back both.
    if (Case.Immediate)
      SaveNow();
    else
      Tick();
    // The folder was cleared for this case, so one file means this case's picture was saved.
    EXPECT_EQ(Files().size(), Case.Saved ? 1u : 0u);
  }
  // Without the schedule the day does not matter.
  Option("Picture Schedule")->SetChecked(false);
  // The last case left Monday disallowed and the folder empty, so a file here can only come from
  // the schedule being off.
  Tick();
  EXPECT_EQ(Files(), std::vector<std::string>{"kv0001.bmp"});
}

TEST_F(PictureSaving, TimerIntervalFromValueAndPeriod) {
  struct TCase {
    // For each case the value and period rows are set, the period row's handler is run, and the
    // timer's interval is checked in milliseconds.
    const char* Name;
    const char* Value;
    const char* Period;
    uint32_t Interval;
  };
  // 1000 hours is 3,600,000,000 ms, beyond 0x7FFFFFFF (2,147,483,647, the largest signed 32-bit
  // value), so the interval stops there. 2.5 seconds counts 2 and gives 2000 ms.
  const TCase Cases[] = {
      {"seconds", "60", "seconds", 60000},
      {"minutes", "5", "minutes", 300000},
      {"hours", "2", "hours", 7200000},
      {"0 never fires", "0", "seconds", 0},
      {"a period the list does not offer leaves it", "9", "weeks", 0},
      {"hours past the timer's range wait as long as it goes", "1000", "hours", 0x7FFFFFFF},
      {"a negative value never fires", "-5", "minutes", 0},
      {"a fraction counts its whole part", "2.5", "seconds", 2000},
      {"a fraction past the integer's range waits as long as it goes", "99999999999.5", "seconds",
       0x7FFFFFFF},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Option("Picture Value")->SetEditText(Case.Value);
    Option("Picture Period")->SetEditText(Case.Period);
    // Only the period row's handler is called, yet the expected intervals depend on the value row
    // too, so the handler reads both rows.
    FormGhost->InspectorOptionsItems8Items3Items1ItemChanged(nullptr, nullptr, Case.Period);
    EXPECT_EQ(Timer()->Interval(), Case.Interval);
    EXPECT_EQ(Option("Picture Value")->EditText(), Case.Value) << "the row keeps what was typed";
  }
}

// Timed pictures every second, as a prepared settings file asks for them.
TEST_F(PictureSaving, TimedPicturesComeEveryInterval) {
  Option("Picture Value")->SetEditText("1");
  // The value and enable handlers are called in turn, as a stored settings file leaves them,
  // without going through the button.
  FormGhost->InspectorOptionsItems8Items3Items0ItemChanged(nullptr, nullptr, "1");
  Option("Enable Picture")->SetChecked(true);
  FormGhost->InspectorOptionsItems8Items0ItemChanged(nullptr, nullptr, "True");
  EXPECT_TRUE(Timer()->Enabled());
  EXPECT_EQ(FormGhost->vcShapeBtnLocally->Color(), clLime);
  EXPECT_TRUE(FormGhost->vcShapeBtnLocally->Down());
  ComposeColour(0x00FF00);
  // At a 1000 ms interval, 3500 ms holds three ticks, hence three files. A fourth tick would need
  // 4000 ms.
  Advance(3500, 50);
  // The three saves shift into 0001..0003, so by default the rows keep at least three pictures.
  EXPECT_EQ(Files(), (std::vector<std::string>{"kv0001.bmp", "kv0002.bmp", "kv0003.bmp"}));
  EXPECT_EQ(FormGhost->vcShapeBtnLocally->Color(), clLime);
  EXPECT_TRUE(Timer()->Enabled());
  // "Picture Interval" off: the ticks come, nothing is saved.
  Option("Picture Interval")->SetChecked(false);
  // Two seconds at this interval would have added two files had the switch been on.
  Advance(2000, 50);
  EXPECT_EQ(Files().size(), 3u);
  // Switched off: the timer stops and the button turns back.
  Option("Enable Picture")->SetChecked(false);
  FormGhost->InspectorOptionsItems8Items0ItemChanged(nullptr, nullptr, "False");
  // Switching off reverses what switching on did above: the timer stops and the button is up again
  // in its idle colour.
  EXPECT_FALSE(Timer()->Enabled());
  EXPECT_EQ(FormGhost->vcShapeBtnLocally->Color(), clMoneyGreen);
  EXPECT_FALSE(FormGhost->vcShapeBtnLocally->Down());
}

// Ctrl+I borrows the picture timer with an interval of 1 and gives the interval back.
TEST_F(PictureSaving, ImmediatePictureRestoresTheTimer) {
  struct TCase {
    const char* Name;
    const char* Value;
    bool Enabled;
    uint32_t Interval;
    TColor Colour;
  };
  const TCase Cases[] = {
      {"timed pictures off", "60", false, 60000, clMoneyGreen},
      {"timed pictures on", "60", true, 60000, clLime},
      {"a value of 0: the timer never fires, Ctrl+I still saves", "0", true, 0, clLime},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    fs::remove_all(Pictures());
    Option("Picture Value")->SetEditText(Case.Value);
    FormGhost->InspectorOptionsItems8Items3Items0ItemChanged(nullptr, nullptr, Case.Value);
    Option("Enable Picture")->SetChecked(Case.Enabled);
    // The enable handler gets empty text, yet the cases end enabled or not as the row says, so it
    // goes by the row's check mark.
    FormGhost->InspectorOptionsItems8Items0ItemChanged(nullptr, nullptr, "");
    ComposeColour(0xABCDEF);
    // Executing the action, rather than calling the SaveNow helper, lets the state between the
    // request and the tick be checked: interval 1, timer on, save-now flag set.
    DataModule1->ActionCaptureImage->Execute();
    EXPECT_EQ(Timer()->Interval(), 1u);
    EXPECT_TRUE(Timer()->Enabled());
    EXPECT_TRUE(FormGhost->Pictures().SaveNow());
    // The 20 ms step lets the 1 ms tick run. The checks that follow show that the tick saves,
    // gives back the interval and enabled state, clears the flag and the busy mark, enables "last
    // saved" and shows the shot.
    Advance(20, 1);
    EXPECT_EQ(Files(), std::vector<std::string>{"kv0001.bmp"});
    EXPECT_EQ(Timer()->Interval(), Case.Interval);
    EXPECT_EQ(Timer()->Enabled(), Case.Enabled);
    EXPECT_EQ(FormGhost->vcShapeBtnLocally->Color(), Case.Colour);
    EXPECT_FALSE(FormGhost->Pictures().SaveNow());
    EXPECT_FALSE(FormGhost->Pictures().Busy());
    EXPECT_TRUE(DataModule1->ActionLastSaved->Enabled());
    // 8 is the width of ComposeColour's frame, so the last-shot image holds this picture.
    EXPECT_EQ(FormGhost->ImageLastShot->Picture()->Width(), 8);
    // Nothing more comes of it.
    Advance(3000, 100);
    EXPECT_EQ(Files().size(), 1u);
  }
}

TEST_F(PictureSaving, ATickWhileASaveRunsDoesNothing) {
  ComposeColour(0x010203);
  // With a save marked as running, the requested tick skips its save.
  FormGhost->Pictures().SetBusy(true);
  FormGhost->CaptureImageNow();
  Advance(50, 1);
  EXPECT_TRUE(Files().empty());
  EXPECT_TRUE(Timer()->Enabled()) << "the timer stays as it is";
  // Once the busy mark is cleared, the still-enabled timer saves on its next tick, so the request
  // was kept rather than dropped.
  FormGhost->Pictures().SetBusy(false);
  Advance(20, 1);
  EXPECT_EQ(Files().size(), 1u);
}

// ---- the files -------------------------------------------------------------------------------

TEST_F(PictureSaving, JpegAtTheComposedSizeAndQuality) {
  Option("JPEG")->SetEditText("JPEG");
  Option("Picture FileName")->SetEditText("kv.jpg");
  // Compose takes ownership of the frame it is given, so this frame stays as the reference and
  // each round composes a copy of its pixels. The channels stay in byte range: X * 6 is at most
  // 234 and Y * 8 at most 232.
  auto Composed =
      MakeFrame(40, 30, [](int X, int Y) { return uint32_t(X * 6) << 16 | uint32_t(Y * 8) << 8 | 0x40; });
  for (int Quality : {90, 35}) {
    SCOPED_TRACE(Quality);
    // Quality comes from the spin edit. Two different values show that the saver passes on the
    // edit's value.
    FormGhost->kvDBSpinEditJPEGQuality->SetValue(Quality);
    Compose(MakeFrame(40, 30, [&](int X, int Y) { return RgbOf(*Composed, X, Y); }));
    SaveNow();
    // Both rounds check kv0001.jpg, because the newest picture takes 0001 in the shifting order.
    const std::string File = Pictures() + "kv0001.jpg";
    ASSERT_TRUE(FileExists(File));
    // The same picture encoded at the same quality gives the same bytes.
    TJPEGImage Expected;
    Expected.Assign(Composed.get());
    Expected.SetCompressionQuality(Quality);
    TMemoryStream Bytes;
    Expected.SaveToStream(Bytes);
    const std::string Saved = ReadText("My Pictures/kv0001.jpg");
    // A byte-for-byte match shows the saver encodes the composed pixels as they are, neither
    // resized nor altered.
    EXPECT_EQ(Saved, std::string(static_cast<const char*>(Bytes.Memory()), size_t(Bytes.Size())));
    TJPEGImage Decoded;
    Decoded.LoadFromFile(File);
    EXPECT_EQ(Decoded.Width(), 40);
    EXPECT_EQ(Decoded.Height(), 30);
  }
}

// Each pixel's red is 0x10 times (row + 1), its green is its column and its blue is 0xEE, so any
// byte read below names its row, column and channel.
TEST_F(PictureSaving, BitmapFileLayout) {
  // 5 x 3: rows of 15 bytes padded to 16, bottom row first, blue, green, red.
  Compose(
      MakeFrame(5, 3, [](int X, int Y) { return uint32_t(0x10 * (Y + 1)) << 16 | uint32_t(X) << 8 | 0xEE; }));
  SaveNow();
  const std::string File = ReadText("My Pictures/kv0001.bmp");
  // 54 header bytes plus three rows of 16 bytes: 54 + 48 = 102.
  ASSERT_EQ(File.size(), 54u + 16 * 3);
  // Little-endian readers: U16 joins two bytes low byte first, U32 joins two U16 values, as the
  // bitmap format stores its header fields.
  auto U16 = [&](size_t At) { return unsigned(uint8_t(File[At])) | unsigned(uint8_t(File[At + 1])) << 8; };
  auto U32 = [&](size_t At) { return U16(At) | U16(At + 2) << 16; };
  EXPECT_EQ(File.substr(0, 2), "BM");
  EXPECT_EQ(U32(2), File.size());
  EXPECT_EQ(U32(10), 54u) << "the pixels follow the two headers";
  // The 40-byte info header starts at offset 14, after the 14-byte file header; together they make
  // the 54 found at offset 10.
  EXPECT_EQ(U32(14), 40u);
  EXPECT_EQ(U32(18), 5u);
  EXPECT_EQ(U32(22), 3u) << "positive height: bottom-up";
  // One colour plane and 24 bits per pixel, matching the three bytes each pixel takes below.
  EXPECT_EQ(U16(26), 1u);
  EXPECT_EQ(U16(28), 24u);
  EXPECT_EQ(U32(30), 0u) << "uncompressed";
  // The first stored row is the bottom one (Y = 2): red 0x30.
  EXPECT_EQ(uint8_t(File[54]), 0xEE);
  EXPECT_EQ(uint8_t(File[54 + 1]), 0);
  EXPECT_EQ(uint8_t(File[54 + 2]), 0x30);
  // The fifth pixel begins 4 * 3 = 12 bytes into the row; its green byte comes one later.
  EXPECT_EQ(uint8_t(File[54 + 4 * 3 + 1]), 4) << "the fifth pixel's green";
  // Byte 15 of the row follows the five 3-byte pixels and is its one byte of padding up to 16.
  EXPECT_EQ(uint8_t(File[54 + 15]), 0) << "padding";
  // The third stored row begins at 54 + 32; a red byte of 0x10 means Y = 0.
  EXPECT_EQ(uint8_t(File[54 + 16 * 2 + 2]), 0x10) << "the top row comes last";
}

TEST_F(PictureSaving, AFailedWriteKeepsTheEarlierPicture) {
  // With one picture kept, the new picture must replace kv0001.bmp in place, where a failed write
  // could cost the only picture.
  Option("Picture  Save Last")->SetEditText("1");
  ComposeColour(0x111111);
  SaveNow();
  ASSERT_EQ(ColourOf("kv0001.bmp"), 0x111111u);
  for (TAtomicWriteFault Fault : {TAtomicWriteFault::Write, TAtomicWriteFault::Rename}) {
    SCOPED_TRACE(int(Fault));
    ComposeColour(0x222222);
    // The fault is set before each save and never cleared in this test, yet the final save passes.
    // So a fault spoils no more than the save it was set for.
    SetAtomicWriteFault(Fault);
    SaveNow();
    EXPECT_EQ(Files(), std::vector<std::string>{"kv0001.bmp"}) << "no half-written or temporary file";
    EXPECT_EQ(ColourOf("kv0001.bmp"), 0x111111u);
    EXPECT_TRUE(Logged("Save picture failed"));
    // A failure clears the busy mark as a success does. A mark left set would make every later
    // tick skip, as ATickWhileASaveRunsDoesNothing shows.
    EXPECT_FALSE(FormGhost->Pictures().Busy());
    EXPECT_FALSE(FormGhost->Composer().Copying());
  }
  // The next write goes through.
  ComposeColour(0x333333);
  SaveNow();
  EXPECT_EQ(ColourOf("kv0001.bmp"), 0x333333u);
}

// With several pictures kept, a write that fails (a full disk) leaves the numbered set as it was:
// the older pictures move up only once the new one is written whole.
TEST_F(PictureSaving, AFailedWriteLeavesTheNumberedPicturesInPlace) {
  // With three kept and two present, a successful save would move 0001 to 0002 and 0002 to 0003; a
  // failed one must do neither.
  Option("Picture  Save Last")->SetEditText("3");
  for (uint32_t Colour : {0x111111u, 0x222222u}) {
    ComposeColour(Colour);
    SaveNow();
  }
  ASSERT_EQ(Files(), (std::vector<std::string>{"kv0001.bmp", "kv0002.bmp"}));
  for (TAtomicWriteFault Fault :
       {TAtomicWriteFault::Write, TAtomicWriteFault::Sync, TAtomicWriteFault::Rename}) {
    SCOPED_TRACE(int(Fault));
    ComposeColour(0x333333);
    SetAtomicWriteFault(Fault);
    SaveNow();
    EXPECT_EQ(Files(), (std::vector<std::string>{"kv0001.bmp", "kv0002.bmp"}))
        << "nothing moved, nothing left";
    EXPECT_EQ(ColourOf("kv0001.bmp"), 0x222222u);
    EXPECT_EQ(ColourOf("kv0002.bmp"), 0x111111u);
    EXPECT_TRUE(Logged("Save picture failed"));
  }
  // The same picture as the failed attempts. Now the shift takes place: 0x333333 lands in 0001 and
  // 0x111111 moves on to 0003.
  ComposeColour(0x333333);
  SaveNow();
  EXPECT_EQ(Files(), (std::vector<std::string>{"kv0001.bmp", "kv0002.bmp", "kv0003.bmp"}));
  EXPECT_EQ(ColourOf("kv0001.bmp"), 0x333333u);
  EXPECT_EQ(ColourOf("kv0003.bmp"), 0x111111u);
}

TEST_F(PictureSaving, FailuresAreLoggedAndTheTickEndsNormally) {
  struct TCase {
    const char* Name;
    const char* SaveLast;
    std::string TargetFolder;
    bool Composed;
  };
  const TCase Cases[] = {
      {"save number not a whole number", "five", "", true},
      {"save number empty", "", "", true},
      {"a folder two levels below a missing one", "5", Folder + "missing/deeper", true},
      {"nothing composed yet", "5", "", false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // The log is removed for each case, so each "failed" match belongs to that case.
    fs::remove(Path("korcam.log"));
    fs::remove_all(Pictures());
    Option("Picture  Save Last")->SetEditText(Case.SaveLast);
    Option("Picture Target Folder")->SetEditText(Case.TargetFolder);
    if (Case.Composed)
      ComposeColour(0x445566);
    else
      FormGhost->Composer().ComposedPicture()->SetGraphic(nullptr);
    SaveNow();
    EXPECT_TRUE(Logged("Save picture failed"));
    EXPECT_TRUE(Files().empty());
    EXPECT_FALSE(FormGhost->Pictures().Busy());
    EXPECT_FALSE(FormGhost->Pictures().SaveNow());
    // The fixture's timer holds 60000 ms here. The one-millisecond interval borrowed by SaveNow
    // must give way to it even after a failure.
    EXPECT_EQ(Timer()->Interval(), 60000u) << "the borrowed interval is given back";
    EXPECT_EQ(FormGhost->vcShapeBtnLocally->Color(), clMoneyGreen);
  }
  EXPECT_FALSE(DirectoryExists(Folder + "missing"));
}

TEST_F(PictureSaving, TargetFolderIsMadeOneLevelDeep) {
  ComposeColour(0x0000FF);
  // The spaces around the folder must be trimmed and a separator added before the file name, or
  // the file would not land in "shots".
  Option("Picture Target Folder")->SetEditText("  " + Folder + "shots  ");
  SaveNow();
  EXPECT_EQ(Files(Folder + "shots"), std::vector<std::string>{"kv0001.bmp"})
      << "trimmed, given its separator";
  Option("Picture Target Folder")->SetEditText(Folder + "shots/");
  SaveNow();
  // The same folder written with its separator leads to the same place, so the second save shifts
  // the first and the folder holds two files.
  EXPECT_EQ(Files(Folder + "shots").size(), 2u);
}

// ---- the capture sound ---------------------------------------------------------------------

TEST_F(PictureSaving, CaptureSoundBeforeAnImmediatePicture) {
  ComposeColour(0x777777);
  Option("Play  capture sound")->SetChecked(true);
  // The program's own shutter sound is put into the program folder when it is missing.
  ASSERT_FALSE(Exists("save.wav"));
  SaveNow();
  EXPECT_TRUE(Exists("save.wav"));
  EXPECT_EQ(ReadText("save.wav").substr(0, 4), "RIFF");
  EXPECT_TRUE(FormGhost->Sound().Playing());
  // The sound plays and the picture is still saved.
  EXPECT_EQ(Files().size(), 1u);
  // Switching the sound off stops it.
  Option("Play  capture sound")->SetChecked(false);
  FormGhost->InspectorOptionsItems1Items14ItemChanged(nullptr, nullptr, "False");
  EXPECT_FALSE(FormGhost->Sound().Playing());
  // No sound: none is opened.
  SaveNow();
  EXPECT_FALSE(FormGhost->Sound().Playing());
  // A sound of the user's own under the same name is never replaced.
  WriteText("save.wav", "mine");
  Option("Play  capture sound")->SetChecked(true);
  SaveNow();
  EXPECT_EQ(ReadText("save.wav"), "mine");
}

// ---- the picture options -------------------------------------------------------------------

TEST_F(PictureSaving, PictureFormatRenamesThePictureFiles) {
  // Each case sets both names from Before, runs the format row's handler, then checks both names
  // and whether the quality row shows.
  struct TCase {
    const char* Name;
    const char* Format;
    const char* Before;
    const char* After;
    bool QualityShown;
  };
  // The extension is taken from the first full stop on, so "my.cam.jpg" loses ".cam" too. A name
  // without a full stop has no extension to change.
  const TCase Cases[] = {
      {"to bitmaps", "BMP", "kv.jpg", "kv.bmp", false},
      {"back to JPEG", "JPEG", "kv.bmp", "kv.jpg", true},
      {"kept up to the first full stop", "BMP", "my.cam.jpg", "my.bmp", false},
      {"a name without a full stop is left", "BMP", "snapshot", "snapshot", false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Option("Picture FileName")->SetEditText(Case.Before);
    // The FTPFileName row is renamed along with the picture name, so both carry the chosen format.
    Option("FTPFileName")->SetEditText(Case.Before);
    FormGhost->InspectorOptionsItems5Items0ItemChanged(nullptr, nullptr, Case.Format);
    EXPECT_EQ(Option("Picture FileName")->EditText(), Case.After);
    EXPECT_EQ(Option("FTPFileName")->EditText(), Case.After);
    EXPECT_EQ(Option("Jpeg Quality")->Visible(), Case.QualityShown);
  }
}

// The next start shows the quality row as the stored format says, and leaves the stored names'
// extensions alone (a name the user gave after choosing the format is theirs).
TEST_F(PictureSaving, TheStoredFormatShowsOrHidesTheQualityRowAtStart) {
  for (const char* Format : {"BMP", "JPEG"}) {
    SCOPED_TRACE(Format);
    // The format and name are stored directly and the program restarted, so only start-up reads
    // them.
    Option("JPEG")->SetEditText(Format);
    Option("Picture FileName")->SetEditText("kv.png");
    CloseForReal();
    Restart();
    EXPECT_EQ(Option("Jpeg Quality")->Visible(), std::string(Format) == "JPEG");
    // kv.png matches neither format, so an unchanged name shows that start-up renames nothing.
    EXPECT_EQ(Option("Picture FileName")->EditText(), "kv.png");
  }
}

TEST_F(PictureSaving, PictureButtonSwitchesTimedPictures) {
  // The click handler follows the button's Down state, so the state is set first, as a real click
  // leaves it.
  FormGhost->vcShapeBtnLocally->SetDown(true);
  FormGhost->vcShapeBtnLocallyClick(nullptr);
  EXPECT_TRUE(Option("Enable Picture")->IsChecked());
  EXPECT_TRUE(Timer()->Enabled());
  EXPECT_EQ(FormGhost->vcShapeBtnLocally->Color(), clLime);
  EXPECT_TRUE(Option("Picture")->Expanded()) << "the group opens";
  FormGhost->vcShapeBtnLocally->SetDown(false);
  FormGhost->vcShapeBtnLocallyClick(nullptr);
  EXPECT_FALSE(Option("Enable Picture")->IsChecked());
  EXPECT_FALSE(Timer()->Enabled());
  EXPECT_EQ(FormGhost->vcShapeBtnLocally->Color(), clMoneyGreen);
}

TEST_F(PictureSaving, FolderAndSoundRowsChangeThroughTheirDialogsOnly) {
  // The folder and the sound file are created, so the answers below name things that exist.
  fs::create_directories(Folder + "chosen");
  WriteText("click.wav", "RIFF");
  // The program's own sounds are in the folder the sound dialogs open on, so that a user can
  // choose them again, though none has played yet.
  for (const char* Own : {"save.wav", "dog.wav"}) fs::remove(Folder + Own);
  // The working folder is noted, so each dialog can be checked to leave it where it was.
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
  };
  // Each row is opened twice: first with an empty Answer, which the dialog takes as a cancel, then
  // with the chosen path.
  const TCase Cases[] = {
      {"picture folder", "Picture Target Folder",
       [] { FormGhost->kvDBComboDlgLocallyFileCustomDlg(nullptr); }, Folder + "chosen",
       TFileDialogKind::Folder},
      {"capture sound", "Play  capture sound File name",
       [] { FormGhost->kvDBComboDlgCaptureSoundFileNameCustomDlg(nullptr); }, Folder + "click.wav",
       TFileDialogKind::Open},
      {"motion sound", "Play Sound File name", [] { FormGhost->kvDBComboDlgSoundNameCustomDlg(nullptr); },
       Folder + "click.wav", TFileDialogKind::Open},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string Old = Option(Case.Key)->EditText();
    Answer.clear();
    Case.Open();
    EXPECT_EQ(Seen.Kind, Case.Kind);
    EXPECT_EQ(Option(Case.Key)->EditText(), Old) << "cancelled";
    Answer = Case.Chosen;
    Case.Open();
    EXPECT_EQ(Option(Case.Key)->EditText(), Case.Chosen);
    EXPECT_EQ(GetCurrentDir(), Before);
    if (Case.Kind == TFileDialogKind::Open) {
      for (const char* Own : {"save.wav", "dog.wav"}) EXPECT_TRUE(fs::exists(Folder + Own)) << Own;
    }
  }
  // The folder dialog starts in "My Pictures" while the row names no folder, then in the row's.
  Option("Picture Target Folder")->SetEditText("");
  Answer.clear();
  FormGhost->kvDBComboDlgLocallyFileCustomDlg(nullptr);
  EXPECT_EQ(Seen.FileName, Folder + "My Pictures");
  // The sound dialog's filter offers wav, mid and mp3 together and then one by one.
  EXPECT_EQ(
      DataModule1->OpenDialogSoundFile->Filter(),
      "All Files|*.wav;*.mid;*.mp3;|Wav Files(*.wav)|*.wav|Midi Files(*.mid)|*.mid|MP3 Files(*.mp3)|*.mp3");
  // Each row's key handler clears the typed character to 0, so the rows change only through their
  // dialogs.
  for (auto Handler :
       {&TFormGhost::kvDBComboDlgLocallyFileKeyPress, &TFormGhost::kvDBComboDlgCaptureSoundFileNameKeyPress,
        &TFormGhost::kvDBComboDlgSoundNameKeyPress}) {
    char32_t Key = U'a';
    (FormGhost->*Handler)(nullptr, Key);
    EXPECT_EQ(Key, 0u);
  }
}

}  // namespace

namespace {

using PicturesAtStartUp = TAppTest;

// A settings file that asks for a picture every second: start-up starts the timer, and the
// program folder's "My Pictures" fills with kv0001.jpg and on.
TEST_F(PicturesAtStartUp, StoredTimedPicturesStartWithTheProgram) {
  // The settings file leaves the name and format unset, so the pictures come as kv with the .jpg
  // extension, by default.
  WriteText("korcam.ini",
            "[Options]\r\nEnable Picture=True\r\nPicture Value=1\r\nPicture Period=seconds\r\n"
            "Play  capture sound=False\r\n");
  Start();
  TTimer* Timer = DataModule1->TimerSaveLocally;
  EXPECT_TRUE(Timer->Enabled());
  EXPECT_EQ(Timer->Interval(), 1000u);
  EXPECT_EQ(FormGhost->vcShapeBtnLocally->Color(), clLime);
  EXPECT_TRUE(FormGhost->vcShapeBtnLocally->Down());
  // TAppTest has no Compose helper, so the composed picture is set on the composer directly.
  auto Frame = MakeFrame(32, 24, [](int X, int Y) { return uint32_t(X * 8) << 16 | uint32_t(Y * 10); });
  TBitmap Composed;
  // Composed lives until the end of the test, past the ticks that save it.
  Composed.Assign(Frame.get());
  FormGhost->Composer().ComposedPicture()->SetGraphic(&Composed);
  // Three ticks at 1000 ms fall within 3500 ms; a fourth would need 4000.
  Advance(3500, 50);
  for (const char* Name : {"kv0001.jpg", "kv0002.jpg", "kv0003.jpg"}) {
    EXPECT_TRUE(Exists(std::string("My Pictures/") + Name)) << Name;
  }
  EXPECT_FALSE(Exists("My Pictures/kv0004.jpg"));
}

}  // namespace
