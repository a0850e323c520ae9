// The picture settings and the picture-mask typing of the edit base.

#include "kvcontrols/editors/edits/kvedit.h"

#include "kvcontrols/editors/common/kvhelpers.h"
#include "kvcontrols/editors/common/kvpicturevalidator.h"
#include "kvcontrols/grid/kvtable.h"
#include "platform/db/datalink.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/forms/core/clipboard.h"
#include "platform/forms/dialogs/messagebox.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/unicode.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TkvDBPicture)
KORCAM_REGISTER_CLASS(TkvCustomMaskEdit)
KORCAM_REGISTER_CLASS(TkvDBCustomEdit)
KORCAM_REGISTER_CLASS(TkvDBEdit)

namespace {

// Takes From and Count in code points and turns them into byte offsets through Utf8OffsetOf before
// cutting, so a multi-byte character is never split; without Count the rest of the text from From
// is returned.
std::string Utf8Mid(const std::string& Text, size_t From, size_t Count = std::string::npos) {
  const size_t Start = Utf8OffsetOf(Text, From);
  if (Count == std::string::npos) return Text.substr(Start);
  // The end is found as the byte offset of code point From + Count, so the length handed to substr
  // is a byte count even though Count is not.
  return Text.substr(Start, Utf8OffsetOf(Text, From + Count) - Start);
}

// Caret and selection positions (SelStart, SelLength) are compared against this count, not against
// the byte length of the UTF-8 text.
int CodePoints(const std::string& Text) {
  return int(Utf8Length(Text));
}

}  // namespace

// ---- TkvDBPicture --------------------------------------------------------------------------

bool TkvDBPicture::MaskFromDataSet() const {
  // All of these must hold: the flag is set, the edit is a bound edit, it has a data source with a
  // data set and a non-empty DataField, and that data set publishes a picture-mask list.
  if (!FPictureMaskFromDataSet) return false;
  auto* Edit = dynamic_cast<TkvDBCustomEdit*>(FEdit);
  if (!Edit || !Edit->DataSource() || !Edit->DataSource()->DataSet() || Edit->DataField().empty())
    return false;
  return kvGetPictureMasksProp(Edit->DataSource()->DataSet()) != nullptr;
}

// When the mask lives in the data set, each call refills FReadMask, so a reference kept from an
// earlier call shows the latest read.
const std::string& TkvDBPicture::PictureMask() const {
  if (!MaskFromDataSet()) return FStoredMask;
  auto* Edit = static_cast<TkvDBCustomEdit*>(FEdit);
  // AutoFill and SecondFlag are outputs of the read; this getter keeps only the mask.
  bool AutoFill = true, SecondFlag = true;
  kvGetFieldPictureMask(Edit->DataSource()->DataSet(), Edit->DataField(), true, FReadMask, AutoFill,
                        SecondFlag);
  return FReadMask;
}

// An empty mask in the data set's entry means the entry says nothing, so the locally stored flag
// is returned instead.
bool TkvDBPicture::AutoFill() const {
  if (!MaskFromDataSet()) return FStoredAutoFill;
  auto* Edit = static_cast<TkvDBCustomEdit*>(FEdit);
  std::string Mask;
  bool AutoFill = true, SecondFlag = true;
  kvGetFieldPictureMask(Edit->DataSource()->DataSet(), Edit->DataField(), true, Mask, AutoFill, SecondFlag);
  return Mask.empty() ? FStoredAutoFill : AutoFill;
}

// Reads False whenever the mask comes from the data set, whatever was stored.
bool TkvDBPicture::AllowInvalidExit() const {
  return MaskFromDataSet() ? false : FStoredAllowInvalidExit;
}

// Refused with a warning when the table keeps its own picture; otherwise the value is stored here
// and, for a data-set mask, written into the entry along with the stored auto-fill flag.
void TkvDBPicture::SetPictureMask(const std::string& Value) {
  if (MaskFromDataSet()) {
    // A picture the table itself keeps cannot be overwritten from here.
    auto* Edit = static_cast<TkvDBCustomEdit*>(FEdit);
    std::string TablePicture;
    kvGetTableFieldPicture(Edit->DataSource()->DataSet(), Edit->DataField(), TablePicture);
    if (!TablePicture.empty()) {
      MessageDlg("Picture mask already defined in Paradox table. ", mtWarning, TMsgDlgButtons{mbOK}, 0);
      return;
    }
  }
  FStoredMask = Value;
  if (MaskFromDataSet()) StoreInDataSet();
}

// StoreInDataSet writes FStoredMask together with the flag, so the entry receives the mask stored
// here as well.
void TkvDBPicture::SetAutoFill(bool Value) {
  FStoredAutoFill = Value;
  if (MaskFromDataSet()) StoreInDataSet();
}

// Ignored for a data-set mask, where the getter reads False anyway.
void TkvDBPicture::SetAllowInvalidExit(bool Value) {
  if (MaskFromDataSet()) return;
  FStoredAllowInvalidExit = Value;
}

void TkvDBPicture::StoreInDataSet() {
  auto* Edit = static_cast<TkvDBCustomEdit*>(FEdit);
  kvSetFieldPictureMask(Edit->DataSource()->DataSet(), Edit->DataField(), FStoredMask, FStoredAutoFill, true,
                        true, true, false);
}

// Copies the entry's current values into the stored fields, so they are what remains if the
// binding later goes away.
void TkvDBPicture::RefreshFromDataSet() {
  if (!MaskFromDataSet()) return;
  FStoredMask = PictureMask();
  FStoredAutoFill = AutoFill();
  FStoredAllowInvalidExit = false;
}

// Goes through the setters, so a table picture can refuse the mask and a data-set mask is written
// through; AllowInvalidExit and PictureMaskFromDataSet are not copied.
void TkvDBPicture::Assign(TPersistent* Source) {
  if (auto* Other = dynamic_cast<TkvDBPicture*>(Source)) {
    SetPictureMask(Other->PictureMask());
    SetAutoFill(Other->AutoFill());
    return;
  }
  TPersistent::Assign(Source);
}

// Null for a picture made with the default constructor.
TPersistent* TkvDBPicture::GetOwner() const {
  return FEdit;
}

// ---- TkvCustomMaskEdit ---------------------------------------------------------------------

TkvCustomMaskEdit::TkvCustomMaskEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
  FPicture = std::make_unique<TkvDBPicture>(this);
  FFrame = std::make_unique<TkvEditFrame>(this);
}

TkvCustomMaskEdit::~TkvCustomMaskEdit() = default;

// After copying, the class library's edit mask is cleared when a picture mask is in use or there
// is no field; otherwise the field's EditMask is restored.
void TkvCustomMaskEdit::SetPicture(TkvDBPicture* Value) {
  FPicture->Assign(Value);
  // A picture mask and the class library's edit mask never work together.
  auto* Bound = dynamic_cast<TkvDBCustomEdit*>(this);
  TField* Field = Bound ? Bound->Field() : nullptr;
  SetEditMask(PictureMaskInUse() || !Field ? std::string() : Field->EditMask());
}
void TkvCustomMaskEdit::SetFrame(TkvEditFrame* Value) {
  FFrame->Assign(Value);
}

// Unlike the other style setters, this one recreates the window even when the value is unchanged.
void TkvCustomMaskEdit::SetWordWrap(bool Value) {
  // Always made again: the window's styles decide how it wraps.
  FWordWrap = Value;
  RecreateWnd();
}

void TkvCustomMaskEdit::SetWantReturns(bool Value) {
  if (FWantReturns == Value) return;
  FWantReturns = Value;
  RecreateWnd();
}

void TkvCustomMaskEdit::SetShowVertScrollBar(bool Value) {
  if (FShowVertScrollBar == Value) return;
  FShowVertScrollBar = Value;
  RecreateWnd();
}

bool TkvCustomMaskEdit::PictureMaskInUse() const {
  return FUsePictureMask && !FPicture->PictureMask().empty();
}

// The validator works on a copy because CheckText may rewrite its argument; false asks for no
// filling, so the text is judged as it stands. OnCheckValue hears the result even for an empty
// text.
bool TkvCustomMaskEdit::IsPictureValid(const std::string& Text) {
  bool Valid = true;
  if (!Text.empty()) {
    const std::string Mask = FPicture->PictureMask();
    if (FUsePictureMask && !Mask.empty()) {
      TkvPictureValidator Validator(Mask, FPicture->AutoFill());
      std::string Copy = Text;
      Valid = Validator.CheckText(Copy, false) == pmrComplete;
    }
  }
  DoCheckValue(Valid);
  return Valid;
}

void TkvCustomMaskEdit::SetWindowReadOnly(bool Value) {
  Perform(EM_SETREADONLY, WPARAM(Value), 0);
}

void TkvCustomMaskEdit::DoCheckValue(bool PassesPictureTest) {
  if (OnCheckValue) OnCheckValue(this, PassesPictureTest);
}

int TkvCustomMaskEdit::GetTextRight() const {
  return ClientWidth() - 1;
}

// Does nothing here; descendants override it.
void TkvCustomMaskEdit::SetEditRect() {}

// ES_WANTRETURN is cleared first, so only FWantReturns sets it; word wrap drops horizontal
// scrolling so long lines break and adds auto vertical scroll instead.
void TkvCustomMaskEdit::CreateParams(TCreateParams& Params) {
  TCustomMaskEdit::CreateParams(Params);
  Params.Style &= ~(ES_WANTRETURN | ES_AUTOVSCROLL);
  if (BorderStyle() == bsNone || FWordWrap) Params.Style |= ES_MULTILINE;
  if (FWordWrap) Params.Style = (Params.Style & ~(ES_AUTOHSCROLL | WS_HSCROLL)) | ES_AUTOVSCROLL;
  if (FWantReturns) Params.Style |= ES_WANTRETURN;
  if (FShowVertScrollBar) Params.Style |= WS_VSCROLL;
}

void TkvCustomMaskEdit::RecheckForEvent() {
  if (OnCheckValue) IsPictureValid(Text());
}

// The scope guard clears the flag again even if SetText throws, so later programmatic changes do
// not count as modifications.
void TkvCustomMaskEdit::SetTextAsEdit(const std::string& Value) {
  FSetModifiedInChangeEvent = true;
  const TScopeExit Restore([this] { FSetModifiedInChangeEvent = false; });
  SetText(Value);
}

void TkvCustomMaskEdit::Change() {
  if (FSetModifiedInChangeEvent) SetModified(true);
  TCustomMaskEdit::Change();
}

// The base class may consume the key by setting it to 0; the picture mask only sees keys that are
// left.
void TkvCustomMaskEdit::KeyPress(char32_t& Key) {
  TCustomMaskEdit::KeyPress(Key);
  if (Key != 0 && PictureMaskInUse()) PictureKeyPress(Key);
}

void TkvCustomMaskEdit::PictureKeyPress(char32_t& Key) {
  FModifiedInKeyPress = false;
  const std::string Old = Text();
  const int Length = CodePoints(Old);
  const int SelStart = this->SelStart(), SelLength = this->SelLength();

  // Backspace is left to the window; the text it will leave is built here only so OnCheckValue can
  // judge it, e.g. "1234" with the caret at 2 gives "134".
  if (Key == 8) {
    StartEdit();
    if (OnCheckValue && !WindowReadOnly()) {
      std::string Candidate;
      if (SelLength > 0)
        Candidate = Utf8Mid(Old, 0, size_t(SelStart)) + Utf8Mid(Old, size_t(SelStart + SelLength));
      else if (SelStart > 0)
        Candidate = Utf8Mid(Old, 0, size_t(SelStart - 1)) + Utf8Mid(Old, size_t(SelStart));
      else
        Candidate = Old;
      IsPictureValid(Candidate);
    }
    return;
  }
  // Other control keys go to the window; Enter is dropped unless WantReturns.
  if (Key < 32) {
    if (Key == 13 && !FWantReturns) Key = 0;
    return;
  }

  // The selection is replaced by the key: "1234" with SelStart 1 and SelLength 2, typing '9',
  // gives "194".
  const std::string Before = Utf8Mid(Old, 0, size_t(SelStart));
  const std::string After = Utf8Mid(Old, size_t(SelStart + SelLength));
  std::string Candidate = Before;
  Utf8Append(Candidate, Key);
  Candidate += After;
  // Past the length limit the window refuses the key itself.
  if (MaxLength() > 0 && CodePoints(Candidate) > MaxLength() && CodePoints(Candidate) > Length) return;

  const bool AutoFill = FPicture->AutoFill();
  TkvPictureValidator Validator(FPicture->PictureMask(), AutoFill);
  // With AutoFill, CheckText may insert the mask's literals into Candidate.
  TkvPictureResult Result = Validator.CheckText(Candidate, AutoFill);
  if (AutoFill && Result == pmrError) {
    // A typed character may stand where the mask wants a literal blank first ("12" then "3"
    // against "## ##"): fill the blank, then type the character after it.
    std::string Second = Before + " " + After;
    if (Validator.CheckText(Second, AutoFill) != pmrError) {
      Utf8Append(Second, Key);
      Result = Validator.CheckText(Second, AutoFill);
      Candidate = Second;
    }
  }

  const bool WholeSelected = SelStart == 0 && SelLength >= Length && Length > 0;
  bool Refused = false;
  switch (Result) {
    case pmrComplete:
    case pmrIncomplete: {
      StartEdit();
      if (WindowReadOnly()) return;  // the window refuses the key with a beep
      const int Growth = CodePoints(Candidate) - Length;
      SetTextAsEdit(Candidate);
      // With SelLength 0 the caret moves by the growth, literals included. When a selection is
      // replaced and the result is complete without growing, or the result is incomplete, the
      // caret lands just after the typed character: "1234" → "194" puts it at 2.
      int Caret;
      if (WholeSelected)
        Caret = CodePoints(Candidate);
      else if (Result == pmrComplete ? Growth > 0 : SelLength == 0)
        Caret = SelStart + Growth;
      else
        Caret = SelStart + 1;
      SetSelStart(Caret);
      SetSelLength(0);
      if (Result == pmrIncomplete) Perform(EM_SCROLLCARET, 0, 0);
      // The text is already set, so the window must not insert the key a second time.
      Key = 0;
      FModifiedInKeyPress = true;
      break;
    }
    case pmrError:
      // An error inside the text is left to the window with no beep, and OnCheckValue then hears
      // False. An error at the end beeps, drops the key and raises no event.
      if (SelStart + SelLength < Length) break;  // typing inside the text is the window's
      MessageBeep(0);
      Key = 0;
      Refused = true;
      break;
    default:
      break;
  }
  // An empty result and a syntax result count as passing.
  if (!Refused && !WindowReadOnly())
    DoCheckValue(Result == pmrComplete || Result == pmrEmpty || Result == pmrSyntax);
}

// The window deletes on key down, so the text seen here on key up is already the new one.
void TkvCustomMaskEdit::KeyUp(WORD& Key, TShiftState Shift) {
  TCustomMaskEdit::KeyUp(Key, Shift);
  if (Key == VK_DELETE) RecheckForEvent();
}

bool TkvCustomMaskEdit::PasteOneLine() {
  // A borderless edit is multi-line only to place its one line, and its window would paste every
  // line break as typed: a number copied with its line end stopped reading as a number, and a
  // value with a break corrupts the settings file. Without WantReturns (and without the word wrap
  // that shows real lines) the text goes in as a single-line edit takes it.
  if (FWantReturns || FWordWrap || IsMasked()) return false;
  if (!Clipboard()->HasFormat(CF_TEXT)) return false;
  std::string Pasted = Clipboard()->AsText();
  // Cut at the first CR or LF, e.g. "42\r\n" pastes "42"; text with no break is left to the
  // window's own paste.
  const size_t Break = Pasted.find_first_of("\r\n");
  if (Break == std::string::npos) return false;
  Pasted.resize(Break);
  // A wParam of 1 makes the replacement undoable.
  Perform(EM_REPLACESEL, 1, LPARAM(Pasted.c_str()));
  return true;
}

// After a paste under a picture mask, the text is run through the validator with auto-fill to add
// literals. A caret left at 0 moves past the growth: with "12", caret 2, becoming "12 34", it goes
// to 5.
void TkvCustomMaskEdit::WMPasteCut(TMessage& Message) {
  const std::string Old = Text();
  const int OldCaret = SelStart();
  if (Message.Msg != WM_PASTE || !PasteOneLine()) TCustomMaskEdit::Dispatch(Message);
  if (Message.Msg == WM_PASTE && PictureMaskInUse()) {
    std::string Filled = Text();
    TkvPictureValidator Validator(FPicture->PictureMask(), FPicture->AutoFill());
    Validator.CheckText(Filled, FPicture->AutoFill());
    if (Filled != Text()) SetTextAsEdit(Filled);
    if (SelStart() == 0) SetSelStart(OldCaret + CodePoints(Text()) - CodePoints(Old));
  }
  RecheckForEvent();
}

// The error flag is reset on every exit. Only a modified text is checked. A failing text takes the
// focus back, stays selected and stays modified, so the next exit checks it again.
void TkvCustomMaskEdit::CMExit(TMessage& Message) {
  TCustomMaskEdit::Dispatch(Message);
  FDoExitPictureError = false;
  if (PictureMaskInUse() && Modified() && !IsPictureValid(Text()) && !FPicture->AllowInvalidExit()) {
    SelectAll();
    if (CanFocus()) SetFocus();
    SetModified(true);
    MessageBeep(0);
    FDoExitPictureError = true;
  }
}

void TkvCustomMaskEdit::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_PASTE:
    case WM_CUT:
      WMPasteCut(Message);
      return;
    case CM_EXIT:
      CMExit(Message);
      return;
    case EM_SETREADONLY:
      // The window keeps the flag to itself; the edit follows it to decide about keys.
      FWindowReadOnly = Message.WParam != 0;
      TCustomMaskEdit::Dispatch(Message);
      return;
    default:
      TCustomMaskEdit::Dispatch(Message);
      return;
  }
}
