// TkvInplaceEdit: the data grid's in-place editor (see kvinplaceedit.h).

#include "kvcontrols/grid/kvinplaceedit.h"

#include "kvcontrols/editors/common/kvhelpers.h"
#include "kvcontrols/editors/common/kvprobes.h"
#include "kvcontrols/editors/edits/kvedit.h"
#include "kvcontrols/grid/kvcustomdbgrid.h"
#include "platform/db/field.h"
#include "platform/db/numericfields.h"
#include "platform/rtl/unicode.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TkvInplaceEdit)

namespace {

// Count code points from From (all that follow when Count is npos).
std::string Utf8Mid(const std::string& Text, size_t From, size_t Count = std::string::npos) {
  const size_t Begin = Utf8OffsetOf(Text, From);
  if (Count == std::string::npos) return Text.substr(Begin);
  return Text.substr(Begin, Utf8OffsetOf(Text, From + Count) - Begin);
}

}  // namespace

TkvInplaceEdit::TkvInplaceEdit(TkvCustomDBGrid* AGrid) : TInplaceEdit(AGrid), FDBGrid(AGrid) {
  FPicture = std::make_unique<TkvDBPicture>();
  FPicture->SetPictureMaskFromDataSet(false);
  FWordWrap = AGrid && AGrid->Options().Contains(dgWordWrap);
}

TkvInplaceEdit::~TkvInplaceEdit() = default;

void TkvInplaceEdit::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TkvInplaceEdit::CreateParams(TCreateParams& Params) {
  TInplaceEdit::CreateParams(Params);
  Params.Style &= ~DWORD(ES_WANTRETURN | ES_AUTOVSCROLL);
  if (BorderStyle() == bsNone || FWordWrap) Params.Style |= ES_MULTILINE;
  if (FWordWrap) Params.Style = (Params.Style & ~DWORD(ES_AUTOHSCROLL)) | ES_AUTOVSCROLL;
  if (ReadsFromRight()) Params.ExStyle |= WS_EX_RIGHT | WS_EX_RTLREADING;
}

bool TkvInplaceEdit::ReadsFromRight() const {
  return FDBGrid && FDBGrid->UseRightToLeftAlignment();
}

void TkvInplaceEdit::FollowReadingOrder() {
  if (!HandleAllocated()) return;
  const DWORD Old = DWORD(GetWindowLongA(Handle(), GWL_EXSTYLE));
  const DWORD New =
      ReadsFromRight() ? Old | WS_EX_RIGHT | WS_EX_RTLREADING : Old & ~DWORD(WS_EX_RIGHT | WS_EX_RTLREADING);
  if (New == Old) return;
  SetWindowLongA(Handle(), GWL_EXSTYLE, LONG(New));
  Invalidate();
}

void TkvInplaceEdit::UpdateContents() {
  TInplaceEdit::UpdateContents();
  if (!FDBGrid) return;
  // A link cell keeps its address on one line.
  const TkvCacheColInfoItem* Cache = FDBGrid->ColumnCache(FDBGrid->Col());
  SetWordWrap(FDBGrid->Options().Contains(dgWordWrap) && !(Cache && Cache->CellKind == TkvCellKind::URLLink));
  // The grid's reading order may have changed since the window was made.
  FollowReadingOrder();
}

void TkvInplaceEdit::ReadPictureSettings() {
  std::string Mask;
  bool AutoFill = true, CheckWhileTyping = true;
  TField* Field = FDBGrid ? FDBGrid->SelectedField() : nullptr;
  if (Field) {
    TComponent* Source = kvGetPictureMaskSource(FDBGrid, FDBGrid->DataLink()->DataSet());
    kvGetFieldPictureMask(Source, Field->FieldName(), true, Mask, AutoFill, CheckWhileTyping);
  }
  FPicture->SetPictureMask(Mask);
  FPicture->SetAutoFill(AutoFill);
  FPicture->SetAllowInvalidExit(false);
  FCheckWhileTyping = CheckWhileTyping;
}

void TkvInplaceEdit::DoEnter() {
  TInplaceEdit::DoEnter();
  if (!FDBGrid || !FDBGrid->SelectedField()) return;
  ReadPictureSettings();
  IsTextValid(FDBGrid->SelectedField()->Text());
}

void TkvInplaceEdit::ReportCheck(bool Passed) {
  if (FDBGrid && FDBGrid->OnCheckValue) FDBGrid->OnCheckValue(this, Passed);
}

bool TkvInplaceEdit::IsTextValid(const std::string& Text) {
  bool Result = true;
  const std::string& Mask = FPicture->PictureMask();
  if (!Text.empty() && FCheckWhileTyping && !Mask.empty()) {
    TkvPictureValidator Validator(Mask, FPicture->AutoFill());
    std::string Copy = Text;
    Result = Validator.CheckText(Copy, false) == pmrComplete;
  }
  ReportCheck(Result);
  return Result;
}

void TkvInplaceEdit::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_PASTE) {
    TInplaceEdit::Dispatch(Message);
    // The pasted text is an edit like any typed one: the record enters edit mode.
    if (FDBGrid) FDBGrid->CanEditModify();
    return;
  }
  TInplaceEdit::Dispatch(Message);
}

void TkvInplaceEdit::GridKeyDown(WORD& Key, TShiftState Shift, bool TakeFocus) {
  if (!FDBGrid) return;
  // The grid's enter and key handlers may free it (this editor goes with it once its key is
  // handled): the grid is forgotten then and the key goes no further.
  const TObjectProtector Protect(FDBGrid);
  if (TakeFocus) FDBGrid->SetFocus();
  if (Protect.Alive()) FDBGrid->KeyDown(Key, Shift);
  if (Protect.Alive()) return;
  FDBGrid = nullptr;
  FGrid = nullptr;
}

void TkvInplaceEdit::KeyDown(WORD& Key, TShiftState Shift) {
  // Right to left the arrows still leave the text for the grid at its ends (or with Ctrl).
  if (FDBGrid && UseRightToLeftReading() && FDBGrid->Options().Contains(dgAlwaysShowEditor) &&
      (Key == VK_LEFT || Key == VK_RIGHT)) {
    const int32_t Start = SelStart(), Stop = Start + SelLength();
    const int32_t Length = int32_t(Utf8Length(Text()));
    const bool Ctrl = Shift.Contains(ssCtrl);
    const bool AtLeft = Start == 0 && (Stop == 0 || Stop == Length);
    const bool AtRight = (Start == 0 || Start == Stop) && Stop == Length;
    if (Ctrl || (Key == VK_LEFT ? AtLeft : AtRight)) {
      GridKeyDown(Key, Shift, false);
      Key = 0;
      return;
    }
  }
  const bool EnterToTab = FDBGrid && FDBGrid->KeyOptions().Contains(dgEnterToTab);
  if ((Key == VK_RETURN && EnterToTab) || (Key == VK_DELETE && Shift.Contains(ssCtrl))) {
    GridKeyDown(Key, Shift, true);
    Key = 0;
    Invalidate();
    return;
  }
  TInplaceEdit::KeyDown(Key, Shift);
}

void TkvInplaceEdit::KeyUp(WORD& Key, TShiftState Shift) {
  if (Key == VK_RETURN && FDBGrid && FDBGrid->KeyOptions().Contains(dgEnterToTab)) Key = VK_TAB;
  TInplaceEdit::KeyUp(Key, Shift);
  // A key-up handler that freed the grid left the editor without one (and the key spent).
  if (!FGrid) FDBGrid = nullptr;
  if (Key == VK_DELETE && FDBGrid && FDBGrid->OnCheckValue) IsTextValid(Text());
}

void TkvInplaceEdit::KeyPress(char32_t& Key) {
  if (Key == 13 && FDBGrid && FDBGrid->KeyOptions().Contains(dgEnterToTab)) Key = 9;
  // Ctrl+Enter would put a line break into a number.
  if (Key == 10 && FDBGrid && dynamic_cast<TFloatField*>(FDBGrid->SelectedField())) {
    Key = 0;
    return;
  }
  // A line break changes the text like a typed character (a paste or a cut asks the grid in the
  // class library's editor): the record enters edit mode first, which reloads the editor from the
  // field, and a cell that may not change drops the key.
  if (Key == 10 && !EditCanModify()) {
    Key = 0;
    return;
  }
  if (MaskKeyPress(Key)) return;
  TInplaceEdit::KeyPress(Key);
  if (!FGrid) FDBGrid = nullptr;
}

bool TkvInplaceEdit::MaskKeyPress(char32_t& Key) {
  const std::string Mask = FPicture->PictureMask();
  if (!FCheckWhileTyping || Mask.empty()) return false;
  const std::string Old = Text();
  const int Length = int(Utf8Length(Old));
  const int Start = SelStart(), Selected = SelLength();
  if (Key == 8) {
    if (FDBGrid && FDBGrid->OnCheckValue && Start > 0) {
      std::string Shorter = Utf8Mid(Old, 0, size_t(Start - 1)) + Utf8Mid(Old, size_t(Start));
      IsTextValid(Selected > 0 ? Utf8Mid(Old, 0, size_t(Start)) + Utf8Mid(Old, size_t(Start + Selected))
                               : Shorter);
    }
    return false;
  }
  if (Key < 32 || Key == 127) return false;
  // The grid decides first whether the field takes the character and the record may change.
  if (FDBGrid && !FDBGrid->CanEditAcceptKey(Key)) {
    MessageBeep(0);
    Key = 0;
    return true;
  }
  if (!EditCanModify()) {
    Key = 0;
    return true;
  }
  const std::string Before = Utf8Mid(Old, 0, size_t(Start));
  const std::string After = Utf8Mid(Old, size_t(Start + Selected));
  std::string Candidate = Before;
  Utf8Append(Candidate, Key);
  Candidate += After;
  if (MaxLength() > 0 && int(Utf8Length(Candidate)) > MaxLength() && int(Utf8Length(Candidate)) > Length)
    return false;
  const bool AutoFill = FPicture->AutoFill();
  TkvPictureValidator Validator(Mask, AutoFill);
  TkvPictureResult Result = Validator.CheckText(Candidate, AutoFill);
  if (AutoFill && Result == pmrError && FDBGrid) {
    // A character that only fits after a literal blank: the blank goes in first.
    std::string WithBlank = Before + " " + After;
    if (Validator.CheckText(WithBlank, AutoFill) != pmrError) {
      Utf8Append(WithBlank, Key);
      Candidate = WithBlank;
      Result = Validator.CheckText(Candidate, AutoFill);
    }
  }
  const bool WholeSelected = Start == 0 && Selected >= Length && Length > 0;
  // What the key added (its character and any literals filled in), against the text with the
  // selection gone.
  const int Growth = int(Utf8Length(Candidate)) - (Length - Selected);
  switch (Result) {
    case pmrComplete:
    case pmrIncomplete: {
      SetText(Candidate);
      if (FDBGrid) FDBGrid->SetEditText(Candidate);
      int Caret;
      if (WholeSelected)
        Caret = int(Utf8Length(Candidate));
      else if (Growth > 0)
        Caret = Start + Growth;
      else
        Caret = Result == pmrComplete ? Start + 1 : Start;
      SetSelStart(Caret);
      SetSelLength(0);
      Key = 0;
      ReportCheck(Result == pmrComplete);
      return true;
    }
    case pmrError:
      if (Start + Selected < Length) {
        ReportCheck(false);
        return false;
      }
      MessageBeep(0);
      Key = 0;
      return true;
    default:
      ReportCheck(true);
      return false;
  }
}

void TkvInplaceEdit::BoundsChanged() {
  RECT Format{1, 2, Width() - 2, Height()};
  if (FDBGrid) {
    const TkvDBGridOptions Options = FDBGrid->Options();
    // A fixed data column keeps its line on the left visible beside the editor.
    if (FDBGrid->Col() < FDBGrid->LeftCol() && !Options.Contains(dgColLinesDisableFixed)) {
      const int Narrower = Options.Contains(dgColLines) ? 1 : 2;
      // Right to left that line shows on the editor's right: the editor keeps clear of it there.
      if (FDBGrid->UseRightToLeftAlignment())
        SetBounds(Left() + Narrower - 1, Top(), Width() - Narrower, Height());
      else
        SetBounds(Left() + 1, Top(), Width() - Narrower, Height());
      Format.right = Width() - 2;
    }
    if (Options.Contains(dgRowLinesDisableFixed)) Format.top = 1;
  }
  Perform(EM_SETRECTNP, 0, LPARAM(&Format));
  Perform(EM_SCROLLCARET, 0, 0);
}
