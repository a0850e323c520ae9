#pragma once
// The image lists of the shell's folder controls: icons of the desktop's icon theme for folders
// and file types, and thumbnails of pictures, each fitted into the list's square and laid over
// the control's background (the lists' masks are one bit deep, so soft edges are blended onto
// the colour they will be drawn on). A theme without an icon leaves a folder or a page drawn here.

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/gdi/imagefile/bgraimage.h"
#include "platform/rtl/wintypes.h"

class TShellImageList {
 public:
  TShellImageList(int Size, COLORREF Background);
  ~TShellImageList();
  TShellImageList(const TShellImageList&) = delete;
  TShellImageList& operator=(const TShellImageList&) = delete;

  HIMAGELIST Handle() const { return FList; }
  int Size() const { return FSize; }
  // The icon of the first of Names the theme has, added on first use (a drawn folder when Folder,
  // else a drawn page, when the theme has none of them).
  int IconIndex(const std::vector<std::string>& Names, bool Folder);
  // The thumbnails of files, one slot a file: the index of Path's thumbnail made of the file as
  // Stamp says it was (modified time and size), -1 when there is none of that file yet or it was
  // dropped. Asked for as the thumbnail is painted, so it counts as just shown.
  struct TStamp {
    int64_t Modified = 0;
    uint64_t Size = 0;
    bool operator==(const TStamp&) const = default;
  };
  int ThumbnailIndex(const std::string& Path, const TStamp& Stamp);
  // Puts Picture, fitted into the square and centred, in Path's slot: a file written anew keeps
  // its slot, another file takes a slot given up or a new one; at the limit the thumbnail shown
  // longest ago gives up its slot. Shown says the file is in sight now; one that is not is the
  // first to go, so pictures made for rows scrolled past never push out the rows in sight. Its
  // index (-1 on failure).
  int SetThumbnail(const std::string& Path, const TStamp& Stamp, const TBgraImage& Picture, bool Shown);
  // The folder read again holds only Paths: the slots of the other files are free for new ones.
  void KeepThumbnails(const std::set<std::string>& Paths);
  // Every icon and thumbnail goes (another folder is shown); the indexes given out are void.
  void Clear();
  // How many thumbnails are held, and the most that may be (at least one); a lower limit drops
  // those shown longest ago.
  size_t ThumbnailCount() const { return FThumbnails.size(); }
  size_t ThumbnailLimit() const { return FThumbnailLimit; }
  void SetThumbnailLimit(size_t Limit);

 private:
  // Picture fitted into the square, centred, over the background, as image Slot (added when -1);
  // its index.
  int PutPicture(const TBgraImage& Picture, int Slot);
  // The thumbnail shown longest ago gives up its slot.
  void DropOldestThumbnail();

  struct TThumbnail {
    int Index;
    TStamp Stamp;
    std::list<std::string>::iterator Shown;
  };
  HIMAGELIST FList = nullptr;
  int FSize;
  COLORREF FBackground;
  std::map<std::string, int> FIcons;
  std::map<std::string, TThumbnail> FThumbnails;
  // The paths of the thumbnails, the one shown last first.
  std::list<std::string> FShown;
  std::vector<int> FFreeSlots;
  size_t FThumbnailLimit = 128;
};

// A folder or a page drawn Size x Size, for a theme without the icon.
TBgraImage DrawnShellIcon(int Size, bool Folder);
