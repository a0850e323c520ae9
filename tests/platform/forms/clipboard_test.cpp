// The in-process clipboard: text, pictures, and grouping formats between Open and Close.

#include "platform/forms/core/clipboard.h"

#include <gtest/gtest.h>

#include "platform/forms/graphics/bitmap.h"
#include "platform/forms/graphics/canvas.h"
#include "platform/forms/graphics/picture.h"

namespace {

TEST(ClipboardTest, TextAndPicturesReplaceEachOtherUnlessGrouped) {
  TClipboard Clip;
  EXPECT_FALSE(Clip.HasFormat(CF_TEXT));
  // Setting text answers for both the narrow and the wide text format, so one SetAsText makes
  // CF_TEXT and CF_UNICODETEXT present together.
  Clip.SetAsText("Привет");
  EXPECT_TRUE(Clip.HasFormat(CF_TEXT));
  EXPECT_TRUE(Clip.HasFormat(CF_UNICODETEXT));
  EXPECT_EQ(Clip.AsText(), "Привет");

  TBitmap Source;
  Source.SetSize(4, 3);
  Source.Canvas()->Brush()->SetColor(clRed);
  Source.Canvas()->FillRect(RECT{0, 0, 4, 3});
  Source.Canvas()->SetPixels(1, 1, clBlue);
  // The sequence number is read before the Assign so the check below can show that a new content
  // changes it.
  const uint32_t Before = Clip.SequenceNumber();
  Clip.Assign(&Source);
  EXPECT_NE(Clip.SequenceNumber(), Before);
  // A new content: the text is gone.
  EXPECT_TRUE(Clip.HasFormat(CF_BITMAP));
  EXPECT_TRUE(Clip.HasFormat(CF_DIB));
  EXPECT_FALSE(Clip.HasFormat(CF_TEXT));
  // The clipboard has its own copy.
  Source.Canvas()->SetPixels(1, 1, clLime);
  TBitmap Pasted;
  Pasted.Assign(&Clip);
  ASSERT_EQ(Pasted.Width(), 4);
  EXPECT_EQ(Pasted.Canvas()->Pixels(1, 1), clBlue);
  EXPECT_EQ(Pasted.Canvas()->Pixels(0, 0), clRed);
  TPicture Picture;
  // A picture filled from the clipboard gets a graphic with the pasted bitmap's size, 4 pixels
  // wide like the source.
  Picture.Assign(&Clip);
  ASSERT_TRUE(Picture.Graphic());
  EXPECT_EQ(Picture.Width(), 4);

  // Between Open and Close both formats are kept.
  Clip.Open();
  Clip.SetAsText("caption");
  Clip.Assign(&Source);
  Clip.Close();
  EXPECT_TRUE(Clip.HasFormat(CF_TEXT));
  EXPECT_TRUE(Clip.HasFormat(CF_BITMAP));
  // Two entries, not four: the text and the picture each count once, although each answers to two
  // format numbers.
  EXPECT_EQ(Clip.FormatCount(), 2);
  // Clear empties every format, and AsText on an empty clipboard gives an empty string.
  Clip.Clear();
  EXPECT_EQ(Clip.FormatCount(), 0);
  EXPECT_EQ(Clip.AsText(), "");
}

TEST(ClipboardTest, TheProgramClipboardCanBeReplaced) {
  TClipboard* Mine = new TClipboard();
  // SetClipboard returns the clipboard it replaced, so the test can put it back; Clipboard() then
  // reaches the new one.
  TClipboard* Old = SetClipboard(Mine);
  Clipboard()->SetAsText("x");
  EXPECT_EQ(Mine->AsText(), "x");
  // Restoring hands back the replacement, which is freed only once it is no longer the program's
  // clipboard.
  EXPECT_EQ(SetClipboard(Old), Mine);
  Mine->Free();
}

}  // namespace

namespace {

// A stand-in for the display's selections: what the clipboard pushed, and what "another
// program" put there.
class TFakeStore : public TClipboardStore {
 public:
  // Like a single selection, the fake holds one thing at a time: setting text drops any picture,
  // and setting a picture drops the text.
  void SetText(const std::string& Value) override {
    Text_ = Value;
    HasPicture_ = false;
  }
  void SetPicture(int Width, int Height, const std::vector<uint32_t>& Pixels) override {
    Width_ = Width;
    Height_ = Height;
    Pixels_ = Pixels;
    HasPicture_ = true;
    Text_.reset();
  }
  void Clear() override {
    Text_.reset();
    HasPicture_ = false;
  }
  bool HasText() override { return Text_.has_value(); }
  bool HasPicture() override { return HasPicture_; }
  std::optional<std::string> Text() override { return Text_; }
  // Gives false, with the outputs untouched, when no picture is held.
  bool Picture(int& Width, int& Height, std::vector<uint32_t>& Pixels) override {
    if (!HasPicture_) return false;
    Width = Width_;
    Height = Height_;
    Pixels = Pixels_;
    return true;
  }
  // Fields are public so tests can read what the clipboard pushed and write what another program
  // copied.
  std::optional<std::string> Text_;
  bool HasPicture_ = false;
  int Width_ = 0, Height_ = 0;
  std::vector<uint32_t> Pixels_;
};

TEST(ClipboardTest, AStoreStandsBehindTheClipboard) {
  TFakeStore Store;
  // With a store set, the clipboard writes through to it and reads from it; the store is unset at
  // the end so later tests use the in-process clipboard.
  SetClipboardStore(&Store);
  TClipboard Clip;
  Clip.SetAsText("to the desktop");
  EXPECT_EQ(Store.Text_, "to the desktop");
  // Another program copies: we read its text.
  Store.Text_ = "from elsewhere";
  EXPECT_EQ(Clip.AsText(), "from elsewhere");
  TBitmap Source;
  Source.SetSize(2, 2);
  Source.Canvas()->Brush()->SetColor(TColor(0x00336699));  // BGR: red 0x99, green 0x66, blue 0x33
  Source.Canvas()->FillRect(RECT{0, 0, 2, 2});
  Source.Canvas()->SetPixels(1, 0, clRed);
  Clip.Assign(&Source);
  ASSERT_TRUE(Store.HasPicture_);
  // TColor keeps red in its low byte, so 0x00336699 is red 0x99, green 0x66, blue 0x33, and the
  // store gets it packed red-high as 0x996633; clRed becomes 0xFF0000. Pixels go row by row, so
  // index 1 is pixel (1,0).
  EXPECT_EQ(Store.Pixels_[0], 0x996633u);
  EXPECT_EQ(Store.Pixels_[1], 0xFF0000u);
  EXPECT_FALSE(Clip.HasFormat(CF_TEXT));
  // A picture another program put there arrives as a bitmap.
  Store.SetPicture(1, 2, {0x00FF00, 0x0000FF});
  TBitmap Pasted;
  Pasted.Assign(&Clip);
  ASSERT_EQ(Pasted.Height(), 2);
  EXPECT_EQ(Pasted.Canvas()->Pixels(0, 0), clLime);
  EXPECT_EQ(Pasted.Canvas()->Pixels(0, 1), clBlue);
  SetClipboardStore(nullptr);
}

TEST(ClipboardTest, RegisteredFormatsTravelBesideTheText) {
  const UINT Rich = RegisterClipboardFormatA("Rich Text Format");
  // Registered formats lie from 0xC000 upward, names match without regard to case, and an empty
  // name registers nothing and gives 0.
  EXPECT_GE(Rich, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormatA("RICH TEXT FORMAT"), Rich);
  EXPECT_NE(RegisterClipboardFormatA("Another"), Rich);
  EXPECT_EQ(RegisterClipboardFormatA(""), 0u);
  TClipboard Clip;
  Clip.Open();
  Clip.SetAsText("plain");
  Clip.SetAsFormat(Rich, "{\\rtf1 plain}");
  Clip.Close();
  EXPECT_TRUE(Clip.HasFormat(Rich));
  EXPECT_EQ(Clip.AsFormat(Rich), "{\\rtf1 plain}");
  // Outside Open and Close a single Set is a whole new content.
  Clip.SetAsText("alone");
  EXPECT_FALSE(Clip.HasFormat(Rich)) << "a new content replaces both";

  // A store that cannot carry the format: ours only while the desktop holds our text.
  TFakeStore Store;
  SetClipboardStore(&Store);
  Clip.Open();
  Clip.SetAsText("mine");
  // This store takes only text and pictures, so the rich format stays in the process and is handed
  // out only while the store still holds this clipboard's text.
  Clip.SetAsFormat(Rich, "rich mine");
  Clip.Close();
  EXPECT_EQ(Clip.AsFormat(Rich), "rich mine");
  Store.Text_ = "another program's";
  EXPECT_FALSE(Clip.AsFormat(Rich).has_value());
  SetClipboardStore(nullptr);
}

// A store that takes a whole content at once, as the display's selections do.
class TContentStore : public TFakeStore {
 public:
  void SetContent(const TClipboardContent& Content) override {
    // Counts whole contents pushed, so the test can tell that grouped Sets leave as one push at
    // Close and that Clear pushes nothing.
    ++Contents;
    Last = Content;
  }
  int Contents = 0;
  TClipboardContent Last;
};

TEST(ClipboardTest, TextAPictureAndFurtherFormatsAreOneContent) {
  const UINT Html = RegisterClipboardFormatA("HTML Format");
  TContentStore Store;
  SetClipboardStore(&Store);
  TClipboard Clip;
  TBitmap Picture;
  Picture.SetSize(2, 1);
  Picture.Canvas()->SetPixels(0, 0, clRed);
  Picture.Canvas()->SetPixels(1, 0, clBlue);
  Clip.Open();
  Clip.SetAsText("a\tb");
  Clip.SetAsFormat(CF_SYLK, "ID;P\r\nE");
  Clip.SetAsFormat(Html, "Version:0.9\r\n<p>");
  Clip.Assign(&Picture);
  // The text from SetAsText above stays, as the store's Text shows after Close.
  Clip.SetAsFormat(CF_TEXT, "not bytes");  // text is set as text, never as bytes
  EXPECT_EQ(Store.Contents, 0) << "nothing leaves before Close";
  Clip.Close();

  ASSERT_EQ(Store.Contents, 1);
  EXPECT_EQ(Store.Last.Text, "a\tb");
  ASSERT_TRUE(Store.Last.HasPicture());
  EXPECT_EQ(Store.Last.Pixels, (std::vector<uint32_t>{0xFF0000u, 0x0000FFu}));
  using TData = std::vector<std::pair<std::string, std::string>>;
  // Only formats beyond text and picture travel in Data, as name and bytes in the order they were
  // set; CF_SYLK goes out under the name SYLK.
  EXPECT_EQ(Store.Last.Data, (TData{{"SYLK", "ID;P\r\nE"}, {"HTML Format", "Version:0.9\r\n<p>"}}));

  // In the process every format stays readable beside the others.
  SetClipboardStore(nullptr);
  for (UINT Format : {CF_TEXT, CF_UNICODETEXT, CF_BITMAP, CF_DIB, CF_SYLK, Html})
    EXPECT_TRUE(Clip.HasFormat(Format));
  // Six format numbers answer but four entries are held: the text covers CF_TEXT and
  // CF_UNICODETEXT, the picture CF_BITMAP and CF_DIB, plus SYLK and HTML.
  EXPECT_EQ(Clip.FormatCount(), 4);
  EXPECT_EQ(Clip.AsFormat(CF_SYLK), "ID;P\r\nE");
  EXPECT_EQ(Clip.AsText(), "a\tb");
  ASSERT_NE(Clip.Bitmap(), nullptr);
  EXPECT_EQ(Clip.Bitmap()->Width(), 2);

  // Emptied: the store is told to let go.
  SetClipboardStore(&Store);
  Store.Text_ = "left";
  // Clear calls the store's Clear, which drops the text another program left, and pushes no new
  // content, so Contents stays 1.
  Clip.Clear();
  EXPECT_FALSE(Store.Text_.has_value());
  EXPECT_EQ(Store.Contents, 1);
  SetClipboardStore(nullptr);
}

TEST(ClipboardTest, AStoreOfOneThingKeepsThePictureOrTheTextWithItsFormats) {
  TFakeStore Store;
  TClipboardContent Content;
  Content.Text = "caption";
  Content.Data = {{"SYLK", "E"}};
  // TFakeStore does not override SetContent, so the base store's version reduces the content to
  // the one thing this store holds: the text while there is no picture.
  Store.SetContent(Content);
  EXPECT_EQ(Store.Text_, "caption");
  Content.Width = Content.Height = 1;
  Content.Pixels = {0x123456};
  // Once the content has pixels, the picture wins and the caption is not kept.
  Store.SetContent(Content);
  EXPECT_TRUE(Store.HasPicture_);
  EXPECT_FALSE(Store.Text_.has_value());
}

TEST(ClipboardTest, TheDocumentOfAnHTMLFormatText) {
  const std::string Header =
      "Version:0.9\r\nStartHTML:0000000105\r\nEndHTML:0000000120\r\nStartFragment:0000000101\r\n"
      "EndFragment:0000000108\r\n";
  // The header is 105 characters, so StartHTML 105 and EndHTML 120 select the 15 characters
  // "<a><b>x</b></a>" and leave "tail" out.
  ASSERT_EQ(Header.size(), 105u);
  struct TCase {
    const char* Name;
    std::string Text;
    std::string Expected;
  };
  const TCase Cases[] = {
      {"the range the header names", Header + "<a><b>x</b></a>tail", "<a><b>x</b></a>"},
      {"no header", "<HTML></HTML>", "<HTML></HTML>"},
      {"a range past the end", "StartHTML:0000000030\r\nEndHTML:0000099999\r\n<p>x</p>", "<p>x</p>"},
      {"a range inside the header", "StartHTML:0000000002\r\nEndHTML:0000000010\r\n<p>", "<p>"},
      {"an end before the start", "StartHTML:0000000040\r\nEndHTML:0000000039\r\n<p>x</p>", "<p>x</p>"},
      {"a key without digits", "StartHTML:\r\nEndHTML:9\r\n<i>", "<i>"},
      {"a huge number", "StartHTML:99999999999999999999999\r\nEndHTML:1\r\n<i>", "<i>"},
      {"no markup at all", "Version:0.9\r\n", ""},
  };
  // Where the named range is missing, unparsable or out of bounds, the cases expect the markup
  // after the header lines, the whole text when there is no header, and an empty string when no
  // markup follows.
  for (const TCase& Case : Cases) EXPECT_EQ(HTMLFormatDocument(Case.Text), Case.Expected) << Case.Name;
}

}  // namespace
