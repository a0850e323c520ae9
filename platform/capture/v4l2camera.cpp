/*
 * Finds the V4L2 nodes this driver can use and runs one of them as a capture driver. Connect opens
 * a node, checks that it streams video capture and offers a convertible format, then keeps the
 * format the camera is already in or negotiates 640 x 480. Capture starts the memory-mapped stream
 * on first use, waits a bounded time, takes the newest filled buffer, turns it into 24-bit rows
 * (YUYV through an AVFrame view, JPEG through FDecoder) and queues the buffer again. FGone is set
 * by whichever call meets ENODEV or ENXIO, and most methods return early once it is set.
 * FChosenFormat, set from the format dialog, steers every later Negotiate.
 */
#include "platform/capture/v4l2camera.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/capture/ffmpeg.h"
#include "platform/capture/trace.h"

namespace {

// The formats this driver converts, best first: YUYV is exact and cheap to convert; JPEG is
// what a camera sends when the bus is too slow for raw frames.
constexpr uint32_t PreferredFormats[] = {V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_MJPEG, V4L2_PIX_FMT_JPEG};

// A linear search over the three entries of PreferredFormats.
bool IsConvertible(uint32_t PixelFormat) {
  for (uint32_t Format : PreferredFormats)
    if (Format == PixelFormat) return true;
  return false;
}

// V4L2 name fields are fixed arrays that need not end in NUL when full; strnlen stops at Size, so
// a full 32-byte card name still gives 32 characters.
std::string FixedText(const uint8_t* Text, size_t Size) {
  return std::string(reinterpret_cast<const char*>(Text), strnlen(reinterpret_cast<const char*>(Text), Size));
}

// What the node says it can do; the device capabilities when the node reports its own.
uint32_t NodeCapabilities(const v4l2_capability& Capability) {
  // V4L2_CAP_DEVICE_CAPS says device_caps is filled in and describes this node alone; without it,
  // the capabilities of the whole device are all there is.
  return (Capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? Capability.device_caps : Capability.capabilities;
}

// Both bits are needed, because StartStream only knows memory-mapped streaming; a capture node
// without STREAMING is rejected.
bool IsStreamingCapture(const v4l2_capability& Capability) {
  const uint32_t Capabilities = NodeCapabilities(Capability);
  return (Capabilities & V4L2_CAP_VIDEO_CAPTURE) && (Capabilities & V4L2_CAP_STREAMING);
}

// Asks for indices until the driver refuses one, which ends the list. The cap of 64 stops a driver
// that never refuses. The list keeps the driver's order and may include formats this driver cannot
// convert.
std::vector<uint32_t> OfferedFormats(TV4L2Device& Device) {
  std::vector<uint32_t> Formats;
  for (uint32_t Index = 0; Index < 64; ++Index) {
    v4l2_fmtdesc Description{};
    Description.index = Index;
    Description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Device.Ioctl(VIDIOC_ENUM_FMT, &Description) != 0) break;
    Formats.push_back(Description.pixelformat);
  }
  return Formats;
}

bool AnyConvertible(const std::vector<uint32_t>& Formats) {
  for (uint32_t Format : Formats)
    if (IsConvertible(Format)) return true;
  return false;
}

}  // namespace

// Each node is opened only for the checks and released when Device leaves scope. Open failures are
// traced; a failed QUERYCAP or a non-streaming node is skipped without a trace.
std::vector<TV4L2CameraInfo> FindV4L2Cameras(TV4L2System& System) {
  std::vector<TV4L2CameraInfo> Cameras;
  for (const std::string& Path : System.Nodes()) {
    int Error = 0;
    std::unique_ptr<TV4L2Device> Device = System.Open(Path, Error);
    if (!Device) {
      KORCAM_CAPTURE_TRACE(V4L2, Path + ": " + std::strerror(Error));
      continue;
    }
    v4l2_capability Capability{};
    if (Device->Ioctl(VIDIOC_QUERYCAP, &Capability) != 0 || !IsStreamingCapture(Capability)) continue;
    if (!AnyConvertible(OfferedFormats(*Device))) {
      KORCAM_CAPTURE_TRACE(V4L2, Path + ": neither YUYV nor MJPEG offered");
      continue;
    }
    TV4L2CameraInfo Info;
    Info.Path = Path;
    Info.Card = FixedText(Capability.card, sizeof Capability.card);
    Info.Driver = FixedText(Capability.driver, sizeof Capability.driver);
    Info.Version = Capability.version;
    // A camera without a name is listed by its path, so the list never shows a blank entry.
    if (Info.Card.empty()) Info.Card = Path;
    Cameras.push_back(std::move(Info));
  }
  return Cameras;
}

// The version packs major, minor and patch into bits 16–23, 8–15 and 0–7: 0x06010C gives "6.1.12".
std::string V4L2VersionText(const TV4L2CameraInfo& Info) {
  return Info.Driver + " " + std::to_string((Info.Version >> 16) & 0xFF) + "." +
         std::to_string((Info.Version >> 8) & 0xFF) + "." + std::to_string(Info.Version & 0xFF);
}

// The checks run in the same order as in FindV4L2Cameras, but each failure sets Error. The camera
// object is built only after every check passes.
std::unique_ptr<TV4L2Camera> TV4L2Camera::Connect(TV4L2System& System, const std::string& Path,
                                                  std::string& Error) {
  int OpenError = 0;
  std::unique_ptr<TV4L2Device> Device = System.Open(Path, OpenError);
  if (!Device) {
    Error = std::strerror(OpenError);
    return nullptr;
  }
  v4l2_capability Capability{};
  // Ioctl hands back the error number itself (0 on success), so Result goes straight to strerror.
  if (const int Result = Device->Ioctl(VIDIOC_QUERYCAP, &Capability); Result != 0) {
    Error = std::strerror(Result);
    return nullptr;
  }
  if (!IsStreamingCapture(Capability)) {
    Error = "Not a streaming video capture device";
    return nullptr;
  }
  std::vector<uint32_t> Offered = OfferedFormats(*Device);
  if (!AnyConvertible(Offered)) {
    Error = "The camera offers neither YUYV nor MJPEG";
    return nullptr;
  }
  std::unique_ptr<TV4L2Camera> Camera(new TV4L2Camera(std::move(Device), std::move(Offered)));
  // The current format is read first, so a camera already in a usable format is not reset. Only
  // when it cannot be adopted is 640 x 480 negotiated. FLastError stays empty when every format
  // was simply rejected by Adopt, hence the fallback text.
  if (!Camera->ReadCurrentFormat() && !Camera->Negotiate(640, 480)) {
    Error = Camera->FLastError.empty() ? "No usable format" : Camera->FLastError;
    return nullptr;
  }
  return Camera;
}

// Private: only Connect constructs, after its checks, so FOffered always holds at least one
// convertible format.
TV4L2Camera::TV4L2Camera(std::unique_ptr<TV4L2Device> Device, std::vector<uint32_t> Offered)
    : FDevice(std::move(Device)), FOffered(std::move(Offered)) {}

// StopStream unmaps and releases the buffers while FDevice still exists. FView's data pointer was
// set by hand without a buffer reference, so freeing the frame leaves the mapped memory alone.
TV4L2Camera::~TV4L2Camera() {
  StopStream();
  av_frame_free(&FView);
}

// Checks against the list read once in Connect; it is not refreshed later.
bool TV4L2Camera::Offers(uint32_t PixelFormat) const {
  for (uint32_t Format : FOffered)
    if (Format == PixelFormat) return true;
  return false;
}

// The message is traced with the ioctl's name, then replaced by the plain ENODEV text for both
// ENODEV and ENXIO. The result is FGone itself, so it is true whenever the device is gone, even if
// an earlier call found that out.
bool TV4L2Camera::Failed(const char* What, int Error) {
  FLastError = std::string(What) + ": " + std::strerror(Error);
  KORCAM_CAPTURE_TRACE(V4L2, FLastError);
  if (Error == ENODEV || Error == ENXIO) {
    FGone = true;
    FLastError = std::strerror(ENODEV);
  }
  return FGone;
}

// Rejects formats that cannot be converted, zero sizes and sizes above MaxVideoDimension. Odd YUYV
// widths are refused because two pixels share one 4-byte group.
bool TV4L2Camera::Adopt(const v4l2_format& Format) {
  const v4l2_pix_format& Pixels = Format.fmt.pix;
  if (!IsConvertible(Pixels.pixelformat) || Pixels.width == 0 || Pixels.height == 0 ||
      Pixels.width > uint32_t(MaxVideoDimension) || Pixels.height > uint32_t(MaxVideoDimension))
    return false;
  if (Pixels.pixelformat == V4L2_PIX_FMT_YUYV && Pixels.width % 2 != 0) return false;
  FPixelFormat = Pixels.pixelformat;
  FWidth = Pixels.width;
  FHeight = Pixels.height;
  FBytesPerLine = Pixels.bytesperline;
  // A driver may report 0 or too small a line length; YUYV needs at least 2 bytes per pixel, so
  // width 640 gives at least 1280. Convert relies on this to check that a buffer is large enough.
  if (FPixelFormat == V4L2_PIX_FMT_YUYV && FBytesPerLine < FWidth * 2) FBytesPerLine = FWidth * 2;
  // Whatever the camera sends, the program sees 24-bit BI_RGB at the camera's size. Its
  // biSizeImage is what Capture demands of the caller's buffer and reports back.
  FFormat = MakeVideoFormat(BI_RGB, LONG(FWidth), LONG(FHeight), 24);
  // Only the JPEG formats need the decoder set up for this size; YUYV is converted directly.
  if (FPixelFormat != V4L2_PIX_FMT_YUYV &&
      !FDecoder.Configure(MakeVideoFormat(FOURCC_MJPG, LONG(FWidth), LONG(FHeight))))
    return false;
  return true;
}

// False both when G_FMT fails and when Adopt rejects what the camera holds.
bool TV4L2Camera::ReadCurrentFormat() {
  v4l2_format Format{};
  Format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  if (const int Result = FDevice->Ioctl(VIDIOC_G_FMT, &Format); Result != 0) {
    Failed("VIDIOC_G_FMT", Result);
    return false;
  }
  return Adopt(Format);
}

// The stream is stopped first, because V4L2 refuses a format change while buffers are allocated.
// The order tries the dialog's choice first and then the rest without a duplicate: with
// FChosenFormat MJPEG it is MJPEG, YUYV, JPEG. Formats the camera does not offer are skipped.
bool TV4L2Camera::Negotiate(uint32_t Width, uint32_t Height) {
  StopStream();
  std::vector<uint32_t> Order;
  if (FChosenFormat != 0) Order.push_back(FChosenFormat);
  for (uint32_t PixelFormat : PreferredFormats)
    if (PixelFormat != FChosenFormat) Order.push_back(PixelFormat);
  for (uint32_t PixelFormat : Order) {
    if (!Offers(PixelFormat)) continue;
    v4l2_format Format{};
    Format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    Format.fmt.pix.width = Width;
    Format.fmt.pix.height = Height;
    Format.fmt.pix.pixelformat = PixelFormat;
    Format.fmt.pix.field = V4L2_FIELD_ANY;
    if (const int Result = FDevice->Ioctl(VIDIOC_S_FMT, &Format); Result != 0) {
      // An ordinary refusal moves on to the next format; only a gone device ends the search.
      if (Failed("VIDIOC_S_FMT", Result)) return false;
      continue;
    }
    // The driver may have chosen another size, or even another format, than the one asked.
    if (Format.fmt.pix.pixelformat != PixelFormat) continue;
    // A format Adopt rejects, such as YUYV at an odd width, lets the next format be tried.
    if (Adopt(Format)) return true;
  }
  return false;
}

// Takes only 24-bit BI_RGB with a positive size up to MaxVideoDimension; the camera may settle on
// a nearby size.
bool TV4L2Camera::SetFormat(const BITMAPINFOHEADER& Wanted) {
  if (FGone) return false;
  if (Wanted.biCompression != BI_RGB || Wanted.biBitCount != 24 || Wanted.biWidth <= 0 ||
      Wanted.biHeight <= 0 || Wanted.biWidth > MaxVideoDimension || Wanted.biHeight > MaxVideoDimension)
    return false;
  // After a failed negotiation the camera may hold a format an attempt left behind, for example
  // one S_FMT took but Adopt refused. Reading it back keeps FFormat matching what the camera
  // delivers.
  if (Negotiate(uint32_t(Wanted.biWidth), uint32_t(Wanted.biHeight))) return true;
  // Whatever the failed attempts left the camera in is what it delivers now.
  if (!FGone) ReadCurrentFormat();
  return false;
}

bool TV4L2Camera::HasDialog(TCaptureDialog Dialog) const {
  switch (Dialog) {
    case TCaptureDialog::Format:
      return !FOffered.empty();
    case TCaptureDialog::Source: {
      // A source dialog only for a camera with at least one control.
      v4l2_queryctrl Query{};
      // NEXT_CTRL with id 0 asks for the first control; any success means at least one exists.
      Query.id = V4L2_CTRL_FLAG_NEXT_CTRL;
      return !FGone && FDevice->Ioctl(VIDIOC_QUERYCTRL, &Query) == 0;
    }
    case TCaptureDialog::Display:
      return false;
    case TCaptureDialog::Compression:
      return true;
  }
  return false;
}

// Requests BufferCount memory-mapped buffers; the driver may grant another count. Each buffer is
// queried, mapped and queued before STREAMON. FFirstFrame makes the first wait use the longer
// timeout.
bool TV4L2Camera::StartStream() {
  v4l2_requestbuffers Request{};
  Request.count = BufferCount;
  Request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  Request.memory = V4L2_MEMORY_MMAP;
  if (const int Result = FDevice->Ioctl(VIDIOC_REQBUFS, &Request); Result != 0) {
    Failed("VIDIOC_REQBUFS", Result);
    return false;
  }
  // Set before the later steps, so every failure path below can call StopStream to unmap what was
  // mapped and free the driver's buffers.
  FStreaming = true;  // from here on StopStream undoes what was done
  // With fewer than two buffers the driver would have nothing to fill while the program holds one.
  if (Request.count < 2) {
    FLastError = "The camera gives too few buffers";
    StopStream();
    return false;
  }
  for (uint32_t Index = 0; Index < Request.count; ++Index) {
    v4l2_buffer Buffer{};
    Buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    Buffer.memory = V4L2_MEMORY_MMAP;
    Buffer.index = Index;
    if (const int Result = FDevice->Ioctl(VIDIOC_QUERYBUF, &Buffer); Result != 0) {
      Failed("VIDIOC_QUERYBUF", Result);
      StopStream();
      return false;
    }
    void* Address = FDevice->Map(Buffer.length, Buffer.m.offset);
    if (!Address) {
      FLastError = "Cannot map the camera's buffers";
      StopStream();
      return false;
    }
    // Recorded before QBUF, so a failed QBUF still has its mapping undone.
    FMappings.push_back({Address, Buffer.length});
    if (const int Result = FDevice->Ioctl(VIDIOC_QBUF, &Buffer); Result != 0) {
      Failed("VIDIOC_QBUF", Result);
      StopStream();
      return false;
    }
  }
  int Type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  if (const int Result = FDevice->Ioctl(VIDIOC_STREAMON, &Type); Result != 0) {
    Failed("VIDIOC_STREAMON", Result);
    StopStream();
    return false;
  }
  FFirstFrame = true;
  return true;
}

// Does nothing unless streaming. Errors are ignored so teardown always runs to the end. The
// buffers are unmapped before REQBUFS with count 0 releases them.
void TV4L2Camera::StopStream() {
  if (!FStreaming) return;
  int Type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  FDevice->Ioctl(VIDIOC_STREAMOFF, &Type);
  for (const TMapping& Mapping : FMappings) FDevice->Unmap(Mapping.Address, Mapping.Length);
  FMappings.clear();
  v4l2_requestbuffers Request{};
  Request.count = 0;
  Request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  Request.memory = V4L2_MEMORY_MMAP;
  FDevice->Ioctl(VIDIOC_REQBUFS, &Request);
  FStreaming = false;
}

// Only forwards to the device's Wake; the camera's own state is unchanged.
void TV4L2Camera::Interrupt() {
  FDevice->Wake();
}

// For YUYV the mapped buffer is described in place, without copying: 640 x 480 at 1280 bytes per
// line needs 614400 bytes. The frame header is allocated once and reused. JPEG goes to the decoder
// with the bytes actually used. Either way the converter writes FWidth x FHeight 24-bit rows into
// Target.
bool TV4L2Camera::Convert(const uint8_t* Data, size_t Used, uint8_t* Target) {
  const AVFrame* Picture = nullptr;
  if (FPixelFormat == V4L2_PIX_FMT_YUYV) {
    if (Used < size_t(FBytesPerLine) * FHeight) return false;
    if (!FView && !(FView = av_frame_alloc())) return false;
    FView->format = AV_PIX_FMT_YUYV422;
    FView->width = int(FWidth);
    FView->height = int(FHeight);
    FView->color_range = AVCOL_RANGE_MPEG;
    FView->data[0] = const_cast<uint8_t*>(Data);
    FView->linesize[0] = int(FBytesPerLine);
    Picture = FView;
  } else {
    // Decode can give null for a broken JPEG, which makes the conversion fail.
    Picture = FDecoder.Decode(Data, Used);
  }
  return Picture && FConverter.ConvertToDib(*Picture, int(FWidth), int(FHeight), 24, Target);
}

// Returns Gone, NoFrame with FLastError set, or Frame with the size of a whole converted frame.
TCaptureResult TV4L2Camera::Capture(uint8_t* Buffer, size_t Size) {
  if (FGone) return {TCaptureOutcome::Gone, 0};
  if (!Buffer || Size < FFormat.biSizeImage) {
    FLastError = "Frame buffer too small";
    return {TCaptureOutcome::NoFrame, 0};
  }
  // The stream starts lazily on the first capture and keeps running afterwards.
  if (!FStreaming && !StartStream()) return {FGone ? TCaptureOutcome::Gone : TCaptureOutcome::NoFrame, 0};

  // WaitForFrame gives a negative error number, 0 on timeout, and a positive value when a frame is
  // ready.
  const int Waited = FDevice->WaitForFrame(FFirstFrame ? FirstFrameTimeout : FrameTimeout);
  if (Waited < 0) {
    Failed("poll", -Waited);
    return {FGone ? TCaptureOutcome::Gone : TCaptureOutcome::NoFrame, 0};
  }
  if (Waited == 0) {
    FLastError = "No frame in time";
    return {TCaptureOutcome::NoFrame, 0};
  }
  v4l2_buffer Filled{};
  Filled.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  Filled.memory = V4L2_MEMORY_MMAP;
  if (const int Result = FDevice->Ioctl(VIDIOC_DQBUF, &Filled); Result != 0) {
    Failed("VIDIOC_DQBUF", Result);
    return {FGone ? TCaptureOutcome::Gone : TCaptureOutcome::NoFrame, 0};
  }
  // Frames that queued up while nobody asked are stale: take the newest one.
  while (FDevice->WaitForFrame(0) == 1) {
    // Each newer buffer replaces Filled, and the older one is queued again so the driver keeps
    // enough buffers. With three frames waiting, the first two go back and the third is converted.
    v4l2_buffer Newer{};
    Newer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    Newer.memory = V4L2_MEMORY_MMAP;
    if (FDevice->Ioctl(VIDIOC_DQBUF, &Newer) != 0) break;
    FDevice->Ioctl(VIDIOC_QBUF, &Filled);
    Filled = Newer;
  }
  // From here on waits use FrameTimeout instead of FirstFrameTimeout.
  FFirstFrame = false;

  bool Converted = false;
  // An index outside the mappings, or a buffer flagged as an error, is not converted but is still
  // queued again below.
  if (Filled.index < FMappings.size() && !(Filled.flags & V4L2_BUF_FLAG_ERROR)) {
    const TMapping& Mapping = FMappings[Filled.index];
    // A bytesused of 0 counts as the whole mapping, and any reported size is capped at the
    // mapping's length.
    size_t Used = Filled.bytesused != 0 ? Filled.bytesused : Mapping.Length;
    if (Used > Mapping.Length) Used = Mapping.Length;
    Converted = Convert(static_cast<const uint8_t*>(Mapping.Address), Used, Buffer);
    if (!Converted) FLastError = "Cannot convert the camera's frame";
  }
  // Queued again whatever the conversion gave, so the pool of buffers never shrinks.
  if (const int Result = FDevice->Ioctl(VIDIOC_QBUF, &Filled); Result != 0) Failed("VIDIOC_QBUF", Result);
  if (!Converted) return {TCaptureOutcome::NoFrame, 0};
  return {TCaptureOutcome::Frame, FFormat.biSizeImage};
}

// ---- the dialogs: controls and formats ---------------------------------------------------------

namespace {

// A menu entry's name; for an integer menu, its number.
std::string MenuEntryName(const v4l2_querymenu& Entry, uint32_t Type) {
  // Entries of an integer menu carry a number rather than a name.
  if (Type == V4L2_CTRL_TYPE_INTEGER_MENU) return std::to_string(static_cast<long long>(Entry.value));
  return FixedText(Entry.name, sizeof Entry.name);
}

// The three convertible formats get readable names; anything else shows its four-character code.
std::string PixelFormatName(uint32_t PixelFormat) {
  switch (PixelFormat) {
    case V4L2_PIX_FMT_YUYV:
      return "YUYV 4:2:2";
    case V4L2_PIX_FMT_MJPEG:
      return "Motion JPEG";
    case V4L2_PIX_FMT_JPEG:
      return "JPEG";
    default:
      return FourCCToString(PixelFormat);
  }
}

// The common sizes a camera with stepwise sizes is offered at.
constexpr std::pair<int32_t, int32_t> CommonSizes[] = {{160, 120},  {176, 144},  {320, 240},
                                                       {352, 288},  {640, 480},  {800, 600},
                                                       {1024, 768}, {1280, 720}, {1920, 1080}};

}  // namespace

// Walks the controls with NEXT_CTRL. Each answer must have a higher id than the one asked for; the
// first query asks for id 0, so the check starts at Count 1. Disabled controls and unsupported
// types are skipped.
std::vector<TCaptureControl> TV4L2Camera::Controls() {
  std::vector<TCaptureControl> Controls;
  if (FGone) return Controls;
  v4l2_queryctrl Query{};
  Query.id = V4L2_CTRL_FLAG_NEXT_CTRL;
  // A driver that keeps answering the same control, or answers forever, is cut off.
  for (int Count = 0; Count < 1024; ++Count) {
    const uint32_t Asked = Query.id & ~(V4L2_CTRL_FLAG_NEXT_CTRL | V4L2_CTRL_FLAG_NEXT_COMPOUND);
    if (const int Result = FDevice->Ioctl(VIDIOC_QUERYCTRL, &Query); Result != 0) {
      if (Result == ENODEV || Result == ENXIO) FGone = true;
      break;
    }
    const uint32_t Id = Query.id;
    if (Count > 0 && Id <= Asked) break;
    // Set before any continue, so a skipped control still moves the walk on.
    Query.id = Id | V4L2_CTRL_FLAG_NEXT_CTRL;
    if (Query.flags & V4L2_CTRL_FLAG_DISABLED) continue;
    TCaptureControl Control;
    switch (Query.type) {
      case V4L2_CTRL_TYPE_INTEGER:
        Control.Kind = TCaptureControlKind::Integer;
        break;
      case V4L2_CTRL_TYPE_BOOLEAN:
        Control.Kind = TCaptureControlKind::Boolean;
        break;
      case V4L2_CTRL_TYPE_MENU:
      case V4L2_CTRL_TYPE_INTEGER_MENU:
        Control.Kind = TCaptureControlKind::Menu;
        break;
      case V4L2_CTRL_TYPE_BUTTON:
        Control.Kind = TCaptureControlKind::Button;
        break;
      default:
        continue;  // classes, 64-bit numbers, texts, bit masks, compound controls
    }
    Control.Id = Id;
    Control.Name = FixedText(Query.name, sizeof Query.name);
    if (Control.Name.empty()) Control.Name = "Control " + std::to_string(Id);
    // A reversed range is put in order, a step of 0 becomes 1, and the default is clamped into the
    // range.
    Control.Minimum = std::min(Query.minimum, Query.maximum);
    Control.Maximum = std::max(Query.minimum, Query.maximum);
    Control.Step = Query.step > 0 ? Query.step : 1;
    Control.Default = std::clamp(Query.default_value, Control.Minimum, Control.Maximum);
    // A grabbed control cannot be changed for now, so it is shown as read-only too.
    Control.ReadOnly = (Query.flags & (V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_GRABBED)) != 0;
    Control.Inactive = (Query.flags & V4L2_CTRL_FLAG_INACTIVE) != 0;
    if (Control.Kind == TCaptureControlKind::Boolean) {
      Control.Minimum = 0;
      Control.Maximum = 1;
    }
    if (Control.Kind == TCaptureControlKind::Menu) {
      // Menus may have gaps: an index the driver refuses is not an entry.
      // Indices are looked at up to a bound too: a menu of a billion gaps is no menu.
      const int64_t Last = std::min<int64_t>(Control.Maximum, int64_t(Control.Minimum) + 4 * MaxListed);
      // Looks at no more than 4 × MaxListed + 1 indices: for minimum 0 and maximum 10^9, indices 0
      // to 1024 are checked, stopping early at 256 entries.
      for (int64_t Index = Control.Minimum;
           Index <= Last && int32_t(Control.Entries.size()) < MaxListed && !FGone; ++Index) {
        v4l2_querymenu Entry{};
        Entry.id = Id;
        Entry.index = uint32_t(Index);
        const int Result = FDevice->Ioctl(VIDIOC_QUERYMENU, &Entry);
        if (Result == ENODEV || Result == ENXIO) FGone = true;
        if (Result == 0) Control.Entries.push_back({int32_t(Index), MenuEntryName(Entry, Query.type)});
      }
      // A menu with no entry the driver accepts is left out.
      if (Control.Entries.empty()) continue;
    }
    // Buttons and write-only controls have no value to read; a failed read falls back to the
    // default.
    if (Control.Kind != TCaptureControlKind::Button && !(Query.flags & V4L2_CTRL_FLAG_WRITE_ONLY)) {
      v4l2_control Current{};
      Current.id = Id;
      const int Result = FDevice->Ioctl(VIDIOC_G_CTRL, &Current);
      if (Result == ENODEV || Result == ENXIO) FGone = true;
      Control.Value = Result == 0 ? Current.value : Control.Default;
    }
    Controls.push_back(std::move(Control));
  }
  // A device lost in the middle gives an empty list rather than part of one.
  if (FGone) Controls.clear();
  return Controls;
}

// Gone, Vanished, Refused or Taken, each with the value the program should show.
TControlResult TV4L2Camera::SetControl(uint32_t Id, int32_t Value) {
  if (FGone) return {TControlAnswer::Gone, Value, std::strerror(ENODEV)};
  v4l2_control Wanted{};
  Wanted.id = Id;
  Wanted.value = Value;
  const int Result = FDevice->Ioctl(VIDIOC_S_CTRL, &Wanted);
  if (Result == ENODEV || Result == ENXIO) {
    FGone = true;
    return {TControlAnswer::Gone, Value, std::strerror(ENODEV)};
  }
  // What the camera holds now, whatever the answer: it may have rounded to its step.
  v4l2_control Held{};
  // Read back even after a failed set, so the program learns what the camera holds.
  Held.id = Id;
  const int Read = FDevice->Ioctl(VIDIOC_G_CTRL, &Held);
  if (Read == ENODEV || Read == ENXIO) {
    FGone = true;
    return {TControlAnswer::Gone, Value, std::strerror(ENODEV)};
  }
  if (Result != 0) {
    // EINVAL for an id the driver no longer knows is a control that vanished (a camera that
    // changed its controls, or another program's); it is also what a driver answers for a value
    // it will not take, which the read-back tells apart.
    if (Read != 0) return {TControlAnswer::Vanished, Value, std::strerror(Result)};
    // Refused carries the value the camera still holds.
    return {TControlAnswer::Refused, Held.value, std::strerror(Result)};
  }
  // Taken reports the read-back value, which may be rounded to the step, or the requested value if
  // it cannot be read.
  return {TControlAnswer::Taken, Read == 0 ? Held.value : Value, {}};
}

// Formats follow PreferredFormats order. Discrete sizes are listed up to MaxListed. A stepwise or
// continuous entry describes the whole range, so it ends the walk.
std::vector<TCaptureFormatChoice> TV4L2Camera::FormatChoices() {
  std::vector<TCaptureFormatChoice> Choices;
  for (uint32_t PixelFormat : PreferredFormats) {
    if (!Offers(PixelFormat) || FGone) continue;
    TCaptureFormatChoice Choice;
    Choice.Id = PixelFormat;
    Choice.Name = PixelFormatName(PixelFormat);
    for (int32_t Index = 0; Index < MaxListed; ++Index) {
      v4l2_frmsizeenum Size{};
      Size.index = uint32_t(Index);
      Size.pixel_format = PixelFormat;
      const int Result = FDevice->Ioctl(VIDIOC_ENUM_FRAMESIZES, &Size);
      if (Result == ENODEV || Result == ENXIO) FGone = true;
      if (Result != 0) break;
      const auto Usable = [](uint32_t Width, uint32_t Height) {
        return Width > 0 && Height > 0 && Width <= uint32_t(MaxVideoDimension) &&
               Height <= uint32_t(MaxVideoDimension);
      };
      if (Size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
        if (Usable(Size.discrete.width, Size.discrete.height))
          Choice.Sizes.emplace_back(int32_t(Size.discrete.width), int32_t(Size.discrete.height));
        continue;
      }
      // A range: the common sizes within it.
      const v4l2_frmsize_stepwise& Range = Size.stepwise;
      // A step of 0 counts as 1 so the modulo below cannot divide by zero.
      const uint32_t StepWidth = std::max<uint32_t>(1, Range.step_width);
      const uint32_t StepHeight = std::max<uint32_t>(1, Range.step_height);
      for (const auto& [Width, Height] : CommonSizes) {
        const uint32_t W = uint32_t(Width), H = uint32_t(Height);
        // A common size is kept when it lies in the range on the step grid: with a minimum of 160
        // and a step of 16, 352 qualifies because 192 is 12 steps.
        if (W >= Range.min_width && W <= Range.max_width && H >= Range.min_height && H <= Range.max_height &&
            (W - Range.min_width) % StepWidth == 0 && (H - Range.min_height) % StepHeight == 0 &&
            Usable(W, H))
          Choice.Sizes.emplace_back(Width, Height);
      }
      break;
    }
    // A camera that lists no sizes is offered the size it has now.
    if (Choice.Sizes.empty() && FWidth > 0) Choice.Sizes.emplace_back(int32_t(FWidth), int32_t(FHeight));
    // Sorting by area and then width puts equal sizes next to each other, so unique drops a size
    // the driver listed twice.
    std::sort(Choice.Sizes.begin(), Choice.Sizes.end(), [](const auto& A, const auto& B) {
      return int64_t(A.first) * A.second < int64_t(B.first) * B.second ||
             (int64_t(A.first) * A.second == int64_t(B.first) * B.second && A.first < B.first);
    });
    Choice.Sizes.erase(std::unique(Choice.Sizes.begin(), Choice.Sizes.end()), Choice.Sizes.end());
    Choices.push_back(std::move(Choice));
  }
  return Choices;
}

// Negotiate may settle on another format than the one chosen, so success needs FPixelFormat to
// equal Id. On failure the previous choice comes back and the camera's actual format is read
// again.
bool TV4L2Camera::SetFormatChoice(uint32_t Id, int32_t Width, int32_t Height) {
  if (FGone || !Offers(Id) || !IsConvertible(Id) || Width <= 0 || Height <= 0) return false;
  const uint32_t Before = FChosenFormat;
  FChosenFormat = Id;
  if (Negotiate(uint32_t(Width), uint32_t(Height)) && FPixelFormat == Id) return true;
  FChosenFormat = Before;
  if (!FGone) ReadCurrentFormat();
  return false;
}

// QUERYCAP is used as a probe; only ENODEV or ENXIO mark the camera gone, and other errors leave
// it present.
bool TV4L2Camera::Present() {
  if (FGone) return false;
  v4l2_capability Capability{};
  const int Result = FDevice->Ioctl(VIDIOC_QUERYCAP, &Capability);
  if (Result == ENODEV || Result == ENXIO) FGone = true;
  return !FGone;
}
