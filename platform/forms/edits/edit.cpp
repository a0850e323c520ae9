/*
 * Implements a single-line edit control that keeps its own text, selection and undo history in
 * FBuffer and answers the edit messages itself, rather than relying on the window's default edit
 * handling. Dispatch routes keys, characters, mouse, paint and EM_ messages to handlers. Each
 * handler changes FBuffer and then calls Edited, or UpdateCaret and Invalidate, so that FText, the
 * modified flag, scrolling, the caret and OnChange follow. Offsets measures the shown text once,
 * and the caret, hit testing, scrolling, EM_POSFROMCHAR and painting all derive their pixel
 * positions from it through the Bidi helpers. When the window holds lines, LineMessage,
 * LineKeyDown and PaintLines get the first chance.
 */
#include "platform/forms/edits/edit.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/forms/core/clipboard.h"
#include "platform/forms/edits/editmeasure.h"
#include "platform/gdi/bidi.h"
#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/unicode.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TCustomEdit)
KORCAM_REGISTER_CLASS(TEdit)

namespace {

// Any value other than the two case values, ecNormal included, maps to TEditCase::Normal.
TEditCase ToEditCase(TEditCharCase Value) {
  switch (Value) {
    case ecUpperCase:
      return TEditCase::Upper;
    case ecLowerCase:
      return TEditCase::Lower;
    default:
      return TEditCase::Normal;
  }
}

}  // namespace

// The measuring DC is a memory DC compatible with the screen, with Font selected into it for the
// object's lifetime.
TEditMeasureDC::TEditMeasureDC(HFONT Font) : DC(CreateCompatibleDC(nullptr)) {
  Old = SelectObject(DC, Font);
}

TEditMeasureDC::~TEditMeasureDC() {
  // The old object is put back before DeleteDC, so the caller's font is no longer selected into
  // the DC when it is destroyed.
  SelectObject(DC, Old);
  DeleteDC(DC);
}

// Sets the edit's default size and colours and creates the canvas used by PaintEdit. AdjustHeight
// then fits the height to the font, unless the owner is still loading.
TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = {csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight};
  FWidth = 121;
  FHeight = 25;
  FTabStop = true;
  FAutoSize = true;
  FParentColor = false;
  FColor = clWindow;
  FBrush->SetColor(clWindow);
  FCanvas = std::make_unique<TControlCanvas>();
  FCanvas->SetControl(this);
  AdjustHeight();
}

TCustomEdit::~TCustomEdit() = default;

// ---- properties ------------------------------------------------------------------------------

void TCustomEdit::SetAutoSelect(bool Value) {
  // Only DoEnter reads this flag, so nothing needs redrawing here.
  FAutoSelect = Value;
}

void TCustomEdit::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  // The auto height depends on the border width. The border style bits are only applied by
  // CreateParams, so the window must also be recreated.
  AdjustHeight();
  RecreateWnd();
}

void TCustomEdit::SetCharCase(TEditCharCase Value) {
  if (FCharCase == Value) return;
  FCharCase = Value;
  // The text there is converted too, as a window made with the case style shows it; that is
  // not an edit, so OnChange stays quiet.
  if (FBuffer.SetCharCase(ToEditCase(Value)).Changed) SyncText();
  // Redraws even when the text did not change, because the case rule applies to later typing as
  // well.
  Invalidate();
}

void TCustomEdit::SetHideSelection(bool Value) {
  if (FHideSelection == Value) return;
  FHideSelection = Value;
  Invalidate();
}

void TCustomEdit::SetMaxLength(int32_t Value) {
  if (FMaxLength == Value) return;
  FMaxLength = Value;
  // A negative length is sent as 0. EM_GETLIMITTEXT reports a buffer limit of 0 as 0x7FFFFFFE,
  // that is, no limit.
  Perform(EM_LIMITTEXT, WPARAM(std::max(Value, 0)), 0);
}

void TCustomEdit::SetPasswordChar(char32_t Value) {
  if (FPasswordChar == Value) return;
  FPasswordChar = Value;
  // EM_SETPASSWORDCHAR stores the character again and re-measures, because the shown widths change
  // with it.
  Perform(EM_SETPASSWORDCHAR, WPARAM(Value), 0);
}

void TCustomEdit::SetReadOnly(bool Value) {
  if (FReadOnly == Value) return;
  FReadOnly = Value;
  // RefuseIfReadOnly checks FWindowReadOnly, which only EM_SETREADONLY sets. Going through the
  // message keeps the property and external senders on one path.
  Perform(EM_SETREADONLY, WPARAM(Value), 0);
}

void TCustomEdit::SetModified(bool Value) {
  // Only the message sets FModified, so the property and EM_SETMODIFY agree.
  Perform(EM_SETMODIFY, WPARAM(Value), 0);
}

int32_t TCustomEdit::SelStart() const {
  DWORD Start = 0, End = 0;
  // Perform is not const, so the const_cast is needed. EM_GETSEL fills both DWORDs from FBuffer's
  // selection.
  const_cast<TCustomEdit*>(this)->Perform(EM_GETSEL, WPARAM(&Start), LPARAM(&End));
  return int32_t(Start);
}

void TCustomEdit::SetSelStart(int32_t Value) {
  // Start equal to End collapses the selection to a caret at Value. A negative Value reaches
  // EM_SETSEL's Start < 0 case, which keeps the caret where it is.
  Perform(EM_SETSEL, WPARAM(Value), LPARAM(Value));
}

int32_t TCustomEdit::SelLength() const {
  DWORD Start = 0, End = 0;
  const_cast<TCustomEdit*>(this)->Perform(EM_GETSEL, WPARAM(&Start), LPARAM(&End));
  // Negative lengths cannot occur here, because EM_GETSEL reports the lower end as Start.
  return int32_t(End - Start);
}

void TCustomEdit::SetSelLength(int32_t Value) {
  const int32_t Start = SelStart();
  // "Select to the end" is often asked for as the largest length: the end stops at the largest
  // position instead of wrapping round to a negative one.
  const int64_t End = std::min<int64_t>(int64_t(Start) + Value, INT32_MAX);
  Perform(EM_SETSEL, WPARAM(Start), LPARAM(End));
}

std::string TCustomEdit::SelText() const {
  return FBuffer.SelText();
}

void TCustomEdit::SetSelText(const std::string& Value) {
  // EM_REPLACESEL with WParam 0 clears the undo history after inserting, so a selection replaced
  // by the program cannot be undone. A read-only edit beeps and keeps its text.
  const TSetTextValue Whole(Value);
  Perform(EM_REPLACESEL, 0, Whole.LParam());
}

bool TCustomEdit::CanUndo() const {
  return FBuffer.CanUndo();
}

void TCustomEdit::Clear() {
  SetText("");
}
void TCustomEdit::ClearSelection() {
  Perform(WM_CLEAR, 0, 0);
}
void TCustomEdit::CopyToClipboard() {
  Perform(WM_COPY, 0, 0);
}
void TCustomEdit::CutToClipboard() {
  Perform(WM_CUT, 0, 0);
}
void TCustomEdit::PasteFromClipboard() {
  Perform(WM_PASTE, 0, 0);
}
void TCustomEdit::Undo() {
  Perform(WM_UNDO, 0, 0);
}
void TCustomEdit::ClearUndo() {
  Perform(EM_EMPTYUNDOBUFFER, 0, 0);
}
void TCustomEdit::SelectAll() {
  // An End of -1 means the end of the text, as in EM_SETSEL's End < 0 case.
  Perform(EM_SETSEL, 0, LPARAM(-1));
}

// ---- the window ------------------------------------------------------------------------------

void TCustomEdit::CreateParams(TCreateParams& Params) {
  // ES_READONLY follows FWindowReadOnly rather than FReadOnly. bsNone adds no border bit at all.
  TWinControl::CreateParams(Params);
  Params.Style |= ES_AUTOHSCROLL | ES_LEFT;
  if (!FHideSelection) Params.Style |= ES_NOHIDESEL;
  if (FCharCase == ecUpperCase) Params.Style |= ES_UPPERCASE;
  if (FCharCase == ecLowerCase) Params.Style |= ES_LOWERCASE;
  if (FWindowReadOnly) Params.Style |= ES_READONLY;
  if (FPasswordChar) Params.Style |= ES_PASSWORD;
  if (FBorderStyle == bsSingle) {
    if (FCtl3D)
      Params.ExStyle |= WS_EX_CLIENTEDGE;
    else
      Params.Style |= WS_BORDER;
  }
  Params.WindowClass.hCursor = LoadCursorA(nullptr, IDC_IBEAM);
}

void TCustomEdit::CreateWnd() {
  // ReadLineStyles must run after the window exists and before AdjustHeight and UpdateScrollBars,
  // which depend on the multi-line styles it reads.
  TWinControl::CreateWnd();
  ReadLineStyles();
  AdjustHeight();
  UpdateScrollBars();
}

int TCustomEdit::TextHeight() {
  // Measured afresh on each call, in a new memory DC, so a font change takes effect without any
  // cache to reset.
  TEditMeasureDC Measure(Font()->Handle());
  TEXTMETRICA Metrics{};
  GetTextMetricsA(Measure.DC, &Metrics);
  return Metrics.tmHeight;
}

void TCustomEdit::AdjustHeight() {
  // Skipped while loading, so the height settles only once all properties are streamed in.
  if (!FAutoSize || ComponentState().Contains(csLoading)) return;
  // The text's height plus room for the border and a pixel above and below.
  const int Border = FBorderStyle == bsSingle ? (FCtl3D ? 8 : 6) : 2;
  const int NewHeight = TextHeight() + Border * GetSystemMetrics(SM_CYBORDER);
  if (NewHeight != FHeight) SetBounds(FLeft, FTop, FWidth, NewHeight);
}

RECT TCustomEdit::EditRect() const {
  // A rectangle set by EM_SETRECT wins over the margins until EM_SETRECT with a null LParam clears
  // it.
  if (FHasFormatRect) return FFormatRect;
  RECT Client = ClientRect();
  return RECT{Client.left + FLeftMargin, Client.top + 1, Client.right - FRightMargin, Client.bottom};
}

std::u32string TCustomEdit::ShownChars() const {
  // With a password character, one copy of it is shown per code point, so measuring and painting
  // never see the real text.
  if (FPasswordChar) return std::u32string(FBuffer.Length(), FPasswordChar);
  return FBuffer.Chars();
}

std::vector<int> TCustomEdit::Offsets() {
  const std::u32string Shown = ShownChars();
  // Entry i is the width of the first i shown characters, so the vector always has Length + 1
  // entries and entry 0 is 0. For example, "ab" with widths 7 and 8 gives {0, 7, 15}.
  std::vector<int> Result(Shown.size() + 1, 0);
  if (Shown.empty()) return Result;
  // One measure of the whole text gives every character's end: measuring each prefix apart made
  // a long pasted text take minutes.
  const std::string Text = Utf32ToUtf8(Shown);
  std::vector<int> Ends(Text.size(), 0);
  TEditMeasureDC Measure(Font()->Handle());
  SIZE Size{};
  // GetTextExtentExPointA fills Ends with the running extent at each character of the string in
  // one call, and Size receives the whole extent.
  GetTextExtentExPointA(Measure.DC, Text.c_str(), int(Text.size()), 0, nullptr, Ends.data(), &Size);
  std::copy_n(Ends.begin(), Shown.size(), Result.begin() + 1);
  return Result;
}

namespace {

// Each advance is the gap between neighbouring offsets, so {0, 7, 15} gives {7, 8}. Offsets always
// has at least one entry, so the size minus one cannot wrap.
std::vector<int> AdvancesOf(const std::vector<int>& Offsets) {
  std::vector<int> Advances(Offsets.size() - 1);
  for (size_t Index = 0; Index < Advances.size(); ++Index)
    Advances[Index] = Offsets[Index + 1] - Offsets[Index];
  return Advances;
}

}  // namespace

// The caret's x in the text as it is shown: right-to-left letters are shown in reading order, and
// the caret stands beside the letter before it on the side that letter reads towards.
int TCustomEdit::ShownCaretX() {
  const std::vector<int> X = Offsets();
  // The caret index is clamped to the text's length, the last valid boundary.
  return BidiCaretX(ShownChars(), AdvancesOf(X), std::min(FBuffer.Caret(), X.size() - 1), 0);
}

bool TCustomEdit::AlignsRight() const {
  // Without a window there is no style to read, so the text is laid out from the left.
  if (!FHandle) return false;
  // Read from the window each time: an owner may switch the style without making a new window.
  return (DWORD(GetWindowLongA(FHandle, GWL_EXSTYLE)) & WS_EX_RIGHT) ||
         (DWORD(GetWindowLongA(FHandle, GWL_STYLE)) & ES_RIGHT);
}

int TCustomEdit::TextLeft(const std::vector<int>& X) const {
  const RECT R = EditRect();
  // The scroll offset is applied before any right-alignment shift.
  int Left = R.left - FScrollX;
  // A right-aligned text shorter than the rectangle ends where a caret after it is still shown
  // (one pixel in from the right edge); a longer one scrolls as a left-aligned text does.
  if (AlignsRight() && !FMultiLine) Left += std::max(0, int(R.right - R.left) - 1 - X.back());
  return Left;
}

int TCustomEdit::CaretX() {
  // Client x is the text's drawn start plus the caret's distance into the shown text.
  return TextLeft(Offsets()) + ShownCaretX();
}

size_t TCustomEdit::CharFromX(int X) {
  const std::vector<int> Offset = Offsets();
  // The boundary nearest the point where the text is shown: the middle of a character decides.
  return BidiPositionAtX(ShownChars(), AdvancesOf(Offset), X - TextLeft(Offset), 0);
}

void TCustomEdit::ScrollCaretIntoView() {
  const std::vector<int> X = Offsets();
  const RECT R = EditRect();
  const int Width = std::max<int>(1, R.right - R.left);
  const int Caret = ShownCaretX();
  if (Caret - FScrollX < 0) FScrollX = Caret;
  // For example, with a 100-pixel rectangle, a 300-pixel text and the caret at 250 with FScrollX
  // 0, FScrollX becomes 151, so the caret is drawn at x 99.
  if (Caret - FScrollX > Width - 1) FScrollX = Caret - Width + 1;
  // No empty room after the text while there is text scrolled away to the left.
  if (FScrollX > 0 && X.back() - FScrollX < Width - 1) FScrollX = std::max(0, X.back() - Width + 1);
}

void TCustomEdit::UpdateCaret() {
  // The multi-line path scrolls by lines and places the caret at its display line's point. The
  // single-line path scrolls horizontally only.
  if (FMultiLine) {
    ScrollLinesToCaret();
    UpdateScrollBars();
    if (FHasCaret && FHandle) {
      const POINT At = PosFromChar(FBuffer.Caret());
      SetCaretPos(At.x, At.y);
    }
    return;
  }
  ScrollCaretIntoView();
  // The caret exists only while focused (WMSetFocus), but the scroll position is kept up to date
  // without focus too.
  if (FHasCaret && FHandle) SetCaretPos(CaretX(), EditRect().top);
}

// ---- changes ---------------------------------------------------------------------------------

void TCustomEdit::SyncText() {
  // FText must follow every buffer change so that the Text property and WM_SETTEXT's window copy
  // read the buffer's current text.
  FText = FBuffer.Text();
}

void TCustomEdit::Change() {
  // The parent is told before OnChange runs.
  TControl::Changed();
  if (OnChange) OnChange(this);
}

void TCustomEdit::Edited(const TEditBuffer::TResult& Result) {
  if (Result.Refused) MessageBeep(0);
  // Any edit drops the remembered column, so Up and Down next take the caret's new x.
  FDesiredX = -1;
  if (Result.Changed) {
    // Syncing comes before Change so that OnChange handlers read the new Text. A refused edit only
    // beeps and redraws, without marking the text modified or firing OnChange.
    SyncText();
    FModified = true;
    UpdateCaret();
    Invalidate();
    Change();
  } else {
    UpdateCaret();
    Invalidate();
  }
}

bool TCustomEdit::RefuseIfReadOnly() {
  // Returns true when the caller must stop; callers check this before changing the buffer.
  if (!FWindowReadOnly) return false;
  MessageBeep(0);
  return true;
}

void TCustomEdit::DoEnter() {
  // A box of lines keeps its caret: selecting all of it on entry would let the next key replace
  // the whole text.
  if (FAutoSelect && !FMultiLine && !FControlState.Contains(csLButtonDown)) SelectAll();
  TWinControl::DoEnter();
}

// ---- messages --------------------------------------------------------------------------------

void TCustomEdit::Dispatch(TMessage& Message) {
  // Cases that break out of the switch, such as scrolling in a single-line edit, reach
  // TWinControl::Dispatch at the end.
  switch (Message.Msg) {
    case WM_PAINT:
      WMPaint(Message);
      return;
    case WM_ERASEBKGND:
      Message.Result = 1;
      return;  // the paint fills the background itself
    case WM_CHAR:
      WMChar(Message);
      return;
    case WM_KEYDOWN:
      WMKeyDown(Message);
      return;
    case WM_SETFOCUS:
      WMSetFocus(Message);
      return;
    case WM_KILLFOCUS:
      WMKillFocus(Message);
      return;
    case WM_LBUTTONDOWN:
      WMLButtonDown(Message);
      return;
    case WM_LBUTTONDBLCLK:
      WMLButtonDblClk(Message);
      return;
    case WM_MOUSEMOVE:
      WMMouseMove(Message);
      return;
    case WM_LBUTTONUP:
      WMLButtonUp(Message);
      return;
    case WM_SETTEXT:
      WMSetText(Message);
      return;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      WMGetText(Message);
      return;
    case WM_GETDLGCODE:
      Message.Result = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      return;
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO:
      EditMessage(Message);
      return;
    case CM_FONTCHANGED:
      TWinControl::Dispatch(Message);
      // Widths and wrapping depend on the font, so the layout is rebuilt and the height and caret
      // are recomputed.
      FLayoutValid = false;
      AdjustHeight();
      UpdateCaret();
      return;
    case CM_CTL3DCHANGED:
      TWinControl::Dispatch(Message);
      AdjustHeight();
      // The 3D setting chooses between WS_EX_CLIENTEDGE and WS_BORDER in CreateParams, which only
      // takes effect in a new window.
      RecreateWnd();
      return;
    case WM_VSCROLL:
    case WM_HSCROLL:
      if (!FMultiLine) break;
      LineScroll(Message.Msg == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(Message.WParam));
      Message.Result = 0;
      return;
    case WM_MOUSEWHEEL:
      if (!FMultiLine) break;
      WMMouseWheelLines(Message);
      return;
    case WM_SIZE:
      TWinControl::Dispatch(Message);
      // A resize can change where the lines wrap, so the caret and scroll bars are recomputed.
      if (FMultiLine) UpdateCaret();
      return;
    default:
      // Every message in this range goes to EditMessage. Any it does not know are dropped there
      // and never reach the base class.
      if (Message.Msg >= EM_GETSEL && Message.Msg <= EM_CHARFROMPOS) {
        EditMessage(Message);
        return;
      }
      TWinControl::Dispatch(Message);
      return;
  }
  TWinControl::Dispatch(Message);
}

void TCustomEdit::WMSetText(TMessage& Message) {
  FBuffer.SetText(SetTextMessageValue(Message));
  SyncText();
  // A text set by the program is not an edit by the user.
  FModified = false;
  // A new text starts scrolled to its beginning, with no remembered column.
  FScrollX = 0;
  FTopLine = 0;
  FDesiredX = -1;
  // The window shows the text as the edit keeps it (case rule applied).
  if (FHandle) CallWindowProcA(FDefWndProc, FHandle, WM_SETTEXT, 0, LPARAM(FText.c_str()));
  Message.Result = TRUE;
  UpdateCaret();
  Invalidate();
  // Setting the caption while the window is being created is not a change, so OnChange stays quiet
  // then.
  if (!FControlState.Contains(csCreating)) Change();
}

void TCustomEdit::WMGetText(TMessage& Message) {
  // The text is the buffer's; the window's copy is only what the window system shows.
  TControl::DefaultHandler(Message);
}

void TCustomEdit::EditMessage(TMessage& Message) {
  // In a box of lines, LineMessage answers the line-counting messages first, so the single-line
  // answers below are reached only when it declines.
  if (FMultiLine && LineMessage(Message)) return;
  switch (Message.Msg) {
    case EM_GETSEL: {
      const DWORD Start = DWORD(FBuffer.SelStart()), End = DWORD(FBuffer.SelEnd());
      if (Message.WParam) *reinterpret_cast<DWORD*>(Message.WParam) = Start;
      if (Message.LParam) *reinterpret_cast<DWORD*>(Message.LParam) = End;
      // The result packs both ends into 16-bit words, clamped at 0xFFFF; a start of 70000 gives
      // 65535. The full values go only through the pointers.
      Message.Result = MAKELRESULT(WORD(std::min<DWORD>(Start, 0xFFFF)), WORD(std::min<DWORD>(End, 0xFFFF)));
      return;
    }
    case EM_SETSEL: {
      const long Start = long(intptr_t(Message.WParam)), End = long(Message.LParam);
      // (-1, x) drops the selection and leaves the caret, while (0, -1) selects the whole text.
      if (Start < 0) {
        FBuffer.MoveCaret(FBuffer.Caret(), false);  // no selection, the caret stays
      } else {
        const size_t Last = End < 0 ? FBuffer.Length() : size_t(End);
        FBuffer.SetSelection(size_t(Start), Last);
      }
      UpdateCaret();
      Invalidate();
      return;
    }
    case EM_GETMODIFY:
      Message.Result = FModified;
      return;
    case EM_SETMODIFY:
      FModified = Message.WParam != 0;
      return;
    case EM_SETREADONLY:
      // The style bit is flipped in place, with no new window. CreateParams reads the same flag if
      // the window is recreated.
      FWindowReadOnly = Message.WParam != 0;
      if (FHandle) {
        LONG Style = GetWindowLongA(FHandle, GWL_STYLE);
        SetWindowLongA(FHandle, GWL_STYLE,
                       FWindowReadOnly ? (Style | LONG(ES_READONLY)) : (Style & ~LONG(ES_READONLY)));
      }
      Message.Result = TRUE;
      return;
    case EM_LIMITTEXT:
      FBuffer.SetMaxLength(size_t(Message.WParam));
      return;
    case EM_GETLIMITTEXT:
      Message.Result = FBuffer.MaxLength() ? LRESULT(FBuffer.MaxLength()) : 0x7FFFFFFE;
      return;
    case EM_REPLACESEL: {
      if (RefuseIfReadOnly()) return;
      // The insert replaces any selection, and the buffer enforces the length limit, which may
      // refuse it with a beep.
      Edited(FBuffer.Insert(MessageTextValue(reinterpret_cast<const char*>(Message.LParam))));
      if (!Message.WParam) FBuffer.ClearUndo();
      return;
    }
    case EM_CANUNDO:
      Message.Result = FBuffer.CanUndo();
      return;
    case EM_UNDO:
    case WM_UNDO:
      if (RefuseIfReadOnly()) return;
      // The result tells whether there was anything to undo, read before the undo runs.
      Message.Result = FBuffer.CanUndo();
      Edited(FBuffer.Undo());
      return;
    case EM_EMPTYUNDOBUFFER:
      FBuffer.ClearUndo();
      return;
    case EM_SETPASSWORDCHAR:
      // A zero shows the real text again. Widths change either way, so the caret is recomputed.
      FPasswordChar = char32_t(Message.WParam);
      UpdateCaret();
      Invalidate();
      return;
    case EM_GETPASSWORDCHAR:
      Message.Result = LRESULT(FPasswordChar);
      return;
    case EM_GETRECT:
      if (Message.LParam) *reinterpret_cast<RECT*>(Message.LParam) = EditRect();
      return;
    case EM_SETRECT:
    case EM_SETRECTNP:
      // A null rectangle returns to the client rectangle minus the margins. EM_SETRECTNP skips the
      // redraw.
      if (Message.LParam) {
        FFormatRect = *reinterpret_cast<const RECT*>(Message.LParam);
        FHasFormatRect = true;
      } else {
        FHasFormatRect = false;
      }
      UpdateCaret();
      if (Message.Msg == EM_SETRECT) Invalidate();
      return;
    case EM_SETMARGINS:
      // EC_USEFONTINFO has both bits set, so it sets both margins to 1. Otherwise the low word
      // gives the left margin and the high word the right, so EC_LEFTMARGIN with 0x00050003 sets
      // left to 3.
      if (Message.WParam & EC_LEFTMARGIN)
        FLeftMargin = Message.WParam == EC_USEFONTINFO ? 1 : LOWORD(Message.LParam);
      if (Message.WParam & EC_RIGHTMARGIN)
        FRightMargin = Message.WParam == EC_USEFONTINFO ? 1 : HIWORD(Message.LParam);
      UpdateCaret();
      Invalidate();
      return;
    case EM_GETMARGINS:
      Message.Result = MAKELRESULT(WORD(FLeftMargin), WORD(FRightMargin));
      return;
    case EM_SCROLLCARET:
      UpdateCaret();
      Invalidate();
      Message.Result = TRUE;
      return;
    case EM_GETLINECOUNT:
      Message.Result = 1;
      return;
    case EM_GETFIRSTVISIBLELINE:
    case EM_LINEFROMCHAR:
      Message.Result = 0;
      return;
    case EM_LINEINDEX:
      Message.Result = (intptr_t(Message.WParam) <= 0) ? 0 : -1;
      return;
    case EM_LINELENGTH:
      // The length is the whole text's, whatever line is asked for.
      Message.Result = LRESULT(FBuffer.Length());
      return;
    case EM_GETLINE: {
      // wParam: the line; lParam: a buffer whose first WORD is its size.
      char* Buffer = reinterpret_cast<char*>(Message.LParam);
      if (!Buffer || Message.WParam != 0) return;
      WORD Size = 0;
      std::memcpy(&Size, Buffer, sizeof(Size));
      const std::string Text = FBuffer.Text();
      const size_t Count = std::min<size_t>(Size, Text.size());
      // The copy overwrites the size word with text and writes no terminating zero. A size of 4
      // with "hello" copies "hell" and returns 4.
      std::memcpy(Buffer, Text.data(), Count);
      Message.Result = LRESULT(Count);
      return;
    }
    case EM_POSFROMCHAR: {
      const std::vector<int> X = Offsets();
      // Positions past the end are clamped to the end. Both coordinates are packed as signed
      // 16-bit values.
      const size_t Index = std::min<size_t>(Message.WParam, X.size() - 1);
      const RECT R = EditRect();
      Message.Result = MAKELRESULT(WORD(int16_t(TextLeft(X) + X[Index])), WORD(int16_t(R.top)));
      return;
    }
    case EM_CHARFROMPOS:
      // Only the x of the point counts, since there is one line.
      Message.Result = LRESULT(CharFromX(GET_X_LPARAM(Message.LParam)));
      return;
    case WM_COPY:
      // What is hidden behind the password character does not leave the control.
      if (FPasswordChar || FBuffer.SelLength() == 0) return;
      Clipboard()->SetAsText(FBuffer.SelText());
      return;
    case WM_CUT:
      if (FPasswordChar || FBuffer.SelLength() == 0) return;
      // The read-only check comes after the selection check, so an empty cut does not beep.
      if (RefuseIfReadOnly()) return;
      Clipboard()->SetAsText(FBuffer.SelText());
      Edited(FBuffer.ClearSelection());
      return;
    case WM_PASTE:
      // Without text on the clipboard, paste does nothing and does not beep.
      if (!Clipboard()->HasFormat(CF_TEXT)) return;
      if (RefuseIfReadOnly()) return;
      Edited(FBuffer.Insert(Clipboard()->AsText()));
      return;
    case WM_CLEAR:
      if (FBuffer.SelLength() == 0) return;
      if (RefuseIfReadOnly()) return;
      Edited(FBuffer.ClearSelection());
      return;
    default:
      return;
  }
}

void TCustomEdit::WMChar(TMessage& Message) {
  // OnKeyPress may consume the character before any editing.
  if (DoKeyPress(Message)) return;
  const char32_t Key = char32_t(Message.WParam);
  switch (Key) {
    // Ctrl with a letter arrives as its control code, 1 to 26.
    case 1:  // Ctrl+A, as in the desktop's other text fields
      SelectAll();
      return;
    case 3:
      CopyToClipboard();
      return;  // Ctrl+C
    case 22:
      PasteFromClipboard();
      return;  // Ctrl+V
    case 24:
      CutToClipboard();
      return;  // Ctrl+X
    case 26:
      Undo();
      return;  // Ctrl+Z
    case 8:    // Backspace
      if (RefuseIfReadOnly()) return;
      Edited(FBuffer.DeleteBackward());
      return;
    default:
      break;
  }
  // Lines take line breaks (Enter and Ctrl+Enter) and tabs.
  if (FMultiLine && (Key == 13 || Key == 10 || Key == 9)) {
    if (RefuseIfReadOnly()) return;
    Edited(FBuffer.Insert(Key == 9 ? std::u32string(U"\t") : std::u32string(U"\r\n")));
    return;
  }
  // Other control characters (Enter, Escape, Tab and the like) type nothing.
  if (Key < 32 || Key == 127) return;
  if (RefuseIfReadOnly()) return;
  Edited(FBuffer.Insert(std::u32string(1, Key)));
}

void TCustomEdit::WMKeyDown(TMessage& Message) {
  if (DoKeyDown(Message)) return;
  const bool Shift = GetKeyState(VK_SHIFT) < 0;
  const bool Control = GetKeyState(VK_CONTROL) < 0;
  const size_t Caret = FBuffer.Caret();
  // Caret is read before the line keys run. A key they handle skips the single-line moves and the
  // FDesiredX reset.
  if (FMultiLine && LineKeyDown(Message.WParam, Shift, Control)) {
    UpdateCaret();
    Invalidate();
    return;
  }
  FDesiredX = -1;
  switch (Message.WParam) {
    case VK_LEFT:
      // Without Shift, an existing selection collapses to its near end instead of moving one step.
      if (Control)
        FBuffer.MoveCaret(FBuffer.WordLeft(Caret), Shift);
      else if (!Shift && FBuffer.SelLength() > 0)
        FBuffer.MoveCaret(FBuffer.SelStart(), false);
      else
        FBuffer.MoveCaret(FBuffer.StepLeft(Caret), Shift);
      break;
    case VK_RIGHT:
      if (Control)
        FBuffer.MoveCaret(FBuffer.WordRight(Caret), Shift);
      else if (!Shift && FBuffer.SelLength() > 0)
        FBuffer.MoveCaret(FBuffer.SelEnd(), false);
      else
        FBuffer.MoveCaret(FBuffer.StepRight(Caret), Shift);
      break;
    case VK_HOME:
      FBuffer.MoveCaret(0, Shift);
      break;
    case VK_END:
      FBuffer.MoveCaret(FBuffer.Length(), Shift);
      break;
    case VK_DELETE:
      // Shift+Delete is routed through WM_CUT, which has its own password and read-only rules.
      if (Shift) {
        CutToClipboard();
        return;
      }
      if (RefuseIfReadOnly()) return;
      Edited(FBuffer.DeleteForward());
      return;
    case VK_INSERT:
      // With both modifiers held, the selection is copied and then pasted over itself.
      if (Control) CopyToClipboard();
      if (Shift) PasteFromClipboard();
      return;
    default:
      // Keys not handled here leave the caret and redraw alone.
      DefaultHandler(Message);
      return;
  }
  UpdateCaret();
  Invalidate();
}

void TCustomEdit::WMSetFocus(TMessage& Message) {
  TWinControl::Dispatch(Message);
  if (!FHandle) return;
  // The caret is one pixel wide and the font's height tall, and it is placed before ShowCaret so
  // it appears in position.
  CreateCaret(FHandle, nullptr, 1, TextHeight());
  FHasCaret = true;
  UpdateCaret();
  ShowCaret(FHandle);
  // The selection's visibility depends on focus when HideSelection is set, so the control is
  // redrawn.
  Invalidate();
}

void TCustomEdit::WMKillFocus(TMessage& Message) {
  TWinControl::Dispatch(Message);
  if (FHasCaret) {
    DestroyCaret();
    FHasCaret = false;
  }
  // Losing focus ends any mouse drag-selection.
  FSelecting = false;
  Invalidate();
}

void TCustomEdit::WMLButtonDown(TMessage& Message) {
  // The control's own handling (events) first, then the press places the caret.
  TWinControl::Dispatch(Message);
  if (!FHandle) return;
  // A press gives focus first, when the control accepts it, so the caret can be shown.
  if (GetFocus() != FHandle && CanFocus()) SetFocus();
  const bool Shift = GetKeyState(VK_SHIFT) < 0;
  FBuffer.MoveCaret(HitChar(Message), Shift);
  FDesiredX = -1;
  FSelecting = true;
  // Capture keeps mouse moves coming when the drag leaves the window, so the selection keeps
  // extending.
  SetCapture(FHandle);
  UpdateCaret();
  Invalidate();
}

void TCustomEdit::WMLButtonDblClk(TMessage& Message) {
  TWinControl::Dispatch(Message);
  FBuffer.SelectWordAt(HitChar(Message));
  // Clearing FSelecting stops the following moves from changing the word selection.
  FSelecting = false;
  UpdateCaret();
  Invalidate();
}

void TCustomEdit::WMMouseMove(TMessage& Message) {
  TWinControl::Dispatch(Message);
  if (!FSelecting) return;
  FBuffer.MoveCaret(HitChar(Message), true);
  UpdateCaret();
  Invalidate();
}

void TCustomEdit::WMLButtonUp(TMessage& Message) {
  if (FSelecting) {
    FSelecting = false;
    if (FHandle && GetCapture() == FHandle) ReleaseCapture();
  }
  TWinControl::Dispatch(Message);
}

// ---- painting --------------------------------------------------------------------------------

void TCustomEdit::WMPaint(TMessage& Message) {
  PAINTSTRUCT Paint{};
  // A DC passed in the message is painted over the whole client area, and EndPaint runs only when
  // BeginPaint supplied the DC.
  HDC DC = Message.DC();
  if (!DC) DC = BeginPaint(FHandle, &Paint);
  if (!DC) return;
  const TScopeExit AtExit([&] {
    if (!Message.DC()) EndPaint(FHandle, &Paint);
  });
  RECT Client = ClientRect();
  PaintEdit(DC, Message.DC() ? Client : Paint.rcPaint);
}

void TCustomEdit::PaintEdit(HDC DC, const RECT&) {
  // The scope exit releases the canvas's handle and lock even on the multi-line early return. The
  // update rectangle is not used, because the whole client is repainted.
  FCanvas->Lock();
  const TScopeExit AtExit([&] {
    FCanvas->SetHandle(nullptr);
    FCanvas->Unlock();
  });
  FCanvas->SetHandle(DC);
  TCanvas* C = FCanvas.get();
  C->SetFont(Font());
  const RECT Client = ClientRect();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(FColor);
  // This fill is the background that WM_ERASEBKGND skips.
  C->FillRect(Client);
  const RECT R = EditRect();
  // Clipping to the formatting rectangle keeps scrolled text out of the margins.
  IntersectClipRect(DC, R.left, R.top, R.right, R.bottom);
  if (FMultiLine) {
    PaintLines(C, R);
    return;
  }
  const std::u32string Shown = ShownChars();
  const std::vector<int> X = Offsets();
  const int Left = TextLeft(X);
  C->Brush()->SetStyle(bsClear);
  // A disabled edit draws its text grey.
  C->Font()->SetColor(FEnabled ? Font()->Color() : clGrayText);
  const std::string All = Utf32ToUtf8(Shown);
  C->TextOut(Left, R.top, All);
  // The selection shows while focused, or always when HideSelection is off.
  const bool ShowSelection = FBuffer.SelLength() > 0 && (Focused() || !FHideSelection);
  if (ShowSelection) {
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(clHighlight);
    C->Font()->SetColor(clHighlightText);
    // The bands lie under the selected letters where the line shows them (right-to-left letters
    // are shown in reading order, so a selection may take more than one band); in each, the
    // whole line is drawn clipped to it, as a part of the line drawn alone would not keep that
    // order.
    for (const auto& [From, To] :
         BidiSelectionSpans(Shown, AdvancesOf(X), FBuffer.SelStart(), FBuffer.SelEnd(), 0))
      C->TextRect(RECT{Left + X[0] + From, R.top, Left + X[0] + To, R.top + TextHeight()}, Left, R.top, All);
  }
}
