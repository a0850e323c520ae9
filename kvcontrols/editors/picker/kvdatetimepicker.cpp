/*
 * A data-aware date and time edit keeps one TDateTime value in FValue, shows it as text through a
 * display format, and exchanges it with a database field through a TFieldDataLink. Its kind (date,
 * time, or date and time) comes from the bound field's data type, or from FUnboundDataType when
 * unbound, and that kind decides the format, which part SetDate and SetTime touch, and what counts
 * as empty. Values come in through StoreValue (range-checked by whole days), the Set* methods,
 * paste and DataChange, and go out through UpdateData when CommitToField runs on exit. Zero stands
 * for "no value": FUserEmptied marks a deliberate clear, and FDigitEntryValue holds a value still
 * pending from typed digits. Dispatch routes the messages, and a registered message posted on exit
 * destroys the calendar popup later unless focus has come back.
 */
#include "kvcontrols/editors/picker/kvdatetimepicker.h"

#include <cmath>

#include "kvcontrols/editors/common/kvdatetextutils.h"
#include "kvcontrols/editors/common/kvhelpers.h"
#include "kvcontrols/editors/common/kvintl.h"
#include "platform/db/datalink.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/textfields.h"
#include "platform/forms/core/controlcanvas.h"
#include "platform/forms/core/form.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/unicode.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TkvCalendarOptions)
KORCAM_REGISTER_CLASS(TkvDTInterval)
KORCAM_REGISTER_CLASS(TkvDBCustomDateTimePicker)
KORCAM_REGISTER_CLASS(TkvDateComboButton)
KORCAM_REGISTER_CLASS(TkvPopupCalendar)
KORCAM_REGISTER_CLASS(TkvDBDateTimePicker)

using namespace kvdbdatetimepicker;

namespace {

// Datetime and timestamp fields both carry a date and a time of day; ftDate and ftTime fields are
// tested on their own by the callers.
bool IsDateTimeType(TFieldType Type) {
  return Type == ftDateTime || Type == ftTimeStamp;
}

// The whole-day part, truncated toward zero.
TDateTime WholeDays(TDateTime Value) {
  // For -1.25 this gives -1, not -2, so a value before the zero day stays on its own day.
  return std::trunc(Value);
}

// The time of day with the value's sign (negative values carry a negative fraction).
TDateTime Fraction(TDateTime Value) {
  // Example: 3.75 gives 0.75, and -1.25 gives -0.25.
  return Value - std::trunc(Value);
}

// A whole day plus a fraction, the fraction counting with the day's sign.
TDateTime Combine(TDateTime Day, TDateTime Fraction) {
  // Example: Combine(-2, 0.25) and Combine(-2, -0.25) both give -2.25, and Combine(3, -0.25) gives
  // 3.25; day 0 takes the positive branch.
  Fraction = std::fabs(Fraction);
  return Day < 0 ? Day - Fraction : Day + Fraction;
}

// Whether Value lies on a day before the minimum's. The limits are days, as the calendar and
// the keys take them: a minimum holding a time of day (a program's Now) must not refuse a value
// earlier on that same day, or an arrow key or a click on that day in the calendar would raise.
// Whole days also keep a time on a day before 30 December 1899 on its own day.
bool BeforeMinDay(TDateTime Value, TDateTime MinDate) {
  // Example: with a minimum of 45000.6 and a value of 45000.1, both whole days are 45000, so the
  // value is not refused.
  return WholeDays(Value) < WholeDays(MinDate);
}

// Marked [[noreturn]] so a range check can end in it; the message names the limit as a date only.
[[noreturn]] void RaiseAboveMax(TDateTime MaxDate) {
  throw EDateTimeError(Format("Date exceeds maximum of %s", DateToStr(MaxDate)));
}

[[noreturn]] void RaiseBelowMin(TDateTime MinDate) {
  throw EDateTimeError(Format("Date is less than minimum of %s", DateToStr(MinDate)));
}

}  // namespace

UINT kvDatePickerDestroyCalendarMessage() {
  // The function-local static registers the message once, on the first call;
  // RegisterWindowMessageA gives the same id for the same name everywhere.
  static const UINT Message = RegisterWindowMessageA("DATEPICKERDESTROYCALENDAR");
  return Message;
}

// ---- settings objects --------------------------------------------------------------------------

TkvCalendarOptions::TkvCalendarOptions(TControl* Control) {
  // The three sub-objects are owned here for the options' whole life; the setters below copy into
  // them with Assign and never replace them.
  FColors = std::make_unique<TkvDateTimeColors>(Control);
  FFont = std::make_unique<TFont>();
  FPopupYearOptions = std::make_unique<TkvPopupYearOptions>();
}

TkvCalendarOptions::~TkvCalendarOptions() = default;

void TkvCalendarOptions::SetColors(TkvDateTimeColors* Value) {
  // Assigning the owned object to itself is skipped; any other value has its settings copied in.
  if (Value != FColors.get()) FColors->Assign(Value);
}
void TkvCalendarOptions::SetFont(TFont* Value) {
  if (Value != FFont.get()) FFont->Assign(Value);
}
void TkvCalendarOptions::SetPopupYearOptions(TkvPopupYearOptions* Value) {
  if (Value != FPopupYearOptions.get()) FPopupYearOptions->Assign(Value);
}

// ---- construction ------------------------------------------------------------------------------

TkvDBCustomDateTimePicker::TkvDBCustomDateTimePicker(TComponent* AOwner) : TCustomEdit(AOwner) {
  // Called only so the message id exists before any message can be posted or compared in Dispatch.
  kvDatePickerDestroyCalendarMessage();
  FControlStyle.Include(csReplicatable);
  FCalendarAttributes = std::make_unique<TkvCalendarOptions>(this);
  FDataLink = std::make_unique<TFieldDataLink>();
  FDataLink->SetControl(this);
  // Field changes reach the picker through DataChange, and requests to write the field reach it
  // through UpdateData.
  FDataLink->OnDataChange = TNotifyEvent(this, &TkvDBCustomDateTimePicker::DataChange);
  FDataLink->OnUpdateData = TNotifyEvent(this, &TkvDBCustomDateTimePicker::UpdateData);
  FEpoch = kvGlobalIntl ? kvGlobalIntl->DefaultEpochYear() : 1950;
  FParentCtl3D = false;
  FCtl3D = true;
  FInterval = std::make_unique<TkvDTInterval>();
  FFrame = std::make_unique<TkvEditFrame>(this);
  // The button has to exist first, because its effects object is created with FButton.
  CreateButton();
  FButtonEffects = std::make_unique<kvdatetimepicker::TkvComboButtonEffects>(this, FButton);
}

TkvDBCustomDateTimePicker::~TkvDBCustomDateTimePicker() {
  // The calendar goes first; the link's handlers are then cleared so that detaching the source
  // cannot call DataChange or UpdateData on a picker being destroyed.
  DestroyCalendar();
  FDataLink->OnDataChange.Clear();
  FDataLink->OnUpdateData.Clear();
  FDataLink->SetDataSource(nullptr);
}

void TkvDBCustomDateTimePicker::Loaded() {
  // The button is laid out once loading has finished.
  TCustomEdit::Loaded();
  LayoutButton();
}

void TkvDBCustomDateTimePicker::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomEdit::Notification(AComponent, Operation);
  // A removed data source unbinds the picker, which also resets the unbound kind to date and time.
  if (Operation == opRemove && FDataLink && AComponent == FDataLink->DataSource()) SetDataSource(nullptr);
  // The owner frees the calendar before this destructor runs.
  if (Operation == opRemove && AComponent == FCalendar) FCalendar = nullptr;
}

// ---- properties --------------------------------------------------------------------------------

void TkvDBCustomDateTimePicker::SetCalendarAttributes(TkvCalendarOptions* Value) {
  // A null or self-assignment is ignored; otherwise each calendar setting is copied over one by
  // one.
  if (Value == FCalendarAttributes.get() || !Value) return;
  FCalendarAttributes->SetAlignment(Value->Alignment());
  FCalendarAttributes->SetColors(Value->Colors());
  FCalendarAttributes->SetFont(Value->Font());
  FCalendarAttributes->SetOptions(Value->Options());
  FCalendarAttributes->SetPopupYearOptions(Value->PopupYearOptions());
  FCalendarAttributes->SetFirstDayOfWeek(Value->FirstDayOfWeek());
}

void TkvDBCustomDateTimePicker::SetInterval(TkvDTInterval* Value) {
  // Same rule as above: null or the owned object itself is ignored, and the two settings are
  // copied.
  if (Value == FInterval.get() || !Value) return;
  FInterval->SetMinutesInterval(Value->MinutesInterval());
  FInterval->SetRoundMinutes(Value->RoundMinutes());
}

void TkvDBCustomDateTimePicker::SetFrame(TkvEditFrame* Value) {
  if (Value && Value != FFrame.get()) FFrame->Assign(Value);
}

void TkvDBCustomDateTimePicker::SetButtonEffects(TkvButtonEffects* Value) {
  if (Value && Value != FButtonEffects.get()) FButtonEffects->Assign(Value);
}

void TkvDBCustomDateTimePicker::SetButtonStyle(TkvComboButtonStyle Value) {
  if (FButtonStyle == Value) return;
  FButtonStyle = Value;
  ButtonStyleChanged();
}

const std::string& TkvDBCustomDateTimePicker::DataField() const {
  return FDataLink->FieldName();
}

void TkvDBCustomDateTimePicker::SetDataField(const std::string& Value) {
  FDataLink->SetFieldName(Value);
  // Only an empty name resets the unbound kind to date and time; a non-empty name leaves it as it
  // was.
  if (Value.empty()) SetUnboundDataType(kvDTEdtDateTime);
}

TDataSource* TkvDBCustomDateTimePicker::DataSource() const {
  return FDataLink->DataSource();
}

void TkvDBCustomDateTimePicker::SetDataSource(TDataSource* Value) {
  // Setting the same source again changes nothing, except that a null source still resets the
  // unbound kind.
  if (FDataLink->DataSource() == Value) {
    if (!Value) SetUnboundDataType(kvDTEdtDateTime);
    return;
  }
  FDataLink->SetDataSource(Value);
  // FreeNotification lets Notification see the source being freed, so the link is cleared before
  // it can point at a freed source.
  if (Value)
    Value->FreeNotification(this);
  else
    SetUnboundDataType(kvDTEdtDateTime);
}

void TkvDBCustomDateTimePicker::SetDateFormat(TDTDateFormat Value) {
  if (FDateFormat == Value) return;
  FDateFormat = Value;
  RefreshText();
}

void TkvDBCustomDateTimePicker::SetEpoch(int32_t Value) {
  // Only stored; no refresh of the text follows.
  FEpoch = Value;
}

void TkvDBCustomDateTimePicker::SetUnboundDataType(TkvDTEditDataType Value) {
  if (FUnboundDataType == Value) return;
  FUnboundDataType = Value;
  RefreshText();
}

void TkvDBCustomDateTimePicker::SetDisplayFormat(const std::string& Value) {
  if (FDisplayFormat == Value) return;
  FDisplayFormat = Value;
  RefreshText();
}

bool TkvDBCustomDateTimePicker::ReadOnly() const {
  return FDataLink->ReadOnly();
}

void TkvDBCustomDateTimePicker::SetReadOnly(bool Value) {
  FDataLink->SetReadOnly(Value);
  TCustomEdit::SetReadOnly(Value);
}

void TkvDBCustomDateTimePicker::SetMaxDate(TDateTime Value) {
  // Zero means no limit on either side. A non-zero maximum below a set minimum throws and leaves
  // FMaxDate as it was; e.g. minimum 45000 and maximum 44999 raises the minimum's message.
  if (Value != 0 && FMinDate != 0 && Value < FMinDate) RaiseBelowMin(FMinDate);
  FMaxDate = Value;
}

void TkvDBCustomDateTimePicker::SetMinDate(TDateTime Value) {
  // Full values are compared here, not whole days; a minimum of 0 always passes, since it clears
  // the limit.
  if (FMaxDate != 0 && Value > FMaxDate) RaiseAboveMax(FMaxDate);
  FMinDate = Value;
}

// ---- kind --------------------------------------------------------------------------------------

TField* TkvDBCustomDateTimePicker::BoundField() const {
  // Null when there is no link or the link has no field, for an unbound picker or one whose field
  // cannot be resolved.
  return FDataLink ? FDataLink->Field() : nullptr;
}

bool TkvDBCustomDateTimePicker::IsUnboundButConfigured() const {
  // A source or field name is set but no field has resolved from it; such a picker shows empty
  // text.
  return !BoundField() && (FDataLink->DataSource() || !FDataLink->FieldName().empty());
}

bool TkvDBCustomDateTimePicker::IsDateOnly() const {
  if (TField* Field = BoundField()) return Field->DataType() == ftDate;
  return FUnboundDataType == kvDTEdtDate;
}

bool TkvDBCustomDateTimePicker::IsTimeOnly() const {
  if (TField* Field = BoundField()) {
    if (Field->DataType() == ftTime) return true;
    // A datetime or timestamp field shown with a format without date parts behaves as time-only.
    return IsDateTimeType(Field->DataType()) && !kvFormatHasDate(FullDisplayFormat());
  }
  return FUnboundDataType == kvDTEdtTime;
}

bool TkvDBCustomDateTimePicker::IsDateTime() const {
  if (TField* Field = BoundField()) return IsDateTimeType(Field->DataType());
  return FUnboundDataType == kvDTEdtDateTime;
}

bool TkvDBCustomDateTimePicker::HasNoTimePart() const {
  // For these kinds UpdateData keeps the field's own time of day.
  if (TField* Field = BoundField()) {
    if (Field->DataType() == ftDate) return true;
    return IsDateTimeType(Field->DataType()) && !kvFormatHasTime(FullDisplayFormat());
  }
  // The time kind counts here, not the date kind: clearing an unbound time picker keeps its
  // value (Delete writes Date, which a time picker ignores).
  return FUnboundDataType == kvDTEdtTime;
}

// ---- format and text ---------------------------------------------------------------------------

std::string TkvDBCustomDateTimePicker::GetDisplayFormat(bool UseDefaults) const {
  // The order is the picker's own format, then the field's, then, only if UseDefaults, a format
  // built from the format settings.
  if (!FDisplayFormat.empty()) return FDisplayFormat;
  TField* Field = BoundField();
  if (auto* DateTimeField = dynamic_cast<TDateTimeField*>(Field);
      DateTimeField && !DateTimeField->DisplayFormat().empty())
    return DateTimeField->DisplayFormat();
  if (!UseDefaults) return {};
  const TFormatSettings& Settings = FormatSettings();
  const bool Long = FDateFormat == dfLong;
  // With a field its data type decides the kind; without one the unbound kind does.
  const bool TimeKind = Field ? Field->DataType() == ftTime : FUnboundDataType == kvDTEdtTime;
  const bool DateKind = Field ? Field->DataType() == ftDate : FUnboundDataType == kvDTEdtDate;
  if (TimeKind) return Long ? Settings.LongTimeFormat : Settings.ShortTimeFormat;
  if (DateKind) return Long ? Settings.LongDateFormat : Settings.ShortDateFormat;
  // "c" is FormatDateTime's general format: the short date plus the long time, with the time left
  // out when the value has no time of day.
  return Long ? Settings.LongDateFormat + " " + Settings.LongTimeFormat : "c";
}

std::string TkvDBCustomDateTimePicker::ExpandedFormat() const {
  return kvExpandDateTimeFormat(FullDisplayFormat());
}

TkvFieldSet TkvDBCustomDateTimePicker::FieldSet() const {
  // Time-only is tested first, so a datetime field with a format without date parts counts as
  // time-only.
  if (IsTimeOnly()) return TkvFieldSet::TimeOnly;
  if (IsDateOnly()) return TkvFieldSet::DateOnly;
  return TkvFieldSet::DateAndTime;
}

int TkvDBCustomDateTimePicker::CountFields() const {
  return kvCountFields(FullDisplayFormat(), FieldSet());
}

TkvFieldInfo TkvDBCustomDateTimePicker::GetFieldInfo(int N, TDateTime X, TkvMidnightTime MidnightTime) const {
  return kvGetFieldInfo(FullDisplayFormat(), FieldSet(), N, X, FormatSettings(), MidnightTime);
}

bool TkvDBCustomDateTimePicker::IsAutoTimeFormat() const {
  // True only when the shown text may lose its time part at midnight through "c".
  if (!IsDateTime()) return false;
  if (BoundField()) {
    // The format in effect, the picker's own before the field's: a picker of its own "c" hides
    // the time at midnight like one without any, and one of its own full format never does.
    const std::string Own = GetDisplayFormat(false);
    return Own.empty() || Own == "c";
  }
  // Unbound: an explicit "c", or no format with the short style, for which GetDisplayFormat falls
  // back to "c".
  return FDisplayFormat == "c" || (FDisplayFormat.empty() && FDateFormat == dfShort);
}

int TkvDBCustomDateTimePicker::VisibleFieldCount() const {
  // Without the "c" format every field is always shown. Otherwise the fields are walked until
  // one's info text is as long as the shown text, since the time fields may be missing from the
  // text.
  if (!IsAutoTimeFormat()) return CountFields();
  const size_t Shown = Utf8Length(Text());
  for (int N = 1;; ++N) {
    const TkvFieldInfo Info = GetFieldInfo(N, FValue);
    // Past the last field: the last one is the last visible one.
    if (Info.Text.empty()) return std::max(1, N - 1);
    if (Utf8Length(Info.Text) >= Shown) return N;
  }
}

bool TkvDBCustomDateTimePicker::IsFullTextShown() const {
  if (!IsAutoTimeFormat()) return true;
  // The last field is measured with midnight forced into view (AsFull); a shorter text means the
  // time part is hidden.
  return Utf8Length(Text()) >= Utf8Length(GetFieldInfo(CountFields(), FValue, TkvMidnightTime::AsFull).Text);
}

std::string TkvDBCustomDateTimePicker::ValueToText(TDateTime X) const {
  // A source or field that has not resolved shows nothing.
  if (IsUnboundButConfigured()) return {};
  // Day 0 of a picker that is not time-only means no value and gives empty text; for a time
  // picker, 0 is midnight.
  if (WholeDays(X) != 0 || IsTimeOnly()) {
    // Example: long style, no format of its own or from the field, X = 45000.0 gives
    // LongDateFormat alone, while X = 45000.5 goes through the full format with its time.
    if (!GetDisplayFormat(false).empty() || FDateFormat != dfLong || Fraction(X) != 0)
      return FormatDateTime(FullDisplayFormat(), X);
    return FormatDateTime(FormatSettings().LongDateFormat, X);
  }
  return {};
}

std::string TkvDBCustomDateTimePicker::GetDisplayText(TDateTime X) const {
  if (IsUnboundButConfigured()) return {};
  // A null field shows empty text, unless the calendar is open and the text follows it.
  if (TField* Field = BoundField(); Field && Field->IsNull() && !GetDroppedDown()) return {};
  // For an unbound picker the user emptied, 0 shows empty even when the picker is time-only.
  if (!BoundField() && X == 0 && FUserEmptied) return {};
  return ValueToText(X);
}

void TkvDBCustomDateTimePicker::RefreshText() {
  if (Modified()) {
    // A modified text goes through ValueToText and skips GetDisplayText's null and emptied checks,
    // so a pending edit stays visible.
    SetText(ValueToText(FValue));
  } else if (IsBound()) {
    SetText(GetDisplayText(FValue));
  } else if (!IsUnboundButConfigured() && (FValue != 0 || (IsTimeOnly() && !FUserEmptied))) {
    // Midnight is a time like any other: a time picker that holds 00:00:00 (not emptied by the
    // user) keeps showing it, or the host would commit an empty text for it.
    SetText(GetDisplayText(FValue));
  } else {
    SetText("");
  }
  Invalidate();
}

void TkvDBCustomDateTimePicker::SelectCurrentField(TDateTime X) {
  // A picker that cannot be edited selects all of its text; with the calendar open nothing is
  // selected; otherwise the selection covers FCurrentField's position and length.
  if (!CanEdit()) {
    SelectAll();
  } else if (GetDroppedDown()) {
    Perform(EM_SETSEL, 0, 0);
  } else {
    const TkvFieldInfo Info = GetFieldInfo(FCurrentField, X);
    Perform(EM_SETSEL, WPARAM(Info.Position), LPARAM(Info.Position + Info.Length));
  }
  // The selected field marks the position: no caret on top of it.
  ShowCaretNow();
  HideCaretNow();
}

bool TkvDBCustomDateTimePicker::CanEdit() const {
  // A read-only picker or field, a missing dataset, or a dataset that cannot be modified all
  // refuse editing.
  if (ReadOnly()) return false;
  if (TField* Field = BoundField()) {
    if (Field->ReadOnly() || !Field->DataSet() || !Field->DataSet()->CanModify()) return false;
  }
  // With AutoEdit off, the dataset must already be in edit or insert state.
  if (TDataSource* Source = FDataLink->DataSource(); Source && !Source->AutoEdit())
    return Source->State() == dsEdit || Source->State() == dsInsert;
  return true;
}

bool TkvDBCustomDateTimePicker::CanModifyField() const {
  TField* Field = BoundField();
  // Unbound pickers can always modify their value; a bound one needs edit or insert state, or a
  // calculated or lookup field on a modifiable dataset.
  if (!Field) return true;
  TDataSet* DataSet = Field->DataSet();
  if (!DataSet) return false;
  if (DataSet->State() == dsEdit || DataSet->State() == dsInsert) return true;
  if ((Field->Calculated() || Field->Lookup()) && !ReadOnly() && !Field->ReadOnly())
    return DataSet->CanModify();
  return false;
}

bool TkvDBCustomDateTimePicker::EditCanModify() {
  if (!IsBound()) return true;
  // For a bound picker the link is asked to put the record in edit, and its result decides.
  return FDataLink->Edit();
}

void TkvDBCustomDateTimePicker::SetModifiedState(bool Flag) {
  TField* Field = BoundField();
  // Marking a read-only field as modified is ignored; for a bound writable field the link is also
  // told the record changed.
  if (Flag && Field && Field->ReadOnly()) return;
  if (Flag && Field) FDataLink->Modified();
  SetModified(Flag);
}

// ---- the value ---------------------------------------------------------------------------------

TDateTime TkvDBCustomDateTimePicker::EffectiveMaxDate() const {
  // Whole days decide whether a limit is set, so a maximum below one day (a time only) counts as
  // none and 9999-12-31 is used.
  return WholeDays(FMaxDate) != 0 ? FMaxDate : EncodeDate(9999, 12, 31);
}

TDateTime TkvDBCustomDateTimePicker::EffectiveMinDate() const {
  // Day 1, not day 0: 0 stands for "no value".
  return WholeDays(FMinDate) != 0 ? FMinDate : 1.0;
}

void TkvDBCustomDateTimePicker::StoreValue(TDateTime X) {
  // A value stored supersedes the one a digit entry had pending: a click or the record's update
  // must not bring that back.
  FDigitEntryValue = 0;
  const bool WasModified = Modified();
  // Storing the current non-zero value again does nothing at all. An unbound zero clears the
  // user's empty mark, so the zero counts as a value again.
  if (IsBound() || X != 0) {
    if (X == FValue && FValue != 0) return;
  } else {
    FUserEmptied = false;
  }
  if (X == 0) {
    FValue = 0;
    // For a picker that is not time-only, zero empties the text and stops here; a time-only picker
    // goes on and shows midnight.
    if (!IsTimeOnly()) {
      if (!Text().empty()) SetText("");
      return;
    }
  }
  // On a failure the new value is taken and shown all the same: a field value outside the range
  // must still be seen as it is.
  TScopeExit ShowAnyway([this, X] {
    FValue = X;
    SetText(ValueToText(X));
    SelectCurrentField(X);
  });
  TField* Field = BoundField();
  // The check is skipped for zero, for a time-only value without a day, and for a null bound
  // field.
  if (X != 0 && (WholeDays(X) != 0 || !IsTimeOnly()) && (!Field || !Field->IsNull())) {
    // The whole day is compared with the full maximum: with a maximum of 45000.75, a value of
    // 45000.9 passes because 45000 is not above it.
    if (FMaxDate != 0 && WholeDays(X) > FMaxDate) RaiseAboveMax(FMaxDate);
    if (FMinDate != 0 && BeforeMinDay(X, FMinDate)) RaiseBelowMin(FMinDate);
  }
  FValue = X;
  const std::string Shown = ValueToText(X);
  if (Text() != Shown) SetText(Shown);
  SelectCurrentField(X);
  // SetText can mark the picker modified through Change; storing is not an edit, so the earlier
  // flag is put back.
  SetModified(WasModified);
  ShowAnyway.Dismiss();
}

TDateTime TkvDBCustomDateTimePicker::Date() const {
  // A value still pending from typed digits is settled first, so the getter returns it.
  const_cast<TkvDBCustomDateTimePicker*>(this)->FinishDigitEdit();
  if (IsTimeOnly()) return 0;
  return WholeDays(FValue);
}

void TkvDBCustomDateTimePicker::SetDate(TDateTime Value) {
  if (IsTimeOnly()) return;
  // An unbound zero clears the value and the user's empty mark.
  if (!IsBound() && Value == 0) {
    FUserEmptied = false;
    StoreValue(0);
    return;
  }
  // The same day leaves the value and its time of day as they are.
  if (WholeDays(Value) == WholeDays(FValue)) return;
  // The current time of day is kept: FValue 45000.25 and Value 45010.9 give 45010.25.
  const TDateTime Candidate = Combine(WholeDays(Value), Fraction(FValue));
  if (Candidate == 0) {
    StoreValue(0);
    Invalidate();
    return;
  }
  // A refused or failed change shows the value kept again.
  TScopeExit Rollback([this] { StoreValue(FValue); });
  // Whole days against the maximum, as everywhere else: a value late on the last allowed day is
  // allowed.
  if (FMaxDate != 0 && WholeDays(Candidate) > FMaxDate) RaiseAboveMax(FMaxDate);
  if (FMinDate != 0 && BeforeMinDay(Candidate, FMinDate)) RaiseBelowMin(FMinDate);
  StoreValue(Candidate);
  Rollback.Dismiss();
}

TDateTime TkvDBCustomDateTimePicker::Time() const {
  // As in Date, pending digits are settled first.
  const_cast<TkvDBCustomDateTimePicker*>(this)->FinishDigitEdit();
  if (IsDateOnly()) return 0;
  return Fraction(FValue);
}

void TkvDBCustomDateTimePicker::SetTime(TDateTime Value) {
  if (IsDateOnly()) return;
  if (!IsBound() && Value == 0) {
    FUserEmptied = false;
    StoreValue(0);
    return;
  }
  if (Fraction(Value) == Fraction(FValue)) return;
  // The current day is kept: FValue 45000.25 and Value 0.5 give 45000.5.
  const TDateTime Candidate = Combine(WholeDays(FValue), Fraction(Value));
  StoreValue(Candidate);
  if (Candidate == 0) Invalidate();
}

void TkvDBCustomDateTimePicker::SetDateTimeParts(int Year, int Month, int Day, int Hour, int Min, int Sec,
                                                 int MSec) {
  if (IsTimeOnly()) {
    TDateTime TimeOfDay = 0;
    // A time picker ignores the date parts; an invalid time is dropped without a refresh.
    if (TryEncodeTime(Hour, Min, Sec, MSec, TimeOfDay)) SetTime(TimeOfDay);
    return;
  }
  const int Days = kvDaysOfMonth(Year, Month);
  // The day is clamped to the month's length: 31 February 2023 becomes the 28th.
  if (Days > 0 && Day > Days) Day = Days;
  TDateTime DatePart = 0, TimePart = 0;
  // Parts that do not encode re-show the value kept rather than raising.
  if (!TryEncodeDate(Year, Month, Day, DatePart) || !TryEncodeTime(Hour, Min, Sec, MSec, TimePart)) {
    RefreshText();
    return;
  }
  const TDateTime Candidate = Combine(DatePart, TimePart);
  const TDateTime Whole = WholeDays(Candidate);
  // A value outside the limits is not stored and does not raise; the text is redrawn from the
  // value kept.
  if (Whole >= WholeDays(EffectiveMinDate()) && Whole <= WholeDays(EffectiveMaxDate()))
    StoreValue(Candidate);
  else
    RefreshText();
}

void TkvDBCustomDateTimePicker::Change() {
  // Pending edits mark the picker modified, and a bound picker tells the link as well.
  if (FMarkModifiedOnChange) SetModified(true);
  TCustomEdit::Change();
  if (IsBound()) FDataLink->Modified();
  // Example: a date picker holding 45000.25 whose text is emptied keeps 0.25; a time picker keeps
  // 45000.
  if (Text().empty()) {
    // The part the picker shows is gone with its text.
    FValue = IsTimeOnly() ? WholeDays(FValue) : Fraction(FValue);
  }
}

// ---- data link ---------------------------------------------------------------------------------

void TkvDBCustomDateTimePicker::DataChange(TObject*) {
  TField* Field = BoundField();
  if (Field) {
    if (Field->Alignment() != FFieldAlignment) {
      // A change of the field's alignment clears the text before it is shown again.
      SetText("");
      FFieldAlignment = Field->Alignment();
    }
    const TDataSetState State = FDataLink->DataSource() ? FDataLink->DataSource()->State() : dsInactive;
    if (Field->IsNull()) {
      // StoreValue(0) shows midnight on a time-only picker, so the text is cleared explicitly
      // afterwards.
      StoreValue(0);
      SetText("");
      ShowCaretNow();
      if (State == dsBrowse || State == dsInsert) {
        FCurrentField = 1;
        SelectAll();
      }
    } else {
      // Straight from the field, without the range check: a stored value outside the range
      // shows as it is. A value pending from digits typed for another record is no more.
      FDigitEntryValue = 0;
      FValue = Field->AsDateTime();
      SetText(GetDisplayText(FValue));
      if (State == dsBrowse) {
        FCurrentField = 1;
        SelectAll();
      }
      Invalidate();
    }
    // Only when the text is still empty is it rebuilt from the field; for a null field
    // GetDisplayText gives empty text unless the calendar is open.
    if (Text().empty()) {
      SetText(GetDisplayText(Field->AsDateTime()));
      ShowCaretNow();
    }
    return;
  }
  FFieldAlignment = taLeftJustify;
  // A picker whose source or field has not resolved is redrawn empty.
  if (IsUnboundButConfigured()) {
    RefreshText();
    if (Focused()) ShowCaretNow();
  }
}

void TkvDBCustomDateTimePicker::UpdateData(TObject*) {
  TField* Field = BoundField();
  // Only a bound, writable, modified picker writes, and only while the link is editing or the
  // field is calculated or lookup.
  if (!Field || ReadOnly() || !Modified()) return;
  if (!FDataLink->Editing() && !Field->Calculated() && !Field->Lookup()) return;
  // A value pending from typed digits wins over FValue.
  if (FDigitEntryValue != 0) {
    FValue = FDigitEntryValue;
    FDigitEntryValue = 0;
  }
  if (HasNoTimePart()) {
    // StoreValue applies the range check, so a value out of range throws before the field is
    // written.
    StoreValue(FValue);
    // The field keeps its own time of day.
    FValue = Combine(WholeDays(FValue), Fraction(Field->AsDateTime()));
    if (FValue == 0) FUserEmptied = true;
  } else if (IsTimeOnly()) {
    // The field keeps its own date.
    FValue = Combine(WholeDays(Field->AsDateTime()), Fraction(FValue));
    // Midnight on day 0 clears the field only when the text is empty; a shown 00:00 is written as
    // a value.
    if (FValue == 0 && Text().empty())
      Field->Clear();
    else
      Field->SetAsDateTime(FValue);
    return;
  }
  if (FValue != 0)
    Field->SetAsDateTime(FValue);
  else if (FUserEmptied)
    Field->Clear();
}

void TkvDBCustomDateTimePicker::CommitToField() {
  const bool WasModified = Modified();
  // A refused value keeps the focus here, its field selected and the edit still pending.
  TScopeExit KeepEditing([this, WasModified] {
    SelectCurrentField();
    if (CanFocus()) SetFocus();
    SetModified(WasModified);
  });
  // UpdateRecord has the link call UpdateData; a range error or a field's own refusal there runs
  // KeepEditing and then propagates.
  FDataLink->UpdateRecord();
  KeepEditing.Dismiss();
}

void TkvDBCustomDateTimePicker::ResetValue() {
  // The abandoned entry's pending value goes with it (a bound picker's reset does not store).
  FDigitEntryValue = 0;
  // A bound picker has the link reset, which re-reads the field; an unbound one gets back the
  // value recorded in CMEnter.
  if (IsBound())
    FDataLink->Reset();
  else
    StoreValue(FEntryValue);
  SetModified(false);
  FCurrentField = 1;
}

// ---- caret and measuring -----------------------------------------------------------------------

void TkvDBCustomDateTimePicker::ShowCaretNow() {
  // Only when this window owns the caret, so the caret of another control is never touched.
  if (HandleAllocated() && GetCaretInfo().Window == HandleIfAllocated()) ShowCaret(HandleIfAllocated());
}

void TkvDBCustomDateTimePicker::HideCaretNow() {
  if (HandleAllocated() && GetCaretInfo().Window == HandleIfAllocated()) HideCaret(HandleIfAllocated());
}

int TkvDBCustomDateTimePicker::TextWidth(const std::string& Value) const {
  // A memory DC with the control's font measures the text without needing the window's handle; the
  // old font is selected back before the DC is deleted.
  HDC DC = CreateCompatibleDC(nullptr);
  HGDIOBJ Old = SelectObject(DC, Font()->Handle());
  SIZE Size{};
  GetTextExtentPoint32A(DC, Value.c_str(), int(Value.size()), &Size);
  SelectObject(DC, Old);
  DeleteDC(DC);
  return Size.cx;
}

// ---- messages ----------------------------------------------------------------------------------

bool TkvDBCustomDateTimePicker::ExecuteAction(TBasicAction* Action) {
  // The edit gets the action first, then the link.
  return TCustomEdit::ExecuteAction(Action) || (FDataLink && FDataLink->ExecuteAction(Action));
}

bool TkvDBCustomDateTimePicker::UpdateAction(TBasicAction* Action) {
  return TCustomEdit::UpdateAction(Action) || (FDataLink && FDataLink->UpdateAction(Action));
}

void TkvDBCustomDateTimePicker::Dispatch(TMessage& Message) {
  // Posted by CMExit; if focus has come back by the time it arrives, the calendar stays.
  if (Message.Msg == kvDatePickerDestroyCalendarMessage()) {
    if (!FFocusFlag) DestroyCalendar();
    return;
  }
  // Drop-down keys, frame messages and keys for a parent grid are offered first, in that order.
  if (DispatchDropDownKey(Message)) return;
  if (DispatchFrameMessage(Message)) return;
  if (PassKeyToGrid(Message)) return;
  switch (Message.Msg) {
    case CM_ENTER:
      CMEnter(Message);
      return;
    case CM_EXIT:
      CMExit(Message);
      return;
    case WM_SETFOCUS:
      WMSetFocusPicker(Message);
      return;
    case WM_KILLFOCUS:
      TCustomEdit::Dispatch(Message);
      // Default handling runs first, then the calendar is closed.
      CloseUp(true);
      return;
    case WM_LBUTTONDOWN:
      WMLButtonDownPicker(Message);
      return;
    case WM_LBUTTONDBLCLK:
      // The double click skips the edit's handling and then selects the whole text.
      TWinControl::Dispatch(Message);
      SelectAll();
      return;
    case WM_LBUTTONUP:
      // Releases the capture taken on the button press.
      if (HandleAllocated() && GetCapture() == HandleIfAllocated()) ReleaseCapture();
      TCustomEdit::Dispatch(Message);
      return;
    case WM_CUT:
      WMCutPicker(Message);
      return;
    case WM_PASTE:
      WMPastePicker(Message);
      return;
    case CM_GETDATALINK:
      // The result carries the link's pointer back to whoever asked for it.
      Message.Result = LRESULT(FDataLink.get());
      return;
    case CM_CANCELMODE:
      CMCancelMode(Message);
      return;
    case WM_SIZE:
      TCustomEdit::Dispatch(Message);
      LayoutButton();
      return;
    default:
      break;
  }
  if (DispatchPaint(Message)) return;
  // While the calendar is open, key presses go to it first.
  if (GetDroppedDown() && Message.Msg == WM_KEYDOWN && ForwardKeyToCalendar(Message)) return;
  TCustomEdit::Dispatch(Message);
}

void TkvDBCustomDateTimePicker::SetFocused(bool Value) {
  if (FFocusFlag == Value) return;
  FFocusFlag = Value;
  // Right or centre alignment is painted differently with and without focus, so it is redrawn.
  if (FFieldAlignment != taLeftJustify) Invalidate();
  // A bound picker re-reads its field on each focus change.
  if (IsBound()) FDataLink->Reset();
}

void TkvDBCustomDateTimePicker::CMEnter(TMessage& Message) {
  SetEditRect();
  SetFocused(true);
  // Inside a grid, editing always starts at the first field.
  if (Parent() && kvInheritsFromClassName(&Parent()->ClassType(), "TCustomGrid")) FCurrentField = 1;
  if (TField* Field = BoundField(); Field && Field->IsNull()) {
    SetText("");
  } else {
    // The value on entering is kept so ResetValue can bring it back.
    FEntryValue = FValue;
    SetText(GetDisplayText(FValue));
    SelectCurrentField();
  }
  TCustomEdit::Dispatch(Message);  // OnEnter
  if (FValue != 0 && !Text().empty()) {
    Invalidate();
    // Focus that came from the button keeps the current field selected instead of all.
    if (!FFocusFromButton) SelectAll();
  }
  // An unbound picker starts each visit unmodified.
  if (!IsBound()) SetModified(false);
  ButtonFocusChanged();
  if (FFrame->IsTransparentInEffect()) {
    // Editing happens on an opaque window.
    FFrame->SetCreateTransparent(false);
    // The extended style is changed in place here; CMExit recreates the window to make it
    // transparent again.
    if (HandleAllocated())
      SetWindowLongA(HandleIfAllocated(), GWL_EXSTYLE,
                     GetWindowLongA(HandleIfAllocated(), GWL_EXSTYLE) & ~LONG(WS_EX_TRANSPARENT));
    Invalidate();
  }
  if (FFrame->Enabled()) Invalidate();
}

void TkvDBCustomDateTimePicker::CMExit(TMessage& Message) {
  // Pending digits are settled before committing, so they are written.
  FinishDigitEdit();
  // A refused commit throws from here, leaving the focus in place and skipping OnExit.
  if (Modified()) CommitToField();
  TCustomEdit::Dispatch(Message);  // OnExit
  // The calendar is destroyed later through the posted message, once focus has settled.
  if (HandleAllocated()) PostMessageA(HandleIfAllocated(), kvDatePickerDestroyCalendarMessage(), 0, 0);
  SetFocused(false);
  ButtonFocusChanged();
  Invalidate();
  if (FFrame->IsTransparentInEffect()) {
    FFrame->SetCreateTransparent(true);
    RecreateWnd();
    SetEditRect();
  }
  if (FFrame->Enabled()) kvInvalidateTransparentParents(this);
}

void TkvDBCustomDateTimePicker::WMSetFocusPicker(TMessage& Message) {
  TCustomEdit::Dispatch(Message);
  const bool InGrid = Parent() && kvInheritsFromClassName(&Parent()->ClassType(), "TCustomGrid");
  // In a grid that paints the edit while focused, the caret is left alone.
  if (InGrid && UsesEditPaintWhenFocused()) return;
  TField* Field = BoundField();
  // The caret is hidden while a value is shown and no digit entry is open.
  if ((!Field || !Field->IsNull()) && !Text().empty() && !FDigitEntryOpen) HideCaretNow();
}

void TkvDBCustomDateTimePicker::WMLButtonDownPicker(TMessage& Message) {
  // An empty picker takes an ordinary edit click, with the caret shown if the user emptied it.
  if (Text().empty()) {
    if (FUserEmptied) ShowCaretNow();
    TCustomEdit::Dispatch(Message);
    return;
  }
  SendCancelMode(this);
  TWinControl::Dispatch(Message);  // click bookkeeping and OnMouseDown
  if (!HandleAllocated()) return;
  if (!Focused() && CanFocus()) SetFocus();
  SetCapture(HandleIfAllocated());
  // A value pending from typed digits is adopted before the click picks a field.
  if (FDigitEntryValue != 0) {
    FValue = FDigitEntryValue;
    RefreshText();
    FDigitEntryValue = 0;
    FDigitEntryOpen = false;
  }
  FinishDigitEdit();
  // With the calendar open, fields are measured on the calendar's value, so they match the text it
  // shows.
  const TDateTime Reference = GetDroppedDown() ? CalendarDateTime() : FValue;
  const int X = Message.XPos() - EditRect().left;
  const size_t Shown = Utf8Length(Text());
  const bool AutoTime = IsAutoTimeFormat();
  // Fields are walked until one reaches the end of the text, one's text is wider than the click
  // position, or, with "c", one's text is as long as the shown text; FCurrentField is left at the
  // last field visited.
  for (int N = 1;; ++N) {
    const TkvFieldInfo Info = GetFieldInfo(N, Reference);
    if (Info.Text.empty()) break;
    FCurrentField = N;
    if (size_t(Info.Position + Info.Length) >= Shown || X < TextWidth(Info.Text) ||
        (AutoTime && Utf8Length(Info.Text) >= Shown))
      break;
  }
  SelectCurrentField();
}

void TkvDBCustomDateTimePicker::WMCutPicker(TMessage& Message) {
  // The record is put in edit before the cut, and the default handling copies the text.
  EditCanModify();
  TCustomEdit::Dispatch(Message);
  if (!CanEdit()) return;
  // The value is cleared and marked as emptied by the user, so UpdateData clears a bound field.
  StoreValue(0);
  SetText("");
  Update();
  ShowCaretNow();
  FCurrentField = 1;
  FUserEmptied = true;
  SetModified(true);
}

void TkvDBCustomDateTimePicker::WMPastePicker(TMessage& Message) {
  if (!CanEdit()) return;
  EditCanModify();
  const std::string Before = Text();
  // Selecting all first makes the pasted text replace the whole text.
  SelectAll();
  TCustomEdit::Dispatch(Message);
  try {
    const std::string Pasted = Text();
    if (IsTimeOnly()) {
      const TDateTime Value = kvTimeTextToValue(Pasted);
      if (Value != 0) StoreValue(Value);
    } else {
      TDateTime Value = kvDateTimeTextToValue(Pasted);
      // A text without a day as date and time is read again as a date only.
      if (WholeDays(Value) == 0) Value = kvDateTextToValue(Pasted);
      if (WholeDays(Value) != 0) StoreValue(Value);
    }
  } catch (const Exception&) {
    // A text that does not read, or a value out of range: the old text comes back silently.
    SetText(Before);
  }
  // A zero result is not stored, and RefreshText then shows the value kept.
  RefreshText();
  SelectCurrentField();
  SetModified(true);
}

void TkvDBCustomDateTimePicker::DoMouseEnter() {
  try {
    if (OnMouseEnter) OnMouseEnter(this);
  } catch (const Exception&) {
    return;  // a failing handler ends the step without a message
  }
  // The hover frame is painted only when the picker does not have focus and the frame is set to
  // treat hovering like focus.
  if (FFrame->IsFrameEffective() && !FFocusFlag && FFrame->MouseEnterSameAsFocus() && HandleAllocated()) {
    auto* C = static_cast<TControlCanvas*>(Canvas());
    kvPaintEditFrame(this, FFrame.get(), C, true);
    // The canvas handle is released right after painting outside a paint message.
    C->FreeHandle();
  }
}

void TkvDBCustomDateTimePicker::DoMouseLeave() {
  try {
    if (OnMouseLeave) OnMouseLeave(this);
  } catch (const Exception&) {
    return;  // as on entering: the frame is left as it is
  }
  if (FFrame->IsFrameEffective() && !FFocusFlag && FFrame->MouseEnterSameAsFocus() && HandleAllocated()) {
    auto* C = static_cast<TControlCanvas*>(Canvas());
    kvPaintEditFrame(this, FFrame.get(), C, false);
    C->FreeHandle();
    if (FFrame->IsTransparentInEffect()) FFrame->SetCreateTransparent(true);
    // Recreating the window restores a transparent frame's look after the hover painting.
    RecreateWnd();
  }
}
