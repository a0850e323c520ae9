#pragma once
// TPrinter: the class library's printer object, one for the program (Printer()).
//
// Its list holds the system's print queues (from the print scheduler) and, always last, the
// "Print to PDF" printer, which writes the pages to a PDF file (FileName; without one, a file
// named after the title in the user's home folder). A page of a queue is drawn into a PDF file
// too, which is handed to the queue at EndDoc. Each printer keeps a device mode -- paper size,
// orientation, copies, collation -- that GetPrinter hands out and SetPrinter replaces; the pages
// take it at BeginDoc, and Handle's DC answers for it between documents.
//
// The DC is a printer's: PrinterPixelsPerInch dots per inch, (0, 0) at the printable area's
// corner, GetDeviceCaps telling the paper's size and the printing offset (the margin a queue
// cannot print on; 0 for the PDF file unless set). Canvas draws on it; its font sizes count in
// the printer's dots.

#include <memory>
#include <string>
#include <vector>

#include "platform/classes/typinfo.h"
#include "platform/forms/graphics/canvas.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/globalmemory.h"
#include "platform/rtl/stringlist.h"

KORCAM_ENUM(TPrinterOrientation, poPortrait, poLandscape)
KORCAM_EXCEPTION(EPrinter, Exception);

class TPdfDevice;
class TVectorDevice;

constexpr int PrinterPixelsPerInch = 600;

// The name, driver and port of the printer that writes PDF files.
extern const char* const PdfPrinterName;
extern const char* const PdfPrinterDriver;
extern const char* const PdfPrinterPort;

class TPrinter : public TObject {
  KORCAM_CLASS(TPrinter, TObject)

 public:
  TPrinter();
  ~TPrinter() override;

  // The printers' names; asks the scheduler on first use (Refresh asks again).
  TStrings* Printers();
  void Refresh();
  // The printer in use (the system's default printer until one is chosen; the PDF printer when
  // there is no queue). Setting -1 chooses the default one. Raises EPrinter while printing or for
  // an index outside the list.
  int PrinterIndex();
  void SetPrinterIndex(int Value);

  TPrinterOrientation Orientation();
  void SetOrientation(TPrinterOrientation Value);
  int Copies();
  void SetCopies(int Value);
  bool Collate();
  void SetCollate(bool Value);
  // The job's name, as the queue and the PDF file's title show it.
  std::string Title;
  // Where the PDF printer writes; PdfFileName is that name or, without one, the title's name in
  // the user's home folder.
  std::string FileName;
  std::string PdfFileName() const;

  bool Printing() const { return FDevice != nullptr; }
  bool Aborted() const { return FAborted; }
  int PageNumber() const { return FPageNumber; }

  // Raise EPrinter: BeginDoc while printing or when the file cannot be made; NewPage and EndDoc
  // when not printing, EndDoc when the queue refuses the job. Abort drops the document.
  void BeginDoc();
  void NewPage();
  void EndDoc();
  void Abort();

  TCanvas* Canvas();
  HDC Handle();
  // The printable area in dots.
  int PageWidth();
  int PageHeight();

  // The current printer's names and its device mode (a DEVMODEA block the printer owns: change
  // it, then choose the printer again with SetPrinterIndex for the change to count).
  void GetPrinter(std::string& Device, std::string& Driver, std::string& Port, HGLOBAL& DeviceMode);
  // Chooses the printer named Device and, when DeviceMode is given, takes that block over as its
  // device mode. An unknown name changes nothing.
  void SetPrinter(const std::string& Device, const std::string& Driver, const std::string& Port,
                  HGLOBAL DeviceMode);

  // The paper sizes (numbers) the current printer offers.
  std::vector<SHORT> PaperSizes();
  // Those of the printer named Device (the PDF printer's, which takes all, for an unknown name).
  std::vector<SHORT> PaperSizesOf(const std::string& Device);
  // The unprintable margin of the current printer in dots (tests set one on the PDF printer).
  POINT PrintingOffset();
  void SetPrintingOffset(POINT Dots);

  struct TEntry;

 private:
  void EnsureList();
  TEntry& Current();
  void DropInfo();
  void CheckNotPrinting(const char* Doing);
  void AttachCanvas(HDC DC);
  void EndJob();

  std::vector<std::unique_ptr<TEntry>> FEntries;
  std::unique_ptr<TStringList> FNames;
  bool FListed = false;
  int FIndex = -1;
  std::unique_ptr<TCanvas> FCanvas;
  std::unique_ptr<TVectorDevice> FInfo;
  HDC FInfoDC = nullptr;
  std::unique_ptr<TPdfDevice> FDevice;
  std::string FOutput;  // the file being written
  bool FTemporary = false;
  bool FAborted = false;
  int FPageNumber = 0;
};

// The program's printer, made on first use.
TPrinter* Printer();
// Puts another printer object in place of the program's (null: a new one is made on next use);
// returns the previous one, which the caller then owns.
TPrinter* SetPrinter(TPrinter* Value);
