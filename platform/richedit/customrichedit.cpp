/*
 * Settings live in fields and are mirrored into the rich-text window: setters message a live
 * window or make it again, and CreateWnd sends them all through ApplyWindowSettings. Because the
 * text exists only in the window, DestroyWnd streams it into FKeptContent and CreateWnd streams it
 * back. Dispatch turns the window's notifications into the control's events and hands text
 * messages straight to the window, and selection, search and printing are asked of the window by
 * message.
 */
#include "platform/richedit/customrichedit.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/forms/core/control.h"
#include "platform/forms/printing/printers.h"
#include "platform/gdi/colors.h"
#include "platform/gdi/rect.h"
#include "platform/gdi/sysmetrics.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/unicode.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TCustomRichEdit)
KORCAM_REGISTER_CLASS(TRichEdit)

TCustomRichEdit::TCustomRichEdit(TComponent* AOwner) : TCustomEdit(AOwner) {
  InitRichEditClasses();
  FControlStyle = {csClickEvents, csDoubleClicks};
  FAutoSize = false;
  FWidth = 185;
  FHeight = 89;
  FDefAttributes = std::make_unique<TTextAttributes>(this, atDefaultText);
  FSelAttributes = std::make_unique<TTextAttributes>(this, atSelected);
  FParagraph = std::make_unique<TParaAttributes>(this);
  FLines = std::make_unique<TRichEditStrings>(this);
  FConverter = std::make_unique<TConversion>();
}

TCustomRichEdit::~TCustomRichEdit() = default;

bool TCustomRichEdit::CanHaveHandle() const {
  // A window can exist or be made when one is already there, or when a parent control or parent
  // window can hold it.
  return HandleAllocated() || Parent() || ParentWindow();
}

// ---- properties ----------------------------------------------------------------------------------

TStrings* TCustomRichEdit::Lines() const {
  return FLines.get();
}

void TCustomRichEdit::SetLines(TStrings* Value) {
  // A null value is ignored; otherwise the content is copied into the control's own lines object,
  // which stays owned here.
  if (Value) FLines->Assign(*Value);
}

void TCustomRichEdit::SetHideScrollBars(bool Value) {
  if (FHideScrollBars == Value) return;
  FHideScrollBars = Value;
  // Scroll bar styles are fixed when the window is made (see CreateParams), so the window is made
  // again, and DestroyWnd keeps the text across it.
  RecreateWnd();
}

void TCustomRichEdit::SetPlainText(bool Value) {
  // Stored even without a window, so that ApplyWindowSettings sends it when one is made.
  FPlainText = Value;
  if (HandleAllocated())
    SendMessageA(HandleIfAllocated(), EM_SETTEXTMODE, Value ? TM_PLAINTEXT : TM_RICHTEXT, 0);
}

void TCustomRichEdit::SetScrollBars(TScrollStyle Value) {
  if (FScrollBars == Value) return;
  FScrollBars = Value;
  RecreateWnd();
}

void TCustomRichEdit::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  // A target line width of 0 wraps at the window's edge, and 1 leaves lines unwrapped.
  if (HandleAllocated()) SendMessageA(HandleIfAllocated(), EM_SETTARGETDEVICE, 0, Value ? 0 : 1);
}

void TCustomRichEdit::SetHideSelection(bool Value) {
  TCustomEdit::SetHideSelection(Value);
  // ECOOP_AND with the inverted flag clears ECO_NOHIDESEL, so the selection is hidden while the
  // window lacks focus; ECOOP_OR sets the flag again.
  if (HandleAllocated())
    SendMessageA(HandleIfAllocated(), EM_SETOPTIONS, Value ? ECOOP_AND : ECOOP_OR,
                 LPARAM(Value ? ~ECO_NOHIDESEL : ECO_NOHIDESEL));
}

std::string TCustomRichEdit::SelText() const {
  auto* Self = const_cast<TCustomRichEdit*>(this);
  // Without a possible window there is no selection to read, and Handle is asked only once a
  // window can exist.
  if (!CanHaveHandle()) return std::string();
  CHARRANGE Range{};
  SendMessageA(Self->Handle(), EM_EXGETSEL, 0, LPARAM(&Range));
  // The buffer allows up to four UTF-8 bytes per selected character plus the terminating zero: a
  // selection from 5 to 8 gets 3 * 4 + 1 = 13 bytes. A reversed range counts as none.
  const size_t Room = size_t(std::max<LONG>(Range.cpMax - Range.cpMin, 0)) * 4 + 1;
  std::vector<char> Buffer(Room);
  // The answer counts characters; their bytes end after as many encoded characters, not at the
  // first zero byte (a NUL in the selection is one of them).
  const LRESULT Characters = SendMessageA(Self->Handle(), EM_GETSELTEXT, 0, LPARAM(Buffer.data()));
  return std::string(Buffer.data(), Utf8OffsetOf(std::string_view(Buffer.data(), Room - 1),
                                                 size_t(std::max<LRESULT>(Characters, 0))));
}

void TCustomRichEdit::SetSelText(const std::string& Value) {
  const TSetTextValue Whole(Value);
  Perform(EM_REPLACESEL, TRUE, Whole.LParam());
}

bool TCustomRichEdit::CanUndo() const {
  return HandleAllocated() && SendMessageA(HandleIfAllocated(), EM_CANUNDO, 0, 0) != 0;
}

int TCustomRichEdit::FindText(const std::string& SearchStr, int StartPos, int Length, TSearchTypes Options) {
  // The largest length searches to the end: the range stops at the largest position instead of
  // wrapping round to a negative one.
  const LONG End = LONG(std::min<int64_t>(int64_t(StartPos) + Length, INT32_MAX));
  const TSetTextValue Whole(SearchStr);
  FINDTEXTA Find{{StartPos, End}, Whole.Text()};
  WPARAM Flags = FR_DOWN;
  if (Options.Contains(stWholeWord)) Flags |= FR_WHOLEWORD;
  if (Options.Contains(stMatchCase)) Flags |= FR_MATCHCASE;
  return int(Perform(EM_FINDTEXT, Flags, LPARAM(&Find)));
}

void TCustomRichEdit::Print(const std::string& Caption) {
  TPrinter* Target = Printer();
  Target->Title = Caption;
  Target->BeginDoc();
  // A document that fails midway is cancelled: no half-written file stays behind.
  TScopeExit Cancel([Target] { Target->Abort(); });
  HDC DC = Target->Handle();
  // A device reporting no resolution gets 1, so the twip conversion below never divides by zero.
  const int PixelsX = std::max(GetDeviceCaps(DC, LOGPIXELSX), 1),
            PixelsY = std::max(GetDeviceCaps(DC, LOGPIXELSY), 1);
  // PageRect is in the printer's dots; without one the whole printable area.
  const RECT Dots = IsRectEmpty(&PageRect) ? RECT{0, 0, Target->PageWidth(), Target->PageHeight()} : PageRect;
  FORMATRANGE Range{};
  Range.hdc = DC;
  Range.hdcTarget = DC;
  // Dots become twips, at 1440 per inch: 600 dots on a 600-dpi printer give 1440. The products are
  // taken in 64 bits so that large pages do not overflow.
  Range.rc = RECT{LONG(int64_t(Dots.left) * 1440 / PixelsX), LONG(int64_t(Dots.top) * 1440 / PixelsY),
                  LONG(int64_t(Dots.right) * 1440 / PixelsX), LONG(int64_t(Dots.bottom) * 1440 / PixelsY)};
  Range.rcPage = Range.rc;
  Range.chrg.cpMax = -1;
  HWND Window = Handle();
  GETTEXTLENGTHEX Ask{GTL_NUMCHARS, 0};
  const LRESULT Length = SendMessageA(Window, EM_GETTEXTLENGTHEX, WPARAM(&Ask), 0);
  {
    // The window keeps what it measured for the printer until told to let it go, on every way out.
    TScopeExit Release([Window] { SendMessageA(Window, EM_FORMATRANGE, 0, 0); });
    for (LRESULT From = 0;;) {
      Range.chrg.cpMin = LONG(From);
      // TRUE renders the page, and the answer is the first character that did not fit.
      const LRESULT Next = SendMessageA(Window, EM_FORMATRANGE, TRUE, LPARAM(&Range));
      // The loop ends on no progress (a page that fits nothing) or once the whole text is laid
      // out, so no empty page follows the last one.
      if (Next <= From || Next >= Length) break;
      From = Next;
      Target->NewPage();
    }
  }
  Cancel.Dismiss();
  Target->EndDoc();
}

// ---- the window ----------------------------------------------------------------------------------

void TCustomRichEdit::CreateParams(TCreateParams& Params) {
  TCustomEdit::CreateParams(Params);
  CreateSubClass(Params, RICHEDIT_CLASS10A);
  Params.Style |= ES_MULTILINE;
  if (FWordWrap)
    Params.Style &= ~ES_AUTOHSCROLL;
  else
    Params.Style |= ES_AUTOHSCROLL;
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) Params.Style |= WS_VSCROLL;
  // A horizontal scroll bar is added only without word wrap, where lines can be wider than the
  // window.
  if ((FScrollBars == ssHorizontal || FScrollBars == ssBoth) && !FWordWrap) Params.Style |= WS_HSCROLL;
  if (!FHideScrollBars) Params.Style |= ES_DISABLENOSCROLL;
  if (!FHideSelection) Params.Style |= ES_NOHIDESEL;
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomRichEdit::ApplyWindowSettings() {
  HWND Window = HandleIfAllocated();
  // Without this mask the window sends none of the notifications that Dispatch turns into events.
  SendMessageA(Window, EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_SELCHANGE | ENM_REQUESTRESIZE | ENM_PROTECTED);
  SendMessageA(Window, EM_SETBKGNDCOLOR, 0, LPARAM(ColorToRGB(Color())));
  SendMessageA(Window, EM_SETTEXTMODE, FPlainText ? TM_PLAINTEXT : TM_RICHTEXT, 0);
  FDefAttributes->Assign(Font());
  SendMessageA(Window, EM_EXLIMITTEXT, 0, std::max(FMaxLength, 0));
  SendMessageA(Window, EM_SETREADONLY, FReadOnly, 0);
  SendMessageA(Window, EM_SETTARGETDEVICE, 0, FWordWrap ? 0 : 1);
}

void TCustomRichEdit::CreateWnd() {
  TCustomEdit::CreateWnd();
  ApplyWindowSettings();
  // Kept content is moved out first, so the stream is freed once read back. It is rewound and read
  // in the format recorded in FKeptPlain when it was written.
  if (FKeptContent) {
    std::unique_ptr<TMemoryStream> Kept = std::move(FKeptContent);
    Kept->SetPosition(0);
    RichEditStreamIn(this, *Kept, FKeptPlain ? SF_TEXT : SF_RTF);
    SendMessageA(HandleIfAllocated(), EM_SETMODIFY, FALSE, 0);
  }
}

void TCustomRichEdit::DestroyWnd() {
  // The text lives in the window: a window made again gets it back.
  if (HandleAllocated() && !ComponentState().Contains(csDestroying)) {
    FKeptContent = std::make_unique<TMemoryStream>();
    FKeptPlain = FPlainText;
    RichEditStreamOut(this, *FKeptContent, FPlainText ? SF_TEXT : SF_RTF);
  }
  TCustomEdit::DestroyWnd();
}

bool TCustomRichEdit::Modified() const {
  HWND Window = HandleIfAllocated();
  return Window && SendMessageA(Window, EM_GETMODIFY, 0, 0) != 0;
}

void TCustomRichEdit::SelectionChange() {
  OnSelectionChange(this);
}

void TCustomRichEdit::KeyPress(char32_t& Key) {
  TCustomEdit::KeyPress(Key);
  if (Key == U'\r' && !FWantReturns) Key = 0;
}

bool TCustomRichEdit::ProtectChange(int StartPos, int EndPos) {
  // Allow starts false: with no handler, or one that leaves it unchanged, protected text does not
  // change.
  bool Allow = false;
  OnProtectChange(this, StartPos, EndPos, Allow);
  return Allow;
}

void TCustomRichEdit::RequestSize(const RECT& Rect) {
  OnResizeRequest(this, Rect);
}

void TCustomRichEdit::Dispatch(TMessage& Message) {
  // The window handles what the plain edit handles itself: messages skip the edit's handlers.
  switch (Message.Msg) {
    case CN_NOTIFY: {
      const auto* Header = reinterpret_cast<const NMHDR*>(Message.LParam);
      switch (Header ? Header->code : 0) {
        case EN_SELCHANGE:
          SelectionChange();
          return;
        case EN_PROTECTED: {
          const auto* Protected = reinterpret_cast<const ENPROTECTED*>(Header);
          Message.Result = ProtectChange(Protected->chrg.cpMin, Protected->chrg.cpMax) ? 0 : 1;
          return;
        }
        case EN_REQUESTRESIZE:
          RequestSize(reinterpret_cast<const REQRESIZE*>(Header)->rc);
          return;
        default:
          TWinControl::Dispatch(Message);
          return;
      }
    }
    case CN_COMMAND:
      if (HIWORD(Message.WParam) == EN_CHANGE) {
        Change();
        return;
      }
      TWinControl::Dispatch(Message);
      return;
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      // The window is made if it may be and the control is not being destroyed, and its own
      // procedure is then called directly, bypassing the edit's handling. Without a window the
      // control's default handling answers.
      if (!HandleAllocated() && CanHaveHandle() && !ComponentState().Contains(csDestroying)) HandleNeeded();
      if (HandleAllocated()) {
        Message.Result =
            CallWindowProcA(FDefWndProc, HandleIfAllocated(), Message.Msg, Message.WParam, Message.LParam);
        return;
      }
      TControl::DefaultHandler(Message);
      return;
    case CM_FONTCHANGED:
      TWinControl::Dispatch(Message);
      if (HandleAllocated()) FDefAttributes->Assign(Font());
      return;
    case CM_COLORCHANGED:
      TWinControl::Dispatch(Message);
      if (HandleAllocated())
        SendMessageA(HandleIfAllocated(), EM_SETBKGNDCOLOR, 0, LPARAM(ColorToRGB(Color())));
      return;
    case WM_GETDLGCODE:
      TWinControl::Dispatch(Message);
      Message.Result = FWantTabs ? (Message.Result | DLGC_WANTTAB) : (Message.Result & ~DLGC_WANTTAB);
      // Without WantReturns the window gives up the keys it would otherwise claim, so Enter
      // reaches the form.
      if (!FWantReturns) Message.Result &= ~DLGC_WANTALLKEYS;
      return;
    default:
      TWinControl::Dispatch(Message);
      return;
  }
}
