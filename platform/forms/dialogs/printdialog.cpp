/*
 * Implements the print dialog's session, the switch that decides who answers it, and the
 * TPrintDialog component. The session keeps the typed texts apart from the parsed TPrintChoice:
 * each setter stores its text, updates the choice when the text parses, and fires OnChange.
 * Problem validates the texts; Accept re-checks them, may ask about replacing a file, then marks
 * the session accepted. RunPrintDialog hands the session to an installed script, to the window or
 * to nobody. Execute fills a session from the global printer and the component's properties, and
 * copies an accepted choice back to both.
 */
#include "platform/forms/dialogs/printdialog.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/forms/core/application.h"
#include "platform/forms/dialogs/messagebox.h"
#include "platform/forms/dialogs/printdialogform.h"
#include "platform/forms/printing/printers.h"
#include "platform/rtl/sysutils.h"
#include "platform/user/paint.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TPrintDialog)

namespace fs = std::filesystem;

namespace {

// A function-local static, so the script exists before its first use whatever the order of static
// initialisation.
TPrintDialogScript& CurrentScript() {
  static TPrintDialogScript Script;
  return Script;
}

// Surrounding spaces are ignored, so " 3 " reads as 3.
bool ReadNumber(const std::string& Text, int& Value) {
  return TryStrToInt(Trim(Text), Value);
}

}  // namespace

TPrintDialogSession::TPrintDialogSession(std::vector<std::string> Printers, int PdfIndex,
                                         const TPrintChoice& Initial, TPrintDialogOptions Options,
                                         int MinPage, int MaxPage)
    : FPrinters(std::move(Printers)),
      FPdfIndex(PdfIndex),
      FOptions(Options),
      FMinPage(MinPage),
      FMaxPage(MaxPage),
      FChoice(Initial),
      FCopiesText(std::to_string(std::max(Initial.Copies, 1))),
      FFromText(Initial.FromPage > 0 ? std::to_string(Initial.FromPage) : std::string()),
      FToText(Initial.ToPage > 0 ? std::to_string(Initial.ToPage) : std::string()) {
  FChoice.Copies = std::max(FChoice.Copies, 1);
  // A printer index out of range falls back to the first entry; with no printers it is still 0,
  // and Problem refuses OK.
  if (FChoice.PrinterIndex < 0 || FChoice.PrinterIndex >= int(FPrinters.size())) FChoice.PrinterIndex = 0;
  // A range the options do not offer is not chosen.
  if ((FChoice.Range == prSelection && !Options.Contains(poSelection)) ||
      (FChoice.Range == prPageNums && !Options.Contains(poPageNums)))
    FChoice.Range = prAllPages;
}

void TPrintDialogSession::Changed() {
  if (OnChange) OnChange();
}

void TPrintDialogSession::SetPrinterIndex(int Value) {
  if (Value < 0 || Value >= int(FPrinters.size())) return;
  FChoice.PrinterIndex = Value;
  Changed();
}

void TPrintDialogSession::SetCopiesText(const std::string& Value) {
  FCopiesText = Value;
  int Copies = 0;
  // Only a positive count reaches the choice; the text, even "0" or "abc", stays as typed for
  // Problem to reject.
  if (ReadNumber(Value, Copies) && Copies > 0) FChoice.Copies = Copies;
  Changed();
}

void TPrintDialogSession::SetCollate(bool Value) {
  FChoice.Collate = Value;
  Changed();
}

void TPrintDialogSession::SetRange(TPrintRange Value) {
  if (Value == prSelection && !FOptions.Contains(poSelection)) return;
  if (Value == prPageNums && !FOptions.Contains(poPageNums)) return;
  FChoice.Range = Value;
  Changed();
}

void TPrintDialogSession::SetFromText(const std::string& Value) {
  FFromText = Value;
  // The choice's page follows the text whenever it parses; Problem judges the text itself, not
  // this value.
  ReadNumber(Value, FChoice.FromPage);
  Changed();
}

void TPrintDialogSession::SetToText(const std::string& Value) {
  FToText = Value;
  ReadNumber(Value, FChoice.ToPage);
  Changed();
}

void TPrintDialogSession::SetFileName(const std::string& Value) {
  FChoice.FileName = Value;
  Changed();
}

std::string TPrintDialogSession::Problem() const {
  // The checks run in a fixed order and the first failure becomes the message; the form picks the
  // field to focus from the message's words.
  if (FPrinters.empty()) return "No printers are installed.";
  int Copies = 0;
  if (!ReadNumber(FCopiesText, Copies) || Copies < 1 || Copies > 9999)
    return "The number of copies must be between 1 and 9999.";
  if (FChoice.Range == prPageNums) {
    int From = 0, To = 0;
    const std::string Limits =
        "between " + std::to_string(FMinPage) + " and " + std::to_string(FMaxPage) + ".";
    // With MinPage 1 and MaxPage 10, pages 3 to 12 give "between 1 and 10.". Pages 12 to 10 pass
    // this test and fail the next one, because only From against MinPage and To against MaxPage
    // are compared here.
    if (!ReadNumber(FFromText, From) || !ReadNumber(FToText, To) || From < FMinPage || To > FMaxPage)
      return "The page numbers must be " + Limits;
    if (From > To) return "The first page must not come after the last page.";
  }
  if (WritesFile()) {
    const std::string Name = Trim(FChoice.FileName);
    if (Name.empty()) return "Enter the name of the file to print to.";
    // Found here rather than when the printer opens the file, after the dialog has gone.
    std::error_code Error;
    // These error_code overloads do not throw; when a path cannot be examined, is_directory yields
    // false.
    if (fs::is_directory(Name, Error))
      return "\"" + Name + "\" is a folder.\nEnter the name of a file to print to.";
    // A bare name such as "out.pdf" has an empty parent and is taken relative to the working
    // folder; for "docs/out.pdf" the folder "docs" must exist.
    const fs::path Folder = fs::path(Name).parent_path();
    if (!Folder.empty() && !fs::is_directory(Folder, Error))
      return "The folder \"" + Folder.string() +
             "\" does not exist.\nCheck the path of the file to print to.";
  }
  return std::string();
}

bool TPrintDialogSession::Accept() {
  if (!Problem().empty()) return false;
  if (WritesFile()) {
    const std::string Name = Trim(FChoice.FileName);
    std::error_code Error;
    // symlink_status makes a link count as existing even when its target does not. No is the
    // default button, so Enter does not replace the file.
    if (fs::exists(fs::symlink_status(Name, Error)) &&
        MessageBoxA(
            GetActiveWindow(),
            ("\"" + fs::path(Name).filename().string() + "\" already exists.\nDo you want to replace it?")
                .c_str(),
            FTitle.c_str(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
      return false;
  }
  // Problem has confirmed that the copies text reads as 1..9999, so this value replaces whatever
  // was kept while typing.
  int Copies = 1;
  ReadNumber(FCopiesText, Copies);
  FChoice.Copies = Copies;
  // The name is stored trimmed, matching the name that was checked.
  FChoice.FileName = Trim(FChoice.FileName);
  FAccepted = true;
  return true;
}

void TPrintDialogSession::Cancel() {
  FAccepted = false;
}

TPrintDialogScript SetPrintDialogScript(TPrintDialogScript Script) {
  // Moving the old script out first returns it intact; passing an empty function removes the
  // script.
  TPrintDialogScript Old = std::move(CurrentScript());
  CurrentScript() = std::move(Script);
  return Old;
}

bool RunPrintDialog(TPrintDialogSession& Session) {
  if (CurrentScript()) {
    // A copy runs, so a script that installs another script while running does not destroy the
    // function being executed.
    TPrintDialogScript Script = CurrentScript();
    Script(Session);
  } else if (GetWindowDriver() && Application) {
    ShowPrintDialogWindow(Session);
  } else {
    std::fprintf(stderr, "[%s] no display to ask on; cancelled\n", Session.Title().c_str());
  }
  // Puts a session that the script or the window left unaccepted into the cancelled state before
  // returning.
  if (!Session.Accepted()) Session.Cancel();
  return Session.Accepted();
}

TPrintDialog::TPrintDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}

TPrintDialog::~TPrintDialog() = default;

bool TPrintDialog::Execute() {
  TPrinter* Target = Printer();
  std::vector<std::string> Names;
  // The session gets the printer names in the printer's own order, so its indexes are the
  // printer's indexes.
  for (int Index = 0; Index < Target->Printers()->Count(); ++Index)
    Names.push_back(Target->Printers()->Strings(Index));
  const int PdfIndex = Target->Printers()->IndexOf(PdfPrinterName);
  TPrintChoice Initial;
  Initial.PrinterIndex = Target->PrinterIndex();
  // The component's copy count wins when it is positive; otherwise the printer's current count is
  // offered.
  Initial.Copies = FCopies > 0 ? FCopies : Target->Copies();
  Initial.Collate = FCollate;
  Initial.Range = FPrintRange;
  Initial.FromPage = FFromPage;
  Initial.ToPage = FToPage;
  Initial.FileName = Target->PdfFileName();
  TPrintDialogSession Session(std::move(Names), PdfIndex, Initial, FOptions, FMinPage, FMaxPage);
  if (!RunPrintDialog(Session)) return false;
  const TPrintChoice& Choice = Session.Choice();
  Target->SetPrinterIndex(Choice.PrinterIndex);
  Target->SetCopies(Choice.Copies);
  Target->SetCollate(Choice.Collate);
  // The file goes to the printer only when the PDF printer was chosen; otherwise the printer's
  // file setting is left as it was.
  if (Session.WritesFile()) Target->FileName = Choice.FileName;
  FCopies = Choice.Copies;
  FCollate = Choice.Collate;
  FPrintRange = Choice.Range;
  FFromPage = Choice.FromPage;
  FToPage = Choice.ToPage;
  // PrintToFile records whether the chosen printer writes a file, not an option.
  FPrintToFile = Session.WritesFile();
  return true;
}
