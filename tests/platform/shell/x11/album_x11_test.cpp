// The album's pieces on a real X server: a folder box, a folder tree and a folder list over a
// prepared folder of pictures and a movie, and a media player playing the movie in a panel. The
// server shows exactly what the window's store holds (thumbnails and the movie's frame
// included), a click sent from another X connection selects an entry of the list, and a click on
// the player's Play button plays the movie. The pictures are kept to be looked at.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/forms/commctrl/listviewwindow.h"
#include "platform/forms/core/application.h"
#include "platform/forms/core/form.h"
#include "platform/forms/widgets/mediaplayer.h"
#include "platform/forms/widgets/panel.h"
#include "platform/gdi/imagefile/jpegfile.h"
#include "platform/shell/shellctrls.h"
#include "platform/shell/thumbnailer.h"
#include "platform/user/user.h"
#include "tests/platform/backends/x11/demorender.h"
#include "tests/platform/capture/movie_support.h"
#include "tests/platform/rtl/temp_folder.h"
#include "tests/platform/shell/shelltest.h"

// Xlib last: its macros would meet the library's names.
#include "tests/platform/backends/x11/x11formtest.h"

using namespace X11Test;

namespace {

std::string Jpeg(uint32_t Colour) {
  TBgraImage Image;
  Image.Resize(80, 60);
  for (int Y = 0; Y < 60; ++Y)
    for (int X = 0; X < 80; ++X) {
      uint8_t* Pixel = Image.Row(Y) + X * 4;
      Pixel[0] = uint8_t(Colour);
      Pixel[1] = uint8_t(Colour >> 8);
      Pixel[2] = uint8_t(Colour >> 16);
      Pixel[3] = 255;
    }
  const std::vector<uint8_t> Bytes = EncodeJpeg(Image.View(), 90);
  return std::string(Bytes.begin(), Bytes.end());
}

class X11Album : public TX11FormTest {
 protected:
  TTempFolder Home;
  ShellTest::TScopedEnvironment HomeVariable{"HOME", Home.Path().string()};
  ShellTest::TScopedEnvironment Config{"XDG_CONFIG_HOME", Home.File("config")};
  ShellTest::TScopedEnvironment Cache{"XDG_CACHE_HOME", Home.File("cache")};
};

TEST_F(X11Album, TheServerShowsTheFolderViewsAndThePlayerAndTheyAnswerClicks) {
  const std::string Album = Home.File("My Pictures");
  std::filesystem::create_directories(Album + "/2024");
  const uint32_t Colours[] = {0xD03030, 0x30A030, 0x3050D0, 0xE0C020};
  for (int Index = 0; Index < 4; ++Index)
    Home.Write("My Pictures/kv000" + std::to_string(Index) + ".jpg", Jpeg(Colours[Index]));
  ASSERT_TRUE(MovieTest::WriteMovie(Album + "/video01.avi", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

  TForm* Form = NewForm<TForm>(nullptr);
  Form->SetBounds(40, 40, 760, 440);
  Form->SetCaption("Album");
  auto* Combo = new TShellComboBox(Form);
  Combo->SetParent(Form);
  Combo->SetBounds(4, 4, 220, 21);
  auto* Tree = new TShellTreeView(Form);
  Tree->SetParent(Form);
  Tree->SetBounds(4, 30, 220, 200);
  auto* List = new TShellListView(Form);
  List->SetParent(Form);
  List->SetBounds(230, 4, 520, 400);
  List->SetSorted(true);
  List->SetViewStyle(vsIcon);
  List->SetHideSelection(false);
  Tree->SetShellListView(List);
  Combo->SetShellTreeView(Tree);
  Combo->SetShellListView(List);
  auto* Screen = new TCustomPanel(Form);
  Screen->SetParent(Form);
  Screen->SetBounds(4, 236, 220, 140);
  auto* Player = new TMediaPlayer(Form);
  Player->SetParent(Form);
  Player->SetBounds(4, 380, 150, 24);
  Player->SetVisibleButtons(TButtonSet{btPlay, btPause, btStop, btStep, btBack});
  Player->SetDisplay(Screen);
  Combo->SetPath(Album);
  Player->SetFileName(Album + "/video01.avi");
  Player->Open();
  Player->SetDisplayRect(RECT{0, 0, 220, 140});
  const ::Window Id = ShowOnServer(Form);
  ASSERT_NE(Id, 0u);

  // The thumbnails of the pictures and the movie's first frame come from other threads.
  ASSERT_TRUE(PumpUntil([&] {
    List->Thumbnailer()->WaitIdle();
    List->TakeThumbnails();
    return List->Thumbnailer()->Pending() == 0;
  }));
  PumpFor(300);
  EXPECT_TRUE(ShowsItsStore(Form->Handle(), Id, "album"));

  // A click on the third entry's icon, sent as the X server's own.
  RECT Icon{};
  Icon.left = LVIR_ICON;
  ASSERT_TRUE(SendMessageA(List->Handle(), LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&Icon)));
  POINT At{(Icon.left + Icon.right) / 2, (Icon.top + Icon.bottom) / 2};
  MapWindowPoints(List->Handle(), Form->Handle(), &At, 1);
  Other->SendButton(Id, Button1, true, At.x, At.y);
  Other->SendButton(Id, Button1, false, At.x, At.y, Button1Mask);
  ASSERT_TRUE(PumpUntil([&] { return List->ItemIndex() == 2; }));
  EXPECT_EQ(List->SelectedFolder()->DisplayName(), "kv0001.jpg");

  // Play.
  const RECT Play = Player->ButtonRect(btPlay);
  POINT Button{(Play.left + Play.right) / 2, 12};
  MapWindowPoints(Player->Handle(), Form->Handle(), &Button, 1);
  Other->SendButton(Id, Button1, true, Button.x, Button.y);
  Other->SendButton(Id, Button1, false, Button.x, Button.y, Button1Mask);
  ASSERT_TRUE(PumpUntil([&] { return Player->Mode() == mpPlaying; }));
  ASSERT_TRUE(PumpUntil([&] { return Player->Position() >= 5; }));
  // The movie ends on its last frame, which the server then shows.
  ASSERT_TRUE(PumpUntil([&] { return Player->Mode() == mpStopped; }));
  EXPECT_TRUE(ShowsItsStore(Form->Handle(), Id, "album-played"));
  Form->Free();
}

}  // namespace
