// The print dialog and the page set-up dialog: the checks their OK makes, what the printer
// object and the page set-up record take from them, and both windows on the headless screen
// answered by typing and clicks (pictures are written for looking at).
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/forms/dialogs/messagebox.h"
#include "platform/forms/dialogs/pagesetupdialog.h"
#include "platform/forms/dialogs/printdialog.h"
#include "platform/forms/edits/edit.h"
#include "platform/forms/printing/printers.h"
#include "platform/forms/widgets/buttons.h"
#include "platform/forms/widgets/checkbox.h"
#include "platform/forms/widgets/combobox.h"
#include "platform/forms/widgets/radiobutton.h"
#include "platform/rtl/unicode.h"
#include "platform/user/input.h"
#include "platform/user/user.h"
#include "platform/user/winuser.h"
#include "tests/platform/forms/dialogs/dialogtest.h"
#include "tests/platform/forms/pdftest.h"

namespace FormsTest {
namespace {

// Each case fills a fresh session over two printers, where index 1 is the one that writes a file,
// and expects Accept to match Accepted, printing Problem() when it does not. The cases treat the
// last two constructor arguments as pages 1 to 10: a From of 0 and a To of 11 are both refused.
TEST(PrintDialogSession, TheChecksOfOk) {
  TPdfFolder Folder;
  // One attempt at OK: Printer goes to SetPrinterIndex, File to SetFileName, and the range texts
  // count only with prPageNums.
  struct TCase {
    const char* Copies;
    TPrintRange Range;
    const char* From;
    const char* To;
    int Printer;  // 1 writes a file
    std::string File;
    bool Accepted;
  };
  // Copies of 0, 10000 or letters are refused, as are a blank file name, a reversed or open-ended
  // page range, and Folder.File("") or ".", which name the folder itself.
  for (const TCase& Case :
       {TCase{"2", prAllPages, "", "", 0, "", true}, TCase{"0", prAllPages, "", "", 0, "", false},
        TCase{"abc", prAllPages, "", "", 0, "", false}, TCase{"10000", prAllPages, "", "", 0, "", false},
        TCase{"1", prPageNums, "2", "5", 0, "", true}, TCase{"1", prPageNums, "5", "2", 0, "", false},
        TCase{"1", prPageNums, "0", "3", 0, "", false}, TCase{"1", prPageNums, "2", "11", 0, "", false},
        TCase{"1", prPageNums, "", "3", 0, "", false}, TCase{"1", prAllPages, "", "", 1, " ", false},
        TCase{"1", prAllPages, "", "", 1, Folder.File("a.pdf"), true},
        // The file's folder must be there, and the name must not be a folder's.
        TCase{"1", prAllPages, "", "", 1, "/nonexistent/dir/x.pdf", false},
        TCase{"1", prAllPages, "", "", 1, Folder.File(""), false},
        TCase{"1", prAllPages, "", "", 1, Folder.File("."), false}}) {
    SCOPED_TRACE(std::string(Case.Copies) + " " + Case.From + "-" + Case.To + " " + Case.File);
    // A new session for each case, so no field or Problem from the previous case carries over.
    TPrintDialogSession Session({"Laser", "Print to PDF"}, 1, TPrintChoice{}, {poPageNums}, 1, 10);
    Session.SetPrinterIndex(Case.Printer);
    Session.SetCopiesText(Case.Copies);
    Session.SetRange(Case.Range);
    Session.SetFromText(Case.From);
    Session.SetToText(Case.To);
    Session.SetFileName(Case.File);
    EXPECT_EQ(Session.Accept(), Case.Accepted) << Session.Problem();
  }
  // With no options, SetRange(prSelection) is ignored and the range stays at all pages.
  TPrintDialogSession Plain({"Laser"}, -1, TPrintChoice{}, {}, 1, 10);
  Plain.SetRange(prSelection);
  EXPECT_EQ(Plain.Choice().Range, prAllPages) << "the selection is offered only with poSelection";
}

// The PDF printer's file is replaced only after a Yes, as the save dialog asks.
TEST(PrintDialogSession, ReplacingAFileAsksFirst) {
  TPdfFolder Folder;
  const std::string Existing = Folder.File("there.pdf");
  // An empty file is created so that the chosen name already exists when OK is pressed.
  std::FILE* File = std::fopen(Existing.c_str(), "w");
  ASSERT_NE(File, nullptr);
  std::fclose(File);
  std::vector<std::string> Questions;
  // The first answer is No, so the first Accept must decline; the second is given Yes.
  int Answer = IDNO;
  // The sink stands in for the message box: it records each question and checks that it is Yes/No
  // with No as the default button. Previous is put back at the end so later tests get the real
  // box.
  const TMessageBoxSink Previous = SetMessageBoxSink([&](const TMessageBoxRequest& Request) {
    Questions.push_back(Request.Text);
    EXPECT_EQ(Request.Type, UINT(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2));
    return Answer;
  });
  TPrintDialogSession Session({"Laser", "Print to PDF"}, 1, TPrintChoice{}, {}, 1, 10);
  Session.SetPrinterIndex(1);
  Session.SetFileName(Existing);
  EXPECT_FALSE(Session.Accept());
  // After a No the session stays unaccepted, so the dialog would stay open.
  EXPECT_FALSE(Session.Accepted());
  Answer = IDYES;
  EXPECT_TRUE(Session.Accept());
  const std::string Asked = "\"there.pdf\" already exists.\nDo you want to replace it?";
  // Both Accept calls asked, with the same text naming only the file's base name.
  EXPECT_EQ(Questions, (std::vector<std::string>{Asked, Asked}));
  // A new file, or another printer, is not asked about.
  Questions.clear();
  TPrintDialogSession Fresh({"Laser", "Print to PDF"}, 1, TPrintChoice{}, {}, 1, 10);
  Fresh.SetPrinterIndex(1);
  Fresh.SetFileName(Folder.File("new.pdf"));
  EXPECT_TRUE(Fresh.Accept());
  // Paper never calls SetPrinterIndex(1), so the existing name goes through without any question.
  TPrintDialogSession Paper({"Laser", "Print to PDF"}, 1, TPrintChoice{}, {}, 1, 10);
  Paper.SetFileName(Existing);
  EXPECT_TRUE(Paper.Accept());
  EXPECT_TRUE(Questions.empty());
  SetMessageBoxSink(Previous);
}

// The script stands in for the window: it sees the choice the dialog opens with, changes copies
// and file, and accepts.
TEST(PrintDialogComponent, ThePrinterTakesTheChoice) {
  TPdfFolder Folder;
  TPdfPrinterScope Printer(Folder.File("first.pdf"));
  TPrintDialog Dialog(nullptr);
  Dialog.SetCollate(true);
  TPrintChoice Seen;
  const TPrintDialogScript Previous = SetPrintDialogScript([&](TPrintDialogSession& Session) {
    Seen = Session.Choice();
    EXPECT_TRUE(Session.WritesFile());
    Session.SetCopiesText("3");
    Session.SetFileName(Folder.File("chosen.pdf"));
    Session.Accept();
  });
  ASSERT_TRUE(Dialog.Execute());
  EXPECT_TRUE(Seen.Collate);
  // The session starts from the printer's own file name, first.pdf, and Execute writes the chosen
  // one back to the printer.
  EXPECT_EQ(Seen.FileName, Folder.File("first.pdf"));
  EXPECT_EQ(Printer->Copies(), 3);
  EXPECT_TRUE(Printer->Collate());
  EXPECT_EQ(Printer->FileName, Folder.File("chosen.pdf"));
  EXPECT_EQ(Dialog.Copies(), 3);
  EXPECT_TRUE(Dialog.PrintToFile());
  // A script that never accepts makes Execute return false, and the printer keeps the earlier 3
  // copies.
  SetPrintDialogScript([](TPrintDialogSession& Session) { Session.SetCopiesText("7"); });
  EXPECT_FALSE(Dialog.Execute()) << "not accepted: cancelled";
  EXPECT_EQ(Printer->Copies(), 3);
  SetPrintDialogScript(Previous);
}

// Owns a PAGESETUPDLGA with its size, flags and margins set; the destructor frees the device
// blocks the dialog returns. Paper and Orientation read the returned DEVMODEA through GlobalLock.
struct TPageSetupRecord {
  PAGESETUPDLGA Record{};
  TPageSetupRecord(DWORD Flags, RECT Margins) {
    Record.lStructSize = sizeof Record;
    Record.Flags = Flags;
    Record.rtMargin = Margins;
  }
  ~TPageSetupRecord() {
    GlobalFree(Record.hDevMode);
    GlobalFree(Record.hDevNames);
  }
  SHORT Paper() const { return static_cast<const DEVMODEA*>(GlobalLock(Record.hDevMode))->dmPaperSize; }
  SHORT Orientation() const {
    return static_cast<const DEVMODEA*>(GlobalLock(Record.hDevMode))->dmOrientation;
  }
};

TEST(PageSetupDialog, MarginsPaperAndOrientationComeBackInTheRecordsUnits) {
  TPdfFolder Folder;
  TPdfPrinterScope Printer(Folder.File("out.pdf"));
  // Hundredths of a millimetre: 2.5 cm shows as 25 mm and comes back as 2500.
  TPageSetupRecord Metric(PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS, RECT{2500, 2500, 2500, 2500});
  std::string Shown;
  const TPageSetupScript Previous = SetPageSetupScript([&](TPageSetupSession& Session) {
    // Read before any change: 2500 hundredths of a millimetre is 25 mm, shown as "25".
    Shown = Session.MarginText(0);
    Session.SetPaper(DMPAPER_A4);
    Session.SetLandscape(true);
    // Margin 1 comes back as rtMargin.top: 10.5 mm becomes 1050 hundredths.
    Session.SetMarginText(1, "10.5");
    Session.Accept();
  });
  ASSERT_TRUE(PageSetupDlgA(&Metric.Record));
  EXPECT_EQ(Shown, "25");
  EXPECT_EQ(Metric.Record.rtMargin.left, 2500);
  EXPECT_EQ(Metric.Record.rtMargin.top, 1050);
  EXPECT_EQ(Metric.Paper(), DMPAPER_A4);
  EXPECT_EQ(Metric.Orientation(), DMORIENT_LANDSCAPE);
  // A4 is 210 by 297 mm; in landscape the width and height swap, giving 29700 by 21000 hundredths.
  EXPECT_EQ(Metric.Record.ptPaperSize.x, 29700);
  EXPECT_EQ(Metric.Record.ptPaperSize.y, 21000);
  std::string Driver, Device, Port;
  // The returned device names point at the PDF printer set up by the scope above.
  ReadDevNames(Metric.Record.hDevNames, Driver, Device, Port);
  EXPECT_EQ(Device, PdfPrinterName);
  EXPECT_EQ(Port, PdfPrinterPort);

  // Thousandths of an inch; a disabled paper stays as it was.
  TPageSetupRecord Imperial(PSD_MARGINS | PSD_INTHOUSANDTHSOFINCHES | PSD_DISABLEPAPER,
                            RECT{750, 1000, 750, 1000});
  // 750 thousandths of an inch shows as "0.75". PSD_DISABLEPAPER makes SetPaper(A4) ineffective,
  // so the paper stays Letter, whose 8.5 inch width returns as 8500.
  SetPageSetupScript([&](TPageSetupSession& Session) {
    Shown = Session.MarginText(0);
    Session.SetPaper(DMPAPER_A4);
    Session.Accept();
  });
  ASSERT_TRUE(PageSetupDlgA(&Imperial.Record));
  EXPECT_EQ(Shown, "0.75");
  EXPECT_EQ(Imperial.Paper(), DMPAPER_LETTER);
  EXPECT_EQ(Imperial.Record.ptPaperSize.x, 8500);

  // Margins that do not fit, or are no numbers, keep the dialog open.
  for (const char* Text : {"5", "-1", "wide", ""}) {
    SCOPED_TRACE(Text);
    // Margins 0 and 2 get the same text. "5" asks for 10 inches of side margins, wider than the
    // 8.5 inch width the Imperial record returned; "-1" is negative, and "wide" and "" are not
    // numbers.
    TPageSetupRecord Refused(PSD_MARGINS | PSD_INTHOUSANDTHSOFINCHES, RECT{1000, 1000, 1000, 1000});
    bool Took = true;
    SetPageSetupScript([&](TPageSetupSession& Session) {
      Session.SetMarginText(0, Text);
      Session.SetMarginText(2, Text);
      Took = Session.Accept();
    });
    // The script ends without an accepted OK, so PageSetupDlgA returns FALSE.
    EXPECT_FALSE(PageSetupDlgA(&Refused.Record));
    EXPECT_FALSE(Took);
  }
  SetPageSetupScript(Previous);
}

TEST(PageSetupDialog, DeviceNamesBlocksRoundTripAndBadOnesReadEmpty) {
  // Builds a DEVNAMES block holding the driver, device and port strings; ReadDevNames reads them
  // back by their offsets.
  HGLOBAL Names = MakeDevNames("CUPS", "Office laser", "ipp://printer/ipp");
  std::string Driver, Device, Port;
  ReadDevNames(Names, Driver, Device, Port);
  EXPECT_EQ(Driver, "CUPS");
  EXPECT_EQ(Device, "Office laser");
  EXPECT_EQ(Port, "ipp://printer/ipp");
  auto* Header = static_cast<DEVNAMES*>(GlobalLock(Names));
  // The driver string starts right after the header.
  EXPECT_EQ(Header->wDriverOffset, sizeof(DEVNAMES));
  // An offset past the block makes only that name read empty; the other names still read.
  Header->wDeviceOffset = 5000;  // past the block
  GlobalUnlock(Names);
  ReadDevNames(Names, Driver, Device, Port);
  EXPECT_EQ(Device, "");
  EXPECT_EQ(Driver, "CUPS");
  GlobalFree(Names);
  // A 3-byte block cannot hold a DEVNAMES header, so every name reads empty.
  HGLOBAL Short = GlobalAlloc(GHND, 3);
  ReadDevNames(Short, Driver, Device, Port);
  EXPECT_EQ(Driver, "");
  GlobalFree(Short);
}

// Helpers that drive the modal dialog the way a user would, finding its controls by component name
// on the active form.
class PrintDialogsWindow : public TDialogTest {
 protected:
  template <class T>
  T* Named(const char* Name) {
    TCustomForm* Form = ActiveForm();
    // Returns null when no form is active or the named component is not a T.
    return Form ? dynamic_cast<T*>(Form->FindComponent(Name)) : nullptr;
  }
  void Click(TControl* Control, int X, int Y) {
    ASSERT_NE(Control, nullptr);
    // X and Y are client coordinates of the control; they are turned into screen coordinates, and
    // the pointer moves there before the press so the click lands on that control.
    const POINT At = Control->ClientToScreen(POINT{X, Y});
    InjectMouseMove(At.x, At.y);
    InjectMouseButton(VK_LBUTTON, true, At.x, At.y);
    InjectMouseButton(VK_LBUTTON, false, At.x, At.y);
  }
  void Type(const char* Name, const std::u32string& Text) {
    auto* Edit = Named<TEdit>(Name);
    ASSERT_NE(Edit, nullptr) << Name;
    Edit->SetFocus();
    // Selecting everything makes the typed text replace what the field held.
    Edit->SelectAll();
    InjectText(Text);
  }
};

HWND HookedWindow = nullptr;
// Page set-up hook: it records the window at WM_INITDIALOG and returns 0 for every message.
UINT_PTR RememberInitDialog(HWND Window, UINT Message, WPARAM, LPARAM) {
  if (Message == WM_INITDIALOG) HookedWindow = Window;
  return 0;
}

TEST_F(PrintDialogsWindow, PageSetupTakesTypedMarginsAndALandscapeClick) {
  TPdfFolder Folder;
  TPdfPrinterScope Printer(Folder.File("out.pdf"));
  TPageSetupRecord Setup(PSD_MARGINS | PSD_INTHOUSANDTHSOFINCHES | PSD_ENABLEPAGESETUPHOOK,
                         RECT{1000, 1000, 1000, 1000});
  Setup.Record.lpfnPageSetupHook = RememberInitDialog;
  HookedWindow = nullptr;
  // The steps run in turn while the dialog idles; the last function cancels the active form if the
  // steps leave it open. Escaped() being false shows the OK click closed the dialog.
  TIdleScript Script(
      FClock.Get(),
      {[&] { Type("LeftEdit", U"1.25"); }, [&] { Click(Named<TRadioButton>("LandscapeRadio"), 4, 6); },
       [&] { SaveScreenshot(ActiveForm()->Handle(), "pagesetupdialog"); },
       [&] { Click(Named<TButton>("OkButton"), 5, 5); }},
      [this] {
        if (TCustomForm* Form = ActiveForm()) Form->SetModalResult(mrCancel);
      });
  ASSERT_TRUE(PageSetupDlgA(&Setup.Record));
  EXPECT_FALSE(Script.Escaped());
  EXPECT_NE(HookedWindow, nullptr) << "the hook hears of the window";
  // The typed 1.25 inches comes back as 1250 thousandths; the untouched right margin stays 1000.
  EXPECT_EQ(Setup.Record.rtMargin.left, 1250);
  EXPECT_EQ(Setup.Record.rtMargin.right, 1000);
  EXPECT_EQ(Setup.Orientation(), DMORIENT_LANDSCAPE);
}

TEST_F(PrintDialogsWindow, PrintDialogTakesCopiesAndTheFile) {
  TPdfFolder Folder;
  TPdfPrinterScope Printer(Folder.File("out.pdf"));
  // there.pdf exists, so the first OK asks whether to replace it.
  std::FILE* File = std::fopen(Folder.File("there.pdf").c_str(), "w");
  ASSERT_NE(File, nullptr);
  std::fclose(File);
  const std::u32string There = Utf8ToUtf32(Folder.File("there.pdf"));
  const std::u32string Typed = Utf8ToUtf32(Folder.File("typed.pdf"));
  TPrintDialog Dialog(nullptr);
  bool StillOpen = false;
  // Return answers that question with its default button, No, which the earlier test showed is the
  // second one. The dialog stays open, so FileEdit is still found, and a new name is then typed.
  TIdleScript Script(FClock.Get(),
                     {[&] { Type("CopiesEdit", U"2"); }, [&] { Type("FileEdit", There); },
                      [&] { Click(Named<TButton>("OkButton"), 5, 5); },
                      [] { InjectKeyStroke(VK_RETURN); },  // No: the file stays, and so does the dialog
                      [&] { StillOpen = Named<TEdit>("FileEdit") != nullptr; },
                      [&] { Type("FileEdit", Typed); }, [&] { Click(Named<TCheckBox>("CollateBox"), 4, 6); },
                      [&] { SaveScreenshot(ActiveForm()->Handle(), "printdialog"); },
                      [&] { Click(Named<TButton>("OkButton"), 5, 5); }},
                     [this] {
                       if (TCustomForm* Form = ActiveForm()) Form->SetModalResult(mrCancel);
                     });
  ASSERT_TRUE(Dialog.Execute());
  EXPECT_FALSE(Script.Escaped());
  EXPECT_TRUE(StillOpen);
  // Two copies, collation and typed.pdf reach the printer only through the second, accepted OK.
  EXPECT_EQ(Printer->Copies(), 2);
  EXPECT_TRUE(Printer->Collate());
  EXPECT_EQ(Printer->FileName, Folder.File("typed.pdf"));
}

}  // namespace
}  // namespace FormsTest
