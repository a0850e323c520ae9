/*
 * Finds, reads and writes thumbnails in the per-user cache folder. A file's path becomes a file
 * URI, the MD5 sum of that URI names the PNG, and PNG text chunks record the URI and modification
 * time, so a cached file is accepted only when both match. GetThumbnail tries the sized thumbnail
 * first, then a failure marker that it reads without decoding, and only then loads the source,
 * scales it and writes the result. A source that throws leaves a one-pixel marker carrying the
 * same text. Every write goes to a temporary file that is renamed into place, so readers see
 * either the old file or the whole new one.
 */
#include "platform/shell/thumbnailcache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/capture/avireader.h"
#include "platform/gdi/imagefile/imagefile.h"
#include "platform/gdi/imagefile/pngfile.h"
#include "platform/rtl/atomicfile.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/shell/icontheme.h"
#include "platform/shell/mimetypes.h"
#include "platform/shell/pngtext.h"

extern "C" {
#include <libavutil/md5.h>
}

namespace {

constexpr const char* FailFolder = "fail/korcam-1.1";
constexpr const char* Software = "Korvane Webcam";
// A thumbnail is a small PNG; a file claiming more is not one of ours to read.
constexpr size_t MaxThumbnailBytes = size_t(4) << 20;

// Bytes kept as they are in a URI path; every other byte, including a space and each byte of a
// multi-byte UTF-8 character, is escaped by FileUri.
bool KeptInPath(unsigned char C) {
  return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') ||
         std::strchr("!$&'()*+,-./:=@_~", C) != nullptr;
}

// The 16-byte MD5 digest as 32 lowercase hex digits, high nibble first: a byte 0x3c becomes "3c".
std::string Md5Hex(const std::string& Text) {
  uint8_t Sum[16];
  av_md5_sum(Sum, reinterpret_cast<const uint8_t*>(Text.data()), Text.size());
  static const char Digits[] = "0123456789abcdef";
  std::string Hex;
  for (uint8_t Byte : Sum) {
    Hex += Digits[Byte >> 4];
    Hex += Digits[Byte & 15];
  }
  return Hex;
}

// Makes Folder and its parents, each for the user alone.
bool MakePrivateFolder(const std::string& Folder) {
  std::error_code Error;
  std::filesystem::create_directories(Folder, Error);
  if (Error) return false;
  ::chmod(Folder.c_str(), 0700);
  return true;
}

// Writes Bytes to Path through a temporary name beside it, readable by the user alone.
bool WritePrivateFile(const std::string& Path, const std::vector<uint8_t>& Bytes) {
  const std::string Folder = Path.substr(0, Path.find_last_of('/'));
  if (!MakePrivateFolder(Folder)) return false;
  std::string Temporary = Path + ".XXXXXX";
  // mkstemp replaces the six X's in place with a unique suffix and creates the file exclusively,
  // so two writers of the same thumbnail each get their own temporary file.
  const int Descriptor = ::mkstemp(Temporary.data());
  if (Descriptor < 0) return false;
  ::fchmod(Descriptor, 0600);
  size_t Written = 0;
  while (Written < Bytes.size()) {
    const ssize_t Put = ::write(Descriptor, Bytes.data() + Written, Bytes.size() - Written);
    // A write interrupted by a signal is retried; any other error, or a write of zero bytes, ends
    // the loop with Written short.
    if (Put < 0 && errno == EINTR) continue;
    if (Put <= 0) break;
    Written += size_t(Put);
  }
  // Because of the short-circuit, close runs only after a complete write, and a failing close also
  // makes the write incomplete.
  const bool Complete = Written == Bytes.size() && ::close(Descriptor) == 0;
  if (!Complete || ::rename(Temporary.c_str(), Path.c_str()) != 0) {
    // The descriptor is still open only when the write fell short, since close was skipped then;
    // after a complete write it was already closed, whether close or rename failed.
    if (Written != Bytes.size()) ::close(Descriptor);
    ::unlink(Temporary.c_str());
    return false;
  }
  return true;
}

// The marks of a cached file, when it belongs to Uri at MTime.
bool Fresh(const TPngTexts& Texts, const std::string& Uri, int64_t MTime) {
  const std::string* ForUri = FindPngText(Texts, "Thumb::URI");
  const std::string* ForTime = FindPngText(Texts, "Thumb::MTime");
  // MTime is compared as its decimal text, so a stored "12345" matches only MTime 12345; a file
  // lacking either mark is never fresh.
  return ForUri && ForTime && *ForUri == Uri && *ForTime == std::to_string(MTime);
}

std::optional<TBgraImage> ReadMarked(const std::string& File, const std::string& Uri, int64_t MTime,
                                     bool Decode) {
  std::string Content;
  if (File.empty() || ReadFileContent(File, Content, MaxThumbnailBytes) != TFileReadResult::Read)
    return std::nullopt;
  const std::span<const uint8_t> Bytes(reinterpret_cast<const uint8_t*>(Content.data()), Content.size());
  TPngTexts Texts;
  ReadPngTexts(Bytes, Texts);
  if (!Fresh(Texts, Uri, MTime)) return std::nullopt;
  // A fresh file read without decoding comes back as an empty image that still counts as present;
  // the failure marker is checked this way.
  if (!Decode) return TBgraImage{};
  // A PNG that does not decode within 1024 by 1024 pixels counts as no thumbnail, so GetThumbnail
  // makes it again.
  try {
    TImageLimits Limits;
    Limits.MaxWidth = Limits.MaxHeight = 1024;
    Limits.MaxPixels = int64_t(1024) * 1024;
    return DecodePng(Bytes, Limits);
  } catch (const Exception&) {
    return std::nullopt;
  }
}

TPngTexts Marks(const std::string& Path, const std::string& Uri, int64_t MTime) {
  TPngTexts Texts{{"Thumb::URI", Uri}, {"Thumb::MTime", std::to_string(MTime)}, {"Software", Software}};
  struct stat Info {};
  // Thumb::Size is recorded only when stat succeeds; the URI, MTime and Software marks are always
  // present.
  if (::stat(Path.c_str(), &Info) == 0) Texts.emplace_back("Thumb::Size", std::to_string(Info.st_size));
  // The MIME type is taken from the last path component; with no slash, find_last_of gives npos,
  // npos + 1 wraps to 0, and the whole path is used.
  Texts.emplace_back("Thumb::Mime", MimeTypeOfName(Path.substr(Path.find_last_of('/') + 1)));
  return Texts;
}

// Rows in Packed are stored bottom-up at three bytes a pixel, each padded to a multiple of four
// bytes: width 5 takes 15 bytes and a stride of 16. Row Y of the picture comes from stored row
// Height - 1 - Y, and alpha is set to 255.
TBgraImage FromBottomUpDib(const uint8_t* Packed) {
  BITMAPINFOHEADER Header;
  // Copied out rather than cast, since Packed need not be aligned for the header.
  std::memcpy(&Header, Packed, sizeof Header);
  TBgraImage Picture;
  Picture.Resize(Header.biWidth, std::abs(Header.biHeight));
  const uint8_t* Bits = Packed + Header.biSize;
  const size_t Stride = (size_t(Header.biWidth) * 3 + 3) & ~size_t(3);
  for (int Y = 0; Y < Picture.Height; ++Y) {
    const uint8_t* In = Bits + size_t(Picture.Height - 1 - Y) * Stride;
    uint8_t* Out = Picture.Row(Y);
    for (int X = 0; X < Picture.Width; ++X, In += 3, Out += 4) {
      Out[0] = In[0];
      Out[1] = In[1];
      Out[2] = In[2];
      Out[3] = 255;
    }
  }
  return Picture;
}

}  // namespace

std::string FileUri(const std::string& Path) {
  static const char Digits[] = "0123456789ABCDEF";
  std::string Uri = "file://";
  for (unsigned char C : Path) {
    if (KeptInPath(C)) {
      Uri += char(C);
    } else {
      Uri += '%';
      Uri += Digits[C >> 4];
      Uri += Digits[C & 15];
    }
  }
  return Uri;
}

std::string ThumbnailFolder() {
  // Only absolute values are used. An unset, empty or relative XDG_CACHE_HOME falls back to HOME,
  // and without an absolute HOME the result is empty, which turns off all cache reads and writes.
  if (const char* Cache = std::getenv("XDG_CACHE_HOME"); Cache && *Cache == '/')
    return std::string(Cache) + "/thumbnails";
  if (const char* Home = std::getenv("HOME"); Home && *Home == '/')
    return std::string(Home) + "/.cache/thumbnails";
  return std::string();
}

std::string ThumbnailPath(const std::string& Uri, TThumbnailSize Size) {
  const std::string Folder = ThumbnailFolder();
  if (Folder.empty()) return std::string();
  // Size picks only the subfolder; both sizes use the same file name for a given URI.
  return Folder + (Size == TThumbnailSize::Large ? "/large/" : "/normal/") + Md5Hex(Uri) + ".png";
}

std::string FailedThumbnailPath(const std::string& Uri) {
  const std::string Folder = ThumbnailFolder();
  return Folder.empty() ? std::string() : Folder + "/" + FailFolder + "/" + Md5Hex(Uri) + ".png";
}

// The same lookup as the first step of GetThumbnail, without making anything on a miss.
std::optional<TBgraImage> ReadCachedThumbnail(const std::string& Path, int64_t MTime, TThumbnailSize Size) {
  const std::string Uri = FileUri(Path);
  return ReadMarked(ThumbnailPath(Uri, Size), Uri, MTime, true);
}

TBgraImage LoadThumbnailSource(const std::string& Path) {
  const std::string Type = MimeTypeOfName(Path.substr(Path.find_last_of('/') + 1));
  if (Type == "video/x-msvideo") {
    TAviReader Reader;
    // Frame points into Reader, so FromBottomUpDib must copy it into the returned picture before
    // Reader is destroyed at the end of this block.
    const uint8_t* Frame = Reader.Open(Path) ? Reader.FrameAt(0) : nullptr;
    if (!Frame) throw EInvalidGraphic("The movie has no picture that can be read");
    return FromBottomUpDib(Frame);
  }
  return LoadImageFile(Path);
}

TThumbnail GetThumbnail(const std::string& Path, int64_t MTime, TThumbnailSize Size) {
  TThumbnail Result;
  const std::string Uri = FileUri(Path);
  if (auto Cached = ReadMarked(ThumbnailPath(Uri, Size), Uri, MTime, true)) {
    Result.State = TThumbnailState::Cached;
    Result.Picture = std::move(*Cached);
    return Result;
  }
  // A fresh failure marker returns Result unchanged, whose State defaults to Failed, without
  // opening the source.
  if (ReadMarked(FailedThumbnailPath(Uri), Uri, MTime, false)) return Result;
  try {
    const TBgraImage Source = LoadThumbnailSource(Path);
    int Width = 0, Height = 0;
    // When FitInto leaves the size unchanged, the source is copied instead of being scaled.
    FitInto(Source.Width, Source.Height, int(Size), Width, Height);
    Result.Picture =
        Width == Source.Width && Height == Source.Height ? Source : ScaleImage(Source, Width, Height);
    Result.State = TThumbnailState::Made;
    const std::vector<uint8_t> Png = AddPngTexts(EncodePng(Result.Picture.View()), Marks(Path, Uri, MTime));
    // A failed write is ignored; the caller still gets the picture as Made.
    if (const std::string Target = ThumbnailPath(Uri, Size); !Target.empty()) WritePrivateFile(Target, Png);
  } catch (const std::exception&) {
    // A file that cannot be made into a thumbnail is marked, so nobody decodes it again until it
    // changes.
    Result = TThumbnail{};
    // Result was reset because the exception may come after State was set to Made, as from
    // EncodePng. The marker is one pixel with all bytes zero and carries the same marks as a real
    // thumbnail, so Fresh accepts it.
    TBgraImage Dot;
    Dot.Resize(1, 1);
    std::fill(Dot.Pixels.begin(), Dot.Pixels.end(), 0);
    if (const std::string Target = FailedThumbnailPath(Uri); !Target.empty())
      WritePrivateFile(Target, AddPngTexts(EncodePng(Dot.View()), Marks(Path, Uri, MTime)));
  }
  return Result;
}
