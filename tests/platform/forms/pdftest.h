#pragma once
// Reading printed PDF files back with the poppler tools (pdfinfo, pdftotext), and a printer that
// cannot reach a print scheduler, so that a test never sends a job to a real queue.

#include <cstdint>
#include <string>
#include <vector>

class TPrinter;

namespace FormsTest {

// Points every print-queue lookup of the process at a scheduler that does not exist; call before
// the first printer is made.
void UseNoPrintScheduler();

// A fresh folder for a test's files, removed with what is in it.
class TPdfFolder {
 public:
  TPdfFolder();
  ~TPdfFolder();
  std::string File(const std::string& Name) const { return FPath + "/" + Name; }

 private:
  std::string FPath;
};

// A new printer object set as the program's (Printer()), on the PDF printer, writing FileName;
// the previous one comes back when it goes.
class TPdfPrinterScope {
 public:
  explicit TPdfPrinterScope(const std::string& FileName);
  ~TPdfPrinterScope();
  TPrinter* operator->() const { return FPrinter; }
  TPrinter* Get() const { return FPrinter; }
  // Sets the paper (its number) and orientation in the printer's device mode.
  void SetPaper(int Code, bool Landscape = false);

 private:
  TPrinter* FPrinter;
  TPrinter* FPrevious;
};

struct TPdfInfo {
  int Pages = 0;
  double Width = 0;  // points, of the first page
  double Height = 0;
  std::string Title;
};
TPdfInfo ReadPdfInfo(const std::string& File);

// The text, pages separated by form feeds, in reading order (pdftotext -layout).
std::string PdfText(const std::string& File);

// A page drawn at Dpi as RGB rows (pdftoppm); Width and Height 0 when it could not be drawn.
struct TPdfPicture {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Rgb;
  // The pixel at (X, Y) as 0xRRGGBB.
  uint32_t At(int X, int Y) const;
};
TPdfPicture RenderPdfPage(const std::string& File, int Page, int Dpi);

struct TPdfWord {
  int Page = 0;                                   // from 1
  double XMin = 0, YMin = 0, XMax = 0, YMax = 0;  // points from the page's top-left corner
  std::string Text;
};
std::vector<TPdfWord> PdfWords(const std::string& File);

}  // namespace FormsTest
