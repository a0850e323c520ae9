/*
 * Keeps the list of printers (the scheduler's queues, then the PDF printer last) and runs one
 * document at a time on a PDF device. Each entry owns a DEVMODEA block holding its paper,
 * orientation, copies and collation. Refresh builds the entries, and Current picks one by FIndex
 * or, at -1, the default queue or else the last entry. Between documents, Handle and Canvas answer
 * through an info device that reads the current entry's device mode on every query. BeginDoc makes
 * a TPdfDevice with that geometry and points the canvas at it. EndDoc finishes the file and, for a
 * queue, submits it and deletes it; Abort deletes it.
 */
#include "platform/forms/printing/printers.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "platform/forms/printing/cupsqueues.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/devmode.h"
#include "platform/gdi/pdfdevice.h"
#include "platform/gdi/sysmetrics.h"
#include "platform/rtl/unicode.h"

KORCAM_REGISTER_CLASS(TPrinter)

const char* const PdfPrinterName = "Print to PDF";
const char* const PdfPrinterDriver = "PDF";
const char* const PdfPrinterPort = "FILE:";

// One printer of the list. Device is the name that FNames shows and that SetPrinter and
// PaperSizesOf match. Port holds the queue's URI or "FILE:". The entry frees DeviceMode when it is
// destroyed, so a block it has taken over must not be freed elsewhere.
struct TPrinter::TEntry {
  std::string Device;
  std::string Driver;
  std::string Port;
  bool IsDefault = false;
  bool IsPdf = false;
  // Paper numbers the printer offers; the PDF entry holds every known size.
  std::vector<SHORT> Papers;
  // The unprintable margin, copied into the page geometry as its offset.
  POINT Offset{0, 0};  // dots
  HGLOBAL DeviceMode = nullptr;

  ~TEntry() { GlobalFree(DeviceMode); }
};

namespace {

// The page a device mode asks for: its paper (by number, or by its own length and width), turned
// for landscape.
TPageGeometry GeometryOf(const DEVMODEA& Mode, POINT Offset) {
  // Starts from the numbered paper's size. An unknown number leaves 0, so the explicit fields or
  // the Letter fallback decide.
  int Width = 0, Height = 0;  // tenths of a millimetre
  if (const TPaperSize* Paper = FindPaperSize(Mode.dmPaperSize)) {
    Width = Paper->Width;
    Height = Paper->Height;
  }
  // An explicit width or length overrides the numbered paper only when dmFields flags it and it is
  // positive.
  if ((Mode.dmFields & DM_PAPERWIDTH) && Mode.dmPaperWidth > 0) Width = Mode.dmPaperWidth;
  if ((Mode.dmFields & DM_PAPERLENGTH) && Mode.dmPaperLength > 0) Height = Mode.dmPaperLength;
  // Neither source gave a usable size: fall back to Letter, so the page is never empty.
  if (Width <= 0 || Height <= 0) {
    const TPaperSize* Letter = FindPaperSize(DMPAPER_LETTER);
    Width = Letter->Width;
    Height = Letter->Height;
  }
  TPageGeometry Page;
  Page.PixelsPerInch = PrinterPixelsPerInch;
  // Tenths of a millimetre to dots, rounded to nearest. An inch is 254 tenths, and adding 127
  // (half of 254) rounds. For example, 2100 tenths at 600 dpi gives (1260000 + 127) / 254 = 4961
  // dots.
  Page.Width = int((int64_t(Width) * PrinterPixelsPerInch + 127) / 254);
  Page.Height = int((int64_t(Height) * PrinterPixelsPerInch + 127) / 254);
  Page.OffsetX = Offset.x;
  Page.OffsetY = Offset.y;
  // Landscape swaps width and height, and the two offsets swap along with them.
  if (Mode.dmOrientation == DMORIENT_LANDSCAPE) {
    std::swap(Page.Width, Page.Height);
    std::swap(Page.OffsetX, Page.OffsetY);
  }
  return Page;
}

// Answers for the printer's page between documents; draws nothing.
class TPrinterInfoDevice : public TVectorDevice {
 public:
  // Geometry is called on every DeviceCaps query, so a change to the current printer's device mode
  // shows at once without making a new DC.
  explicit TPrinterInfoDevice(std::function<TPageGeometry()> Geometry) : FGeometry(std::move(Geometry)) {}
  int DeviceCaps(int Index) const override { return PageDeviceCaps(FGeometry(), Index); }
  // Drawing on this DC between documents is dropped; only the page metrics are answered.
  void FillRect(const RECT&, COLORREF, const RECT*) override {}
  void DrawGlyphs(TFontInstance&, const TPlacedGlyph*, size_t, COLORREF, const RECT*) override {}

 private:
  std::function<TPageGeometry()> FGeometry;
};

// The file a title names in the home folder: slashes and control characters (a line break)
// become dashes, leading dots go (a hidden file the user would not find), and the name is cut at
// a character's boundary to what a file system takes with its ".pdf" (255 bytes); the title
// itself still goes whole into the document.
std::string DefaultFileName(const std::string& Title) {
  // 251 bytes for the name, leaving 4 for ".pdf" within a 255-byte file name.
  constexpr size_t MostBytes = 255 - 4;
  // Works in code points, so the cut below never splits a multi-byte UTF-8 sequence.
  std::u32string Name = Utf8ToUtf32(Title);
  for (char32_t& Code : Name)
    if (Code == U'/' || Code < 0x20 || Code == 0x7F) Code = U'-';
  // find_first_not_of gives npos for a name of only dots; taking the min with size then erases all
  // of it.
  Name.erase(0, std::min(Name.find_first_not_of(U'.'), Name.size()));
  std::string Bytes;
  // Appends whole characters until the next would pass the limit. For example, with 250 bytes
  // taken, a 2-byte character stops the loop at 250.
  for (char32_t Code : Name) {
    const std::string One = Utf32ToUtf8(std::u32string_view(&Code, 1));
    if (Bytes.size() + One.size() > MostBytes) break;
    Bytes += One;
  }
  // An empty title, or one of only dots, leaves nothing, so the file is named "Document".
  if (Bytes.empty()) Bytes = "Document";
  const char* Home = std::getenv("HOME");
  // Without HOME (unset or empty), the file goes to the current directory.
  return std::string(Home && *Home ? Home : ".") + "/" + Bytes + ".pdf";
}

// A new empty file for a queue's pages.
std::string TemporaryPdf() {
  const char* Folder = std::getenv("TMPDIR");
  // mkstemps replaces the six X's and keeps the 4-character ".pdf" suffix, hence the 4 passed
  // below.
  std::string Pattern = std::string(Folder && *Folder ? Folder : "/tmp") + "/korcam-print-XXXXXX.pdf";
  // mkstemps writes into its template, so it needs a writable copy ending in a zero byte.
  std::vector<char> Buffer(Pattern.begin(), Pattern.end());
  Buffer.push_back('\0');
  const int File = mkstemps(Buffer.data(), 4);
  // An empty name means failure; BeginDoc turns it into EPrinter.
  if (File < 0) return std::string();
  // Only the name is needed; the empty file stays for the PDF device to open by name.
  close(File);
  return Buffer.data();
}

int MillimetresToDots(int Hundredths) {
  return int(int64_t(Hundredths) * PrinterPixelsPerInch / 2540);
}

// A function-local static, so the program's printer is null until Printer or SetPrinter sets it.
TPrinter*& Global() {
  static TPrinter* Instance = nullptr;
  return Instance;
}

}  // namespace

// The info device's lambda reaches the current entry through Current, PrinterIndex and EnsureList,
// so the first page query lists the printers. It captures this, so FInfo must not outlive the
// printer.
TPrinter::TPrinter() : FNames(std::make_unique<TStringList>()), FCanvas(std::make_unique<TCanvas>()) {
  FInfo = std::make_unique<TPrinterInfoDevice>([this] {
    HGLOBAL Mode = Current().DeviceMode;
    const auto* Data = static_cast<const DEVMODEA*>(GlobalLock(Mode));
    const TPageGeometry Page = GeometryOf(*Data, Current().Offset);
    GlobalUnlock(Mode);
    return Page;
  });
  FInfoDC = GdiCreateVectorDC(FInfo.get());
  // Font sizes count in printer dots, to match the DC's resolution.
  FCanvas->Font()->SetPixelsPerInch(PrinterPixelsPerInch);
}

TPrinter::~TPrinter() {
  // An unfinished document is dropped and its file deleted.
  if (Printing()) Abort();
  // The canvas lets go of the handle before the info DC it may hold is deleted.
  FCanvas->SetHandle(nullptr);
  DeleteDC(FInfoDC);
}

// Rebuilds the entries from scratch. The choice goes back to -1 (the default printer), and every
// device mode handed out earlier by GetPrinter is freed with its old entry.
void TPrinter::Refresh() {
  CheckNotPrinting("list the printers again");
  FEntries.clear();
  FNames->Clear();
  FIndex = -1;
  // Marks the list as read, so EnsureList does not rebuild it.
  FListed = true;
  for (const TCupsQueue& Queue : CupsQueues()) {
    auto Entry = std::make_unique<TEntry>();
    Entry->Device = Queue.Name;
    Entry->Driver = "CUPS";
    Entry->Port = Queue.Uri;
    Entry->IsDefault = Queue.IsDefault;
    Entry->Papers = Queue.Papers;
    // The queue's left and top margins become the offset of its pages.
    Entry->Offset = POINT{MillimetresToDots(Queue.MarginLeft), MillimetresToDots(Queue.MarginTop)};
    FEntries.push_back(std::move(Entry));
    // The queue's own paper until the program chooses another.
    HGLOBAL Mode = GlobalAlloc(GHND, sizeof(DEVMODEA));
    auto* Data = static_cast<DEVMODEA*>(GlobalLock(Mode));
    // A queue reporting no default paper (0) gets Letter.
    Data->dmPaperSize = Queue.DefaultPaper ? Queue.DefaultPaper : DMPAPER_LETTER;
    GlobalUnlock(Mode);
    FEntries.back()->DeviceMode = Mode;
  }
  // The PDF printer always follows every queue. As the last entry, it is what PrinterIndex and
  // PaperSizesOf fall back to.
  auto Pdf = std::make_unique<TEntry>();
  Pdf->Device = PdfPrinterName;
  Pdf->Driver = PdfPrinterDriver;
  Pdf->Port = PdfPrinterPort;
  Pdf->IsPdf = true;
  for (const TPaperSize& Paper : ::PaperSizes()) Pdf->Papers.push_back(Paper.Code);
  Pdf->DeviceMode = GlobalAlloc(GHND, sizeof(DEVMODEA));
  static_cast<DEVMODEA*>(GlobalLock(Pdf->DeviceMode))->dmPaperSize = DMPAPER_LETTER;
  GlobalUnlock(Pdf->DeviceMode);
  FEntries.push_back(std::move(Pdf));
  // Fills the fields every entry shares; dmPaperSize, set above, is kept.
  for (auto& Entry : FEntries) {
    auto* Data = static_cast<DEVMODEA*>(GlobalLock(Entry->DeviceMode));
    // strncpy stops one byte short of the field and the block starts zeroed, so a cut name stays
    // terminated.
    std::strncpy(Data->dmDeviceName, Entry->Device.c_str(), sizeof Data->dmDeviceName - 1);
    Data->dmSize = sizeof(DEVMODEA);
    Data->dmSpecVersion = 0x0401;
    // DM_PAPERWIDTH and DM_PAPERLENGTH stay unset, so GeometryOf sizes the page from dmPaperSize
    // alone until a caller sets them.
    Data->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_COLLATE;
    Data->dmOrientation = DMORIENT_PORTRAIT;
    Data->dmCopies = 1;
    Data->dmCollate = DMCOLLATE_FALSE;
    Data->dmPrintQuality = PrinterPixelsPerInch;
    Data->dmYResolution = PrinterPixelsPerInch;
    GlobalUnlock(Entry->DeviceMode);
    // FNames matches FEntries index for index.
    FNames->Add(Entry->Device);
  }
}

void TPrinter::EnsureList() {
  if (!FListed) Refresh();
}

TStrings* TPrinter::Printers() {
  EnsureList();
  return FNames.get();
}

// PrinterIndex lists the printers first, and the list always holds the PDF entry, so there is an
// entry to index.
TPrinter::TEntry& TPrinter::Current() {
  return *FEntries[size_t(PrinterIndex())];
}

// An explicit choice wins; otherwise the first default queue, otherwise the last entry (the PDF
// printer).
int TPrinter::PrinterIndex() {
  EnsureList();
  if (FIndex >= 0) return FIndex;
  for (size_t Index = 0; Index < FEntries.size(); ++Index)
    if (FEntries[Index]->IsDefault) return int(Index);
  return int(FEntries.size()) - 1;
}

void TPrinter::CheckNotPrinting(const char* Doing) {
  if (Printing()) throw EPrinter(std::string("Cannot ") + Doing + " while printing");
}

void TPrinter::SetPrinterIndex(int Value) {
  EnsureList();
  CheckNotPrinting("change the printer");
  // -1 is accepted and chooses the default printer again.
  if (Value < -1 || Value >= int(FEntries.size())) throw EPrinter("Printer selected is not valid");
  FIndex = Value;
}

namespace {

// Locks the block only for the length of Change.
template <class TChange>
void ChangeMode(HGLOBAL Mode, TChange Change) {
  auto* Data = static_cast<DEVMODEA*>(GlobalLock(Mode));
  Change(*Data);
  GlobalUnlock(Mode);
}

// auto makes Value a copy taken before the unlock, so nothing read points into the unlocked block.
template <class TRead>
auto ReadMode(HGLOBAL Mode, TRead Read) {
  const auto* Data = static_cast<const DEVMODEA*>(GlobalLock(Mode));
  auto Value = Read(*Data);
  GlobalUnlock(Mode);
  return Value;
}

}  // namespace

TPrinterOrientation TPrinter::Orientation() {
  return ReadMode(Current().DeviceMode, [](const DEVMODEA& Mode) {
    return Mode.dmOrientation == DMORIENT_LANDSCAPE ? poLandscape : poPortrait;
  });
}

void TPrinter::SetOrientation(TPrinterOrientation Value) {
  CheckNotPrinting("turn the paper");
  ChangeMode(Current().DeviceMode, [&](DEVMODEA& Mode) {
    Mode.dmOrientation = Value == poLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  });
}

int TPrinter::Copies() {
  // A zero or negative count reads as 1.
  return ReadMode(Current().DeviceMode, [](const DEVMODEA& Mode) { return std::max<int>(Mode.dmCopies, 1); });
}

// Clamped to 1..9999: 0 becomes 1 and 20000 becomes 9999. There is no CheckNotPrinting here, and
// EndDoc reads the count again for a queue's job.
void TPrinter::SetCopies(int Value) {
  ChangeMode(Current().DeviceMode,
             [&](DEVMODEA& Mode) { Mode.dmCopies = SHORT(std::clamp(Value, 1, 9999)); });
}

bool TPrinter::Collate() {
  return ReadMode(Current().DeviceMode,
                  [](const DEVMODEA& Mode) { return Mode.dmCollate == DMCOLLATE_TRUE; });
}

void TPrinter::SetCollate(bool Value) {
  ChangeMode(Current().DeviceMode,
             [&](DEVMODEA& Mode) { Mode.dmCollate = Value ? DMCOLLATE_TRUE : DMCOLLATE_FALSE; });
}

std::vector<SHORT> TPrinter::PaperSizes() {
  // Returns a copy of the current entry's list.
  return Current().Papers;
}

std::vector<SHORT> TPrinter::PaperSizesOf(const std::string& Device) {
  EnsureList();
  for (const auto& Entry : FEntries)
    if (Entry->Device == Device) return Entry->Papers;
  // An unknown name answers with the last entry's papers, the PDF printer's.
  return FEntries.back()->Papers;
}

POINT TPrinter::PrintingOffset() {
  return Current().Offset;
}

void TPrinter::SetPrintingOffset(POINT Dots) {
  CheckNotPrinting("change the printing offset");
  // Negative offsets become 0 on each axis.
  Current().Offset = POINT{std::max<LONG>(Dots.x, 0), std::max<LONG>(Dots.y, 0)};
}

void TPrinter::GetPrinter(std::string& Device, std::string& Driver, std::string& Port, HGLOBAL& DeviceMode) {
  TEntry& Entry = Current();
  Device = Entry.Device;
  Driver = Entry.Driver;
  Port = Entry.Port;
  // The handle stays owned by the entry: the caller may change the block but must not free it.
  DeviceMode = Entry.DeviceMode;
}

// Driver and Port are ignored; only Device picks the entry.
void TPrinter::SetPrinter(const std::string& Device, const std::string&, const std::string&,
                          HGLOBAL DeviceMode) {
  EnsureList();
  CheckNotPrinting("change the printer");
  for (size_t Index = 0; Index < FEntries.size(); ++Index) {
    TEntry& Entry = *FEntries[Index];
    if (Entry.Device != Device) continue;
    // The printer is chosen even when the block is not taken.
    FIndex = int(Index);
    // A block too small to be a device mode is not taken.
    if (DeviceMode && DeviceMode != Entry.DeviceMode && GlobalSize(DeviceMode) >= sizeof(DEVMODEA)) {
      // The old block is freed at once, so a handle got earlier from GetPrinter must not be used
      // after this.
      GlobalFree(Entry.DeviceMode);
      Entry.DeviceMode = DeviceMode;
    }
    return;
  }
}

void TPrinter::AttachCanvas(HDC DC) {
  // Detaching first means a null DC leaves the canvas without a handle.
  FCanvas->SetHandle(nullptr);
  if (DC) FCanvas->SetHandle(DC);
}

TCanvas* TPrinter::Canvas() {
  // Attaches on demand: the document's DC while printing, the info DC otherwise. BeginDoc and
  // EndJob reattach it when printing starts or stops.
  if (!FCanvas->HandleAllocated()) AttachCanvas(Printing() ? FDevice->DC() : FInfoDC);
  return FCanvas.get();
}

HDC TPrinter::Handle() {
  return Printing() ? FDevice->DC() : FInfoDC;
}

int TPrinter::PageWidth() {
  return GetDeviceCaps(Handle(), HORZRES);
}
int TPrinter::PageHeight() {
  return GetDeviceCaps(Handle(), VERTRES);
}

std::string TPrinter::PdfFileName() const {
  // An explicit FileName wins; otherwise the name comes from Title.
  return FileName.empty() ? DefaultFileName(Title) : FileName;
}

void TPrinter::BeginDoc() {
  if (Printing()) throw EPrinter("Printing in progress");
  TEntry& Entry = Current();
  // FTemporary later decides whether the file is submitted to a queue and whether a failure
  // removes it.
  FTemporary = !Entry.IsPdf;
  FOutput = Entry.IsPdf ? PdfFileName() : TemporaryPdf();
  if (FOutput.empty()) throw EPrinter("Cannot make a file for the printed pages");
  // The geometry is taken once here, so later changes to the device mode do not reach this
  // document's device.
  const TPageGeometry Page =
      ReadMode(Entry.DeviceMode, [&](const DEVMODEA& Mode) { return GeometryOf(Mode, Entry.Offset); });
  // A queue makes the copies of its job itself; the PDF printer has its file hold them.
  auto Device = Entry.IsPdf ? std::make_unique<TPdfDevice>(FOutput, Title, Page, Copies(), Collate())
                            : std::make_unique<TPdfDevice>(FOutput, Title, Page);
  // A failed device is dropped before the throw, so Printing stays false. A temporary file is
  // removed; a PDF file at the user's path is left alone.
  if (Device->Failed()) {
    const std::string Why = Device->ErrorText();
    Device.reset();
    if (FTemporary) std::remove(FOutput.c_str());
    throw EPrinter("Cannot print to " + FOutput + ": " + Why);
  }
  FDevice = std::move(Device);
  // Page numbers start at 1; NewPage counts up and EndJob sets 0.
  FAborted = false;
  FPageNumber = 1;
  AttachCanvas(FDevice->DC());
}

void TPrinter::NewPage() {
  if (!Printing()) throw EPrinter("Printing not in progress");
  FDevice->NewPage();
  ++FPageNumber;
}

void TPrinter::EndJob() {
  // The canvas lets go of the device's DC before the device is destroyed; dropping FDevice makes
  // Printing false.
  AttachCanvas(nullptr);
  FDevice.reset();
  FPageNumber = 0;
}

void TPrinter::EndDoc() {
  if (!Printing()) throw EPrinter("Printing not in progress");
  // Result, error text and page size are read before EndJob destroys the device.
  const bool Written = FDevice->Finish();
  const std::string Why = FDevice->ErrorText();
  const TPageGeometry Page = FDevice->Page();
  EndJob();
  if (!Written) {
    if (FTemporary) std::remove(FOutput.c_str());
    throw EPrinter("Cannot write " + FOutput + ": " + Why);
  }
  // The PDF printer's file is kept, and its job ends here.
  if (!FTemporary) return;
  TCupsJob Job;
  Job.Queue = Current().Device;
  Job.File = FOutput;
  Job.Title = Title;
  Job.Copies = Copies();
  Job.Collate = Collate();
  // The paper as the queue names it: portrait, in hundredths of a millimetre.
  Job.PaperWidth = int(int64_t(std::min(Page.Width, Page.Height)) * 2540 / PrinterPixelsPerInch);
  // For example, a page of 5100 by 6600 dots at 600 dpi gives 21590 by 27940 hundredths, whichever
  // way it was turned.
  Job.PaperHeight = int(int64_t(std::max(Page.Width, Page.Height)) * 2540 / PrinterPixelsPerInch);
  std::string Error;
  // An id of 0 means the scheduler refused the job; the temporary file is removed either way.
  const int Id = CupsSubmit(Job, Error);
  std::remove(FOutput.c_str());
  if (Id == 0) throw EPrinter("Cannot print on " + Job.Queue + ": " + Error);
}

void TPrinter::Abort() {
  // Does nothing when not printing. Unlike EndDoc, Abort removes the file even for the PDF printer
  // and raises nothing.
  if (!Printing()) return;
  // Finish lets the device close its file; whatever it returns, the file is removed next.
  FDevice->Finish();
  EndJob();
  // A cancelled document leaves no half-written file behind.
  std::remove(FOutput.c_str());
  FAborted = true;
}

TPrinter* Printer() {
  // Made with new on the first call, and kept until SetPrinter puts another in its place.
  if (!Global()) Global() = new TPrinter();
  return Global();
}

// Stores Value as given and deletes nothing; the previous object goes back to the caller.
TPrinter* SetPrinter(TPrinter* Value) {
  TPrinter* Old = Global();
  Global() = Value;
  return Old;
}
