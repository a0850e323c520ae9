/*
 * Runs the poppler command-line tools through a shell pipe and parses their text output into the
 * header's structures, and also provides the temporary folder and printer scope that the printing
 * tests write into. Each tool's errors go to /dev/null. A missing tool or an unreadable file
 * therefore shows up only as empty output, and so as default values. TPdfPrinterScope calls
 * UseNoPrintScheduler before it makes its printer, installs that printer with SetPrinter, and puts
 * the previous one back when it goes.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <regex>

#include "platform/forms/printing/printers.h"
#include "platform/gdi/devmode.h"
#include "tests/platform/forms/pdftest.h"

namespace FormsTest {

namespace {

// Reads the command's output in 4096-byte chunks until fread returns 0; if popen fails, the result
// is an empty string.
std::string Run(const std::string& Command) {
  std::string Output;
  FILE* Pipe = popen(Command.c_str(), "r");
  if (!Pipe) return Output;
  std::array<char, 4096> Buffer{};
  size_t Read = 0;
  while ((Read = fread(Buffer.data(), 1, Buffer.size(), Pipe)) > 0) Output.append(Buffer.data(), Read);
  pclose(Pipe);
  return Output;
}

// Keeps a path with spaces, such as "two pages.pdf", as one shell argument.
std::string Quoted(const std::string& Text) {
  return "'" + Text + "'";
}

}  // namespace

void UseNoPrintScheduler() {
  setenv("CUPS_SERVER", "/nonexistent/korcam-tests/cups.sock", 1);
}

TPdfFolder::TPdfFolder() {
  // mkdtemp fills in the XXXXXX inside Pattern's own buffer. On failure FPath stays empty, which
  // the destructor checks before removing anything.
  std::string Pattern = (std::filesystem::temp_directory_path() / "korcam-pdf-XXXXXX").string();
  FPath = mkdtemp(Pattern.data()) ? Pattern : std::string();
}

TPdfFolder::~TPdfFolder() {
  std::error_code Ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  if (!FPath.empty()) std::filesystem::remove_all(FPath, Ignored);
}

TPdfPrinterScope::TPdfPrinterScope(const std::string& FileName) {
  UseNoPrintScheduler();
  FPrinter = new TPrinter();
  FPrinter->SetPrinterIndex(FPrinter->Printers()->IndexOf(PdfPrinterName));
  FPrinter->FileName = FileName;
  FPrevious = SetPrinter(FPrinter);
}

TPdfPrinterScope::~TPdfPrinterScope() {
  SetPrinter(FPrevious);
  delete FPrinter;
}

void TPdfPrinterScope::SetPaper(int Code, bool Landscape) {
  std::string Device, Driver, Port;
  HGLOBAL Mode = nullptr;
  FPrinter->GetPrinter(Device, Driver, Port, Mode);
  // The device mode is edited in place under its lock, so a DC made afterwards reports the new
  // paper and orientation.
  auto* Data = static_cast<DEVMODEA*>(GlobalLock(Mode));
  Data->dmPaperSize = SHORT(Code);
  Data->dmOrientation = Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  GlobalUnlock(Mode);
}

TPdfInfo ReadPdfInfo(const std::string& File) {
  TPdfInfo Info;
  const std::string Text = Run("pdfinfo " + Quoted(File) + " 2>/dev/null");
  std::smatch Match;
  // A line missing from the output leaves its field at the default; "Page size: 595.276 x 841.89
  // pts" gives Width 595.276 and Height 841.89.
  if (std::regex_search(Text, Match, std::regex("Pages:\\s+(\\d+)"))) Info.Pages = std::stoi(Match[1]);
  if (std::regex_search(Text, Match, std::regex("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"))) {
    Info.Width = std::stod(Match[1]);
    Info.Height = std::stod(Match[2]);
  }
  if (std::regex_search(Text, Match, std::regex("Title:\\s+([^\\n]*)"))) Info.Title = Match[1];
  return Info;
}

uint32_t TPdfPicture::At(int X, int Y) const {
  if (X < 0 || Y < 0 || X >= Width || Y >= Height) return 0xFFFFFFFF;
  // Pixels are three bytes each with no row padding: in a 510-pixel-wide picture, (2, 1) starts at
  // byte (1 * 510 + 2) * 3 = 1536.
  const size_t Offset = (size_t(Y) * size_t(Width) + size_t(X)) * 3;
  return uint32_t(Rgb[Offset]) << 16 | uint32_t(Rgb[Offset + 1]) << 8 | Rgb[Offset + 2];
}

TPdfPicture RenderPdfPage(const std::string& File, int Page, int Dpi) {
  TPdfPicture Picture;
  const std::string Root = File + ".page";
  const std::string PageText = std::to_string(Page);
  // With -singlefile the output is named Root plus ".ppm", with no page number added, which is the
  // name opened below; -f and -l both set to Page draw just that page.
  Run("pdftoppm -r " + std::to_string(Dpi) + " -f " + PageText + " -l " + PageText + " -singlefile " +
      Quoted(File) + " " + Quoted(Root) + " 2>/dev/null");
  FILE* Ppm = std::fopen((Root + ".ppm").c_str(), "rb");
  if (!Ppm) return Picture;
  int Max = 0;
  // Only 8-bit binary PPM is accepted; fgetc skips the single whitespace byte between the header
  // and the pixel data.
  if (std::fscanf(Ppm, "P6 %d %d %d", &Picture.Width, &Picture.Height, &Max) == 3 && Max == 255) {
    std::fgetc(Ppm);
    Picture.Rgb.resize(size_t(Picture.Width) * size_t(Picture.Height) * 3);
    if (std::fread(Picture.Rgb.data(), 1, Picture.Rgb.size(), Ppm) != Picture.Rgb.size())
      Picture = TPdfPicture{};
  } else {
    Picture = TPdfPicture{};
  }
  std::fclose(Ppm);
  std::remove((Root + ".ppm").c_str());
  return Picture;
}

std::string PdfText(const std::string& File) {
  return Run("pdftotext -layout " + Quoted(File) + " - 2>/dev/null");
}

std::vector<TPdfWord> PdfWords(const std::string& File) {
  std::vector<TPdfWord> Words;
  // The -bbox output holds one <page> element per page and one <word> element per line. Lines are
  // scanned one at a time, and PageNumber counts the pages seen so far, starting from 1.
  const std::string Html = Run("pdftotext -bbox " + Quoted(File) + " - 2>/dev/null");
  const std::regex Page("<page "),
      Word(
          "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
  int PageNumber = 0;
  size_t Line = 0;
  while (Line < Html.size()) {
    size_t End = Html.find('\n', Line);
    if (End == std::string::npos) End = Html.size();
    const std::string Text = Html.substr(Line, End - Line);
    std::smatch Match;
    if (std::regex_search(Text, Page)) ++PageNumber;
    if (std::regex_search(Text, Match, Word))
      Words.push_back(TPdfWord{PageNumber, std::stod(Match[1]), std::stod(Match[2]), std::stod(Match[3]),
                               std::stod(Match[4]), Match[5]});
    Line = End + 1;
  }
  return Words;
}

}  // namespace FormsTest
