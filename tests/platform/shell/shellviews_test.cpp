// The shell's folder controls on the headless screen over a prepared folder: the list's entries
// with the album's filter, selection by program and by mouse, the user's keys and double click,
// changes other programs make, a folder that cannot be read or goes away, thumbnails of the rows
// in sight, and the tree, the list and the box moving together.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/forms/commctrl/imagelistapi.h"
#include "platform/forms/commctrl/listviewwindow.h"
#include "platform/forms/commctrl/treeviewwindow.h"
#include "platform/forms/edits/edit.h"
#include "platform/gdi/colors.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/imagefile/jpegfile.h"
#include "platform/shell/desktopopener.h"
#include "platform/shell/shellctrls.h"
#include "platform/shell/shellimages.h"
#include "platform/shell/thumbnailer.h"
#include "platform/user/input.h"
#include "tests/platform/forms/controltest.h"
#include "tests/platform/forms/widgets/widgettest.h"
#include "tests/platform/rtl/temp_folder.h"
#include "tests/platform/shell/shelltest.h"

namespace FormsTest {
namespace {

std::string FlatJpeg(uint32_t Colour, int Width = 64, int Height = 48) {
  TBgraImage Image;
  Image.Resize(Width, Height);
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) {
      uint8_t* Pixel = Image.Row(Y) + X * 4;
      Pixel[0] = uint8_t(Colour);
      Pixel[1] = uint8_t(Colour >> 8);
      Pixel[2] = uint8_t(Colour >> 16);
      Pixel[3] = 255;
    }
  const std::vector<uint8_t> Bytes = EncodeJpeg(Image.View(), 90);
  return std::string(Bytes.begin(), Bytes.end());
}

// The entry filter of the album: pictures, movies, and folders.
void AlbumFilter(TObject*, TShellFolder* Folder, bool& CanAdd) {
  const std::string& Path = Folder->PathName();
  const std::string Extension = Path.size() >= 4 ? Path.substr(Path.size() - 4) : "";
  std::string Upper = Extension;
  for (char& C : Upper) C = char(toupper(C));
  CanAdd = Folder->IsFolder() || Upper == ".JPG" || Upper == ".BMP" || Upper == ".AVI";
}

class ShellViewsTest : public TFormsTest {
 protected:
  void SetUp() override {
    TFormsTest::SetUp();
    std::filesystem::create_directories(Home.File("My Pictures/sub"));
    for (const char* Name : {"a.jpg", "b.JPG", "c.jpeg", "d.avi", "notes.txt"})
      Home.Write("My Pictures/" + std::string(Name), "x");
    Album = Home.File("My Pictures");
    Form = NewForm<TForm>(nullptr);
    Form->SetBounds(50, 50, 640, 420);
    Combo = new TShellComboBox(Form);
    Combo->SetParent(Form);
    Combo->SetBounds(4, 4, 220, 21);
    Tree = new TShellTreeView(Form);
    Tree->SetParent(Form);
    Tree->SetBounds(4, 30, 220, 360);
    List = new TShellListView(Form);
    List->SetParent(Form);
    List->SetBounds(230, 4, 400, 386);
    List->SetSorted(true);
    List->SetViewStyle(vsReport);
    List->SetHideSelection(false);
    List->OnAddFolder = TAddFolderEvent(&AlbumFilter);
    List->OnClick = TNotifyEvent([this](TObject*) { Events.push_back("click"); });
    List->OnDblClick = TNotifyEvent([this](TObject*) { Events.push_back("dblclick " + List->Path()); });
    Tree->SetShellListView(List);
    Combo->SetShellTreeView(Tree);
    Combo->SetShellListView(List);
    Form->Show();
    Pump();
    SetDesktopOpener([this](const std::string& Target) {
      Opened.push_back(Target);
      return true;
    });
  }
  void TearDown() override {
    SetDesktopOpener(nullptr);
    Form->Free();
    TFormsTest::TearDown();
  }
  std::string Names() {
    std::string Result;
    for (int Index = 0; Index < List->Items()->Count(); ++Index)
      Result += (Index ? "," : "") + List->Folders(Index)->DisplayName();
    return Result;
  }
  RECT ItemRect(int Index) {
    RECT Rect{};
    ListView_GetItemRect(List->Handle(), Index, &Rect, LVIR_LABEL);
    return Rect;
  }
  void ClickItem(int Index) {
    const RECT Rect = ItemRect(Index);
    ClickAt(List, Rect.left + 4, (Rect.top + Rect.bottom) / 2);
    Pump();
  }
  // Handles messages until Done or five seconds pass: the kernel and the worker threads report
  // on their own time; the manual clock then settles the folder views' waits.
  template <class TDone>
  bool PumpUntil(TDone Done) {
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!Done() && std::chrono::steady_clock::now() < Deadline) {
      Advance(250, 250);
      std::this_thread::yield();
    }
    return Done();
  }

  TTempFolder Home;
  ShellTest::TScopedEnvironment HomeVariable{"HOME", Home.Path().string()};
  ShellTest::TScopedEnvironment Config{"XDG_CONFIG_HOME", Home.File("config")};
  ShellTest::TScopedEnvironment Cache{"XDG_CACHE_HOME", Home.File("cache")};
  std::string Album;
  TForm* Form = nullptr;
  TShellComboBox* Combo = nullptr;
  TShellTreeView* Tree = nullptr;
  TShellListView* List = nullptr;
  std::vector<std::string> Events;
  std::vector<std::string> Opened;
};

TEST_F(ShellViewsTest, TheListShowsTheAlbumsEntriesAndTheyAreSelected) {
  // At first the desktop: the home folder.
  EXPECT_EQ(List->Path(), Home.Path().string());
  Tree->SetPath(Album);
  EXPECT_EQ(List->Path(), Album);
  EXPECT_EQ(Names(), "sub,a.jpg,b.JPG,d.avi");
  EXPECT_TRUE(List->Folders(0)->IsFolder());
  EXPECT_EQ(List->Folders(3)->PathName(), Album + "/d.avi");
  EXPECT_EQ(List->Folders(4), nullptr);
  EXPECT_EQ(List->ItemIndex(), -1);
  EXPECT_EQ(List->SelectedFolder(), nullptr);
  // By the program, and by the mouse (which tells OnClick).
  List->SetItemIndex(2);
  EXPECT_EQ(List->SelectedFolder()->DisplayName(), "b.JPG");
  EXPECT_EQ(ListView_GetNextItem(List->Handle(), -1, LVNI_SELECTED), 2);
  ClickItem(1);
  EXPECT_EQ(List->ItemIndex(), 1);
  EXPECT_EQ(Events, std::vector<std::string>{"click"});
  // Refresh keeps the entry selected; unsorted, the folder keeps its own order but the same
  // entries.
  List->Refresh();
  EXPECT_EQ(List->SelectedFolder()->DisplayName(), "a.jpg");
  List->SetSorted(false);
  EXPECT_EQ(List->Items()->Count(), 4);
  EXPECT_EQ(List->SelectedFolder()->DisplayName(), "a.jpg");
  // The view styles.
  for (TViewStyle Style : {vsIcon, vsSmallIcon, vsList, vsReport}) {
    List->SetViewStyle(Style);
    static constexpr DWORD Views[] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};
    EXPECT_EQ(DWORD(GetWindowLongA(List->Handle(), GWL_STYLE)) & LVS_TYPEMASK, Views[int(Style)]);
  }
  SaveWindowPng(Form, "shell-views");
}

TEST_F(ShellViewsTest, KeysAndDoubleClickOpenGoBackAndRefresh) {
  List->SetPath(Album);
  List->SetFocus();
  // Enter on a file: the desktop opens it; on a folder: the list goes in.
  List->SetItemIndex(1);
  Keys({VK_RETURN});
  EXPECT_EQ(Opened, std::vector<std::string>{Album + "/a.jpg"});
  List->SetItemIndex(0);
  Keys({VK_RETURN});
  EXPECT_EQ(List->Path(), Album + "/sub");
  EXPECT_EQ(Tree->Path(), Album + "/sub");        // the linked tree followed
  EXPECT_EQ(Tree->SelectedFolder()->Level(), 2);  // Home, My Pictures, sub
  // Backspace goes up again.
  Keys({VK_BACK});
  EXPECT_EQ(List->Path(), Album);
  EXPECT_EQ(Combo->Path(), Album);
  // A handler that takes the key keeps the list where it is.
  List->OnKeyDown = TKeyEvent([](TObject*, WORD& Key, TShiftState) {
    if (Key == VK_RETURN) Key = 0;
  });
  List->SetItemIndex(0);
  Keys({VK_RETURN});
  EXPECT_EQ(List->Path(), Album);
  // A double click on a folder opens it before the handler runs.
  const RECT Rect = ItemRect(0);
  ClickAt(List, Rect.left + 4, (Rect.top + Rect.bottom) / 2);
  ClickAt(List, Rect.left + 4, (Rect.top + Rect.bottom) / 2);
  Pump();
  ASSERT_FALSE(Events.empty());
  EXPECT_EQ(Events.back(), "dblclick " + Album + "/sub");
  // F5 reads the folder again: a file made meanwhile shows.
  List->SetPath(Album);
  List->SetAutoRefresh(false);
  Home.Write("My Pictures/e.bmp", "x");
  EXPECT_EQ(List->Items()->Count(), 4);
  Keys({VK_F5});
  EXPECT_EQ(Names(), "sub,a.jpg,b.JPG,d.avi,e.bmp");
}

TEST_F(ShellViewsTest, AClickOnAColumnTitleSortsByIt) {
  Home.Write("My Pictures/b.JPG", std::string(3000, 'x'));
  Home.Write("My Pictures/d.avi", std::string(2000, 'x'));
  List->SetPath(Album);
  List->SetItemIndex(1);
  RECT Label{};
  ListView_GetItemRect(List->Handle(), 0, &Label, LVIR_LABEL);
  const int TitleY = Label.top / 2;
  // The Size column's title, once and again: smallest first, then largest; folders stay first.
  ClickAt(List, 200 + 40, TitleY);
  Pump();
  EXPECT_EQ(Names(), "sub,a.jpg,d.avi,b.JPG");
  EXPECT_EQ(List->SelectedFolder()->DisplayName(), "a.jpg");  // the selection stays on its entry
  ClickAt(List, 200 + 40, TitleY);
  Pump();
  EXPECT_EQ(Names(), "sub,b.JPG,d.avi,a.jpg");
  // The name column again: the name order.
  ClickAt(List, 40, TitleY);
  Pump();
  EXPECT_EQ(Names(), "sub,a.jpg,b.JPG,d.avi");
}

TEST_F(ShellViewsTest, ChangesOfOtherProgramsShowWithoutARefresh) {
  List->SetPath(Album);
  List->SetItemIndex(2);
  // The program hears of the change once the entries are read again, and only of such changes.
  int Told = 0;
  int CountWhenTold = -1;
  List->OnFolderChanged = TNotifyEvent([&](TObject*) {
    ++Told;
    CountWhenTold = List->Items()->Count();
  });
  Home.Write("My Pictures/aa.jpg", "x");
  ASSERT_TRUE(PumpUntil([&] { return List->Items()->Count() == 5; }));
  EXPECT_EQ(Names(), "sub,a.jpg,aa.jpg,b.JPG,d.avi");
  EXPECT_EQ(List->SelectedFolder()->DisplayName(), "b.JPG");  // the selection stays on its entry
  ASSERT_GE(Told, 1);
  EXPECT_EQ(CountWhenTold, 5);
  const int ToldBefore = Told;
  List->Refresh();
  EXPECT_EQ(Told, ToldBefore) << "the program's own reading is not told back to it";
  List->OnFolderChanged = nullptr;
  // The folder shown goes: the list goes to the folder above it.
  List->SetPath(Album + "/sub");
  std::filesystem::remove(Album + "/sub");
  ASSERT_TRUE(PumpUntil([&] { return List->Path() == Album; }));
  EXPECT_EQ(Names(), "a.jpg,aa.jpg,b.JPG,d.avi");
  // The tree lost the folder too.
  ASSERT_TRUE(PumpUntil([&] { return Tree->Outline().find("sub") == std::string::npos; }));
}

TEST_F(ShellViewsTest, AFolderThatCannotBeReadSaysSo) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser reads every folder";
  std::filesystem::create_directories(Album + "/closed");
  ::chmod((Album + "/closed").c_str(), 0);
  List->SetPath(Album + "/closed");
  EXPECT_EQ(List->Items()->Count(), 0);
  EXPECT_NE(List->FolderError(), "");
  UpdateWindow(List->Handle());
  SaveWindowPng(List, "shell-list-unreadable");
  ::chmod((Album + "/closed").c_str(), 0755);
}

// The wheel scrolls the list and the tree the pointer is over, three rows a notch, while the
// focus stays in the folder box.
TEST_F(ShellViewsTest, TheWheelScrollsTheViewUnderThePointer) {
  const std::string Many = Home.File("many");
  for (int Index = 0; Index < 80; ++Index) {
    char Name[32];
    std::snprintf(Name, sizeof Name, "many/kv%02d.jpg", Index);
    Home.Write(Name, "x");
    std::snprintf(Name, sizeof Name, "many/d%02d", Index);
    std::filesystem::create_directories(Home.File(Name));
  }
  List->SetAutoRefresh(false);
  Tree->SetPath(Home.File("many/d00"));  // opens the folder of eighty in the tree
  Pump();
  List->SetPath(Many);
  Pump();
  Combo->SetFocus();
  Pump();
  ASSERT_NE(GetFocus(), List->Handle());
  const auto Turn = [this](TControl* Over, int Delta) {
    const POINT At = Over->ClientToScreen(POINT{60, 100});
    InjectMouseWheel(Delta, At.x, At.y);
    Pump();
  };
  const auto TreeTop = [this] { return SendMessageA(Tree->Handle(), TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0); };
  ASSERT_EQ(ListView_GetTopIndex(List->Handle()), 0);
  Turn(List, -WHEEL_DELTA);
  EXPECT_EQ(ListView_GetTopIndex(List->Handle()), 3);
  const LRESULT TreeBefore = TreeTop();
  Turn(Tree, -2 * WHEEL_DELTA);
  EXPECT_NE(TreeTop(), TreeBefore);
  Turn(Tree, 2 * WHEEL_DELTA);
  EXPECT_EQ(TreeTop(), TreeBefore);
  EXPECT_EQ(ListView_GetTopIndex(List->Handle()), 3);
  EXPECT_NE(GetFocus(), List->Handle());
  EXPECT_NE(GetFocus(), Tree->Handle());
}

// The folder read again (a refresh, a file another program adds, a return to the page) keeps
// the rows in sight where they were, with or without a selected row among them; another folder
// starts at its top.
TEST_F(ShellViewsTest, AFolderReadAgainKeepsTheRowsInSight) {
  std::filesystem::create_directories(Home.File("many"));
  for (int Index = 0; Index < 80; ++Index) {
    char Name[32];
    std::snprintf(Name, sizeof Name, "many/kv%02d.jpg", Index);
    Home.Write(Name, "x");
  }
  List->SetAutoRefresh(false);
  List->SetViewStyle(vsReport);
  List->SetPath(Home.File("many"));
  Pump();
  const HWND Window = List->Handle();
  ListView_EnsureVisible(Window, 60, FALSE);
  const int Top = ListView_GetTopIndex(Window);
  ASSERT_GT(Top, 30);
  List->Refresh();
  EXPECT_EQ(ListView_GetTopIndex(Window), Top) << "no row selected";
  List->SetItemIndex(Top + 1);
  Home.Write("many/kv99.jpg", "x");
  List->Refresh();
  EXPECT_EQ(List->Items()->Count(), 81);
  EXPECT_EQ(ListView_GetTopIndex(Window), Top) << "a row in sight selected";
  EXPECT_EQ(List->ItemIndex(), Top + 1);
  List->SetPath(Home.Path().string());
  Pump();
  List->SetPath(Home.File("many"));
  Pump();
  EXPECT_EQ(ListView_GetTopIndex(Window), 0);
}

TEST_F(ShellViewsTest, ALongFolderAsksThumbnailsOnlyForTheRowsInSight) {
  const std::string Many = Home.File("many");
  std::filesystem::create_directories(Many);
  const std::string Jpeg = FlatJpeg(0xC02020);
  for (int Index = 0; Index < 10000; ++Index) {
    char Name[32];
    std::snprintf(Name, sizeof Name, "many/kv%05d.jpg", Index);
    Home.Write(Name, Index < 40 ? Jpeg : "x");
  }
  List->SetAutoRefresh(false);
  List->SetPath(Many);
  EXPECT_EQ(List->Items()->Count(), 10000);
  UpdateWindow(List->Handle());
  const int PerPage = int(SendMessageA(List->Handle(), LVM_GETCOUNTPERPAGE, 0, 0));
  ASSERT_NE(List->Thumbnailer(), nullptr);
  List->Thumbnailer()->WaitIdle();
  PumpUntil([] { return true; });
  List->TakeThumbnails();
  // The thumbnails of the rows painted went into the view: the first row's icon is the
  // picture's red, not the type's icon.
  RECT Icon{};
  Icon.left = LVIR_ICON;
  ASSERT_TRUE(SendMessageA(List->Handle(), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&Icon)));
  UpdateWindow(List->Handle());
  HDC DC = GetDC(List->Handle());
  const COLORREF Middle = GetPixel(DC, (Icon.left + Icon.right) / 2, (Icon.top + Icon.bottom) / 2);
  ReleaseDC(List->Handle(), DC);
  EXPECT_GT(int(GetRValue(Middle)), 150);
  EXPECT_LT(int(GetGValue(Middle)), 80);
  // Only the rows in sight were made: the cache holds about a page of them.
  int Made = 0;
  for (const auto& Entry :
       std::filesystem::recursive_directory_iterator(Home.File("cache/thumbnails/normal")))
    Made += Entry.is_regular_file();
  EXPECT_GE(Made, 10);
  EXPECT_LE(Made, PerPage + 2);
  SaveWindowPng(List, "shell-list-thumbnails");
}

// A folder of pictures read again and again (another program saving into it while it is shown)
// or left and entered again must not pile up thumbnails: the view's image list stays the size
// of what the folder shows, and a picture rewritten in place takes its old slot.
TEST_F(ShellViewsTest, ThumbnailsDoNotPileUpOverReadsAndVisits) {
  const std::string Many = Home.File("many");
  std::filesystem::create_directories(Many);
  const std::string Jpeg = FlatJpeg(0xC02020);
  for (int Index = 0; Index < 40; ++Index) {
    char Name[32];
    std::snprintf(Name, sizeof Name, "many/kv%02d.jpg", Index);
    Home.Write(Name, Jpeg);
  }
  List->SetAutoRefresh(false);
  List->SetViewStyle(vsIcon);
  List->SetPath(Many);
  const HIMAGELIST Images =
      reinterpret_cast<HIMAGELIST>(SendMessageA(List->Handle(), LVM_GETIMAGELIST, LVSIL_NORMAL, 0));
  ASSERT_NE(Images, nullptr);
  const auto Settle = [&] {
    UpdateWindow(List->Handle());
    List->Thumbnailer()->WaitIdle();
    List->TakeThumbnails();
    UpdateWindow(List->Handle());
  };
  Settle();
  const int First = ImageList_GetImageCount(Images);
  ASSERT_GT(First, 5) << "the rows in sight got their thumbnails";
  for (int Round = 0; Round < 5; ++Round) {
    List->Refresh();
    Settle();
    EXPECT_EQ(ImageList_GetImageCount(Images), First) << "read again, round " << Round;
  }
  // A picture written anew (a new time stamp) shows the new picture in the slot of the old one.
  const std::string Rewritten = Home.File("many/kv00.jpg");
  Home.Write("many/kv00.jpg", FlatJpeg(0x2020C0));
  const auto Later = std::filesystem::last_write_time(Rewritten) + std::chrono::seconds(5);
  std::filesystem::last_write_time(Rewritten, Later);
  List->Refresh();
  Settle();
  EXPECT_EQ(ImageList_GetImageCount(Images), First) << "rewritten in place";
  RECT Icon{};
  Icon.left = LVIR_ICON;
  ASSERT_TRUE(SendMessageA(List->Handle(), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&Icon)));
  HDC DC = GetDC(List->Handle());
  const COLORREF Middle = GetPixel(DC, (Icon.left + Icon.right) / 2, (Icon.top + Icon.bottom) / 2);
  ReleaseDC(List->Handle(), DC);
  EXPECT_GT(int(GetBValue(Middle)), 150) << "the new picture shows";
  EXPECT_LT(int(GetRValue(Middle)), 80);
  // Away and back: the other folder's icons and this folder's thumbnails, not both piled up.
  for (int Round = 0; Round < 3; ++Round) {
    List->SetPath(Home.Path().string());
    Settle();
    List->SetPath(Many);
    Settle();
    EXPECT_EQ(ImageList_GetImageCount(Images), First) << "visited again, round " << Round;
  }
}

// A long folder of pictures scrolled through from top to bottom keeps only the thumbnails of
// about the rows in sight: the one shown longest ago gives its slot to the next, and a picture
// scrolled back into sight is made again and shows itself, not the picture that took its slot.
TEST_F(ShellViewsTest, ThumbnailsOfALongFolderStayBoundedAsItScrolls) {
  constexpr int Count = 300;
  // Each picture a colour of its own, so a thumbnail in the wrong slot shows.
  const auto Colour = [](int Index) {
    return uint32_t((Index * 53) % 200 + 40) << 16 | uint32_t((Index * 97) % 200 + 40) << 8 |
           uint32_t((Index * 31) % 200 + 40);
  };
  std::filesystem::create_directories(Home.File("many"));
  for (int Index = 0; Index < Count; ++Index) {
    char Name[32];
    std::snprintf(Name, sizeof Name, "many/kv%03d.jpg", Index);
    Home.Write(Name, FlatJpeg(Colour(Index), 16, 12));
  }
  List->SetAutoRefresh(false);
  List->SetViewStyle(vsIcon);
  List->SetPath(Home.File("many"));
  ASSERT_EQ(List->Items()->Count(), Count);
  const HWND Window = List->Handle();
  TShellImageList* Images = List->Images(true);
  ASSERT_NE(Images, nullptr);
  const auto Settle = [&] {
    UpdateWindow(Window);
    List->Thumbnailer()->WaitIdle();
    List->TakeThumbnails();
    UpdateWindow(Window);
  };
  Settle();
  const size_t Limit = Images->ThumbnailLimit();
  ASSERT_LT(Limit, size_t(Count)) << "the folder must be longer than the bound";
  for (int Index = 0; Index < Count; Index += 10) {
    ListView_EnsureVisible(Window, Index, FALSE);
    Settle();
    ASSERT_LE(Images->ThumbnailCount(), Limit) << "scrolled to " << Index;
  }
  // The slots the image list holds: the thumbnails and the few icons of the types.
  EXPECT_LE(size_t(ImageList_GetImageCount(Images->Handle())), Limit + 4);
  ListView_EnsureVisible(Window, 0, FALSE);
  Settle();
  HDC DC = GetDC(Window);
  for (int Index = 0; Index < 3; ++Index) {
    RECT Icon{};
    Icon.left = LVIR_ICON;
    ASSERT_TRUE(SendMessageA(Window, LVM_GETITEMRECT, WPARAM(Index), reinterpret_cast<LPARAM>(&Icon)));
    const COLORREF Middle = GetPixel(DC, (Icon.left + Icon.right) / 2, (Icon.top + Icon.bottom) / 2);
    const uint32_t Want = Colour(Index);
    EXPECT_NEAR(int(GetRValue(Middle)), int(Want >> 16 & 255), 16) << "row " << Index;
    EXPECT_NEAR(int(GetGValue(Middle)), int(Want >> 8 & 255), 16) << "row " << Index;
    EXPECT_NEAR(int(GetBValue(Middle)), int(Want & 255), 16) << "row " << Index;
  }
  ReleaseDC(Window, DC);
}

// The keypad's star opens every folder below the selected one, but not the folders links lead to:
// a link back up would be opened again inside itself, level after level (two such links never
// end), and a link may lead anywhere on the disk.
TEST_F(ShellViewsTest, StarOpensTheFoldersBelowButNotWhereLinksLead) {
  const std::string Loop = Album + "/loop";
  std::filesystem::create_directories(Loop + "/a/b");
  std::filesystem::create_directory_symlink(".", Loop + "/up");
  Tree->SetAutoRefresh(false);
  Tree->SetPath(Loop);
  Tree->SetFocus();
  Keys({VK_MULTIPLY});
  const std::string Outline = Tree->Outline();
  EXPECT_NE(Outline.find("\n    loop\n      a\n        b\n      up\n"), std::string::npos) << Outline;
  EXPECT_EQ(Outline.find("up\n        "), std::string::npos) << "the link stays closed:\n" << Outline;
  // Opened in the window too: the rows under the folder are the folders below it, then the link.
  std::vector<std::string> Shown;
  HTREEITEM Item = TreeView_GetNextItem(Tree->Handle(), nullptr, TVGN_CARET);
  while ((Item = TreeView_GetNextItem(Tree->Handle(), Item, TVGN_NEXTVISIBLE)) && Shown.size() < 4) {
    char Text[64] = {};
    TVITEMA Get{};
    Get.mask = TVIF_TEXT;
    Get.hItem = Item;
    Get.pszText = Text;
    Get.cchTextMax = sizeof Text;
    TreeView_GetItem(Tree->Handle(), &Get);
    Shown.push_back(Text);
  }
  EXPECT_EQ(Shown, (std::vector<std::string>{"a", "b", "up", "sub"}));
  // The star typed nothing into the tree's search: the selection stays.
  EXPECT_EQ(Tree->Path(), Loop);
}

// The star on a folder holding a great many folders below it (the whole file system under its
// root) opens the nearest ones first and stops after a bounded number, instead of reading the
// whole disk while the program hangs.
TEST_F(ShellViewsTest, StarOnAHugeTreeOpensTheNearestFoldersAndStops) {
  const std::string Wide = Album + "/wide";
  // More folders on the second level than the star may show; each of them holds one more.
  const int First = 40;
  const int Second = TShellTreeView::StarFolderLimit / First + 10;
  for (int Outer = 0; Outer < First; ++Outer)
    for (int Inner = 0; Inner < Second; ++Inner) {
      char Name[64];
      std::snprintf(Name, sizeof Name, "/f%02d/s%02d_%02d/deep", Outer, Outer, Inner);
      std::filesystem::create_directories(Wide + Name);
    }
  Tree->SetAutoRefresh(false);
  Tree->SetPath(Wide);
  Tree->SetFocus();
  Keys({VK_MULTIPLY});
  const std::string Outline = Tree->Outline();
  size_t Rows = 0;
  for (size_t At = Outline.find('\n'); At != std::string::npos; At = Outline.find('\n', At + 1)) ++Rows;
  EXPECT_LE(Rows, size_t(TShellTreeView::StarFolderLimit + Second + 20));
  // The nearest level first: the folder's own folders are open, the deepest level is not.
  EXPECT_NE(Outline.find("\n      f00\n        s00_00\n"), std::string::npos);
  EXPECT_EQ(Outline.find("deep"), std::string::npos);
  EXPECT_EQ(Tree->Path(), Wide);
}

TEST_F(ShellViewsTest, TheTreeTheListAndTheBoxMoveTogether) {
  Combo->SetPath(Album);
  EXPECT_EQ(Tree->Path(), Album);
  EXPECT_EQ(List->Path(), Album);
  // The tree opened the way down under the nearest place (the folder itself stays closed).
  EXPECT_EQ(Tree->Outline().substr(0, 5), "Home\n");
  EXPECT_NE(Tree->Outline().find("\n  My Pictures\nFile System\n"), std::string::npos) << Tree->Outline();
  EXPECT_EQ(Tree->SelectedFolder()->Level(), 1);
  // The box's list: the places, and under Home the folders down to this one.
  ASSERT_GE(Combo->Entries().size(), 3u);
  EXPECT_EQ(Combo->Entries()[0].Caption, "Home");
  EXPECT_EQ(Combo->Entries()[1].Caption, "My Pictures");
  EXPECT_EQ(Combo->Entries()[1].Indent, 1);
  EXPECT_EQ(Combo->Entries().back().Caption, "File System");
  EXPECT_EQ(Combo->Text(), "My Pictures");
  // Going up in the list moves the others.
  List->Back();
  EXPECT_EQ(Tree->Path(), Home.Path().string());
  EXPECT_EQ(Combo->Text(), "Home");
  // Choosing in the box's list.
  Combo->SetFocus();
  Keys({VK_F4});
  ASSERT_TRUE(Combo->DroppedDown());
  SaveWindowPng(Combo->ListControl(), "shell-combo-list");
  Keys({VK_END, VK_RETURN});
  EXPECT_EQ(List->Path(), "/");
  EXPECT_EQ(Tree->SelectedFolder()->Level(), 0);
  // A typed path goes there; a path that is no folder puts the name back.
  Combo->EditControl()->SetText(Album + "/sub");
  Keys({VK_RETURN});
  EXPECT_EQ(Tree->Path(), Album + "/sub");
  Combo->EditControl()->SetText("/no/such/folder");
  Keys({VK_RETURN});
  EXPECT_EQ(Combo->Text(), "sub");
  EXPECT_EQ(List->Path(), Album + "/sub");
  // A click in the tree moves the list.
  Tree->SetPath(Album);
  TTreeViewItem* Selected =
      reinterpret_cast<TTreeViewItem*>(SendMessageA(Tree->Handle(), TVM_GETNEXTITEM, TVGN_CARET, 0));
  TTreeViewItem* Parent = reinterpret_cast<TTreeViewItem*>(
      SendMessageA(Tree->Handle(), TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(Selected)));
  RECT Text{};
  std::memcpy(&Text, &Parent, sizeof Parent);
  ASSERT_TRUE(SendMessageA(Tree->Handle(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&Text)));
  ClickAt(Tree, Text.left + 3, (Text.top + Text.bottom) / 2);
  Pump();
  EXPECT_EQ(List->Path(), Home.Path().string());
  // Unlinking one side unlinks both.
  List->SetShellTreeView(nullptr);
  EXPECT_EQ(Tree->ShellListView(), nullptr);
}

}  // namespace
}  // namespace FormsTest
