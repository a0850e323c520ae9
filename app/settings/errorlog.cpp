#include "app/settings/errorlog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "app/settings/optiontable.h"
#include "app/settings/optiontext.h"
#include "kvcontrols/editors/edits/kvspinedit.h"
#include "platform/rtl/atomicfile.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/sysutils.h"

std::string ErrorLogEntry(TDateTime Time, const std::string& Message) {
  return FormatDateTime("mm/dd/yyyy hh:nn:ss.zzz", Time) + "  " + Message;
}

std::string ErrorLogPath(const std::string& LogFileText, const std::string& ProgramFolder) {
  const std::string Name = Trim(LogFileText);
  return ExtractFileName(Name) == Name ? ProgramFolder + Name : Name;
}

namespace {

bool WriteAll(int File, const std::string& Text) {
  size_t Done = 0;
  while (Done < Text.size()) {
    const ssize_t Written = ::write(File, Text.data() + Done, Text.size() - Done);
    if (Written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    Done += size_t(Written);
  }
  return true;
}

}  // namespace

bool AppendErrorLogEntry(const std::string& Path, const std::string& Entry, bool ControlSize,
                         int64_t MaxBytes) {
  const std::string Line = Entry + "\r\n";
  // Only into a regular file: a FIFO nobody reads would hold the program at its first entry
  // (O_NONBLOCK makes that open fail at once), and a device is no log.
  const int File = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0644);
  if (File < 0) return false;
  struct stat Info {};
  const off_t Size = ::fstat(File, &Info) == 0 && S_ISREG(Info.st_mode) ? ::lseek(File, 0, SEEK_END) : -1;
  if (Size < 0) {
    ::close(File);
    return false;
  }
  if (ControlSize && MaxBytes < int64_t(Size) + int64_t(Entry.size())) {
    ::close(File);
    std::string Old;
    // Whatever its size: a log that grew while its size was not controlled is trimmed as well.
    const size_t Limit = std::max<size_t>(DefaultMaxFileBytes, size_t(Size) + (size_t(1) << 20));
    if (ReadFileContent(Path, Old, Limit) != TFileReadResult::Read) return false;
    std::string Kept;
    if (int64_t(Old.size()) > ErrorLogTrimStep) {
      const size_t LineFeed = Old.find('\n', size_t(ErrorLogTrimStep));
      if (LineFeed != std::string::npos) Kept = Old.substr(LineFeed + 1);
    }
    return ReplaceFileContent(Path, Kept + Line);
  }
  const bool Written = WriteAll(File, Line);
  // A disk that fills in the middle of the entry keeps no piece of it: the next entry would
  // follow the piece on its line. (A file that cannot be cut either is left as it is.)
  [[maybe_unused]] const int Cut = Written ? 0 : ::ftruncate(File, Size);
  return ::close(File) == 0 && Written;
}

void TErrorLog::Write(const std::string& Message) const {
  if (!FOptions.Checked(TOptionKey::ErrorHistory)) return;
  const std::string Path = ErrorLogPath(FOptions.Text(TOptionKey::LogFile), ProgramFolder());
  const bool ControlSize = FOptions.Checked(TOptionKey::ControlSize);
  // The spin editor keeps "Max file size" a whole number; a text that is not one (a settings
  // file edited by hand before it was read) leaves the file without a limit rather than trimming
  // it by a guess.
  int32_t MaxKilobytes = 0;
  bool HasLimit = TryStrToInt(FOptions.Text(TOptionKey::MaxFileSize), MaxKilobytes);
  // A fraction, as the editor lets it be typed, is the whole kilobytes before it.
  if (double Fraction = 0;
      !HasLimit && NumberFromOptionText(FOptions.Text(TOptionKey::MaxFileSize), Fraction)) {
    MaxKilobytes = int32_t(std::clamp(std::trunc(Fraction), -1e9, 1e9));
    HasLimit = true;
  }
  // A number typed past the editor's bounds (5 for 16) would wipe the history at the next entry.
  if (FMaxFileSize && HasLimit)
    MaxKilobytes = int32_t(kvSpinClamp(MaxKilobytes, FMaxFileSize->MinValue(), FMaxFileSize->MaxValue()));
  AppendErrorLogEntry(Path, ErrorLogEntry(Now(), Message), ControlSize && HasLimit,
                      int64_t(MaxKilobytes) * 1024);
}
