// The bound edit: field binding through the data link, key handling (grid hand-over, locks,
// numeric filter, date and time completion on Space), focus entry and exit, paste and cut.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kvcontrols/editors/common/kvdatetextutils.h"
#include "kvcontrols/editors/common/kvdrawing.h"
#include "kvcontrols/editors/common/kvhelpers.h"
#include "kvcontrols/editors/common/kvintl.h"
#include "kvcontrols/editors/common/kvtextutils.h"
#include "kvcontrols/editors/edits/kvedit.h"
#include "platform/db/datalink.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/numericfields.h"
#include "platform/db/textfields.h"
#include "platform/forms/core/controlcanvas.h"
#include "platform/forms/core/form.h"
#include "platform/forms/core/screen.h"
#include "platform/gdi/font.h"
#include "platform/gdi/gdiobj.h"
#include "platform/gdi/rect.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/numberformat.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/unicode.h"
#include "platform/user/user.h"

namespace {

// Draws again the windows inside Edit (a button) that lie in Area (Edit's client coordinates).
void RedrawInnerWindows(TWinControl* Edit, const RECT& Area) {
  // Only visible windowed children that already have a handle are considered. Each one overlapping
  // Area is redrawn at once (RDW_UPDATENOW), together with its own children.
  for (int Index = 0; Index < Edit->ControlCount(); ++Index) {
    auto* Inner = dynamic_cast<TWinControl*>(Edit->Controls(Index));
    if (!Inner || !Inner->HandleAllocated() || !Inner->Visible()) continue;
    const RECT Bounds = Inner->BoundsRect();
    RECT Common{};
    if (!IntersectRect(&Common, &Bounds, &Area)) continue;
    RedrawWindow(Inner->HandleIfAllocated(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }
}

int CodePoints(const std::string& Text) {
  return int(Utf8Length(Text));
}

bool EndsWith(const std::string& Text, char Ch) {
  return !Text.empty() && Text.back() == Ch;
}

std::string Padded(int Value, bool TwoDigits) {
  char Buffer[16];
  // Padded(7, true) gives "07" and Padded(7, false) gives "7". The 16-byte buffer holds any int.
  std::snprintf(Buffer, sizeof Buffer, TwoDigits ? "%02d" : "%d", Value);
  return Buffer;
}

// Returns true only for integer and float fields with a non-empty DisplayFormat, and IsInteger
// tells which of the two it is. Other numeric field classes return false and are handled as plain
// text by the callers.
bool IsNumericWithFormat(const TField* Field, bool& IsInteger) {
  const auto* Numeric = dynamic_cast<const TNumericField*>(Field);
  if (!Numeric || Numeric->DisplayFormat().empty()) return false;
  if (dynamic_cast<const TIntegerField*>(Field)) {
    IsInteger = true;
    return true;
  }
  if (dynamic_cast<const TFloatField*>(Field)) {
    IsInteger = false;
    return true;
  }
  return false;
}

}  // namespace

TkvDBCustomEdit::TkvDBCustomEdit(TComponent* AOwner) : TkvCustomMaskEdit(AOwner) {
  // The window starts read-only. It becomes writable through EditingChange, through typing,
  // pasting or Delete, or through Loaded for an unbound edit.
  SetWindowReadOnly(true);
  FAutoSize = true;
  FControlStyle.Include(csReplicatable);
  FDataLink = std::make_unique<TFieldDataLink>();
  FDataLink->SetControl(this);
  FDataLink->OnDataChange = TNotifyEvent(this, &TkvDBCustomEdit::DataChange);
  FDataLink->OnEditingChange = TNotifyEvent(this, &TkvDBCustomEdit::EditingChange);
  FDataLink->OnUpdateData = TNotifyEvent(this, &TkvDBCustomEdit::UpdateData);
  FUsePictureMask = true;
  FAutoFillDate = true;
  RecomputeTextMargin();
}

// The handlers are cleared before the source is detached, so detaching can no longer call
// DataChange, EditingChange or UpdateData on this edit.
TkvDBCustomEdit::~TkvDBCustomEdit() {
  FDataLink->OnDataChange = TNotifyEvent();
  FDataLink->OnEditingChange = TNotifyEvent();
  FDataLink->OnUpdateData = TNotifyEvent();
  FDataLink->SetDataSource(nullptr);
}

// ---- properties ----------------------------------------------------------------------------

TDataSource* TkvDBCustomEdit::DataSource() const {
  return FDataLink->DataSource();
}

void TkvDBCustomEdit::SetDataSource(TDataSource* Value) {
  // The free notification moves from the old source to the new one, so Notification can drop a
  // source that is freed while linked.
  if (FDataLink->DataSource() == Value) return;
  if (FDataLink->DataSource()) FDataLink->DataSource()->RemoveFreeNotification(this);
  FDataLink->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
}

const std::string& TkvDBCustomEdit::DataField() const {
  return FDataLink->FieldName();
}

void TkvDBCustomEdit::SetDataField(const std::string& Value) {
  // This runs before the field changes, so a MaxLength copied from the old string field's size is
  // cleared while that field is still there. DataChange can then take the new field's size.
  if (!ComponentState().Contains(csDesigning)) ResetMaxLength();
  FDataLink->SetFieldName(Value);
}

bool TkvDBCustomEdit::ReadOnly() const {
  return FDataLink->ReadOnly();
}

void TkvDBCustomEdit::SetReadOnly(bool Value) {
  FDataLink->SetReadOnly(Value);
  // A bound edit's window follows the link's editing state instead.
  if ((Value && FDataLink->DataSet()) || ComponentState().Contains(csLoading)) return;
  SetWindowReadOnly(Value);
}

void TkvDBCustomEdit::SetEditAlignment(TkvEditAlignment Value) {
  if (FEditAlignment == Value) return;
  FEditAlignment = Value;
  RecreateWnd();
}

void TkvDBCustomEdit::SetUnboundAlignment(TAlignment Value) {
  if (FUnboundAlignment == Value) return;
  FUnboundAlignment = Value;
  Invalidate();
}

TField* TkvDBCustomEdit::Field() const {
  return FDataLink->Field();
}

void TkvDBCustomEdit::ResetMaxLength() {
  // A limit that came from the field's size follows the field.
  if (auto* StringField = dynamic_cast<TStringField*>(Field()))
    if (MaxLength() > 0 && MaxLength() == StringField->Size()) SetMaxLength(0);
}

// Marking as modified is refused when the link or the field is read-only. The link is told of the
// change only outside browse state. Passing false always goes straight through.
void TkvDBCustomEdit::SetModifiedFlag(bool Value) {
  if (Value) {
    if (Field() && (FDataLink->ReadOnly() || Field()->ReadOnly())) return;
    if (DataSource() && DataSource()->State() != dsBrowse) FDataLink->Modified();
  }
  SetModified(Value);
}

// A bound edit's kind follows its field's class. An unbound edit's kind follows FUnboundDataType.
bool TkvDBCustomEdit::IsDateKind() const {
  if (const TField* F = Field()) return dynamic_cast<const TDateField*>(F) != nullptr;
  return FUnboundDataType == kvEdtDate;
}

bool TkvDBCustomEdit::IsTimeKind() const {
  if (const TField* F = Field()) return dynamic_cast<const TTimeField*>(F) != nullptr;
  return FUnboundDataType == kvEdtTime;
}

bool TkvDBCustomEdit::IsDateTimeKind() const {
  // A date or a time field is a date-time field too.
  if (const TField* F = Field()) return dynamic_cast<const TDateTimeField*>(F) != nullptr;
  return FUnboundDataType == kvEdtDateTime;
}

// An edit hosted in an inspector is always left-justified, whatever its field says.
TAlignment TkvDBCustomEdit::GetEffectiveAlignment() const {
  if (kvParentIsInspector(this)) return taLeftJustify;
  if (Field()) return FFieldAlignment;
  return FUnboundAlignment;
}

// With no data source nothing is locked. Otherwise typing is refused only when the source neither
// auto-edits nor is already in edit or insert state.
bool TkvDBCustomEdit::IsEditLocked() const {
  TDataSource* Source = DataSource();
  return Source && !Source->AutoEdit() && Source->State() != dsEdit && Source->State() != dsInsert;
}

// Memo-like blobs are read and written through AsString instead of EditText and DisplayText (see
// DataChange and UpdateData).
bool TkvDBCustomEdit::IsMemoField() const {
  const TField* F = Field();
  if (!F || !F->IsBlob()) return false;
  return F->DataType() == ftMemo || F->DataType() == ftOraBlob || F->DataType() == ftOraClob;
}

void TkvDBCustomEdit::StartEdit() {
  if (!IsEditLocked()) FDataLink->Edit();
}

// An unbound edit can always change. A bound one can change when the link enters edit mode.
// Otherwise a calculated or lookup field still can, provided neither the edit nor the field is
// read-only and its data set can modify.
bool TkvDBCustomEdit::EditCanModify() {
  TField* F = Field();
  if (!F) return true;
  if (FDataLink->Edit()) return true;
  return !ReadOnly() && (F->Calculated() || F->Lookup()) && !F->ReadOnly() && F->DataSet() &&
         F->DataSet()->CanModify();
}

// A bound edit reloads the field through the link. An unbound one restores FStartValue, the text
// saved by CMEnter.
void TkvDBCustomEdit::Reset() {
  if (Field())
    FDataLink->Reset();
  else
    SetText(FStartValue);
  SelectAll();
  SetModified(false);
  RecheckForEvent();
}

void TkvDBCustomEdit::Loaded() {
  TkvCustomMaskEdit::Loaded();
  ResetMaxLength();
  // SetReadOnly leaves the window alone while loading, so an unbound, writable edit is made
  // writable here once loading ends.
  if (!Field() && !ReadOnly()) SetWindowReadOnly(false);
}

void TkvDBCustomEdit::Notification(TComponent* AComponent, TOperation Operation) {
  TkvCustomMaskEdit::Notification(AComponent, Operation);
  if (Operation == opRemove && FDataLink && AComponent == DataSource()) FDataLink->SetDataSource(nullptr);
}

void TkvDBCustomEdit::Change() {
  // While loading, changes only mirror stored values and do not mark the edit as modified.
  if (!ComponentState().Contains(csLoading)) {
    if (!Field()) SetModifiedFlag(true);
    if (FSetModifiedInChangeEvent) SetModified(true);
  }
  // A transparent edit shows what lies behind it: that must be painted again under new text.
  if (!FFocused && FFrame->IsTransparentInEffect()) FFrame->RefreshTransparentBackground(false, true);
  TCustomMaskEdit::Change();
}

// ---- the data link -------------------------------------------------------------------------

void TkvDBCustomEdit::DataChange(TObject*) {
  TField* F = Field();
  // With no field the mask is cleared, and the text is emptied at run time or shows the
  // component's name in the designer.
  if (!F) {
    FFieldAlignment = taLeftJustify;
    SetEditMask("");
    SetText(ComponentState().Contains(csDesigning) ? Name() : "");
    return;
  }
  // A change of the field's alignment first empties the text and then repaints with the new
  // alignment.
  if (FFieldAlignment != F->Alignment()) {
    SetText("");
    FFieldAlignment = F->Alignment();
    Invalidate();
  }
  // The field's EditMask applies only when no picture mask is in use.
  if (!PictureMaskInUse()) SetEditMask(F->EditMask());
  // At run time, a string field's Size becomes the limit only when no MaxLength is set.
  // ResetMaxLength clears it again when the field changes.
  if (!ComponentState().Contains(csDesigning))
    if (auto* StringField = dynamic_cast<TStringField*>(F))
      if (MaxLength() == 0) SetMaxLength(StringField->Size());
  // A focused edit whose link can modify, and any memo field, gets the editable form. Other cases
  // show the field's display text, for example with its display format applied.
  if ((FFocused || IsMemoField()) && FDataLink->CanModify())
    SetText(IsMemoField() ? F->AsString() : F->EditText());
  else
    SetText(IsMemoField() ? F->AsString() : F->DisplayText());
  SetModified(false);
}

void TkvDBCustomEdit::EditingChange(TObject*) {
  SetWindowReadOnly(!FDataLink->Editing());
}

// Keeps only the characters typed into non-literal mask positions. It drops blanks from the padded
// end (from the front for a reversed mask), turns any other blanks into spaces and trims trailing
// spaces. For example, mask "99/99" showing "__/__" with blank '_' leaves nothing, so the result
// is true. It is false whenever the mask stores its literals or there is no mask.
bool TkvDBCustomEdit::EditMaskTextIsBlank() const {
  if (MaskStoreLiteralTemplate() || !IsMasked()) return false;
  const TEditMask& EditMask = Mask();
  const std::u32string Shown = Utf8ToUtf32(EditText());
  std::u32string Kept;
  for (size_t Index = 0; Index < Shown.size() && Index < EditMask.Length(); ++Index)
    if (!EditMask.IsLiteral(Index)) Kept += Shown[Index];
  const char32_t Blank = EditMask.Blank();
  if (EditMask.Reverse()) {
    while (!Kept.empty() && Kept.front() == Blank) Kept.erase(Kept.begin());
  } else {
    while (!Kept.empty() && Kept.back() == Blank) Kept.pop_back();
  }
  for (char32_t& Ch : Kept)
    if (Ch == Blank) Ch = U' ';
  while (!Kept.empty() && Kept.back() == U' ') Kept.pop_back();
  return Kept.empty();
}

void TkvDBCustomEdit::UpdateData(TObject*) {
  // This runs when the link writes the record. A read-only window or an unbound edit writes
  // nothing.
  if (WindowReadOnly()) return;
  TField* F = Field();
  if (!F) return;
  if (PictureMaskInUse()) {
    // A text that fails the picture mask is reported through kvReportInvalidValue, which calls
    // DoInvalidValue. An edit mask is validated only when something was typed into it.
    if (!IsPictureValid(Text())) kvReportInvalidValue(F, [&] { DoInvalidValue(F); });
  } else if (!(IsMasked() && EditMaskTextIsBlank())) {
    ValidateEdit();
  }
  if (!Modified()) return;
  std::string Value;
  GetValueText(Value);
  if (IsMemoField()) {
    F->SetAsString(Value);
    return;
  }
  // Apart from memo fields, text is written only while the link is editing. Calculated and lookup
  // fields are the exception and are written even outside editing.
  if (!FDataLink->Editing() && !F->Calculated() && !F->Lookup()) return;
  if (Value.empty()) {
    F->SetText("");
    return;
  }
  // The date comes from a windowed scan that uses kvDefaultCenturyBase for short years. The time
  // of day is the fractional part of a full parse of the same text, and the two are added.
  if (dynamic_cast<TDateTimeField*>(F) && kvIsDateText(Value)) {
    TDateTime Date = 0, Full = 0;
    kvTryScanDateWindow(Value, Date, kvDefaultCenturyBase);
    TryStrToDateTime(Value, Full);
    F->SetAsDateTime(Date + (Full - DateOf(Full)));
    return;
  }
  // A mask that shows only literals and blanks clears the field to null instead of storing the
  // literals.
  if (IsMasked() && EditMaskTextIsBlank()) {
    F->Clear();
    return;
  }
  bool IsInteger = false;
  // For a field with a display format, the text is read back through that format first. If that
  // fails, it falls through to SetText.
  if (IsNumericWithFormat(F, IsInteger)) {
    long double Number = 0;
    const auto* Numeric = static_cast<TNumericField*>(F);
    if (kvFormattedTextToFloat(Value, Number, Numeric->DisplayFormat())) {
      if (IsInteger)
        kvSetWholeNumber(F, Number, Value);
      else
        kvSetFloatNumber(F, Number, Value);
      return;
    }
  }
  F->SetText(Value);
}

void TkvDBCustomEdit::DoInvalidValue(TField* AField) {
  if (kvGlobalIntl) kvGlobalIntl->DoValidationErrorUsingMask(this, AField);
}

// ---- keys ----------------------------------------------------------------------------------

bool TkvDBCustomEdit::HandGridKey(WORD& Key, TShiftState Shift) {
  // Works only when the parent is a grid. A memo with a partial selection keeps its keys: 3 of 10
  // characters selected returns false.
  auto* Grid = dynamic_cast<TWinControl*>(Parent());
  if (!Grid || !kvParentIsGrid(this)) return false;
  if (IsMemoField() && SelLength() > 0 && SelLength() < CodePoints(Text())) return false;
  const bool Alt = Shift.Contains(ssAlt), Ctrl = Shift.Contains(ssCtrl);
  const bool InInspector = kvParentIsInspector(this);
  const bool AlwaysShowEditor = kvHasOptionByName(Grid, "dgAlwaysShowEditor");
  const int Length = CodePoints(Text()), Start = SelStart(), Sel = SelLength();

  bool ToGrid = false;
  // Escape goes to the grid only when nothing was modified (otherwise KeyPress resets the edit).
  // Page keys and Up/Down go unless Alt is held, Insert goes unless Shift is held (Shift+Insert
  // pastes), and Delete goes only with Ctrl.
  switch (Key) {
    case VK_ESCAPE:
      ToGrid = !Modified();
      break;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN:
      ToGrid = !Alt;
      break;
    case VK_INSERT:
      ToGrid = !Shift.Contains(ssShift);
      break;
    case VK_DELETE:
      ToGrid = Ctrl;
      break;
    case VK_HOME:
    case VK_LEFT:
      if (Key == VK_LEFT && InInspector) break;
      // Caret keys leave the edit only when the grid always shows its editor. For example, with
      // "abc" and the caret at 0 with nothing selected, Home goes to the grid; with the caret at 1
      // it stays in the edit.
      ToGrid = AlwaysShowEditor &&
               (Ctrl || (Start == 0 && (Sel == 0 || Sel >= Length || (IsMasked() && Sel == 1))));
      break;
    case VK_END:
    case VK_RIGHT:
      if (Key == VK_RIGHT && InInspector) break;
      // End and Right leave the edit when the selection reaches the end and is either empty or the
      // whole text.
      ToGrid = AlwaysShowEditor && Start + Sel >= Length && (Sel == 0 || Start == 0);
      break;
    case VK_F2:
      // The grid's OnKeyDown sees F2 first. If it leaves the key as F2, the caret moves to the
      // end. The key is always consumed.
      if (Grid->OnKeyDown) Grid->OnKeyDown(Grid, Key, Shift);
      if (Key == VK_F2 && HasEditableText()) {
        SetSelStart(Length);
        SetSelLength(0);
      }
      Key = 0;
      return true;
    default:
      break;
  }
  // Without editable text there is no caret to move, so these keys always go to the grid.
  if (!HasEditableText() && (Key == VK_HOME || Key == VK_END || Key == VK_LEFT || Key == VK_RIGHT))
    ToGrid = true;
  if (ToGrid) {
    // Focus moves to the grid before the key is sent, so the grid handles it as its own keystroke.
    if (Grid->CanFocus()) Grid->SetFocus();
    if (Grid->Focused()) Grid->Perform(WM_KEYDOWN, Key, 0);
    Key = 0;
    return true;
  }
  const bool OtherActive = Screen && Screen->ActiveControl() && Screen->ActiveControl() != this;
  // Other keys reach the grid's OnKeyDown, except Enter and Tab while another control is active.
  // The edit skips its own handling when that handler set Key to 0.
  if (!((Key == VK_RETURN || Key == VK_TAB) && OtherActive))
    if (Grid->OnKeyDown) Grid->OnKeyDown(Grid, Key, Shift);
  return Key == 0;
}

void TkvDBCustomEdit::KeyDown(WORD& Key, TShiftState Shift) {
  if (HandGridKey(Key, Shift)) return;
  TkvCustomMaskEdit::KeyDown(Key, Shift);
  const bool ShiftInsert = Key == VK_INSERT && Shift.Contains(ssShift);
  // Delete and Shift+Insert change the text without a KeyPress, so editing starts and the
  // modification is marked here. A locked edit swallows them.
  if (Key == VK_DELETE || ShiftInsert) {
    if (DataSource()) {
      if (IsEditLocked()) {
        Key = 0;
        return;
      }
      FDataLink->Edit();
      SetModifiedFlag(true);
    } else if (!ReadOnly()) {
      SetWindowReadOnly(false);
    }
  }
}

void TkvDBCustomEdit::KeyPress(char32_t& Key) {
  if (kvParentIsGrid(this)) {
    // The hosting grid sees typed characters first (its OnKeyPress).
    if (auto* Grid = dynamic_cast<TWinControl*>(Parent()); Grid && Grid->OnKeyPress)
      Grid->OnKeyPress(Grid, Key);
    if (Key == 0) return;
  }
  // Tab is never typed into the edit.
  if (Key == 9) {
    Key = 0;
    return;
  }
  // Printable characters, Backspace, and Enter when returns are wanted count as edits. Control
  // keys such as Escape do not.
  const bool Editing = Key >= 32 || Key == 8 || (Key == 13 && FWantReturns);
  if (Editing) {
    TDataSource* Source = DataSource();
    // A locked source swallows every edit key, as IsEditLocked would.
    if (Source && Source->State() != dsEdit && Source->State() != dsInsert && !Source->AutoEdit()) {
      Key = 0;
      return;
    }
    TField* F = Field();
    if (!F) {
      if (ReadOnly()) return;
      SetWindowReadOnly(false);
    } else if ((F->Calculated() || F->Lookup()) && !ReadOnly()) {
      if (F->ReadOnly() || !F->DataSet() || !F->DataSet()->CanModify()) return;
      F->DataSet()->Edit();
      SetWindowReadOnly(false);
    }
  }

  // In date and time edits, Space completes the next date or time part instead of typing a blank.
  if (Key == U' ' && AutoCompleteDateTime(Key)) {
    RecheckForEvent();
    return;
  }

  // The picture mask (and the class library's edit mask) come next.
  const std::string Before = Text();
  const char32_t Typed = Key;
  TkvCustomMaskEdit::KeyPress(Key);
  bool DropAtEnd = false;
  // When the mask took the key, FModifiedInKeyPress decides whether the change is marked here or
  // passed on to the field checks below.
  if (Key == 0) {
    if (FModifiedInKeyPress && Text() != Before) SetModifiedFlag(true);
    if (!IsMasked() || FModifiedInKeyPress) return;
    // The edit mask took the key; the checks below still see it, and it is dropped after them.
    Key = Typed;
    DropAtEnd = true;
  }

  std::string Display;
  if (Key >= 32 && !GetDisplayText(Text(), Display)) {
    if (TField* F = Field()) {
      bool IsInteger = false;
      bool Refuse = false;
      // Formatted integer fields accept only digits and signs; formatted float fields also accept
      // E and the decimal separator. Other fields ask IsValidChar. For example, 'a' in a formatted
      // integer field beeps and is dropped.
      if (IsNumericWithFormat(F, IsInteger)) {
        const bool Sign = Key == U'+' || Key == U'-' || (Key >= U'0' && Key <= U'9');
        Refuse = IsInteger ? !Sign
                           : !(Sign || Key == U'E' || Key == U'e' ||
                               Key == char32_t(FormatSettings().DecimalSeparator));
      } else {
        Refuse = !F->IsValidChar(Key);
      }
      if (Refuse) {
        MessageBeep(0);
        Key = 0;
        return;
      }
    }
  }

  const bool InCustomDBGrid = kvParentIsCustomDBGrid(this);
  // Besides Backspace and printable characters, the codes 22 and 24 (Ctrl+V and Ctrl+X) also
  // change the text, so editing starts and the modification is marked.
  if (Key == 8 || Key == 22 || Key == 24 || Key >= 32) {
    FDataLink->Edit();
    SetModifiedFlag(true);
    if (!HasEditableText()) Key = 0;
  } else if (Key == 9) {
    // Tab is dropped inside the library's DB grid.
    if (InCustomDBGrid) Key = 0;
  } else if (Key == 13 || Key == 10) {
    // Enter, and Ctrl+M or Ctrl+J that type the same breaks. Without WantReturns they type
    // nothing: a borderless edit is multi-line only to place its one line, and a break in it
    // corrupts the value (a number no longer reads, the settings file refuses it).
    if (FWantReturns) {
      FDataLink->Edit();
      SetModifiedFlag(true);
    } else {
      Key = 0;
    }
  } else if (Key == 27) {
    // Escape restores the field or start value and returns focus to a hosting DB grid.
    Reset();
    Invalidate();
    Key = 0;
    if (InCustomDBGrid)
      if (auto* Grid = dynamic_cast<TWinControl*>(Parent()); Grid && Grid->CanFocus()) Grid->SetFocus();
  }
  // A key already handled by the edit mask is dropped after the checks have seen it.
  if (DropAtEnd) Key = 0;
}

bool TkvDBCustomEdit::AutoCompleteDateTime(char32_t& Key) {
  // DateTime is true only for a plain date-time field or type, because date and time fields are
  // date-time fields too.
  const bool Time = IsTimeKind(), DateTime = IsDateTimeKind() && !IsTimeKind() && !IsDateKind();
  const bool Date = IsDateKind();
  if (!Time && !DateTime && !Date) return false;
  // Ctrl+Space, auto-fill turned off, or a picture that fills itself lets Space through unchanged.
  if (GetKeyState(VK_CONTROL) < 0 || !FAutoFillDate) return false;
  if (FPicture->AutoFill() && PictureMaskInUse()) return false;
  // A read-only edit beeps and returns false, so Space goes on to the usual key handling.
  if (ReadOnly()) {
    MessageBeep(0);
    return false;
  }
  std::string Value = Text();
  const int Length = CodePoints(Value);
  const int Caret = SelStart();
  const bool WholeSelected = Caret == 0 && SelLength() >= Length;
  if (WindowReadOnly() && Field()) return false;
  // Completion happens only with the caret at the end or the whole text selected. With "1/10" and
  // the caret at 2, Space is typed normally.
  if (!(Caret >= Length || WholeSelected)) return false;

  if (WholeSelected) Value.clear();
  const TFormatSettings& Settings = FormatSettings();
  const char DateSep = Settings.DateSeparator, TimeSep = Settings.TimeSeparator;
  const TDateTime Today = ::Date(), Moment = Now();
  // From here Space is consumed. A locked edit consumes it without changing anything.
  Key = 0;
  if (IsEditLocked()) return true;
  FDataLink->Edit();
  if (WindowReadOnly()) SetWindowReadOnly(false);

  // Finish writes the text as edit text and puts the caret at its end. Mark is false when only a
  // separator was added, so that alone does not modify the field.
  const auto Finish = [&](const std::string& NewText, bool Mark) {
    SetTextAsEdit(NewText);
    SetSelStart(CodePoints(NewText));
    SetSelLength(0);
    if (Mark) SetModifiedFlag(true);
  };

  const int DateSeparators = kvCountChar(Value, char32_t(DateSep));
  TkvDateTimePart Part;
  if (Time) {
    Part = kvTimePartAt(CodePoints(Value), Value);
  } else if (Value.empty()) {
    const int Order = kvDateOrder(Settings.ShortDateFormat);
    // An empty date starts with the first part of the locale's short date order: day for DMY, year
    // for YMD, month otherwise.
    Part = Order == kvOrderDMY ? dtpDay : Order == kvOrderYMD ? dtpYear : dtpMonth;
  } else if (DateSeparators < 2 && !EndsWith(Value, DateSep)) {
    // "1/10" first gets its separator; the next Space adds the year.
    Finish(Value + DateSep, false);
    return true;
  } else {
    Part = kvDateTimePartAt(CodePoints(Value), Value, false);
  }

  uint16_t Year, Month, Day, Hour, Minute, Second, MSec;
  DecodeDate(Today, Year, Month, Day);
  DecodeTime(Moment, Hour, Minute, Second, MSec);
  const std::string LowerFormat = LowerCase(Settings.ShortDateFormat);

  // A complete date, or a time kind, takes no further date part: the time comes next (a plain
  // date kind then stops below, where time parts are refused).
  const bool DatePart = Part == dtpDay || Part == dtpMonth || Part == dtpYear;
  // Once two date separators are present and the text does not end in one, the date is complete,
  // so the next part is the hour. Time kinds never take date parts.
  if (DatePart && (Time || (DateSeparators >= 2 && !EndsWith(Value, DateSep)))) Part = dtpHour;
  if (Part == dtpDay || Part == dtpMonth || Part == dtpYear) {
    // The missing part is filled from today. A one-digit day or month gets a leading zero when the
    // short format contains "dd" or "mm". The year is written in full when the format contains
    // "yyyy", otherwise as two digits.
    if (Part == dtpDay)
      Value += Padded(Day, LowerFormat.find("dd") != std::string::npos);
    else if (Part == dtpMonth)
      Value += Padded(Month, LowerFormat.find("mm") != std::string::npos);
    else if (Settings.ShortDateFormat.find("yyyy") != std::string::npos)
      Value += Padded(Year, false);
    else
      Value += Padded(Year % 100, true);
    // A separator follows each part until the date has two separators.
    if (!EndsWith(Value, DateSep) && kvCountChar(Value, char32_t(DateSep)) < 2) Value += DateSep;
    Finish(Value, true);
    return true;
  }

  // A plain date edit never adds time parts.
  if (!Time && !DateTime) return true;
  const bool HasAM = !Settings.TimeAMString.empty();
  const std::string Upper = UpperCase(Value);
  bool HasMarker;
  // With an AM string, the text is complete once it contains the first letter of the AM or PM
  // string. Without one, it is complete when it has two time separators and does not end in one.
  if (HasAM) {
    const char AM = UpperCase(Settings.TimeAMString).front();
    const char PM = Settings.TimePMString.empty() ? AM : UpperCase(Settings.TimePMString).front();
    HasMarker = Upper.find(AM) != std::string::npos || Upper.find(PM) != std::string::npos;
  } else {
    HasMarker = kvCountChar(Value, char32_t(TimeSep)) >= 2 && !EndsWith(Value, TimeSep);
  }
  if (HasMarker) return true;

  if (Part == dtpSecond) {
    // "9:05:30" is complete: the marker comes next.
    const size_t Last = Value.rfind(TimeSep);
    if (Last != std::string::npos && Value.size() - Last - 1 >= 2) Part = dtpAMPM;
  }
  switch (Part) {
    case dtpHour: {
      if (DateTime && !EndsWith(Value, ' ')) {
        Finish(Value + ' ', false);
        return true;
      }
      // On a 12-hour clock hour 0 shows as 12 and hour 15 as 3, so Space on "" gives "3:" at 15
      // o'clock.
      int Shown = Hour;
      if (HasAM) {
        Shown = Hour % 12;
        if (Shown == 0) Shown = 12;
      }
      Value += Padded(Shown, false) + TimeSep;
      break;
    }
    case dtpMinute:
      // The minute gets its separator with one Space and its value with the next.
      if (!EndsWith(Value, TimeSep)) {
        Finish(Value + TimeSep, false);
        return true;
      }
      Value += Padded(Minute, true) + TimeSep;
      break;
    case dtpSecond:
      Value += Padded(Second, true);
      break;
    case dtpAMPM:
      // Without an AM string there is no marker to add. Otherwise "AM" is added before noon and
      // "PM" from noon on.
      if (!HasAM) return true;
      if (!EndsWith(Value, ' ')) Value += ' ';
      Value += Hour < 12 ? "AM" : "PM";
      break;
    default:
      return true;
  }
  Finish(Value, true);
  return true;
}

void TkvDBCustomEdit::CNKeyDown(TMessage& Message) {
  const WORD Key = Message.CharCode();
  const TShiftState Shift = KeyDataToShiftState(Message.KeyData());
  // Only Enter, Escape and Tab get the special handling below, and never in the designer.
  if (ComponentState().Contains(csDesigning) || (Key != VK_RETURN && Key != VK_ESCAPE && Key != VK_TAB)) {
    TkvCustomMaskEdit::Dispatch(Message);
    return;
  }
  if (Key == VK_RETURN && FWantReturns && !Shift.Contains(ssCtrl)) {
    Message.Result = 0;  // the window types the line end
    return;
  }
  // An open list closes at Enter or Escape, in the combo's own key handling: the form must not
  // take them as its dialog keys (Escape cancelled the whole dialog, Enter pressed its default
  // button).
  if (IsDroppedDown() && (Key == VK_RETURN || Key == VK_ESCAPE)) {
    Message.Result = 0;
    return;
  }
  auto* Grid = kvParentIsGrid(this) ? dynamic_cast<TWinControl*>(Parent()) : nullptr;
  const bool Tabs = Grid && kvHasOptionByName(Grid, "goTabs");
  // An open drop-down takes Enter and Escape itself (it closes); only then do they go on.
  if (IsDroppedDown()) Grid = nullptr;
  // Enter, and Tab when the grid has goTabs, move to the grid as a key down there. Result 1 tells
  // the sender the key was handled.
  if (Grid && (Key == VK_RETURN || (Key == VK_TAB && Tabs))) {
    if (Grid->CanFocus()) Grid->SetFocus();
    if (Grid->Focused()) Grid->Perform(WM_KEYDOWN, Key, Message.LParam);
    Message.Result = 1;
    return;
  }
  // A multi-line window claims Enter and Escape for itself, so they are offered to the parent as
  // CN_KEYDOWN when the edit is unmodified or Enter types nothing. A nonzero answer means the
  // parent used the key.
  if ((Key == VK_RETURN || Key == VK_ESCAPE) && (!Modified() || (Key == VK_RETURN && !FWantReturns)) &&
      FHandle && (GetWindowLongA(FHandle, GWL_STYLE) & LONG(ES_MULTILINE)) && Parent() &&
      Parent()->HandleAllocated()) {
    if (SendMessageA(Parent()->HandleIfAllocated(), CN_KEYDOWN, Message.WParam, Message.LParam) != 0) {
      Message.Result = 1;
      return;
    }
  }
  TkvCustomMaskEdit::Dispatch(Message);
}

// ---- focus ---------------------------------------------------------------------------------

void TkvDBCustomEdit::CMEnter(TMessage& Message) {
  SetEditRect();
  if (!FFocused) {
    FFocused = true;
    if (GetEffectiveAlignment() != taLeftJustify && !IsMasked()) Invalidate();
    // A bound edit resets the link. An unbound edit saves its text so Reset can restore it on
    // Escape.
    if (Field())
      FDataLink->Reset();
    else
      FStartValue = Text();
  }
  // A borderless edit keeps a box of lines for its formatting rectangle, and the plain edit's
  // entry selects no box of lines: this one is a single line to the user, whose typing replaces
  // it (an option row entered by the keyboard would otherwise put the digits before the value).
  if (AutoSelect() && !ControlState().Contains(csLButtonDown)) SelectAll();
  TkvCustomMaskEdit::Dispatch(Message);
  if (!HasEditableText()) Invalidate();
  if (FFrame->IsTransparentInEffect()) {
    // Editing happens on an opaque window.
    FFrame->SetCreateTransparent(false);
    if (FHandle)
      SetWindowLongA(FHandle, GWL_EXSTYLE, GetWindowLongA(FHandle, GWL_EXSTYLE) & ~LONG(WS_EX_TRANSPARENT));
    Invalidate();
  }
  if (FFrame->Enabled()) Invalidate();
}

void TkvDBCustomEdit::DoEnter() {
  // The picture mask is refreshed from the data set before entry, in case the data set's
  // PictureMasks changed.
  FPicture->RefreshFromDataSet();
  TkvCustomMaskEdit::DoEnter();
  if (kvParentIsDBGrid(this)) SelectAll();
  // An unbound edit starts each visit unmodified.
  if (!Field()) SetModified(false);
}

void TkvDBCustomEdit::CMExit(TMessage& Message) {
  const bool WasModified = Modified();
  // A refused value keeps the focus here, selected and still pending.
  TScopeExit KeepEditing([this, WasModified] {
    SelectAll();
    if (CanFocus()) SetFocus();
    SetModified(WasModified);
  });
  // Dismiss is reached only when UpdateRecord returns, so the guard runs only when writing the
  // value raises.
  FDataLink->UpdateRecord();
  KeepEditing.Dismiss();
  TkvCustomMaskEdit::CMExit(Message);
  // After a picture error the edit stays in its focused state.
  if (!FDoExitPictureError) {
    FFocused = false;
    SetSelStart(0);
  }
  if (!HasEditableText()) Invalidate();
  // A transparent edit was made opaque on entry, so its window is recreated transparent again.
  if (FFrame->IsTransparentInEffect()) {
    FFrame->SetCreateTransparent(true);
    RecreateWnd();
  } else if (FFrame->Enabled()) {
    Invalidate();
    kvInvalidateTransparentParents(this);
  }
}

void TkvDBCustomEdit::WMPasteCut(TMessage& Message) {
  // An unbound, writable edit gets a writable window before the paste or cut. A read-only one
  // ignores the message.
  if (!Field()) {
    if (ReadOnly()) return;
    SetWindowReadOnly(false);
  }
  if (IsEditLocked()) return;
  StartEdit();
  TkvCustomMaskEdit::WMPasteCut(Message);
  SetModifiedFlag(true);
}

bool TkvDBCustomEdit::ExecuteAction(TBasicAction* Action) {
  return TkvCustomMaskEdit::ExecuteAction(Action) || (FDataLink && FDataLink->ExecuteAction(Action));
}

bool TkvDBCustomEdit::UpdateAction(TBasicAction* Action) {
  return TkvCustomMaskEdit::UpdateAction(Action) || (FDataLink && FDataLink->UpdateAction(Action));
}

void TkvDBCustomEdit::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_ENTER:
      CMEnter(Message);
      return;
    case CN_KEYDOWN:
      CNKeyDown(Message);
      return;
    case WM_UNDO:
      StartEdit();
      TkvCustomMaskEdit::Dispatch(Message);
      SetModifiedFlag(true);
      return;
    case CM_GETDATALINK:
      // The data link is handed out through the message result.
      Message.Result = LRESULT(FDataLink.get());
      return;
    case CM_MOUSEENTER:
      // DoMouseEnter fires OnMouseEnter itself.
      if (Message.LParam != 0)
        TkvCustomMaskEdit::Dispatch(Message);
      else
        DoMouseEnter();
      return;
    case CM_MOUSELEAVE: {
      POINT Cursor{};
      GetCursorPos(&Cursor);
      const RECT Client = ClientRect();
      if (Message.LParam != 0) {
        TkvCustomMaskEdit::Dispatch(Message);
        return;
      }
      // A leave reported while the cursor is still inside the client rectangle does not count as
      // leaving.
      if (HandleAllocated() && PtInRect(&Client, ScreenToClient(Cursor))) return;
      DoMouseLeave();
      return;
    }
    case WM_SETFOCUS:
      TkvCustomMaskEdit::Dispatch(Message);
      // Without editable text the focused edit shows no caret.
      if (!HasEditableText() && FHandle) HideCaret(FHandle);
      return;
    case CM_BIDIMODECHANGED:
      TkvCustomMaskEdit::Dispatch(Message);
      // The window takes its alignment (and a spin edit its line style) when it is made: a
      // reading order switched on a made window makes it again, or the text the user edits would
      // stay on the old side until something else did.
      if (FHandle && RightAlignedWindow() != bool(GetWindowLongA(FHandle, GWL_EXSTYLE) & WS_EX_RIGHT))
        RecreateWnd();
      return;
    case WM_VSCROLL:
      // A transparent edit, or one in a DB grid, takes the focus before it scrolls.
      if (!Focused() && ((FFrame->IsTransparentInEffect() && CanFocus()) || kvParentIsCustomDBGrid(this)))
        SetFocus();
      TkvCustomMaskEdit::Dispatch(Message);
      return;
    case CM_FONTCHANGED:
      TkvCustomMaskEdit::Dispatch(Message);
      RecomputeTextMargin();
      // The edit rectangle is not recomputed while the owner is still loading.
      if (!(Owner() && Owner()->ComponentState().Contains(csLoading))) SetEditRect();
      // A borderless, auto-sized edit outside a grid fits its height to the new font.
      if (FFrame->Enabled() && AutoSize() && !kvParentIsGrid(this) && BorderStyle() == bsNone)
        FFrame->AdjustHeight();
      return;
    case WM_SIZE:
      TkvCustomMaskEdit::Dispatch(Message);
      SetEditRect();
      return;
    case WM_PAINT: {
      // A parent that does not clip its children (one holding a transparent editor) paints across
      // the windows inside this edit, its button, as well; they were not part of what the parent
      // invalidated, so they are drawn again after the edit.
      RECT Invalid{};
      const bool Repaint = FHandle && !Message.DC() && Parent() && Parent()->HandleAllocated() &&
                           !(GetWindowLongA(Parent()->HandleIfAllocated(), GWL_STYLE) & WS_CLIPCHILDREN) &&
                           GetUpdateRect(FHandle, &Invalid, FALSE);
      if (PaintsItself()) {
        PaintSelf(Message);
      } else {
        TkvCustomMaskEdit::Dispatch(Message);
        if (FFrame->IsFrameEffective() && FHandle) {
          TControlCanvas* Canvas = PaintCanvas();
          PaintFrame(Canvas);
          Canvas->FreeHandle();
        }
      }
      if (Repaint) RedrawInnerWindows(this, Invalid);
      return;
    }
    case WM_ERASEBKGND:
      // Paint copies in an inspector and unfocused transparent edits skip erasing, so what lies
      // behind them stays visible.
      if (kvIsPaintCopyInInspector(this) || (!FFocused && FFrame->IsTransparentInEffect())) {
        Message.Result = 1;
        return;
      }
      TkvCustomMaskEdit::Dispatch(Message);
      return;
    default:
      TkvCustomMaskEdit::Dispatch(Message);
      return;
  }
}

void TkvDBCustomEdit::RecomputeTextMargin() {
  // Controls are drawn new-style here, where the text keeps one pixel from the border.
  FTextMargin = 1;
}
