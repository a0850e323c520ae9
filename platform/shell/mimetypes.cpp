/*
 * Answers file types by name from the shared MIME database's globs2 and generic-icons files. One
 * process-wide TMimeDatabase reads these files lazily, once, under its mutex. Load sorts each
 * parsed glob into one of three tables: plain "*.ext" patterns keyed by lowered extension, literal
 * whole names, and the rest for fnmatch. TypeOf tries the tables in that order through TMatch,
 * which keeps the highest weight and, on a tie, the longest pattern. Only when nothing matches
 * does it try the built-in extension table and then UnknownMimeType; ForgetMimeDatabase clears the
 * tables so the next call reads the files again.
 */
#include "platform/shell/mimetypes.h"

#include <fnmatch.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/rtl/atomicfile.h"
#include "platform/rtl/sysutils.h"
#include "platform/shell/desktopapps.h"

namespace {

// The database holds a few thousand globs; a file claiming far more is not one.
constexpr size_t MaxGlobs = 100000;
// Glob files are small; one far larger is not read.
constexpr size_t MaxDatabaseBytes = size_t(8) << 20;

struct TBuiltIn {
  const char* Extension;
  const char* Type;
};
// The types of the program's own files and of what sits beside them, known without a database.
constexpr TBuiltIn BuiltInTypes[] = {
    {"jpg", "image/jpeg"},      {"jpeg", "image/jpeg"}, {"jpe", "image/jpeg"},
    {"bmp", "image/bmp"},       {"png", "image/png"},   {"gif", "image/gif"},
    {"tif", "image/tiff"},      {"tiff", "image/tiff"}, {"ico", "image/vnd.microsoft.icon"},
    {"avi", "video/x-msvideo"}, {"wav", "audio/x-wav"}, {"mp3", "audio/mpeg"},
    {"txt", "text/plain"},      {"log", "text/x-log"},  {"ini", "text/plain"},
};

// Only A to Z are folded; every other byte, including those of UTF-8 names, passes unchanged.
std::string AsciiLower(std::string_view Text) {
  std::string Result(Text);
  for (char& C : Result)
    if (C >= 'A' && C <= 'Z') C = char(C - 'A' + 'a');
  return Result;
}

// These are the characters fnmatch treats as special; a pattern without them can be compared as
// plain text instead of matched.
bool HasWildcard(std::string_view Text) {
  return Text.find_first_of("*?[") != std::string_view::npos;
}

// Weight -1 lies below any parsed weight (0 to 999), so the first offer always wins. A later offer
// replaces it only with a higher weight, or with the same weight and a longer pattern.
struct TMatch {
  int Weight = -1;
  size_t Length = 0;
  std::string Type;
  void Offer(int AWeight, size_t ALength, const std::string& AType) {
    if (AWeight > Weight || (AWeight == Weight && ALength > Length)) {
      Weight = AWeight;
      Length = ALength;
      Type = AType;
    }
  }
};

class TMimeDatabase {
 public:
  std::string TypeOf(const std::string& Name) {
    std::lock_guard Lock(FMutex);
    Load();
    const std::string Lower = AsciiLower(Name);
    TMatch Best;
    // Whole names ("Makefile"), then every suffix after a dot ("tar.gz", then "gz").
    if (auto Found = FLiteral.find(Lower); Found != FLiteral.end())
      Best.Offer(Found->second.first, Name.size(), Found->second.second);
    // For "a.tar.gz" the suffixes tried are "tar.gz", then "gz". Each is offered with its size
    // plus 2, the length of "*.tar.gz" (8) against "*.gz" (4), so the longer wins at equal weight.
    for (size_t Dot = Lower.find('.'); Dot != std::string::npos; Dot = Lower.find('.', Dot + 1)) {
      const std::string Suffix = Lower.substr(Dot + 1);
      if (auto Found = FExtensions.find(Suffix); Found != FExtensions.end())
        Best.Offer(Found->second.first, Suffix.size() + 2, Found->second.second);
    }
    for (const TMimeGlob& Glob : FOthers) {
      // A glob lighter than the best so far cannot win, so fnmatch is skipped for it. A
      // case-insensitive glob is matched with FNM_CASEFOLD against the name as given, not the
      // lowered copy.
      if (Glob.Weight < Best.Weight) continue;
      const int Flags = Glob.CaseSensitive ? 0 : FNM_CASEFOLD;
      if (fnmatch(Glob.Pattern.c_str(), Name.c_str(), Flags) == 0)
        Best.Offer(Glob.Weight, Glob.Pattern.size(), Glob.Type);
    }
    if (!Best.Type.empty()) return Best.Type;
    // The built-in list is used only when the database gave nothing, and only for the last
    // extension: "a.tar.JPG" lowers to "a.tar.jpg" and gives image/jpeg.
    const size_t Dot = Lower.rfind('.');
    if (Dot != std::string::npos)
      for (const TBuiltIn& Known : BuiltInTypes)
        if (Lower.compare(Dot + 1, std::string::npos, Known.Extension) == 0) return Known.Type;
    return UnknownMimeType;
  }

  std::string GenericIcon(const std::string& Type) {
    std::lock_guard Lock(FMutex);
    Load();
    auto Found = FGenericIcons.find(Type);
    // The result is empty when the database names no generic icon for the type.
    return Found == FGenericIcons.end() ? std::string() : Found->second;
  }

  void Forget() {
    std::lock_guard Lock(FMutex);
    // Clearing the flag makes the next TypeOf or GenericIcon read the files again; the lock keeps
    // a reader from seeing half-cleared tables.
    FLoaded = false;
    FExtensions.clear();
    FLiteral.clear();
    FOthers.clear();
    FGenericIcons.clear();
  }

 private:
  // Runs with FMutex held by the caller. FLoaded is set before reading, so missing or unreadable
  // files are not tried again until Forget; they simply add nothing.
  void Load() {
    if (FLoaded) return;
    FLoaded = true;
    std::vector<std::string> Folders;
    if (const std::string Home = DataHomeFolder(); !Home.empty()) Folders.push_back(Home);
    for (const std::string& Folder : DataFolders()) Folders.push_back(Folder);
    // The user's database comes first; a later folder does not replace what an earlier one said
    // with the same weight.
    for (const std::string& Folder : Folders) {
      std::string Text;
      // Globs are added only when the read reports Read.
      if (ReadFileContent(Folder + "/mime/globs2", Text, MaxDatabaseBytes) == TFileReadResult::Read)
        for (TMimeGlob& Glob : ParseMimeGlobs(Text)) Add(std::move(Glob));
      if (ReadFileContent(Folder + "/mime/generic-icons", Text, MaxDatabaseBytes) == TFileReadResult::Read)
        for (auto& [Type, Icon] : ParseGenericIcons(Text)) FGenericIcons.emplace(Type, Icon);
    }
  }

  // A case-insensitive "*.ext" with no further wildcard goes to FExtensions under its lowered
  // extension, so "*.JPG" is stored as "jpg". A case-insensitive pattern without any wildcard goes
  // to FLiteral. Everything else goes to FOthers, up to MaxGlobs.
  void Add(TMimeGlob Glob) {
    const std::string_view Pattern = Glob.Pattern;
    if (!Glob.CaseSensitive && Pattern.size() > 2 && Pattern.substr(0, 2) == "*." &&
        !HasWildcard(Pattern.substr(2))) {
      auto& Slot = FExtensions[AsciiLower(Pattern.substr(2))];
      // A new slot has an empty type and is filled even at weight 0. An occupied one changes only
      // for a strictly higher weight, so the earlier folder wins ties.
      if (Slot.second.empty() || Glob.Weight > Slot.first) Slot = {Glob.Weight, Glob.Type};
    } else if (!Glob.CaseSensitive && !HasWildcard(Pattern)) {
      auto& Slot = FLiteral[AsciiLower(Pattern)];
      if (Slot.second.empty() || Glob.Weight > Slot.first) Slot = {Glob.Weight, Glob.Type};
    } else if (FOthers.size() < MaxGlobs) {
      FOthers.push_back(std::move(Glob));
    }
  }

  std::mutex FMutex;
  bool FLoaded = false;
  // Maps a lowered extension to its weight and type; FLiteral does the same for whole names.
  std::map<std::string, std::pair<int, std::string>> FExtensions;
  std::map<std::string, std::pair<int, std::string>> FLiteral;
  std::vector<TMimeGlob> FOthers;
  std::map<std::string, std::string> FGenericIcons;
};

TMimeDatabase& Database() {
  // A function-local static is built on first call; the language makes that construction
  // thread-safe.
  static TMimeDatabase Instance;
  return Instance;
}

// A type is "major/minor" of printable characters without blanks.
bool PlausibleType(std::string_view Type) {
  const size_t Slash = Type.find('/');
  // Rejects a leading slash, no slash, nothing after the slash, or more than 255 bytes. "image/"
  // fails because nothing follows the slash.
  if (Slash == 0 || Slash == std::string_view::npos || Slash + 1 >= Type.size() || Type.size() > 255)
    return false;
  // Blanks and control bytes fail the check. Bytes of 0x7F and above fail too, whether char is
  // signed (negative) or unsigned.
  return std::all_of(Type.begin(), Type.end(), [](char C) { return C > ' ' && C < 0x7F; });
}

// Splits on LF, drops one trailing CR, and leaves out empty lines and lines starting with '#'. The
// views point into Text, so Text must outlive the result.
std::vector<std::string_view> Lines(std::string_view Text) {
  std::vector<std::string_view> Result;
  size_t Start = 0;
  while (Start < Text.size()) {
    size_t End = Text.find('\n', Start);
    if (End == std::string_view::npos) End = Text.size();
    std::string_view Line = Text.substr(Start, End - Start);
    if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
    if (!Line.empty() && Line.front() != '#') Result.push_back(Line);
    Start = End + 1;
  }
  return Result;
}

}  // namespace

std::vector<TMimeGlob> ParseMimeGlobs(std::string_view Text) {
  std::vector<TMimeGlob> Globs;
  for (std::string_view Line : Lines(Text)) {
    if (Globs.size() >= MaxGlobs) break;
    // weight:type:pattern[:flags[:...]]
    const size_t First = Line.find(':');
    if (First == std::string_view::npos) continue;
    const size_t Second = Line.find(':', First + 1);
    if (Second == std::string_view::npos) continue;
    const std::string_view WeightText = Line.substr(0, First);
    // One to three digits only, so stoi cannot throw and the weight lies between 0 and 999.
    if (WeightText.empty() || WeightText.size() > 3 ||
        !std::all_of(WeightText.begin(), WeightText.end(), [](char C) { return C >= '0' && C <= '9'; }))
      continue;
    TMimeGlob Glob;
    Glob.Weight = std::stoi(std::string(WeightText));
    Glob.Type = std::string(Line.substr(First + 1, Second - First - 1));
    // The pattern runs to the next colon or the line's end. The flags field runs to the colon
    // after it, and CaseSensitive is set when it contains "cs": "50:text/x-c:*.C:cs" gives pattern
    // "*.C", case-sensitive.
    std::string_view Rest = Line.substr(Second + 1);
    const size_t Third = Rest.find(':');
    Glob.Pattern = std::string(Rest.substr(0, Third));
    if (Third != std::string_view::npos) {
      const std::string_view Flags = Rest.substr(Third + 1);
      Glob.CaseSensitive = Flags.substr(0, Flags.find(':')).find("cs") != std::string_view::npos;
    }
    // Fields are checked only after parsing, so a bad line is skipped whole.
    if (Glob.Pattern.empty() || Glob.Pattern.size() > 255 || !PlausibleType(Glob.Type)) continue;
    Globs.push_back(std::move(Glob));
  }
  return Globs;
}

std::vector<std::pair<std::string, std::string>> ParseGenericIcons(std::string_view Text) {
  std::vector<std::pair<std::string, std::string>> Icons;
  for (std::string_view Line : Lines(Text)) {
    if (Icons.size() >= MaxGlobs) break;
    const size_t Colon = Line.find(':');
    if (Colon == std::string_view::npos) continue;
    const std::string_view Type = Line.substr(0, Colon), Icon = Line.substr(Colon + 1);
    // The icon must be a bare name without '/', as in "image/jpeg:image-x-generic"; the type is
    // checked as for globs.
    if (!PlausibleType(Type) || Icon.empty() || Icon.size() > 255 || Icon.find('/') != std::string_view::npos)
      continue;
    Icons.emplace_back(std::string(Type), std::string(Icon));
  }
  return Icons;
}

std::string MimeTypeOfName(const std::string& Name) {
  return Database().TypeOf(Name);
}

std::vector<std::string> IconNamesForMimeType(const std::string& MimeType) {
  // Folders get a single name, with no generic fallbacks.
  if (MimeType == FolderMimeType) return {"folder"};
  std::vector<std::string> Names;
  std::string Own = MimeType;
  std::replace(Own.begin(), Own.end(), '/', '-');
  Names.push_back(Own);
  if (std::string Generic = Database().GenericIcon(MimeType); !Generic.empty()) Names.push_back(Generic);
  // Without a slash, the whole type counts as the major part.
  const std::string Major = MimeType.substr(0, MimeType.find('/'));
  if (Major == "image" || Major == "video" || Major == "audio" || Major == "text" || Major == "font" ||
      Major == "package")
    Names.push_back(Major + "-x-generic");
  Names.push_back("application-x-generic");
  Names.push_back("text-x-generic");
  // unique removes only neighbouring repeats. For "image/jpeg" with generic icon
  // "image-x-generic", the second "image-x-generic" from the major part follows the first and is
  // dropped, giving image-jpeg, image-x-generic, application-x-generic, text-x-generic.
  Names.erase(std::unique(Names.begin(), Names.end()), Names.end());
  return Names;
}

std::string MimeTypeDescription(const std::string& MimeType) {
  if (MimeType == FolderMimeType) return "Folder";
  if (MimeType == UnknownMimeType) return "File";
  if (MimeType == "video/x-msvideo") return "AVI video";
  const size_t Slash = MimeType.find('/');
  const std::string Major = MimeType.substr(0, Slash);
  std::string Minor = Slash == std::string::npos ? MimeType : MimeType.substr(Slash + 1);
  // Prefixes are stripped in this order, so "x-vnd." loses both.
  if (Minor.compare(0, 2, "x-") == 0) Minor.erase(0, 2);
  if (Minor.compare(0, 4, "vnd.") == 0) Minor.erase(0, 4);
  const char* Kind = Major == "image"   ? "picture"
                     : Major == "video" ? "video"
                     : Major == "audio" ? "sound"
                     : Major == "text"  ? "text"
                                        : "file";
  // "image/jpeg" gives "JPEG picture". A type without a slash keeps its whole text as the minor
  // part and gets "file".
  return UpperCase(Minor) + " " + Kind;
}

void ForgetMimeDatabase() {
  Database().Forget();
}
