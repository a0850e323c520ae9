#pragma once
// The drivers behind the capture windows. A driver list is built fresh whenever a caller asks
// (the V4L2 cameras found among /dev/video*, in node order, then the synthetic camera at the next
// index), so a camera plugged in between two starts is found, and the synthetic camera takes
// the first free index: a real camera, when there is one, comes first.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/capture/videoformat.h"

enum class TCaptureDialog { Format, Source, Display, Compression };

enum class TCaptureOutcome {
  Frame,    // a frame was delivered
  NoFrame,  // none in time (or interrupted): the caller drops this frame and goes on
  Gone,     // the device went away; no later frame will come
};

struct TCaptureResult {
  TCaptureOutcome Outcome = TCaptureOutcome::NoFrame;
  size_t BytesUsed = 0;
};

// ---- what a driver's dialogs show and change -----------------------------------------------

enum class TCaptureControlKind {
  Integer,  // a number from Minimum to Maximum in steps of Step
  Boolean,  // 0 or 1
  Menu,     // one of Entries
  Button,   // an action: setting it (to any value) runs it; it has no value of its own
};

struct TCaptureControlEntry {
  int32_t Value = 0;
  std::string Name;
};

// One setting of the device (brightness, exposure, white balance, ...), as the driver reports it.
struct TCaptureControl {
  uint32_t Id = 0;  // the driver's own number
  std::string Name;
  TCaptureControlKind Kind = TCaptureControlKind::Integer;
  int32_t Minimum = 0;
  int32_t Maximum = 0;
  int32_t Step = 1;
  int32_t Default = 0;
  int32_t Value = 0;
  std::vector<TCaptureControlEntry> Entries;  // of a menu, in the driver's order
  bool ReadOnly = false;                      // shown, never set
  bool Inactive = false;                      // another setting overrides it now (an automatic one)
};

enum class TControlAnswer {
  Taken,     // set; Value is what the device holds now (it may have rounded what was asked)
  Refused,   // the device would not take it (Error says why); it holds Value as before
  Vanished,  // the device no longer offers that setting
  Gone,      // the device itself went away
};

struct TControlResult {
  TControlAnswer Answer = TControlAnswer::Taken;
  int32_t Value = 0;
  std::string Error;
};

// A format of the device's own (a pixel format and the sizes it comes in), for the format dialog.
struct TCaptureFormatChoice {
  uint32_t Id = 0;  // the driver's own number
  std::string Name;
  std::vector<std::pair<int32_t, int32_t>> Sizes;  // width and height, smallest first
};

// A connected device. One capture window owns it; one thread at a time uses it (the window's
// thread, or the capture thread while a stream runs), except Interrupt, which any thread may call.
class TCaptureDriver {
 public:
  virtual ~TCaptureDriver() = default;

  // The format frames come in: a BITMAPINFOHEADER whose image size is the largest frame,
  // possibly followed by more bytes (none of our drivers add any).
  virtual const BITMAPINFOHEADER& Format() const = 0;

  // Asks for a format. True when the driver now delivers that code, possibly at another size
  // (Format() tells which); false leaves the previous format in force.
  virtual bool SetFormat(const BITMAPINFOHEADER& Wanted) = 0;

  virtual bool HasDialog(TCaptureDialog Dialog) const = 0;

  // Whether the driver answers the capabilities request. A driver that cannot (one left in a
  // bad state by its device) makes WM_CAP_DRIVER_GET_CAPS answer FALSE; ours always can.
  virtual bool AnswersCapabilities() const { return true; }

  // Writes the next frame into Buffer (Size >= the format's image size). Waits for the device
  // a bounded time, never forever.
  virtual TCaptureResult Capture(uint8_t* Buffer, size_t Size) = 0;

  // Makes a Capture waiting on the device return at once without a frame. Any thread.
  virtual void Interrupt() {}

  // Ends continuous delivery, if the driver keeps a stream running between captures.
  virtual void Pause() {}

  // Why the last call failed, for the error callback.
  virtual std::string LastError() const { return {}; }

  // ---- for the dialogs -----------------------------------------------------------------------
  // The dialogs run on the owner's thread, also while a stream runs on the capture thread (the
  // source dialog shows the live picture behind it): these calls may meet a Capture on the
  // capture thread, and the driver guards what the two share.

  // The device's settings as they are now; empty for a device that has none (or is gone).
  virtual std::vector<TCaptureControl> Controls() { return {}; }
  // Sets one; the next frame shows it.
  virtual TControlResult SetControl(uint32_t Id, int32_t Value) {
    (void)Id;
    return {TControlAnswer::Vanished, Value, "No such setting"};
  }
  // The device's own formats, and the one in use (its Id); empty for a driver without choices.
  virtual std::vector<TCaptureFormatChoice> FormatChoices() { return {}; }
  virtual uint32_t CurrentFormatChoice() const { return 0; }
  // Switches to a format of FormatChoices at a size; later format requests keep to it where they
  // can. False leaves the format as it was (Format() tells what it is).
  virtual bool SetFormatChoice(uint32_t Id, int32_t Width, int32_t Height) {
    (void)Id, (void)Width, (void)Height;
    return false;
  }
  // Whether the device is still there (an unplugged camera is not). Any thread.
  virtual bool Present() { return true; }
};

struct TCaptureDriverEntry {
  std::string Name;
  std::string Version;
  // Connects the device; null with Error set when it cannot (a camera unplugged since the list
  // was made says "No such device"). An entry without Open is an index whose driver does not
  // answer: it has no description and cannot be connected.
  std::function<std::unique_ptr<TCaptureDriver>(std::string& Error)> Open;
};

std::vector<TCaptureDriverEntry> EnumerateCaptureDrivers();

// For tests: the list EnumerateCaptureDrivers answers instead of the devices found, which may
// leave gaps (entries without Open) between the drivers; an empty function brings back the
// devices. The caller keeps it installed only while no capture window uses the list.
using TCaptureDriverList = std::function<std::vector<TCaptureDriverEntry>()>;
void InstallCaptureDriverList(TCaptureDriverList List);
