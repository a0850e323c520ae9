// The effects on several threads: the pool that runs the bands, and the picture that comes out
// the same for any number of threads: the sponge's draws (made from words computed ahead in
// blocks), the stretches and the whole chain, each against the literal implementation or the
// one-thread run. The thread-sanitised build runs these tests as well.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/rtl/format.h"
#include "tests/vcontrols/imaging/effectreference.h"
#include "tests/vcontrols/imaging/image_support.h"
#include "vcontrols/imaging/bandpool.h"
#include "vcontrols/imaging/effectchain.h"
#include "vcontrols/imaging/pixeleffects.h"
#include "vcontrols/imaging/stretch.h"
#include "vcontrols/imaging/vectorpath.h"
#include "vcontrols/imaging/waitpolicy.h"

namespace {

// Sets the thread count (and optionally the instruction-set path) for one scope.
class TThreadSetting {
 public:
  explicit TThreadSetting(int32_t Threads, TvcVectorPath Path = TvcVectorPath::Wide)
      : FThreads(vcSetEffectThreads(Threads)), FPath(vcSetVectorPath(Path)) {}
  ~TThreadSetting() {
    vcSetEffectThreads(FThreads);
    vcSetVectorPath(FPath);
  }

 private:
  int32_t FThreads;
  TvcVectorPath FPath;
};

constexpr int32_t ThreadCounts[] = {1, 2, 3, 8};

// The sponge's bands of words cut to a number of chunks, and the room in front of their slots
// (-1: the usual), for the life of the object.
class TSpongeBands {
 public:
  explicit TSpongeBands(int32_t Chunks, int32_t Room = -1)
      : FChunks(vcfx::SetSpongeBandChunks(Chunks)), FRoom(vcfx::SetSpongeSlotRoom(Room)) {}
  ~TSpongeBands() {
    vcfx::SetSpongeBandChunks(FChunks);
    vcfx::SetSpongeSlotRoom(FRoom);
  }
  TSpongeBands(const TSpongeBands&) = delete;
  TSpongeBands& operator=(const TSpongeBands&) = delete;

 private:
  int32_t FChunks, FRoom;
};

std::string Setting(int32_t Threads, TvcVectorPath Path) {
  const char* const Names[] = {"plain", "wide", "widest"};
  return Format("%d threads, %s path", Threads, Names[int(Path)]);
}

// --- the pool -----------------------------------------------------------------------------------

TEST(EffectThreadsTest, PoolRunsEveryBandOnceAndReturnsWhenAllAreDone) {
  TThreadSetting Fixed(8);
  TvcBandPool Pool;
  for (int32_t Count : {1, 2, 3, 7, 8, 9, 31, 200}) {
    SCOPED_TRACE(Count);
    std::vector<std::atomic<int32_t>> Runs(size_t(Count) + 1);
    // Jobs follow each other at once, as the effects of a frame do; each must see all of its
    // bands done when Run returns, and none of an earlier job's.
    for (int Round = 0; Round < 50; ++Round) {
      Pool.Run(Count, [&](int32_t Band) { Runs[size_t(Band)].fetch_add(1, std::memory_order_relaxed); });
      for (int32_t Band = 0; Band < Count; ++Band) ASSERT_EQ(Runs[size_t(Band)].load(), Round + 1) << Band;
    }
    EXPECT_EQ(Runs[size_t(Count)].load(), 0);
  }
  // The workers were started once, at most one fewer than the setting.
  EXPECT_LE(Pool.WorkerCount(), 7);
  EXPECT_GE(Pool.WorkerCount(), 1);
}

// Each thread has a run of bands of its own; a thread held up inside its run (its processor
// taken away) must not hold up the bands after it: the other threads take them. Here the first
// band of the caller's run and of a worker's run each wait for the band after it, which only
// another thread can run. A wait that times out fails instead of hanging.
TEST(EffectThreadsTest, BandsOfAThreadThatIsHeldUpRunOnTheOthers) {
  TThreadSetting Fixed(8);
  TvcBandPool Pool;
  constexpr int32_t Count = 16;
  for (int Round = 0; Round < 20; ++Round) {
    std::atomic<int32_t> Runs[Count] = {};
    std::atomic<bool> TimedOut{false};
    const auto AwaitBand = [&](int32_t Band) {
      const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (Runs[Band].load() == 0) {
        if (std::chrono::steady_clock::now() > End) return TimedOut.store(true);
        std::this_thread::yield();
      }
    };
    Pool.Run(Count, [&](int32_t Band) {
      if (Band == 0 || Band == Count / 2) AwaitBand(Band + 1);
      Runs[Band].fetch_add(1);
    });
    ASSERT_FALSE(TimedOut.load()) << Round;
    for (int32_t Band = 0; Band < Count; ++Band) ASSERT_EQ(Runs[Band].load(), 1) << Band;
  }
}

TEST(EffectThreadsTest, ThreadAndBandCountsFollowTheSetting) {
  TvcBandPool Pool;
  struct TCase {
    const char* Name;
    int32_t Setting;
    int64_t Units, UnitBytes;
    int32_t Threads;  // -1: as many as processors, within the units
    int32_t Bands;    // -1: a few per thread
    TvcBandPool::TWork Work = TvcBandPool::TWork::Filter;
  } Cases[] = {
      {"one thread keeps one band", 1, 1080, 5760, 1, 1},
      {"a fixed count cuts even a tiny picture", 8, 3, 12, 3, 3},
      {"a fixed count, eight bands each for a large job", 3, 1080, 5760, 3, 24},
      {"a fixed count, one band each for a small job", 3, 120, 1920, 3, 3},
      {"a fixed count, bands of at least 64 KiB", 3, 480, 1920, 3, 12},
      {"a 1280x720 frame: whole bands per thread, not 42 on eight", 8, 720, 3840, 8, 40},
      {"a single unit", 8, 1, 1 << 20, 1, 1},
      {"automatic: a glyph stays on the calling thread", 0, 16, 48, 1, 1},
      {"automatic: a frame is cut", 0, 1080, 5760, -1, -1},
      // A streaming pass over a 1280x720 frame costs less than the threads' wake-ups.
      {"automatic: a streaming pass over a frame stays on the calling thread", 0, 720, 3840, 1, 1,
       TvcBandPool::TWork::Streaming},
      {"a fixed count cuts a streaming pass too", 3, 720, 3840, 3, 24, TvcBandPool::TWork::Streaming},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TThreadSetting Fixed(C.Setting);
    const int32_t Threads = Pool.ThreadCount(C.Units, C.UnitBytes, C.Work),
                  Bands = Pool.BandCount(C.Units, C.UnitBytes, C.Work);
    if (C.Threads >= 0) {
      EXPECT_EQ(Threads, C.Threads);
    }
    if (C.Bands >= 0) {
      EXPECT_EQ(Bands, C.Bands);
    }
    EXPECT_GE(Bands, Threads);
    EXPECT_LE(Bands, C.Units);
    // No thread waits on another's second band while it has none.
    if (Bands < C.Units) {
      EXPECT_EQ(Bands % Threads, 0);
    }
  }
  // The setting is clamped to what the pool can start.
  TThreadSetting Fixed(0);
  EXPECT_EQ(vcSetEffectThreads(-5), 0);
  EXPECT_EQ(vcEffectThreads(), 0);
  vcSetEffectThreads(100000);
  EXPECT_LE(vcEffectThreads(), 64);
}

// Small pictures with the automatic setting start no thread at all (on a pool of the test's own:
// the program's pool has the threads of the tests before).
TEST(EffectThreadsTest, SmallPicturesStartNoThreads) {
  TThreadSetting Fixed(0);
  TvcBandPool Pool;
  TvcEffectScratch Scratch(&Pool);
  TTestImage Image = TTestImage::Random(32, 32, 3);
  vcfx::ApplyGrayScale(Image.Raster(), Scratch);
  vcfx::ApplyGaussianBlur(Image.Raster(), 4, Scratch);
  vcfx::ApplyRotation(Image.Raster(), -1, -1, 10, Scratch);
  EXPECT_EQ(Scratch.Bands().WorkerCount(), 0);
}

// The program's bitmaps share one pool, and the live picture's effects run on two threads (the
// capture thread and the user-interface thread): two threads that run effects through the one
// pool at the same time each get the reference's bytes, whichever of them has the workers, and
// the pool serves the next frame as before.
TEST(EffectThreadsTest, TwoThreadsShareTheProgramsPool) {
  TThreadSetting Fixed(4);
  const TTestImage Original = TTestImage::Random(160, 120, 17);
  TTestImage Reference = Original;
  TvcRandom ReferenceRandom(3);
  for (int Frame = 0; Frame < 6; ++Frame) {
    vcreference::ApplyGaussianBlur(Reference.Raster(), 2);
    vcreference::ApplySponge(Reference.Raster(), 3, ReferenceRandom);
    vcreference::ApplySaturation(Reference.Raster(), 300);
  }
  std::vector<TTestImage> Results(2, Original);
  const auto Run = [&](TTestImage& Image) {
    TvcEffectScratch Scratch;
    TvcRandom Random(3);
    for (int Frame = 0; Frame < 6; ++Frame) {
      const TvcBandHold Hold(&Scratch.Bands());
      vcfx::ApplyGaussianBlur(Image.Raster(), 2, Scratch);
      vcfx::ApplySponge(Image.Raster(), 3, Random, Scratch);
      vcfx::ApplySaturation(Image.Raster(), 300, Scratch);
    }
  };
  std::thread Other([&] { Run(Results[1]); });
  Run(Results[0]);
  Other.join();
  EXPECT_SAME_IMAGE(Results[0], Reference);
  EXPECT_SAME_IMAGE(Results[1], Reference);
  EXPECT_EQ(&TvcEffectScratch().Bands(), &vcEffectBandPool());
}

// --- the sponge ---------------------------------------------------------------------------------

// The sponge's draws come from words computed ahead in blocks; the picture and the generator's
// state afterwards are those of drawing one word after the other. The picture is large enough
// to cross the blocks of either schedule; the largest amount makes many draws reject a word. At
// the small amounts some pixels take the one just moved to their left (a few of those took their
// own left neighbour's), also across the groups of pixels whose sources are read at once.
TEST(EffectThreadsTest, SpongeDrawsTheSameWordsWhateverTheBlocks) {
  const TTestImage Original = TTestImage::Random(211, 157, 41);
  for (int32_t Threads : ThreadCounts)
    for (TvcVectorPath Path : {TvcVectorPath::Plain, TvcVectorPath::Wide, TvcVectorPath::Widest})
      for (int32_t Amount : {2, 3, 10, 500, 805306368}) {
        SCOPED_TRACE(Setting(Threads, Path) + Format(", amount %d", Amount));
        TThreadSetting Fixed(Threads, Path);
        TvcEffectScratch Scratch;
        TTestImage Fast = Original, Reference = Original;
        TvcRandom FastRandom(uint64_t(Amount) * 7 + 1), ReferenceRandom(uint64_t(Amount) * 7 + 1);
        vcfx::ApplySponge(Fast.Raster(), Amount, FastRandom, Scratch);
        vcreference::ApplySponge(Reference.Raster(), Amount, ReferenceRandom);
        EXPECT_SAME_IMAGE(Fast, Reference);
        EXPECT_EQ(FastRandom.State(), ReferenceRandom.State());
      }
}

// A picture whose rows have no pad (a width of a multiple of four) ending right before a page no
// one may read, and amounts whose sources clamp to the edges, down to the picture's last pixel:
// the moves read nothing past it, and the picture is the reference's.
TEST(EffectThreadsTest, SpongeClampsToTheLastPixelWithoutReadingPastIt) {
  constexpr int32_t Width = 64, Height = 40;
  ASSERT_EQ(vcRowSize(Width), Width * 3);
  const size_t Bytes = size_t(Width) * 3 * Height;
  const long Page = sysconf(_SC_PAGESIZE);
  const size_t Room = (Bytes + size_t(Page) - 1) / size_t(Page) * size_t(Page);
  auto* Pages = static_cast<uint8_t*>(
      mmap(nullptr, Room + size_t(Page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(Pages, MAP_FAILED);
  ASSERT_EQ(mprotect(Pages + Room, size_t(Page), PROT_NONE), 0);
  uint8_t* const Picture = Pages + Room - Bytes;
  const TTestImage Original = TTestImage::Random(Width, Height, 5);
  for (int32_t Threads : {1, 3})
    for (int32_t Amount : {3, 40, 500}) {
      SCOPED_TRACE(Setting(Threads, TvcVectorPath::Widest) + Format(", amount %d", Amount));
      TThreadSetting Fixed(Threads, TvcVectorPath::Widest);
      TvcEffectScratch Scratch;
      std::memcpy(Picture, Original.Bytes().data(), Bytes);
      TTestImage Reference = Original;
      TvcRandom FastRandom(uint64_t(Amount) + 11), ReferenceRandom(uint64_t(Amount) + 11);
      for (int Frame = 0; Frame < 3; ++Frame) {
        vcfx::ApplySponge(TvcRaster{Picture, Width, Height, Width * 3}, Amount, FastRandom, Scratch);
        vcreference::ApplySponge(Reference.Raster(), Amount, ReferenceRandom);
      }
      EXPECT_TRUE(std::equal(Picture, Picture + Bytes, Reference.Bytes().begin()));
    }
  munmap(Pages, Room + size_t(Page));
}

// The moves alone, from displacements made to order: rows where every pixel takes its left
// neighbour's new value (a chain through all sixteen pixels the vector forms move at once and on
// into the ones before), rows where every pixel takes one further left in its row, and rows of
// any displacement, in the inner part and at the clamped edges. Each path gives the picture of
// moving the pixels one by one.
TEST(EffectThreadsTest, SpongeMovesFollowChainsOfEarlierPixels) {
  constexpr int32_t Width = 100, Height = 40;
  const TTestImage Original = TTestImage::Random(Width, Height, 17);
  for (int32_t Reach : {9, 15}) {
    std::vector<uint32_t> Codes;
    uint32_t Seed = uint32_t(Reach);
    const auto Next = [&Seed](int32_t Low, int32_t High) {
      Seed = Seed * 1664525u + 1013904223u;
      return Low + int32_t((Seed >> 8) % uint32_t(High - Low + 1));
    };
    for (int32_t Y = 0; Y < Height; ++Y)
      for (int32_t X = 0; X < Width; ++X) {
        int32_t Dx = -1, Dy = 0;
        if (Y % 3 == 1) {
          Dx = Next(-Reach, -1);
        } else if (Y % 3 == 2) {
          Dx = Next(-Reach, Reach);
          Dy = Next(-Reach, Reach);
        }
        Codes.push_back((uint32_t(Dx) & 0xFFFF) | uint32_t(Dy) << 16);
      }
    TTestImage Expected = Original;
    for (int32_t Y = 0; Y < Height; ++Y)
      for (int32_t X = 0; X < Width; ++X) {
        const uint32_t Code = Codes[size_t(Y) * Width + size_t(X)];
        const int32_t Xs = std::clamp(X + int16_t(Code & 0xFFFF), 0, Width - 1);
        const int32_t Ys = std::clamp(Y + (int32_t(Code) >> 16), 0, Height - 1);
        std::memcpy(Expected.Raster().At(X, Y), Expected.Raster().At(Xs, Ys), 3);
      }
    for (TvcVectorPath Path : {TvcVectorPath::Plain, TvcVectorPath::Wide, TvcVectorPath::Widest}) {
      SCOPED_TRACE(Setting(1, Path) + Format(", reach %d", Reach));
      TThreadSetting Fixed(1, Path);
      TTestImage Moved = Original;
      vcfx::MoveSpongePixels(Moved.Raster(), Reach, Codes.data());
      EXPECT_SAME_IMAGE(Moved, Expected);
    }
  }
}

// --- stretches ----------------------------------------------------------------------------------

// The bilinear stretch against the rule at sizes where the vector loop runs its steady state
// and its tail: enlarged, reduced, one row and rows not a multiple of the group.
TEST(EffectThreadsTest, BilinearStretchMatchesTheRuleOnWideRows) {
  const std::pair<int32_t, int32_t> Sources[] = {{50, 20}, {133, 17}, {301, 3}, {2, 40}};
  const std::pair<int32_t, int32_t> Targets[] = {{62, 25}, {166, 21}, {37, 9}, {375, 4}, {17, 1}};
  for (int32_t Threads : ThreadCounts)
    for (TvcVectorPath Path : {TvcVectorPath::Plain, TvcVectorPath::Wide}) {
      TThreadSetting Fixed(Threads, Path);
      TvcEffectScratch Scratch;
      for (auto [sw, sh] : Sources)
        for (auto [tw, th] : Targets) {
          SCOPED_TRACE(Setting(Threads, Path) + Format(", %dx%d to %dx%d", sw, sh, tw, th));
          const TTestImage Source = TTestImage::Random(sw, sh, uint64_t(sw + tw));
          TTestImage Fast(tw, th), Reference(tw, th);
          TTestImage SourceCopy = Source;
          vcfx::SmoothStretch(SourceCopy.Raster(), Fast.Raster(), Scratch);
          vcreference::SmoothStretch(SourceCopy.Raster(), Reference.Raster());
          EXPECT_SAME_IMAGE(Fast, Reference);
          EXPECT_TRUE(Fast.PadsIntact());
        }
    }
}

// The frame copied in on the threads: every row whole and the pads left alone, at sizes cut into
// bands and smaller than the thread count.
TEST(EffectThreadsTest, CopyOnThreadsIsTheCopy) {
  for (auto [Width, Height] : {std::pair{333, 250}, {1, 40}, {7, 3}}) {
    const TTestImage Source = TTestImage::Random(Width, Height, uint64_t(Width));
    for (int32_t Threads : ThreadCounts) {
      SCOPED_TRACE(Format("%dx%d, %d threads", Width, Height, Threads));
      TThreadSetting Fixed(Threads);
      TvcEffectScratch Scratch;
      TTestImage Copy = TTestImage::Random(Width, Height, 99);
      TTestImage SourceCopy = Source;
      vcfx::CopyPixels(SourceCopy.Raster(), Copy.Raster(), Scratch);
      EXPECT_SAME_IMAGE(Copy, Source);
      EXPECT_TRUE(Copy.PadsIntact());
    }
  }
}

TEST(EffectThreadsTest, PlainStretchIsTheSameOnAnyNumberOfThreads) {
  const TTestImage Source = TTestImage::Random(133, 41, 5);
  for (auto [tw, th] : {std::pair{166, 51}, {40, 13}, {133, 41}}) {
    SCOPED_TRACE(Format("to %dx%d", tw, th));
    TTestImage Alone(tw, th);
    TTestImage SourceCopy = Source;
    {
      TThreadSetting Fixed(1);
      TvcEffectScratch Scratch;
      vcfx::PlainStretch(SourceCopy.Raster(), Alone.Raster(), Scratch);
    }
    for (int32_t Threads : ThreadCounts) {
      SCOPED_TRACE(Threads);
      TThreadSetting Fixed(Threads);
      TvcEffectScratch Scratch;
      TTestImage Shared(tw, th);
      vcfx::PlainStretch(SourceCopy.Raster(), Shared.Raster(), Scratch);
      EXPECT_SAME_IMAGE(Shared, Alone);
    }
  }
}

// --- the whole chain ------------------------------------------------------------------------------

// Every effect on, with a stretched transparent blend bitmap, over several frames (the blend
// cache and the scratch carry over): each frame is the reference chain's, byte for byte.
TEST(EffectThreadsTest, ChainIsTheReferenceChainOnAnyNumberOfThreads) {
  TvcEffectSettings Settings;
  Settings.GrayScale = Settings.Embossed = Settings.Inverted = true;
  Settings.HorizontallyFlipped = Settings.VerticallyFlipped = true;
  Settings.Lightness = 60;
  Settings.AlphaBlendAmount = 75;
  Settings.Color = clTeal;
  Settings.TintColor = clSkyBlue;
  Settings.Sponge = 10;
  Settings.Saturation = 500;
  Settings.GaussianBlur = 3;
  Settings.Contrast = 80;
  Settings.Sharpen = 2;
  Settings.WaveRatio = 5;
  Settings.WaveXDiv = 20;
  Settings.WaveYDiv = 15;
  Settings.RotationAngle = 10;
  const TTestImage Blend = TTestImage::Random(40, 30, 9);
  TTestImage BlendCopy = Blend;
  const TvcBlendSource BlendSource{BlendCopy.Raster(), true, true};
  for (int32_t Threads : ThreadCounts) {
    SCOPED_TRACE(Threads);
    TThreadSetting Fixed(Threads);
    TvcEffectWorkspace Workspace;
    TvcRandom Random(17), ReferenceRandom(17);
    for (int Frame = 0; Frame < 3; ++Frame) {
      SCOPED_TRACE(Frame);
      TTestImage Image = TTestImage::Random(97, 61, uint64_t(Frame));
      TTestImage Reference = Image;
      TvcRasterTarget Target(Image.Raster(), Workspace, clNone, Random);
      RunEffectChain(Target, Settings, &BlendSource);
      // The reference chain, step by step in the chain's order.
      const TvcRaster R = Reference.Raster();
      vcreference::ApplyGrayScale(R);
      vcreference::ApplyLightness(R, 60);
      TTestImage Stretched(97, 61);
      vcreference::SmoothStretch(BlendCopy.Raster(), Stretched.Raster());
      const TvcPixel Key = Stretched.Pixel(0, 0);
      vcreference::ApplyAlphaBlend(R, Stretched.Raster(), 75, &Key);
      const uint32_t Teal = uint32_t(ColorToRGB(clTeal)), Sky = uint32_t(ColorToRGB(clSkyBlue));
      vcreference::ApplyColor(R, int32_t(Teal & 0xFF), int32_t((Teal >> 8) & 0xFF), int32_t(Teal >> 16),
                              nullptr);
      vcreference::ApplyTint(R, int32_t((Sky & 0xFF) >> 1), int32_t(((Sky >> 8) & 0xFF) >> 1),
                             int32_t(((Sky >> 16) & 0xFF) >> 1));
      vcreference::ApplySponge(R, 10, ReferenceRandom);
      vcreference::ApplySaturation(R, 500);
      vcreference::ApplyGaussianBlur(R, 3);
      vcreference::ApplyEmboss(R);
      vcreference::ApplyInvert(R);
      vcreference::ApplyContrast(R, 80);
      vcreference::ApplySharpen(R, 2);
      vcreference::ApplyFlip(R, true);
      vcreference::ApplyFlip(R, false);
      vcreference::ApplyWave(R, false, 20, 15, 5);
      vcreference::ApplyRotation(R, -1, -1, 10);
      EXPECT_SAME_IMAGE(Image, Reference);
      EXPECT_TRUE(Image.PadsIntact());
    }
  }
}

// The flips are made in the copy that the wave (or the rotation) reads: whichever of the three
// are on, with or without wrap, the pixels are the steps' one after another, and so are the pad
// bytes, which the vertical flip moves with their rows (each row's are told apart here).
TEST(EffectThreadsTest, FlipsWaveAndRotationTogetherAreTheStepsInTurn) {
  struct TCase {
    const char* Name;
    bool Horizontal, Vertical;
    int32_t WaveRatio;  // 0: no wave
    bool Wrap;
    int32_t Angle;  // 0: no rotation
    int32_t CenterX = -1;
  } Cases[] = {
      {"both flips, wave, rotation", true, true, 5, false, 10},
      {"both flips, wrapped wave, rotation about a corner", true, true, 7, true, -35, 3},
      {"horizontal flip, rotation", true, false, 0, false, 180},
      {"vertical flip, rotation", false, true, 0, false, 45},
      {"vertical flip, wrapped wave", false, true, 5, true, 0},
      {"horizontal flip, wave beyond the picture", true, false, 400, false, 0},
      {"wave, rotation", false, false, 5, false, 90},
      {"both flips alone", true, true, 0, false, 0},
  };
  for (const TCase& C : Cases)
    for (int32_t Width : {1, 37, 97})
      for (int32_t Threads : ThreadCounts)
        for (TvcVectorPath Path : {TvcVectorPath::Plain, TvcVectorPath::Wide, TvcVectorPath::Widest}) {
          SCOPED_TRACE(Format("%s, width %d, %s", C.Name, Width, Setting(Threads, Path).c_str()));
          TThreadSetting Fixed(Threads, Path);
          TvcEffectWorkspace Workspace;
          TTestImage Image = TTestImage::Random(Width, 45, uint64_t(Width) + 3);
          const TvcRaster R = Image.Raster();
          for (int32_t Y = 0; Y < R.Height; ++Y)
            for (int32_t I = 3 * Width; I < R.RowSize; ++I) R.Row(Y)[I] = uint8_t(Y);
          TTestImage Reference = Image;
          TvcEffectSettings Settings;
          Settings.HorizontallyFlipped = C.Horizontal;
          Settings.VerticallyFlipped = C.Vertical;
          Settings.WaveRatio = C.WaveRatio;
          Settings.WaveXDiv = 20;
          Settings.WaveYDiv = 15;
          Settings.WaveWrap = C.Wrap;
          Settings.RotationAngle = C.Angle;
          Settings.RotationCenterX = C.CenterX;
          // Twice, so that the second run finds the scratch memory of the first.
          for (int Run = 0; Run < 2; ++Run) {
            TvcRasterTarget Target(R, Workspace);
            RunEffectChain(Target, Settings, static_cast<const TvcBlendSource*>(nullptr));
            const TvcRaster Ref = Reference.Raster();
            if (C.Horizontal) vcreference::ApplyFlip(Ref, true);
            if (C.Vertical) vcreference::ApplyFlip(Ref, false);
            if (C.WaveRatio != 0) vcreference::ApplyWave(Ref, C.Wrap, 20, 15, C.WaveRatio);
            if (C.Angle != 0) vcreference::ApplyRotation(Ref, C.CenterX, -1, C.Angle);
            // Whole rows, pad bytes included (they no longer hold the test image's marker).
            for (int32_t Y = 0; Y < R.Height; ++Y)
              ASSERT_EQ(std::memcmp(R.Row(Y), Ref.Row(Y), size_t(R.RowSize)), 0)
                  << "run " << Run << ", row " << Y;
          }
        }
}

// An angle with no finite radians turns nothing, also when the flips before it would have been
// made in the rotation's copy.
TEST(EffectThreadsTest, GeometryWithAnAngleThatDoesNotTurnIsTheFlipsAndTheWave) {
  TThreadSetting Fixed(3);
  for (const bool Wave : {false, true}) {
    SCOPED_TRACE(Wave ? "with the wave" : "without the wave");
    TvcEffectScratch Scratch;
    TTestImage Image = TTestImage::Random(37, 29, 8);
    TTestImage Reference = Image;
    vcfx::TvcGeometrySteps Steps;
    Steps.HorizontalFlip = Steps.VerticalFlip = Steps.Rotation = true;
    Steps.Wave = Wave;
    Steps.WaveXDiv = 20, Steps.WaveYDiv = 15, Steps.WaveRatio = 5;
    Steps.Angle = std::numeric_limits<long double>::infinity();
    vcfx::ApplyGeometry(Image.Raster(), Steps, Scratch);
    vcreference::ApplyFlip(Reference.Raster(), true);
    vcreference::ApplyFlip(Reference.Raster(), false);
    if (Wave) vcreference::ApplyWave(Reference.Raster(), false, 20, 15, 5);
    EXPECT_SAME_IMAGE(Image, Reference);
  }
}

// --- per-pixel steps in one pass -------------------------------------------------------------------

// Runs of per-pixel steps go through each row together (those after the emboss inside its
// bands); whatever the amounts (the arithmetic paths and the tables beyond them, a fill for
// lightness past 255, a keyed colour, an alpha blend read from a second picture), the thread
// count and the picture's width, the bytes are the reference's steps one after another.
TEST(EffectThreadsTest, FusedPixelStepsAreTheStepsInTurn) {
  const TvcPixel Key{0x40, 0x80, 0xC0};
  const uint32_t KeyColor = 0xC08040;  // as 0xRRGGBB
  struct TCase {
    const char* Name;
    TvcEffectSettings Settings;
    bool TransparentBlend = false;
  } Cases[] = {
      {"every per-pixel step",
       [] {
         TvcEffectSettings S;
         S.GrayScale = S.Inverted = true;
         S.Lightness = 60, S.Color = clTeal, S.TintColor = clSkyBlue, S.Saturation = 500, S.Contrast = 80;
         return S;
       }()},
      {"tables and fills",
       [] {
         TvcEffectSettings S;
         S.Lightness = -300, S.Saturation = -100, S.Contrast = -600, S.Inverted = true;
         return S;
       }()},
      {"saturation past the arithmetic, darker",
       [] {
         TvcEffectSettings S;
         S.Lightness = -70, S.Saturation = 40000, S.Contrast = 700;
         return S;
       }()},
      {"keyed colour",
       [] {
         TvcEffectSettings S;
         S.Color = 0x204060, S.TintColor = clWhite, S.Inverted = true;
         return S;
       }()},
      // The blend runs in the pass of the steps around it (grey and lightness before it, colour
      // and tint after it).
      {"alpha blend between the steps",
       [] {
         TvcEffectSettings S;
         S.GrayScale = true;
         S.Lightness = 60, S.AlphaBlendAmount = 75, S.Color = clTeal, S.TintColor = clSkyBlue;
         return S;
       }()},
      {"alpha blend past a byte, transparent",
       [] {
         TvcEffectSettings S;
         S.Lightness = -40, S.AlphaBlendAmount = 300, S.TintColor = clSkyBlue;
         return S;
       }(),
       true},
      {"alpha blend below zero",
       [] {
         TvcEffectSettings S;
         S.AlphaBlendAmount = -90, S.Color = clTeal;
         return S;
       }()},
      // The steps after the emboss run in its bands, each band as soon as it is embossed.
      {"emboss, then invert and contrast",
       [] {
         TvcEffectSettings S;
         S.GrayScale = S.Embossed = S.Inverted = true;
         S.Saturation = 500, S.Contrast = 80;
         return S;
       }()},
      {"emboss, then a contrast past the arithmetic",
       [] {
         TvcEffectSettings S;
         S.Embossed = true;
         S.Contrast = -600;
         return S;
       }()},
  };
  for (const TCase& C : Cases)
    for (int32_t Width : {1, 37, 203})
      for (int32_t Threads : ThreadCounts) {
        SCOPED_TRACE(Format("%s, width %d, %d threads", C.Name, Width, Threads));
        TThreadSetting Fixed(Threads);
        TvcEffectWorkspace Workspace;
        TTestImage Image = TTestImage::Random(Width, 45, uint64_t(Width));
        for (int32_t Y = 0; Y < 45; Y += 3) Image.SetColor(Width / 2, Y, KeyColor);
        TTestImage Reference = Image;
        // A blend picture of another size, stretched to the picture's, with the key colour in
        // its top-left corner (where it is transparent, pixels under that colour are left alone).
        TTestImage BlendImage = TTestImage::Random(13, 9, 5);
        for (int32_t X = 0; X < 13; X += 2) BlendImage.SetColor(X, 0, KeyColor);
        const TvcBlendSource Blend{BlendImage.Raster(), C.TransparentBlend, true};
        TvcRasterTarget Target(Image.Raster(), Workspace, TColor(0x4080C0));
        RunEffectChain(Target, C.Settings, &Blend);
        const TvcEffectSettings& S = C.Settings;
        const TvcRaster R = Reference.Raster();
        if (S.GrayScale) vcreference::ApplyGrayScale(R);
        if (S.Lightness != 0) vcreference::ApplyLightness(R, S.Lightness);
        if (S.AlphaBlendAmount != 0) {
          TTestImage Stretched(Width, 45);
          vcreference::SmoothStretch(BlendImage.Raster(), Stretched.Raster());
          const TvcPixel BlendKey = Stretched.Pixel(0, 0);
          vcreference::ApplyAlphaBlend(R, Stretched.Raster(), S.AlphaBlendAmount,
                                       C.TransparentBlend ? &BlendKey : nullptr);
        }
        if (S.Color != clNone) {
          const uint32_t Rgb = uint32_t(ColorToRGB(S.Color));
          vcreference::ApplyColor(R, int32_t(Rgb & 0xFF), int32_t((Rgb >> 8) & 0xFF), int32_t(Rgb >> 16),
                                  &Key);
        }
        if (S.TintColor != clNone) {
          const uint32_t Rgb = uint32_t(ColorToRGB(S.TintColor));
          vcreference::ApplyTint(R, int32_t((Rgb & 0xFF) >> 1), int32_t(((Rgb >> 8) & 0xFF) >> 1),
                                 int32_t(((Rgb >> 16) & 0xFF) >> 1));
        }
        if (S.Saturation != -1) vcreference::ApplySaturation(R, S.Saturation);
        if (S.Embossed) vcreference::ApplyEmboss(R);
        if (S.Inverted) vcreference::ApplyInvert(R);
        if (S.Contrast != 0) vcreference::ApplyContrast(R, S.Contrast);
        EXPECT_SAME_IMAGE(Image, Reference);
        EXPECT_TRUE(Image.PadsIntact());
      }
}

// --- waiting ----------------------------------------------------------------------------------

// Waiters that have spun out their time sleep in the kernel; a change that does not satisfy them
// leaves them asleep, the one that does wakes every one of them with the value that did. The
// changes wait until all waiters are counted as sleepers, so the sleeping path runs every time.
TEST(EffectThreadsTest, WaitersAsleepOnAWordWakeForTheValueTheyWait) {
  TvcWaitWord Word;
  constexpr int Waiters = 3;
  std::atomic<int32_t> Seen[Waiters] = {-1, -1, -1};
  std::vector<std::thread> Threads;
  Threads.emplace_back([&] { Seen[0] = Word.AwaitAtLeast(5); });
  Threads.emplace_back([&] { Seen[1] = Word.AwaitChange(0); });
  Threads.emplace_back([&] { Seen[2] = Word.AwaitAtMost(-1); });
  const auto AwaitSleepers = [&](int32_t Count) {
    while (std::atomic_ref<int32_t>(Word.Sleepers).load() < Count) std::this_thread::yield();
  };
  AwaitSleepers(3);
  Word.Store(2);  // wakes them all; only the change waiter is satisfied
  Threads[1].join();
  EXPECT_EQ(Seen[1], 2);
  AwaitSleepers(2);
  Word.Store(7);
  Threads[0].join();
  EXPECT_EQ(Seen[0], 7);
  EXPECT_EQ(Seen[2], -1);
  AwaitSleepers(1);
  Word.Store(-3);
  Threads[2].join();
  EXPECT_EQ(Seen[2], -3);
  // A waiter whose value is there already returns at once.
  EXPECT_EQ(Word.AwaitAtMost(0), -3);
}

// --- holding the workers between jobs -------------------------------------------------------

// A held pool has its workers woken ahead of its jobs; whatever the holds and the thread count
// do between jobs (a job for fewer workers leaves some with a number nobody woke them for), every
// band of every job runs once and Run returns only when all have.
TEST(EffectThreadsTest, HeldPoolRunsEveryJobWhateverTheThreadCountDoes) {
  TvcBandPool Pool;
  {
    TThreadSetting Fixed(8);
    // A hold starts no thread: a pool that never had a job stays without workers.
    const TvcBandHold Hold(&Pool);
    EXPECT_EQ(Pool.WorkerCount(), 0);
  }
  struct TStep {
    const char* Name;
    int32_t Threads, Bands;
    int Holds;  // holds taken before the job and kept to the end
  } Steps[] = {
      {"all threads, unheld: starts the workers", 8, 16, 0},
      {"held", 8, 16, 1},
      {"held twice", 8, 3, 1},
      {"fewer workers posted", 2, 8, 0},
      {"one thread while held", 1, 5, 0},
      {"all again: workers not woken last time", 8, 200, 0},
      {"three threads", 3, 7, 1},
  };
  std::vector<std::atomic<int32_t>> Runs(256);
  std::vector<std::unique_ptr<TvcBandHold>> Holds;
  for (int Round = 0; Round < 20; ++Round)
    for (const TStep& Step : Steps) {
      SCOPED_TRACE(Step.Name);
      TThreadSetting Fixed(Step.Threads);
      for (int I = 0; I < Step.Holds; ++I) Holds.push_back(std::make_unique<TvcBandHold>(&Pool));
      Pool.Run(Step.Bands, [&](int32_t Band) { Runs[size_t(Band)].fetch_add(1, std::memory_order_relaxed); });
      for (int32_t Band = 0; Band < Step.Bands; ++Band) {
        ASSERT_EQ(Runs[size_t(Band)].exchange(0), 1) << Band;
      }
      // Holds end in any order relative to the jobs: every other step lets them go.
      if (&Step - Steps == 3 || &Step - Steps == 6) Holds.clear();
    }
  Holds.clear();
  EXPECT_LE(Pool.WorkerCount(), 7);
}

// --- rows that follow each other ------------------------------------------------------------------

// The blur passes and the sharpen at short distances run groups of rows on several threads, each
// group a few columns behind the one above it, and the passes of a Gaussian blur as stages of the
// same groups (up to sixteen at once: the blur of 40 runs several such runs, each one's first
// stage reading what the run before left). How far apart the groups run, and how many rows each takes
// (a thread's groups follow its speed), depends on the threads' timing, so each case runs a
// number of times, on both paths, on pictures whose rows fall into several groups (with a group
// left short, a width that is not a multiple of the steps, and one narrower than the wavefront),
// and must give the reference's bytes every time. More threads than processors make some groups
// wait for a thread that has lost its processor, long enough to yield and to sleep.
TEST(EffectThreadsTest, FollowingRowsGiveTheReferenceWhateverTheTiming) {
  struct TCase {
    const char* Name;
    void (*Fast)(const TvcRaster&, TvcEffectScratch&);
    void (*Reference)(const TvcRaster&);
  } Cases[] = {
      {"blur pass 1", [](const TvcRaster& R, TvcEffectScratch& S) { vcfx::ApplyBlurPass(R, 1, S); },
       [](const TvcRaster& R) { vcreference::ApplyBlurPass(R, 1); }},
      {"gaussian blur 3", [](const TvcRaster& R, TvcEffectScratch& S) { vcfx::ApplyGaussianBlur(R, 3, S); },
       [](const TvcRaster& R) { vcreference::ApplyGaussianBlur(R, 3); }},
      {"blur pass 9", [](const TvcRaster& R, TvcEffectScratch& S) { vcfx::ApplyBlurPass(R, 9, S); },
       [](const TvcRaster& R) { vcreference::ApplyBlurPass(R, 9); }},
      {"gaussian blur 10", [](const TvcRaster& R, TvcEffectScratch& S) { vcfx::ApplyGaussianBlur(R, 10, S); },
       [](const TvcRaster& R) { vcreference::ApplyGaussianBlur(R, 10); }},
      // Passes that reach past a whole group: a row reads rows two groups up, which only the
      // group above's own wait keeps ahead.
      {"gaussian blur 40", [](const TvcRaster& R, TvcEffectScratch& S) { vcfx::ApplyGaussianBlur(R, 40, S); },
       [](const TvcRaster& R) { vcreference::ApplyGaussianBlur(R, 40); }},
      {"sharpen 1", [](const TvcRaster& R, TvcEffectScratch& S) { vcfx::ApplySharpen(R, 1, S); },
       [](const TvcRaster& R) { vcreference::ApplySharpen(R, 1); }},
      {"sharpen 2", [](const TvcRaster& R, TvcEffectScratch& S) { vcfx::ApplySharpen(R, 2, S); },
       [](const TvcRaster& R) { vcreference::ApplySharpen(R, 2); }},
      {"sharpen 7", [](const TvcRaster& R, TvcEffectScratch& S) { vcfx::ApplySharpen(R, 7, S); },
       [](const TvcRaster& R) { vcreference::ApplySharpen(R, 7); }},
  };
  // The tall one has enough groups for the long passes to run as following rows, and is narrow
  // enough that a group starts before the group above has left the picture's width.
  const std::pair<int32_t, int32_t> Sizes[] = {{240, 151}, {17, 140}, {12, 90}, {96, 400}};
  for (TvcVectorPath Path : {TvcVectorPath::Wide, TvcVectorPath::Plain})
    for (int32_t Threads : {2, 3, 8, 24}) {
      SCOPED_TRACE(Setting(Threads, Path));
      TThreadSetting Fixed(Threads, Path);
      TvcEffectScratch Scratch;
      for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        for (auto [w, h] : Sizes) {
          SCOPED_TRACE(Format("%dx%d", w, h));
          const TTestImage Original = TTestImage::Random(w, h, uint64_t(w + h));
          TTestImage Reference = Original;
          C.Reference(Reference.Raster());
          for (int Run = 0; Run < 3; ++Run) {
            TTestImage Image = Original;
            C.Fast(Image.Raster(), Scratch);
            ASSERT_EQ(DescribeDifference(Image, Reference), "") << "run " << Run;
          }
        }
      }
    }
}

// The emboss's bands each read the first row of the band below as it was: that row is saved by
// the band below before it replaces it, or by the band above when it comes to its last row
// first, and the one that comes second waits for the copy. Which comes first depends on the
// timing, so each picture runs a number of times, on more threads than processors too (bands of
// one and two rows among them), and must give the reference's bytes every time.
TEST(EffectThreadsTest, EmbossBandsGiveTheReferenceWhicheverSavesTheRowBetween) {
  const std::pair<int32_t, int32_t> Sizes[] = {{240, 151}, {17, 40}, {5, 9}};
  for (int32_t Threads : {2, 3, 8, 24}) {
    SCOPED_TRACE(Setting(Threads, TvcVectorPath::Wide));
    TThreadSetting Fixed(Threads);
    TvcEffectScratch Scratch;
    for (auto [w, h] : Sizes) {
      SCOPED_TRACE(Format("%dx%d", w, h));
      const TTestImage Original = TTestImage::Random(w, h, uint64_t(w * h));
      TTestImage Reference = Original;
      vcreference::ApplyEmboss(Reference.Raster());
      for (int Run = 0; Run < 5; ++Run) {
        TTestImage Image = Original;
        vcfx::ApplyEmboss(Image.Raster(), Scratch);
        ASSERT_EQ(DescribeDifference(Image, Reference), "") << "run " << Run;
      }
    }
  }
}

// --- the sponge in bands of words ----------------------------------------------------------------

// With threads, the sponge's word stream is cut into bands: each band's thread works out the
// displacements of the chain of pixel starts entered at its first word and follows the chains
// entered at its second and third until they meet it; placed after the band before, it takes
// the entered chain's own pixels up to the meeting and the first chain's after it (in the band's
// own slot, where the moves read them, or copied into the picture's list where the entered chain
// has more pixels before the meeting than the room in front of the slot takes: with no room, about
// one in seven of the bands entered on another chain), or walks the band again when they did not
// meet. The moves then run in bands of rows side by side where the picture is tall against the
// amount (each band's first and last rows in windows: the rows above made final from the original
// picture, the rows below as they were). Against the moves in
// order: one column and one row (a band spans many rows, or a row spans many bands), a few
// columns, widths off the vector widths, pictures tall enough for the moves on threads at small
// and middle amounts (sources that lie in the band above, and pixels near a band's border whose
// sources lead back over it, link by link), amounts of 2 (a third of the pixels draw one word) up
// to the largest with displacement codes (rejected words now and then) and beyond the picture's
// size, on every vector path, with the usual bands of words and with bands of one chunk (at the
// large amounts many chains then leave a band before they meet), with the usual room in front of
// the slots and none. One scratch serves every case, so each frame starts from what the one before
// left in the buffers.
TEST(EffectThreadsTest, SpongeInBandsIsTheSameAsTheMovesInOrder) {
  const std::pair<int32_t, int32_t> Sizes[] = {
      {1, 4000},    // one column: every band is part of it
      {4000, 1},    // one row
      {3, 1500},    // a few columns, many rows a band
      {1500, 3},    // rows longer than a band
      {61, 47},     // a small picture, a few bands
      {211, 157},   // rows not a multiple of the vector width
      {333, 250},   // many bands
      {700, 61},    // moves on threads at amounts 2 and 3
      {2600, 40},   // wide rows, moves on threads at amounts 2 and 3
      {90, 1300}};  // moves on threads up to amount 40, rows not a multiple of the bands
  for (int32_t Threads : {2, 3, 8})
    for (TvcVectorPath Path : {TvcVectorPath::Plain, TvcVectorPath::Wide, TvcVectorPath::Widest})
      for (auto [Chunks, Room] : {std::pair{16, -1}, {16, 0}, {1, -1}, {1, 0}}) {
        TThreadSetting Fixed(Threads, Path);
        const TSpongeBands Bands(Chunks, Room);
        TvcEffectScratch Scratch;
        for (auto [w, h] : Sizes)
          for (int32_t Amount : {2, 3, 10, 40, 500, 5000, 32767}) {
            SCOPED_TRACE(Setting(Threads, Path) + Format(", bands of %d chunks, room %d, %dx%d, amount %d",
                                                         Chunks, Room, w, h, Amount));
            const TTestImage Original = TTestImage::Random(w, h, uint64_t(w * 31 + h));
            TTestImage Fast = Original, Reference = Original;
            const uint64_t Seed = uint64_t(Amount) * 13 + uint64_t(w);
            TvcRandom FastRandom(Seed), ReferenceRandom(Seed);
            vcfx::ApplySponge(Fast.Raster(), Amount, FastRandom, Scratch);
            vcreference::ApplySponge(Reference.Raster(), Amount, ReferenceRandom);
            EXPECT_SAME_IMAGE(Fast, Reference);
            EXPECT_TRUE(Fast.PadsIntact());
            EXPECT_EQ(FastRandom.State(), ReferenceRandom.State());
          }
      }
}

// A draw that rejects its word (the bounded draw's retry, a few in ten million draws at the
// largest amount that goes on threads) ends a run of bands at that pixel; the run goes on after
// its words with the bands after it worked out again. With bands of one or two chunks the pixel
// falls in every part of a band: among the entered chain's own pixels before it met the first
// chain, after the meeting, or where the first chain rejected a word the entered one never
// reaches, in a band walked again; and the run before it, whose displacements stood in the
// bands' slots, has them copied out before the next run takes the slots. Too rare to meet by
// chance in a small picture, so the test looks for seeds whose draws reject a word somewhere in
// the picture, by drawing them one after the other and counting the words.
TEST(EffectThreadsTest, SpongeOnThreadsGoesOnAfterARejectedWord) {
  constexpr int32_t W = 600, H = 400, Amount = 1024;
  struct TCountingWords {
    TvcRandom Random;
    int64_t Drawn = 0;
    uint32_t operator()() {
      ++Drawn;
      return Random.Next();
    }
  };
  // Seeds whose draws reject a word, and at which pixel.
  std::vector<std::pair<uint64_t, int64_t>> Seeds;
  for (uint64_t Seed = 1; Seeds.size() < 3 && Seed < 400; ++Seed) {
    TCountingWords Words{TvcRandom(Seed)};
    for (int64_t Pixel = 0; Pixel < int64_t(W) * H; ++Pixel) {
      const int64_t Before = Words.Drawn;
      const int32_t R = TvcRandom::BelowFrom(Amount, Words);
      if (R > 0) {
        TvcRandom::BelowFrom(2 * R, Words);
        TvcRandom::BelowFrom(2 * R, Words);
      }
      if (Words.Drawn - Before != (R > 0 ? 3 : 1)) {
        Seeds.emplace_back(Seed, Pixel);
        break;
      }
    }
  }
  ASSERT_EQ(Seeds.size(), 3u);
  const TTestImage Original = TTestImage::Random(W, H, 5);
  for (int32_t Threads : {2, 3, 8})
    for (TvcVectorPath Path : {TvcVectorPath::Plain, TvcVectorPath::Wide, TvcVectorPath::Widest})
      for (auto [Chunks, Room] : {std::pair{16, -1}, {2, -1}, {2, 0}, {1, -1}, {1, 0}}) {
        TThreadSetting Fixed(Threads, Path);
        const TSpongeBands Bands(Chunks, Room);
        TvcEffectScratch Scratch;
        for (auto [seed, pixel] : Seeds) {
          SCOPED_TRACE(Setting(Threads, Path) +
                       Format(", bands of %d chunks, room %d, seed %d, rejected at pixel %d", Chunks, Room,
                              int(seed), int(pixel)));
          TTestImage Fast = Original, Reference = Original;
          TvcRandom FastRandom(seed), ReferenceRandom(seed);
          vcfx::ApplySponge(Fast.Raster(), Amount, FastRandom, Scratch);
          vcreference::ApplySponge(Reference.Raster(), Amount, ReferenceRandom);
          EXPECT_SAME_IMAGE(Fast, Reference);
          EXPECT_EQ(FastRandom.State(), ReferenceRandom.State());
        }
      }
}

}  // namespace
