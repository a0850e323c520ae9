/*
 * Implements the fake camera's frame delivery, the device the V4L2 driver talks to, the system
 * that opens named nodes, and the builders of test frames. A test adds cameras to TFakeV4L2System,
 * and Open hands out a TFakeDevice that shares the same TFakeCamera. Scripted errors, unplugging
 * and frames the test sets take effect on the device's next call, and the test can read the
 * device's effects (buffers, queues, counters) on the camera. A buffer moves from Queued
 * (VIDIOC_QBUF) to Filled (Deliver) and leaves through VIDIOC_DQBUF. Map finds a buffer by the
 * offset VIDIOC_QUERYBUF gave it.
 */
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/capture/syntheticcamera.h"
#include "tests/platform/capture/fakev4l2.h"

namespace CaptureTest {

// Copies at most the buffer's size and records only what was copied, so longer input is cut. For
// example, 200000 bytes into a 153600-byte buffer record 153600 as bytes used.
bool TFakeCamera::Deliver(const std::vector<uint8_t>& Bytes) {
  if (Queued.empty()) return false;
  const uint32_t Index = Queued.front();
  Queued.pop_front();
  std::vector<uint8_t>& Buffer = Buffers[Index];
  const size_t Used = std::min(Bytes.size(), Buffer.size());
  std::memcpy(Buffer.data(), Bytes.data(), Used);
  Filled.emplace_back(Index, uint32_t(Used));
  return true;
}

namespace {

class TFakeDevice : public TV4L2Device {
 public:
  explicit TFakeDevice(std::shared_ptr<TFakeCamera> Camera) : FCamera(std::move(Camera)) {}

  // Errors come back as positive errno values, not -1. Unplugged is checked before the switch, so
  // every request, known or not, answers ENODEV.
  int Ioctl(unsigned long Request, void* Argument) override {
    TFakeCamera& Camera = *FCamera;
    if (Camera.Unplugged) return ENODEV;
    switch (Request) {
      case VIDIOC_QUERYCAP: {
        auto* Capability = static_cast<v4l2_capability*>(Argument);
        *Capability = {};
        std::strncpy(reinterpret_cast<char*>(Capability->card), Camera.Card.c_str(),
                     sizeof Capability->card - 1);
        std::strncpy(reinterpret_cast<char*>(Capability->driver), Camera.Driver.c_str(),
                     sizeof Capability->driver - 1);
        Capability->version = Camera.Version;
        // V4L2_CAP_DEVICE_CAPS tells the reader that device_caps is filled in.
        Capability->capabilities = Camera.DeviceCaps | V4L2_CAP_DEVICE_CAPS;
        Capability->device_caps = Camera.DeviceCaps;
        return 0;
      }
      case VIDIOC_ENUM_FMT: {
        auto* Description = static_cast<v4l2_fmtdesc*>(Argument);
        if (Description->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || Description->index >= Camera.Formats.size())
          return EINVAL;
        Description->pixelformat = Camera.Formats[Description->index];
        return 0;
      }
      // The scripted error comes before the busy check. The chosen values are then written back by
      // falling through to VIDIOC_G_FMT. The nearest size is measured as width distance plus
      // height distance, and a tie keeps the earlier size. For example, 300x200 against the
      // default sizes scores 220, 60 and 620, so it picks 320x240.
      case VIDIOC_S_FMT: {
        if (Camera.SetFormatError) return Camera.SetFormatError;
        if (Camera.Streaming) return EBUSY;
        auto* Format = static_cast<v4l2_format*>(Argument);
        v4l2_pix_format& Pixels = Format->fmt.pix;
        // Like a real driver: an unknown format becomes the first one, the size the nearest.
        bool Known = false;
        for (uint32_t Offered : Camera.Formats) Known |= Offered == Pixels.pixelformat;
        Camera.PixelFormat = Known ? Pixels.pixelformat : Camera.Formats[0];
        // A value of -1 means no size has been scored yet. With an empty Sizes, the current width
        // and height stay as they are.
        long Best = -1;
        for (const auto& [Width, Height] : Camera.Sizes) {
          const long Distance =
              std::labs(long(Width) - long(Pixels.width)) + std::labs(long(Height) - long(Pixels.height));
          if (Best < 0 || Distance < Best) {
            Best = Distance;
            Camera.Width = Width;
            Camera.Height = Height;
          }
        }
        [[fallthrough]];
      }
      case VIDIOC_G_FMT: {
        auto* Format = static_cast<v4l2_format*>(Argument);
        if (Format->type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return EINVAL;
        v4l2_pix_format& Pixels = Format->fmt.pix;
        Pixels.width = Camera.Width;
        Pixels.height = Camera.Height;
        Pixels.pixelformat = Camera.PixelFormat;
        Pixels.field = V4L2_FIELD_NONE;
        Pixels.bytesperline = Camera.BytesPerLine();
        Pixels.sizeimage = Camera.SizeImage();
        return 0;
      }
      // A count of zero frees the buffers and both queues, even while streaming. Otherwise at most
      // 4 buffers of SizeImage bytes each are made, and asking again without freeing first answers
      // EBUSY.
      case VIDIOC_REQBUFS: {
        auto* Request = static_cast<v4l2_requestbuffers*>(Argument);
        if (Request->count == 0) {
          Camera.Buffers.clear();
          Camera.Queued.clear();
          Camera.Filled.clear();
          return 0;
        }
        if (Camera.Streaming || !Camera.Buffers.empty()) return EBUSY;
        Request->count = std::min(Request->count, 4u);
        Camera.Buffers.assign(Request->count, std::vector<uint8_t>(Camera.SizeImage()));
        return 0;
      }
      case VIDIOC_QUERYBUF:
      case VIDIOC_QBUF: {
        auto* Buffer = static_cast<v4l2_buffer*>(Argument);
        if (Buffer->index >= Camera.Buffers.size()) return EINVAL;
        Buffer->length = uint32_t(Camera.Buffers[Buffer->index].size());
        // Map decodes this offset to get the index back. QUERYBUF and QBUF both report length and
        // offset, but only QBUF queues, and queueing the same index twice lists it twice.
        Buffer->m.offset = Buffer->index << 16;
        if (Request == VIDIOC_QBUF) Camera.Queued.push_back(Buffer->index);
        return 0;
      }
      case VIDIOC_DQBUF: {
        if (Camera.DequeueError) return Camera.DequeueError;
        // EAGAIN when nothing is filled, as a non-blocking dequeue would answer.
        if (Camera.Filled.empty()) return EAGAIN;
        auto* Buffer = static_cast<v4l2_buffer*>(Argument);
        Buffer->index = Camera.Filled.front().first;
        Buffer->bytesused = Camera.Filled.front().second;
        Buffer->flags = 0;
        Camera.Filled.pop_front();
        return 0;
      }
      case VIDIOC_STREAMON:
        if (Camera.StreamOnError) return Camera.StreamOnError;
        Camera.Streaming = true;
        return 0;
      // Drops the queued and filled entries but keeps Buffers, so the same buffers can be queued
      // again.
      case VIDIOC_STREAMOFF:
        Camera.Streaming = false;
        Camera.Queued.clear();
        Camera.Filled.clear();
        return 0;
      case VIDIOC_QUERYCTRL: {
        auto* Query = static_cast<v4l2_queryctrl*>(Argument);
        // With the NEXT flag, the search looks for the smallest id above the given one. For
        // example, among controls 5, 9 and 7, asking for 5 with the flag gives 7. Without the flag
        // the id must match exactly. Vanished controls are still found here.
        const bool Next = (Query->id & V4L2_CTRL_FLAG_NEXT_CTRL) != 0;
        const uint32_t Id = Query->id & ~V4L2_CTRL_FLAG_NEXT_CTRL;
        const TFakeControl* Found = nullptr;
        for (const TFakeControl& Control : Camera.Controls)
          if (Next ? Control.Id > Id && (!Found || Control.Id < Found->Id) : Control.Id == Id)
            Found = &Control;
        if (!Found) return EINVAL;
        *Query = {};
        Query->id = Found->Id;
        Query->type = Found->Type;
        // Cut to leave the zero byte at the end, as the kernel does.
        std::strncpy(reinterpret_cast<char*>(Query->name), Found->Name.c_str(), sizeof Query->name - 1);
        Query->minimum = Found->Minimum;
        Query->maximum = Found->Maximum;
        Query->step = Found->Step;
        Query->default_value = Found->Default;
        Query->flags = Found->Flags;
        return 0;
      }
      case VIDIOC_QUERYMENU: {
        auto* Entry = static_cast<v4l2_querymenu*>(Argument);
        for (const TFakeControl& Control : Camera.Controls) {
          if (Control.Id != Entry->id) continue;
          for (const auto& [Index, Name] : Control.Menu) {
            if (Index != Entry->index) continue;
            // For an integer menu, the entry's text is read as a number and given as its value
            // instead of a name.
            if (Control.Type == V4L2_CTRL_TYPE_INTEGER_MENU)
              Entry->value = std::atoll(Name.c_str());
            else
              std::strncpy(reinterpret_cast<char*>(Entry->name), Name.c_str(), sizeof Entry->name);
            return 0;
          }
        }
        return EINVAL;
      }
      case VIDIOC_G_CTRL:
      case VIDIOC_S_CTRL: {
        auto* Control = static_cast<v4l2_control*>(Argument);
        for (TFakeControl& Fake : Camera.Controls) {
          if (Fake.Id != Control->id || Fake.Vanished) continue;
          if (Request == VIDIOC_G_CTRL) {
            Control->value = Fake.Value;
            return 0;
          }
          // Checks run in order: the scripted error, then range (ERANGE), then rounding to the
          // nearest step from Minimum. For example, with minimum 0 and step 10, a value of 14
          // becomes 10 and 15 becomes 20.
          if (Fake.SetError) return Fake.SetError;
          if (Control->value < Fake.Minimum || Control->value > Fake.Maximum) return ERANGE;
          // Like a real driver: the value goes to the nearest step.
          const int32_t Step = Fake.Step > 0 ? Fake.Step : 1;
          Fake.Value = Fake.Minimum + (Control->value - Fake.Minimum + Step / 2) / Step * Step;
          return 0;
        }
        return EINVAL;
      }
      case VIDIOC_ENUM_FRAMESIZES: {
        auto* Size = static_cast<v4l2_frmsizeenum*>(Argument);
        bool Known = false;
        for (uint32_t Offered : Camera.Formats) Known |= Offered == Size->pixel_format;
        if (!Known) return EINVAL;
        // A stepwise range is a single entry, so only index 0 answers.
        if (Camera.StepwiseSizes) {
          if (Size->index != 0) return EINVAL;
          Size->type = V4L2_FRMSIZE_TYPE_STEPWISE;
          Size->stepwise = Camera.Stepwise;
          return 0;
        }
        if (Size->index >= Camera.Sizes.size()) return EINVAL;
        Size->type = V4L2_FRMSIZE_TYPE_DISCRETE;
        Size->discrete.width = Camera.Sizes[Size->index].first;
        Size->discrete.height = Camera.Sizes[Size->index].second;
        return 0;
      }
      default:
        return ENOTTY;
    }
  }

  // Returns the buffer's own storage, so bytes that Deliver later copies in show up in the
  // driver's mapping. A length larger than the buffer is refused.
  void* Map(size_t Length, int64_t Offset) override {
    const size_t Index = size_t(Offset >> 16);
    if (FCamera->Unplugged || Index >= FCamera->Buffers.size() || Length > FCamera->Buffers[Index].size())
      return nullptr;
    ++FCamera->Maps;
    return FCamera->Buffers[Index].data();
  }

  void Unmap(void*, size_t) override { ++FCamera->Unmaps; }

  // OnWait runs before the unplug check, so it can deliver a frame or unplug the camera for this
  // same call. Unplugging gives a negative -ENODEV here, unlike Ioctl. Scripted results come next,
  // and then 1 if any buffer is filled, else 0.
  int WaitForFrame(int Timeout) override {
    TFakeCamera& Camera = *FCamera;
    ++Camera.Waits;
    if (Camera.OnWait) Camera.OnWait(Timeout);
    if (Camera.Unplugged) return -ENODEV;
    if (!Camera.WaitScript.empty()) {
      const int Result = Camera.WaitScript.front();
      Camera.WaitScript.pop_front();
      return Result;
    }
    return Camera.Filled.empty() ? 0 : 1;
  }

  // Only counted, so a test can check the driver woke its waiter.
  void Wake() override { ++FCamera->Wakes; }

 private:
  std::shared_ptr<TFakeCamera> FCamera;
};

}  // namespace

std::vector<std::string> TFakeV4L2System::Nodes() {
  std::vector<std::string> Paths;
  for (const auto& [Path, Camera] : FNodes) Paths.push_back(Path);
  return Paths;
}

// The first node with the path is used. Unplugged outranks OpenError, and an unknown path answers
// ENOENT.
std::unique_ptr<TV4L2Device> TFakeV4L2System::Open(const std::string& Path, int& Error) {
  for (const auto& [NodePath, Camera] : FNodes) {
    if (NodePath != Path) continue;
    if (Camera->Unplugged || Camera->OpenError) {
      Error = Camera->Unplugged ? ENODEV : Camera->OpenError;
      return nullptr;
    }
    Error = 0;
    return std::make_unique<TFakeDevice>(Camera);
  }
  Error = ENOENT;
  return nullptr;
}

// Renders the scene as unpadded YUY2, then copies it row by row into the camera's padded layout.
// For example, at width 320 with LinePadding 16, each 640-byte row starts 656 bytes apart. The
// padding keeps 0xAB, so a reader that shows padding bytes produces wrong pixels.
std::vector<uint8_t> YuyvStillFrame(const TFakeCamera& Camera) {
  const BITMAPINFOHEADER Format = MakeVideoFormat(FOURCC_YUY2, LONG(Camera.Width), LONG(Camera.Height));
  std::vector<uint8_t> Bgr;
  RenderSyntheticScene(0, false, int(Camera.Width), int(Camera.Height), Bgr);
  std::vector<uint8_t> Packed(Format.biSizeImage);
  PackSyntheticFrame(Bgr.data(), Format, Packed.data());
  std::vector<uint8_t> Frame(Camera.SizeImage(), 0xAB);  // padding bytes must not show
  for (uint32_t Row = 0; Row < Camera.Height; ++Row)
    std::memcpy(Frame.data() + size_t(Row) * Camera.BytesPerLine(),
                Packed.data() + size_t(Row) * Camera.Width * 2, Camera.Width * 2);
  return Frame;
}

// Sets MotionFirst to 0 when Moving. The buffer is sized by the synthetic format's biSizeImage,
// then cut to the bytes the capture used.
std::vector<uint8_t> JpegFrame(const TFakeCamera& Camera, bool Moving) {
  TSyntheticCameraSettings Settings;
  Settings.Compression = FOURCC_MJPG;
  Settings.Width = LONG(Camera.Width);
  Settings.Height = LONG(Camera.Height);
  if (Moving) Settings.MotionFirst = 0;
  TSyntheticCamera Synthetic(Settings);
  std::vector<uint8_t> Frame(Synthetic.Format().biSizeImage);
  const TCaptureResult Result = Synthetic.Capture(Frame.data(), Frame.size());
  Frame.resize(Result.BytesUsed);
  return Frame;
}

}  // namespace CaptureTest
