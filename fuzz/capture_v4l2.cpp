// Arbitrary bytes as what a V4L2 camera's driver reports: its capabilities and names, the pixel
// formats it offers, the format and size it settles on (line lengths and image sizes included),
// the buffers it hands out and the frames it fills them with, the controls, menus and frame sizes
// its dialogs show. A driver is outside the program
// and may report anything; the camera driver connects, negotiates and captures, or fails, and
// nothing crashes, hangs, leaks or writes outside the frame it was given.
//
// Each ioctl takes its answer from the bytes in turn: one byte that may make it fail, then the
// fields it fills. Once the bytes run out every call fails, so every loop of the driver ends.
#include <linux/videodev2.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/capture/v4l2camera.h"
#include "platform/capture/videoformat.h"
#include "platform/rtl/assertion.h"

namespace {

class TAnswers {
 public:
  TAnswers(const uint8_t* Data, size_t Size) : FData(Data), FSize(Size) {}
  bool Empty() const { return FAt >= FSize; }
  uint8_t Byte() { return FAt < FSize ? FData[FAt++] : 0; }
  uint32_t Word() {
    uint32_t Value = 0;
    for (int Index = 0; Index < 4; ++Index) Value = Value << 8 | Byte();
    return Value;
  }
  // Mostly the values cameras give, sometimes anything at all.
  uint32_t Dimension() {
    static const uint32_t Usual[] = {0, 1, 2, 160, 320, 640, 1280, 1920, 8192, 8193, 0xFFFFFFFFu};
    const uint8_t Pick = Byte();
    return Pick < 200 ? Usual[Pick % std::size(Usual)] : Word();
  }
  uint32_t PixelFormat() {
    static const uint32_t Usual[] = {V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_MJPEG, V4L2_PIX_FMT_JPEG,
                                     V4L2_PIX_FMT_RGB24, V4L2_PIX_FMT_NV12};
    const uint8_t Pick = Byte();
    return Pick < 250 ? Usual[Pick % std::size(Usual)] : Word();
  }
  void Fill(void* Target, size_t Size) {
    auto* Bytes = static_cast<uint8_t*>(Target);
    for (size_t Index = 0; Index < Size; ++Index) Bytes[Index] = Byte();
  }
  // The rest of the bytes, again and again, as a frame's content.
  void FillFrame(uint8_t* Target, size_t Size) {
    if (FSize == 0) return std::memset(Target, 0, Size), void();
    for (size_t Index = 0; Index < Size; ++Index) Target[Index] = FData[(FAt + Index) % FSize];
  }

 private:
  const uint8_t* FData;
  size_t FSize;
  size_t FAt = 0;
};

// The most a mapping of the fake driver may be: a YUYV frame of 1280 x 720. Bigger buffers cost
// the fuzzer time and reach no other code.
constexpr size_t MaxMapping = size_t(1280) * 720 * 2;

class TFuzzDevice : public TV4L2Device {
 public:
  explicit TFuzzDevice(TAnswers& Answers) : FAnswers(Answers) {}
  ~TFuzzDevice() override { KORCAM_ASSERT(FMappings.empty()); }

  int Ioctl(unsigned long Request, void* Argument) override {
    if (FAnswers.Empty()) return EINVAL;
    const uint8_t Fate = FAnswers.Byte();
    if ((Fate & 15) == 15) {
      static const int Errors[] = {EINVAL, EIO, ENODEV, EBUSY, ENOMEM, ENXIO};
      return Errors[(Fate >> 4) % std::size(Errors)];
    }
    switch (Request) {
      case VIDIOC_QUERYCAP: {
        auto* Capability = static_cast<v4l2_capability*>(Argument);
        FAnswers.Fill(Capability->driver, sizeof Capability->driver);
        FAnswers.Fill(Capability->card, sizeof Capability->card);
        Capability->version = FAnswers.Word();
        Capability->capabilities =
            FAnswers.Word() | ((Fate & 16) ? V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING : 0);
        Capability->device_caps =
            FAnswers.Word() | ((Fate & 32) ? V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING : 0);
        return 0;
      }
      case VIDIOC_ENUM_FMT: {
        auto* Description = static_cast<v4l2_fmtdesc*>(Argument);
        if (Description->index >= uint32_t(Fate >> 4)) return EINVAL;
        Description->pixelformat = FAnswers.PixelFormat();
        return 0;
      }
      case VIDIOC_G_FMT:
      case VIDIOC_S_FMT: {
        v4l2_pix_format& Pixels = static_cast<v4l2_format*>(Argument)->fmt.pix;
        // A driver that takes the request as it is, or one that answers with sizes of its own.
        if (Request == VIDIOC_G_FMT || (Fate & 16)) {
          Pixels.width = FAnswers.Dimension();
          Pixels.height = FAnswers.Dimension();
        }
        if (Request == VIDIOC_G_FMT || (Fate & 32)) Pixels.pixelformat = FAnswers.PixelFormat();
        Pixels.bytesperline = (Fate & 64) ? FAnswers.Word() : Pixels.width * 2;
        Pixels.sizeimage = FAnswers.Word();
        return 0;
      }
      case VIDIOC_REQBUFS: {
        auto* Buffers = static_cast<v4l2_requestbuffers*>(Argument);
        if (Buffers->count == 0) return 0;
        Buffers->count = (Fate & 16) ? FAnswers.Word() : FAnswers.Byte() % 8;
        FCount = Buffers->count;
        return 0;
      }
      case VIDIOC_QUERYBUF: {
        auto* Buffer = static_cast<v4l2_buffer*>(Argument);
        Buffer->length = (Fate & 16) ? FAnswers.Word() : FAnswers.Word() % (MaxMapping + 1);
        Buffer->m.offset = FAnswers.Word();
        return 0;
      }
      case VIDIOC_DQBUF: {
        auto* Buffer = static_cast<v4l2_buffer*>(Argument);
        Buffer->index = (Fate & 16) ? FAnswers.Word() : FAnswers.Byte() % (FCount + 1);
        Buffer->bytesused = FAnswers.Word();
        Buffer->flags = (Fate & 32) ? V4L2_BUF_FLAG_ERROR : 0;
        return 0;
      }
      case VIDIOC_QBUF:
      case VIDIOC_STREAMON:
      case VIDIOC_STREAMOFF:
        return 0;
      case VIDIOC_QUERYCTRL: {
        auto* Query = static_cast<v4l2_queryctrl*>(Argument);
        // Mostly the next id up, sometimes one that goes back or stays.
        Query->id = (Fate & 16) ? FAnswers.Word() : (Query->id & 0x0FFFFFFF) + 1 + FAnswers.Byte();
        Query->type = (Fate & 32) ? FAnswers.Word() : 1 + FAnswers.Byte() % 9;
        FAnswers.Fill(Query->name, sizeof Query->name);
        Query->minimum = int32_t(FAnswers.Word());
        Query->maximum = (Fate & 64) ? int32_t(FAnswers.Word()) : Query->minimum + FAnswers.Byte();
        Query->step = int32_t(FAnswers.Word());
        Query->default_value = int32_t(FAnswers.Word());
        Query->flags = FAnswers.Word();
        return 0;
      }
      case VIDIOC_QUERYMENU: {
        auto* Entry = static_cast<v4l2_querymenu*>(Argument);
        FAnswers.Fill(Entry->name, sizeof Entry->name);
        return 0;
      }
      case VIDIOC_G_CTRL:
      case VIDIOC_S_CTRL:
        static_cast<v4l2_control*>(Argument)->value = int32_t(FAnswers.Word());
        return 0;
      case VIDIOC_ENUM_FRAMESIZES: {
        auto* Size = static_cast<v4l2_frmsizeenum*>(Argument);
        Size->type = (Fate & 16) ? FAnswers.Word() : 1 + FAnswers.Byte() % 3;
        if (Size->type == V4L2_FRMSIZE_TYPE_DISCRETE) {
          Size->discrete.width = FAnswers.Dimension();
          Size->discrete.height = FAnswers.Dimension();
        } else {
          FAnswers.Fill(&Size->stepwise, sizeof Size->stepwise);
        }
        return 0;
      }
      default:
        return EINVAL;
    }
  }

  void* Map(size_t Length, int64_t) override {
    if (Length == 0 || Length > MaxMapping || FAnswers.Empty()) return nullptr;
    auto Memory = std::make_unique<std::vector<uint8_t>>(Length);
    FAnswers.FillFrame(Memory->data(), Length);
    void* Address = Memory->data();
    FMappings[Address] = std::move(Memory);
    return Address;
  }

  void Unmap(void* Address, size_t Length) override {
    const auto Found = FMappings.find(Address);
    KORCAM_ASSERT(Found != FMappings.end() && Found->second->size() == Length);
    FMappings.erase(Found);
  }

  int WaitForFrame(int) override {
    if (FAnswers.Empty()) return 0;
    const uint8_t Fate = FAnswers.Byte();
    if ((Fate & 7) == 7) return -((Fate & 8) ? ENODEV : EIO);
    return (Fate & 3) != 0 ? 1 : 0;
  }
  void Wake() override {}

 private:
  TAnswers& FAnswers;
  uint32_t FCount = 0;
  std::map<void*, std::unique_ptr<std::vector<uint8_t>>> FMappings;
};

class TFuzzSystem : public TV4L2System {
 public:
  explicit TFuzzSystem(TAnswers& Answers) : FAnswers(Answers) {}
  std::vector<std::string> Nodes() override { return {"/dev/video0"}; }
  std::unique_ptr<TV4L2Device> Open(const std::string&, int& Error) override {
    Error = 0;
    return std::make_unique<TFuzzDevice>(FAnswers);
  }

 private:
  TAnswers& FAnswers;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TAnswers Answers(Data, Size);
  TFuzzSystem System(Answers);
  for (const TV4L2CameraInfo& Info : FindV4L2Cameras(System)) (void)V4L2VersionText(Info);
  std::string Error;
  std::unique_ptr<TV4L2Camera> Camera = TV4L2Camera::Connect(System, "/dev/video0", Error);
  if (!Camera) return 0;
  for (int Attempt = 0; Attempt < 4 && !Answers.Empty(); ++Attempt) {
    if (Attempt == 2) Camera->SetFormat(MakeVideoFormat(BI_RGB, 320, 240, 24));
    const BITMAPINFOHEADER& Format = Camera->Format();
    KORCAM_ASSERT(Format.biWidth > 0 && Format.biHeight > 0 && Format.biWidth <= MaxVideoDimension &&
                  Format.biHeight <= MaxVideoDimension && Format.biBitCount == 24);
    // Pictures beyond a 4 MB frame take the fuzzer's time and show nothing new.
    if (Format.biSizeImage > (4u << 20)) break;
    // Exactly the frame's size: a write past it is a sanitiser report.
    std::vector<uint8_t> Frame(Format.biSizeImage);
    const TCaptureResult Result = Camera->Capture(Frame.data(), Frame.size());
    if (Result.Outcome == TCaptureOutcome::Frame) KORCAM_ASSERT(Result.BytesUsed == Format.biSizeImage);
    if (Result.Outcome == TCaptureOutcome::Gone) break;
  }
  // What the dialogs ask.
  const std::vector<TCaptureControl> Controls = Camera->Controls();
  for (const TCaptureControl& Control : Controls) {
    KORCAM_ASSERT(Control.Minimum <= Control.Maximum && Control.Step > 0 && !Control.Name.empty());
    KORCAM_ASSERT(Control.Entries.size() <= size_t(TV4L2Camera::MaxListed));
    if (Control.Kind == TCaptureControlKind::Menu) KORCAM_ASSERT(!Control.Entries.empty());
  }
  for (size_t Index = 0; Index < Controls.size() && Index < 4 && !Answers.Empty(); ++Index)
    (void)Camera->SetControl(Controls[Index].Id, Controls[Index].Maximum);
  for (const TCaptureFormatChoice& Choice : Camera->FormatChoices()) {
    KORCAM_ASSERT(Choice.Sizes.size() <= size_t(TV4L2Camera::MaxListed) + 16);
    for (const auto& [Width, Height] : Choice.Sizes)
      KORCAM_ASSERT(Width > 0 && Height > 0 && Width <= MaxVideoDimension && Height <= MaxVideoDimension);
    if (!Choice.Sizes.empty() && !Answers.Empty())
      (void)Camera->SetFormatChoice(Choice.Id, Choice.Sizes.front().first, Choice.Sizes.front().second);
  }
  (void)Camera->Present();
  return 0;
}
