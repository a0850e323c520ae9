#include "app/settings/optiontable.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_map>

#include "app/settings/optiontext.h"
#include "kvcontrols/editors/inspector/kvinspector.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/user/winuser.h"

TOptionTable::TOptionTable(TkvDataInspector* Inspector, TOptionTableKind Kind, TLogFunction Log)
    : FInspector(Inspector), FKind(Kind), FLog(std::move(Log)) {
  // One walk over the rows: the first row of each key, compared through the table's own case map.
  std::unordered_map<std::string, TkvInspectorItem*> Rows;
  for (TkvInspectorItem* Item = Inspector->FirstItem(false); Item; Item = Item->NextItem(false, false))
    Rows.emplace(AnsiUpperCase(Item->TagString()), Item);
  for (size_t Index = 0; Index < OptionKeyCount; ++Index) {
    const auto Key = TOptionKey(Index);
    if (!OptionKeyIn(Key, Kind)) continue;
    const auto Found = Rows.find(AnsiUpperCase(OptionKeyText(Key)));
    if (Found == Rows.end())
      throw EInvalidOperation(std::string("The option table ") + Inspector->Name() + " has no option \"" +
                              OptionKeyText(Key) + "\"");
    FItems[Index] = Found->second;
  }
}

TkvInspectorItem* TOptionTable::Item(TOptionKey Key) const {
  TkvInspectorItem* Item = FItems[size_t(Key)];
  // Only a key the list gives to another table lands here: a fault of the code, not of the input.
  if (!Item)
    throw EInvalidOperation(std::string("The option \"") + OptionKeyText(Key) + "\" is not in table " +
                            FInspector->Name());
  return Item;
}

std::string TOptionTable::Text(TOptionKey Key) const {
  return Item(Key)->EditText();
}

void TOptionTable::SetText(TOptionKey Key, const std::string& Text) {
  Item(Key)->SetEditText(Text);
}

bool TOptionTable::Checked(TOptionKey Key) const {
  return Item(Key)->IsChecked();
}

void TOptionTable::SetChecked(TOptionKey Key, bool Checked) {
  Item(Key)->SetChecked(Checked);
}

void TOptionTable::SetVisible(TOptionKey Key, bool Visible) {
  Item(Key)->SetVisible(Visible);
}

// ---- typed reads -------------------------------------------------------------------------------

void TOptionTable::KeepFormValues() {
  for (size_t Index = 0; Index < OptionKeyCount; ++Index)
    if (FItems[Index]) FFormValues[Index] = FItems[Index]->EditText();
}

std::string TOptionTable::RestoreFormValue(TOptionKey Key, const std::string& Reason) {
  TkvInspectorItem* Row = Item(Key);
  const std::string& Default = FFormValues[size_t(Key)];
  if (FLog)
    FLog("Settings value \"" + Row->EditText() + "\" of \"" + OptionKeyText(Key) + "\" " + Reason + "; \"" +
         Default + "\" is used");
  Row->SetEditText(Default);
  return Default;
}

int32_t TOptionTable::Integer(TOptionKey Key) {
  int32_t Value = 0;
  if (TryStrToInt(Text(Key), Value)) return Value;
  // A spin row may hold a fraction (its editor lets one be typed, and the settings file keeps it):
  // the number is its whole part, and the row keeps what the user typed.
  if (double Number = 0; NumberFromOptionText(Text(Key), Number))
    return int32_t(std::clamp(std::trunc(Number), double(INT32_MIN), double(INT32_MAX)));
  return StrToIntDef(RestoreFormValue(Key, "is not a whole number"), 0);
}

TDateTime TOptionTable::Time(TOptionKey Key) {
  TDateTime Value = 0;
  if (TryStrToTime(Text(Key), Value)) return Value;
  return StrToTimeDef(RestoreFormValue(Key, "is not a time"), 0);
}

TColor TOptionTable::Color(TOptionKey Key) {
  TColor Value = clNone;
  if (ColorFromOptionText(Text(Key), Value)) return Value;
  return ColorFromOptionText(RestoreFormValue(Key, "is not a colour"), Value) ? Value : clNone;
}

// ---- groups ------------------------------------------------------------------------------------

void TOptionTable::ScrollGroupToTop(TOptionKey Group, int32_t LinesAbove) {
  TkvInspectorItem* Row = Item(Group);
  Row->SetExpanded(true);
  // Each line scrolls past one row shown: the groups hidden above this one take none.
  int32_t RowsAbove = 0;
  for (TkvInspectorItem* Above = Row->PreviousSibling(true); Above; Above = Above->PreviousSibling(true))
    ++RowsAbove;
  // The table scrolls a line at a time, as its own scroll bar would; redrawn once at the end.
  FInspector->LockRedraw();
  for (int32_t Line = 0; Line < RowsAbove - LinesAbove; ++Line)
    FInspector->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
  FInspector->UnlockRedraw(false);
}
