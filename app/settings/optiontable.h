#pragma once
// One option table of the main window (InspectorOptions or InspectorImageEffects) as the program
// reads it: every key of the table resolved once, when the window is created, into its row, so
// that a read costs no search and no comparison of key texts; typed reads that survive a
// hand-edited settings file; and the opening of an option group near the top of the table.
//
// A row is found as the table's own search finds it: the first row in tree order whose key equals
// the key text without regard to case.

#include <array>
#include <functional>
#include <string>

#include "app/settings/optionkeys.h"
#include "platform/gdi/colors.h"
#include "platform/rtl/datetime_type.h"

class TkvDataInspector;
class TkvInspectorItem;

class TOptionTable {
 public:
  using TLogFunction = std::function<void(const std::string& Message)>;

  // Resolves every key that the list gives to a table of this kind; raises EInvalidOperation
  // naming the first key the table does not hold. Log receives the lines of the typed reads'
  // fallbacks.
  TOptionTable(TkvDataInspector* Inspector, TOptionTableKind Kind, TLogFunction Log);

  TkvDataInspector* Inspector() const { return FInspector; }
  TkvInspectorItem* Item(TOptionKey Key) const;

  std::string Text(TOptionKey Key) const;
  // Stores the text only; the caller repaints the table when it should show at once.
  void SetText(TOptionKey Key, const std::string& Text);
  bool Checked(TOptionKey Key) const;
  void SetChecked(TOptionKey Key, bool Checked);
  void SetVisible(TOptionKey Key, bool Visible);

  // Takes the texts every row holds now (the form's own, before the settings file is read): what
  // a stored text that does not convert falls back to.
  void KeepFormValues();
  // The whole number, time or colour of a row's text. A text that does not convert (a hand-edited
  // settings file) is logged and the row goes back to the form's text, whose value is answered.
  int32_t Integer(TOptionKey Key);
  TDateTime Time(TOptionKey Key);
  // A colour name ("Aqua", "None") or "RGB: r, g, b", as the colour combos store it.
  TColor Color(TOptionKey Key);
  // Puts a row back to the form's text after logging Reason; answers that text.
  std::string RestoreFormValue(TOptionKey Key, const std::string& Reason);

  // Expands Group and scrolls the table down by the group's place among the top rows shown less
  // LinesAbove, so that the group stands that many rows below the top (the row above it shows
  // which group it follows). The caller collapses the other groups first where it should.
  void ScrollGroupToTop(TOptionKey Group, int32_t LinesAbove = 1);

 private:
  TkvDataInspector* FInspector;
  TOptionTableKind FKind;
  TLogFunction FLog;
  std::array<TkvInspectorItem*, OptionKeyCount> FItems{};
  std::array<std::string, OptionKeyCount> FFormValues;
};
