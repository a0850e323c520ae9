// The rich edit's page model: the margin rectangle on the printer's page (units, the printing
// offset, margins larger than the paper), printing read back from the PDF file (pages, paper,
// margins, the text's order, a page rectangle of the program's), print layout (the formatting
// rectangle, the ruler, true-to-print fonts) and the page set-up dialog's round trip.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "kvcontrols/grid/kvpagesetupdialog.h"
#include "kvcontrols/grid/kvrichedit.h"
#include "kvcontrols/grid/kvrichruler.h"
#include "kvcontrols/grid/kvtrackicon.h"
#include "platform/backends/headless/headless.h"
#include "platform/forms/core/screen.h"
#include "platform/forms/dialogs/fontdialog.h"
#include "platform/forms/dialogs/pagesetupdialog.h"
#include "platform/forms/graphics/font.h"
#include "platform/forms/printing/printers.h"
#include "platform/gdi/devmode.h"
#include "platform/user/user.h"
#include "tests/kvcontrols/richedit/kvrichtest.h"
#include "tests/platform/forms/pdftest.h"
#include "tests/platform/forms/widgets/widgettest.h"
#include "tests/platform/user/twomonitors.h"

namespace KvRichTest {
namespace {

using FormsTest::PdfText;
using FormsTest::PdfWords;
using FormsTest::ReadPdfInfo;
using FormsTest::TPdfFolder;
using FormsTest::TPdfPrinterScope;
using FormsTest::TPdfWord;

class KvRichPrint : public TKvRichTest {
 protected:
  void SetUp() override {
    TKvRichTest::SetUp();
    Printer = std::make_unique<TPdfPrinterScope>(Folder.File("printed.pdf"));
  }
  void TearDown() override {
    Printer.reset();
    TKvRichTest::TearDown();
  }
  void SetMargins(double Left, double Top, double Right, double Bottom) {
    Edit->PrintMargins()->SetLeft(Left);
    Edit->PrintMargins()->SetTop(Top);
    Edit->PrintMargins()->SetRight(Right);
    Edit->PrintMargins()->SetBottom(Bottom);
  }
  // Count numbered lines, "Line 001" and on, in a plain 12-point face.
  void FillLines(int Count) {
    std::string Text;
    for (int Index = 1; Index <= Count; ++Index) {
      char Line[32];
      std::snprintf(Line, sizeof Line, "Line %03d", Index);
      Text += Line;
      if (Index < Count) Text += "\r";
    }
    Edit->SetText(Text);
    Edit->SelectAll();
    Edit->SelAttributes()->SetName("DejaVu Sans");
    Edit->SelAttributes()->SetSize(12);
    Edit->SetSelLength(0);
  }
  std::string File() const { return Folder.File("printed.pdf"); }

  TPdfFolder Folder;
  std::unique_ptr<TPdfPrinterScope> Printer;
};

TEST_F(KvRichPrint, TheMarginRectangleClampsToThePrintableArea) {
  struct TCase {
    const char* Name;
    TkvMeasurementUnits Units;
    double Left, Top, Right, Bottom;
    POINT Offset;   // printer dots at 600 per inch
    RECT Expected;  // twips; letter paper is 12240 x 15840
  };
  for (const TCase& Case : {
           TCase{"an inch all round", muInches, 1, 1, 1, 1, {0, 0}, {1440, 1440, 10800, 14400}},
           TCase{"2.537 cm is an inch",
                 muCentimeters,
                 2.537,
                 2.537,
                 2.537,
                 2.537,
                 {0, 0},
                 {1440, 1440, 10800, 14400}},
           TCase{"the offset is taken off", muInches, 1, 1, 1, 1, {150, 300}, {1080, 720, 10440, 13680}},
           TCase{
               "a margin inside the offset", muInches, 0.1, 0.1, 0.1, 0.1, {150, 150}, {0, 0, 11520, 15120}},
           TCase{"margins wider than the paper",
                 muInches,
                 10,
                 12,
                 10,
                 12,
                 {0, 0},
                 {12240, 15840, 12240, 15840}},
           TCase{
               "a right margin past the left one", muInches, 2, 1, 11, 1, {0, 0}, {2880, 1440, 2880, 14400}},
           // No margin, or one below nothing: the whole printable area, never past it.
           TCase{"no margins", muInches, 0, 0, 0, 0, {150, 150}, {0, 0, 11520, 15120}},
           TCase{"negative margins", muCentimeters, -1, -2, -3, -4, {0, 0}, {0, 0, 12240, 15840}},
       }) {
    SCOPED_TRACE(Case.Name);
    Edit->SetMeasurementUnits(Case.Units);
    SetMargins(Case.Left, Case.Top, Case.Right, Case.Bottom);
    (*Printer)->SetPrintingOffset(Case.Offset);
    const RECT Rect = Edit->GetMarginRect();
    EXPECT_EQ(Rect.left, Case.Expected.left);
    EXPECT_EQ(Rect.top, Case.Expected.top);
    EXPECT_EQ(Rect.right, Case.Expected.right);
    EXPECT_EQ(Rect.bottom, Case.Expected.bottom);
    EXPECT_LE(Rect.left, Rect.right);
    EXPECT_LE(Rect.top, Rect.bottom);
  }
}

// Margins copy all four from other margins; anything else, nothing included, leaves them as they are.
TEST_F(KvRichPrint, MarginsTakeOnlyOtherMargins) {
  TkvPrintMargins Other;
  Other.SetLeft(0.5);
  Other.SetTop(1.5);
  Other.SetRight(2.5);
  Other.SetBottom(3.5);
  const TkvPrintMargins* Margins = Edit->PrintMargins();
  const auto Four = [Margins] {
    return std::array<double, 4>{Margins->Left(), Margins->Top(), Margins->Right(), Margins->Bottom()};
  };
  const std::array<double, 4> Copied{0.5, 1.5, 2.5, 3.5};
  Edit->SetPrintMargins(&Other);
  EXPECT_EQ(Four(), Copied);
  TFont Font;
  for (TPersistent* Source : {static_cast<TPersistent*>(nullptr), static_cast<TPersistent*>(&Font)}) {
    EXPECT_NO_THROW(Edit->PrintMargins()->Assign(Source));
    EXPECT_NO_THROW(Edit->SetPrintMargins(dynamic_cast<TkvPrintMargins*>(Source)));
    EXPECT_EQ(Four(), Copied);
  }
}

TEST_F(KvRichPrint, ALongDocumentPrintsPageAfterPageInsideTheMargins) {
  FillLines(150);
  SetMargins(1, 1, 1, 1.5);
  Edit->Print("Numbered lines");
  const auto Info = ReadPdfInfo(File());
  EXPECT_EQ(Info.Title, "Numbered lines");
  EXPECT_NEAR(Info.Width, 612, 0.5) << "letter paper";
  EXPECT_NEAR(Info.Height, 792, 0.5);
  // 8.5 inches of text at about 5 lines an inch: three or four pages.
  EXPECT_GE(Info.Pages, 3);
  EXPECT_LE(Info.Pages, 4);

  const std::vector<TPdfWord> Words = PdfWords(File());
  std::vector<int> Numbers;
  for (const TPdfWord& Word : Words) {
    if (Word.Text == "Line") {
      EXPECT_NEAR(Word.XMin, 72, 2) << "an inch from the left edge";
      EXPECT_GE(Word.YMin, 72 - 1) << "not above the top margin";
      EXPECT_LE(Word.YMax, 792 - 1.5 * 72 + 1) << "not into the bottom margin";
    } else {
      Numbers.push_back(std::stoi(Word.Text));
    }
  }
  ASSERT_EQ(Numbers.size(), 150u) << "every line printed once";
  EXPECT_TRUE(std::is_sorted(Numbers.begin(), Numbers.end())) << "in the document's order";
  EXPECT_EQ(Numbers.front(), 1);
  EXPECT_EQ(Numbers.back(), 150);
  // Each page starts with the line after the last one of the page before, at the top margin.
  for (size_t Index = 1; Index < Words.size(); ++Index)
    if (Words[Index].Page != Words[Index - 1].Page) {
      EXPECT_NEAR(Words[Index].YMin, 72, 3);
    }
}

TEST_F(KvRichPrint, AShortDocumentIsOnePageAndAPageRectangleOverridesTheMargins) {
  FillLines(3);
  Edit->Print("Short");
  EXPECT_EQ(ReadPdfInfo(File()).Pages, 1);
  EXPECT_EQ(PdfText(File()).find('\f'), PdfText(File()).rfind('\f')) << "no second page";

  // In printer dots: two inches in, three down.
  Edit->PageRect = RECT{1200, 1800, 4200, 6000};
  Edit->Print("Placed");
  const std::vector<TPdfWord> Words = PdfWords(File());
  ASSERT_FALSE(Words.empty());
  EXPECT_NEAR(Words.front().XMin, 144, 2);
  EXPECT_NEAR(Words.front().YMin, 216, 3);
  Edit->PageRect = RECT{};
}

TEST_F(KvRichPrint, APrintThatFailsDropsItsDocument) {
  // An edit with no window to lay the pages out in fails after the document began.
  auto* Alone = new TkvDBRichEdit(Form);  // owned by the form, never placed on it
  EXPECT_ANY_THROW(Alone->Print("Lost"));
  EXPECT_FALSE(::Printer()->Printing()) << "the failed document still holds the printer";
  // The next document prints.
  FillLines(3);
  Edit->Print("After");
  EXPECT_EQ(ReadPdfInfo(File()).Pages, 1);
}

// Margins that meet or cross left the text no room: laid out a glyph to a line, 150 lines went on
// for hundreds of blank pages. The print is refused, and the printer is free for the next one.
TEST_F(KvRichPrint, MarginsThatLeaveNoRoomAreRefused) {
  FillLines(150);
  for (const auto& Margins : {std::array<double, 4>{5, 1, 5, 1}, std::array<double, 4>{1, 6, 1, 6}}) {
    SetMargins(Margins[0], Margins[1], Margins[2], Margins[3]);
    EXPECT_THROW(Edit->Print("No room"), EPrinter);
    EXPECT_FALSE(::Printer()->Printing());
  }
  SetMargins(1, 1, 1, 1);
  FillLines(3);
  Edit->Print("After");
  EXPECT_EQ(ReadPdfInfo(File()).Pages, 1);
}

// Text past 120 points printed at 120: the glyphs were held to 1000 dots, which is 120 points at
// the printer's 600 dots per inch. Each size now prints as large as it is.
TEST_F(KvRichPrint, LargeTextPrintsAtItsSize) {
  const auto PrintedHeight = [this](int Size) {
    Edit->SetText("Big");
    Edit->SelectAll();
    Edit->SelAttributes()->SetName("DejaVu Sans");
    Edit->SelAttributes()->SetSize(Size);
    Edit->SetSelLength(0);
    Edit->Print("Big");
    const std::vector<TPdfWord> Words = PdfWords(File());
    EXPECT_EQ(Words.size(), 1u);
    return Words.empty() ? 0.0 : Words.front().YMax - Words.front().YMin;
  };
  const double At120 = PrintedHeight(120), At200 = PrintedHeight(200), At250 = PrintedHeight(250);
  EXPECT_GT(At120, 100);
  EXPECT_NEAR(At200 / At120, 200.0 / 120, 0.1);
  EXPECT_NEAR(At250 / At120, 250.0 / 120, 0.15);
}

TEST_F(KvRichPrint, PrintLayoutTakesThePaperAndThePrintedWidth) {
  Edit->SetEditWidth(rewPrinterSize);
  Edit->SetPrintPageSize(DMPAPER_A4);
  EXPECT_TRUE(Edit->IsPrintLayout());
  std::string Device, Driver, Port;
  HGLOBAL Mode = nullptr;
  (*Printer)->GetPrinter(Device, Driver, Port, Mode);
  EXPECT_EQ(static_cast<const DEVMODEA*>(GlobalLock(Mode))->dmPaperSize, DMPAPER_A4)
      << "the printer takes it at once";
  GlobalUnlock(Mode);

  // A4 is 8.27 inches wide; less two inch margins, at 96 pixels per inch.
  EXPECT_EQ(Edit->PrintTextWidth(), 601);
  RECT Rect{};
  SendMessageA(Edit->Handle(), EM_GETRECT, 0, LPARAM(&Rect));
  EXPECT_EQ(Rect.left, Edit->GutterWidth() + 10);
  EXPECT_EQ(Rect.right, 601 + Edit->GutterWidth() + 4) << "wider than the window: the printed line";
  Edit->SetBounds(10, 10, 200, 150);
  SendMessageA(Edit->Handle(), EM_GETRECT, 0, LPARAM(&Rect));
  EXPECT_EQ(Rect.right, 601 + Edit->GutterWidth() + 4) << "a resize keeps the printed width";

  auto* Ruler = new TkvRulerPanel(Form);
  Ruler->SetParent(Form);
  Ruler->SetRichEdit(Edit);
  Ruler->SizeToPage(Edit);
  EXPECT_EQ(Ruler->Width(), 601 + 12);
  EXPECT_EQ(Ruler->RightIndentIcon->MaxValue(),
            Ruler->RulerRect().right - Ruler->RightIndentIcon->Width() / 2);

  FillLines(2);
  Edit->Print("A4");
  const auto Info = ReadPdfInfo(File());
  EXPECT_NEAR(Info.Width, 595.3, 0.5);
  EXPECT_NEAR(Info.Height, 841.9, 0.5);

  // Fonts are offered true to print while the text is laid out as printed.
  TFontDialogOptions Seen;
  const TFontDialogScript Previous =
      SetFontDialogScript([&](TFontDialogSession& Session) { Seen = Session.Options(); });
  Edit->ShowFontDialog();
  EXPECT_TRUE(Seen.Contains(fdWysiwyg));
  Edit->SetEditWidth(rewWindowSize);
  Edit->ShowFontDialog();
  EXPECT_FALSE(Seen.Contains(fdWysiwyg));
  SetFontDialogScript(Previous);
}

TEST_F(KvRichPrint, PageSetupRoundTripsMarginsInTheEditsUnits) {
  TkvPageSetupDialog Dialog(nullptr);
  Dialog.RichEdit = Edit;
  Edit->SetMeasurementUnits(muCentimeters);
  SetMargins(2.5, 2.5, 2.5, 2.5);
  RECT Seen{};
  DWORD Flags = 0;
  std::string Shown;
  TPageSetupScript Previous = SetPageSetupScript([&](TPageSetupSession& Session) {
    Seen = Session.Margins();
    Flags = Session.Flags();
    Shown = Session.MarginText(0);
    Session.SetPaper(DMPAPER_A4);
    Session.Accept();
  });
  ASSERT_TRUE(Dialog.Execute());
  EXPECT_EQ(Seen.left, 2500) << "2.5 cm in hundredths of a millimetre";
  EXPECT_EQ(Shown, "25") << "shown in millimetres";
  EXPECT_TRUE(Flags & PSD_INHUNDREDTHSOFMILLIMETERS);
  EXPECT_TRUE(Flags & PSD_DISABLEPAPER) << "the paper is the printer's without print layout";
  EXPECT_DOUBLE_EQ(Edit->PrintMargins()->Left(), 2.5);
  EXPECT_EQ(Edit->PrintPageSize(), DMPAPER_LETTER) << "the disabled paper stayed";

  // Inches; with print layout the paper is offered and taken, and margins do not drift.
  Edit->SetMeasurementUnits(muInches);
  Edit->SetEditWidth(rewPrinterSize);
  SetMargins(2.01, 1, 1, 1);
  SetPageSetupScript([&](TPageSetupSession& Session) {
    Seen = Session.Margins();
    Flags = Session.Flags();
    Session.SetPaper(DMPAPER_A4);
    Session.SetLandscape(true);
    Session.Accept();
  });
  ASSERT_TRUE(Dialog.Execute());
  EXPECT_EQ(Seen.left, 2010);
  EXPECT_TRUE(Flags & PSD_INTHOUSANDTHSOFINCHES);
  EXPECT_FALSE(Flags & PSD_DISABLEPAPER);
  EXPECT_DOUBLE_EQ(Edit->PrintMargins()->Left(), 2.01);
  EXPECT_EQ(Edit->PrintPageSize(), DMPAPER_A4);
  EXPECT_EQ((*Printer)->Orientation(), poLandscape);

  SetPageSetupScript([](TPageSetupSession& Session) { Session.SetMarginText(0, "3"); });
  EXPECT_FALSE(Dialog.Execute()) << "cancelled";
  EXPECT_DOUBLE_EQ(Edit->PrintMargins()->Left(), 2.01);
  SetPageSetupScript(Previous);
}

// The page set-up dialog called up from a window on the second monitor opens in that monitor's
// middle (a third of the way down), not in the middle of the whole desktop across both monitors.
TEST_F(KvRichPrint, ThePageSetupDialogOpensOnItsOwnersMonitor) {
  THeadlessBackend Backend(800, 600);
  TTwoMonitors Monitors;
  Form->SetBounds(1400, 100, 420, 320);
  Form->Show();
  Form->SetFocus();
  TkvPageSetupDialog Dialog(nullptr);
  Dialog.RichEdit = Edit;
  const TPageSetupScript Previous = SetPageSetupScript(nullptr);
  RECT Shown{};
  const auto Close = [] {
    if (TCustomForm* Active = Screen->ActiveForm()) Active->SetModalResult(mrCancel);
  };
  FormsTest::TIdleScript Script(FClock.Get(), {[&] {
                                  ASSERT_NE(Screen->ActiveForm(), Form);
                                  GetWindowRect(Screen->ActiveForm()->Handle(), &Shown);
                                  Close();
                                }},
                                Close);
  EXPECT_FALSE(Dialog.Execute());
  SetPageSetupScript(Previous);
  EXPECT_TRUE(Script.Finished());
  const RECT Second = TTwoMonitors::Second;
  const int Width = Shown.right - Shown.left, Height = Shown.bottom - Shown.top;
  EXPECT_GT(Width, 0);
  EXPECT_EQ(Shown.left, Second.left + (Second.right - Second.left - Width) / 2);
  EXPECT_EQ(Shown.top, Second.top + (Second.bottom - Second.top - Height) / 3);
}

// Side margins set in code past the paper made the printed line's width negative (a formatting
// rectangle ending left of its start, a ruler of negative width), margins of a billion inches
// overflowed their sum, and negative ones made a line of 266 million pixels that took a minute to
// lay out and paint. The printed line keeps between nothing and the paper's width.
TEST_F(KvRichPrint, MarginsPastThePaperUnderPrintLayout) {
  FillLines(40);
  Edit->SetEditWidth(rewPrinterSize);
  Edit->SetPrintPageSize(DMPAPER_A4);
  auto* Ruler = new TkvRulerPanel(Form);
  Ruler->SetParent(Form);
  Ruler->SetRichEdit(Edit);
  Form->Show();
  const int Paper = 793;  // A4's 8.27 inches at 96 pixels per inch
  struct TCase {
    double Left, Right, Top;
    int Width;  // the printed line in screen pixels
    bool Prints;
  };
  for (const TCase& Case :
       {TCase{5, 5, 1, 0, false}, TCase{1e9, 1e9, 1, 0, false}, TCase{-1e9, -1e9, 1, Paper, true},
        TCase{-1, 10, 1, 0, false}, TCase{1, 1, 1e12, 601, false}}) {
    SCOPED_TRACE(std::to_string(Case.Left) + " " + std::to_string(Case.Right) + " " +
                 std::to_string(Case.Top));
    SetMargins(Case.Left, Case.Top, Case.Right, 1);
    Edit->SetPrintPageSize(DMPAPER_A4);  // lays the formatting rectangle out again
    EXPECT_EQ(Edit->PrintTextWidth(), Case.Width);
    RECT Rect{};
    SendMessageA(Edit->Handle(), EM_GETRECT, 0, LPARAM(&Rect));
    EXPECT_LE(Rect.left, Rect.right);
    EXPECT_LE(Rect.right, Paper + Edit->GutterWidth() + 4);
    Ruler->SizeToPage(Edit);
    EXPECT_EQ(Ruler->Width(), Case.Width + 12);
    Form->Repaint();
    if (Case.Prints) {
      Edit->Print("Wide");
      EXPECT_EQ(ReadPdfInfo(File()).Pages, 1);
    } else {
      EXPECT_THROW(Edit->Print("No room"), EPrinter);
    }
  }
}

}  // namespace
}  // namespace KvRichTest
