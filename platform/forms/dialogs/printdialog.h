#pragma once
// The class library's print dialog as a component, and what the dialog does apart from its
// window (a session). Execute offers the printer's list with the one in use chosen, the copies
// and their collation, the range to print (all, the selection, pages from .. to within MinPage ..
// MaxPage) and, for the PDF printer, the file to write; when the user confirms, the printer
// object takes the printer, the copies, the collation and the file, and the component keeps the
// range. Who answers: see RunPrintDialog.

#include <functional>
#include <string>
#include <vector>

#include "platform/classes/typinfo.h"
#include "platform/forms/dialogs/filedialogs.h"

KORCAM_ENUM(TPrintRange, prAllPages, prSelection, prPageNums)
KORCAM_ENUM(TPrintDialogOption, poPrintToFile, poPageNums, poSelection, poWarning, poHelp,
            poDisablePrintToFile)
using TPrintDialogOptions = TSet<TPrintDialogOption>;

struct TPrintChoice {
  int PrinterIndex = 0;
  int Copies = 1;
  bool Collate = false;
  TPrintRange Range = prAllPages;
  int FromPage = 0;
  int ToPage = 0;
  std::string FileName;  // the PDF printer's file
};

class TPrintDialogSession {
 public:
  // Printers: the names offered; PdfIndex: the one that writes a file (-1: none).
  TPrintDialogSession(std::vector<std::string> Printers, int PdfIndex, const TPrintChoice& Initial,
                      TPrintDialogOptions Options, int MinPage, int MaxPage);

  const std::string& Title() const { return FTitle; }
  const std::vector<std::string>& Printers() const { return FPrinters; }
  TPrintDialogOptions Options() const { return FOptions; }
  int MinPage() const { return FMinPage; }
  int MaxPage() const { return FMaxPage; }
  const TPrintChoice& Choice() const { return FChoice; }
  // Whether the chosen printer writes a file (the file name is asked for).
  bool WritesFile() const { return FChoice.PrinterIndex == FPdfIndex; }

  void SetPrinterIndex(int Value);
  // The texts are kept as typed until OK checks them.
  void SetCopiesText(const std::string& Value);
  const std::string& CopiesText() const { return FCopiesText; }
  void SetCollate(bool Value);
  // prSelection needs poSelection, prPageNums needs poPageNums.
  void SetRange(TPrintRange Value);
  void SetFromText(const std::string& Value);
  void SetToText(const std::string& Value);
  const std::string& FromText() const { return FFromText; }
  const std::string& ToText() const { return FToText; }
  void SetFileName(const std::string& Value);

  // What OK would refuse, as the message it shows; empty when the choice is complete.
  std::string Problem() const;
  // Takes the choice when there is no problem; a file the PDF printer would replace is asked
  // about first, and a No leaves the choice untaken. True when taken.
  bool Accept();
  void Cancel();
  bool Accepted() const { return FAccepted; }

  std::function<void()> OnChange;

 private:
  void Changed();

  std::string FTitle = "Print";
  std::vector<std::string> FPrinters;
  int FPdfIndex;
  TPrintDialogOptions FOptions;
  int FMinPage;
  int FMaxPage;
  TPrintChoice FChoice;
  std::string FCopiesText;
  std::string FFromText;
  std::string FToText;
  bool FAccepted = false;
};

// A script answers every print dialog in place of its window (tests install one); a session it
// leaves unaccepted is cancelled. Installs Script (an empty one removes it), returns the one before.
using TPrintDialogScript = std::function<void(TPrintDialogSession& Session)>;
TPrintDialogScript SetPrintDialogScript(TPrintDialogScript Script);

// Runs a session: the script when one is installed, else the dialog's window while a back end
// shows the program's windows, else it counts as cancelled. True when it was accepted.
bool RunPrintDialog(TPrintDialogSession& Session);

class TPrintDialog : public TCommonDialog {
  KORCAM_CLASS(TPrintDialog, TCommonDialog)

 public:
  explicit TPrintDialog(TComponent* AOwner);
  ~TPrintDialog() override;

  PLAIN_PROPERTY(bool, Collate, false)
  PLAIN_PROPERTY(int32_t, Copies, 0)
  PLAIN_PROPERTY(int32_t, FromPage, 0)
  PLAIN_PROPERTY(int32_t, MinPage, 0)
  PLAIN_PROPERTY(int32_t, MaxPage, 0)
  PLAIN_PROPERTY(TPrintDialogOptions, Options)
  PLAIN_PROPERTY(bool, PrintToFile, false)
  PLAIN_PROPERTY(TPrintRange, PrintRange, prAllPages)
  PLAIN_PROPERTY(int32_t, ToPage, 0)

 public:
  bool Execute() override;
};
