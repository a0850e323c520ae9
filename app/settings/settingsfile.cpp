// Reading and writing the settings file, row by row (see settingsfile.h).

#include "app/settings/settingsfile.h"

#include <string>
#include <vector>

#include "app/settings/errorlog.h"
#include "app/settings/optiontext.h"
#include "kvcontrols/editors/edits/kvspinedit.h"
#include "kvcontrols/editors/inspector/kvinspector.h"
#include "platform/rtl/profile.h"
#include "platform/rtl/profiledocument.h"
#include "platform/rtl/sysutils.h"

namespace {

const char* const ExpandedSuffix = " -Expanded";

struct TTableSection {
  TkvDataInspector* Table;
  const char* Section;
};

void LoadTable(TkvDataInspector* Table, const std::string& Section, const std::string& Path) {
  Table->LockRedraw();
  for (TkvInspectorItem* Item = Table->FirstItem(false); Item; Item = Item->NextItem(false, false)) {
    const std::string Key = Item->TagString();
    if (!Key.empty()) {
      // Values are read whole: a long folder path comes back as it was stored.
      const std::string Text = GetPrivateProfileStringA(Section, Key, Item->EditText(), Path);
      if (auto* Spin = dynamic_cast<TkvDBSpinEdit*>(Item->CustomControl())) {
        // A spin editor takes a number as it writes one: a whole number, or one with a fraction,
        // which the editor lets a user type and the program saves (half a minute's delay), and
        // which would otherwise be lost at the next start. Anything else counts as a missing key.
        // The editor clamps the number to its range while the item keeps the text as stored.
        int32_t Whole = 0;
        double Number = 0;
        if (TryStrToInt(Text, Whole)) {
          Item->SetEditText(Text);
          Spin->SetValue(Whole);
        } else if (NumberFromOptionText(Text, Number)) {
          Item->SetEditText(Text);
          Spin->SetValue(Number);
        }
      } else {
        Item->SetEditText(Text);
      }
    }
    // Only exactly "true" expands: any other spelling, or no key, collapses the item.
    Item->SetExpanded(GetPrivateProfileStringA(Section, Key + ExpandedSuffix, "false", Path) == "true");
  }
  Table->UnlockRedraw(true);
}

// Writes the table's keys; adds to Refused the keys whose value the file format cannot hold.
// False when the file itself cannot be written (nothing more is tried).
bool SaveTable(TkvDataInspector* Table, const std::string& Section, const std::string& Path,
               std::vector<std::string>& Refused) {
  for (TkvInspectorItem* Item = Table->FirstItem(false); Item; Item = Item->NextItem(false, false)) {
    const std::string Key = Item->TagString();
    if (Key.empty()) continue;
    // An empty text is written too: an option the user emptied stays empty at the next start
    // instead of taking back the value an earlier run stored.
    const std::string& Text = Item->EditText();
    // The reader drops the blanks around a value and one pair of quotes enclosing it: a value
    // that has them goes inside one more pair, so that it comes back as typed.
    const bool Enclosed =
        Text.size() >= 2 && (Text.front() == '"' || Text.front() == '\'') && Text.back() == Text.front();
    const std::string Stored =
        Enclosed || TProfileDocument::TrimBlanks(Text).size() != Text.size() ? '"' + Text + '"' : Text;
    if (!WritePrivateProfileStringA(Section.c_str(), Key.c_str(), Stored.c_str(), Path.c_str())) {
      if (TProfileDocument::CanStoreValue(Stored)) return false;
      Refused.push_back(Key);
    }
    const char* Expanded = Item->Visible() && Item->Expanded() ? "true" : "false";
    WritePrivateProfileStringA(Section.c_str(), (Key + ExpandedSuffix).c_str(), Expanded, Path.c_str());
  }
  return true;
}

}  // namespace

void LoadSettingsFile(const std::string& Path, TkvDataInspector* ImageTable, TkvDataInspector* OptionsTable) {
  LoadTable(ImageTable, "Image", Path);
  LoadTable(OptionsTable, "Options", Path);
}

void SaveSettingsFile(const std::string& Path, TkvDataInspector* ImageTable, TkvDataInspector* OptionsTable,
                      const TErrorLog& Log) {
  std::vector<std::string> Refused;
  {
    // One replacement of the whole file: a failed write (a read-only folder, a full disk) leaves
    // the previous file as it was.
    TProfileBatch Batch(Path);
    bool Written = true;
    for (const TTableSection& Part :
         {TTableSection{ImageTable, "Image"}, TTableSection{OptionsTable, "Options"}})
      Written = Written && SaveTable(Part.Table, Part.Section, Path, Refused);
    if (!Written || !Batch.Commit()) {
      Log.Write("Save settings failed");
      return;
    }
  }
  for (const std::string& Key : Refused)
    Log.Write("Save settings failed: the value of \"" + Key + "\" cannot be stored");
}
