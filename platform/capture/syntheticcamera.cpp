/*
 * Makes the frames of a camera that has no hardware. RenderSyntheticScene draws a still test card
 * or a sliding texture as top-down BGR rows, Render applies the camera's settings to them, and
 * PackSyntheticFrame or the MJPEG encoder turns them into the current format. Capture hands its
 * buffer to a producer thread, started on first use, which runs Produce and passes back the result
 * or the exception through the one TRequest slot under FRequestLock. Produce caches the still
 * scene and its packed frame by the settings' generation counter, so a still frame costs one copy
 * until a setting or the format changes; Adopt clears those caches. Settings come from a
 * process-wide instance filled from the environment, and one atomic flag unplugs every camera at
 * once.
 */
#include "platform/capture/syntheticcamera.h"

#include <pthread.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

#include "platform/capture/ffmpeg.h"

namespace {

// Maps a format name to a compression code and sets BitCount only for the RGB names (24 or 32).
// Every other name leaves BitCount 0, so the caller derives it from the code. 0xFFFFFFFF marks a
// name that is not known, including a four-character code that VideoCodeOf does not recognise.
DWORD CodeFromName(const std::string& Name, int& BitCount) {
  BitCount = 0;
  if (Name == "RGB24" || Name == "BGR24") {
    BitCount = 24;
    return BI_RGB;
  }
  if (Name == "RGB32" || Name == "BGR32") {
    BitCount = 32;
    return BI_RGB;
  }
  if (Name == "Y8") return FOURCC_Y8;
  // Any other four characters are taken as a FOURCC built from them in order, so "UYVY" gives the
  // code of U, Y, V, Y.
  if (Name.size() == 4) {
    const DWORD Code = mmioFOURCC(Name[0], Name[1], Name[2], Name[3]);
    if (VideoCodeOf(Code) != TVideoCode::Unknown) return Code;
  }
  return 0xFFFFFFFF;
}

// Overlays the environment on Settings. A variable that is missing, empty or does not parse leaves
// the fields it would set as they were.
void ApplyEnvironment(TSyntheticCameraSettings& Settings) {
  if (const char* Value = std::getenv("KORCAM_SYNTHETIC_CAMERA"); Value && std::strcmp(Value, "0") == 0)
    Settings.Present = false;
  // "10,5" gives MotionFirst 10 and MotionCount 5, and "10" gives count 0, which means moving from
  // frame 10 on. A negative first frame or a value with no digits is ignored, a negative count
  // becomes 0, and text after the count is ignored.
  if (const char* Value = std::getenv("KORCAM_SYNTHETIC_MOTION"); Value && *Value) {
    char* End = nullptr;
    const long long First = std::strtoll(Value, &End, 10);
    if (End != Value && First >= 0) {
      Settings.MotionFirst = First;
      Settings.MotionCount = 0;
      if (*End == ',') Settings.MotionCount = std::max(0LL, std::strtoll(End + 1, nullptr, 10));
    }
  }
  if (const char* Value = std::getenv("KORCAM_SYNTHETIC_FORMAT"); Value && *Value) {
    int BitCount = 0;
    const DWORD Code = CodeFromName(Value, BitCount);
    // A known format also sets RefuseAll, so later format requests cannot move the camera off it.
    if (Code != 0xFFFFFFFF) {
      Settings.Compression = Code;
      Settings.BitCount = BitCount != 0 ? BitCount : VideoBitCount(Code);
      Settings.RefuseAll = true;
    }
  }
  // For "640x480" both sides must be positive and within MaxVideoDimension. Text before the x
  // parses as width 0 and is rejected.
  if (const char* Value = std::getenv("KORCAM_SYNTHETIC_SIZE"); Value && *Value) {
    char* End = nullptr;
    const long Width = std::strtol(Value, &End, 10);
    if (End && (*End == 'x' || *End == 'X')) {
      const long Height = std::strtol(End + 1, nullptr, 10);
      if (Width > 0 && Height > 0 && Width <= MaxVideoDimension && Height <= MaxVideoDimension) {
        Settings.ForcedWidth = Width;
        Settings.ForcedHeight = Height;
      }
    }
  }
}

// Shared by every camera in the process: SetSyntheticCameraUnplugged sets it, and Produce and
// Present read it on each call.
std::atomic<bool> GUnplugged{false};

struct TControlInfo {
  const char* Name;
  TCaptureControlKind Kind;
  int32_t Minimum, Maximum, Default;
};

// By id - 1.
constexpr TControlInfo ControlTable[] = {
    {"Brightness", TCaptureControlKind::Integer, -100, 100, 0},
    {"Contrast", TCaptureControlKind::Integer, 0, 200, 100},
    {"Saturation", TCaptureControlKind::Integer, 0, 200, 100},
    {"Mirror", TCaptureControlKind::Boolean, 0, 1, 0},
    {"Test Pattern", TCaptureControlKind::Menu, 0, 1, 0},
};
// ControlCount (5) must equal the length of Render's Values parameter and of FControlValues, whose
// initial values match this table's defaults. The table's order must follow TSyntheticControl's
// ids, since every lookup indexes by id - 1.
constexpr uint32_t ControlCount = uint32_t(std::size(ControlTable));

// BitCount tells the two BI_RGB entries apart. For the other codes SetFormat ignores it and uses
// the code's own bit count.
struct TFormatInfo {
  const char* Name;
  DWORD Compression;
  int BitCount;
};

// The format dialog's formats, by id - 1.
constexpr TFormatInfo FormatTable[] = {
    {"RGB 24-bit", BI_RGB, 24},       {"RGB 32-bit", BI_RGB, 32}, {"YUY2", FOURCC_YUY2, 16},
    {"UYVY", FOURCC_UYVY, 16},        {"Y41P", FOURCC_Y41P, 12},  {"Grey (Y8)", FOURCC_Y8, 8},
    {"Motion JPEG", FOURCC_MJPG, 24},
};

// Every format choice offers all of these sizes.
constexpr std::pair<int32_t, int32_t> FormatSizes[] = {{160, 120}, {176, 144}, {320, 240},
                                                       {352, 288}, {640, 480}, {1280, 720}};

bool Listed(const std::vector<uint32_t>& Ids, uint32_t Id) {
  return std::find(Ids.begin(), Ids.end(), Id) != Ids.end();
}

uint8_t ClampByte(int Value) {
  return uint8_t(std::clamp(Value, 0, 255));
}

// A function-local static, filled from the environment on the first call only; later environment
// changes reach it only through ResetSyntheticCameraSettings.
TSyntheticCameraSettings& SettingsInstance() {
  static TSyntheticCameraSettings Instance = [] {
    TSyntheticCameraSettings Settings;
    ApplyEnvironment(Settings);
    return Settings;
  }();
  return Instance;
}

// A well-mixed 32-bit hash of a texture coordinate: neighbouring texels share nothing.
uint32_t TextureHash(uint32_t X, uint32_t Y) {
  // A pure function of X and Y, so the texture is the same in every run and a moving frame depends
  // only on its number.
  uint32_t Hash = X * 0x9E3779B1u ^ (Y + 0x7F4A7C15u) * 0x85EBCA77u;
  Hash ^= Hash >> 15;
  Hash *= 0x2C1B3C6Du;
  Hash ^= Hash >> 12;
  Hash *= 0x297A2D39u;
  Hash ^= Hash >> 15;
  return Hash;
}

// Studio-range BT.601 with 8-bit fixed-point weights.
uint8_t LumaOf(int B, int G, int R) {
  // White (255, 255, 255) gives (220 * 255 + 128) >> 8 = 219, plus 16 = 235; black gives 16.
  return uint8_t(((66 * R + 129 * G + 25 * B + 128) >> 8) + 16);
}
uint8_t BlueDifferenceOf(int B, int G, int R) {
  // The weights sum to 0, so any grey gives 128; the same holds for RedDifferenceOf.
  return uint8_t(((-38 * R - 74 * G + 112 * B + 128) >> 8) + 128);
}
uint8_t RedDifferenceOf(int B, int G, int R) {
  return uint8_t(((112 * R - 94 * G - 18 * B + 128) >> 8) + 128);
}
uint8_t FullRangeLumaOf(int B, int G, int R) {
  // The weights sum to 256, so white gives (256 * 255 + 128) >> 8 = 255 and black gives 0.
  return uint8_t((77 * R + 150 * G + 29 * B + 128) >> 8);
}

// The average colour of Count pixels from Pixel on.
void AverageColour(const uint8_t* Pixel, int Count, int& B, int& G, int& R) {
  B = G = R = 0;
  for (int Index = 0; Index < Count; ++Index) {
    B += Pixel[Index * 3];
    G += Pixel[Index * 3 + 1];
    R += Pixel[Index * 3 + 2];
  }
  // Rounds to the nearest value: 255 and 0 average to (255 + 1) / 2 = 128. Count must be positive.
  B = (B + Count / 2) / Count;
  G = (G + Count / 2) / Count;
  R = (R + Count / 2) / Count;
}

}  // namespace

// Changes made here reach only cameras constructed afterwards, since the constructor copies the
// settings into FSettings.
TSyntheticCameraSettings& SyntheticCameraSettings() {
  return SettingsInstance();
}

void SetSyntheticCameraUnplugged(bool Unplugged) {
  // Reaches cameras that are already connected too, since Produce and Present read the flag on
  // every call.
  GUnplugged = Unplugged;
}

void ResetSyntheticCameraSettings() {
  // A fresh value is built so that the environment is read again instead of reusing the first-use
  // copy.
  TSyntheticCameraSettings Settings;
  ApplyEnvironment(Settings);
  SettingsInstance() = Settings;
  GUnplugged = false;
}

void RenderSyntheticScene(int64_t FrameNumber, bool Moving, int Width, int Height,
                          std::vector<uint8_t>& Bgr) {
  // A reused vector that already has this size allocates nothing.
  Bgr.resize(size_t(Width) * Height * 3);
  if (Moving) {
    // The texture slides 5 pixels a frame: every pixel shows another texel from frame to frame.
    const uint32_t Shift = uint32_t(FrameNumber * 5);
    for (int Y = 0; Y < Height; ++Y) {
      uint8_t* Row = Bgr.data() + size_t(Y) * Width * 3;
      for (int X = 0; X < Width; ++X) {
        const uint32_t Hash = TextureHash(uint32_t(X) + Shift, uint32_t(Y));
        // The low three bytes of the hash become B, G and R.
        Row[X * 3] = uint8_t(Hash);
        Row[X * 3 + 1] = uint8_t(Hash >> 8);
        Row[X * 3 + 2] = uint8_t(Hash >> 16);
      }
    }
    return;
  }
  // Eight bars (white, yellow, cyan, green, magenta, red, blue, black) over the top two thirds,
  // a grey ramp from black to white below.
  static constexpr uint8_t Bars[8][3] = {{255, 255, 255}, {0, 255, 255}, {255, 255, 0}, {0, 255, 0},
                                         {255, 0, 255},   {0, 0, 255},   {255, 0, 0},   {0, 0, 0}};
  // At Height 240, rows 0..159 hold the bars and rows 160..239 the ramp.
  const int BarRows = Height * 2 / 3;
  for (int Y = 0; Y < Height; ++Y) {
    uint8_t* Row = Bgr.data() + size_t(Y) * Width * 3;
    for (int X = 0; X < Width; ++X) {
      uint8_t* Pixel = Row + X * 3;
      if (Y < BarRows) {
        // Computed in 64 bits; at Width 320, X 0..39 is white, 40..79 yellow, and so on up to
        // 280..319, which is black.
        const uint8_t* Bar = Bars[int64_t(X) * 8 / Width];
        Pixel[0] = Bar[0];
        Pixel[1] = Bar[1];
        Pixel[2] = Bar[2];
      } else {
        // At Width 320, X 0 gives 0 and X 319 gives 255; a frame one pixel wide is mid-grey, which
        // avoids dividing by zero.
        const uint8_t Grey = Width > 1 ? uint8_t(int64_t(X) * 255 / (Width - 1)) : 128;
        Pixel[0] = Pixel[1] = Pixel[2] = Grey;
      }
    }
  }
}

// Bgr must hold Width * abs(biHeight) pixels. MJPG and unknown codes write nothing.
void PackSyntheticFrame(const uint8_t* Bgr, const BITMAPINFOHEADER& Format, uint8_t* Frame) {
  const int Width = Format.biWidth;
  const int Height = std::abs(Format.biHeight);
  const size_t SourceStride = size_t(Width) * 3;
  switch (VideoCodeOf(Format.biCompression)) {
    case TVideoCode::Rgb: {
      const int Bytes = Format.biBitCount / 8;
      const DWORD Stride = VideoRowStride(Width, Format.biBitCount);
      for (int Y = 0; Y < Height; ++Y) {
        const uint8_t* Source = Bgr + SourceStride * Y;
        // A positive biHeight means bottom-up rows, as in a bitmap, so source row 0 lands in the
        // last target row; a negative biHeight keeps the rows top-down.
        const int TargetRow = Format.biHeight > 0 ? Height - 1 - Y : Y;
        uint8_t* Target = Frame + size_t(Stride) * TargetRow;
        if (Bytes == 3) {
          // The scene's rows are already 24-bit rows: one copy, and the padding cleared.
          std::memcpy(Target, Source, SourceStride);
          std::memset(Target + SourceStride, 0, Stride - SourceStride);
          continue;
        }
        // For 32-bit pixels the fourth byte stays 0 from this clear.
        std::memset(Target, 0, Stride);
        for (int X = 0; X < Width; ++X) std::memcpy(Target + X * Bytes, Source + X * 3, 3);
      }
      break;
    }
    case TVideoCode::Yuy2:
    case TVideoCode::Uyvy: {
      // YUY2 orders a pixel pair as Y0 U Y1 V, and UYVY as U Y0 V Y1.
      const bool LumaFirst = VideoCodeOf(Format.biCompression) == TVideoCode::Yuy2;
      const DWORD Stride = VideoRowStride(Width, 16);
      for (int Y = 0; Y < Height; ++Y) {
        const uint8_t* Source = Bgr + SourceStride * Y;
        uint8_t* Target = Frame + size_t(Stride) * Y;
        // Clearing first leaves an odd last pixel and the row padding zero.
        std::memset(Target, 0, Stride);
        // Each pair of pixels shares one U and one V, taken from their average colour; each pixel
        // keeps its own luma.
        for (int X = 0; X + 1 < Width; X += 2, Source += 6, Target += 4) {
          int B, G, R;
          AverageColour(Source, 2, B, G, R);
          const uint8_t Y0 = LumaOf(Source[0], Source[1], Source[2]);
          const uint8_t Y1 = LumaOf(Source[3], Source[4], Source[5]);
          const uint8_t U = BlueDifferenceOf(B, G, R), V = RedDifferenceOf(B, G, R);
          if (LumaFirst) {
            Target[0] = Y0, Target[1] = U, Target[2] = Y1, Target[3] = V;
          } else {
            Target[0] = U, Target[1] = Y0, Target[2] = V, Target[3] = Y1;
          }
        }
      }
      break;
    }
    case TVideoCode::Y41p: {
      // Each group of 8 pixels takes 12 bytes, with no padding, so Width 320 gives 480-byte rows.
      // Pixels past the last whole group are not written.
      const size_t Stride = size_t(Width) / 8 * 12;
      for (int Y = 0; Y < Height; ++Y) {
        // Y41P keeps its rows bottom-up, as the bitmaps it came from did.
        const uint8_t* Source = Bgr + SourceStride * Y;
        uint8_t* Target = Frame + Stride * (Height - 1 - Y);
        for (int X = 0; X + 7 < Width; X += 8, Source += 24, Target += 12) {
          int B, G, R;
          // U and V come from the averages of pixels 0..3 and 4..7, while all eight pixels keep
          // their own luma.
          AverageColour(Source, 4, B, G, R);
          const uint8_t U0 = BlueDifferenceOf(B, G, R), V0 = RedDifferenceOf(B, G, R);
          AverageColour(Source + 12, 4, B, G, R);
          const uint8_t U4 = BlueDifferenceOf(B, G, R), V4 = RedDifferenceOf(B, G, R);
          uint8_t Luma[8];
          for (int Index = 0; Index < 8; ++Index)
            Luma[Index] = LumaOf(Source[Index * 3], Source[Index * 3 + 1], Source[Index * 3 + 2]);
          const uint8_t Group[12] = {U0, Luma[0], V0,      Luma[1], U4,      Luma[2],
                                     V4, Luma[3], Luma[4], Luma[5], Luma[6], Luma[7]};
          std::memcpy(Target, Group, 12);
        }
      }
      break;
    }
    case TVideoCode::Grey: {
      // Rows stay top-down whatever the sign of biHeight, and are padded to the stride with zeros.
      const DWORD Stride = VideoRowStride(Width, 8);
      for (int Y = 0; Y < Height; ++Y) {
        const uint8_t* Source = Bgr + SourceStride * Y;
        uint8_t* Target = Frame + size_t(Stride) * Y;
        std::memset(Target, 0, Stride);
        for (int X = 0; X < Width; ++X)
          Target[X] = FullRangeLumaOf(Source[X * 3], Source[X * 3 + 1], Source[X * 3 + 2]);
      }
      break;
    }
    case TVideoCode::Mjpeg:
    case TVideoCode::Unknown:
      break;
  }
}

TSyntheticCamera::TSyntheticCamera(const TSyntheticCameraSettings& Settings) : FSettings(Settings) {
  // For anything but RGB the bit count comes from the code. If Adopt refuses the settings' format,
  // the camera falls back to 24-bit RGB at 320 by 240, still subject to the forced size.
  int BitCount = Settings.BitCount;
  if (VideoCodeOf(Settings.Compression) != TVideoCode::Rgb) BitCount = VideoBitCount(Settings.Compression);
  if (!Adopt(Settings.Compression, Settings.Width, Settings.Height, BitCount)) Adopt(BI_RGB, 320, 240, 24);
}

TSyntheticCamera::~TSyntheticCamera() {
  // Stop is set under the request lock, so the producer cannot miss it between its check and its
  // wait. The thread is joined before FView is freed, since Produce uses FView.
  if (FProducer.joinable()) {
    {
      std::lock_guard<std::mutex> Lock(FRequestLock);
      FRequest.Stop = true;
    }
    FRequestChanged.notify_all();
    FProducer.join();
  }
  av_frame_free(&FView);
}

bool TSyntheticCamera::Accepts(DWORD Compression, int BitCount) const {
  // RefuseAll is checked first, then the listed codes, then unknown codes. RGB is taken only at 24
  // or 32 bits; other known codes are taken at the bit count SetFormat passes.
  if (FSettings.RefuseAll) return false;
  if (std::find(FSettings.RefusedCodes.begin(), FSettings.RefusedCodes.end(), Compression) !=
      FSettings.RefusedCodes.end())
    return false;
  const TVideoCode Code = VideoCodeOf(Compression);
  if (Code == TVideoCode::Unknown) return false;
  if (Code == TVideoCode::Rgb) return BitCount == 24 || BitCount == 32;
  return true;
}

bool TSyntheticCamera::Adopt(DWORD Compression, LONG Width, LONG Height, int BitCount) {
  // A forced size wins over the request. Narrowing: YUY2 at width 321 becomes 320; Y41P at 100
  // becomes 96, and at 5 it becomes 8.
  if (FSettings.ForcedWidth > 0 && FSettings.ForcedHeight > 0) {
    Width = FSettings.ForcedWidth;
    Height = FSettings.ForcedHeight;
  }
  // The packed layouts need whole pixel groups: the camera narrows the picture to fit.
  const TVideoCode Code = VideoCodeOf(Compression);
  if (Code == TVideoCode::Yuy2 || Code == TVideoCode::Uyvy) Width = std::max<LONG>(2, Width / 2 * 2);
  if (Code == TVideoCode::Y41p) Width = std::max<LONG>(8, Width / 8 * 8);
  const BITMAPINFOHEADER Format = MakeVideoFormat(Compression, Width, Height, BitCount);
  // A zero image size from MakeVideoFormat counts as a refusal, which leaves the previous format
  // and caches untouched.
  if (Format.biSizeImage == 0) return false;
  FFormat = Format;
  // Clearing the still scene, its packed frame and the encoder makes the next Produce rebuild them
  // at the new format and size.
  FStill.clear();
  FStillFrame.clear();
  FEncoder.reset();
  return true;
}

// The adopted format can differ from Wanted (a forced size or a narrowed width); callers read it
// back through Format().
bool TSyntheticCamera::SetFormat(const BITMAPINFOHEADER& Wanted) {
  const TVideoCode Code = VideoCodeOf(Wanted.biCompression);
  // Non-RGB codes take their own bit count whatever Wanted says.
  const int BitCount = Code == TVideoCode::Rgb ? Wanted.biBitCount : VideoBitCount(Wanted.biCompression);
  if (!Accepts(Wanted.biCompression, BitCount)) return false;
  if (Wanted.biWidth <= 0 || Wanted.biHeight <= 0 || Wanted.biWidth > MaxVideoDimension ||
      Wanted.biHeight > MaxVideoDimension)
    return false;
  return Adopt(Wanted.biCompression, Wanted.biWidth, Wanted.biHeight, BitCount);
}

bool TSyntheticCamera::HasDialog(TCaptureDialog Dialog) const {
  switch (Dialog) {
    case TCaptureDialog::Format:
      return FSettings.FormatDialog;
    case TCaptureDialog::Source:
      return FSettings.SourceDialog;
    case TCaptureDialog::Display:
      return FSettings.DisplayDialog;
    case TCaptureDialog::Compression:
      // The compression dialog is offered whatever the settings say.
      return true;
  }
  return false;
}

bool TSyntheticCamera::Moving(int64_t Frame) const {
  // MotionFirst 10 with MotionCount 5 moves frames 10..14; with count 0, every frame from 10 on
  // moves.
  if (FSettings.MotionFirst < 0 || Frame < FSettings.MotionFirst) return false;
  return FSettings.MotionCount == 0 || Frame < FSettings.MotionFirst + FSettings.MotionCount;
}

TCaptureResult TSyntheticCamera::Capture(uint8_t* Buffer, size_t Size) {
  // FCaptureLock keeps a second caller from overwriting the single request while another is being
  // served. The producer thread starts on the first Capture, so a camera that is never captured
  // has no thread.
  std::lock_guard<std::mutex> One(FCaptureLock);
  if (!FProducer.joinable()) {
    FProducer = std::thread([this] { RunProducer(); });
    pthread_setname_np(FProducer.native_handle(), "korcam-camera");
  }
  std::unique_lock<std::mutex> Lock(FRequestLock);
  FRequest.Buffer = Buffer;
  FRequest.Size = Size;
  FRequest.Asked = true;
  // Asked wakes the producer; Capture then sleeps until the producer sets Done.
  FRequest.Done = false;
  // Each side tells the other once it has let the lock go: woken while it is held, the other
  // thread would only wait for it once more.
  Lock.unlock();
  FRequestChanged.notify_all();
  Lock.lock();
  FRequestChanged.wait(Lock, [this] { return FRequest.Done; });
  // Done is cleared again so that the next Capture starts from false.
  FRequest.Done = false;
  // exchange rethrows this request's exception on the caller's thread and leaves Failure null for
  // the next request.
  if (FRequest.Failure) std::rethrow_exception(std::exchange(FRequest.Failure, nullptr));
  return FRequest.Result;
}

void TSyntheticCamera::RunProducer() {
  // Holds FRequestLock except while Produce runs, so Capture can post a request and the destructor
  // can set Stop at any other time. Stop is checked before Asked, so a pending request is not
  // served once stopping has begun.
  std::unique_lock<std::mutex> Lock(FRequestLock);
  for (;;) {
    FRequestChanged.wait(Lock, [this] { return FRequest.Stop || FRequest.Asked; });
    if (FRequest.Stop) return;
    FRequest.Asked = false;
    // Buffer and Size are copied out before unlocking, so Produce works on this request's values.
    uint8_t* const Buffer = FRequest.Buffer;
    const size_t Size = FRequest.Size;
    Lock.unlock();
    TCaptureResult Result{};
    std::exception_ptr Failure;
    try {
      Result = Produce(Buffer, Size);
    } catch (...) {
      // A failure (memory for a frame) is the caller's: it is raised again on its thread.
      Failure = std::current_exception();
    }
    Lock.lock();
    FRequest.Result = Result;
    FRequest.Failure = Failure;
    FRequest.Done = true;
    Lock.unlock();
    FRequestChanged.notify_all();
    // Locked again before looping, because wait needs the lock held.
    Lock.lock();
  }
}

TCaptureResult TSyntheticCamera::Produce(uint8_t* Buffer, size_t Size) {
  // With GoneAtFrame 3, frames 0, 1 and 2 are delivered and then Gone is answered. FGoneSeen is
  // never cleared in this class, so Present stays false for this camera afterwards.
  if (GUnplugged || (FSettings.GoneAtFrame >= 0 && FFrameNumber >= FSettings.GoneAtFrame)) {
    FGoneSeen = true;
    FLastError = "No such device";
    return {TCaptureOutcome::Gone, 0};
  }
  // Failures do not advance FFrameNumber, so the next delivered frame keeps the number.
  if (!Buffer || Size < FFormat.biSizeImage) {
    FLastError = "Frame buffer too small";
    return {TCaptureOutcome::NoFrame, 0};
  }
  const int Width = FFormat.biWidth;
  const int Height = std::abs(FFormat.biHeight);
  const int64_t Number = FFrameNumber;
  const bool IsMoving = Moving(Number);
  int32_t Values[ControlCount];
  uint64_t Generation = 0;
  {
    std::lock_guard<std::mutex> Lock(FControlLock);
    std::copy(std::begin(FControlValues), std::end(FControlValues), Values);
    Generation = FControlGeneration;
  }
  // The still scene is rendered again only when it is empty (first use, or after Adopt) or when a
  // setting has changed since it was made.
  if (!IsMoving && (FStill.empty() || FStillGeneration != Generation)) {
    Render(0, false, Values, FStill);
    FStillGeneration = Generation;
  }
  // The cached frame is used only under the same settings and when it fits in Size; otherwise it
  // is packed again below.
  if (!IsMoving && !FStillFrame.empty() && FStillFrameGeneration == Generation &&
      FStillFrame.size() <= Size) {
    // A camera hands over its frame in one copy, whatever made it; packing or encoding the same
    // still picture again for every frame would count work against the program that a real
    // camera does not ask of it.
    std::memcpy(Buffer, FStillFrame.data(), FStillFrame.size());
    ++FFrameNumber;
    return {TCaptureOutcome::Frame, FStillFrame.size()};
  }
  // Each moving frame is rendered afresh for its number, reusing FScene's storage.
  if (IsMoving) Render(Number, true, Values, FScene);
  const uint8_t* Scene = IsMoving ? FScene.data() : FStill.data();

  size_t Used = FFormat.biSizeImage;
  if (VideoCodeOf(FFormat.biCompression) == TVideoCode::Mjpeg) {
    // Configured once per format, since Adopt resets it; if configuration fails, this frame
    // answers NoFrame and the next Produce tries again.
    if (!FEncoder) {
      FEncoder = std::make_unique<TMjpegEncoder>();
      if (!FEncoder->Configure(Width, Height, AVRational{1, 30}, 3)) {
        FEncoder.reset();
        FLastError = "JPEG encoder unavailable";
        return {TCaptureOutcome::NoFrame, 0};
      }
    }
    if (!FView && !(FView = av_frame_alloc())) return {TCaptureOutcome::NoFrame, 0};
    // FView only borrows the scene's rows as a BGR24 picture. Its pointer is set again every
    // frame, because FStill or FScene may have been reallocated.
    FView->format = AV_PIX_FMT_BGR24;
    FView->width = Width;
    FView->height = Height;
    FView->color_range = AVCOL_RANGE_JPEG;
    FView->data[0] = const_cast<uint8_t*>(Scene);
    FView->linesize[0] = Width * 3;
    const AVPacket* Packet = FEncoder->Encode(*FView, Number);
    // A packet larger than the buffer is refused, not truncated.
    if (!Packet || size_t(Packet->size) > Size) {
      FLastError = "JPEG encoding failed";
      return {TCaptureOutcome::NoFrame, 0};
    }
    std::memcpy(Buffer, Packet->data, size_t(Packet->size));
    Used = size_t(Packet->size);
  } else {
    PackSyntheticFrame(Scene, FFormat, Buffer);
  }
  // A still frame is cached as delivered: the whole image for packed formats, the packet's length
  // for MJPG.
  if (!IsMoving) {
    FStillFrame.assign(Buffer, Buffer + Used);
    FStillFrameGeneration = Generation;
  }
  ++FFrameNumber;
  return {TCaptureOutcome::Frame, Used};
}

// ---- the settings and the format dialog's formats ---------------------------------------------

void TSyntheticCamera::Render(int64_t Number, bool IsMoving, const int32_t (&Values)[5],
                              std::vector<uint8_t>& Bgr) const {
  // The order is the scene, then the ramp pattern, then the mirror, then a per-pixel tone pass.
  const int Width = FFormat.biWidth;
  const int Height = std::abs(FFormat.biHeight);
  RenderSyntheticScene(Number, IsMoving, Width, Height, Bgr);
  const int32_t Brightness = Values[SyntheticBrightness - 1];
  const int32_t Contrast = Values[SyntheticContrast - 1];
  const int32_t Saturation = Values[SyntheticSaturation - 1];
  const bool Mirror = Values[SyntheticMirror - 1] != 0;
  const bool Ramp = Values[SyntheticPattern - 1] == 1;
  // The grey-ramp setting replaces the whole still frame; moving frames keep the texture.
  if (Ramp && !IsMoving) {
    for (int Y = 0; Y < Height; ++Y)
      for (int X = 0; X < Width; ++X) {
        uint8_t* Pixel = Bgr.data() + (size_t(Y) * Width + X) * 3;
        Pixel[0] = Pixel[1] = Pixel[2] = Width > 1 ? uint8_t(int64_t(X) * 255 / (Width - 1)) : 128;
      }
  }
  if (Mirror) {
    for (int Y = 0; Y < Height; ++Y) {
      uint8_t* Row = Bgr.data() + size_t(Y) * Width * 3;
      // Pixels are swapped from both ends inward; the middle pixel of an odd width stays where it
      // is.
      for (int Left = 0, Right = Width - 1; Left < Right; ++Left, --Right)
        std::swap_ranges(Row + Left * 3, Row + Left * 3 + 3, Row + Right * 3);
    }
  }
  // At the default values the tone pass would change nothing, so it is skipped.
  if (Brightness == 0 && Contrast == 100 && Saturation == 100) return;
  for (size_t Index = 0; Index + 2 < Bgr.size(); Index += 3) {
    uint8_t* Pixel = Bgr.data() + Index;
    // Grey is full-range luma in B, G, R order. Saturation scales each channel's distance from it,
    // contrast scales the distance from 128, brightness is added, and the result is clamped. For
    // example, pure blue (255, 0, 0) has Grey 29, and saturation 0 makes all three channels 29; a
    // channel of 200 at contrast 200 gives 128 + 144 = 272, clamped to 255.
    const int Grey = (29 * Pixel[0] + 150 * Pixel[1] + 77 * Pixel[2] + 128) >> 8;
    for (int Channel = 0; Channel < 3; ++Channel) {
      int Value = Grey + (Pixel[Channel] - Grey) * Saturation / 100;
      Value = 128 + (Value - 128) * Contrast / 100 + Brightness;
      Pixel[Channel] = ClampByte(Value);
    }
  }
}

// Reads the present values under FControlLock; a camera that is not present lists nothing.
std::vector<TCaptureControl> TSyntheticCamera::Controls() {
  std::vector<TCaptureControl> Controls;
  if (!Present()) return Controls;
  std::lock_guard<std::mutex> Lock(FControlLock);
  for (uint32_t Id = 1; Id <= ControlCount; ++Id) {
    const TControlInfo& Info = ControlTable[Id - 1];
    TCaptureControl Control;
    Control.Id = Id;
    Control.Name = Info.Name;
    Control.Kind = Info.Kind;
    Control.Minimum = Info.Minimum;
    Control.Maximum = Info.Maximum;
    Control.Default = Info.Default;
    Control.Value = FControlValues[Id - 1];
    // Only the pattern setting, a menu, has entries.
    if (Id == SyntheticPattern) Control.Entries = {{0, "Colour Bars"}, {1, "Grey Ramp"}};
    Controls.push_back(std::move(Control));
  }
  return Controls;
}

TControlResult TSyntheticCamera::SetControl(uint32_t Id, int32_t Value) {
  // The checks run in order: presence, a known id that has not vanished, refusal, then range.
  // Refusals report the value held, so Brightness 150 answers "Out of range" with the current
  // brightness.
  if (!Present()) return {TControlAnswer::Gone, Value, "No such device"};
  if (Id < 1 || Id > ControlCount || Listed(FSettings.VanishingControls, Id))
    return {TControlAnswer::Vanished, Value, "No such setting"};
  std::lock_guard<std::mutex> Lock(FControlLock);
  int32_t& Held = FControlValues[Id - 1];
  if (Listed(FSettings.RefusedControls, Id)) return {TControlAnswer::Refused, Held, "Permission denied"};
  const TControlInfo& Info = ControlTable[Id - 1];
  if (Value < Info.Minimum || Value > Info.Maximum) return {TControlAnswer::Refused, Held, "Out of range"};
  // The generation moves only on a real change, so setting the same value again keeps the cached
  // still frame.
  if (Held != Value) {
    Held = Value;
    ++FControlGeneration;
  }
  return {TControlAnswer::Taken, Held, {}};
}

std::vector<TCaptureFormatChoice> TSyntheticCamera::FormatChoices() {
  std::vector<TCaptureFormatChoice> Choices;
  // Ids are 1-based positions in FormatTable, the same ones SetFormatChoice takes back.
  for (uint32_t Id = 1; Id <= uint32_t(std::size(FormatTable)); ++Id) {
    TCaptureFormatChoice Choice;
    Choice.Id = Id;
    Choice.Name = FormatTable[Id - 1].Name;
    Choice.Sizes.assign(std::begin(FormatSizes), std::end(FormatSizes));
    Choices.push_back(std::move(Choice));
  }
  return Choices;
}

uint32_t TSyntheticCamera::CurrentFormatChoice() const {
  // Returns the first entry with the same video code (and, for RGB, the same bit count), or 0 when
  // none matches.
  for (uint32_t Id = 1; Id <= uint32_t(std::size(FormatTable)); ++Id) {
    const TFormatInfo& Info = FormatTable[Id - 1];
    if (VideoCodeOf(Info.Compression) != VideoCodeOf(FFormat.biCompression)) continue;
    if (VideoCodeOf(Info.Compression) == TVideoCode::Rgb && Info.BitCount != FFormat.biBitCount) continue;
    return Id;
  }
  return 0;
}

bool TSyntheticCamera::SetFormatChoice(uint32_t Id, int32_t Width, int32_t Height) {
  // Goes through SetFormat, so refusals, the forced size and width narrowing all apply; an id
  // outside the table gives false.
  if (Id < 1 || Id > uint32_t(std::size(FormatTable))) return false;
  const TFormatInfo& Info = FormatTable[Id - 1];
  BITMAPINFOHEADER Wanted{};
  Wanted.biCompression = Info.Compression;
  Wanted.biBitCount = WORD(Info.BitCount);
  Wanted.biWidth = Width;
  Wanted.biHeight = Height;
  return SetFormat(Wanted);
}

bool TSyntheticCamera::Present() {
  // False while every camera is unplugged, and for good once this camera has seen itself gone.
  return !GUnplugged && !FGoneSeen;
}
