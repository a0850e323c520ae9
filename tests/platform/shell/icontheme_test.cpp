// The icon theme: index files read or skipped, the size rules of each kind of folder, the
// inherited themes and "hicolor", the fall-back names, the theme the desktop names, and icons
// scaled to the size asked for.

#include "platform/shell/icontheme.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/gdi/imagefile/pngfile.h"
#include "tests/platform/rtl/temp_folder.h"
#include "tests/platform/shell/shelltest.h"

namespace {

// Fills each pixel as blue, green, red, alpha bytes taken from Colour's low, middle and high
// bytes, so 0xFF0000 is pure red.
TBgraImage Square(int Size, uint32_t Colour, uint8_t Alpha = 255) {
  TBgraImage Image;
  Image.Resize(Size, Size);
  for (int Y = 0; Y < Size; ++Y)
    for (int X = 0; X < Size; ++X) {
      uint8_t* Pixel = Image.Row(Y) + X * 4;
      Pixel[0] = uint8_t(Colour);
      Pixel[1] = uint8_t(Colour >> 8);
      Pixel[2] = uint8_t(Colour >> 16);
      Pixel[3] = Alpha;
    }
  return Image;
}

class IconThemeTest : public ::testing::Test {
 protected:
  // Ours inherits Parent, which inherits Ours back, so lookup must survive the cycle, and hicolor
  // comes last. Ours also lists ../escape, outside its theme. Each icon is a square of its
  // folder's size in its own colour, so a test can tell which file was found.
  void SetUp() override {
    Theme(
        "Ours",
        "[Icon Theme]\nName=Ours\nInherits=Parent\nDirectories=16x16/places,48x48/places,scalable/mimetypes,"
        "../escape\n\n[16x16/places]\nSize=16\nType=Fixed\n\n[48x48/places]\nSize=48\nType=Fixed\n\n"
        "[scalable/mimetypes]\nSize=64\nType=Scalable\nMinSize=8\nMaxSize=512\n");
    Theme("Parent",
          "[Icon Theme]\nName=Parent\nInherits=Ours\nDirectories=32x32/mimetypes\n\n"
          "[32x32/mimetypes]\nSize=32\nThreshold=4\n");
    Theme("hicolor",
          "[Icon Theme]\nName=Hicolor\nDirectories=22x22/apps\n\n[22x22/apps]\nSize=22\nType=Threshold\n");
    Icon("Ours/16x16/places/folder.png", 16, 0xFF0000);
    Icon("Ours/48x48/places/folder.png", 48, 0x00FF00);
    Icon("Ours/scalable/mimetypes/image-jpeg.png", 64, 0x0000FF);
    Icon("Parent/32x32/mimetypes/video-x-generic.png", 32, 0x808080);
    Icon("hicolor/22x22/apps/korcam.png", 22, 0x123456);
  }
  // Writes index.theme inside the theme's own folder under the base.
  void Theme(const std::string& Name, const std::string& Index) {
    std::filesystem::create_directories(Base.File(Name));
    Base.Write(Name + "/index.theme", Index);
  }
  // Creates the parent folders first, then writes the square as PNG bytes.
  void Icon(const std::string& Path, int Size, uint32_t Colour) {
    std::filesystem::create_directories(std::filesystem::path(Base.File(Path)).parent_path());
    const std::vector<uint8_t> Png = EncodePng(Square(Size, Colour).View());
    Base.Write(Path, std::string(Png.begin(), Png.end()));
  }
  std::string Found(TIconTheme& Theme, std::vector<std::string> Names, int Size) {
    const std::string Path = Theme.Lookup(Names, Size);
    // Drops the base folder and its separator, giving a path relative to the base, or empty when
    // nothing was found.
    return Path.empty() ? "" : Path.substr(Base.Path().string().size() + 1);
  }
  TTempFolder Base;
};

// A lookup for 40 picks 48 over 16 as the nearer fixed size, and 100 falls in the scalable
// folder's range of 8 to 512. Names are tried in order, and a name with ../ is refused.
TEST_F(IconThemeTest, SizesInheritanceAndFallBacks) {
  TIconTheme Theme({Base.Path().string()}, "Ours");
  struct TCase {
    const char* Name;
    std::vector<std::string> Names;
    int Size;
    const char* Expected;
  };
  const TCase Cases[] = {
      {"a fixed folder of exactly the size", {"folder"}, 16, "Ours/16x16/places/folder.png"},
      {"the nearest size otherwise", {"folder"}, 40, "Ours/48x48/places/folder.png"},
      {"a scalable folder covers its range", {"image-jpeg"}, 100, "Ours/scalable/mimetypes/image-jpeg.png"},
      {"an inherited theme (the cycle back is ignored)",
       {"video-x-generic"},
       32,
       "Parent/32x32/mimetypes/video-x-generic.png"},
      {"hicolor last", {"korcam"}, 22, "hicolor/22x22/apps/korcam.png"},
      {"the first name that exists",
       {"video-x-msvideo", "video-x-generic"},
       32,
       "Parent/32x32/mimetypes/video-x-generic.png"},
      {"nothing", {"no-such-icon"}, 16, ""},
      {"names that climb out are not looked up", {"../Ours/16x16/places/folder"}, 16, ""},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(Found(Theme, Case.Names, Case.Size), Case.Expected);
  }
  // Loaded at the size asked for.
  const auto Picture = Theme.Load({"folder"}, 24);
  ASSERT_TRUE(Picture);
  EXPECT_EQ(Picture->Width, 24);
  EXPECT_EQ(Picture->PixelAt(12, 12) & 0xFFFFFF, 0xFF0000u);  // the nearest, the 16 pixel icon, grown
  EXPECT_FALSE(Theme.Load({"no-such-icon"}, 16));
}

// Inherits entries are trimmed, and empty, absolute and ../ names are dropped. A folder with
// Size=0 is dropped as well as one with no Size.
TEST_F(IconThemeTest, IndexFilesAreReadWithinBounds) {
  const TIconThemeIndex Index = ParseIconThemeIndex(
      "[Icon Theme]\nName=X\nInherits= a , ,b,/abs,../up\nDirectories=ok,nosize,zero,ok\n"
      "[ok]\nSize=16\nScale=2\n[nosize]\nType=Fixed\n[zero]\nSize=0\n");
  EXPECT_EQ(Index.Inherits, (std::vector<std::string>{"a", "b"}));
  ASSERT_EQ(Index.Folders.size(), 1u);  // a folder without a size, or listed twice, is left out
  EXPECT_EQ(Index.Folders[0].Scale, 2);
  EXPECT_EQ(ParseIconThemeIndex("no groups at all").Folders.size(), 0u);
}

// The name comes from the desktop settings file under XDG_CONFIG_HOME, with blanks around =
// trimmed. A name that climbs out of the theme folders is not used.
TEST_F(IconThemeTest, TheDesktopsThemeIsTheOneItsSettingsName) {
  TTempFolder Config;
  std::filesystem::create_directories(Config.File("gtk-3.0"));
  Config.Write("gtk-3.0/settings.ini", "[Settings]\ngtk-icon-theme-name = Parent\n");
  ShellTest::TScopedEnvironment ConfigHome("XDG_CONFIG_HOME", Config.Path().string());
  EXPECT_EQ(TIconTheme().ThemeName(), "Parent");
  Config.Write("gtk-3.0/settings.ini", "[Settings]\ngtk-icon-theme-name=../../etc\n");
  EXPECT_NE(TIconTheme().ThemeName(), "../../etc");
}

// Averaging weights colour by alpha, so transparent pixels add nothing to it: two white and two
// transparent pixels give white at alpha 0x80, about half of 255.
TEST(ImageScaleTest, AveragesAreWeightedByAlpha) {
  // Half the pixels transparent black, half opaque white: the colour stays white, the alpha halves.
  TBgraImage Source = Square(2, 0xFFFFFF);
  // Only the first pixel of each row is made transparent black, so half of the four pixels are.
  Source.Row(0)[3] = 0;
  Source.Row(0)[0] = Source.Row(0)[1] = Source.Row(0)[2] = 0;
  Source.Row(1)[3] = 0;
  Source.Row(1)[0] = Source.Row(1)[1] = Source.Row(1)[2] = 0;
  const TBgraImage One = ScaleImage(Source, 1, 1);
  EXPECT_EQ(One.PixelAt(0, 0), 0x80FFFFFFu);
  int Width = 0, Height = 0;
  // The aspect ratio is kept within a square bound, so 640x480 into 128 gives 128x96. 10x4000
  // would be 0.32 wide and is kept at 1, and 40x30 already fits, so it keeps its width.
  FitInto(640, 480, 128, Width, Height);
  EXPECT_EQ(Width, 128);
  EXPECT_EQ(Height, 96);
  FitInto(10, 4000, 128, Width, Height);
  EXPECT_EQ(Width, 1);
  EXPECT_EQ(Height, 128);
  FitInto(40, 30, 128, Width, Height);
  EXPECT_EQ(Width, 40);
}

}  // namespace
