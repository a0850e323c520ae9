// The live picture runs the whole effect chain on every frame: once the first frame has grown
// the scratch buffers and the blend cache (and started the worker threads), no further frame may
// allocate, on the calling thread or on a worker. This file replaces the program's operator new to
// count allocations while a test asks it to.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "tests/vcontrols/imaging/image_support.h"
#include "vcontrols/imaging/bandpool.h"
#include "vcontrols/imaging/effectchain.h"
#include "vcontrols/imaging/stretch.h"
#include "vcontrols/imaging/vcbitmap.h"
#include "vcontrols/imaging/vcimager.h"

namespace {

// Workers allocate (or not) on their own threads, so the counters are atomic.
std::atomic<bool> GCounting{false};
std::atomic<size_t> GAllocations{0};
std::atomic<size_t> GLargestAllocation{0};

void* CountedAllocation(size_t Size) {
  if (GCounting.load(std::memory_order_relaxed)) {
    ++GAllocations;
    size_t Largest = GLargestAllocation.load(std::memory_order_relaxed);
    while (Size > Largest && !GLargestAllocation.compare_exchange_weak(Largest, Size)) {
    }
  }
  if (void* Memory = std::malloc(Size ? Size : 1)) return Memory;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(size_t Size) {
  return CountedAllocation(Size);
}
void* operator new[](size_t Size) {
  return CountedAllocation(Size);
}
void operator delete(void* Memory) noexcept {
  std::free(Memory);
}
void operator delete[](void* Memory) noexcept {
  std::free(Memory);
}
void operator delete(void* Memory, size_t) noexcept {
  std::free(Memory);
}
void operator delete[](void* Memory, size_t) noexcept {
  std::free(Memory);
}

namespace {

// The effects on one thread, and cut into bands for three workers besides the calling thread.
class EffectAllocationTest : public testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override { FPrevious = vcSetEffectThreads(GetParam()); }
  void TearDown() override { vcSetEffectThreads(FPrevious); }
  int32_t FPrevious = 0;
};

INSTANTIATE_TEST_SUITE_P(Threads, EffectAllocationTest, testing::Values(1, 4),
                         [](const auto& Info) { return std::to_string(Info.param) + "Threads"; });

TEST_P(EffectAllocationTest, SteadyStateFramesAllocateNothing) {
  const int32_t Width = 320, Height = 240;
  TTestImage Frame = TTestImage::Random(Width, Height, 51);
  TTestImage Work(Width, Height);
  TTestImage Blend = TTestImage::Random(100, 80, 52);
  const TvcBlendSource BlendSource{Blend.Raster(), true, true};

  // Every effect on, with the option tables' default values.
  TvcEffectSettings Settings;
  Settings.GrayScale = Settings.Embossed = Settings.Inverted = true;
  Settings.HorizontallyFlipped = Settings.VerticallyFlipped = true;
  Settings.Lightness = 60;
  Settings.AlphaBlendAmount = 75;
  Settings.Color = clTeal;
  Settings.TintColor = clSkyBlue;
  Settings.Contrast = 80;
  Settings.Saturation = 500;
  Settings.Sharpen = 1;
  Settings.Sponge = 10;
  Settings.GaussianBlur = 2;
  Settings.WaveRatio = 5;
  Settings.WaveXDiv = 20;
  Settings.WaveYDiv = 15;
  Settings.RotationAngle = 10;

  TvcEffectWorkspace Workspace;
  auto RunFrame = [&] {
    vcfx::CopyPixels(Frame.Raster(), Work.Raster());
    TvcRasterTarget Target(Work.Raster(), Workspace, clWhite);
    RunEffectChain(Target, Settings, &BlendSource);
  };
  RunFrame();  // grows the buffers

  // The counter sees allocations at all.
  GAllocations = 0;
  GCounting = true;
  int* volatile Probe = new int(1);
  delete Probe;
  GCounting = false;
  ASSERT_EQ(GAllocations.load(), 1u);

  GAllocations = GLargestAllocation = 0;
  GCounting = true;
  for (int I = 0; I < 30; ++I) RunFrame();
  GCounting = false;
  EXPECT_EQ(GAllocations.load(), 0u) << "largest " << GLargestAllocation.load() << " bytes";
}

// The live picture's road through the bitmap graphic: a class-library bitmap per frame assigned
// to the work bitmap, the chain run on it, the processed picture copied out again. Small
// bookkeeping allocations of the graphics layer are allowed; none may be frame-sized.
TEST_P(EffectAllocationTest, BitmapRoadAllocatesNoFrameSizedMemory) {
  const int32_t Width = 320, Height = 240;
  TBitmap Frames[2];
  for (TBitmap& Frame : Frames) {
    Frame.SetPixelFormat(pf24bit);
    Frame.SetSize(Width, Height);
  }
  Frames[1].Canvas()->Brush()->SetColor(TColor(0x336699));
  Frames[1].Canvas()->FillRect(RECT{0, 0, Width, Height});
  TvcBitmap Work, Blend;
  Blend.CreateDib(100, 80);
  Blend.SetSmoothStretching(true);
  TBitmap Processed;
  TvcEffectSettings Settings;
  Settings.GrayScale = Settings.Embossed = true;
  Settings.Lightness = 60;
  Settings.AlphaBlendAmount = 75;
  Settings.Saturation = 500;
  Settings.Sharpen = 1;
  Settings.GaussianBlur = 2;
  Settings.WaveRatio = 5;
  Settings.WaveXDiv = 20;
  Settings.WaveYDiv = 15;
  Settings.RotationAngle = 10;
  int Frame = 0;
  auto RunFrame = [&] {
    Work.Assign(&Frames[Frame++ % 2]);
    RunEffectChain(Work, Settings, &Blend);
    Processed.Assign(&Work);
  };
  RunFrame();
  RunFrame();

  GAllocations = GLargestAllocation = 0;
  GCounting = true;
  for (int I = 0; I < 20; ++I) RunFrame();
  GCounting = false;
  EXPECT_LT(GLargestAllocation.load(), size_t(Width) * 4) << GAllocations.load() << " allocations";
  EXPECT_EQ(Processed.Width(), Width);
}

// The live image control as the program drives it: each frame becomes the picture (its bitmap
// is assigned, so the picture keeps its memory), the effects are re-run and the processed picture
// is copied out. The control draws proportionally, smoothly, with the effects after scaling, so
// its work bitmap has the control's size; frames of that size are copied in, larger ones are
// stretched straight into the work bitmap, and a device bitmap goes through the kept conversion.
TEST_P(EffectAllocationTest, ImagerFramesAllocateNoFrameSizedMemory) {
  struct TFrameCase {
    const char* Name;
    int32_t Width, Height;
    TPixelFormat Format;
  };
  const TFrameCase Cases[] = {
      {"frames of the control's size", 320, 240, pf24bit},
      {"larger frames, stretched", 400, 300, pf24bit},
      {"larger device frames, converted and stretched", 400, 300, pfDevice},
  };
  const int32_t Width = 320, Height = 240;
  for (const TFrameCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TBitmap Frames[2];
    for (int I = 0; I < 2; ++I) {
      Frames[I].SetPixelFormat(Case.Format);
      Frames[I].SetSize(Case.Width, Case.Height);
      Frames[I].Canvas()->Brush()->SetColor(TColor(I ? 0x336699 : 0x996633));
      Frames[I].Canvas()->FillRect(RECT{0, 0, Case.Width / 2, Case.Height});
    }
    auto* Imager = new TvcImager(nullptr);
    Imager->SetBounds(0, 0, Width, Height);
    Imager->SetPreProcess(false);
    Imager->SetDrawStyle(dsProportional);
    Imager->SetSmoothStretching(true);
    TvcBitmapOptions* Options = Imager->BitmapOptions();
    Options->SetGrayScale(true);
    Options->SetEmbossed(true);
    Options->SetLightness(60);
    Options->SetSaturation(500);
    Options->SetSharpen(1);
    Options->SetSponge(10);
    Options->SetGaussianBlur(2);
    Options->Wave()->SetRatio(5);
    Options->Wave()->SetXDiv(20);
    Options->Wave()->SetYDiv(15);
    Options->Rotation()->SetAngle(10);
    TvcBitmap Blend;
    Blend.CreateDib(100, 80);
    Blend.SetSmoothStretching(true);
    Options->AlphaBlend()->SetBitmap(&Blend);
    Options->AlphaBlend()->SetAmount(75);
    TBitmap Processed;
    int Frame = 0;
    auto RunFrame = [&] {
      Imager->Picture()->Bitmap()->Assign(&Frames[Frame++ % 2]);
      Imager->RefreshEffects();
      Processed.Assign(Imager->WorkBitmap());
    };
    RunFrame();
    RunFrame();

    GAllocations = GLargestAllocation = 0;
    GCounting = true;
    for (int I = 0; I < 20; ++I) RunFrame();
    GCounting = false;
    EXPECT_LT(GLargestAllocation.load(), size_t(Width) * 4) << GAllocations.load() << " allocations";
    EXPECT_EQ(Processed.Width(), Width);
    EXPECT_EQ(Processed.Height(), Height);
    Imager->Free();
  }
}

}  // namespace
