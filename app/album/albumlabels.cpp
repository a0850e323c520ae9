#include "app/album/albumlabels.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "platform/rtl/fileutils.h"
#include "platform/rtl/sysutils.h"

std::string SizeLabel(int32_t Width, int32_t Height) {
  return IntToStr(Width) + "x" + IntToStr(Height);
}

std::string FileSizeLabel(const std::string& Path) {
  // Opened as a reader opens it: a file that cannot be read counts as empty. Without blocking, so
  // that a pipe under a picture's name cannot hold the page.
  int64_t Bytes = 0;
  const int File = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (File >= 0) {
    const off_t End = ::lseek(File, 0, SEEK_END);
    if (End > 0) Bytes = int64_t(End);
    ::close(File);
  }
  return IntToStr((Bytes + 1023) / 1024) + " Kb";
}

std::string PositionLabel(int Index, int Count) {
  return IntToStr(Index + 1) + " from " + IntToStr(Count);
}

namespace {

// The byte of Value at Index, counted from the lowest.
unsigned ByteOf(uint32_t Value, int Index) {
  return (Value >> (8 * Index)) & 0xFF;
}

}  // namespace

std::string MovieTimeLabel(TMPTimeFormats Format, uint32_t Value) {
  char Text[64];
  switch (Format) {
    case tfMilliseconds:
      std::snprintf(Text, sizeof Text, "%02u:%02u:%02u.%03u", Value / 3600000, Value / 60000 % 60,
                    Value / 1000 % 60, Value % 1000);
      break;
    case tfHMS:
      std::snprintf(Text, sizeof Text, "%02u:%02u:%02u", ByteOf(Value, 0) % 60, ByteOf(Value, 1) % 60,
                    ByteOf(Value, 2) % 60);
      break;
    // Minutes, seconds and frames, as the other packed formats show their parts.
    case tfMSF:
      std::snprintf(Text, sizeof Text, "%02u:%02u:%02u", ByteOf(Value, 0), ByteOf(Value, 1),
                    ByteOf(Value, 2));
      break;
    case tfFrames:
      std::snprintf(Text, sizeof Text, "%u", Value);
      break;
    case tfSMPTE24:
    case tfSMPTE25:
    case tfSMPTE30:
    case tfSMPTE30Drop:
      return "";
    case tfBytes:
    case tfSamples:
      std::snprintf(Text, sizeof Text, "%08u", Value);
      break;
    case tfTMSF:
      std::snprintf(Text, sizeof Text, "%03u-%03u-%02u:%02u", ByteOf(Value, 0), ByteOf(Value, 3),
                    ByteOf(Value, 1), ByteOf(Value, 2));
      break;
    default:
      return "00:00:00.00";
  }
  return Text;
}

std::string UpperExtension(const std::string& Path) {
  return UpperCase(ExtractFileExt(Path));
}

bool IsPictureExtension(const std::string& Extension) {
  return Extension == ".JPG" || Extension == ".BMP";
}

bool IsMovieExtension(const std::string& Extension) {
  return Extension == ".AVI";
}
