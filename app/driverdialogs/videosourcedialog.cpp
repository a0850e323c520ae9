/*
 * Reads the driver's controls once and lays out one row per control, a label plus an editor chosen
 * by the control's kind, in one or two columns. FRows keeps each row's own copy of its control. An
 * editor event goes through EditorChange to Apply and the driver's SetControl. The driver's answer
 * decides what follows: every row is re-read (Refresh), one row is reset or marked vanished, or
 * lost presence is reported. Show writes a value into its editor while FSyncing is set. FOpened
 * keeps each changed setting's first earlier value, so Revert can put them back.
 */
#include "app/driverdialogs/videosourcedialog.h"

#include <algorithm>
#include <string>

#include "platform/forms/dialogs/dialogtext.h"
#include "platform/forms/widgets/buttons.h"
#include "platform/forms/widgets/checkbox.h"
#include "platform/forms/widgets/combobox.h"
#include "platform/forms/widgets/trackbar.h"
#include "platform/gdi/text.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"

KORCAM_REGISTER_CLASS(TVideoSourceDialog)

namespace {

// RowHeight and ColumnWidth are layout units, passed through Pixels where they are used.
constexpr int RowHeight = 30;
constexpr int ColumnWidth = 440;
// More settings than this go into a second column.
constexpr size_t RowsPerColumn = 12;

}  // namespace

TVideoSourceDialog::TVideoSourceDialog(TCaptureDriver& Driver, HWND Owner)
    : TDriverDialogForm("Video Source", Owner, &Driver) {
  const std::vector<TCaptureControl> Controls = Driver.Controls();
  FRows.reserve(Controls.size());
  const int Margin = Pixels(10);
  const size_t Columns = Controls.size() > RowsPerColumn ? 2 : 1;
  // Example: 20 controls give 2 columns of (20 + 1) / 2 = 10. 13 controls give 7 in the first
  // column and 6 in the second. 0 controls give 1 column and PerColumn 0.
  const size_t PerColumn = (Controls.size() + Columns - 1) / Columns;
  for (size_t Index = 0; Index < Controls.size(); ++Index) {
    const int Column = int(PerColumn ? Index / PerColumn : 0);
    const int Row = int(PerColumn ? Index % PerColumn : 0);
    AddRow(Controls[Index], Margin + Column * Pixels(ColumnWidth), Margin + Row * Pixels(RowHeight),
           Pixels(ColumnWidth - 20));
  }
  const int Width = int(Columns) * Pixels(ColumnWidth) + Margin;
  // The max with 1 keeps one row of room for the NoSettings text when there are no controls.
  int Top = Margin + int(std::max<size_t>(PerColumn, 1)) * Pixels(RowHeight);
  if (Controls.empty())
    AddText("NoSettings", "The device has no settings to show.", Margin, Margin, Width - 2 * Margin);
  FAnswer = AddText("AnswerText", "", Margin, Top, Width - 2 * Margin);
  Top += Pixels(26);
  TButton* Default = AddButton("DefaultButton", "&Default", Margin, Top, Pixels(80));
  Default->OnClick = TNotifyEvent(this, &TVideoSourceDialog::DefaultClick);
  // Default is disabled when there is no setting to reset.
  Default->SetEnabled(!Controls.empty());
  AddOkCancel(Width, Top);
}

void TVideoSourceDialog::AddRow(const TCaptureControl& Control, int Left, int Top, int Width) {
  FRows.push_back(TRow{Control});
  // Row points into FRows and is used only during this call.
  TRow& Row = FRows.back();
  const std::string Id = std::to_string(Control.Id);
  AddText("", Control.Name, Left, Top + Pixels(3), Pixels(170));
  const int EditorLeft = Left + Pixels(175);
  const int EditorWidth = Width - Pixels(175);
  switch (Control.Kind) {
    case TCaptureControlKind::Integer: {
      auto* Slider = new TTrackBar(this);
      Slider->SetName("Control" + Id);
      Slider->SetParent(this);
      Slider->SetTickStyle(tsNone);
      Slider->SetRange(Control.Minimum, Control.Maximum);
      Slider->SetLineSize(Control.Step);
      // Page size is a tenth of the range but never below one step: for 0..255 with step 1, it is
      // 25.
      Slider->SetPageSize(std::max<int32_t>(Control.Step, (Control.Maximum - Control.Minimum) / 10));
      Slider->SetThumbLength(Pixels(18));
      // The slider leaves 55 units on the right for the 50-wide value text.
      Slider->SetBounds(EditorLeft, Top, EditorWidth - Pixels(55), Pixels(26));
      Slider->OnChange = TNotifyEvent(this, &TVideoSourceDialog::EditorChange);
      Row.Editor = Slider;
      Row.Value = AddText("Value" + Id, "", EditorLeft + EditorWidth - Pixels(50), Top + Pixels(3),
                          Pixels(50), DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
      break;
    }
    case TCaptureControlKind::Boolean: {
      auto* Box = new TCheckBox(this);
      Box->SetName("Control" + Id);
      Box->SetParent(this);
      Box->SetBounds(EditorLeft, Top + Pixels(3), Pixels(24), Pixels(20));
      Box->OnClick = TNotifyEvent(this, &TVideoSourceDialog::EditorChange);
      Row.Editor = Box;
      break;
    }
    case TCaptureControlKind::Menu: {
      auto* List = new TComboBox(this);
      List->SetName("Control" + Id);
      List->SetParent(this);
      List->SetStyle(csDropDownList);
      for (const TCaptureControlEntry& Entry : Control.Entries) List->Items()->Add(Entry.Name);
      List->SetBounds(EditorLeft, Top + Pixels(1), EditorWidth, Pixels(24));
      List->OnChange = TNotifyEvent(this, &TVideoSourceDialog::EditorChange);
      Row.Editor = List;
      break;
    }
    case TCaptureControlKind::Button: {
      TButton* Button = AddButton("Control" + Id, Control.Name, EditorLeft, Top + Pixels(1), Pixels(120));
      Button->OnClick = TNotifyEvent(this, &TVideoSourceDialog::EditorChange);
      Row.Editor = Button;
      break;
    }
  }
  // Show sets the new editor's value and whether it is enabled.
  Show(Row);
}

TVideoSourceDialog::TRow* TVideoSourceDialog::RowOf(TObject* Editor) {
  // This is a linear search by editor pointer. An unknown sender gives nullptr, which EditorChange
  // ignores.
  for (TRow& Row : FRows)
    if (Row.Editor == Editor) return &Row;
  return nullptr;
}

void TVideoSourceDialog::Show(TRow& Row) {
  const TCaptureControl& Control = Row.Control;
  // The setters below can fire the editor's change event. EditorChange returns at once while
  // FSyncing is set, so showing a value never sends it back to the device.
  FSyncing = true;
  switch (Control.Kind) {
    case TCaptureControlKind::Integer:
      static_cast<TTrackBar*>(Row.Editor)->SetPosition(Control.Value);
      Row.Value->SetCaption(IntToStr(Control.Value));
      break;
    case TCaptureControlKind::Boolean:
      static_cast<TCheckBox*>(Row.Editor)->SetChecked(Control.Value != 0);
      break;
    case TCaptureControlKind::Menu: {
      int Index = -1;
      for (size_t Entry = 0; Entry < Control.Entries.size(); ++Entry)
        if (Control.Entries[Entry].Value == Control.Value) Index = int(Entry);
      static_cast<TComboBox*>(Row.Editor)->SetItemIndex(Index);
      break;
    }
    case TCaptureControlKind::Button:
      break;
  }
  FSyncing = false;
  // Enabled is worked out on every Show, so Refresh enables a setting again once its Inactive flag
  // clears. A vanished row stays disabled.
  Row.Editor->SetEnabled(!Row.Vanished && !Control.ReadOnly && !Control.Inactive);
}

void TVideoSourceDialog::EditorChange(TObject* Sender) {
  if (FSyncing) return;
  TRow* Row = RowOf(Sender);
  if (!Row) return;
  int32_t Value = Row->Control.Value;
  switch (Row->Control.Kind) {
    case TCaptureControlKind::Integer:
      Value = static_cast<TTrackBar*>(Sender)->Position();
      break;
    case TCaptureControlKind::Boolean:
      Value = static_cast<TCheckBox*>(Sender)->Checked() ? 1 : 0;
      break;
    case TCaptureControlKind::Menu: {
      const int Index = static_cast<TComboBox*>(Sender)->ItemIndex();
      // With no entry selected, nothing is sent to the device.
      if (Index < 0 || size_t(Index) >= Row->Control.Entries.size()) return;
      Value = Row->Control.Entries[size_t(Index)].Value;
      break;
    }
    case TCaptureControlKind::Button:
      // A button sends 1 on every click.
      Value = 1;
      break;
  }
  Apply(*Row, Value);
}

void TVideoSourceDialog::Apply(TRow& Row, int32_t Value) {
  // Before must be read before SetControl, because Refresh overwrites Row.Control.Value.
  const int32_t Before = Row.Control.Value;
  const TControlResult Result = FDriver->SetControl(Row.Control.Id, Value);
  switch (Result.Answer) {
    case TControlAnswer::Taken:
      // Only the first change of each id is recorded, so Revert goes back to the value the setting
      // had when the dialog opened. Buttons are left out because they have no value to put back.
      if (Row.Control.Kind != TCaptureControlKind::Button &&
          std::none_of(FOpened.begin(), FOpened.end(),
                       [&Row](const auto& Opened) { return Opened.first == Row.Control.Id; }))
        FOpened.emplace_back(Row.Control.Id, Before);
      FAnswer->SetCaption("");
      // Another setting may follow this one (an automatic mode makes its manual value count).
      Refresh();
      return;
    case TControlAnswer::Refused:
      FAnswer->SetCaption(Row.Control.Name + ": " + Result.Error);
      // Result.Value is what the device holds after refusing, and the editor shows it.
      Row.Control.Value = Result.Value;
      Show(Row);
      return;
    case TControlAnswer::Vanished:
      FAnswer->SetCaption(Row.Control.Name + ": the device no longer offers this setting");
      Row.Vanished = true;
      Show(Row);
      return;
    case TControlAnswer::Gone:
      PresenceLost();
      return;
  }
}

void TVideoSourceDialog::Refresh() {
  const std::vector<TCaptureControl> Now = FDriver->Controls();
  for (TRow& Row : FRows) {
    // Rows are matched by id, not by position, because the driver's new list can differ from the
    // one the rows were built from.
    const auto Found = std::find_if(Now.begin(), Now.end(), [&Row](const TCaptureControl& Control) {
      return Control.Id == Row.Control.Id;
    });
    if (Found == Now.end()) {
      // The Vanished flag is never cleared, so a setting missing once stays disabled.
      Row.Vanished = true;
    } else {
      // Only the value and the flags are re-read; name, kind, range and entries keep what they had
      // when the dialog opened.
      Row.Control.Value = Found->Value;
      Row.Control.Inactive = Found->Inactive;
      Row.Control.ReadOnly = Found->ReadOnly;
    }
    Show(Row);
  }
}

void TVideoSourceDialog::DefaultClick(TObject*) {
  // Each accepted Apply calls Refresh, which can change later rows before the loop reaches them,
  // so each comparison uses the values as refreshed.
  for (TRow& Row : FRows)
    if (!Row.Vanished && !Row.Control.ReadOnly && Row.Control.Kind != TCaptureControlKind::Button &&
        Row.Control.Value != Row.Control.Default)
      Apply(Row, Row.Control.Default);
}

void TVideoSourceDialog::Revert() {
  // Back to what the device held when the dialog opened, the latest change first: a value set
  // after its automatic mode was switched off goes back before the mode does.
  for (auto Opened = FOpened.rbegin(); Opened != FOpened.rend(); ++Opened)
    FDriver->SetControl(Opened->first, Opened->second);
  // Clearing the list stops a second Revert from setting the values again.
  FOpened.clear();
}
