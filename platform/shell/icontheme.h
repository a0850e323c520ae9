#pragma once
// Icons of the desktop's icon theme, found as the freedesktop icon theme rules say: the user's
// theme (the name GTK's settings.ini gives, else "Adwaita" where it is installed, else
// "hicolor"), then the themes it inherits, then "hicolor", each looked up in the icon folders of
// the data folders ($HOME/.icons first, then icons under $XDG_DATA_HOME and $XDG_DATA_DIRS) with
// /usr/share/pixmaps last. Within a theme the folder of exactly the size asked for wins, else the
// folder whose sizes lie nearest. Only PNG icons are read (a scalable SVG needs a renderer this
// program does not have); an icon is scaled to the size asked for.
//
// Theme index files come from other packages and the user: the parser takes any bytes, keeps
// what it understands and bounds how much it keeps.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/imagefile/bgraimage.h"

struct TIconThemeFolder {
  enum class TKind { Fixed, Scalable, Threshold };
  std::string Name;  // "48x48/mimetypes"
  int Size = 0;
  int Scale = 1;
  int MinSize = 0;
  int MaxSize = 0;
  int Threshold = 2;
  TKind Kind = TKind::Threshold;
};

struct TIconThemeIndex {
  std::string Name;
  std::vector<std::string> Inherits;
  std::vector<TIconThemeFolder> Folders;
};

// The [Icon Theme] group and the groups of its Directories of an index.theme file.
TIconThemeIndex ParseIconThemeIndex(std::string_view Text);

class TIconTheme {
 public:
  // Search folders and theme name as the desktop has them (see above).
  TIconTheme();
  // Explicit ones (tests): the base folders holding theme folders, and the theme to use.
  TIconTheme(std::vector<std::string> BaseFolders, std::string ThemeName);

  // The process's theme, made on first use.
  static TIconTheme& Desktop();
  // Forgets the process's theme, so the next use reads the desktop's settings again (tests).
  static void ResetDesktop();

  const std::string& ThemeName() const { return FThemeName; }
  // The file of the first of Names that the theme chain has at about Size pixels; empty when
  // none has one.
  std::string Lookup(const std::vector<std::string>& Names, int Size);
  // That icon's picture, Size x Size (a picture that is not square is centred, transparent
  // around), straight alpha; nothing when no icon is found or it cannot be read. Pictures are
  // kept, so asking again costs nothing. Thread-safe.
  std::optional<TBgraImage> Load(const std::vector<std::string>& Names, int Size);

 private:
  // Lookup with FMutex held.
  std::string Find(const std::vector<std::string>& Names, int Size);
  const TIconThemeIndex* Index(const std::string& Theme);
  std::string LookupInTheme(const std::string& Theme, const std::string& Name, int Size);

  std::vector<std::string> FBaseFolders;
  std::string FThemeName;
  std::mutex FMutex;
  // Themes read so far (nullptr: not installed).
  std::map<std::string, std::unique_ptr<TIconThemeIndex>> FIndexes;
  std::map<std::string, std::optional<TBgraImage>> FPictures;
};

// A picture scaled to Width x Height by averaging the source pixels each target pixel covers
// (weighted by their alpha), as a thumbnail or an icon is made smaller; larger targets repeat the
// nearest pixels.
TBgraImage ScaleImage(const TBgraImage& Source, int Width, int Height);
// The size of Width x Height made to fit in Box x Box, keeping its proportions (at least 1 x 1);
// a picture that fits already keeps its size.
void FitInto(int Width, int Height, int Box, int& FitWidth, int& FitHeight);
