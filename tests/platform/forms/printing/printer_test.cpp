// The printer object: its list without a print scheduler, the device mode it keeps, the DC's
// page metrics, pages drawn on its canvas read back from the PDF file, and its refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/forms/printing/printers.h"
#include "platform/gdi/devmode.h"
#include "platform/gdi/sysmetrics.h"
#include "platform/gdi/vectordevice.h"
#include "platform/rtl/unicode.h"
#include "platform/user/paint.h"
#include "tests/platform/forms/pdftest.h"

namespace FormsTest {
namespace {

TEST(Printer, WithoutASchedulerThePdfPrinterIsThereAndChosen) {
  // This must come before the TPrinter is constructed, so that its list is built with no scheduler
  // to ask; the PDF printer is then the only entry, at index 0.
  UseNoPrintScheduler();
  TPrinter Printer;
  ASSERT_EQ(Printer.Printers()->Count(), 1);
  EXPECT_EQ(Printer.Printers()->Strings(0), PdfPrinterName);
  EXPECT_EQ(Printer.PrinterIndex(), 0);
  std::string Device, Driver, Port;
  HGLOBAL Mode = nullptr;
  Printer.GetPrinter(Device, Driver, Port, Mode);
  EXPECT_EQ(Device, PdfPrinterName);
  EXPECT_EQ(Port, PdfPrinterPort);
  ASSERT_NE(Mode, nullptr);
  // The device mode is read under GlobalLock: letter paper by default, with DM_PAPERSIZE marking
  // the field as set.
  const auto* Data = static_cast<const DEVMODEA*>(GlobalLock(Mode));
  EXPECT_EQ(Data->dmPaperSize, DMPAPER_LETTER);
  EXPECT_TRUE(Data->dmFields & DM_PAPERSIZE);
  GlobalUnlock(Mode);
  EXPECT_GE(Printer.PaperSizes().size(), 10u) << "the PDF file takes every paper size";
  // Index 1 is past the one-entry list and is refused.
  EXPECT_THROW(Printer.SetPrinterIndex(1), EPrinter);
}

TEST(Printer, TheDcTellsThePageOfTheDeviceMode) {
  TPdfFolder Folder;
  TPdfPrinterScope Printer(Folder.File("out.pdf"));
  struct TCase {
    int Paper;
    bool Landscape;
    POINT Offset;
    int Width, Height;  // dots at 600 per inch
  };
  // Dots at 600 per inch: letter, 8.5 x 11 in, gives 5100 x 6600. A4, 210 x 297 mm, gives 210 /
  // 25.4 * 600 = 4960.6, rounded to 4961, and 7015.7, rounded to 7016. Landscape swaps the two.
  for (const TCase& Case :
       {TCase{DMPAPER_LETTER, false, {0, 0}, 5100, 6600}, TCase{DMPAPER_A4, false, {0, 0}, 4961, 7016},
        TCase{DMPAPER_A4, true, {0, 0}, 7016, 4961}, TCase{DMPAPER_LETTER, false, {150, 100}, 5100, 6600}}) {
    // The trace label is the paper code times ten, plus one for landscape, which tells the two A4
    // cases apart.
    SCOPED_TRACE(Case.Paper * 10 + Case.Landscape);
    Printer.SetPaper(Case.Paper, Case.Landscape);
    Printer->SetPrintingOffset(Case.Offset);
    HDC DC = Printer->Handle();
    EXPECT_EQ(GetDeviceCaps(DC, LOGPIXELSX), 600);
    EXPECT_EQ(GetDeviceCaps(DC, LOGPIXELSY), 600);
    EXPECT_EQ(GetDeviceCaps(DC, PHYSICALWIDTH), Case.Width);
    EXPECT_EQ(GetDeviceCaps(DC, PHYSICALHEIGHT), Case.Height);
    // PageWidth leaves out the offset on both sides, taken from x in portrait and y in landscape:
    // letter with offset (150, 100) gives 5100 - 2 * 150 = 4800.
    EXPECT_EQ(Printer->PageWidth(), Case.Width - 2 * (Case.Landscape ? Case.Offset.y : Case.Offset.x));
    POINT Size{}, Offset{};
    // These escapes return a positive value on a printer DC; the screen DC below returns 0.
    EXPECT_GT(Escape(DC, GETPHYSPAGESIZE, 0, nullptr, &Size), 0);
    EXPECT_GT(Escape(DC, GETPRINTINGOFFSET, 0, nullptr, &Offset), 0);
    EXPECT_EQ(Size.x, Case.Width);
    EXPECT_EQ(Size.y, Case.Height);
    EXPECT_EQ(Offset.x, Case.Offset.x);
    EXPECT_EQ(Printer->Orientation(), Case.Landscape ? poLandscape : poPortrait);
  }
  HDC Screen = GetDC(nullptr);
  POINT Ignored{};
  EXPECT_EQ(Escape(Screen, GETPHYSPAGESIZE, 0, nullptr, &Ignored), 0) << "a display is no printer";
  ReleaseDC(nullptr, Screen);
}

TEST(Printer, CanvasPagesComeOutAsPdfPages) {
  TPdfFolder Folder;
  const std::string File = Folder.File("two pages.pdf");
  TPdfPrinterScope Printer(File);
  Printer.SetPaper(DMPAPER_A4);
  Printer->SetPrintingOffset(POINT{0, 0});
  Printer->Title = "Quarterly report";
  Printer->BeginDoc();
  EXPECT_TRUE(Printer->Printing());
  EXPECT_EQ(Printer->PageNumber(), 1);
  TCanvas* Canvas = Printer->Canvas();
  Canvas->Font()->SetName("DejaVu Sans");
  Canvas->Font()->SetSize(12);
  // One inch in from the left and the top.
  Canvas->TextOut(600, 600, "Alpha first");
  Canvas->TextOut(600, 1200, "Beta second");
  Printer->NewPage();
  EXPECT_EQ(Printer->PageNumber(), 2);
  Canvas->TextOut(600, 600, "Gamma third");
  Printer->EndDoc();
  EXPECT_FALSE(Printer->Printing());

  const TPdfInfo Info = ReadPdfInfo(File);
  EXPECT_EQ(Info.Pages, 2);
  // A4 in points: 210 / 25.4 * 72 = 595.3 and 297 / 25.4 * 72 = 841.9.
  EXPECT_NEAR(Info.Width, 595.3, 0.5);
  EXPECT_NEAR(Info.Height, 841.9, 0.5);
  EXPECT_EQ(Info.Title, "Quarterly report");
  const std::string Text = PdfText(File);
  // The form feed between the pages must fall after both first-page lines and before the second
  // page's text.
  const size_t Alpha = Text.find("Alpha first"), Beta = Text.find("Beta second"), Page = Text.find('\f'),
               Gamma = Text.find("Gamma third");
  ASSERT_NE(Alpha, std::string::npos) << Text;
  ASSERT_NE(Gamma, std::string::npos) << Text;
  EXPECT_LT(Alpha, Beta);
  EXPECT_LT(Beta, Page);
  EXPECT_LT(Page, Gamma);
  const std::vector<TPdfWord> Words = PdfWords(File);
  ASSERT_FALSE(Words.empty());
  EXPECT_EQ(Words.front().Text, "Alpha");
  EXPECT_NEAR(Words.front().XMin, 72, 1.5) << "600 dots in is an inch";
  EXPECT_NEAR(Words.front().YMin, 72, 2.0);
  // The last word found comes from the second page.
  EXPECT_EQ(Words.back().Page, 2);
}

// Without a file chosen, the PDF goes into the home folder under the document's title: a title of
// any length, one of dots or with a line break still makes a name a user can write and find.
TEST(Printer, TheTitleMakesAFileNameThatCanBeWritten) {
  TPdfFolder Folder;
  const std::string Home = Folder.File("home");
  std::filesystem::create_directory(Home);
  // HOME is saved, along with whether it was set at all, so it can be restored or unset after the
  // cases.
  const char* SavedHome = std::getenv("HOME");
  const std::string Saved = SavedHome ? SavedHome : "";
  ::setenv("HOME", Home.c_str(), 1);
  std::string Ticks;
  // U+2713 is three bytes in UTF-8, so 200 of them make 600 bytes, more than a file name may hold;
  // cutting the title must not split a character.
  for (int Index = 0; Index < 200; ++Index) Ticks += "\u2713";
  const struct {
    const char* Name;
    std::string Title;
  } Cases[] = {
      {"600 bytes of UTF-8", Ticks},
      {"260 letters", std::string(260, 'x')},
      {"dots", ".."},
      {"a line break", "Report\nfor May"},
      {"a slash", "Q1/Q2"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TPdfPrinterScope Printer("");
    // With FileName cleared, PdfFileName derives the name from Title, inside HOME.
    Printer->FileName.clear();
    Printer->Title = Case.Title;
    const std::filesystem::path Name = Printer->PdfFileName();
    EXPECT_EQ(Name.parent_path(), Home);
    const std::string Base = Name.filename().string();
    // 255 bytes is the usual limit for a single name on Linux file systems.
    EXPECT_LE(Base.size(), 255u);
    EXPECT_NE(Base.front(), '.') << "a hidden file";
    EXPECT_EQ(Base.find_first_of("\n\r/"), std::string::npos);
    EXPECT_TRUE(Base.ends_with(".pdf"));
    // Decoding and re-encoding gives back the same bytes only if no character was cut in half.
    EXPECT_EQ(Utf32ToUtf8(Utf8ToUtf32(Base)), Base) << "cut inside a character";
    // Beginning and ending the document must create the file at exactly that name.
    ASSERT_NO_THROW(Printer->BeginDoc());
    Printer->EndDoc();
    EXPECT_TRUE(std::filesystem::exists(Name));
  }
  if (SavedHome)
    ::setenv("HOME", Saved.c_str(), 1);
  else
    ::unsetenv("HOME");
}

TEST(Printer, TheOffsetMovesTheDrawingAndLandscapeTurnsThePage) {
  TPdfFolder Folder;
  const std::string File = Folder.File("offset.pdf");
  TPdfPrinterScope Printer(File);
  // Landscape letter is 792 x 612 points. An offset of 300 dots is half an inch, 36 points, which
  // is where text drawn at the DC's (0, 0) should land.
  Printer.SetPaper(DMPAPER_LETTER, true);
  Printer->SetPrintingOffset(POINT{300, 300});
  Printer->BeginDoc();
  Printer->Canvas()->Font()->SetName("DejaVu Sans");
  Printer->Canvas()->TextOut(0, 0, "Corner");
  Printer->EndDoc();
  const TPdfInfo Info = ReadPdfInfo(File);
  EXPECT_NEAR(Info.Width, 792, 0.5);
  EXPECT_NEAR(Info.Height, 612, 0.5);
  const std::vector<TPdfWord> Words = PdfWords(File);
  ASSERT_EQ(Words.size(), 1u);
  EXPECT_NEAR(Words[0].XMin, 36, 1.5) << "the DC's (0, 0) is the printable area's corner";
}

TEST(Printer, RefusalsAndAbort) {
  TPdfFolder Folder;
  TPdfPrinterScope Printer(Folder.File("kept.pdf"));
  // Ending a document or starting a new page with no document open is refused.
  EXPECT_THROW(Printer->EndDoc(), EPrinter);
  EXPECT_THROW(Printer->NewPage(), EPrinter);
  Printer->FileName = Folder.File("no such folder/out.pdf");
  // A file in a folder that does not exist cannot be opened, and the printer is left not printing.
  EXPECT_THROW(Printer->BeginDoc(), EPrinter);
  EXPECT_FALSE(Printer->Printing());

  Printer->FileName = Folder.File("aborted.pdf");
  Printer->BeginDoc();
  // While printing, a second BeginDoc and a change of printer are both refused.
  EXPECT_THROW(Printer->BeginDoc(), EPrinter);
  EXPECT_THROW(Printer->SetPrinterIndex(0), EPrinter);
  Printer->Canvas()->TextOut(10, 10, "never printed");
  // Abort ends the document without keeping it: Printing turns false and the file does not exist.
  Printer->Abort();
  EXPECT_TRUE(Printer->Aborted());
  EXPECT_FALSE(Printer->Printing());
  EXPECT_FALSE(std::filesystem::exists(Folder.File("aborted.pdf"))) << "no half-written file stays";

  // A document with nothing drawn still makes its one page.
  Printer->FileName = Folder.File("empty.pdf");
  Printer->BeginDoc();
  Printer->EndDoc();
  EXPECT_EQ(ReadPdfInfo(Folder.File("empty.pdf")).Pages, 1);
}

// Copies asked of the PDF printer are pages of the one file, in the order a printer would stack
// them: the whole document again and again when collated, each page repeated when not; every copy
// keeps its page's paper and text.
TEST(Printer, CopiesComeOutAsPagesOfTheFile) {
  const struct {
    bool Collate;
    const char* Order;
  } Cases[] = {{true, "ABABAB"}, {false, "AAABBB"}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Order);
    TPdfFolder Folder;
    const std::string File = Folder.File("copies.pdf");
    TPdfPrinterScope Printer(File);
    Printer.SetPaper(DMPAPER_LETTER, true);
    Printer->SetPrintingOffset(POINT{0, 0});
    Printer->SetCopies(3);
    Printer->SetCollate(Case.Collate);
    Printer->BeginDoc();
    TCanvas* Canvas = Printer->Canvas();
    Canvas->Font()->SetName("DejaVu Sans");
    Canvas->Font()->SetSize(12);
    Canvas->TextOut(600, 600, "Page A");
    Printer->NewPage();
    Canvas->TextOut(600, 600, "Page B");
    Printer->EndDoc();

    const TPdfInfo Info = ReadPdfInfo(File);
    EXPECT_EQ(Info.Pages, 6);
    EXPECT_NEAR(Info.Width, 792, 0.5) << "landscape letter";
    EXPECT_NEAR(Info.Height, 612, 0.5);
    std::string Order;
    for (const TPdfWord& Word : PdfWords(File)) {
      if (Word.Text == "Page") {
        // With a zero offset, 600 dots stays 72 points on every copy.
        EXPECT_NEAR(Word.XMin, 72, 1.5) << "the drawing stays where it was put";
      }
      if (Word.Text != "A" && Word.Text != "B") continue;
      // There is one letter per page, so the n-th letter must be on page n.
      EXPECT_EQ(Word.Page, int(Order.size()) + 1);
      Order += Word.Text;
    }
    EXPECT_EQ(Order, Case.Order);
  }
}

TEST(Printer, ShapesAndLinesOnTheCanvasPrintInTheirColours) {
  TPdfFolder Folder;
  const std::string File = Folder.File("shapes.pdf");
  TPdfPrinterScope Printer(File);
  Printer.SetPaper(DMPAPER_LETTER);
  Printer->SetPrintingOffset(POINT{0, 0});
  Printer->BeginDoc();
  TCanvas* Canvas = Printer->Canvas();
  // At 600 dots an inch: a red square with a 60-dot black frame an inch in, a blue ellipse to
  // its right, a green line of 24 dots below them.
  Canvas->Brush()->SetColor(clRed);
  Canvas->Pen()->SetColor(clBlack);
  Canvas->Pen()->SetWidth(60);
  Canvas->Rectangle(600, 600, 1200, 1200);
  Canvas->Brush()->SetColor(clBlue);
  Canvas->Pen()->SetStyle(psClear);
  Canvas->Ellipse(1800, 600, 2400, 1200);
  Canvas->Pen()->SetStyle(psSolid);
  Canvas->Pen()->SetColor(clLime);
  Canvas->Pen()->SetWidth(24);
  Canvas->MoveTo(600, 1800);
  Canvas->LineTo(2400, 1800);
  Printer->EndDoc();
  // At 60 per inch, a tenth of the dots.
  const TPdfPicture Page = RenderPdfPage(File, 1, 60);
  ASSERT_EQ(Page.Width, 510);
  // Shapes come as rows of rectangles, whose shared edges a renderer may blend a little.
  const auto Near = [&](int X, int Y, uint32_t Color) {
    const uint32_t Seen = Page.At(X, Y);
    for (int Shift : {0, 8, 16})
      if (std::abs(int((Seen >> Shift) & 0xFF) - int((Color >> Shift) & 0xFF)) > 32) return false;
    return true;
  };
  EXPECT_TRUE(Near(90, 90, 0xFF0000)) << "inside the square";
  EXPECT_TRUE(Near(60, 90, 0x000000)) << "on the frame";
  EXPECT_TRUE(Near(210, 90, 0x0000FF)) << "inside the ellipse";
  // (182, 62) is two pixels in from the top-left corner of the ellipse's box, outside the curve.
  EXPECT_TRUE(Near(182, 62, 0xFFFFFF)) << "outside the ellipse, inside its box";
  EXPECT_TRUE(Near(150, 180, 0x00FF00)) << "on the line";
  // The 24-dot line is 2.4 pixels thick, so ten pixels below it is plain paper.
  EXPECT_TRUE(Near(150, 190, 0xFFFFFF)) << "below it";
}

}  // namespace
}  // namespace FormsTest
