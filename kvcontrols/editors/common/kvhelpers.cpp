/*
 * Property probes and small helpers shared by the data-aware controls. Most routines reach a
 * component's published properties by name through the type information, so any control or data
 * set that publishes a property of that name and kind takes part, and others are passed over.
 * Class tests compare names case-insensitively along the parent chain instead of casting. Picture
 * masks live in a component's PictureMasks string list as tab-separated lines of field name, mask
 * and two T/F flags. kvGetFieldPictureMask reads them and kvSetFieldPictureMask updates or adds
 * them, with a picture stored by the table overriding both.
 */
#include "kvcontrols/editors/common/kvhelpers.h"

#include <array>
#include <string_view>
#include <variant>

#include "kvcontrols/editors/common/kvintl.h"
#include "kvcontrols/editors/common/kvpicturevalidator.h"
#include "kvcontrols/editors/common/kvprobes.h"
#include "kvcontrols/editors/common/kvtextutils.h"
#include "kvcontrols/grid/kvtable.h"
#include "platform/classes/component.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"
#include "platform/user/input.h"
#include "platform/user/message.h"

namespace {

// A nil object has no property, so callers can probe nil components.
const TPropertyInfo* PropertyOf(const TObject* Object, const char* Name) {
  return Object ? GetPropInfo(Object, Name) : nullptr;
}

bool IsWinControl(const TObject* Object) {
  return Object && kvInheritsFromClassName(&Object->ClassType(), "TWinControl");
}

// Writes an ordinal property when the object has a writable one of that name.
bool SetOrdinal(TComponent* Object, const char* Name, int64_t Value) {
  const TPropertyInfo* Info = PropertyOf(Object, Name);
  // A missing or read-only property is left alone, and the result is false.
  if (!Info || !Info->Set) return false;
  SetOrdProp(Object, Name, Value);
  return true;
}

// Bit 7 of a control-state value, tested by kvIsPaintCopy.
constexpr uint64_t PaintCopyBit = uint64_t{1} << 7;
constexpr char Tab[] = "\t";

}  // namespace

// ---- class names ---------------------------------------------------------------------------

bool kvInheritsFromClassName(const TClassInfo* AClass, const std::string& Name) {
  // Both sides are upper-cased and the walk starts at AClass itself; a nil class gives false.
  const std::string Wanted = UpperCase(Name);
  for (const TClassInfo* Class = AClass; Class; Class = Class->Parent)
    if (UpperCase(Class->Name) == Wanted) return true;
  return false;
}

bool kvIsPaintCopy(uint64_t ControlState) {
  return (ControlState & PaintCopyBit) != 0;
}

TComponent* kvGetOwnerFormOrFrame(TComponent* Component) {
  // The component itself counts, so a form passed in is returned; nil when no form or frame is
  // found up the Owner chain.
  for (TComponent* Current = Component; Current; Current = Current->Owner()) {
    const TClassInfo* Class = &Current->ClassType();
    if (kvInheritsFromClassName(Class, "TCustomFrame") || kvInheritsFromClassName(Class, "TCustomForm"))
      return Current;
  }
  return nullptr;
}

// ---- property probes -----------------------------------------------------------------------

TDataSource* kvGetDataSourceProp(TComponent* Component) {
  // The cast yields nil when the property holds an object of another class.
  return Component ? dynamic_cast<TDataSource*>(GetObjectProp(Component, "DataSource")) : nullptr;
}

bool kvSetDataSourceProp(TComponent* Component, TDataSource* DataSource) {
  // Only window controls with a writable, class-kind DataSource property are written; otherwise
  // the result is false and nothing changes.
  if (!IsWinControl(Component)) return false;
  const TPropertyInfo* Info = PropertyOf(Component, "DataSource");
  if (!Info || Info->Kind != TTypeKind::Class || !Info->Set) return false;
  SetObjectProp(Component, "DataSource", DataSource);
  return true;
}

void kvGetDataFieldProp(TComponent* Control, std::string& FieldName) {
  // Cleared first, so a non-window control or one without DataField yields an empty name.
  FieldName.clear();
  if (IsWinControl(Control) && PropertyOf(Control, "DataField")) FieldName = GetStrProp(Control, "DataField");
}

bool kvSetDataFieldProp(TComponent* Component, const std::string& FieldName) {
  // The same checks as kvSetDataSourceProp, for a writable string-kind DataField.
  if (!IsWinControl(Component)) return false;
  const TPropertyInfo* Info = PropertyOf(Component, "DataField");
  if (!Info || Info->Kind != TTypeKind::String || !Info->Set) return false;
  SetStrProp(Component, "DataField", FieldName);
  return true;
}

TDataSource* kvGetMasterSourceProp(TDataSet* DataSet) {
  return DataSet ? dynamic_cast<TDataSource*>(GetObjectProp(DataSet, "MasterSource")) : nullptr;
}

bool kvSetReadOnlyProp(TComponent* Control, bool Value) {
  return SetOrdinal(Control, "ReadOnly", Value ? 1 : 0);
}

bool kvSetBorderStyleProp(TComponent* Control, bool HasBorder) {
  return SetOrdinal(Control, "BorderStyle", HasBorder ? 1 : 0);
}

bool kvHasBorder(TComponent* Control) {
  // A control without BorderStyle counts as borderless; any non-zero ordinal counts as a border.
  return PropertyOf(Control, "BorderStyle") && GetOrdProp(Control, "BorderStyle") != 0;
}

bool kvGetWantReturnsProp(TComponent* Control) {
  return Control && GetOrdProp(Control, "WantReturns") != 0;
}

bool kvGetEditCalculatedProp(TComponent* Control) {
  return Control && GetOrdProp(Control, "EditCalculated") != 0;
}

int64_t kvGetOrdPropByName(TComponent* Control, const std::string& Name) {
  return Control ? GetOrdProp(Control, Name) : 0;
}

TkvOnFilterOptions kvGetFilterOptions(TDataSet* DataSet) {
  // Without the OnFilterOptions property the options are derived from Filtered: ofoEnabled alone
  // while filtering, empty otherwise.
  if (!DataSet) return {};
  if (PropertyOf(DataSet, "OnFilterOptions"))
    return TkvOnFilterOptions::FromBits(static_cast<uint64_t>(GetOrdProp(DataSet, "OnFilterOptions")));
  return DataSet->Filtered() ? TkvOnFilterOptions{ofoEnabled} : TkvOnFilterOptions{};
}

void kvSetFilterOptionEnabled(TDataSet* DataSet, bool Enabled) {
  // Data sets without the property are left alone; for the rest only ofoEnabled changes, and the
  // other bits are written back as read.
  if (!PropertyOf(DataSet, "OnFilterOptions")) return;
  TkvOnFilterOptions Options = kvGetFilterOptions(DataSet);
  if (Enabled)
    Options.Include(ofoEnabled);
  else
    Options.Exclude(ofoEnabled);
  SetOrdinal(DataSet, "OnFilterOptions", static_cast<int64_t>(Options.Bits()));
}

TStrings* kvGetPictureMasksProp(TComponent* Component) {
  if (!Component) return nullptr;
  // Any value that is not a string list gives nil.
  const TValue Value = GetPropValue(Component, "PictureMasks");
  const auto* Lines = std::get_if<TStrings*>(&Value);
  return Lines ? *Lines : nullptr;
}

// ---- arithmetic, rectangles, keys ----------------------------------------------------------

int kvIntMax(int A, int B) {
  return A > B ? A : B;
}
int kvIntMin(int A, int B) {
  return A < B ? A : B;
}

int kvClampInt(int Value, int Low, int High) {
  // Low is tested first, so with Low above High a value below Low returns Low and anything else
  // High; e.g. 5 in [10, 3] gives 10, and 20 gives 3.
  return Value < Low ? Low : kvIntMin(Value, High);
}

int kvScaleByPixelsPerInch(int Value, int PixelsPerInch) {
  // The product is taken in 64 bits, then divided by 96 and truncated: 10 at 144 gives 15, and 7
  // at 120 gives 8 (8.75 cut).
  return static_cast<int>(static_cast<int64_t>(Value) * PixelsPerInch / 96);
}

int kvRectWidth(const RECT& Rect) {
  return Rect.right - Rect.left;
}
int kvRectHeight(const RECT& Rect) {
  return Rect.bottom - Rect.top;
}

int kvCompareBookmarks(TDataSet* DataSet, const std::string& Bookmark1, const std::string& Bookmark2) {
  return DataSet->CompareBookmarks(Bookmark1, Bookmark2);
}

bool kvIsMemoryLow() {
  return false;
}

void kvGetWorkArea(RECT& Rect) {
  Rect = GetWorkArea();
}

bool kvIsEditingKey(uint16_t Key) {
  // Function keys from 0x70 up to VK_SCROLL, and the arrows and other navigation keys below 0x30,
  // are not editing keys.
  return Key == VK_BACK || Key == VK_SPACE || Key == VK_DELETE || (Key >= 0x30 && Key <= 0x6F) ||
         Key > VK_SCROLL;
}

uint32_t kvShiftStateToKeyFlags(uint32_t Shift) {
  // Input bit 1 moves to output bit 2 and input bit 2 to output bit 1, while bit 0 stays; e.g.
  // Shift 2 gives 4, and 5 gives 3.
  const uint32_t ShiftBit = Shift & 1, AltBit = (Shift >> 1) & 1, CtrlBit = (Shift >> 2) & 1;
  return ShiftBit | (CtrlBit << 1) | (AltBit << 2);
}

bool kvIsEditorControlType(const std::string& Kind) {
  return kvEqualsIgnoreCase(Kind, "CustomEdit") || kvEqualsIgnoreCase(Kind, "LookupCombo") ||
         kvEqualsIgnoreCase(Kind, "Combo") || kvEqualsIgnoreCase(Kind, "RichEdit");
}

// ---- window messages -----------------------------------------------------------------------

void kvPostKeyWithModifier(HWND Window, uint16_t Key, uint16_t ModifierKey) {
  // The current keyboard state is saved so that it can be put back after posting.
  std::array<BYTE, 256> Saved{};
  GetKeyboardState(Saved.data());
  std::array<BYTE, 256> Pressed = Saved;
  // 0x81 marks both the key and the modifier as down in the thread's state while the two messages
  // are posted; Key & 0xFF keeps the index inside the 256-entry table.
  Pressed[Key & 0xFF] = 0x81;
  Pressed[ModifierKey & 0xFF] = 0x81;
  SetKeyboardState(Pressed.data());
  // lParam 1 is a repeat count of one.
  PostMessage(Window, WM_KEYDOWN, Key, 1);
  PostMessage(Window, WM_KEYUP, Key, 1);
  SetKeyboardState(Saved.data());
}

bool kvEscapeCancelsFilter(TDataSet* DataSet) {
  MSG Message{};
  // The first queued keyboard message is removed whatever it is; only an Escape key-down turns the
  // filter option off and returns true.
  if (!PeekMessage(&Message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) return false;
  if (Message.message != WM_KEYDOWN || Message.wParam != VK_ESCAPE) return false;
  kvSetFilterOptionEnabled(DataSet, false);
  return true;
}

// ---- lists ---------------------------------------------------------------------------------

std::string kvJoinLinesToText(const TStrings& Lines, bool UseBlank) {
  // Example: lines "a" and "b" give "a b" with UseBlank and "a\r\nb" without; no lines give an
  // empty string.
  const char* Separator = UseBlank ? " " : "\r\n";
  std::string Text;
  for (int Index = 0; Index < Lines.Count(); ++Index) {
    if (Index > 0) Text += Separator;
    Text += Lines[Index];
  }
  return Text;
}

void kvFieldsToSelected(TDataSet* DataSet, TStrings& Selected) {
  Selected.Clear();
  // Hidden fields are skipped; each visible one becomes name, display width and display label
  // separated by tabs, e.g. Code with width 10 and label Code gives Code\t10\tCode.
  for (TField* Field : *DataSet->Fields()) {
    if (!Field->Visible()) continue;
    Selected.Add(Field->FieldName() + Tab + IntToStr(Field->DisplayWidth()) + Tab + Field->DisplayLabel());
  }
}

bool kvFindSelectedEntry(const TStrings* Lines, const std::string& FieldName, int& Index) {
  if (!Lines) return false;
  // Only the first tab-separated token is compared, case-insensitively; the first matching line
  // wins, and Index is untouched when none matches.
  const std::string Wanted = UpperCase(FieldName);
  for (int Line = 0; Line < Lines->Count(); ++Line) {
    int Position = 1;
    std::string Name;
    kvNextToken((*Lines)[Line], Tab, Position, Name);
    if (UpperCase(Name) == Wanted) {
      Index = Line;
      return true;
    }
  }
  return false;
}

void kvBoolToTF(bool Value, std::string& Text) {
  Text = Value ? "T" : "F";
}

bool kvIsRichTextField(TField* Field, bool ReadBlob) {
  if (!Field || !Field->IsBlob()) return false;
  TDataSet* DataSet = Field->DataSet();
  // The data set's control-type list is checked first: any line that starts with the field name
  // followed by ";RichEdit" marks the field, with case counting.
  if (TStrings* Types = DataSet ? kvGetControlTypeProp(DataSet) : nullptr) {
    const std::string Marker = Field->FieldName() + ";RichEdit";
    for (int Index = 0; Index < Types->Count(); ++Index)
      if (Types->Strings(Index).compare(0, Marker.size(), Marker) == 0) return true;
  }
  if (!ReadBlob || !DataSet) return false;
  // A blob shorter than the signature reads as padded with blanks, so it never matches.
  char Head[5] = {' ', ' ', ' ', ' ', ' '};
  // At most the five head bytes are read; a data set that makes no stream leaves the blanks.
  if (auto Stream = DataSet->CreateBlobStream(Field, bmRead)) Stream->Read(Head, sizeof Head);
  return std::string_view(Head, sizeof Head) == "{\\rtf";
}

// ---- picture masks -------------------------------------------------------------------------

namespace {

struct TPictureEntry {
  std::string FieldName, Mask, AutoFill, SecondFlag;
};

// Four tab-separated tokens in order: field name, mask, auto-fill flag and second flag.
TPictureEntry SplitPictureEntry(const std::string& Line) {
  TPictureEntry Entry;
  int Position = 1;
  kvNextToken(Line, Tab, Position, Entry.FieldName);
  kvNextToken(Line, Tab, Position, Entry.Mask);
  kvNextToken(Line, Tab, Position, Entry.AutoFill);
  kvNextToken(Line, Tab, Position, Entry.SecondFlag);
  return Entry;
}

}  // namespace

void kvGetFieldPictureMask(TComponent* Component, const std::string& FieldName, bool UseTablePicture,
                           std::string& Mask, bool& AutoFill, bool& SecondFlag) {
  // The defaults when no entry matches are an empty mask and both flags true.
  Mask.clear();
  AutoFill = true;
  SecondFlag = true;
  if (TStrings* Masks = kvGetPictureMasksProp(Component)) {
    const std::string Wanted = LowerCase(FieldName);
    for (int Line = 0; Line < Masks->Count(); ++Line) {
      const TPictureEntry Entry = SplitPictureEntry((*Masks)[Line]);
      // Names compare case-insensitively and the first matching line is used; a flag is true only
      // for exactly "T".
      if (LowerCase(Entry.FieldName) != Wanted) continue;
      Mask = Entry.Mask;
      AutoFill = Entry.AutoFill == "T";
      SecondFlag = Entry.SecondFlag == "T";
      break;
    }
  }
  if (!UseTablePicture) return;
  // A picture the table itself stores wins over the list, and the entry follows it.
  std::string TablePicture;
  kvGetTableFieldPicture(dynamic_cast<TDataSet*>(Component), FieldName, TablePicture);
  if (TablePicture.empty()) return;
  // Example: a list entry Code\t99\tT\tF and a table picture ### rewrite the entry to
  // Code\t###\tT\tF, because UseSecondFlag false reads SecondFlag back from the entry.
  if (!Mask.empty())
    kvSetFieldPictureMask(Component, FieldName, TablePicture, AutoFill, SecondFlag, true, true, false);
  Mask = TablePicture;
}

void kvSetFieldPictureMask(TComponent* DataSet, const std::string& FieldName, std::string Mask, bool AutoFill,
                           bool SecondFlag, bool UseMask, bool UseAutoFill, bool UseSecondFlag) {
  TStrings* Masks = kvGetPictureMasksProp(DataSet);
  // Without a PictureMasks list nothing is stored.
  if (!Masks) return;
  std::string TablePicture;
  kvGetTableFieldPicture(dynamic_cast<TDataSet*>(DataSet), FieldName, TablePicture);
  // A picture stored by the table overrides the Mask argument.
  if (!TablePicture.empty()) Mask = TablePicture;
  for (int Line = 0; Line < Masks->Count(); ++Line) {
    const TPictureEntry Entry = SplitPictureEntry((*Masks)[Line]);
    if (!kvEqualsIgnoreCase(Entry.FieldName, FieldName)) continue;
    // Each Use flag that is false keeps that part from the existing entry.
    if (!UseMask) Mask = Entry.Mask;
    if (!UseAutoFill) AutoFill = Entry.AutoFill == "T";
    if (!UseSecondFlag) SecondFlag = Entry.SecondFlag == "T";
    // An empty mask deletes the field's line; only the first matching line is changed.
    if (Mask.empty()) {
      Masks->Delete(Line);
    } else {
      std::string AutoFillText, SecondFlagText;
      kvBoolToTF(AutoFill, AutoFillText);
      kvBoolToTF(SecondFlag, SecondFlagText);
      Masks->SetStrings(Line, FieldName + Tab + Mask + Tab + AutoFillText + Tab + SecondFlagText);
    }
    return;
  }
  // With no entry and no mask there is nothing to add.
  if (Mask.empty()) return;
  // A new field gets a whole entry, so that later lookups read its flags back.
  std::string AutoFillText, SecondFlagText;
  kvBoolToTF(AutoFill, AutoFillText);
  kvBoolToTF(SecondFlag, SecondFlagText);
  Masks->Add(FieldName + Tab + Mask + Tab + AutoFillText + Tab + SecondFlagText);
}

bool kvIsPictureTextValid(const std::string& Mask, const std::string& Text) {
  // Empty text passes whatever the mask is.
  if (Text.empty()) return true;
  TkvPictureValidator Validator(Mask, false);
  std::string Checked = Text;
  // Only pmrComplete counts as valid, so an incomplete text fails.
  return Validator.CheckText(Checked, false) == pmrComplete;
}

void kvReportInvalidValue(TField* Field, const std::function<void()>& Fallback) {
  TDataSet* DataSet = Field ? Field->DataSet() : nullptr;
  TkvInvalidValueEvent Handler;
  // The data set's own handler, reached through its published method name.
  if (const TMethod Method = kvGetOnInvalidValueProp(DataSet); Method.Data)
    Handler.BindByName(Method.Data, Method.Name);
  // The handler gets the data set twice (as sender and as data set) and the field; Fallback runs
  // only when no handler is bound.
  if (Handler)
    Handler(DataSet, DataSet, Field);
  else
    Fallback();
}

void kvValidatePictureMasks(TDataSet* DataSet, const TkvInvalidValueEvent& OnInvalidValue) {
  for (TField* Field : *DataSet->Fields()) {
    std::string Mask;
    bool AutoFill, SecondFlag;
    kvGetFieldPictureMask(DataSet, Field->FieldName(), true, Mask, AutoFill, SecondFlag);
    // Fields without a mask, with valid text, or read-only are passed over.
    if (Mask.empty() || kvIsPictureTextValid(Mask, Field->AsString()) || Field->ReadOnly()) continue;
    // The first failing field gets the focus, the handler is told, and an EDatabaseError ending
    // with its display name stops the scan.
    Field->FocusControl();
    if (OnInvalidValue) OnInvalidValue(DataSet, DataSet, Field);
    throw EDatabaseError(kvGlobalIntl->UserMessages()->PictureValidateError() + Field->DisplayName());
  }
}
