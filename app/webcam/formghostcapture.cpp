// The main window around the capture device: connecting the chosen driver (or, on the first start,
// the first that answers) with what the window shows of it, the frames the device delivers, and
// the video size it reports.

#include <cstdlib>
#include <cstring>

#include "app/datamodule1.h"
#include "app/formghost.h"
#include "app/settings/optiontable.h"
#include "app/webcam/capturedevice.h"
#include "app/webcam/composer.h"
#include "app/webcam/motiondetector.h"
#include "app/webcam/motionresponse.h"
#include "kvcontrols/editors/combos/kvcombobox.h"
#include "kvcontrols/editors/inspector/kvinspector.h"
#include "platform/capture/videoformat.h"
#include "platform/forms/core/application.h"
#include "platform/forms/core/screen.h"
#include "platform/forms/graphics/bitmap.h"
#include "platform/forms/graphics/picture.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/sysutils.h"
#include "platform/user/message.h"
#include "vcontrols/buttons/vcshapebtn.h"
#include "vcontrols/imaging/vcimager.h"
#include "vcontrols/outlook/vcoutlookbar.h"
#include "vcontrols/panels/vcpanel.h"

namespace {

// The motion button of a capture device that is not connected.
constexpr TColor NoDeviceColor = TColor(0xDDDDDD);

void ShowDriverDialogs(TDataModule1& Module, bool Visible) {
  for (TAction* Action : {Module.ActionFormatSetup, Module.ActionSourceSetup, Module.ActionVideoOutput,
                          Module.ActionVideoCompression})
    Action->SetVisible(Visible);
}

void GiveMoviePicture(TCaptureDevice& Capture) {
  // A camera's JPEG frame went through the same decoder the movie would run on it, into the
  // frame buffer's rows: the movie takes that picture instead of decoding the frame once more.
  // Only where the composed picture could not be given (see OnCaptureVideoStream): the camera's
  // picture then stands in for it, as the frame itself would have. Other compressed formats are
  // decoded by the movie itself, whose decoder rounds otherwise than the frame buffer's.
  const TFrameBuffer& Frames = Capture.Frames();
  BITMAPINFOHEADER Format{};
  if (Frames.CaptureFormat().size() < sizeof Format || !Capture.Streaming()) return;
  std::memcpy(&Format, Frames.CaptureFormat().data(), sizeof Format);
  const int32_t Width = Format.biWidth;
  const int32_t Height = std::abs(Format.biHeight);
  TBitmap& Camera = Frames.Bitmap();
  if (VideoCodeOf(Format.biCompression) != TVideoCode::Mjpeg || Frames.DecompressFormat().biBitCount != 24 ||
      Camera.Empty() || Camera.PixelFormat() != pf24bit || Camera.Width() != Width ||
      Camera.Height() != Height)
    return;
  // In the JPEG's own planes, which the movie's encoder takes as they are. Refused (no movie, a
  // stream stopped meanwhile), the movie decodes the frame itself.
  const auto* Top = static_cast<const uint8_t*>(Camera.ScanLine(0));
  const ptrdiff_t Step = Height > 1 ? static_cast<const uint8_t*>(Camera.ScanLine(1)) - Top : 0;
  TMoviePlanes& Planes = Capture.MoviePlanes();
  Planes.Expect(Width, Height);
  Planes.ReadPicture(Top, Step, Width, Height);
  Planes.Give(Capture.CaptureWindow());
}

// A bitmap's rows where they lie, when it Matches the capture format; none otherwise.
TComposer::TComposedRows BitmapRows(TBitmap* Bitmap, const TFrameBuffer& Frames) {
  if (!Frames.Matches(Bitmap)) return {};
  TComposer::TComposedRows Rows;
  Rows.Width = Bitmap->Width();
  Rows.Height = Bitmap->Height();
  Rows.RowBytes = size_t(Bitmap->RowBytes());
  Rows.Top = static_cast<const uint8_t*>(Bitmap->ScanLine(0));
  Rows.Step = Rows.Height > 1 ? static_cast<const uint8_t*>(Bitmap->ScanLine(1)) - Rows.Top : 0;
  return Rows;
}

// The rows of the composed picture where they lie, when they are a picture of the capture
// format's own size and depth (the movie takes them in place of the frame's): the live image's
// rows, or else the composed bitmap's. None otherwise.
TComposer::TComposedRows MovieRows(TFrameBuffer& Frames, TComposer& Composer) {
  if (const TComposer::TComposedRows Rows = Composer.ComposedRows(); Rows.Top)
    return Frames.Matches(Rows.Width, Rows.Height, 24) ? Rows : TComposer::TComposedRows{};
  return BitmapRows(dynamic_cast<TBitmap*>(Composer.ComposedPicture()->Graphic()), Frames);
}

}  // namespace

// ---- connecting --------------------------------------------------------------------------------

void TFormGhost::ConnectCaptureDriver() {
  TCaptureDevice& Capture = *FCapture;
  if (Capture.Connecting()) return;
  Capture.SetConnecting(true);
  // Every way out of a connect ends it, so a connect that fails half way does not keep every
  // later one from running.
  TScopeExit Done([&Capture] {
    Screen->SetCursor(crDefault);
    Capture.SetConnecting(false);
  });
  Application->ProcessMessages();
  Screen->SetCursor(crHourGlass);
  TDataModule1* Module = DataModule1;

  DisconnectCaptureDriver();

  if (!Capture.LoadCaptureLibrary()) {
    Screen->SetCursor(crDefault);
    Application->MessageBox("Can't find system file avicap32.dll", "Error", MB_OK);
    return;
  }

  const int32_t Entry = kvDBComboBoxSelectDriver->ItemIndex();
  if (Entry == 0) {
    // "no driver": the still picture.
    RefreshMainImage(true);
    ShowDriverDialogs(*Module, false);
    return;
  }

  Module->ActionVideoCompression->SetVisible(true);
  Capture.CreateCaptureWindow(vcPanel1->Handle(), FVideoWidth, FVideoHeight);

  bool Connected = false;
  if (FOptions->Text(TOptionKey::SelectDriver).empty()) {
    // First start: no driver was ever chosen. The WebCam page opens on the video device group,
    // and the first driver that connects is chosen.
    vcButtonGroupTitlevcShapeBtnWebCam->SetDown(true);
    vcButtonGroupTitlevcShapeBtnWebCamClick(nullptr);
    vcOutlookBar1vcShapeBtnWebcam->SetDown(true);
    OpenOptionGroup(TOptionKey::VideoDevice);
    for (int32_t Candidate = 1; Candidate < kvDBComboBoxSelectDriver->Items()->Count(); ++Candidate) {
      if (!Capture.ConnectEntry(Candidate)) continue;
      kvDBComboBoxSelectDriver->SetReadOnly(false);
      kvDBComboBoxSelectDriver->SetItemIndex(Candidate);
      kvDBComboBoxSelectDriver->SetReadOnly(true);
      FOptions->SetText(TOptionKey::SelectDriver, kvDBComboBoxSelectDriver->Items()->Strings(Candidate));
      Connected = true;
      break;
    }
  } else {
    Connected = Capture.ConnectEntry(Entry);
  }

  if (!Connected) {
    Capture.DestroyCaptureWindow();
    RefreshMainImage(true);
    Module->ActionVideoOptions->SetEnabled(false);
    ShowDriverDialogs(*Module, false);
    return;
  }

  Module->ActionVideoOptions->SetEnabled(true);
  // A driver that does not tell its capabilities stays connected without a preview.
  if (!Capture.ReadCapabilities()) return;
  const CAPDRIVERCAPS& Caps = Capture.Capabilities();
  Module->ActionSourceSetup->SetVisible(Caps.fHasDlgVideoSource != FALSE);
  Module->ActionFormatSetup->SetVisible(Caps.fHasDlgVideoFormat != FALSE);
  Module->ActionVideoOutput->SetVisible(Caps.fHasDlgVideoDisplay != FALSE);

  // 24-bit rows of the preview size; a driver that refuses keeps its own format, which the frame
  // buffer then follows.
  Capture.RequestFormat(FVideoWidth, FVideoHeight);
  Capture.PrepareFrameBuffer();
  ApplyCaptureSize();

  Capture.InstallCaptureCallbacks(Handle());
  Capture.SetPreviewRunning(true);
  Module->ActionLastSavedExecute(nullptr);
  Module->ActionMovie->SetEnabled(true);
  vcShapeBtnMotion->SetEnabled(true);
  vcShapeBtnMotion->SetColor(clMoneyGreen);
  FOptions->SetVisible(TOptionKey::MotionDetection, true);
  InspectorOptions->Refresh();
  // What the connect composed was still the frame buffer's picture from before (the device's
  // first frame comes with the next preview tick): motion detection keeps its first snapshot
  // from the device's own frames.
  FMotion->Reset();
}

void TFormGhost::DisconnectCaptureDriver() {
  if (!FCapture->Connected()) return;
  TDataModule1* Module = DataModule1;
  FCapture->SetPreviewRunning(false);
  Module->ActionMovie->SetEnabled(false);
  vcShapeBtnMotion->SetEnabled(false);
  vcShapeBtnMotion->SetColor(NoDeviceColor);
  FOptions->SetVisible(TOptionKey::MotionDetection, false);
  InspectorOptions->Refresh();
  ImageLastShot->SetVisible(false);
  ImageMain->SetVisible(true);
  Module->ActionVideoOptions->SetEnabled(false);
  FCapture->Disconnect();
  // The frame motion detection kept is of this device: the next one (or this one, back after a
  // while) starts from a snapshot of its own.
  FMotion->Reset();
}

void TFormGhost::kvDBComboBoxSelectDriverCloseUp(TObject*, bool) {
  ConnectCaptureDriver();
}

// ---- frames ------------------------------------------------------------------------------------

void TFormGhost::OnCaptureFrame(HWND Window, LPVIDEOHDR Header) {
  if (Window != FCapture->CaptureWindow() || !Header) return;
  try {
    if (FCapture->Frames().Take(*Header, FCapture->CaptureWindow())) RefreshMainImage(false);
  } catch (const std::exception&) {
    WriteLog("Frame Callback failed");
    FCapture->PrepareFrameBuffer();
  }
}

void TFormGhost::OnCaptureVideoStream(HWND Window, LPVIDEOHDR Header) {
  if (Window != FCapture->CaptureWindow() || !Header) return;
  // The record lives on the capture thread, which goes on without it once the stream is
  // stopped while this frame is being composed: it is read here, once.
  const VIDEOHDR Frame = *Header;
  TFrameBuffer& Frames = FCapture->Frames();
  try {
    if (!Frames.Take(Frame, FCapture->CaptureWindow())) return;
    // Every camera's movie holds the composed picture (stamps, watermark, effects), read for it
    // as the live image's effects finish its rows, while they are in the cache, whatever the
    // camera delivers: 24- or 32-bit rows, packed YUV or JPEG frames. Only 24-bit rows could take
    // the picture written back into the frame; the movie's encoder takes it in its own planes
    // from any camera, and writing it back for the encoder to read and convert went through
    // memory twice more anyway. A live image of another size than the frames (the video panel's
    // size is not the one the camera delivers) is scaled to the movie's size on the way.
    TMoviePlanes& Planes = FCapture->MoviePlanes();
    const int32_t Width = Frames.Header().biWidth;
    const int32_t Height = std::abs(Frames.Header().biHeight);
    const bool ForMovie = FCapture->Streaming() && Width > 0 && Height > 0;
    TvcBitmapOptions* Effects = ImageMain->BitmapOptions();
    if (ForMovie) {
      Planes.Expect(Width, Height);
      Effects->SetRowsReader(&Planes);
    }
    {
      TScopeExit Read([Effects] { Effects->SetRowsReader(nullptr); });
      // The movie takes the composed picture: in the tray, where nothing is composed for the
      // screen, it would repeat the last picture composed before the window went there.
      RefreshMainImage(ForMovie);
    }
    // Composing processes window messages; a stream stopped meanwhile has let go of the frame.
    if (!Frame.lpData) return;
    if (ForMovie && Planes.Give(FCapture->CaptureWindow())) return;
    // No composed picture (a composition that did not run, the movie refused the planes): a
    // compressed camera's movie takes the camera's picture.
    if (Frames.Decompressing()) {
      GiveMoviePicture(*FCapture);
      return;
    }
    if (!FCapture->Streaming()) return;
    // The composed rows go to the movie from where the live image keeps them: taking the composed
    // picture first would copy every recorded frame once more.
    TComposer::TComposedRows Rows = MovieRows(Frames, *FComposer);
    if (!Frames.TookFrameMemory()) {
      // Written back into the frame, which the movie then records.
      if (Rows.Top) Frames.WriteBack(Rows.Top, Rows.Step, Rows.RowBytes, Rows.Height, Frame);
      return;
    }
    // The frame bitmap took the frame's memory, so the movie is given the picture instead; with
    // no composed picture of the frame's size, the camera's own, as the frame would have carried.
    if (!Rows.Top) Rows = BitmapRows(&Frames.Bitmap(), Frames);
    if (!Rows.Top) return;
    TCaptureStreamPicture Picture;
    Picture.Top = Rows.Top;
    Picture.Step = Rows.Step;
    Picture.Width = Rows.Width;
    Picture.Height = Rows.Height;
    SendMessageA(FCapture->CaptureWindow(), WM_CAP_SET_STREAM_PICTURE, 0, reinterpret_cast<LPARAM>(&Picture));
  } catch (const std::exception&) {
    WriteLog("Video Stream Callback failed");
    FCapture->PrepareFrameBuffer();
  }
}

void TFormGhost::OnCaptureError(HWND, int, const char* Text) {
  // Said once until a movie is saved, as the movie's own failures are.
  const std::string Line = std::string("Capture error: ") + (Text && *Text ? Text : "unknown");
  if (FMotionResponse)
    FMotionResponse->LogMovieFailure(Line);
  else
    WriteLog(Line);
}

// ---- the video size ----------------------------------------------------------------------------

void TFormGhost::ApplyCaptureSize() {
  const int32_t OldWidth = FVideoWidth;
  const int32_t OldHeight = FVideoHeight;
  if (FCapture->ReadImageSize(FVideoWidth, FVideoHeight)) {
    const TOptionKey Key = FOptions->Checked(TOptionKey::GamerViewEnable) ? TOptionKey::VideoWindowSizeGamer
                                                                          : TOptionKey::VideoWindowSize;
    FOptions->SetText(Key, IntToStr(FVideoWidth) + " x " + IntToStr(FVideoHeight));
    ArrangePanels();
  }
  FComposer->RescaleStampPlacements(OldWidth, OldHeight, FVideoWidth, FVideoHeight);
  InspectorOptions->Refresh();
  RefreshMainImage(false);
}
