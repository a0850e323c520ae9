/*
 * Implements the multi-line edit on top of TCustomEdit. The constructor sets a fixed default size
 * and creates the Lines list, which is bound to this memo. The ScrollBars and WordWrap setters
 * recreate the window so that CreateParams can apply their styles. KeyPress and the WM_GETDLGCODE
 * answer together decide whether Enter and Tab stay in the memo or go to the form.
 */
#include "platform/forms/edits/memo.h"

#include <algorithm>

#include "platform/forms/edits/memostrings.h"
#include "platform/rtl/unicode.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TCustomMemo)
KORCAM_REGISTER_CLASS(TMemo)

TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomEdit(AOwner) {
  // Its height is the user's, not the font's.
  FControlStyle = {csClickEvents, csSetCaption, csDoubleClicks};
  FAutoSize = false;
  FWidth = 185;
  FHeight = 89;
  // TMemoStrings reads and writes through this memo's Text, so Lines holds no copy of the text.
  FLines = std::make_unique<TMemoStrings>(this);
}

TCustomMemo::~TCustomMemo() = default;

TStrings* TCustomMemo::Lines() const {
  return FLines.get();
}

void TCustomMemo::SetLines(TStrings* Value) {
  // Assign writes the entries into the memo's text. A null value or the memo's own Lines leaves
  // the text as it is.
  if (Value && Value != FLines.get()) FLines->Assign(*Value);
}

void TCustomMemo::SetScrollBars(TScrollStyle Value) {
  if (FScrollBars == Value) return;
  FScrollBars = Value;
  // The style bits are fixed when the window is made, so the new value reaches CreateParams only
  // by recreating the window.
  RecreateWnd();
}

void TCustomMemo::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  RecreateWnd();
}

POINT TCustomMemo::CaretPos() const {
  // Counted in the text's own lines (as Lines has them), not in wrapped display lines.
  const std::u32string Chars = Utf8ToUtf32(Text());
  // SelStart is used as an index into code points and clamped to 0..length, so an out-of-range
  // start still gives a position inside the text.
  const size_t Caret = std::min<size_t>(size_t(std::max(0, SelStart())), Chars.size());
  POINT Result{0, 0};
  for (size_t Index = 0; Index < Caret; ++Index) {
    const char32_t C = Chars[Index];
    // A lone CR or LF ends a line; in a CR LF pair only the LF advances and the CR is skipped.
    // Example: "ab\r\ncd" with the caret at 5 gives y=1, x=1.
    if (C == U'\n' || (C == U'\r' && !(Index + 1 < Chars.size() && Chars[Index + 1] == U'\n'))) {
      ++Result.y;
      Result.x = 0;
    } else if (C != U'\r') {
      ++Result.x;
    }
  }
  return Result;
}

void TCustomMemo::CreateParams(TCreateParams& Params) {
  TCustomEdit::CreateParams(Params);
  Params.Style |= ES_MULTILINE;
  // Word wrap drops horizontal auto-scroll so the lines wrap at the width, and adds vertical
  // auto-scroll so new lines scroll into view.
  if (FWordWrap) Params.Style = (Params.Style & ~ES_AUTOHSCROLL) | ES_AUTOVSCROLL;
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) Params.Style |= WS_VSCROLL;
  if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) Params.Style |= WS_HSCROLL;
}

void TCustomMemo::KeyPress(char32_t& Key) {
  // The base handler sees the key first; only afterwards are unwanted Enter and Tab cleared.
  TCustomEdit::KeyPress(Key);
  // Ctrl+Enter (10) always types a line break; Enter only when the memo wants it.
  if (Key == U'\r' && !FWantReturns) Key = 0;
  if (Key == U'\t' && !FWantTabs) Key = 0;
}

void TCustomMemo::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_GETDLGCODE) {
    // The base answer is computed first and the want flags are OR'd into it, so the dialog keeps
    // its other codes.
    TCustomEdit::Dispatch(Message);
    if (FWantTabs) Message.Result |= DLGC_WANTTAB;
    if (FWantReturns) Message.Result |= DLGC_WANTALLKEYS;
    return;
  }
  TCustomEdit::Dispatch(Message);
}
