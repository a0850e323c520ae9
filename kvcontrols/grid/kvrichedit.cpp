#include "kvcontrols/grid/kvrichedit.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "kvcontrols/editors/common/kvdrawing.h"
#include "kvcontrols/editors/common/kvhelpers.h"
#include "kvcontrols/grid/kvcursorguard.h"
#include "kvcontrols/grid/kvricheditole.h"
#include "kvcontrols/grid/kvricheditstream.h"
#include "platform/classes/formreader.h"
#include "platform/forms/core/application.h"
#include "platform/forms/core/screen.h"
#include "platform/forms/dialogs/messagebox.h"
#include "platform/forms/printing/printers.h"
#include "platform/gdi/sysmetrics.h"
#include "platform/rtl/scopeexit.h"
#include "platform/shell/modules.h"
#include "platform/shell/shellapi.h"
#include "platform/user/scrollbar.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TkvCustomRichEdit)
KORCAM_REGISTER_CLASS(TkvPrintMargins)

namespace {

// The library's start and end: embedded objects are initialised for the user-interface thread,
// and the second version of the rich-text window is loaded once and kept.
struct TRichEditUnit {
  HMODULE Library = nullptr;
  bool Ole = false;
  TRichEditUnit() {
    Ole = OleInitialize(nullptr) >= 0;
    Library = LoadLibraryA("RICHED20.DLL");
  }
  ~TRichEditUnit() {
    if (Library) FreeLibrary(Library);
    if (Ole) OleUninitialize();
  }
};

void StartUnit() {
  static TRichEditUnit Unit;
}

// Sets a flag for as long as the guard lives.
struct TFlagGuard {
  bool& Flag;
  bool Saved;
  explicit TFlagGuard(bool& Value) : Flag(Value), Saved(Value) { Flag = true; }
  ~TFlagGuard() { Flag = Saved; }
};

// A MaxLength above 0 is raised by one while content is loaded back, as the window counts it.
struct TLimitGuard {
  TCustomEdit* Edit;
  int32_t Saved;
  explicit TLimitGuard(TCustomEdit* AEdit) : Edit(AEdit), Saved(AEdit->MaxLength()) {
    if (Saved > 0) Edit->SetMaxLength(Saved + 1);
  }
  ~TLimitGuard() {
    if (Saved > 0) Edit->SetMaxLength(Saved);
  }
};

// Content moves between windows as rich text, whatever a control streams on its own: read as
// plain text, a plain control would take the rich-text source for its words. Its window keeps
// only the words of rich text it reads.
struct TRichTransfer {
  TCustomRichEdit* Edit;
  bool Saved;
  explicit TRichTransfer(TCustomRichEdit* AEdit) : Edit(AEdit), Saved(AEdit->PlainText()) {
    Edit->SetPlainText(false);
  }
  ~TRichTransfer() { Edit->SetPlainText(Saved); }
};

struct TStreamCookie {
  TStream* Stream;
  TkvRichStreamReader* Reader;
};

DWORD ReaderCallback(DWORD_PTR Cookie, LPBYTE Buffer, LONG Count, LONG* Done) {
  auto* State = reinterpret_cast<TStreamCookie*>(Cookie);
  try {
    *Done = State->Reader->Read(reinterpret_cast<char*>(Buffer), Count);
    return 0;
  } catch (...) {
    // No exception may cross the text window's stream call: a failure ends it with an error code.
    *Done = 0;
    return 1;
  }
}

DWORD WriteCallback(DWORD_PTR Cookie, LPBYTE Buffer, LONG Count, LONG* Done) {
  auto* State = reinterpret_cast<TStreamCookie*>(Cookie);
  try {
    if (Count > 0) State->Stream->WriteBuffer(Buffer, Count);
    *Done = Count;
    return 0;
  } catch (...) {
    // No exception may cross the text window's stream call: a failure ends it with an error code.
    *Done = 0;
    return 1;
  }
}

DWORD RestCallback(DWORD_PTR Cookie, LPBYTE Buffer, LONG Count, LONG* Done) {
  auto* State = reinterpret_cast<TStreamCookie*>(Cookie);
  const int64_t Rest = State->Stream->Size() - State->Stream->Position();
  const int32_t Asked = int32_t(std::min<int64_t>(Count, Rest));
  *Done = Asked > 0 ? State->Stream->Read(Buffer, Asked) : 0;
  // Fewer bytes than the stream holds is a failed read.
  return *Done < Asked ? 1 : 0;
}

// Whether a control word (a backslash, letters, an optional signed number) ends right before At.
// A backslash escaped by another ("\\b") starts text, not a word.
bool EndsControlWord(const std::string& Text, size_t At) {
  size_t Index = At;
  while (Index > 0 && Text[Index - 1] >= '0' && Text[Index - 1] <= '9') --Index;
  if (Index < At && Index > 0 && Text[Index - 1] == '-') --Index;
  const size_t LettersEnd = Index;
  auto IsLetter = [](char Char) { return (Char >= 'a' && Char <= 'z') || (Char >= 'A' && Char <= 'Z'); };
  while (Index > 0 && IsLetter(Text[Index - 1])) --Index;
  if (Index == LettersEnd || Index == 0) return false;
  size_t Run = 0;
  while (Index > Run && Text[Index - 1 - Run] == '\\') ++Run;
  return Run % 2 == 1;
}

}  // namespace

void TkvPrintMargins::Assign(TPersistent* Source) {
  // Margins take only other margins; any other source, none included, leaves them as they are
  // (setting the PrintMargins property to nothing keeps the edit's margins).
  const auto* Other = dynamic_cast<const TkvPrintMargins*>(Source);
  if (!Other) return;
  FTop = Other->FTop;
  FBottom = Other->FBottom;
  FLeft = Other->FLeft;
  FRight = Other->FRight;
}

// ---- construction ------------------------------------------------------------------------------

TkvCustomRichEdit::TkvCustomRichEdit(TComponent* AOwner) : TCustomRichEdit(AOwner) {
  StartUnit();
  FAutoSelect = false;
  LastColor = kvRichNoColor;
  FEditWidth = rewWindowSize;
  FPrintMargins = std::make_unique<TkvPrintMargins>();
  SetPrintPageSize(1);
  FEditorCaption = "Edit Rich Text";
  SetWordWrap(true);
  FMeasurementUnits = muInches;
  if (!ComponentState().Contains(csDesigning)) CreateDialogs();
  HDC DC = GetDC(nullptr);
  FScreenPixelsPerInch = DC ? GetDeviceCaps(DC, LOGPIXELSY) : 96;
  if (DC) ReleaseDC(nullptr, DC);
  FOleCallback = std::make_unique<TRichEditOleCallback>(this);
  FRichEditVersion = 2;
  FEditorPosition = std::make_unique<TkvFormPosition>();
  FPrintJobName = Application ? Application->Title() : std::string();
  FKvLines = std::make_unique<TkvRichEditStrings>(this);
  FHighlightColor = clYellow;
  FFrame = std::make_unique<TkvEditFrame>(this);
}

TkvCustomRichEdit::~TkvCustomRichEdit() {
  if (FRichEditOle) {
    FRichEditOle->Release();
    FRichEditOle = nullptr;
  }
}

void TkvCustomRichEdit::BeforeDestruction() {
  TCustomRichEdit::BeforeDestruction();
}

bool TkvCustomRichEdit::ExtensionValue(int Index) const {
  if (Index < 0 || Index >= int(ExtensionValues.size())) return false;
  const auto& Value = ExtensionValues[size_t(Index)];
  return std::holds_alternative<bool>(Value) ? std::get<bool>(Value) : std::get<int32_t>(Value) != 0;
}

bool TkvCustomRichEdit::InGrid() const {
  return kvParentIsGrid(this);
}

// ---- properties --------------------------------------------------------------------------------

TStrings* TkvCustomRichEdit::Lines() const {
  return FKvLines.get();
}

void TkvCustomRichEdit::SetLines(TStrings* Value) {
  if (Value) BaseLines()->Assign(*Value);
}

void TkvCustomRichEdit::SetAutoURLDetect(bool Value) {
  if (FAutoURLDetect == Value) return;
  FAutoURLDetect = Value;
  if (!HandleAllocated()) return;
  HWND Window = HandleIfAllocated();
  SendMessageA(Window, EM_AUTOURLDETECT, Value, 0);
  const LRESULT Mask = SendMessageA(Window, EM_GETEVENTMASK, 0, 0);
  SendMessageA(Window, EM_SETEVENTMASK, 0, Value ? (Mask | LPARAM(ENM_LINK)) : (Mask & ~LPARAM(ENM_LINK)));
}

void TkvCustomRichEdit::SetGutterWidth(int32_t Value) {
  FGutterWidth = Value;
  if (HandleAllocated()) LayoutEditRect();
}

void TkvCustomRichEdit::SetFrame(TkvEditFrame* Value) {
  FFrame->Assign(Value);
}
void TkvCustomRichEdit::SetEditorPosition(TkvFormPosition* Value) {
  FEditorPosition->Assign(Value);
}
void TkvCustomRichEdit::SetPrintMargins(TkvPrintMargins* Value) {
  FPrintMargins->Assign(Value);
}

void TkvCustomRichEdit::SetOleOptions(const TkvRichEditOleOptions& Value) {
  if (FOleOptions == Value) return;
  FOleOptions = Value;
  RecreateWnd();
}

void TkvCustomRichEdit::SetTitle(const std::string& Value) {
  if (FTitle != Value) FTitle = Value;
}

void TkvCustomRichEdit::SetUserSpeedButton1(TSpeedButton* Value) {
  FUserSpeedButton1 = Value;
  if (Value) {
    Value->FreeNotification(this);
    // It shows on the editor window's tool bar, not on its own form.
    Value->SetVisible(false);
  }
}

void TkvCustomRichEdit::SetUserSpeedButton2(TSpeedButton* Value) {
  FUserSpeedButton2 = Value;
  if (Value) {
    Value->FreeNotification(this);
    Value->SetVisible(false);
  }
}

void TkvCustomRichEdit::SetPopupMenu(TPopupMenu* Value) {
  FPopupMenu = Value;
  if (Value) Value->FreeNotification(this);
}

void TkvCustomRichEdit::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomRichEdit::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FUserSpeedButton1) FUserSpeedButton1 = nullptr;
  if (AComponent == FUserSpeedButton2) FUserSpeedButton2 = nullptr;
  if (AComponent == FPopupMenu) FPopupMenu = nullptr;
  if (AComponent == FDefaultPopupMenu) {
    FDefaultPopupMenu = nullptr;
    FPopupItems.fill(nullptr);
  }
}

void TkvCustomRichEdit::SetRichEditVersion(int32_t Value) {
  const bool Changed = FRichEditVersion != Value;
  FRichEditVersion = Value;
  if (Changed && HandleAllocated()) RecreateWnd();
}

// ---- the window --------------------------------------------------------------------------------

void TkvCustomRichEdit::CreateParams(TCreateParams& Params) {
  if (FRichEditVersion <= 1) {
    TCustomRichEdit::CreateParams(Params);
  } else {
    if (!FLibHandle) FLibHandle = LoadLibraryA("RICHED20.DLL");
    TCustomRichEdit::CreateParams(Params);
    // Without the second version's library the first version's class serves, silently.
    if (FLibHandle && !ExtensionValue(1)) CreateSubClass(Params, RICHEDIT_CLASSA);
  }
  if (IsTransparent()) Params.ExStyle |= WS_EX_TRANSPARENT;
}

void TkvCustomRichEdit::CreateWnd() {
  {
    TFlagGuard Skip(SkipChange);
    TCustomRichEdit::CreateWnd();
  }
  HWND Window = HandleIfAllocated();
  if (FRichEditVersion >= 2)
    SendMessageA(Window, EM_SETTYPOGRAPHYOPTIONS, TO_ADVANCEDTYPOGRAPHY, TO_ADVANCEDTYPOGRAPHY);
  if (!FOleOptions.Contains(reoDisableOLE)) {
    if (FRichEditOle) {
      FRichEditOle->Release();
      FRichEditOle = nullptr;
    }
    if (!SendMessageA(Window, EM_GETOLEINTERFACE, 0, LPARAM(&FRichEditOle)) || !FRichEditOle)
      throw Exception("Unable to get interface");
    if (!SendMessageA(Window, EM_SETOLECALLBACK, 0,
                      LPARAM(static_cast<IRichEditOleCallback*>(FOleCallback.get()))))
      throw Exception("Unable to set callback");
  }
  if (FUseReloadStream && FReloadStream) {
    FReloadStream->SetPosition(0);
    TFlagGuard Skip(SkipChange);
    TLimitGuard Limit(this);
    // Kept as rich text whatever the control streams.
    TRichTransfer Rich(this);
    BaseLines()->LoadFromStream(*FReloadStream);
    // Loading marks the content as unchanged; changes made before the window went are still
    // to be taken (a bound control posts only modified content).
    if (FReloadModified) SetModified(true);
  }
  if (FAutoURLDetect) {
    SendMessageA(Window, EM_AUTOURLDETECT, TRUE, 0);
    SendMessageA(Window, EM_SETEVENTMASK, 0, SendMessageA(Window, EM_GETEVENTMASK, 0, 0) | ENM_LINK);
  }
  if (IsTransparent() && Parent()) kvClearClipChildren(Parent());
  LayoutEditRect();
  if (!IsTransparent() && !kvIsPaintCopyInGrid(this)) ApplyNonFocusColor();
}

void TkvCustomRichEdit::ApplyNonFocusColor() {
  if (FFrame->Enabled() && !Focused() && FFrame->NonFocusColor() != clNone && !kvIsDesigning(this)) {
    LastColor = Color();
    SetColor(FFrame->NonFocusColor());
  }
}

void TkvCustomRichEdit::DestroyWnd() {
  if (!InParentChanging && !ComponentState().Contains(csDestroying) && HandleAllocated()) {
    if (!FReloadStream) FReloadStream = std::make_unique<TkvRichMemoryStream>();
    FReloadStream->SetSize(0);
    const bool Plain = PlainText();
    SetPlainText(false);
    BaseLines()->SaveToStream(*FReloadStream);
    SetPlainText(Plain);
    FReloadModified = Modified();
    FUseReloadStream = true;
  } else {
    FUseReloadStream = false;
  }
  if (HandleAllocated()) {
    TFlagGuard Skip(SkipChange);
    BaseLines()->Clear();
  }
  TCustomRichEdit::DestroyWnd();
}

void TkvCustomRichEdit::LayoutEditRect() {
  if (!HandleAllocated()) return;
  // Window coordinates are 16-bit wide: a gutter beyond that range only pushes the text out of
  // sight, and the sums below stay within an int.
  const int32_t Gutter = std::clamp<int32_t>(FGutterWidth, INT16_MIN, INT16_MAX);
  RECT Rect{};
  if (IsPrintLayout()) {
    // The line is as long as the printed one, whatever the window's width.
    HDC Page = Printer()->Handle();
    Rect.left = Gutter + 10;
    Rect.top = 0;
    // A line with no room ends where it starts rather than left of it.
    Rect.right = std::max(PrintTextWidth() + Gutter + 4, Rect.left);
    if (ScrollBars() == ssVertical || ScrollBars() == ssBoth) {
      int Min = 0, Max = 0;
      GetScrollRange(HandleIfAllocated(), SB_VERT, &Min, &Max);
      if (Max != 0) Rect.right -= GetSystemMetrics(SM_CXHTHUMB) + 5;
    }
    Rect.bottom = int(int64_t(Printer()->PageHeight()) * FScreenPixelsPerInch /
                      std::max(GetDeviceCaps(Page, LOGPIXELSY), 1));
    TFlagGuard Skip(SkipChange);
    SendMessageA(HandleIfAllocated(), EM_SETRECT, 0, LPARAM(&Rect));
    return;
  }
  Rect.bottom = Height();
  Rect.right = ClientWidth() - 2;
  const bool Borderless = BorderStyle() == bsNone;
  if (Borderless && kvParentIsInspector(this)) {
    Rect.top = 0;
    Rect.left = Gutter - 2;
  } else if (Borderless && kvParentIsGrid(this)) {
    Rect.top = 1;
    Rect.left = Gutter - 1;
  } else if (FFrame->Enabled()) {
    FFrame->GetEditRect(Rect);
    Rect.left += Gutter - 2;
    if (GetWindowLongA(HandleIfAllocated(), GWL_EXSTYLE) & LONG(WS_EX_TRANSPARENT)) Rect.top -= 1;
    Rect.bottom -= 2;
  } else {
    Rect.top = 2;
    Rect.left = Gutter - 2;
    Rect.bottom -= 2;
  }
  TFlagGuard Skip(SkipChange);
  SendMessageA(HandleIfAllocated(), EM_SETRECT, 0, LPARAM(&Rect));
}

bool TkvCustomRichEdit::IsTransparent() {
  return FFrame && FFrame->Transparent() && FFrame->IsFrameEffective() &&
         !ComponentState().Contains(csDesigning);
}

bool TkvCustomRichEdit::GetReadOnly() {
  return ReadOnly();
}

void TkvCustomRichEdit::DoURLOpen(const std::string& URL, bool& UseDefault) {
  OnURLOpen(this, URL, UseDefault);
}

// ---- streaming ---------------------------------------------------------------------------------

void TkvCustomRichEdit::StreamIn(TStream& Stream, bool SelectionOnly, int ParagraphLimit) {
  HandleNeeded();
  const int64_t Start = Stream.Position();
  const bool Plain = PlainText();
  TkvRichStreamReader Reader(*Converter(), Stream, ParagraphLimit, Plain);
  TStreamCookie Cookie{&Stream, &Reader};
  EDITSTREAM Edit{DWORD_PTR(&Cookie), 0, ReaderCallback};
  WPARAM Format = (Plain ? SF_TEXT : SF_RTF) | (SelectionOnly ? SFF_SELECTION : 0);
  SendMessageA(Handle(), EM_STREAMIN, Format, LPARAM(&Edit));
  if (Plain || SelectionOnly || Edit.dwError == 0) return;
  // Not rich text after all: the same bytes as plain text; failing that, an error.
  Stream.SetPosition(Start);
  TkvRichStreamReader Again(*Converter(), Stream, ParagraphLimit, true);
  TStreamCookie Retry{&Stream, &Again};
  EDITSTREAM Text{DWORD_PTR(&Retry), 0, ReaderCallback};
  SendMessageA(Handle(), EM_STREAMIN, SF_TEXT, LPARAM(&Text));
  if (Text.dwError != 0) throw EOutOfResources("Failed to Load Stream");
}

void TkvCustomRichEdit::StreamOutSelection(TStream& Stream) {
  TStreamCookie Cookie{&Stream, nullptr};
  EDITSTREAM Edit{DWORD_PTR(&Cookie), 0, WriteCallback};
  SendMessageA(Handle(), EM_STREAMOUT, SF_RTF | SFF_SELECTION, LPARAM(&Edit));
}

void TkvCustomRichEdit::StreamInSelection(TStream& Stream) {
  Stream.SetPosition(0);
  TStreamCookie Cookie{&Stream, nullptr};
  EDITSTREAM Edit{DWORD_PTR(&Cookie), 0, RestCallback};
  SendMessageA(Handle(), EM_STREAMIN, SF_RTF | SFF_SELECTION, LPARAM(&Edit));
}

void TkvCustomRichEdit::RemoveHighlight() {
  TkvRichMemoryStream Stream;
  StreamOutSelection(Stream);
  std::string Text(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size()));
  static constexpr std::string_view Word = "\\highlight";
  size_t From = 0;
  while (true) {
    const size_t Found = Text.find(Word, From);
    if (Found == std::string::npos) break;
    // An odd run of backslashes before the word escapes its own: "\\highlight" is text, which
    // stays; after an even run ("C:\\" then the word) it is the control word.
    size_t Run = 0;
    while (Found > Run && Text[Found - 1 - Run] == '\\') ++Run;
    if (Run % 2 == 1) {
      From = Found + Word.size();
      continue;
    }
    size_t End = Found + Word.size();
    while (End < Text.size() && Text[End] >= '0' && Text[End] <= '9') ++End;
    // The blank ends the word; when another control word ends right before it ("\b\highlight1
    // bold") the blank ends that one too and stays, or the text after it would join the word.
    if (End < Text.size() && Text[End] == ' ' && !EndsControlWord(Text, Found)) ++End;
    Text.erase(Found, End - Found);
    From = Found;
  }
  Stream.Clear();
  Stream.WriteBuffer(Text.data(), int32_t(Text.size()));
  StreamInSelection(Stream);
}

// ---- form properties ---------------------------------------------------------------------------

void TkvCustomRichEdit::DefineProperties(TFiler* Filer) {
  TCustomRichEdit::DefineProperties(Filer);
  Filer->DefineProperty(
      "RichEditVersion", [this](TReader& Reader) { SetRichEditVersion(int32_t(Reader.ReadInteger())); },
      [](TWriter& Writer) { Writer.WriteInteger(2); }, true);
  Filer->DefineBinaryProperty(
      "Data",
      [this](TStream& Stream) {
        // Length (4 bytes, little-endian) and the content as the lines save it: rich text, or
        // plain text when the control was plain (the rich-text read falls back to text).
        FDataArrived = true;
        uint8_t Bytes[4] = {};
        if (Stream.Read(Bytes, 4) != 4) return;
        const int32_t Length = int32_t(uint32_t(Bytes[0]) | uint32_t(Bytes[1]) << 8 |
                                       uint32_t(Bytes[2]) << 16 | uint32_t(Bytes[3]) << 24);
        if (Length <= 0 || GetField() || !CanHaveHandle()) return;
        TkvRichMemoryStream Content;
        Content.CopyFrom(Stream, std::min<int64_t>(Length, Stream.Size() - Stream.Position()));
        Content.SetPosition(0);
        SetPlainText(false);
        BaseLines()->LoadFromStream(Content);
      },
      [this](TStream& Stream) {
        TkvRichMemoryStream Content;
        if (CanHaveHandle()) BaseLines()->SaveToStream(Content);
        const int32_t Length = int32_t(Content.Size());
        const uint8_t Bytes[4] = {uint8_t(Length), uint8_t(Length >> 8), uint8_t(Length >> 16),
                                  uint8_t(Length >> 24)};
        Stream.WriteBuffer(Bytes, 4);
        if (Length > 0) Stream.WriteBuffer(Content.Memory(), Length);
      },
      GetField() == nullptr);
}

void TkvCustomRichEdit::SetParentComponent(TComponent* Value) {
  if (ComponentState().Contains(csReading) && !FReadingForm) {
    FFormPlainText = PlainText();
    FReadingForm = true;
    FDataArrived = false;
    FRichEditVersion = 1;
    SetPlainText(true);
  }
  TCustomRichEdit::SetParentComponent(Value);
}

void TkvCustomRichEdit::SetFormPlainText(bool Value) {
  if (FReadingForm)
    FFormPlainText = Value;
  else
    SetPlainText(Value);
}

void TkvCustomRichEdit::Loaded() {
  TCustomRichEdit::Loaded();
  if (FReadingForm) {
    FReadingForm = false;
    // An older stream kept the rich-text source as the plain text of Lines: it becomes rich
    // text now.
    if (!FDataArrived && !GetField() && !FFormPlainText && CanHaveHandle() &&
        GetWindowTextLengthA(Handle()) > 0) {
      TkvCursorGuard Cursor(crHourGlass);
      TkvRichMemoryStream Source;
      SetPlainText(true);
      BaseLines()->SaveToStream(Source);
      SetPlainText(false);
      Source.SetPosition(0);
      BaseLines()->LoadFromStream(Source);
    }
    SetPlainText(FFormPlainText);
  }
  if (!ComponentState().Contains(csDesigning) && !Visible() && HandleAllocated())
    ShowWindow(HandleIfAllocated(), SW_HIDE);
  SetPopupCaptions();
}

// ---- copying and temporary files --------------------------------------------------------------

bool MakeTempFileName(std::string& FileName) {
  std::error_code Error;
  const std::filesystem::path Folder = std::filesystem::temp_directory_path(Error);
  if (Error) {
    FileName.clear();
    return false;
  }
  std::string Template = (Folder / "_KVXXXXXX").string();
  const int Handle = mkstemp(Template.data());
  if (Handle < 0) {
    FileName.clear();
    return false;
  }
  close(Handle);
  FileName = Template;
  return true;
}

void CopyRichText(TkvCustomRichEdit* Source, TkvCustomRichEdit* Target) {
  if (!Source || !Target) return;
  TkvCursorGuard Cursor(crHourGlass);
  TFlagGuard Skip(Source->SkipChange);
  if (Source->GetField() && !Source->IsContentLoaded()) Source->LoadMemo();
  TRichTransfer RichSource(Source), RichTarget(Target);
  if (Source->CopyMethod == 1) {
    std::string FileName;
    if (!MakeTempFileName(FileName)) {
      ShowMessage("Fail to create temporary file.");
      return;
    }
    const TScopeExit Remove([FileName] { std::remove(FileName.c_str()); });
    Source->BaseLines()->SaveToFile(FileName);
    Target->BaseLines()->LoadFromFile(FileName);
    return;
  }
  TkvRichMemoryStream Stream;
  Source->BaseLines()->SaveToStream(Stream);
  Stream.SetPosition(0);
  TLimitGuard Limit(Target);
  Target->BaseLines()->LoadFromStream(Stream);
}

// ---- messages ----------------------------------------------------------------------------------

void TkvCustomRichEdit::HandleLink(const ENLINK& Link) {
  std::vector<char> Buffer(size_t(std::max<LONG>(Link.chrg.cpMax - Link.chrg.cpMin, 0)) * 4 + 1);
  TEXTRANGEA Range{Link.chrg, Buffer.data()};
  SendMessageA(Handle(), EM_GETTEXTRANGE, 0, LPARAM(&Range));
  const std::string URL = Buffer.data();
  if (Link.msg == WM_LBUTTONDOWN && (Link.wParam & MK_LBUTTON)) {
    FURLDetectButtonPressed = true;
    // The press counts only when the pointer is over the link now.
    POINT Cursor{};
    GetCursorPos(&Cursor);
    ::ScreenToClient(Handle(), &Cursor);
    const LRESULT At = SendMessageA(Handle(), EM_CHARFROMPOS, 0, LPARAM(&Cursor));
    if (At < Link.chrg.cpMin || At >= Link.chrg.cpMax) FURLDetectButtonPressed = false;
  } else if (Link.msg == WM_LBUTTONUP && FURLDetectButtonPressed) {
    FURLDetectButtonPressed = false;
    bool UseDefault = true;
    DoURLOpen(URL, UseDefault);
    if (UseDefault) {
      TkvCursorGuard Cursor(crHourGlass);
      ShellExecuteA(Handle(), "OPEN", URL.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
  }
}

void TkvCustomRichEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Every press goes on as a left one; a right press prepares the popup menu.
  TCustomRichEdit::MouseDown(mbLeft, Shift, X, Y);
  BeforePopup = true;
}

void TkvCustomRichEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (FInMouseUp) return;
  TFlagGuard Guard(FInMouseUp);
  // A link opens at the release the window reported before this; the press is over.
  FURLDetectButtonPressed = false;
  if (Button == mbRight && HandleAllocated()) {
    // A click at the release point selects an object under the mouse; on plain text the
    // selection the user had comes back.
    CHARRANGE Before{};
    SendMessageA(Handle(), EM_EXGETSEL, 0, LPARAM(&Before));
    const LPARAM Point = MAKELPARAM(WORD(int16_t(X)), WORD(int16_t(Y)));
    SendMessageA(Handle(), WM_LBUTTONDOWN, MK_LBUTTON, Point);
    SendMessageA(Handle(), WM_LBUTTONUP, 0, Point);
    if (!HasSelection()) SendMessageA(Handle(), EM_EXSETSEL, 0, LPARAM(&Before));
  }
  TCustomRichEdit::MouseUp(Button, Shift, X, Y);
}

void TkvCustomRichEdit::DblClick() {
  TCustomRichEdit::DblClick();
  if (Parent() && kvInheritsFromClassName(&Parent()->ClassType(), "TkvDBGrid")) ExecuteEditor();
}

void TkvCustomRichEdit::SelectionChange() {
  TCustomRichEdit::SelectionChange();
  if (!FFrame->Enabled() || !Focused() || !HandleAllocated()) return;
  RECT Rect{};
  SendMessageA(Handle(), EM_GETRECT, 0, LPARAM(&Rect));
  POINT Corner{Rect.left + 1, Rect.top + 1};
  const int32_t CharPos = int32_t(SendMessageA(Handle(), EM_CHARFROMPOS, 0, LPARAM(&Corner)));
  const int LineCount = int(SendMessageA(Handle(), EM_GETLINECOUNT, 0, 0));
  if (CharPos != FOldCharPos || LineCount != FOldLineCount) {
    if (Rect.left > 2) {
      RECT Strip{2, 0, Rect.left, Height()};
      InvalidateRect(Handle(), &Strip, FALSE);
    }
  }
  FOldCharPos = CharPos;
  FOldLineCount = LineCount;
}

void TkvCustomRichEdit::CNKeyDown(TMessage& Message) {
  const WORD Key = WORD(Message.WParam);
  const bool Control = GetKeyState(VK_CONTROL) < 0;
  TWinControl* Grid = Parent();
  const bool EnterWanted = Key == VK_RETURN && !Control && WantReturns();
  if (!kvIsDesigning(this) && !EnterWanted && Grid &&
      kvInheritsFromClassName(&Grid->ClassType(), "TCustomGrid") &&
      ((Key == VK_TAB && kvHasOptionByName(Grid, "goTabs")) || Key == VK_RETURN)) {
    Grid->SetFocus();
    if (Grid->Focused()) Grid->Perform(WM_KEYDOWN, Key, Message.LParam);
    Message.Result = 1;
    return;
  }
  TCustomRichEdit::Dispatch(Message);
}

void TkvCustomRichEdit::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CN_NOTIFY: {
      const auto* Header = reinterpret_cast<const NMHDR*>(Message.LParam);
      if (Header && Header->code == EN_LINK) {
        HandleLink(*reinterpret_cast<const ENLINK*>(Header));
        return;
      }
      break;
    }
    case CN_KEYDOWN:
      CNKeyDown(Message);
      return;
    case EM_FINDTEXT:
    case EM_FINDTEXTEX:
      if (ExtensionValue(0)) Message.WParam |= FR_DOWN;
      break;
    case WM_CHAR:
      if (Message.WParam == '\t' && InGrid()) return;
      break;
    case WM_VSCROLL:
      if (IsTransparent() && CanFocus() && !Focused()) SetFocus();
      break;
    case WM_LBUTTONDOWN:
      // The click that activated the control from a grid and a quick second one make a double
      // click.
      if (Parent() && kvInheritsFromClassName(&Parent()->ClassType(), "TkvDBGrid") && ClickTime != 0 &&
          GetMessageTime() - ClickTime < LONG(GetDoubleClickTime()))
        Message.Msg = WM_LBUTTONDBLCLK;
      ClickTime = 0;
      break;
    case WM_ERASEBKGND:
      if ((ControlState().Contains(csPaintCopy) && IsTransparent()) || kvIsPaintCopyInGrid(this) || InPaint) {
        Message.Result = 1;
        return;
      }
      break;
    case WM_SIZE:
      TCustomRichEdit::Dispatch(Message);
      // Under print layout the rectangle follows the page, not the window.
      if (!IsPrintLayout()) LayoutEditRect();
      return;
    case WM_NCDESTROY:
      if (FRichEditOle) {
        FRichEditOle->Release();
        FRichEditOle = nullptr;
      }
      TCustomRichEdit::Dispatch(Message);
      if (FLibHandle) {
        FreeLibrary(FLibHandle);
        FLibHandle = nullptr;
      }
      return;
    case WM_CONTEXTMENU: {
      TCustomRichEdit::Dispatch(Message);
      if (Message.Result != 0) return;
      TPopupMenu* Menu = GetPopupMenu();
      if (!Menu) return;
      BeforePopup = false;
      POINT At{short(LOWORD(DWORD_PTR(Message.LParam))), short(HIWORD(DWORD_PTR(Message.LParam)))};
      if (At.x == -1 && At.y == -1) {
        // From the keyboard: at the caret.
        GetCaretPos(&At);
        ::ClientToScreen(Handle(), &At);
      }
      Message.Result = 1;
      Menu->Popup(At.x, At.y);
      return;
    }
    case CM_SHOWINGCHANGED:
      TCustomRichEdit::Dispatch(Message);
      if (Showing() && Parent() && Align() != alNone && (Parent()->Height() == 0 || Parent()->Width() == 0) &&
          !ExtensionValue(2))
        Parent()->Realign();
      return;
    case CM_FONTCHANGED: {
      TWinControl::Dispatch(Message);
      if (!HandleAllocated()) return;
      // Each attribute only where it differs.
      TTextAttributes* Defaults = DefAttributes();
      if (Defaults->Name() != Font()->Name()) Defaults->SetName(Font()->Name());
      if (Defaults->Size() != Font()->Size()) Defaults->SetSize(Font()->Size());
      if (Defaults->Style() != Font()->Style()) Defaults->SetStyle(Font()->Style());
      if (Defaults->Color() != Font()->Color()) Defaults->SetColor(Font()->Color());
      if (Defaults->Charset() != Font()->Charset()) Defaults->SetCharset(Font()->Charset());
      if (Defaults->Pitch() != Font()->Pitch()) Defaults->SetPitch(Font()->Pitch());
      return;
    }
    default:
      break;
  }
  TCustomRichEdit::Dispatch(Message);
}
