// The data-aware editors (masked edit, date/time picker, inspector, radio group) take part in
// actions that look for a target: each offers itself, then its data link's data source; a
// focused editor is asked before the others.

#include <gtest/gtest.h>

#include <functional>

#include "kvcontrols/editors/edits/kvedit.h"
#include "kvcontrols/editors/inspector/kvinspector.h"
#include "kvcontrols/editors/picker/kvdatetimepicker.h"
#include "kvcontrols/grid/kvradiogroup.h"
#include "platform/db/datasource.h"
#include "platform/db/memorydataset.h"
#include "tests/kvcontrols/edits/kvedittest.h"
#include "tests/platform/forms/actions/nextrecordaction.h"

namespace FormsTest {
namespace {

class KvDataActionsTest : public TKvEditTest {
 protected:
  void SetUp() override {
    TKvEditTest::SetUp();
    Data = MakeData();
    OtherData = MakeData();
    Source = new TDataSource(Form);
    Source->SetDataSet(Data);
    OtherSource = new TDataSource(Form);
    OtherSource->SetDataSet(OtherData);
    Action = new TNextRecordAction(Form);
  }
  TMemoryDataSet* MakeData() {
    auto* Result = new TMemoryDataSet(Form);
    Result->FieldDefs()->Add("Name", ftString, 10);
    Result->Open();
    for (const char* Name : {"Tea", "Coffee", "Cocoa"}) Result->AppendRecord({Name});
    Result->First();
    return Result;
  }

  TMemoryDataSet* Data = nullptr;
  TMemoryDataSet* OtherData = nullptr;
  TDataSource* Source = nullptr;
  TDataSource* OtherSource = nullptr;
  TNextRecordAction* Action = nullptr;
};

TEST_F(KvDataActionsTest, EachEditorOffersItselfThenItsDataSource) {
  struct TCase {
    const char* Name;
    std::function<TWinControl*(TForm*, TDataSource*)> Make;  // bound to the data source
  };
  const TCase Cases[] = {
      {"masked edit",
       [](TForm* Form, TDataSource* Source) {
         auto* Edit = new TkvDBEdit(Form);
         Edit->SetDataSource(Source);
         Edit->SetDataField("Name");
         return Edit;
       }},
      {"date/time picker",
       [](TForm* Form, TDataSource* Source) {
         auto* Picker = new TkvDBDateTimePicker(Form);
         Picker->SetDataSource(Source);
         return Picker;
       }},
      {"inspector",
       [](TForm* Form, TDataSource* Source) {
         auto* Inspector = new TkvDataInspector(Form);
         Inspector->SetDataSource(Source);
         return Inspector;
       }},
      {"radio group",
       [](TForm* Form, TDataSource* Source) {
         auto* Group = new TkvRadioGroup(Form);
         Group->Items()->Add("Tea");
         Group->Items()->Add("Coffee");
         Group->SetDataSource(Source);
         Group->SetDataField("Name");
         return Group;
       }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    for (TMemoryDataSet* Set : {Data, OtherData}) Set->First();
    TWinControl* Editor = Case.Make(Form, Source);
    Editor->SetBounds(10, 40, 150, 60);
    Editor->SetParent(Form);
    // An editor of other data after it.
    auto* Later = new TkvDBEdit(Form);
    Later->SetBounds(200, 40, 100, 22);
    Later->SetParent(Form);
    Later->SetDataSource(OtherSource);
    Later->SetDataField("Name");
    Form->Show();
    Pump();
    Park();

    // The editor itself, when the action handles it, before its data source.
    Action->SetEnabled(true);
    Action->ControlTarget = Editor;
    Action->Executed.clear();
    EXPECT_TRUE(Action->Execute());
    EXPECT_EQ(Action->Executed, std::vector<TObject*>{Editor});
    // Then its data source, before the later editor's.
    Action->ControlTarget = nullptr;
    Action->Executed.clear();
    EXPECT_TRUE(Action->Execute());
    EXPECT_EQ(Action->Executed, std::vector<TObject*>{Source});
    EXPECT_EQ(Data->FieldByName("Name")->AsString(), "Coffee");
    EXPECT_EQ(OtherData->FieldByName("Name")->AsString(), "Tea");
    // The update follows the same data: disabled at its end.
    Data->Last();
    Data->Next();
    EXPECT_TRUE(Action->Update());
    EXPECT_FALSE(Action->Enabled());
    // The focused editor comes first.
    Later->SetFocus();
    Pump();
    Action->Executed.clear();
    EXPECT_TRUE(Action->Execute());
    EXPECT_EQ(Action->Executed, std::vector<TObject*>{OtherSource});
    EXPECT_EQ(OtherData->FieldByName("Name")->AsString(), "Coffee");
    Park();
    Later->Free();
    Editor->Free();
  }
}

}  // namespace
}  // namespace FormsTest
