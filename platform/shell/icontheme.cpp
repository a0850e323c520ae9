/*
 * Finds icons by name in the desktop's icon themes and loads them. ParseIconThemeIndex turns a
 * theme's index.theme into its folders and sizes. TIconTheme reads and caches those indexes per
 * theme, walks the chain of inherited themes that ends in hicolor, and in each theme prefers a
 * folder that matches the size over the nearest one. Load reads the chosen PNG, scales it to fit
 * and centres it on a transparent square, caching the result, or its absence, per size and list of
 * names. FMutex serialises Lookup and Load; Find, LookupInTheme and Index expect that lock to be
 * held.
 */
#include "platform/shell/icontheme.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <set>

#include "platform/gdi/imagefile/imagefile.h"
#include "platform/rtl/atomicfile.h"
#include "platform/rtl/sysutils.h"
#include "platform/shell/desktopapps.h"
#include "platform/shell/desktopentry.h"

namespace {

// An index lists a few hundred folders; themes inherit a handful of others.
constexpr size_t MaxFolders = 4096;
constexpr size_t MaxInherits = 16;
// Themes this deep in the chain are still searched, but the themes they inherit are not followed.
constexpr int MaxChainDepth = 8;
constexpr size_t MaxIndexBytes = size_t(4) << 20;
// Icons are small pictures; a file claiming more is not read.
constexpr int MaxIconDimension = 1024;

bool IsFile(const std::string& Path) {
  struct stat Info {};
  return ::stat(Path.c_str(), &Info) == 0 && S_ISREG(Info.st_mode);
}

// Accepts only a whole decimal number from 0 to 100000 once trimmed: " 12 " gives 12, while
// "12px", "-1" or a missing key give nothing, so the caller's default applies.
std::optional<int> Number(const std::optional<std::string>& Text) {
  if (!Text) return std::nullopt;
  const std::string Value = Trim(*Text);
  int Result = 0;
  const auto [End, Error] = std::from_chars(Value.data(), Value.data() + Value.size(), Result);
  if (Error != std::errc() || End != Value.data() + Value.size() || Result < 0 || Result > 100000)
    return std::nullopt;
  return Result;
}

std::vector<std::string> CommaList(const std::string& Text, size_t Limit) {
  std::vector<std::string> Items;
  size_t Start = 0;
  // Start may equal Text.size(), so a trailing empty item is read and then dropped: "a, ,b," gives
  // {a, b}. Limit counts only the items kept.
  while (Start <= Text.size() && Items.size() < Limit) {
    size_t End = Text.find(',', Start);
    if (End == std::string::npos) End = Text.size();
    std::string Item = Trim(Text.substr(Start, End - Start));
    // A folder or theme name never climbs out of its base folder.
    if (!Item.empty() && Item.find("..") == std::string::npos && Item.front() != '/')
      Items.push_back(std::move(Item));
    Start = End + 1;
  }
  return Items;
}

// Fixed folders match one size and Scalable ones MinSize to MaxSize; any other folder matches Size
// plus or minus Threshold, so a 32 folder with threshold 2 serves 30 to 34.
bool MatchesSize(const TIconThemeFolder& Folder, int Size) {
  switch (Folder.Kind) {
    case TIconThemeFolder::TKind::Fixed:
      return Folder.Size == Size;
    case TIconThemeFolder::TKind::Scalable:
      return Folder.MinSize <= Size && Size <= Folder.MaxSize;
    default:
      return Folder.Size - Folder.Threshold <= Size && Size <= Folder.Size + Folder.Threshold;
  }
}

// How far Size lies outside what the folder serves, 0 inside it: a Fixed 48 folder asked for 32
// gives 16.
int SizeDistance(const TIconThemeFolder& Folder, int Size) {
  switch (Folder.Kind) {
    case TIconThemeFolder::TKind::Fixed:
      return std::abs(Folder.Size - Size);
    case TIconThemeFolder::TKind::Scalable:
      if (Size < Folder.MinSize) return Folder.MinSize - Size;
      if (Size > Folder.MaxSize) return Size - Folder.MaxSize;
      return 0;
    default:
      if (Size < Folder.Size - Folder.Threshold) return Folder.MinSize - Size;
      if (Size > Folder.Size + Folder.Threshold) return Size - Folder.MaxSize;
      return 0;
  }
}

// GTK 3 settings are read before GTK 4, and a name holding '/' or ".." is ignored. With no usable
// name, Adwaita is chosen when any base holds it, and hicolor otherwise.
std::string DesktopThemeName(const std::vector<std::string>& Bases) {
  for (const char* Settings : {"/gtk-3.0/settings.ini", "/gtk-4.0/settings.ini"}) {
    std::string Text;
    if (ReadFileContent(ConfigHomeFolder() + Settings, Text, MaxIndexBytes) != TFileReadResult::Read)
      continue;
    if (auto Name = ParseDesktopFile(Text).Value("Settings", "gtk-icon-theme-name")) {
      const std::string Theme = Trim(*Name);
      if (!Theme.empty() && Theme.find('/') == std::string::npos && Theme.find("..") == std::string::npos)
        return Theme;
    }
  }
  for (const std::string& Base : Bases)
    if (IsFile(Base + "/Adwaita/index.theme")) return "Adwaita";
  return "hicolor";
}

// Search order: ~/.icons, then the user's data folder, then each system data folder, each with
// /icons added. HOME counts only when it is an absolute path.
std::vector<std::string> DesktopBases() {
  std::vector<std::string> Bases;
  if (const char* Home = std::getenv("HOME"); Home && *Home == '/')
    Bases.push_back(std::string(Home) + "/.icons");
  if (const std::string Data = DataHomeFolder(); !Data.empty()) Bases.push_back(Data + "/icons");
  for (const std::string& Folder : DataFolders()) Bases.push_back(Folder + "/icons");
  return Bases;
}

}  // namespace

// A file without an [Icon Theme] group gives an empty index. Directories come before
// ScaledDirectories, a name listed twice is kept once, and a folder without a positive Size is
// dropped. A missing Scale defaults to 1, Threshold to 2, and MinSize and MaxSize to Size; any
// Type other than Fixed or Scalable is read as Threshold.
TIconThemeIndex ParseIconThemeIndex(std::string_view Text) {
  TIconThemeIndex Index;
  const TDesktopFile File = ParseDesktopFile(Text);
  const TDesktopGroup* Main = File.Group("Icon Theme");
  if (!Main) return Index;
  if (const std::string* Name = Main->Find("Name")) Index.Name = *Name;
  if (const std::string* Inherits = Main->Find("Inherits"))
    Index.Inherits = CommaList(*Inherits, MaxInherits);
  std::vector<std::string> Names;
  if (const std::string* Folders = Main->Find("Directories")) Names = CommaList(*Folders, MaxFolders);
  if (const std::string* Scaled = Main->Find("ScaledDirectories"))
    for (std::string& Name : CommaList(*Scaled, MaxFolders)) Names.push_back(std::move(Name));
  std::set<std::string> Seen;
  for (const std::string& Name : Names) {
    if (Index.Folders.size() >= MaxFolders || !Seen.insert(Name).second) continue;
    const auto Size = Number(File.Value(Name, "Size"));
    if (!Size || *Size == 0) continue;
    TIconThemeFolder Folder;
    Folder.Name = Name;
    Folder.Size = *Size;
    Folder.Scale = Number(File.Value(Name, "Scale")).value_or(1);
    Folder.Threshold = Number(File.Value(Name, "Threshold")).value_or(2);
    Folder.MinSize = Number(File.Value(Name, "MinSize")).value_or(Folder.Size);
    Folder.MaxSize = Number(File.Value(Name, "MaxSize")).value_or(Folder.Size);
    const std::string Kind = File.Value(Name, "Type").value_or("Threshold");
    Folder.Kind = Kind == "Fixed"      ? TIconThemeFolder::TKind::Fixed
                  : Kind == "Scalable" ? TIconThemeFolder::TKind::Scalable
                                       : TIconThemeFolder::TKind::Threshold;
    Index.Folders.push_back(std::move(Folder));
  }
  return Index;
}

TIconTheme::TIconTheme() : FBaseFolders(DesktopBases()), FThemeName(DesktopThemeName(FBaseFolders)) {}

TIconTheme::TIconTheme(std::vector<std::string> BaseFolders, std::string ThemeName)
    : FBaseFolders(std::move(BaseFolders)), FThemeName(std::move(ThemeName)) {}

namespace {
std::unique_ptr<TIconTheme>& DesktopTheme() {
  static std::unique_ptr<TIconTheme> Theme;
  return Theme;
}
std::mutex& DesktopThemeMutex() {
  static std::mutex Mutex;
  return Mutex;
}
}  // namespace

// Built on first use under its own mutex; after ResetDesktop, the next call reads the bases and
// theme name again.
TIconTheme& TIconTheme::Desktop() {
  std::lock_guard Lock(DesktopThemeMutex());
  if (!DesktopTheme()) DesktopTheme() = std::make_unique<TIconTheme>();
  return *DesktopTheme();
}

void TIconTheme::ResetDesktop() {
  std::lock_guard Lock(DesktopThemeMutex());
  DesktopTheme().reset();
}

// The first base holding the theme's index.theme wins. A theme found in no base is cached as null,
// so each missing theme is looked for only once.
const TIconThemeIndex* TIconTheme::Index(const std::string& Theme) {
  auto Found = FIndexes.find(Theme);
  if (Found != FIndexes.end()) return Found->second.get();
  std::unique_ptr<TIconThemeIndex> Read;
  for (const std::string& Base : FBaseFolders) {
    std::string Text;
    if (ReadFileContent(Base + "/" + Theme + "/index.theme", Text, MaxIndexBytes) == TFileReadResult::Read) {
      Read = std::make_unique<TIconThemeIndex>(ParseIconThemeIndex(Text));
      break;
    }
  }
  return FIndexes.emplace(Theme, std::move(Read)).first->second.get();
}

// Only unscaled folders count. A folder matching the size wins at once, in index order. Otherwise
// the nearest folder holding the icon wins, and an earlier folder keeps a tie because the distance
// must shrink: asked for 24 with Fixed folders 16 and 32, both holding the icon, the 16 one wins
// when listed first.
std::string TIconTheme::LookupInTheme(const std::string& Theme, const std::string& Name, int Size) {
  const TIconThemeIndex* Found = Index(Theme);
  if (!Found) return std::string();
  for (const TIconThemeFolder& Folder : Found->Folders) {
    if (Folder.Scale != 1 || !MatchesSize(Folder, Size)) continue;
    for (const std::string& Base : FBaseFolders) {
      const std::string Path = Base + "/" + Theme + "/" + Folder.Name + "/" + Name + ".png";
      if (IsFile(Path)) return Path;
    }
  }
  std::string Best;
  int BestDistance = INT_MAX;
  for (const TIconThemeFolder& Folder : Found->Folders) {
    if (Folder.Scale != 1) continue;
    const int Distance = SizeDistance(Folder, Size);
    // A folder no nearer than the best so far is skipped before any file is checked.
    if (Distance >= BestDistance) continue;
    for (const std::string& Base : FBaseFolders) {
      const std::string Path = Base + "/" + Theme + "/" + Folder.Name + "/" + Name + ".png";
      if (IsFile(Path)) {
        Best = Path;
        BestDistance = Distance;
        break;
      }
    }
  }
  return Best;
}

std::string TIconTheme::Lookup(const std::vector<std::string>& Names, int Size) {
  std::lock_guard Lock(FMutex);
  return Find(Names, Size);
}

std::string TIconTheme::Find(const std::vector<std::string>& Names, int Size) {
  // The chain: the theme, the themes it inherits (depth first, each once), "hicolor" last.
  std::vector<std::string> Chain;
  // Pending is a stack, and inherits are pushed in reverse so the first one listed is searched
  // next, depth first. With A inheriting B and C, and B inheriting D, the chain is A, B, D, C,
  // then hicolor.
  std::vector<std::pair<std::string, int>> Pending{{FThemeName, 0}};
  while (!Pending.empty()) {
    auto [Theme, Depth] = Pending.back();
    Pending.pop_back();
    // hicolor is kept out here so that it is searched once and last; a theme met twice, or in a
    // cycle, is searched once.
    if (Theme == "hicolor" || std::find(Chain.begin(), Chain.end(), Theme) != Chain.end()) continue;
    Chain.push_back(Theme);
    if (Depth >= MaxChainDepth) continue;
    if (const TIconThemeIndex* Found = Index(Theme))
      for (auto It = Found->Inherits.rbegin(); It != Found->Inherits.rend(); ++It)
        Pending.emplace_back(*It, Depth + 1);
  }
  Chain.push_back("hicolor");
  // Themes take priority over names: every name is tried in one theme before the next theme is
  // searched.
  for (const std::string& Theme : Chain)
    for (const std::string& Name : Names) {
      // A name holding '/' could reach outside the theme folders, so it is skipped.
      if (Name.empty() || Name.find('/') != std::string::npos) continue;
      if (std::string Path = LookupInTheme(Theme, Name, Size); !Path.empty()) return Path;
    }
  // As a last resort the flat pixmaps folder is tried, with no size to match.
  for (const std::string& Name : Names)
    if (!Name.empty() && Name.find('/') == std::string::npos && IsFile("/usr/share/pixmaps/" + Name + ".png"))
      return "/usr/share/pixmaps/" + Name + ".png";
  return std::string();
}

std::optional<TBgraImage> TIconTheme::Load(const std::vector<std::string>& Names, int Size) {
  std::lock_guard Lock(FMutex);
  // The key joins the size and every name, so the same names asked at another size are looked up
  // again. Misses are cached as well, so a missing icon is not searched for twice.
  std::string Key = std::to_string(Size);
  for (const std::string& Name : Names) Key += "|" + Name;
  if (auto Found = FPictures.find(Key); Found != FPictures.end()) return Found->second;
  std::optional<TBgraImage> Picture;
  const std::string Path = Find(Names, Size);
  if (!Path.empty() && Size > 0) {
    try {
      TImageLimits Limits;
      Limits.MaxWidth = Limits.MaxHeight = MaxIconDimension;
      Limits.MaxPixels = int64_t(MaxIconDimension) * MaxIconDimension;
      const TBgraImage Icon = LoadImageFile(Path, TImageFileFormat::Png, Limits);
      int Width = 0, Height = 0;
      FitInto(Icon.Width, Icon.Height, Size, Width, Height);
      if (Width > Size || Height > Size) FitInto(Width, Height, Size, Width, Height);
      // A small icon grows to the size asked for, as the desktop scales it.
      if (Icon.Width < Size && Icon.Height < Size) {
        const double Factor = double(Size) / std::max(Icon.Width, Icon.Height);
        Width = std::max(1, int(Icon.Width * Factor));
        Height = std::max(1, int(Icon.Height * Factor));
      }
      const TBgraImage Scaled = ScaleImage(Icon, Width, Height);
      TBgraImage Square;
      Square.Resize(Size, Size);
      std::fill(Square.Pixels.begin(), Square.Pixels.end(), 0);
      Square.HasAlpha = true;
      // Centred on a transparent square: a 48x24 picture at Size 48 gets Left 0 and Top 12.
      const int Left = (Size - Width) / 2, Top = (Size - Height) / 2;
      for (int Y = 0; Y < Height; ++Y)
        std::copy(Scaled.Row(Y), Scaled.Row(Y) + size_t(Width) * 4, Square.Row(Top + Y) + size_t(Left) * 4);
      Picture = std::move(Square);
    } catch (const Exception&) {
      Picture.reset();
    }
  }
  FPictures.emplace(Key, Picture);
  return Picture;
}

// Box is the side of the square. A picture that already fits keeps its size; otherwise the longer
// side becomes Box and the other shrinks by integer division, so 48x32 in 24 gives 24x16. A zero
// or negative side counts as 1.
void FitInto(int Width, int Height, int Box, int& FitWidth, int& FitHeight) {
  Width = std::max(1, Width);
  Height = std::max(1, Height);
  if (Width <= Box && Height <= Box) {
    FitWidth = Width;
    FitHeight = Height;
    return;
  }
  if (Width >= Height) {
    FitWidth = Box;
    FitHeight = std::max(1, int(int64_t(Height) * Box / Width));
  } else {
    FitHeight = Box;
    FitWidth = std::max(1, int(int64_t(Width) * Box / Height));
  }
}

TBgraImage ScaleImage(const TBgraImage& Source, int Width, int Height) {
  TBgraImage Result;
  Width = std::max(1, Width);
  Height = std::max(1, Height);
  Result.Resize(Width, Height);
  Result.HasAlpha = Source.HasAlpha;
  // An empty source gives a fully transparent picture of the size asked for.
  if (Source.Empty()) {
    std::fill(Result.Pixels.begin(), Result.Pixels.end(), 0);
    return Result;
  }
  for (int Y = 0; Y < Height; ++Y) {
    const int Top = int(int64_t(Y) * Source.Height / Height);
    // Each output pixel averages the block of source pixels it covers, and each block is at least
    // one pixel wide. A 4-pixel row scaled to 2 averages pixels 0-1 and 2-3, while enlarging
    // repeats pixels: 2 to 4 gives 0, 0, 1, 1.
    const int Bottom = std::max(Top + 1, int(int64_t(Y + 1) * Source.Height / Height));
    uint8_t* Out = Result.Row(Y);
    for (int X = 0; X < Width; ++X) {
      const int Left = int(int64_t(X) * Source.Width / Width);
      const int Right = std::max(Left + 1, int(int64_t(X + 1) * Source.Width / Width));
      // Colours are weighted by their alpha, so transparent pixels lend no colour to the edge.
      uint64_t Blue = 0, Green = 0, Red = 0, Alpha = 0, Count = 0;
      for (int SY = Top; SY < Bottom; ++SY) {
        const uint8_t* In = Source.Row(SY) + size_t(Left) * 4;
        for (int SX = Left; SX < Right; ++SX, In += 4) {
          Blue += uint64_t(In[0]) * In[3];
          Green += uint64_t(In[1]) * In[3];
          Red += uint64_t(In[2]) * In[3];
          Alpha += In[3];
          ++Count;
        }
      }
      uint8_t* Pixel = Out + size_t(X) * 4;
      if (Alpha == 0) {
        Pixel[0] = Pixel[1] = Pixel[2] = Pixel[3] = 0;
      } else {
        // Adding half the divisor rounds to the nearest value. Colour is the alpha-weighted mean
        // and alpha is the plain mean, so opaque red next to a fully transparent pixel gives red
        // at alpha 128.
        Pixel[0] = uint8_t((Blue + Alpha / 2) / Alpha);
        Pixel[1] = uint8_t((Green + Alpha / 2) / Alpha);
        Pixel[2] = uint8_t((Red + Alpha / 2) / Alpha);
        Pixel[3] = uint8_t((Alpha + Count / 2) / Count);
      }
    }
  }
  return Result;
}
