#include "app/webcam/picturesaver.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string_view>

#include "app/mainwindow.h"
#include "app/settings/optionnumber.h"
#include "app/settings/optiontable.h"
#include "app/settings/optiontext.h"
#include "app/webcam/capturedevice.h"
#include "app/webcam/composer.h"
#include "kvcontrols/editors/edits/kvspinedit.h"
#include "kvcontrols/editors/picker/kvdatetimepicker.h"
#include "platform/forms/actions/actions.h"
#include "platform/forms/core/application.h"
#include "platform/forms/core/timer.h"
#include "platform/forms/graphics/bitmap.h"
#include "platform/forms/graphics/jpegimage.h"
#include "platform/forms/graphics/picture.h"
#include "platform/rtl/atomicfile.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/sysutils.h"
#include "vcontrols/buttons/vcshapebtn.h"
#include "vcontrols/imaging/vcimager.h"

namespace {

// The weekday rows, Monday first (DayOfTheWeek counts Monday as 1).
constexpr TOptionKey WeekdayKeys[7] = {TOptionKey::PictureMonday,    TOptionKey::PictureTuesday,
                                       TOptionKey::PictureWednesday, TOptionKey::PictureThursday,
                                       TOptionKey::PictureFriday,    TOptionKey::PictureSaturday,
                                       TOptionKey::PictureSunday};

// A number with leading zeros to four digits; a longer one in full.
std::string FourDigits(int64_t Number) {
  std::string Digits = IntToStr(Number);
  if (Number >= 0 && Digits.size() < 4) Digits.insert(0, 4 - Digits.size(), '0');
  return Digits;
}

// A time of day in whole milliseconds, so that the ends of the schedule compare exactly.
int64_t Milliseconds(TDateTime Time) {
  return std::llround((Time - std::floor(Time)) * 86400000.0);
}

// Inside the daily window From..To, both ends included. A window whose end comes before its
// start wraps past midnight; one whose ends are equal allows the whole day.
bool InSchedule(int64_t Now, int64_t From, int64_t To) {
  if (From < To) return Now >= From && Now <= To;
  return !(Now < From && Now > To);
}

}  // namespace

// ---- the picture timer ---------------------------------------------------------------------

void TPictureSaver::TimerTick() {
  if (FBusy) return;
  TTimer* Timer = FControls.Timer;
  Timer->SetEnabled(false);
  FBusy = true;
  // Cleared below before the button turns back; the guard covers a failure that is no Exception.
  TScopeExit NotBusy([this] {
    FBusy = false;
    FSaveNow = false;
  });
  FControls.PictureButton->SetColor(clYellow);
  Application->ProcessMessages();
  try {
    SavePictureLocally();
  } catch (const Exception&) {
    FWindow.WriteLog("Save picture failed");
  }
  FBusy = false;
  FSaveNow = false;
  // An immediate save borrowed the timer with an interval of 1: give the timed one back.
  if (Timer->Interval() == 1) Timer->SetInterval(uint32_t(std::max(FSavedInterval, 0)));
  if (FWindow.Options().Checked(TOptionKey::EnablePicture)) {
    Timer->SetEnabled(true);
    FControls.PictureButton->SetColor(clLime);
  } else {
    FControls.PictureButton->SetColor(clMoneyGreen);
  }
  Application->ProcessMessages();
}

void TPictureSaver::CaptureImageNow() {
  const TOptionTable& Options = FWindow.Options();
  if (Options.Checked(TOptionKey::PlayCaptureSound))
    FWindow.PlaySoundFile(Options.Text(TOptionKey::PlayCaptureSoundFileName));
  RequestNow();
}

void TPictureSaver::RequestNow() {
  FSaveNow = true;
  TTimer* Timer = FControls.Timer;
  // The timer fires at once; its tick puts the interval back.
  if (Timer->Interval() != 1) FSavedInterval = int32_t(Timer->Interval());
  Timer->SetInterval(1);
  Timer->SetEnabled(true);
}

void TPictureSaver::ApplyInterval() {
  TOptionTable& Options = FWindow.Options();
  uint32_t Interval = 0;
  if (IntervalFromOptionText(Options.Integer(TOptionKey::PictureValue),
                             Options.Text(TOptionKey::PicturePeriod), Interval))
    FControls.Timer->SetInterval(Interval);
}

void TPictureSaver::ApplyEnabled() {
  TOptionTable& Options = FWindow.Options();
  const bool Enabled = Options.Checked(TOptionKey::EnablePicture);
  if (Enabled) {
    if (Options.Checked(TOptionKey::PictureInterval)) FControls.Timer->SetEnabled(true);
    FControls.PictureButton->SetColor(clLime);
  } else {
    FControls.Timer->SetEnabled(false);
    FControls.PictureButton->SetColor(clMoneyGreen);
  }
  FControls.PictureButton->SetDown(Enabled);
}

// ---- one picture ---------------------------------------------------------------------------

void TPictureSaver::SavePictureLocally() {
  if (!PictureDue()) return;
  const int32_t Kept = KeptCount();
  const std::string Folder = PictureFolder();
  const TPictureName Name = NextFileName(Folder, Kept);
  // In the tray the live picture is not composed; a fresh frame is taken first.
  if (FWindow.InTray()) FWindow.Capture().PreviewTick();
  const bool AsJpeg = FWindow.Options().Text(TOptionKey::PictureFormat) == "JPEG";
  TJPEGImage Jpeg;
  if (AsJpeg && !PrepareJpeg(Jpeg)) return;
  ShowLastShot();
  WritePicture(Name, AsJpeg, Jpeg);
}

// Due: timed pictures on, or an immediate one asked for; with a schedule, the weekday for every
// picture and the daily window for timed ones.
bool TPictureSaver::PictureDue() {
  const TOptionTable& Options = FWindow.Options();
  if (!((Options.Checked(TOptionKey::EnablePicture) && Options.Checked(TOptionKey::PictureInterval)) ||
        FSaveNow))
    return false;
  if (!Options.Checked(TOptionKey::PictureSchedule)) return true;
  const TDateTime Current = Now();
  if (!Options.Checked(WeekdayKeys[DayOfTheWeek(Current) - 1])) return false;
  return FSaveNow || InSchedule(Milliseconds(Current), Milliseconds(FControls.ScheduleFrom->Time()),
                                Milliseconds(FControls.ScheduleTo->Time()));
}

// How many numbered files are kept. A hand-edited file may hold more than the editor allows;
// shifting that many numbers would hold the program up for minutes at every picture, so the
// editor's limit holds here too.
int32_t TPictureSaver::KeptCount() {
  const int32_t Limit = int32_t(FControls.SaveLast->MaxValue());
  const std::string SaveLast = Trim(FWindow.Options().Text(TOptionKey::PictureSaveLast));
  int32_t Kept = 0;
  if (!TryStrToInt(SaveLast, Kept)) {
    // The row's editor takes a fraction, as every number row does, and its whole part counts;
    // a text that is no number fails the save.
    double Number = 0;
    if (!NumberFromOptionText(SaveLast, Number)) Kept = StrToInt(SaveLast);
    Kept = int32_t(std::clamp(std::trunc(Number), double(INT32_MIN), double(INT32_MAX)));
  }
  if (Limit > 0 && Kept > Limit) Kept = Limit;
  return Kept;
}

// The folder, made when it is missing (one level; a failure shows as a failed write), with its
// trailing "/".
std::string TPictureSaver::PictureFolder() {
  std::string Folder = Trim(FWindow.Options().Text(TOptionKey::PictureTargetFolder));
  if (Folder.empty()) Folder = ProgramFolder() + "My Pictures";
  if (!DirectoryExists(Folder)) CreateDir(ExcludeTrailingPathDelimiter(Folder));
  return IncludeTrailingPathDelimiter(Folder);
}

// The name of the new picture; the direct save order advances its counter, the shifting order
// says which older pictures move up.
TPictureSaver::TPictureName TPictureSaver::NextFileName(const std::string& Folder, int32_t Kept) {
  const TOptionTable& Options = FWindow.Options();
  const std::string SaveLast = Options.Text(TOptionKey::PictureSaveLast);
  const std::string Name = Trim(Options.Text(TOptionKey::PictureFileName));
  const size_t LastStop = Name.rfind('.');
  TPictureName Result;
  Result.Extension = LastStop == std::string::npos ? "" : Trim(Name.substr(LastStop));
  const bool Numbered = !SaveLast.empty() && SaveLast != "0";
  std::string FileName = Name;
  if (Numbered) {
    Result.Base = Name.substr(0, Name.find('.'));
    FileName = Result.Base + "0001" + Result.Extension;
  }
  if (Options.Checked(TOptionKey::DirectSaveOrder)) {
    if (FDirectSaveNumber < 1) FDirectSaveNumber = 1;  // a hand-edited counter starts again
    // Without numbering the whole name is written over, as it is without the direct order (a
    // bare number for a name would surprise); the counter then stays at 1.
    if (Numbered) FileName = Result.Base + FourDigits(FDirectSaveNumber) + Result.Extension;
    FDirectSaveNumber = FDirectSaveNumber < Kept ? FDirectSaveNumber + 1 : 1;
  } else {
    Result.Shifted = Kept;
  }
  Result.Path = Folder + FileName;
  return Result;
}

// Makes room for the new picture: the picture of the highest kept number goes and every other
// moves up by one, the newest last.
void TPictureSaver::ShiftOlderPictures(const TPictureName& Name) {
  const std::string Folder = ExtractFilePath(Name.Path);
  for (int32_t Number = Name.Shifted; Number >= 2; --Number) {
    const std::string Older = Folder + Name.Base + FourDigits(Number) + Name.Extension;
    const std::string Newer = Folder + Name.Base + FourDigits(Number - 1) + Name.Extension;
    if (FileExists(Older)) DeleteFile(Older);
    if (FileExists(Newer)) RenameFile(Newer, Older);
  }
}

// A JPEG image of the composed picture, at the chosen quality; false (logged) when it cannot be
// made.
bool TPictureSaver::PrepareJpeg(TJPEGImage& Jpeg) {
  try {
    TBitmap Composed;
    FWindow.Composer().CopyComposedPicture(Composed);
    Jpeg.Assign(&Composed);
    const double Quality = OptionNumber(FControls.JpegQuality);
    Jpeg.SetCompressionQuality(std::isnan(Quality) ? 90
                                                   : int32_t(std::trunc(std::clamp(Quality, 0.0, 100.0))));
    return true;
  } catch (const Exception&) {
    FWindow.WriteLog("Assign jpg failed");
    return false;
  }
}

// The last-saved view shows the picture.
void TPictureSaver::ShowLastShot() {
  TComposer& Composer = FWindow.Composer();
  Composer.SetShowingLastShot(true);
  try {
    FControls.LastShot->Picture()->Assign(Composer.ComposedPicture());
    FControls.ActionLastSaved->SetEnabled(true);
    FSaveNow = false;
  } catch (const Exception&) {
    FWindow.WriteLog("Assign last saved image failed");
  }
  Composer.SetShowingLastShot(false);
}

void TPictureSaver::WritePicture(const TPictureName& Name, bool AsJpeg, TJPEGImage& Jpeg) {
  try {
    TMemoryStream Image;
    if (AsJpeg) {
      if (Jpeg.Empty()) throw EInvalidGraphic("There is no picture to save");
      Jpeg.SaveToStream(Image);
    } else {
      TBitmap Composed;
      FWindow.Composer().CopyComposedPicture(Composed);
      if (Composed.Empty()) throw EInvalidGraphic("There is no picture to save");
      Composed.SetPixelFormat(pf24bit);
      Composed.SaveToStream(Image);
    }
    std::string Error;
    const std::string_view Bytes(static_cast<const char*>(Image.Memory()), size_t(Image.Size()));
    if (Name.Shifted < 2) {
      if (!WriteFileAtomically(Name.Path, Bytes, &Error))
        throw EFCreateError(Format(SFCreateError, Name.Path, Error));
      return;
    }
    // Written whole under a name of its own first; the older pictures move up only then.
    const std::string Staged = TemporaryNameBeside(Name.Path, "new");
    if (!WriteFileAtomically(Staged, Bytes, &Error))
      throw EFCreateError(Format(SFCreateError, Name.Path, Error));
    ShiftOlderPictures(Name);
    if (!RenameFile(Staged, Name.Path)) {
      const int Reason = errno;
      DeleteFile(Staged);
      throw EFCreateError(Format(SFCreateError, Name.Path, std::strerror(Reason)));
    }
  } catch (const Exception&) {
    FWindow.WriteLog("Save picture failed");
    FWindow.ShowStatusMessage("Save locally failed");
  }
}
