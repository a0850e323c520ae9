// The capture layer of the main window: the driver list and the connect (first start, a stored
// choice, "no driver", a missing capture library, a driver that refuses its capabilities), the
// frame buffer, the frame kinds, the size the driver delivers, and the preview tick.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "app/settings/optiontext.h"
#include "app/webcam/capturetypes.h"
#include "app/webcam/framebuffer.h"
#include "platform/capture/syntheticcamera.h"
#include "platform/capture/videoformat.h"
#include "platform/forms/core/timer.h"
#include "platform/forms/graphics/picture.h"
#include "platform/gdi/imagefile/jpegcodec.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/streams.h"
#include "platform/shell/modules.h"
#include "tests/app/livepicture.h"
#include "tests/platform/capture/capture_support.h"

namespace {

using CaptureLayer = TLivePictureTest;

TEST(FrameBufferArithmetic, RowStridesHeadersAndFrameKinds) {
  struct TStride {
    int32_t Bits, Bytes;
  } Strides[] = {{0, 0}, {1, 4}, {24, 4}, {32, 4}, {33, 8}, {24 * 321, 964}, {32 * 320, 1280}};
  for (const TStride& Case : Strides) EXPECT_EQ(DibRowStride(Case.Bits), Case.Bytes) << Case.Bits << " bits";

  BITMAPINFOHEADER Header;
  std::memset(&Header, 0xAB, sizeof Header);
  FillBitmapInfoHeader(Header, 321, 240, 24);
  EXPECT_EQ(Header.biSize, 40u);
  EXPECT_EQ(Header.biWidth, 321);
  EXPECT_EQ(Header.biHeight, 240) << "positive: bottom-up";
  EXPECT_EQ(Header.biPlanes, 1);
  EXPECT_EQ(Header.biBitCount, 24);
  EXPECT_EQ(Header.biCompression, DWORD(BI_RGB));
  EXPECT_EQ(Header.biSizeImage, 964u * 240) << "rows padded to 4 bytes";
  EXPECT_EQ(Header.biXPelsPerMeter, 0);
  EXPECT_EQ(Header.biClrUsed, 0u);
  EXPECT_EQ(Header.biClrImportant, 0u);
  FillBitmapInfoHeader(Header, -5, 240, 24);
  EXPECT_EQ(Header.biSizeImage, 0u) << "a size of nothing asks for no pixels";

  struct TKind {
    const char* Code;
    DWORD Compression;
    int32_t Kind;
  } Kinds[] = {
      {"uncompressed", BI_RGB, 1},
      {"bit fields", BI_BITFIELDS, 1},
      {"YUY2", mmioFOURCC('Y', 'U', 'Y', '2'), 2},
      {"UYVY", mmioFOURCC('U', 'Y', 'V', 'Y'), 3},
      {"Y41P", mmioFOURCC('Y', '4', '1', 'P'), 4},
      {"Y8 and two blanks", 0x20203859, 5},
      {"MJPG", mmioFOURCC('M', 'J', 'P', 'G'), 0},
      {"Y800", mmioFOURCC('Y', '8', '0', '0'), 0},
  };
  for (const TKind& Case : Kinds) EXPECT_EQ(PixelFormatKind(Case.Compression), Case.Kind) << Case.Code;
}

TEST(VideoWindowSizeText, TheNumbersAroundTheX) {
  struct TCase {
    const char* Text;
    bool Read;
    int32_t Width, Height;
  } Cases[] = {
      {"320 x 240", true, 320, 240},
      {"176 x 144", true, 176, 144},
      {"640x480", true, 640, 480},
      {"x 240", false, 0, 0},
      {"320 x", false, 0, 0},
      {"320 by 240", false, 0, 0},
      {"", false, 0, 0},
      {"1 x 2 x 3", false, 0, 0},
      {"99999999999 x 1", false, 0, 0},
      // No picture: a size the window could not lay out or a camera fill (a hand-edited file).
      {"0 x 240", false, 0, 0},
      {"320 x -5", false, 0, 0},
      {"2147483647 x 2147483647", false, 0, 0},
      {"40000 x 1", false, 0, 0},
      {"9999 x 9999", false, 0, 0},
      {"8192 x 4096", true, 8192, 4096},
      {"32768 x 1024", true, 32768, 1024},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    int32_t Width = -1, Height = -1;
    EXPECT_EQ(VideoSizeFromOptionText(Case.Text, Width, Height), Case.Read);
    EXPECT_EQ(Width, Case.Read ? Case.Width : -1);
    EXPECT_EQ(Height, Case.Read ? Case.Height : -1);
  }
}

// A first start tries the listed drivers in turn and keeps the first that connects; every entry
// connects the index it was listed at, also past a gap in the indices.
TEST_F(CaptureLayer, AFirstStartChoosesTheFirstDriverThatConnects) {
  struct TCase {
    const char* Name;
    std::vector<TDriverEntry> Drivers;
    int Entry;  // the list entry chosen (0: none connects)
    const char* Chosen;
  } Cases[] = {
      {"one driver", {{TDriverKind::Synthetic, "Synthetic Camera"}}, 1, "Synthetic Camera 1.0"},
      {"the first cannot be opened, index 1 does not answer, index 2 connects",
       {{TDriverKind::Broken, "Unplugged Camera"},
        {TDriverKind::Gap, ""},
        {TDriverKind::Synthetic, "Desk Camera"}},
       2,
       "Desk Camera 1.0"},
      {"none connects", {{TDriverKind::Broken, "Unplugged Camera"}}, 0, ""},
      {"no driver at all", {}, 0, ""},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    InstallDrivers(Case.Drivers);
    StartWith();
    const bool Connected = Case.Entry > 0;
    EXPECT_EQ(FormGhost->Capture().Connected(), Connected);
    EXPECT_FALSE(FormGhost->Capture().Connecting());
    EXPECT_EQ(FormGhost->kvDBComboBoxSelectDriver->ItemIndex(), Connected ? Case.Entry : -1);
    EXPECT_EQ(Option("Select driver")->EditText(), Case.Chosen);
    EXPECT_EQ(ConnectedDriver(),
              Connected ? std::string(Case.Chosen).substr(0, std::strlen(Case.Chosen) - 4) : "");
    // The options open on the video device group either way.
    EXPECT_TRUE(Option("Video Device")->Expanded());
    EXPECT_EQ(FormGhost->Capture().CaptureWindow() != nullptr, Connected);
    EXPECT_EQ(DataModule1->TimerPreview->Enabled(), Connected);
    EXPECT_EQ(DataModule1->ActionMovie->Enabled(), Connected);
    EXPECT_EQ(DataModule1->ActionVideoOptions->Enabled(), Connected);
    EXPECT_EQ(DataModule1->ActionVideoCompression->Visible(), Connected);
    EXPECT_EQ(DataModule1->ActionSourceSetup->Visible(), Connected)
        << "the synthetic camera has a source dialog";
    EXPECT_FALSE(DataModule1->ActionVideoOutput->Visible()) << "and no display dialog";
    EXPECT_EQ(Option("Motion detection")->Visible(), Connected);
    EXPECT_EQ(FormGhost->vcShapeBtnMotion->Enabled(), Connected);
    if (Connected) {
      EXPECT_EQ(FormGhost->vcShapeBtnMotion->Color(), clMoneyGreen);
    }
    // Without a device the still picture is composed at once.
    if (!Connected) {
      EXPECT_NE(Composed(), nullptr);
    }
    Stop();
  }
}

// A stored choice connects the driver that entry was listed for; a name no longer installed
// and "no driver" leave the program with the still picture.
TEST_F(CaptureLayer, AStoredChoiceConnectsItsOwnDriver) {
  struct TCase {
    const char* Name;
    const char* Stored;
    const char* Connected;
  } Cases[] = {
      {"past a gap", "Second Camera 1.0", "Second Camera"},
      {"before it", "First Camera 1.0", "First Camera"},
      {"no longer installed", "Old Camera 1.0", ""},
      {"no driver", "no driver", ""},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    InstallDrivers({{TDriverKind::Synthetic, "First Camera"},
                    {TDriverKind::Gap, ""},
                    {TDriverKind::Synthetic, "Second Camera"}});
    StartWith(std::string("[Options]\nSelect driver=") + Case.Stored + "\n");
    EXPECT_EQ(ConnectedDriver(), Case.Connected);
    EXPECT_EQ(FormGhost->Capture().Connected(), *Case.Connected != 0);
    // A stored choice is no first start: the options stay as they were.
    EXPECT_FALSE(Option("Video Device")->Expanded());
    EXPECT_EQ(Option("Select driver")->EditText(), Case.Stored);
    if (!FormGhost->Capture().Connected()) {
      EXPECT_EQ(FormGhost->Capture().CaptureWindow(), nullptr);
      for (TAction* Action : {DataModule1->ActionFormatSetup, DataModule1->ActionSourceSetup,
                              DataModule1->ActionVideoOutput, DataModule1->ActionVideoCompression})
        EXPECT_FALSE(Action->Visible()) << Action->Name();
      ASSERT_NE(Composed(), nullptr) << "the still picture is composed";
      EXPECT_EQ(Composed()->Width(), FormGhost->vcPanel1->Width());
    }
    Stop();
  }
}

// Cameras come and go while the program runs, and the capture library numbers the drivers it
// finds anew each time: an entry of the driver list, made at start, connects the driver it names
// wherever that driver is now, and an entry whose driver is gone connects nothing (not the driver
// that took its index).
TEST_F(CaptureLayer, AnEntryConnectsTheDriverItNamesAfterTheDriversMoved) {
  InstallDrivers({{TDriverKind::Synthetic, "USB Camera"}, {TDriverKind::Synthetic, "Desk Camera"}});
  StartWith("[Options]\nSelect driver=Desk Camera 1.0\n");
  ASSERT_EQ(ConnectedDriver(), "Desk Camera");
  struct TCase {
    const char* Name;
    std::vector<TDriverEntry> Now;
    int Entry;
    const char* Connected;
  } Cases[] = {
      {"unplugged before it: the entry's driver moved down",
       {{TDriverKind::Synthetic, "Desk Camera"}},
       2,
       "Desk Camera"},
      {"the unplugged camera's entry", {{TDriverKind::Synthetic, "Desk Camera"}}, 1, ""},
      {"another plugged in before both",
       {{TDriverKind::Synthetic, "New Camera"},
        {TDriverKind::Synthetic, "USB Camera"},
        {TDriverKind::Synthetic, "Desk Camera"}},
       1,
       "USB Camera"},
      {"nothing moved",
       {{TDriverKind::Synthetic, "USB Camera"}, {TDriverKind::Synthetic, "Desk Camera"}},
       2,
       "Desk Camera"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    InstallDrivers(Case.Now);
    FormGhost->kvDBComboBoxSelectDriver->SetItemIndex(Case.Entry);
    FormGhost->kvDBComboBoxSelectDriverCloseUp(FormGhost->kvDBComboBoxSelectDriver, true);
    EXPECT_EQ(ConnectedDriver(), Case.Connected);
    EXPECT_EQ(FormGhost->Capture().Connected(), *Case.Connected != 0);
  }
}

// A connect that ends early must not keep later connects from running.
TEST_F(CaptureLayer, ADriverWithoutCapabilitiesStaysConnectedAndTheNextConnectRuns) {
  InstallDrivers({{TDriverKind::Silent, "Silent Camera"}, {TDriverKind::Synthetic, "Synthetic Camera"}});
  StartWith("[Options]\nSelect driver=Silent Camera 1.0\n");
  EXPECT_TRUE(FormGhost->Capture().Connected());
  EXPECT_FALSE(FormGhost->Capture().Connecting());
  EXPECT_FALSE(DataModule1->TimerPreview->Enabled()) << "no preview runs";
  EXPECT_EQ(FormGhost->Capture().Frames().Image().Size(), 0);

  FormGhost->kvDBComboBoxSelectDriver->SetItemIndex(2);
  FormGhost->kvDBComboBoxSelectDriverCloseUp(FormGhost->kvDBComboBoxSelectDriver, true);
  EXPECT_EQ(ConnectedDriver(), "Synthetic Camera");
  EXPECT_TRUE(DataModule1->TimerPreview->Enabled());
  EXPECT_FALSE(FormGhost->Capture().Connecting());
}

// The preview delivers the rate asked for, not the rate of its timer's whole milliseconds: at 30
// a second the 33 ms interval alone would give 303 frames in ten seconds, ticks 33 or 34 ms apart
// give 300.
TEST_F(CaptureLayer, ThePreviewDeliversTheFrameRateAskedFor) {
  InstallDrivers({{TDriverKind::Synthetic, "Synthetic Camera"}});
  StartWith("[Options]\nSelect driver=Synthetic Camera 1.0\nPreview Rate=30\n");
  ASSERT_TRUE(DataModule1->TimerPreview->Enabled());
  EXPECT_EQ(DataModule1->TimerPreview->Interval(), 33u);
  Advance(200, 1);  // the first tick starts the rate's deadlines
  const int Before = Compositions;
  Advance(10000, 1);
  EXPECT_NEAR(Compositions - Before, 300, 1);
}

TEST_F(CaptureLayer, WithoutTheCaptureLibraryABoxSaysSoAndALaterConnectMayTryAgain) {
  const int Loads = ModuleLoadCount("avicap32.dll");
  SetModuleAvailable("avicap32.dll", false);
  StartWith();
  SetModuleAvailable("avicap32.dll", true);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Text, "Can't find system file avicap32.dll");
  EXPECT_EQ(Boxes[0].Caption, "Error");
  EXPECT_EQ(Boxes[0].Type & 0xF, UINT(MB_OK));
  EXPECT_FALSE(FormGhost->Capture().Connected());
  EXPECT_FALSE(FormGhost->Capture().Connecting());
  EXPECT_EQ(ModuleLoadCount("avicap32.dll"), Loads);

  FormGhost->ConnectCaptureDriver();
  EXPECT_TRUE(FormGhost->Capture().Connected());
  EXPECT_EQ(ModuleLoadCount("avicap32.dll"), Loads + 1);
  CloseForReal();
  EXPECT_EQ(ModuleLoadCount("avicap32.dll"), Loads) << "the real close lets the library go";
}

// The frame buffer is a whole bitmap file in memory; frames land in its rows bottom-up.
TEST_F(CaptureLayer, TheFrameBufferIsABitmapFileThatFramesAreCopiedInto) {
  StartWith();
  ASSERT_TRUE(FormGhost->Capture().Connected());
  TMemoryStream& Buffer = FormGhost->Capture().Frames().Image();
  const uint32_t ImageSize = 320 * 3 * 240;
  ASSERT_EQ(Buffer.Size(), int64_t(14 + 40 + ImageSize));
  const auto* Bytes = static_cast<const uint8_t*>(Buffer.Memory());
  auto Word32 = [&](int Offset) {
    return uint32_t(Bytes[Offset]) | uint32_t(Bytes[Offset + 1]) << 8 | uint32_t(Bytes[Offset + 2]) << 16 |
           uint32_t(Bytes[Offset + 3]) << 24;
  };
  EXPECT_EQ(Bytes[0], 'B');
  EXPECT_EQ(Bytes[1], 'M');
  EXPECT_EQ(Word32(2), 14 + 40 + ImageSize) << "the file size is the stream's size";
  EXPECT_EQ(Word32(6), 0u);
  EXPECT_EQ(Word32(10), 54u);
  BITMAPINFOHEADER Header;
  std::memcpy(&Header, Bytes + 14, sizeof Header);
  EXPECT_EQ(Header.biSize, 40u);
  EXPECT_EQ(Header.biWidth, 320);
  EXPECT_EQ(Header.biHeight, 240);
  EXPECT_EQ(Header.biBitCount, 24);
  EXPECT_EQ(Header.biSizeImage, ImageSize);
  EXPECT_EQ(FormGhost->Capture().Frames().Bits(), Bytes + 54);
  EXPECT_EQ(FormGhost->Capture().Frames().Kind(), 1);
  EXPECT_FALSE(FormGhost->Capture().Frames().Decompressing());

  Tick();
  CaptureTest::ExpectDibNear(FormGhost->Capture().Frames().Bits(), 320, 240, 24, true,
                             CaptureTest::StillScene(320, 240), 0);
  EXPECT_EQ(FormGhost->Capture().Frames().Bitmap().Width(), 320);
  EXPECT_EQ(Compositions, 1);
}

// Frames of the packed YUV codes are decompressed into 32-bit rows, header and rows alike;
// other compressed codes into 24-bit rows.
TEST_F(CaptureLayer, CompressedCamerasAreDecompressedIntoTheFrameBuffer) {
  struct TCase {
    const char* Code;
    DWORD Compression;
    int Bits;
    int Tolerance;
  } Cases[] = {
      {"YUY2", mmioFOURCC('Y', 'U', 'Y', '2'), 32, 4},
      {"UYVY", mmioFOURCC('U', 'Y', 'V', 'Y'), 32, 4},
      {"MJPG", mmioFOURCC('M', 'J', 'P', 'G'), 24, 12},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Code);
    SyntheticCameraSettings().Compression = Case.Compression;
    SyntheticCameraSettings().RefusedCodes = {BI_RGB};
    StartWith();
    ASSERT_TRUE(FormGhost->Capture().Connected());
    EXPECT_EQ(FormGhost->Capture().Frames().Kind(), 0);
    EXPECT_TRUE(FormGhost->Capture().Frames().Decompressing());
    EXPECT_EQ(FormGhost->Capture().Frames().Header().biBitCount, Case.Bits);
    EXPECT_EQ(FormGhost->Capture().Frames().DecompressFormat().biBitCount, Case.Bits)
        << "what the decompressor writes";
    EXPECT_EQ(FormGhost->Capture().Frames().Image().Size(), int64_t(54 + 320 * 240 * Case.Bits / 8));
    Tick();
    CaptureTest::ExpectDibNear(FormGhost->Capture().Frames().Bits(), 320, 240, Case.Bits, true,
                               CaptureTest::StillScene(320, 240), Case.Tolerance);
    EXPECT_EQ(Compositions, 1);
    Stop();
    ResetSyntheticCameraSettings();
  }
}

// A camera that changes to a format no decoder reads (a code none knows, or one whose header a
// decoder cannot take), or sends frames its decoder fails on, leaves the frame buffer with the
// last picture it had: those frames are dropped, not copied into the rows as if they were the
// former format's pixels, and a frame a composition had borrowed comes back as the camera gave it.
TEST(FrameBufferTest, FramesThatCannotBeDecodedLeaveTheLastPictureAlone) {
  struct TCase {
    const char* Name;
    DWORD Compression;
    LONG Height;
    bool Decoder;
  } Cases[] = {
      {"a code no decoder knows", mmioFOURCC('H', '2', '6', '4'), 4, false},
      {"JPEG frames said to run top-down", mmioFOURCC('M', 'J', 'P', 'G'), -4, false},
      {"JPEG frames that are no JPEG", mmioFOURCC('M', 'J', 'P', 'G'), 4, true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    constexpr int Width = 8, Height = 4;
    BITMAPINFOHEADER Header;
    FillBitmapInfoHeader(Header, Width, Height, 24);
    std::vector<uint8_t> Format(sizeof Header);
    std::memcpy(Format.data(), &Header, sizeof Header);
    TFrameBuffer Frames;
    Frames.Prepare(Format);
    std::vector<uint8_t> Picture(Header.biSizeImage, 0x40);
    VIDEOHDR Frame{};
    Frame.lpData = Picture.data();
    Frame.dwBufferLength = DWORD(Picture.size());
    ASSERT_TRUE(Frames.Take(Frame, nullptr));
    ASSERT_EQ(Frames.Bitmap().Width(), Width);
    // A composition borrows the frame and draws a stamp over its top row.
    TBitmap Working;
    Working.Assign(&Frames.Bitmap());
    const auto Borrow = [&] {
      for (int Y = 0; Y < Height; ++Y) std::memset(Working.ScanLine(Y), 0x22, size_t(Width) * 3);
      ASSERT_TRUE(Frames.Lend(Working, [&Working] { return &Working; }));
      Frames.KeepRows(Working, 0, 1);
      std::memset(Working.ScanLine(0), 0x11, size_t(Width) * 3);
    };
    const auto ExpectCameraPicture = [&] {
      for (int Y = 0; Y < Height; ++Y) {
        const auto* Row = static_cast<const uint8_t*>(Frames.Bitmap().ScanLine(Y));
        for (int X = 0; X < Width * 3; ++X) ASSERT_EQ(Row[X], 0x40) << X << ", " << Y;
      }
    };
    Borrow();

    Header.biCompression = Case.Compression;
    Header.biHeight = Case.Height;
    std::memcpy(Format.data(), &Header, sizeof Header);
    Frames.Prepare(Format);
    EXPECT_EQ(Frames.Decompressing(), Case.Decoder);
    ExpectCameraPicture();
    std::vector<uint8_t> Encoded(Picture.size(), 0x99);
    Frame.lpData = Encoded.data();
    for (int Again = 0; Again < 2; ++Again) {
      Borrow();
      EXPECT_FALSE(Frames.Take(Frame, nullptr)) << "dropped";
      ExpectCameraPicture();
    }
  }
}

// A camera JPEG of Width x Height pixels; Shade gives each pixel's grey from its place.
std::vector<uint8_t> JpegOf(int Width, int Height, const std::function<uint8_t(int, int)>& Shade) {
  std::vector<uint8_t> Bgr(size_t(Width) * size_t(Height) * 3);
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X)
      std::memset(&Bgr[(size_t(Y) * size_t(Width) + size_t(X)) * 3], Shade(X, Y), 3);
  TJpegCompressor* Compressor = JpegCompressorCreate();
  const uint8_t* Data = nullptr;
  size_t Size = 0;
  std::vector<uint8_t> Jpeg;
  if (JpegCompressorEncode(Compressor, Bgr.data(), Width * 3, Width, Height, jlBgr24, 90, &Data, &Size) == 0)
    Jpeg.assign(Data, Data + Size);
  JpegCompressorDestroy(Compressor);
  return Jpeg;
}

// A JPEG frame cut off in the middle of its picture data (a camera that loses part of a frame
// on the wire) is dropped with nothing of it shown: the rows its decoder managed before it gave
// up must not tear the last picture, which the live view and a picture saved now show. Here no
// composition holds the frame, so the frame bitmap alone keeps the last picture.
TEST(FrameBufferTest, AJpegFrameCutShortLeavesTheLastPictureWhole) {
  constexpr int Width = 64, Height = 64;
  BITMAPINFOHEADER Header = MakeVideoFormat(FOURCC_MJPG, Width, Height, 24);
  Header.biSizeImage = Width * Height * 3;
  std::vector<uint8_t> Format(sizeof Header);
  std::memcpy(Format.data(), &Header, sizeof Header);
  TFrameBuffer Frames;
  Frames.Prepare(Format);
  ASSERT_TRUE(Frames.Decompressing());
  const auto Send = [&](const std::vector<uint8_t>& Jpeg) {
    std::vector<uint8_t> Bytes(Header.biSizeImage, 0);
    std::memcpy(Bytes.data(), Jpeg.data(), std::min(Jpeg.size(), Bytes.size()));
    VIDEOHDR Frame{};
    Frame.lpData = Bytes.data();
    Frame.dwBufferLength = DWORD(Bytes.size());
    return Frames.Take(Frame, nullptr);
  };
  const std::vector<uint8_t> Grey = JpegOf(Width, Height, [](int, int) { return uint8_t(0x40); });
  // Twice: the second frame goes straight into the frame bitmap's rows.
  ASSERT_TRUE(Send(Grey));
  ASSERT_TRUE(Send(Grey));

  // A busy picture (plenty of picture data to cut), ended by the end marker halfway through it.
  std::vector<uint8_t> Cut =
      JpegOf(Width, Height, [](int X, int Y) { return uint8_t((X * 37 + Y * 91) * 7); });
  size_t Scan = 2;
  while (Scan + 1 < Cut.size() && !(Cut[Scan] == 0xFF && Cut[Scan + 1] == 0xDA)) ++Scan;
  ASSERT_LT(Scan + 1, Cut.size());
  Cut.resize(Scan + (Cut.size() - Scan) / 2);
  if (Cut.back() == 0xFF) Cut.pop_back();
  Cut.insert(Cut.end(), {0xFF, 0xD9});
  EXPECT_FALSE(Send(Cut)) << "dropped";
  for (int Y = 0; Y < Height; ++Y) {
    const auto* Row = static_cast<const uint8_t*>(Frames.Bitmap().ScanLine(Y));
    for (int X = 0; X < Width * 3; ++X) ASSERT_NEAR(Row[X], 0x40, 6) << X << ", " << Y;
  }
  // The next whole frame is shown as ever.
  ASSERT_TRUE(Send(JpegOf(Width, Height, [](int, int) { return uint8_t(0xC0); })));
  for (int Y : {0, Height / 2, Height - 1})
    EXPECT_NEAR(static_cast<const uint8_t*>(Frames.Bitmap().ScanLine(Y))[Width], 0xC0, 6) << Y;
}

// A camera of 8-bit rows sends the colours of its pixels in the table behind its format (the
// whole table, or as many entries as it says it uses): the frame bitmap shows those colours,
// right way up. A format of 8-bit rows without its table cannot be shown: its frames are
// dropped and the last picture stays, rather than the pixels being read as colours.
TEST(FrameBufferTest, EightBitFramesShowTheColoursOfTheirTable) {
  constexpr int Width = 4, Height = 2;
  const uint32_t Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000, White = 0xFFFFFF;
  struct TCase {
    const char* Name;
    DWORD ColoursUsed;
    size_t TableEntries;
    bool Shown;
  } Cases[] = {
      {"four colours used", 4, 4, true},
      {"the whole table", 0, 256, true},
      {"no table behind the format", 0, 0, false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TFrameBuffer Frames;
    // An earlier picture, of 24-bit rows.
    BITMAPINFOHEADER Header;
    FillBitmapInfoHeader(Header, Width, Height, 24);
    std::vector<uint8_t> Format(sizeof Header);
    std::memcpy(Format.data(), &Header, sizeof Header);
    Frames.Prepare(Format);
    std::vector<uint8_t> Earlier(Header.biSizeImage, 0x40);
    VIDEOHDR Frame{};
    Frame.lpData = Earlier.data();
    Frame.dwBufferLength = DWORD(Earlier.size());
    ASSERT_TRUE(Frames.Take(Frame, nullptr));

    FillBitmapInfoHeader(Header, Width, Height, 8);
    Header.biClrUsed = Case.ColoursUsed;
    Format.assign(sizeof Header + Case.TableEntries * 4, 0);
    std::memcpy(Format.data(), &Header, sizeof Header);
    // Entries are blue, green, red, reserved.
    const uint32_t Colours[] = {Red, Green, Blue, White};
    for (size_t Index = 0; Index < std::min<size_t>(Case.TableEntries, 4); ++Index) {
      uint8_t* Entry = Format.data() + sizeof Header + Index * 4;
      Entry[0] = uint8_t(Colours[Index] >> 16), Entry[1] = uint8_t(Colours[Index] >> 8);
      Entry[2] = uint8_t(Colours[Index]);
    }
    Frames.Prepare(Format);
    // Bottom row first: the top row runs 3, 2, 1, 0 and the bottom row 0, 1, 2, 3.
    std::vector<uint8_t> Indices = {0, 1, 2, 3, 3, 2, 1, 0};
    Frame.lpData = Indices.data();
    Frame.dwBufferLength = DWORD(Indices.size());
    EXPECT_EQ(Frames.Take(Frame, nullptr), Case.Shown);
    TBitmap& Shown = Frames.Bitmap();
    ASSERT_EQ(Shown.Width(), Width);
    ASSERT_EQ(Shown.Height(), Height);
    for (int X = 0; X < Width; ++X) {
      if (Case.Shown) {
        EXPECT_EQ(uint32_t(Shown.Canvas()->Pixels(X, 0)), Colours[3 - X]) << X;
        EXPECT_EQ(uint32_t(Shown.Canvas()->Pixels(X, 1)), Colours[X]) << X;
      } else {
        for (int Y = 0; Y < Height; ++Y) EXPECT_EQ(uint32_t(Shown.Canvas()->Pixels(X, Y)), 0x404040u) << X;
      }
    }
  }
}

// A composed frame goes back into the frame's own bytes as the capture format lays them out
// (bottom row first, rows padded to four bytes), the same bytes as the picture's file image past
// its headers; a frame buffer shorter than a frame takes what fits and nothing more.
TEST(FrameBufferTest, WriteBackGivesTheFrameThePicturesRows) {
  for (int Bits : {24, 32})
    for (int Width : {5, 8}) {
      SCOPED_TRACE(testing::Message() << Bits << " bits, width " << Width);
      constexpr int Height = 3;
      BITMAPINFOHEADER Header;
      FillBitmapInfoHeader(Header, Width, Height, Bits);
      std::vector<uint8_t> Format(sizeof Header);
      std::memcpy(Format.data(), &Header, sizeof Header);
      TFrameBuffer Frames;
      Frames.Prepare(Format);
      TBitmap Composed;
      Composed.SetPixelFormat(Bits == 24 ? pf24bit : pf32bit);
      Composed.SetSize(Width, Height);
      for (int Y = 0; Y < Height; ++Y) {
        auto* Row = static_cast<uint8_t*>(Composed.ScanLine(Y));
        for (int X = 0; X < Width * Bits / 8; ++X) Row[X] = uint8_t(17 * Y + 3 * X + 1);
      }
      ASSERT_TRUE(Frames.Matches(&Composed));
      TMemoryStream File;
      Composed.SaveToStream(File);
      const auto* Expected = static_cast<const uint8_t*>(File.Memory()) + 54;
      const size_t Size = size_t(File.Size()) - 54;
      ASSERT_EQ(Size, size_t(DibRowStride(Bits * Width)) * Height);
      // The same rows stored top row first, as the live image keeps them.
      const size_t Stride = size_t(DibRowStride(Bits * Width));
      std::vector<uint8_t> TopDown(Stride * Height);
      for (int Y = 0; Y < Height; ++Y)
        std::memcpy(TopDown.data() + size_t(Y) * Stride, Composed.ScanLine(Y), Stride);
      for (size_t Length : {Size, Size - 5})
        for (const bool FromRows : {false, true}) {
          SCOPED_TRACE(testing::Message() << Length << " bytes" << (FromRows ? ", from top-down rows" : ""));
          std::vector<uint8_t> Data(Size + 8, 0xEE);
          VIDEOHDR Frame{};
          Frame.lpData = Data.data();
          Frame.dwBufferLength = DWORD(Length);
          if (FromRows)
            Frames.WriteBack(TopDown.data(), ptrdiff_t(Stride), Stride, Height, Frame);
          else
            Frames.WriteBack(Composed, Frame);
          EXPECT_EQ(std::memcmp(Data.data(), Expected, Length), 0);
          for (size_t I = Length; I < Data.size(); ++I) ASSERT_EQ(Data[I], 0xEE) << I;
        }
    }
}

// Once the bitmap holds the buffer's layout, frames are written straight into its rows: every
// frame shows, in memory that the frame bitmap, the composition's working bitmap and the live
// image pass around (a composition borrows the frame's image), and the buffer's own rows keep the
// frame that set the layout. Frames of 24-bit rows are not even copied: the frame bitmap takes
// the camera's buffer, and the camera gets memory the bitmaps had (the camera's buffer and the
// memory between two frames make two images more). A decoded frame is written into memory of its
// own that then changes places with the frame bitmap's (one image more).
TEST_F(CaptureLayer, LaterFramesGoStraightIntoTheFrameBitmap) {
  struct TCase {
    const char* Code;
    DWORD Compression;
    int Bits;
    size_t Images;
  } Cases[] = {
      {"24-bit rows", BI_RGB, 24, 5},
      {"YUY2", mmioFOURCC('Y', 'U', 'Y', '2'), 32, 4},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Code);
    SyntheticCameraSettings().Compression = Case.Compression;
    if (Case.Compression != BI_RGB) SyntheticCameraSettings().RefusedCodes = {BI_RGB};
    SyntheticCameraSettings().MotionFirst = 3;
    SyntheticCameraSettings().MotionCount = 1;
    StartWith();
    ASSERT_TRUE(FormGhost->Capture().Connected());
    TFrameBuffer& Frames = FormGhost->Capture().Frames();
    const size_t Size = size_t(320) * 240 * size_t(Case.Bits / 8);
    auto Pixels = [&] {
      const auto* Rows = static_cast<const uint8_t*>(Frames.Bitmap().ScanLine(239));
      return std::vector<uint8_t>(Rows, Rows + Size);
    };
    std::set<const void*> Images;
    const auto NoteImages = [&] {
      Images.insert(Frames.Bitmap().ScanLine(239));
      Images.insert(FormGhost->Composer().WorkingBitmap()->ScanLine(239));
      Images.insert(FormGhost->ImageMain->Picture()->Bitmap()->ScanLine(239));
    };
    Tick();
    const std::vector<uint8_t> Still = Pixels();
    ASSERT_EQ(std::memcmp(Frames.Bits(), Still.data(), Size), 0);

    // One moving frame, then the card again.
    bool Moved = false;
    for (int Frame = 1; Frame < 8; ++Frame) {
      Tick();
      NoteImages();
      EXPECT_LE(Images.size(), Case.Images) << "no new image per frame";
      EXPECT_EQ(Frames.TookFrameMemory(), Case.Bits == 24);
      if (Pixels() != Still) {
        Moved = true;
        Tick();
        EXPECT_TRUE(Pixels() == Still) << "the frame after the moving one";
        break;
      }
    }
    EXPECT_TRUE(Moved);
    for (int Frame = 0; Frame < 6; ++Frame) {
      Tick();
      NoteImages();
    }
    EXPECT_LE(Images.size(), Case.Images) << "no new image per frame";
    EXPECT_TRUE(Pixels() == Still);
    EXPECT_EQ(std::memcmp(Frames.Bits(), Still.data(), Size), 0);
    Stop();
    ResetSyntheticCameraSettings();
  }
}

// The size the driver really delivers becomes the preview size; the size item and the stamps
// follow it.
TEST_F(CaptureLayer, ADriverThatDeliversAnotherSizeMovesTheSizeAndThePlacements) {
  SyntheticCameraSettings().ForcedWidth = 176;
  SyntheticCameraSettings().ForcedHeight = 144;
  StartWith();
  EXPECT_EQ(FormGhost->VideoWidth(), 176);
  EXPECT_EQ(FormGhost->VideoHeight(), 144);
  EXPECT_EQ(Option("Video Window Size")->EditText(), "176 x 144");
  // 30 x 5 at 320 x 240 is 16.5 x 3 at 176 x 144; the rows show whole pixels.
  EXPECT_FLOAT_EQ(FormGhost->Composer().Placement(TComposer::TPlacement::TextX), 16.5f);
  EXPECT_EQ(Option("Text horisontal placement")->EditText(), "16");
  EXPECT_EQ(FormGhost->kvDBSpinEditTextPlacementHorizontal->Value(), 16);
  EXPECT_EQ(Option("Text vertical placement")->EditText(), "3");
  EXPECT_EQ(Option("Time horisontal placement")->EditText(), "104");
  EXPECT_EQ(FormGhost->Capture().Frames().Header().biWidth, 176);
  Tick();
  EXPECT_EQ(FormGhost->Capture().Frames().Bitmap().Width(), 176);
}

// A frame buffer that cannot be read is logged and built again; the next frame shows.
TEST_F(CaptureLayer, AFrameThatCannotBeLoadedIsLoggedAndTheBufferRebuilt) {
  StartWith();
  auto* Bytes = static_cast<uint8_t*>(FormGhost->Capture().Frames().Image().Memory());
  Bytes[14 + 14] = 7;  // a bit count no bitmap has
  Tick();
  EXPECT_NE(ReadText("korcam.log").find("  Frame Callback failed\r\n"), std::string::npos)
      << ReadText("korcam.log");
  EXPECT_EQ(Compositions, 0);
  EXPECT_EQ(Bytes[14 + 14], 24) << "the header is written again";
  Tick();
  EXPECT_EQ(Compositions, 1);
}

// While the window is in the tray, a tick composes once; with motion detection watching a
// connected device the frame is composed in the callback as well. A paused preview only stops
// a capture still running. In the tray the preview runs on only for motion detection: a tick
// made there for a picture leaves it at rest.
TEST_F(CaptureLayer, TicksComposeByTrayMotionDetectionAndPause) {
  struct TCase {
    const char* Name;
    bool InTray, Motion, Paused;
    int Compositions;
    bool Running;  // the preview timer after the tick
  } Cases[] = {
      {"on the screen: the frame callback", false, false, false, 1, true},
      {"in the tray: the tick itself", true, false, false, 1, false},
      {"in the tray with motion detection: both", true, true, false, 2, true},
      {"paused: nothing", false, false, true, 0, true},
  };
  StartWith();
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Option("Enable motion detection")->SetChecked(Case.Motion);
    FormGhost->RestoredFromTray();
    if (Case.InTray) FormGhost->MinimizedToTray();
    FormGhost->Capture().SetPreviewPaused(Case.Paused);
    Compositions = 0;
    Tick();
    EXPECT_EQ(Compositions, Case.Compositions);
    EXPECT_EQ(FormGhost->Capture().PreviewPaused(), Case.Paused) << "a tick leaves the pause as it found it";
    EXPECT_EQ(DataModule1->TimerPreview->Enabled(), Case.Running);
    FormGhost->Capture().SetPreviewPaused(false);
  }
}

// A tick that comes while a tick of its own still composes its frame returns at once. The running
// tick has the timer off, but what its frame's composition runs meanwhile may turn it back on (a
// motion movie does at its end); a paused tick that processed messages then ran the timer's next
// tick inside itself, paused too, again and again, so the first tick's frame never ended and the
// live picture, the pictures saved and motion detection stayed frozen for as long as the program
// ran. A pause of the preview's own (a dialog, the tray menu) still lets messages through.
TEST_F(CaptureLayer, ATickInsideTheFrameOfARunningTickRunsNoFurtherTick) {
  StartWith();
  ASSERT_TRUE(FormGhost->Capture().Connected());
  TTimer* Timer = DataModule1->TimerPreview;
  int TimerTicks = 0;
  const TNotifyEvent Ticking = Timer->OnTimer;
  Timer->OnTimer = TNotifyEvent([&, Ticking](TObject* Sender) {
    ++TimerTicks;
    Ticking(Sender);
  });
  TvcBitmapOptions* Options = FormGhost->ImageMain->BitmapOptions();
  const TNotifyEvent Counting = Options->OnChange;
  int Inside = 0, TicksInside = -1;
  Options->OnChange = TNotifyEvent([&, Counting](TObject* Sender) {
    Counting(Sender);
    if (Inside++ > 0) return;
    // The timer back on and due while this frame is composed, then a tick arrives.
    Timer->SetEnabled(true);
    Timer->SetNextTick(Clock().TickCount());
    Sleep(5);
    const int Before = TimerTicks;
    Tick();
    TicksInside = TimerTicks - Before;
  });
  Tick();
  Options->OnChange = Counting;
  Timer->OnTimer = Ticking;
  EXPECT_EQ(TicksInside, 0) << "the paused tick ran the next one inside itself";
  EXPECT_FALSE(FormGhost->Capture().PreviewPaused());
  EXPECT_TRUE(Timer->Enabled());

  // Paused by a dialog, a tick lets the messages through as before.
  FormGhost->Capture().SetPreviewPaused(true);
  bool Delivered = false;
  TTimer Other(nullptr);
  Other.SetInterval(1);
  Other.SetOnTimer(TNotifyEvent([&](TObject*) { Delivered = true; }));
  Other.SetNextTick(Clock().TickCount());
  Sleep(5);
  Tick();
  FormGhost->Capture().SetPreviewPaused(false);
  EXPECT_TRUE(Delivered);
}

// A camera unplugged while the preview runs is let go at the next grab: the program shows the
// still picture with its ticking time stamp instead of the camera's last frame, frozen as if live,
// and choosing the driver again once it is back connects it.
TEST_F(CaptureLayer, ACameraUnpluggedDuringThePreviewIsLetGo) {
  StartWith();
  ASSERT_TRUE(FormGhost->Capture().Connected());
  Tick();
  SetSyntheticCameraUnplugged(true);
  TScopeExit Plugged([] { SetSyntheticCameraUnplugged(false); });
  Tick();
  EXPECT_FALSE(FormGhost->Capture().Connected());
  EXPECT_FALSE(DataModule1->TimerPreview->Enabled());
  EXPECT_FALSE(Option("Motion detection")->Visible());
  EXPECT_FALSE(DataModule1->ActionMovie->Enabled());
  ASSERT_NE(Composed(), nullptr);
  EXPECT_EQ(Composed()->Width(), FormGhost->vcPanel1->Width()) << "the still picture";
  const std::string Log = ReadText("korcam.log");
  EXPECT_NE(Log.find("  Capture error: No such device\r\n"), std::string::npos) << Log;

  SetSyntheticCameraUnplugged(false);
  FormGhost->kvDBComboBoxSelectDriverCloseUp(FormGhost->kvDBComboBoxSelectDriver, true);
  EXPECT_TRUE(FormGhost->Capture().Connected());
  EXPECT_TRUE(DataModule1->TimerPreview->Enabled());
  Compositions = 0;
  Tick();
  EXPECT_EQ(Compositions, 1);
}

// The video window size action steps through its list and applies the size to the driver.
TEST_F(CaptureLayer, TheSizeActionStepsThroughTheSizesAndAppliesThem) {
  struct TCase {
    const char* From;
    const char* To;
    int Width, Height;
  } Cases[] = {
      {"320 x 240", "352 x 288", 352, 288},
      {"640 x 480", "160 x 120", 160, 120},  // the last wraps to the first
      {"300 x 200", "160 x 120", 160, 120},  // a text not in the list
  };
  StartWith();
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.From);
    Option("Video Window Size")->SetEditText(Case.From);
    DataModule1->ActionVideoWindowSize->Execute();
    EXPECT_EQ(Option("Video Window Size")->EditText(), Case.To);
    EXPECT_EQ(FormGhost->VideoWidth(), Case.Width);
    EXPECT_EQ(FormGhost->VideoHeight(), Case.Height);
    EXPECT_EQ(FormGhost->Capture().Frames().Header().biWidth, Case.Width) << "the driver was asked for it";
    EXPECT_TRUE(DataModule1->ActionVideoWindowSize->Enabled());
    Tick();
    EXPECT_EQ(FormGhost->Capture().Frames().Bitmap().Width(), Case.Width);
  }
}

// A hand-edited settings file with a size no window or camera can hold starts at the size the
// program has, in either view, without the layout's sums running past the integer range.
TEST_F(CaptureLayer, AStoredSizeWithoutAPictureKeepsTheSize) {
  struct TCase {
    const char* Row;
    const char* Gamer;
  } Cases[] = {{"Video Window Size", "False"}, {"Video Window Size Gamer", "True"}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Row);
    StartWith(std::string("[Options]\nGamer View Enable=") + Case.Gamer + "\n" + Case.Row +
              "=2147483647 x 2147483647\n");
    EXPECT_EQ(FormGhost->VideoWidth(), 320);
    EXPECT_EQ(FormGhost->VideoHeight(), 240);
    Tick();
    EXPECT_EQ(FormGhost->Capture().Frames().Bitmap().Width(), 320);
    Stop();
  }
}

TEST_F(CaptureLayer, WithoutADeviceTheSizeActionOnlyChangesTheSizeAndThePlacements) {
  StartWith("[Options]\nSelect driver=no driver\n");
  const BITMAPINFOHEADER Before = FormGhost->Capture().Frames().Header();
  DataModule1->ActionVideoWindowSize->Execute();
  EXPECT_EQ(Option("Video Window Size")->EditText(), "352 x 288");
  EXPECT_EQ(FormGhost->VideoWidth(), 352);
  EXPECT_EQ(FormGhost->VideoHeight(), 288);
  EXPECT_EQ(Option("Text horisontal placement")->EditText(), "33");  // 30 * 352 / 320
  EXPECT_EQ(Option("Text vertical placement")->EditText(), "6");     // 5 * 288 / 240
  EXPECT_EQ(std::memcmp(&Before, &FormGhost->Capture().Frames().Header(), sizeof Before), 0)
      << "no format asked for";
}

}  // namespace
