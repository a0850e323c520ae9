// What the list window tells the shell list (CN_NOTIFY): the texts and images of the entries it
// paints (the images ask for thumbnails), selection changes, clicks, column clicks and the
// paint of a folder that cannot be read; and the messages the view's threads post to it.

#include <algorithm>
#include <cstdio>

#include "platform/forms/commctrl/listviewwindow.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/gdi/textlayout.h"
#include "platform/shell/folderwatcher.h"
#include "platform/shell/mimetypes.h"
#include "platform/shell/shellimages.h"
#include "platform/shell/shelllistview.h"
#include "platform/shell/shellmessages.h"
#include "platform/shell/thumbnailer.h"
#include "platform/user/user.h"

namespace {

constexpr UINT_PTR FolderTimerId = 0x5E11;
constexpr UINT FolderSettleMilliseconds = 200;

// Pictures and movies have thumbnails; everything else shows the icon of its type.
bool HasThumbnail(const TShellFolder& Entry) {
  if (Entry.IsFolder()) return false;
  const std::string& Type = Entry.MimeType();
  return Type.compare(0, 6, "image/") == 0 || Type == "video/x-msvideo";
}

uint64_t ThumbnailTag(uint32_t Generation, bool Large, size_t Index) {
  return uint64_t(Generation) << 33 | uint64_t(Large) << 32 | uint64_t(uint32_t(Index));
}

TShellImageList::TStamp ThumbnailStamp(const TShellFolder& Entry) {
  return TShellImageList::TStamp{Entry.ModifiedSeconds(), Entry.Size()};
}

// The thumbnails a view keeps: twice as many as its window could show at once (an image takes
// at least its square), so a page scrolled back finds its pictures, and never fewer than a few
// pages of a small window.
constexpr size_t FewestThumbnails = 128;

size_t ThumbnailLimit(HWND Window, int Size) {
  RECT Client{};
  if (Window) GetClientRect(Window, &Client);
  const size_t Across = size_t(std::max<LONG>(0, Client.right - Client.left) / std::max(1, Size) + 1);
  const size_t Down = size_t(std::max<LONG>(0, Client.bottom - Client.top) / std::max(1, Size) + 1);
  return std::max(FewestThumbnails, 2 * Across * Down);
}

bool InSight(HWND Window, size_t Index) {
  RECT Item{}, Client{}, Both{};
  Item.left = LVIR_BOUNDS;
  if (!SendMessageA(Window, LVM_GETITEMRECT, WPARAM(Index), reinterpret_cast<LPARAM>(&Item))) return false;
  GetClientRect(Window, &Client);
  return IntersectRect(&Both, &Item, &Client);
}

}  // namespace

void TShellListView::Dispatch(TMessage& Message) {
  if (Message.Msg == ShellThumbnailMessage()) {
    TakeThumbnails();
    return;
  }
  if (Message.Msg == ShellFolderChangedMessage()) {
    if (FWatcher && !FWatcher->TakeChanged().empty() && HandleAllocated())
      SetTimer(HandleIfAllocated(), FolderTimerId, FolderSettleMilliseconds, nullptr);
    return;
  }
  switch (Message.Msg) {
    case WM_TIMER:
      if (Message.WParam == FolderTimerId) {
        KillTimer(HandleIfAllocated(), FolderTimerId);
        FolderChanged();
        if (OnFolderChanged) OnFolderChanged(this);
        return;
      }
      break;
    case CN_NOTIFY:
      CNNotify(Message);
      return;
    case CM_WANTSPECIALKEY:
      // Enter opens the entry; it is not the dialog's default button.
      if (Message.WParam == VK_RETURN) {
        Message.Result = 1;
        return;
      }
      break;
    case CM_COLORCHANGED:
      TWinControl::Dispatch(Message);
      // The images were laid over the old background.
      FSmallImages.reset();
      FLargeImages.reset();
      FImages.assign(FEntries.size(), TEntryImages{});
      if (HandleAllocated()) RecreateWnd();
      return;
    case CM_FONTCHANGED:
      TWinControl::Dispatch(Message);
      if (HandleAllocated())
        SendMessageA(HandleIfAllocated(), WM_SETFONT, reinterpret_cast<WPARAM>(Font()->Handle()), TRUE);
      return;
    default:
      break;
  }
  TWinControl::Dispatch(Message);
}

void TShellListView::CNNotify(TMessage& Message) {
  auto* Header = reinterpret_cast<NMHDR*>(Message.LParam);
  Message.Result = 0;
  switch (Header->code) {
    case LVN_GETDISPINFOA:
      GetDisplayInfo(Header);
      return;
    case LVN_ITEMCHANGED: {
      const auto* Change = reinterpret_cast<const NMLISTVIEW*>(Header);
      if (FFilling || !(Change->uChanged & LVIF_STATE) ||
          !((Change->uOldState ^ Change->uNewState) & LVIS_SELECTED))
        return;
      if (Change->uNewState & LVIS_SELECTED)
        FItemIndex = Change->iItem;
      else if (FItemIndex == Change->iItem)
        FItemIndex = -1;
      return;
    }
    case NM_CLICK:
      Click();
      return;
    case NM_DBLCLK:
      DblClick();
      return;
    case LVN_COLUMNCLICK: {
      const int Column = reinterpret_cast<const NMLISTVIEW*>(Header)->iSubItem;
      FSortDescending = Column == FSortColumn && !FSortDescending;
      FSortColumn = Column == 0 && !FSortDescending ? -1 : Column;
      // Column 0 ascending is the name order, as Sorted gives it.
      if (FSortColumn < 0 && !FSorted) FSortColumn = 0;
      const TShellFolder* Selected = SelectedFolder();
      Reload(Selected ? Selected->PathName() : std::string(), FItemIndex);
      return;
    }
    case NM_CUSTOMDRAW: {
      auto* Draw = reinterpret_cast<NMLVCUSTOMDRAW*>(Header);
      if (Draw->nmcd.dwDrawStage == CDDS_PREPAINT)
        Message.Result = FEntries.empty() && !FFolderError.empty() ? CDRF_NOTIFYPOSTPAINT : CDRF_DODEFAULT;
      else if (Draw->nmcd.dwDrawStage == CDDS_POSTPAINT)
        PaintFolderError(Draw);
      return;
    }
    default:
      return;
  }
}

void TShellListView::GetDisplayInfo(void* Note) {
  auto* Info = static_cast<NMLVDISPINFOA*>(Note);
  const size_t Index = size_t(Info->item.lParam);
  if (Index >= FEntries.size()) return;
  const TShellFolder& Entry = FEntries[Index];
  if ((Info->item.mask & LVIF_TEXT) && Info->item.pszText && Info->item.cchTextMax > 0) {
    std::string Text;
    switch (Info->item.iSubItem) {
      case 0:
        Text = Entry.DisplayName();
        break;
      case 1:
        Text = Entry.IsFolder() ? std::string() : ShellSizeText(Entry.Size());
        break;
      case 2:
        Text = MimeTypeDescription(Entry.MimeType());
        break;
      case 3:
        Text = ShellTimeText(Entry.ModifiedSeconds());
        break;
      default:
        break;
    }
    std::snprintf(Info->item.pszText, size_t(Info->item.cchTextMax), "%s", Text.c_str());
  }
  if (Info->item.mask & LVIF_IMAGE) Info->item.iImage = ImageFor(int(Index));
}

int TShellListView::ImageFor(int Index) {
  const TShellFolder& Entry = FEntries[size_t(Index)];
  TEntryImages& Images = FImages[size_t(Index)];
  const bool Large = FViewStyle == vsIcon;
  TShellImageList* List = Large ? FLargeImages.get() : FSmallImages.get();
  if (!List) return I_IMAGENONE;
  if (HasThumbnail(Entry) && !Images.NoThumbnail) {
    // Looked up at every paint: the folder read again finds the thumbnails of the files that did
    // not change, and the list learns which were shown last, to keep them.
    const int Slot = List->ThumbnailIndex(Entry.PathName(), ThumbnailStamp(Entry));
    if (Slot >= 0) return Slot;
    bool& Asked = Large ? Images.LargeAsked : Images.SmallAsked;
    // Made once and dropped since (scrolled far out of sight): asked for again, and made quickly
    // from the desktop's cache.
    if (bool& Made = Large ? Images.LargeMade : Images.SmallMade; Made) {
      Made = false;
      Asked = false;
    }
    // Asked for only when painted: the rows in sight, never the whole folder.
    if (!Asked && FThumbnailer) {
      Asked = true;
      FThumbnailer->Request(ThumbnailTag(FGeneration, Large, size_t(Index)), Entry.PathName(),
                            Entry.ModifiedSeconds());
    }
  }
  return List->IconIndex(IconNamesForMimeType(Entry.MimeType()), Entry.IsFolder());
}

void TShellListView::TakeThumbnails() {
  if (!FThumbnailer) return;
  const HWND Window = HandleAllocated() ? HandleIfAllocated() : nullptr;
  for (TThumbnailer::TResult& Result : FThumbnailer->TakeResults()) {
    if (uint32_t(Result.Tag >> 33) != FGeneration) continue;
    const size_t Index = size_t(uint32_t(Result.Tag));
    const bool Large = ((Result.Tag >> 32) & 1) != 0;
    if (Index >= FEntries.size() || FEntries[Index].PathName() != Result.Path) continue;
    TEntryImages& Images = FImages[Index];
    if (!Result.Picture) {
      Images.NoThumbnail = true;
    } else {
      TShellImageList* List = Large ? FLargeImages.get() : FSmallImages.get();
      if (!List) continue;
      List->SetThumbnailLimit(ThumbnailLimit(Window, List->Size()));
      const bool Shown = Window && InSight(Window, Index);
      (Large ? Images.LargeMade : Images.SmallMade) =
          List->SetThumbnail(Result.Path, ThumbnailStamp(FEntries[Index]), *Result.Picture, Shown) >= 0;
    }
    if (Window) SendMessageA(Window, LVM_UPDATE, WPARAM(Index), 0);
  }
}

void TShellListView::PaintFolderError(void* Note) {
  auto* Draw = static_cast<NMLVCUSTOMDRAW*>(Note);
  RECT Client{};
  GetClientRect(HandleIfAllocated(), &Client);
  Client.top += 30;
  InflateRect(&Client, -8, 0);
  const std::string Text = "This folder cannot be read: " + FFolderError;
  SetBkMode(Draw->nmcd.hdc, TRANSPARENT);
  SetTextColor(Draw->nmcd.hdc, GetSysColor(COLOR_GRAYTEXT));
  DrawTextA(Draw->nmcd.hdc, Text.c_str(), int(Text.size()), &Client, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
}
