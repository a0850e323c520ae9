// The two form resources: every key the code uses is in its table, and each row's change
// handler is named after the row's place in the tree.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/formghost.h"
#include "app/settings/optiontable.h"
#include "kvcontrols/editors/inspector/kvinspector.h"
#include "platform/classes/formparser.h"
#include "platform/classes/object.h"
#include "platform/classes/resources.h"
#include "platform/rtl/sysutils.h"
#include "tests/app/apptest.h"

namespace {

using Forms = TAppTest;

// The window resolves every key of the list when it is created (it would not start otherwise);
// here each resolved row is checked to be the row of that very key.
TEST_F(Forms, EveryKeyTheCodeUsesIsInItsTableOnce) {
  Start();
  std::set<std::string> Seen;
  for (size_t Index = 0; Index < OptionKeyCount; ++Index) {
    const auto Key = TOptionKey(Index);
    const std::string Text = OptionKeyText(Key);
    SCOPED_TRACE(Text);
    EXPECT_TRUE(Seen.insert(UpperCase(Text)).second) << "listed twice";
    for (const TOptionTableKind Kind : {TOptionTableKind::Options, TOptionTableKind::Image}) {
      if (!OptionKeyIn(Key, Kind)) continue;
      const TOptionTable& Table =
          Kind == TOptionTableKind::Options ? FormGhost->Options() : FormGhost->ImageOptions();
      TkvInspectorItem* Item = Table.Item(Key);
      ASSERT_NE(Item, nullptr);
      EXPECT_EQ(Item, Table.Inspector()->FindItemByTagString(Text)) << "the row the table's own search finds";
      // The key is the row's own, not a case-folded neighbour's.
      EXPECT_EQ(Item->TagString(), Text);
    }
  }
}

// A table without a key of the list does not resolve: the window would not start rather than
// fail at the first read of that key.
TEST_F(Forms, ATableWithoutAKeyOfTheListDoesNotResolve) {
  Start();
  TkvInspectorItem* Row = FormGhost->Options().Item(TOptionKey::EnableMotionDetection);
  Row->SetTagString("Enable motion detection (renamed)");
  EXPECT_THROW(TOptionTable(FormGhost->InspectorOptions, TOptionTableKind::Options, nullptr),
               EInvalidOperation);
  Row->SetTagString("Enable motion detection");
}

// A row's change handler is named after its place: InspectorOptionsItems8Items3Items0ItemChanged
// is child 0 of child 3 of top-level row 8. The names fix the nesting where nothing else does.
// The rows below sit where the rest of the design puts them, under names from an older layout
// of the tables; each is listed with the place its name says.
struct TKnownPlace {
  const char* Key;
  const char* NamedPlace;
};
const TKnownPlace OptionsRenamed[] = {
    {"Video Window Size", "0.5"},
    // Preferences: the rows follow the order of the table's hints.
    {"Start with Windows", "0.0"},
    {"Always on top", "1.8"},
    {"Show WebCam icon in system tray", "0.2"},
    {"Hide minimized window", "0.3"},
    {"Play  capture sound", "1.14"},
    {"Show Hints", "1.11"},
    {"Transparency", "1.7"},
    {"Translucent", "1.6"},
    // "Picture Format" lies under "Picture Quality" in Preferences.
    {"JPEG", "5.0"},
    {"SMTP Server Login", "1.12.2.2"},
    {"FTPCaptureValue", "6.6.0"},
    {"FTPCapturePeriod", "6.6.1"},
    // The motion sound is a motion action, not a picture row.
    {"Play Sound motion detection", "8.5.4"},
};

// The effect groups of both tables hold "Enable" first and the effects after it, while the
// handler names count the effects from 0 and give "Enable" the number 16.
std::string EffectsPlace(const std::string& Place, int EffectsGroup) {
  const std::string Prefix = std::to_string(EffectsGroup) + ".";
  if (Place.rfind(Prefix, 0) != 0) return Place;
  const size_t Dot = Place.find('.', Prefix.size());
  const int Child = std::stoi(Place.substr(Prefix.size(), Dot - Prefix.size()));
  const std::string Rest = Dot == std::string::npos ? "" : Place.substr(Dot);
  return Prefix + std::to_string(Child == 0 ? 16 : Child - 1) + Rest;
}

// Walks the items of a table in the form text; Handlers gets place -> (key, handler name).
void CollectHandlers(const std::vector<TFormItem>& Items, const std::string& Prefix,
                     std::map<std::string, std::pair<std::string, std::string>>& Handlers) {
  for (size_t Index = 0; Index < Items.size(); ++Index) {
    const std::string Place = Prefix + std::to_string(Index);
    std::string Key, Handler;
    for (const TFormProperty& Property : Items[Index].Properties) {
      if (Property.Name == "TagString") Key = Property.Value.Text;
      if (Property.Name == "OnItemChanged") Handler = Property.Value.Text;
      if (Property.Name == "Items") CollectHandlers(Property.Value.Items, Place + ".", Handlers);
    }
    if (!Handler.empty()) Handlers[Place] = {Key, Handler};
  }
}

const TFormObject* FindObject(const TFormObject& Root, const std::string& Name) {
  if (Root.Name == Name) return &Root;
  for (const TFormObject& Child : Root.Children)
    if (const TFormObject* Found = FindObject(Child, Name)) return Found;
  return nullptr;
}

std::string NameOfPlace(const std::string& Table, const std::string& Place) {
  std::string Name = Table;
  size_t Start = 0;
  while (Start <= Place.size()) {
    const size_t Dot = Place.find('.', Start);
    Name += "Items" + Place.substr(Start, Dot == std::string::npos ? std::string::npos : Dot - Start);
    if (Dot == std::string::npos) break;
    Start = Dot + 1;
  }
  return Name + "ItemChanged";
}

TEST(FormResources, ChangeHandlersAreNamedAfterTheirRowsPlace) {
  const auto Data = FindResourceData("forms/formghost.form");
  ASSERT_TRUE(Data.has_value());
  const TFormObject Root =
      ParseFormText(std::string_view(reinterpret_cast<const char*>(Data->data()), Data->size()));
  struct TTable {
    const char* Name;
    int EffectsGroup;
  } Tables[] = {{"InspectorOptions", 10}, {"InspectorImageEffects", 0}};
  std::map<std::string, std::string> Renamed;
  for (const TKnownPlace& Known : OptionsRenamed) Renamed[Known.Key] = Known.NamedPlace;
  std::set<std::string> RenamedSeen;
  std::set<std::string> Bound;
  for (const TTable& Table : Tables) {
    SCOPED_TRACE(Table.Name);
    const TFormObject* Inspector = FindObject(Root, Table.Name);
    ASSERT_NE(Inspector, nullptr);
    std::map<std::string, std::pair<std::string, std::string>> Handlers;
    for (const TFormProperty& Property : Inspector->Properties)
      if (Property.Name == "Items") CollectHandlers(Property.Value.Items, "", Handlers);
    ASSERT_FALSE(Handlers.empty());
    for (const auto& [Place, Row] : Handlers) {
      SCOPED_TRACE(Row.first + " at " + Place);
      std::string Named = EffectsPlace(Place, Table.EffectsGroup);
      if (std::string(Table.Name) == "InspectorOptions" && Renamed.count(Row.first)) {
        Named = Renamed[Row.first];
        RenamedSeen.insert(Row.first);
      }
      EXPECT_EQ(Row.second, NameOfPlace(Table.Name, Named));
      Bound.insert(Row.second);
    }
  }
  EXPECT_EQ(RenamedSeen.size(), std::size(OptionsRenamed)) << "a listed row lost its handler";
  // Every change handler the window publishes for its tables is bound by a row, but for those the
  // code calls itself: a row the walk missed (or lost from the form text) leaves its handler over.
  const std::vector<std::string> CalledByTheCode = {"InspectorOptionsItems4Items2ItemChanged"};
  ASSERT_NE(FindClass(Root.ClassName), nullptr);
  std::set<std::string> Published;
  for (const TClassInfo* Class = FindClass(Root.ClassName); Class; Class = Class->Parent)
    for (const TMethodInfo& Method : Class->Methods)
      for (const TTable& Table : Tables)
        if (Method.Name.starts_with(std::string(Table.Name) + "Items") &&
            Method.Name.ends_with("ItemChanged"))
          Published.insert(Method.Name);
  std::vector<std::string> Unbound, Unpublished;
  std::set_difference(Published.begin(), Published.end(), Bound.begin(), Bound.end(),
                      std::back_inserter(Unbound));
  std::set_difference(Bound.begin(), Bound.end(), Published.begin(), Published.end(),
                      std::back_inserter(Unpublished));
  EXPECT_EQ(Unbound, CalledByTheCode) << "published, but no row binds them";
  EXPECT_EQ(Unpublished, std::vector<std::string>{}) << "bound by a row, but the window lacks them";
}

}  // namespace
