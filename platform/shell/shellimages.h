#pragma once
// The image lists of the shell's folder controls: icons of the desktop's icon theme for folders
// and file types, and thumbnails of pictures, each fitted into the list's square and laid over
// the control's background (the lists' masks are one bit deep, so soft edges are blended onto
// the colour they will be drawn on). A theme without an icon leaves a folder or a page drawn here.

#include <map>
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
  // Adds Picture fitted into the square, centred; its index.
  int AddPicture(const TBgraImage& Picture);

 private:
  HIMAGELIST FList = nullptr;
  int FSize;
  COLORREF FBackground;
  std::map<std::string, int> FIcons;
};

// A folder or a page drawn Size x Size, for a theme without the icon.
TBgraImage DrawnShellIcon(int Size, bool Folder);
