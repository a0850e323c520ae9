/*
 * Carries out the live-picture fixture. It turns the test's driver entries into a capture driver
 * list and wraps the live image's change event so each composition is counted. It calls the
 * preview timer's handler by hand and reads the connected driver's name through a capture message.
 * Pixel and SamePixels compare bitmaps byte by byte, and WithStamps draws the picture a
 * composition is expected to produce.
 */
#include <cstring>

#include "platform/capture/capture.h"
#include "platform/capture/capturedriver.h"
#include "platform/capture/syntheticcamera.h"
#include "platform/forms/graphics/canvas.h"
#include "platform/forms/graphics/picture.h"
#include "tests/app/livepicture.h"

namespace {

// A synthetic camera built from the same settings, whose only change is to return false from
// AnswersCapabilities.
class TSilentCamera : public TSyntheticCamera {
 public:
  TSilentCamera() : TSyntheticCamera(SyntheticCameraSettings()) {}
  bool AnswersCapabilities() const override { return false; }
};

}  // namespace

void TLivePictureTest::InstallDrivers(const std::vector<TDriverEntry>& Drivers) {
  // Drivers is captured by value, so the list can be built after the caller's vector is gone;
  // entries keep their order, so a Gap still takes an index.
  InstallCaptureDriverList([Drivers] {
    std::vector<TCaptureDriverEntry> List;
    for (const TDriverEntry& Driver : Drivers) {
      TCaptureDriverEntry Entry;
      Entry.Name = Driver.Name;
      Entry.Version = "1.0";
      switch (Driver.Kind) {
        case TDriverKind::Synthetic:
          Entry.Open = [](std::string&) -> std::unique_ptr<TCaptureDriver> {
            return std::make_unique<TSyntheticCamera>(SyntheticCameraSettings());
          };
          break;
        case TDriverKind::Broken:
          // A Broken entry fills Error and returns null, so opening fails with a message.
          Entry.Open = [](std::string& Error) -> std::unique_ptr<TCaptureDriver> {
            Error = "No such device";
            return nullptr;
          };
          break;
        case TDriverKind::Silent:
          Entry.Open = [](std::string&) -> std::unique_ptr<TCaptureDriver> {
            return std::make_unique<TSilentCamera>();
          };
          break;
        // A Gap entry leaves Open unset.
        case TDriverKind::Gap:
          break;
      }
      List.push_back(std::move(Entry));
    }
    return List;
  });
}

void TLivePictureTest::StartWith(const std::string& Settings) {
  // The file is written before Start(); an empty string leaves whatever file exists untouched.
  if (!Settings.empty()) WriteText("korcam.ini", Settings);
  Start();
  // Reset so a count from an earlier StartWith does not carry over.
  Compositions = 0;
  // Each composition hands one picture to the live image, whose effect pipeline then runs once.
  TvcBitmapOptions* Options = FormGhost->ImageMain->BitmapOptions();
  // The previous handler is kept and called first, so the live image still reacts before the count
  // rises.
  const TNotifyEvent Imager = Options->OnChange;
  Options->OnChange = TNotifyEvent([this, Imager](TObject* Sender) {
    if (Imager) Imager(Sender);
    ++Compositions;
  });
}

void TLivePictureTest::Tick() {
  // Runs the timer's handler directly, with the timer as sender.
  DataModule1->TimerPreviewTimer(DataModule1->TimerPreview);
}

std::string TLivePictureTest::ConnectedDriver() {
  // Zero-filled, so the name stays terminated; a failed message yields "".
  char Name[80] = {};
  if (!FormGhost->Capture().SendCaptureMessage(WM_CAP_DRIVER_GET_NAMEA, sizeof Name,
                                               reinterpret_cast<LPARAM>(Name)))
    return "";
  return Name;
}

TBitmap* TLivePictureTest::Composed() const {
  return dynamic_cast<TBitmap*>(FormGhost->Composer().ComposedPicture()->Graphic());
}

uint32_t TLivePictureTest::Pixel(TBitmap* Bitmap, int X, int Y) {
  // The offset is X times 4 for 32-bit and X times 3 otherwise; for example, X = 2 in a 24-bit row
  // starts at byte 6.
  const int Bytes = Bitmap->PixelFormat() == pf32bit ? 4 : 3;
  const auto* Row = static_cast<const uint8_t*>(Bitmap->ScanLine(Y)) + X * Bytes;
  // The fourth byte of a 32-bit pixel is ignored; bytes 0x10, 0x20 and 0x30 give 0x302010.
  return uint32_t(Row[0]) | uint32_t(Row[1]) << 8 | uint32_t(Row[2]) << 16;
}

::testing::AssertionResult TLivePictureTest::SamePixels(TBitmap* Expected, TBitmap* Actual) {
  if (!Expected || !Actual) return ::testing::AssertionFailure() << "a picture is missing";
  // Checking sizes first keeps the pixel loop inside both bitmaps.
  if (Expected->Width() != Actual->Width() || Expected->Height() != Actual->Height())
    return ::testing::AssertionFailure() << "size " << Actual->Width() << " x " << Actual->Height()
                                         << ", expected " << Expected->Width() << " x " << Expected->Height();
  for (int Y = 0; Y < Expected->Height(); ++Y)
    for (int X = 0; X < Expected->Width(); ++X)
      if (Pixel(Expected, X, Y) != Pixel(Actual, X, Y))
        return ::testing::AssertionFailure() << "pixel (" << X << ", " << Y << ") is " << std::hex
                                             << Pixel(Actual, X, Y) << ", expected " << Pixel(Expected, X, Y);
  return ::testing::AssertionSuccess();
}

std::unique_ptr<TBitmap> TLivePictureTest::WithStamps(TBitmap* Base, const std::vector<TStamp>& Stamps) {
  auto Picture = std::make_unique<TBitmap>();
  // A copy is drawn on, so Base stays unchanged.
  Picture->Assign(Base);
  TCanvas* Canvas = Picture->Canvas();
  // The clear brush draws text without a filled background.
  Canvas->Brush()->SetStyle(bsClear);
  // This is the font a new canvas has, used for stamps whose Font is empty.
  const std::string CanvasFont = Canvas->Font()->Name();
  Canvas->Font()->SetCharset(0);
  for (const TStamp& Stamp : Stamps) {
    Canvas->Font()->SetName(Stamp.Font.empty() ? CanvasFont : Stamp.Font);
    Canvas->Font()->SetSize(Stamp.Size);
    // The shadow goes one pixel right and down first, so the text covers it.
    if (Stamp.Shadow != clNone) {
      Canvas->Font()->SetColor(Stamp.Shadow);
      Canvas->TextOut(Stamp.X + 1, Stamp.Y + 1, Stamp.Text);
    }
    Canvas->Font()->SetColor(Stamp.Color);
    Canvas->TextOut(Stamp.X, Stamp.Y, Stamp.Text);
  }
  return Picture;
}
