/*
 * Builds the masked edit on top of TCustomEdit: with a mask set, it intercepts keys and text
 * messages and routes them through TEditMask so that the shown text follows the mask. Every user
 * edit (typing, Backspace, Delete, cut, clear, paste, EM_REPLACESEL) is built as a whole new edit
 * text; except for pasted or replaced text, applied through TypeChars, it goes through
 * ApplyUserEdit, which raises FUserEdit while the text is replaced so that Change marks the
 * control modified. Program text arrives as WM_SETTEXT and is laid out by FormatText; reading Text
 * maps the shown text back through TextOf. DoEnter records the entry text that Escape and WM_UNDO
 * restore, and CM_EXIT validates before the base exit runs.
 */
#include "platform/forms/edits/maskedit.h"

#include <algorithm>

#include "platform/forms/core/clipboard.h"
#include "platform/rtl/unicode.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TCustomMaskEdit)
KORCAM_REGISTER_CLASS(TMaskEdit)

const char* const SMaskEditErr = "Invalid input value.  Use escape key to abandon changes";

namespace {

// Marks the text changes made while it lives as edits by the user.
class TUserEditScope {
 public:
  // Saves the flag's value and restores it on destruction instead of clearing it, so nested scopes
  // and exceptions leave the flag as it was.
  explicit TUserEditScope(bool& Flag) : FFlag(Flag), FSaved(Flag) { FFlag = true; }
  ~TUserEditScope() { FFlag = FSaved; }
  TUserEditScope(const TUserEditScope&) = delete;
  TUserEditScope& operator=(const TUserEditScope&) = delete;

 private:
  bool& FFlag;
  bool FSaved;
};

}  // namespace

TCustomMaskEdit::TCustomMaskEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

TCustomMaskEdit::~TCustomMaskEdit() = default;

// ---- properties ------------------------------------------------------------------------------

void TCustomMaskEdit::SetEditMask(const std::string& Value) {
  // Setting the same mask again does nothing: no relayout, and the entry text stays valid for
  // Escape.
  if (FEditMask == Value) return;
  // The text programs see survives the change of mask.
  const std::string OldText = Text();
  FEditMask = Value;
  FMask = TEditMask(Value);
  // Switches the edit's limit to the new mask's length, or back to the stored user limit when the
  // mask is cleared.
  ApplyLimit();
  // Text() was read under the old mask, so the value is mapped out through the old TextOf and laid
  // out with the new FormatText; with no mask it is shown unchanged.
  const std::u32string Shown = IsMasked() ? FMask.FormatText(Utf8ToUtf32(OldText)) : Utf8ToUtf32(OldText);
  if (Shown != ShownChars()) SetShownChars(Shown);
  // The entry text has the old layout, so Escape must not restore it.
  FOldValueValid = false;
}

int32_t TCustomMaskEdit::MaxLength() const {
  return IsMasked() ? int32_t(FMask.Length()) : FUserMaxLength;
}

void TCustomMaskEdit::SetMaxLength(int32_t Value) {
  // The value is stored even while masked; ApplyLimit decides whether it takes effect.
  FUserMaxLength = Value;
  ApplyLimit();
}

void TCustomMaskEdit::ApplyLimit() {
  TCustomEdit::SetMaxLength(IsMasked() ? int32_t(FMask.Length()) : FUserMaxLength);
}

std::string TCustomMaskEdit::GetText() const {
  if (!IsMasked()) return TCustomEdit::GetText();
  return Utf32ToUtf8(FMask.TextOf(ShownChars()));
}

// Calls the base getter directly, bypassing the masked GetText override.
std::string TCustomMaskEdit::EditText() const {
  return TCustomEdit::GetText();
}

void TCustomMaskEdit::SetEditText(const std::string& Value) {
  if (!IsMasked()) {
    SetText(Value);
    return;
  }
  const std::u32string Chars = Utf8ToUtf32(Value);
  std::u32string Shown = FMask.EmptyEditText();
  // Unlike WMSetText, positions match one to one with no stepping over literals: literal positions
  // keep the mask's literal whatever the value holds, and characters beyond the mask's length are
  // dropped.
  for (size_t Position = 0; Position < Shown.size() && Position < Chars.size(); ++Position) {
    char32_t Char = Chars[Position];
    if (!FMask.IsLiteral(Position) && FMask.Accept(Position, Char)) Shown[Position] = Char;
  }
  // An unchanged text is not set again, so no change notification is sent.
  if (Shown != ShownChars()) SetShownChars(Shown);
}

std::u32string TCustomMaskEdit::ShownChars() const {
  return Utf8ToUtf32(TCustomEdit::GetText());
}

void TCustomMaskEdit::SetShownChars(const std::u32string& Chars) {
  const std::string Utf8 = Utf32ToUtf8(Chars);
  // Straight to the edit: the text is already laid out on the mask.
  const TSetTextValue Whole(Utf8);
  // Dispatching to the base skips this class's WM_SETTEXT handler, which would otherwise run
  // FormatText a second time.
  TMessage Message{WM_SETTEXT, 0, Whole.LParam()};
  TCustomEdit::Dispatch(Message);
  Perform(CM_TEXTCHANGED, 0, 0);
}

// ---- virtual operations ----------------------------------------------------------------------

bool TCustomMaskEdit::EditCanModify() {
  return true;
}

void TCustomMaskEdit::Reset() {
  // Without a mask, or before an entry has recorded FOldValue, there is nothing to restore.
  if (!IsMasked() || !FOldValueValid) return;
  if (EditText() != FOldValue) SetShownChars(Utf8ToUtf32(FOldValue));
  // The restored text counts as unmodified and the caret returns to the first position.
  SetModified(false);
  SetCursor(0);
}

bool TCustomMaskEdit::Validate(const std::string& Value, int& Pos) {
  const size_t Bad = FMask.FirstInvalid(Utf8ToUtf32(Value));
  // Pos is left untouched when the text is complete.
  if (Bad == std::u32string::npos) return true;
  Pos = int(Bad);
  return false;
}

void TCustomMaskEdit::ValidateError() {
  MessageBeep(0);
  // The throw leaves ValidateEdit and CMExit, so the code after those calls does not run.
  throw EDBEditError(SMaskEditErr);
}

void TCustomMaskEdit::ValidateEdit() {
  if (!IsMasked()) return;
  int Pos = 0;
  if (Validate(EditText(), Pos)) return;
  // The focus stays and the caret shows what is missing.
  if (!ComponentState().Contains(csDesigning)) {
    if (HandleAllocated() && CanFocus() && GetFocus() != HandleIfAllocated()) SetFocus();
    SetCursor(Pos);
  }
  ValidateError();
}

// ---- editing ---------------------------------------------------------------------------------

void TCustomMaskEdit::SetCursor(int Position) {
  // Both ends of the selection are the same clamped position: 9 on a five-character text puts the
  // caret at 5.
  const int Clamped = std::clamp(Position, 0, int(ShownChars().size()));
  Perform(EM_SETSEL, WPARAM(Clamped), LPARAM(Clamped));
}

void TCustomMaskEdit::Change() {
  // Only changes made inside a TUserEditScope mark the control modified; text set by a program
  // does not.
  if (FUserEdit) SetModified(true);
  TCustomEdit::Change();
}

bool TCustomMaskEdit::CanUserEdit() {
  // With a window the live ES_READONLY style is read, otherwise the ReadOnly property.
  const bool WindowReadOnly = HandleAllocated()
                                  ? (GetWindowLongA(HandleIfAllocated(), GWL_STYLE) & LONG(ES_READONLY)) != 0
                                  : ReadOnly();
  if (WindowReadOnly) {
    MessageBeep(0);
    return false;
  }
  return EditCanModify();
}

void TCustomMaskEdit::ApplyUserEdit(const std::u32string& NewEditText, size_t CaretAt) {
  // An unchanged text sends no change, but the caret still moves.
  if (NewEditText != ShownChars()) {
    TUserEditScope Scope(FUserEdit);
    SetShownChars(NewEditText);
  }
  SetCursor(int(CaretAt));
}

std::u32string TCustomMaskEdit::BlankRange(size_t Start, size_t End) const {
  std::u32string Shown = ShownChars();
  // Literals inside the range are kept, and the range is clipped to the shown text.
  for (size_t Position = Start; Position < End && Position < Shown.size(); ++Position)
    if (!FMask.IsLiteral(Position)) Shown[Position] = FMask.Blank();
  return Shown;
}

bool TCustomMaskEdit::TypeChars(const std::u32string& Chars) {
  const size_t Start = size_t(SelStart());
  const size_t Length = size_t(SelLength());
  // A selection is blanked first, so the typed characters replace it and any part they do not
  // reach stays blank.
  std::u32string Shown = Length > 0 ? BlankRange(Start, Start + Length) : ShownChars();
  size_t Position = Start;
  bool Typed = false;
  for (char32_t Char : Chars) {
    // Literals are stepped over; typing the literal itself only steps over it.
    bool Consumed = false;
    // In "00-00" with the caret on the dash, typing '-' moves on to 3, while typing '5' passes the
    // dash and is stored at 3.
    while (Position < Shown.size() && FMask.IsLiteral(Position)) {
      const bool Same = FMask.At(Position).Literal == Char;
      ++Position;
      if (Same) {
        Consumed = true;
        break;
      }
    }
    if (Consumed) {
      Typed = true;
      continue;
    }
    if (Position < Shown.size() && FMask.Accept(Position, Char)) {
      Shown[Position++] = Char;
      Typed = true;
      continue;
    }
    // A literal typed early jumps past the next literal it matches (typing "1-" in "00-00"
    // leaves the second digit blank and goes on after the dash).
    size_t Literal = Position;
    while (Literal < Shown.size() && !FMask.IsLiteral(Literal)) ++Literal;
    // With no matching literal further on, the rest of the characters are dropped; those already
    // placed are kept.
    if (Literal >= Shown.size() || FMask.At(Literal).Literal != Char) break;
    Position = Literal + 1;
    Typed = true;
  }
  // Nothing placed means nothing changes; the caller beeps.
  if (!Typed) return false;
  const size_t Next = FMask.NextInput(Position);
  // The caret goes to the next input position at or after the last one filled, or to the end:
  // after filling position 1 of "00-00" Position is 2 and NextInput gives 3.
  ApplyUserEdit(Shown, Next == std::u32string::npos ? Shown.size() : Next);
  return true;
}

void TCustomMaskEdit::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomEdit::KeyDown(Key, Shift);
  // A key already zeroed by the base handler is not processed.
  if (!IsMasked() || Key == 0) return;
  if (Key == VK_DELETE && !Shift.Contains(ssShift)) {
    // Key is zeroed before the permission check, so a refused Delete is still swallowed.
    Key = 0;
    if (!CanUserEdit()) return;
    const size_t Start = size_t(SelStart());
    const size_t Length = size_t(SelLength());
    // With no selection one position is blanked, and the caret stays at Start.
    ApplyUserEdit(BlankRange(Start, Start + std::max<size_t>(Length, 1)), Start);
  }
}

void TCustomMaskEdit::KeyPress(char32_t& Key) {
  TCustomEdit::KeyPress(Key);
  if (!IsMasked() || Key == 0) return;
  if (Key == 27) {
    // Escape gives back the text of the entry; unchanged, it goes on (a dialog may close).
    if (FOldValueValid && EditText() != FOldValue) {
      Reset();
      // The key is swallowed only when Reset actually restores a text.
      Key = 0;
    }
    return;
  }
  if (Key == 8) {
    Key = 0;
    if (!CanUserEdit()) return;
    const size_t Start = size_t(SelStart());
    const size_t Length = size_t(SelLength());
    if (Length > 0) {
      ApplyUserEdit(BlankRange(Start, Start + Length), Start);
      return;
    }
    // Without a selection the nearest input position before the caret is blanked and the caret
    // moves there: caret 3 in "00-00" blanks position 1, stepping over the dash.
    const size_t Prior = FMask.PriorInput(Start);
    if (Prior == std::u32string::npos) {
      // Before the first input position nothing is blanked; the caret just goes to 0.
      SetCursor(0);
      return;
    }
    ApplyUserEdit(BlankRange(Prior, Prior + 1), Prior);
    return;
  }
  // The clipboard and undo keys and the other control characters go to the edit.
  if (Key < 32 || Key == 127) return;
  const char32_t Typed = Key;
  // Printable keys never reach the edit, even when they are refused.
  Key = 0;
  if (!CanUserEdit()) return;
  if (!TypeChars(std::u32string(1, Typed))) MessageBeep(0);
}

void TCustomMaskEdit::DoEnter() {
  // The text at entry is what Escape gives back.
  FOldValue = EditText();
  FOldValueValid = true;
  TCustomEdit::DoEnter();
}

// ---- messages --------------------------------------------------------------------------------

void TCustomMaskEdit::Dispatch(TMessage& Message) {
  // Text messages are intercepted only with a mask; without one they go straight to the base.
  if (IsMasked()) {
    switch (Message.Msg) {
      case WM_SETTEXT:
        WMSetText(Message);
        return;
      case WM_PASTE:
        WMPaste(Message);
        return;
      case WM_CUT:
      case WM_CLEAR:
        WMCutClear(Message);
        return;
      case EM_REPLACESEL: {
        const char* Text = reinterpret_cast<const char*>(Message.LParam);
        // LParam is read as a NUL-terminated UTF-8 string (null types nothing) and typed at the
        // selection like keyboard input; refused characters are dropped without a beep.
        TypeChars(Utf8ToUtf32(Text ? Text : ""));
        return;
      }
      case WM_UNDO:
        // Undo restores the entry text rather than running the edit's own undo.
        Reset();
        return;
      default:
        break;
    }
  }
  // CM_EXIT is handled with or without a mask; unmasked, ValidateEdit returns at once.
  if (Message.Msg == CM_EXIT) {
    CMExit(Message);
    return;
  }
  TCustomEdit::Dispatch(Message);
}

void TCustomMaskEdit::WMSetText(TMessage& Message) {
  // A program sets Text: lay it out on the mask. The whole value is laid out, a NUL byte in it
  // (a character no mask position takes) included, so what follows it is not lost.
  const std::string Utf8 = Utf32ToUtf8(FMask.FormatText(Utf8ToUtf32(SetTextMessageValue(Message))));
  const TSetTextValue Whole(Utf8);
  TMessage Forward{WM_SETTEXT, 0, Whole.LParam()};
  TCustomEdit::Dispatch(Forward);
  // The base's result is passed back to the sender.
  Message.Result = Forward.Result;
}

void TCustomMaskEdit::WMPaste(TMessage& Message) {
  // Without CF_TEXT on the clipboard nothing is pasted and there is no beep.
  if (!Clipboard()->HasFormat(CF_TEXT)) return;
  if (!CanUserEdit()) return;
  if (!TypeChars(Utf8ToUtf32(Clipboard()->AsText()))) MessageBeep(0);
  Message.Result = 0;
}

void TCustomMaskEdit::WMCutClear(TMessage& Message) {
  const size_t Start = size_t(SelStart());
  const size_t Length = size_t(SelLength());
  // An empty selection does nothing, not even a copy.
  if (Length == 0) return;
  if (Message.Msg == WM_CUT) {
    // With a password character the cut neither copies nor clears.
    if (PasswordChar()) return;
    // The selection is copied as shown, literals and blanks included, before the permission check,
    // so a read-only control still copies.
    Clipboard()->SetAsText(SelText());
  }
  if (!CanUserEdit()) return;
  ApplyUserEdit(BlankRange(Start, Start + Length), Start);
}

void TCustomMaskEdit::CMExit(TMessage& Message) {
  // An incomplete text keeps the focus: the check raises before the exit goes on.
  ValidateEdit();
  // Reached only when validation passed; the entry text is discarded until the next DoEnter.
  FOldValueValid = false;
  if (IsMasked()) SetCursor(0);
  TCustomEdit::Dispatch(Message);
}
