// The compression manager's decompressors: every code the drivers deliver, to 24- and 32-bit
// rows, checked against the synthetic scene the frame was made from, and the calls' answers
// for formats and handles they do not take.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "platform/capture/ffmpeg.h"
#include "platform/capture/framedecoder.h"
#include "platform/capture/syntheticcamera.h"
#include "platform/capture/vcm.h"
#include "platform/capture/videoformat.h"
#include "tests/platform/capture/capture_support.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Defined only under a sanitizer, whose runtime supplies the hook installer declared below.
// SteadyStateAllocatesNoFrameSizedMemory skips without it.
#define KORCAM_ALLOCATION_HOOKS 1
// The sanitizer runtimes call these for every allocation, FFmpeg's included.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*Malloc)(const volatile void*, size_t),
                                                         void (*Free)(const volatile void*));
#endif

namespace {

using CaptureTest::ExpectDibNear;
using CaptureTest::StillScene;

// 64 is a multiple of 8, as Y41P needs, and even, as YUY2 and UYVY need.
constexpr int Width = 64;
constexpr int Height = 48;

// One frame of the still scene in Format: packed by the camera's own packer, or, for JPEG,
// taken from the synthetic camera.
std::vector<uint8_t> MakeFrame(const BITMAPINFOHEADER& Format) {
  // Zero-filled at the format's image size. For MJPG, that is room for the largest frame, not the
  // length of the JPEG the camera writes.
  std::vector<uint8_t> Frame(Format.biSizeImage, 0);
  // There is no packer for JPEG, so the synthetic camera encodes the frame itself.
  if (Format.biCompression == FOURCC_MJPG) {
    TSyntheticCameraSettings Settings;
    Settings.Compression = FOURCC_MJPG;
    Settings.Width = Format.biWidth;
    Settings.Height = Format.biHeight;
    TSyntheticCamera Camera(Settings);
    EXPECT_EQ(Camera.Capture(Frame.data(), Frame.size()).Outcome, TCaptureOutcome::Frame);
  } else {
    // StillScene gives three bytes a pixel, which PackSyntheticFrame packs into the format's
    // layout.
    PackSyntheticFrame(StillScene(Format.biWidth, Format.biHeight).data(), Format, Frame.data());
  }
  return Frame;
}

struct TDecompressCase {
  const char* Name;
  DWORD Compression;
  int ProposedBitCount;  // what ICM_DECOMPRESS_GET_FORMAT offers
  int Tolerance;         // studio-range YUV rounds; JPEG blurs a little more
};

// The proposed bit count depends on the code, so both 24- and 32-bit proposals are covered. Each
// case is still decoded to both bit counts below.
constexpr TDecompressCase Cases[] = {
    {"YUY2 offers 32 bits", FOURCC_YUY2, 32, 6},
    {"YUYV is YUY2 under another code, 24 bits", FOURCC_YUYV, 24, 6},
    {"UYVY offers 32 bits", FOURCC_UYVY, 32, 6},
    {"Y41P offers 32 bits", FOURCC_Y41P, 32, 6},
    {"Y8 (two blanks) offers 32 bits", FOURCC_Y8, 32, 3},
    {"Y800 offers 24 bits", FOURCC_Y800, 24, 3},
    {"GREY offers 24 bits", FOURCC_GREY, 24, 3},
    {"MJPG offers 24 bits", FOURCC_MJPG, 24, 12},
};

// Grey frames keep only the luma: the reference is the scene's grey value.
std::vector<uint8_t> ReferenceFor(DWORD Compression) {
  std::vector<uint8_t> Scene = StillScene(Width, Height);
  if (VideoCodeOf(Compression) != TVideoCode::Grey) return Scene;
  for (size_t Index = 0; Index < Scene.size(); Index += 3) {
    // Fixed-point luma with the red weight on Index + 2. The weights 77 + 150 + 29 = 256, so >> 8
    // divides by 256 and + 128 rounds; white gives (256 * 255 + 128) >> 8 = 255.
    const int Luma = (77 * Scene[Index + 2] + 150 * Scene[Index + 1] + 29 * Scene[Index] + 128) >> 8;
    Scene[Index] = Scene[Index + 1] = Scene[Index + 2] = uint8_t(Luma);
  }
  return Scene;
}

TEST(Decompressor, EveryCodeDecompressesTheKnownFrameIntoTheProposedAndTheOtherFormats) {
  for (const TDecompressCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    BITMAPINFOHEADER Input = MakeVideoFormat(Case.Compression, Width, Height);
    std::vector<uint8_t> Frame = MakeFrame(Input);
    const std::vector<uint8_t> Reference = ReferenceFor(Case.Compression);

    // Handler 0 and no output format: ICLocate may pick any decompressor that takes the input's
    // code.
    HIC Decompressor = ICLocate(ICTYPE_VIDEO, 0, &Input, nullptr, ICMODE_DECOMPRESS);
    ASSERT_NE(Decompressor, nullptr);
    // The proposal is a bare BITMAPINFOHEADER of 40 bytes, with no colour table after it.
    EXPECT_EQ(ICDecompressGetFormatSize(Decompressor, &Input), LRESULT(sizeof(BITMAPINFOHEADER)));
    BITMAPINFOHEADER Proposed{};
    ASSERT_EQ(ICDecompressGetFormat(Decompressor, &Input, &Proposed), ICERR_OK);
    EXPECT_EQ(Proposed.biSize, 40u);
    EXPECT_EQ(Proposed.biCompression, DWORD(BI_RGB));
    EXPECT_EQ(Proposed.biBitCount, Case.ProposedBitCount);
    EXPECT_EQ(Proposed.biWidth, Width);
    EXPECT_EQ(Proposed.biHeight, Height);
    EXPECT_EQ(Proposed.biSizeImage, VideoRowStride(Width, Case.ProposedBitCount) * Height);

    // The proposal, the other bit count, and top-down rows (a negative height).
    for (const int BitCount : {24, 32}) {
      for (const bool BottomUp : {true, false}) {
        SCOPED_TRACE(std::to_string(BitCount) + (BottomUp ? " bits bottom-up" : " bits top-down"));
        BITMAPINFOHEADER Output = MakeVideoFormat(BI_RGB, Width, Height, BitCount);
        // A negative height asks for top-down rows in the same buffer size.
        if (!BottomUp) Output.biHeight = -Height;
        // The 0xEE fill makes any byte the decoder fails to write stand out against the reference.
        std::vector<uint8_t> Bits(Output.biSizeImage, 0xEE);
        // Begin, Decompress and End for each output format on one handle, so a single decompressor
        // serves every change of output.
        ASSERT_EQ(ICDecompressBegin(Decompressor, &Input, &Output), ICERR_OK);
        ASSERT_EQ(ICDecompress(Decompressor, 0, &Input, Frame.data(), &Output, Bits.data()), DWORD(ICERR_OK));
        EXPECT_EQ(ICDecompressEnd(Decompressor), ICERR_OK);
        ExpectDibNear(Bits.data(), Width, Height, BitCount, BottomUp, Reference, Case.Tolerance);
      }
    }
    EXPECT_EQ(ICClose(Decompressor), ICERR_OK);
  }
}

// Sizes whose width the decoder rounds up for its own buffers by more than a few pixels (848 x 480
// is a common size of cameras that send JPEG): each frame decodes, none is taken for a picture
// that claims more than its format.
TEST(Decompressor, FramesOfWidthsTheDecoderRoundsUpDecode) {
  const struct {
    DWORD Compression;
    int Width, Height;
  } Sizes[] = {
      {FOURCC_MJPG, 848, 480}, {FOURCC_MJPG, 1360, 768}, {FOURCC_Y41P, 160, 240}, {FOURCC_Y41P, 328, 240}};
  for (const auto& Size : Sizes) {
    SCOPED_TRACE(std::to_string(Size.Width) + " x " + std::to_string(Size.Height));
    BITMAPINFOHEADER Input = MakeVideoFormat(Size.Compression, Size.Width, Size.Height);
    std::vector<uint8_t> Frame = MakeFrame(Input);
    HIC Decompressor = ICLocate(ICTYPE_VIDEO, 0, &Input, nullptr, ICMODE_DECOMPRESS);
    ASSERT_NE(Decompressor, nullptr);
    BITMAPINFOHEADER Output = MakeVideoFormat(BI_RGB, Size.Width, Size.Height, 24);
    std::vector<uint8_t> Bits(Output.biSizeImage, 0xEE);
    ASSERT_EQ(ICDecompressBegin(Decompressor, &Input, &Output), ICERR_OK);
    EXPECT_EQ(ICDecompress(Decompressor, 0, &Input, Frame.data(), &Output, Bits.data()), DWORD(ICERR_OK));
    EXPECT_EQ(ICDecompressEnd(Decompressor), ICERR_OK);
    EXPECT_EQ(ICClose(Decompressor), ICERR_OK);
  }
}

TEST(Decompressor, RepeatedFramesGiveIdenticalPixels) {
  // Codecs run single-threaded and bit-exact: the same frame always gives the same rows.
  BITMAPINFOHEADER Input = MakeVideoFormat(FOURCC_MJPG, Width, Height);
  std::vector<uint8_t> Frame = MakeFrame(Input);
  BITMAPINFOHEADER Output = MakeVideoFormat(BI_RGB, Width, Height, 24);
  // Naming the handler and the output format narrows the search to an MJPG decompressor that
  // writes 24-bit rows.
  HIC Decompressor = ICLocate(ICTYPE_VIDEO, FOURCC_MJPG, &Input, &Output, ICMODE_DECOMPRESS);
  ASSERT_NE(Decompressor, nullptr);
  std::vector<uint8_t> First(Output.biSizeImage), Again(Output.biSizeImage);
  ASSERT_EQ(ICDecompress(Decompressor, 0, &Input, Frame.data(), &Output, First.data()), DWORD(ICERR_OK));
  for (int Round = 0; Round < 3; ++Round) {
    ASSERT_EQ(ICDecompress(Decompressor, 0, &Input, Frame.data(), &Output, Again.data()), DWORD(ICERR_OK));
    // The first result is kept and each later one is compared with it, so any difference between
    // rounds fails.
    EXPECT_EQ(First, Again);
  }
  ICClose(Decompressor);
}

#ifdef KORCAM_ALLOCATION_HOOKS
// Read by the hook on every allocation in the process. Counting only while it is set limits the
// count to the steady-state loop.
std::atomic<bool> CountingAllocations{false};
std::atomic<size_t> FrameSizedAllocations{0};
size_t FrameSizedThreshold = 0;
// Counts any allocation at least FrameSizedThreshold bytes long, from any caller.
void CountAllocation(const volatile void*, size_t Size) {
  if (CountingAllocations && Size >= FrameSizedThreshold) ++FrameSizedAllocations;
}
// Only allocations are counted, so frees need no bookkeeping.
void IgnoreFree(const volatile void*) {}
#endif

TEST(Decompressor, SteadyStateAllocatesNoFrameSizedMemory) {
#ifndef KORCAM_ALLOCATION_HOOKS
  GTEST_SKIP() << "allocation hooks come with the sanitizer runtimes";
#else
  // Static, so the hooks are installed only once per process. A non-zero answer is taken as
  // success.
  static const bool Installed = __sanitizer_install_malloc_and_free_hooks(CountAllocation, IgnoreFree) != 0;
  ASSERT_TRUE(Installed);
  constexpr int Big = 320, Tall = 240;
  // 320 * 240 / 2 = 38400 bytes. A full-size plane of one byte a pixel (76800 bytes) passes it,
  // and a half-width plane of 160 x 240 reaches it exactly.
  FrameSizedThreshold = size_t(Big) * Tall / 2;  // half a grey frame: any picture plane of this size
  for (const DWORD Code : {FOURCC_MJPG, FOURCC_YUY2, FOURCC_Y41P, FOURCC_Y8}) {
    SCOPED_TRACE(FourCCToString(Code));
    TSyntheticCameraSettings Settings;
    Settings.Compression = Code;
    Settings.Width = Big;
    Settings.Height = Tall;
    TSyntheticCamera Camera(Settings);
    std::vector<uint8_t> Frame(Camera.Format().biSizeImage);
    ASSERT_EQ(Camera.Capture(Frame.data(), Frame.size()).Outcome, TCaptureOutcome::Frame);
    BITMAPINFOHEADER Input = Camera.Format();
    HIC Decompressor = ICLocate(ICTYPE_VIDEO, 0, &Input, nullptr, ICMODE_DECOMPRESS);
    ASSERT_NE(Decompressor, nullptr);
    BITMAPINFOHEADER Output{};
    ASSERT_EQ(ICDecompressGetFormat(Decompressor, &Input, &Output), ICERR_OK);
    std::vector<uint8_t> Bits(Output.biSizeImage);
    // The first frames build the decoder, its picture pool and the conversion tables.
    for (int Round = 0; Round < 3; ++Round)
      ASSERT_EQ(ICDecompress(Decompressor, 0, &Input, Frame.data(), &Output, Bits.data()), DWORD(ICERR_OK));
    // Counting starts only after the warm-up rounds, once the reusable buffers exist.
    FrameSizedAllocations = 0;
    CountingAllocations = true;
    // Begin and End in each round, so that restarting must reuse what the first frames built
    // rather than build it again.
    for (int Round = 0; Round < 20; ++Round) {
      ICDecompressBegin(Decompressor, &Input, &Output);
      ICDecompress(Decompressor, 0, &Input, Frame.data(), &Output, Bits.data());
      ICDecompressEnd(Decompressor);
    }
    CountingAllocations = false;
    EXPECT_EQ(FrameSizedAllocations, 0u);
    ICClose(Decompressor);
  }
#endif
}

TEST(Decompressor, LocateFindsNoneForUncompressedUnknownOrBadInput) {
  struct TLocateCase {
    const char* Name;
    BITMAPINFOHEADER Input;
    DWORD Handler;
    WORD Mode;
  };
  BITMAPINFOHEADER OddYuy2 = MakeVideoFormat(FOURCC_YUY2, 64, 48);
  // 63 pixels of YUY2 cannot be paired, so the format is taken by no one.
  OddYuy2.biWidth = 63;
  BITMAPINFOHEADER Bitfields = MakeVideoFormat(BI_RGB, 64, 48, 16);
  // BI_BITFIELDS with 16 bits; the case expects ICLocate to find no decompressor for it.
  Bitfields.biCompression = BI_BITFIELDS;
  const TLocateCase LocateCases[] = {
      {"uncompressed rows need no decompressor", MakeVideoFormat(BI_RGB, 64, 48, 24), 0, ICMODE_DECOMPRESS},
      {"bit fields", Bitfields, 0, ICMODE_DECOMPRESS},
      {"an unknown code", MakeVideoFormat(mmioFOURCC('H', '2', '6', '4'), 64, 48, 24), 0, ICMODE_DECOMPRESS},
      {"YUY2 of an odd width", OddYuy2, 0, ICMODE_DECOMPRESS},
      {"a handler for another code", MakeVideoFormat(FOURCC_YUY2, 64, 48), FOURCC_MJPG, ICMODE_DECOMPRESS},
      {"compress mode", MakeVideoFormat(FOURCC_YUY2, 64, 48), 0, ICMODE_COMPRESS},
  };
  for (const TLocateCase& Case : LocateCases) {
    SCOPED_TRACE(Case.Name);
    BITMAPINFOHEADER Input = Case.Input;
    EXPECT_EQ(ICLocate(ICTYPE_VIDEO, Case.Handler, &Input, nullptr, Case.Mode), nullptr);
  }
  BITMAPINFOHEADER Yuy2 = MakeVideoFormat(FOURCC_YUY2, 64, 48);
  BITMAPINFOHEADER Smaller = MakeVideoFormat(BI_RGB, 32, 24, 24);
  // An output smaller than the input would need scaling, and no decompressor offers that.
  EXPECT_EQ(ICLocate(ICTYPE_VIDEO, 0, &Yuy2, &Smaller, ICMODE_DECOMPRESS), nullptr)
      << "a decompressor does not scale";
  EXPECT_EQ(ICLocate(ICTYPE_VIDEO, 0, nullptr, nullptr, ICMODE_DECOMPRESS), nullptr);
}

TEST(Decompressor, RefusesMismatchedFormatsBrokenFramesAndClosedHandles) {
  BITMAPINFOHEADER Input = MakeVideoFormat(FOURCC_MJPG, Width, Height);
  BITMAPINFOHEADER Output = MakeVideoFormat(BI_RGB, Width, Height, 24);
  std::vector<uint8_t> Bits(Output.biSizeImage);
  HIC Decompressor = ICLocate(ICTYPE_VIDEO, 0, &Input, nullptr, ICMODE_DECOMPRESS);
  ASSERT_NE(Decompressor, nullptr);

  BITMAPINFOHEADER Wider = MakeVideoFormat(BI_RGB, Width * 2, Height, 24);
  std::vector<uint8_t> WideBits(Wider.biSizeImage);
  // An output twice as wide is refused by Begin, by Query and by Decompress alike.
  EXPECT_EQ(ICDecompressBegin(Decompressor, &Input, &Wider), ICERR_BADFORMAT);
  EXPECT_EQ(ICDecompressQuery(Decompressor, &Input, &Wider), ICERR_BADFORMAT);
  EXPECT_EQ(ICDecompressQuery(Decompressor, &Input, &Output), ICERR_OK);
  std::vector<uint8_t> Frame = MakeFrame(Input);
  EXPECT_EQ(ICDecompress(Decompressor, 0, &Input, Frame.data(), &Wider, WideBits.data()),
            DWORD(ICERR_BADFORMAT));

  // A frame that is no JPEG, and one cut off after its headers: an error, never a crash.
  std::vector<uint8_t> Garbage(Input.biSizeImage, 0x5A);
  EXPECT_EQ(ICDecompress(Decompressor, 0, &Input, Garbage.data(), &Output, Bits.data()), DWORD(ICERR_ERROR));
  std::vector<uint8_t> Cut(Input.biSizeImage, 0);
  // Keeps the first 200 bytes and zeros the rest. Whether that yields a picture is left open, so
  // either answer passes as long as nothing crashes.
  std::memcpy(Cut.data(), Frame.data(), 200);
  const DWORD CutResult = ICDecompress(Decompressor, 0, &Input, Cut.data(), &Output, Bits.data());
  EXPECT_TRUE(CutResult == DWORD(ICERR_OK) || CutResult == DWORD(ICERR_ERROR));
  // The decompressor recovers: the next good frame decodes.
  EXPECT_EQ(ICDecompress(Decompressor, 0, &Input, Frame.data(), &Output, Bits.data()), DWORD(ICERR_OK));

  ICINFO Info{};
  // ICGetInfo answers the bytes it filled, here the whole record.
  EXPECT_EQ(ICGetInfo(Decompressor, &Info, sizeof Info), LRESULT(sizeof Info));
  EXPECT_EQ(Info.fccType, ICTYPE_VIDEO);
  EXPECT_EQ(Info.fccHandler, FOURCC_MJPG);
  EXPECT_EQ(Info.szName[0], u'M');

  EXPECT_EQ(ICSendMessage(Decompressor, ICM_USER + 99, 0, 0), ICERR_UNSUPPORTED);
  EXPECT_EQ(ICClose(Decompressor), ICERR_OK);
  // A second close finds no handle, and every later call on it answers ICERR_BADHANDLE.
  EXPECT_EQ(ICClose(Decompressor), ICERR_BADHANDLE);
  EXPECT_EQ(ICDecompress(Decompressor, 0, &Input, Frame.data(), &Output, Bits.data()),
            DWORD(ICERR_BADHANDLE));
  EXPECT_EQ(ICDecompressBegin(Decompressor, &Input, &Output), ICERR_BADHANDLE);
}

// A driver's frame buffer ends where its last row does. Frames of every packed layout, at the
// narrow widths where libswscale's block-wise readers go furthest past a row, end right before a
// page no one may read: decompressing them reads nothing beyond the frame.
TEST(Decompressor, ReadsNothingPastTheEndOfTheFrame) {
  // Two pages are mapped, and the second is made unreadable, so any read past the end of the first
  // faults.
  const long Page = sysconf(_SC_PAGESIZE);
  auto* Pages = static_cast<uint8_t*>(
      mmap(nullptr, size_t(2 * Page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(Pages, MAP_FAILED);
  ASSERT_EQ(mprotect(Pages + Page, size_t(Page), PROT_NONE), 0);
  for (const DWORD Code : {FOURCC_YUY2, FOURCC_UYVY, FOURCC_Y8}) {
    for (const LONG Width : {2, 6, 14}) {
      for (const int BitCount : {24, 32}) {
        SCOPED_TRACE(FourCCToString(Code) + " " + std::to_string(Width) + " pixels, " +
                     std::to_string(BitCount) + " bits");
        BITMAPINFOHEADER Input = MakeVideoFormat(Code, Width, 60, VideoBitCount(Code));
        // Places the frame so its last byte is the last readable byte. The largest case, 14 YUY2
        // pixels by 60 rows, is 28 * 60 = 1680 bytes, which fits within one page.
        uint8_t* Frame = Pages + Page - Input.biSizeImage;
        // 0x80 is a mid value for every layout; only the reads matter, not the picture.
        std::memset(Frame, 0x80, Input.biSizeImage);
        BITMAPINFOHEADER Output = MakeVideoFormat(BI_RGB, Width, 60, BitCount);
        // Both output orientations, since bottom-up and top-down rows may be read in different
        // orders.
        for (const LONG Height : {60L, -60L}) {
          Output.biHeight = Height;
          std::vector<uint8_t> Bits(Output.biSizeImage);
          HIC Decompressor = ICLocate(ICTYPE_VIDEO, 0, &Input, &Output, ICMODE_DECOMPRESS);
          ASSERT_NE(Decompressor, nullptr);
          EXPECT_EQ(ICDecompress(Decompressor, 0, &Input, Frame, &Output, Bits.data()), DWORD(ICERR_OK));
          ICClose(Decompressor);
        }
      }
    }
  }
  munmap(Pages, size_t(2 * Page));
}

// A raw frame is read where it lies when its buffer goes on past it by the readers' padding, and
// from a copy when it does not; for a reader of its rows alone, always where it lies. Either way
// the picture holds the frame's rows in order.
TEST(FrameDecoder, ARawFrameIsReadInPlaceOnlyWithRoomPastIt) {
  struct TCase {
    const char* Name;
    DWORD Code;
    int Bits;
    LONG Height;
  } Cases[] = {
      {"YUY2", FOURCC_YUY2, 16, 6},
      {"UYVY", FOURCC_UYVY, 16, 6},
      {"grey", FOURCC_Y8, 8, 6},
      {"24-bit rows, bottom-up", BI_RGB, 24, 6},
      {"24-bit rows, top-down", BI_RGB, 24, -6},
      {"32-bit rows", BI_RGB, 32, 6},
  };
  // The bytes the block-wise readers may read past a frame; a buffer must extend at least this far
  // for the frame to be read in place.
  const size_t Padding = TFrameDecoder::RawReadPadding();
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    BITMAPINFOHEADER Format = MakeVideoFormat(Case.Code, 10, 6, Case.Bits);
    Format.biHeight = Case.Height;
    const size_t Needed = Format.biSizeImage;
    // The padding is filled with 0xEE, while the frame bytes follow Index * 7 + 1, so every row
    // differs from its neighbours.
    std::vector<uint8_t> Buffer(Needed + Padding, 0xEE);
    for (size_t Index = 0; Index < Needed; ++Index) Buffer[Index] = uint8_t(Index * 7 + 1);
    TFrameDecoder Decoder;
    ASSERT_TRUE(Decoder.Configure(Format));
    std::vector<std::vector<uint8_t>> Expected;
    for (const auto Reader : {TFrameDecoder::TReader::Blocks, TFrameDecoder::TReader::RowsOnly})
      for (const size_t Extra : {size_t(0), Padding - 1, Padding}) {
        const bool RowsOnly = Reader == TFrameDecoder::TReader::RowsOnly;
        SCOPED_TRACE(testing::Message()
                     << Extra << " bytes past the frame" << (RowsOnly ? ", rows only" : ""));
        // Passes the frame's size and the buffer's size separately, so the decoder can tell how
        // far past the frame it may read.
        const AVFrame* Picture = Decoder.Decode(Buffer.data(), Needed, Needed + Extra, Reader);
        ASSERT_NE(Picture, nullptr);
        EXPECT_EQ(Picture->format, Decoder.RawPixelFormat());
        // A picture whose first plane lies inside Buffer was read in place; one outside it came
        // from a copy.
        const bool InPlace =
            Picture->data[0] >= Buffer.data() && Picture->data[0] < Buffer.data() + Buffer.size();
        EXPECT_EQ(InPlace, RowsOnly || Extra >= Padding);
        // Pixel bytes of a row without padding: 10 pixels of 16 bits are 20 bytes, of 24 bits 30,
        // and of 32 bits 40.
        const size_t RowBytes = size_t(10) * size_t(Case.Bits) / 8;
        std::vector<std::vector<uint8_t>> Rows;
        for (int Y = 0; Y < 6; ++Y) {
          const uint8_t* Row = Picture->data[0] + ptrdiff_t(Y) * Picture->linesize[0];
          Rows.emplace_back(Row, Row + RowBytes);
        }
        // The first decode sets the expected rows, and every later reader and extra must give the
        // same rows, so in-place and copied pictures agree.
        if (Expected.empty()) Expected = Rows;
        EXPECT_EQ(Rows, Expected);
      }
    // A bottom-up frame's top row is the last one stored.
    const size_t Stride = VideoRowStride(10, Case.Bits);
    // Only bottom-up BI_RGB rows start from the end. With 10 pixels of 24 bits, 30 bytes pad to a
    // stride of 32, so the top row begins at 5 * 32 = 160.
    const size_t Top = Case.Code == BI_RGB && Case.Height > 0 ? 5 * Stride : 0;
    EXPECT_EQ(Expected[0], std::vector<uint8_t>(Buffer.begin() + ptrdiff_t(Top),
                                                Buffer.begin() + ptrdiff_t(Top + Expected[0].size())));
  }
}

TEST(VideoFormat, ImageSizesFollowEachLayout) {
  struct TSizeCase {
    const char* Name;
    DWORD Compression;
    LONG Width, Height;
    int BitCount;
    DWORD Expected;
  };
  // Traced examples: 3 pixels of 24 bits are 9 bytes, padded to 12, so two rows take 24. 16 Y41P
  // pixels are 16 / 8 * 12 = 24 bytes. JPEG at 16 x 16 gets 1024 + 4096 = 5120.
  constexpr TSizeCase SizeCases[] = {
      {"24-bit rows pad to 4 bytes", BI_RGB, 3, 2, 24, 12 * 2},
      {"32-bit rows", BI_RGB, 3, 2, 32, 12 * 2},
      {"16-bit RGB is not taken", BI_RGB, 4, 2, 16, 0},
      {"YUY2: two bytes a pixel", FOURCC_YUY2, 6, 2, 16, 12 * 2},
      {"YUY2 needs an even width", FOURCC_YUY2, 5, 2, 16, 0},
      {"UYVY pads like YUY2", FOURCC_UYVY, 2, 3, 16, 4 * 3},
      {"Y41P: 12 bytes per 8 pixels", FOURCC_Y41P, 16, 2, 12, 24 * 2},
      {"Y41P needs a multiple of 8", FOURCC_Y41P, 12, 2, 12, 0},
      {"grey rows pad to 4 bytes", FOURCC_Y800, 5, 2, 8, 8 * 2},
      {"JPEG: room for the largest frame", FOURCC_MJPG, 16, 16, 24, 16 * 16 * 4 + 4096},
      {"too wide", BI_RGB, MaxVideoDimension + 1, 2, 24, 0},
      {"no rows", BI_RGB, 4, 0, 24, 0},
  };
  for (const TSizeCase& Case : SizeCases) {
    SCOPED_TRACE(Case.Name);
    // 0 means the layout does not take that size or width.
    EXPECT_EQ(VideoImageSize(Case.Compression, Case.Width, Case.Height, Case.BitCount), Case.Expected);
  }
}

}  // namespace
