/*
 * Tests TkvIntl, the object holding the library's captions, hints and display options, and the
 * global instance kvGlobalIntl. The fixture swaps in a fresh global for each test, so values that
 * one test copies into it cannot leak into the next. StringProperties and Groups list every string
 * property of every caption group through the class property list. That lets tests mark, count and
 * compare all texts by name instead of one getter at a time. Connecting a local object copies its
 * values into the global, and Loaded copies them again while connected.
 */
#include "kvcontrols/editors/common/kvintl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/sysutils.h"
#include "platform/user/input.h"

namespace {

// Each test gets a fresh global settings object and puts the library's own back afterwards.
class Intl : public ::testing::Test {
 protected:
  // Keeps the global made at library start and installs a fresh one, so every test starts from
  // defaults; TearDown must run to put the saved one back.
  void SetUp() override {
    FSaved = kvGlobalIntl;
    kvGlobalIntl = new TkvIntl(nullptr);
  }
  // The null check is needed because DestroyingTheGlobalClearsIt frees the global, and freeing it
  // leaves kvGlobalIntl null.
  void TearDown() override {
    if (kvGlobalIntl) kvGlobalIntl->Free();
    kvGlobalIntl = FSaved;
  }

 private:
  // Not owned by the fixture: it is only kept here and handed back to kvGlobalIntl.
  TkvIntl* FSaved = nullptr;
};

// The string properties of a caption group, in declaration order.
std::vector<const TPropertyInfo*> StringProperties(const TPersistent& Group) {
  std::vector<const TPropertyInfo*> Result;
  // Only String kinds are kept, so integer properties such as HelpContext fall outside the counts.
  for (const TPropertyInfo* Info : Group.ClassType().PropertyList())
    if (Info->Kind == TTypeKind::String) Result.push_back(Info);
  return Result;
}

// Every caption group of a settings object, nested ones included.
std::vector<TPersistent*> Groups(TkvIntl& Intl) {
  // The order of this list must match the Counts table in DefaultsAndGroupSizes, pair by pair.
  TkvDBRichEditIntl* RichEdit = Intl.RichEdit();
  return {Intl.FilterDialog(),         Intl.RichEdit(),
          RichEdit->MenuLabels(),      RichEdit->PopupMenuLabels(),
          RichEdit->ParagraphDialog(), RichEdit->TabDialog(),
          Intl.SearchDialog(),         Intl.MonthCalendar(),
          Intl.LocateDialog(),         Intl.Navigator(),
          Intl.Navigator()->Hints(),   Intl.UserMessages()};
}

// Calling TearDown by hand frees this test's global and restores the library's own, so the checks
// see that one. SetUp then installs a fresh global, which the fixture's own TearDown frees
// afterwards.
TEST_F(Intl, TheGlobalObjectExistsFromTheStart) {
  // The library's start code made one before any test ran; SetUp only swapped it.
  TearDown();
  ASSERT_NE(kvGlobalIntl, nullptr);
  EXPECT_EQ(kvGlobalIntl->ClassName(), "TkvIntl");
  SetUp();
}

TEST_F(Intl, DefaultsAndGroupSizes) {
  TkvIntl Intl(nullptr);
  EXPECT_TRUE(Intl.OKCancelBitmapped());
  EXPECT_EQ(Intl.BtnOKCaption(), "&OK");
  EXPECT_EQ(Intl.BtnCancelCaption(), "Cancel");
  EXPECT_EQ(Intl.CheckBoxInGridStyle(), cbStyleAuto);
  EXPECT_EQ(Intl.GridPaintStyle(), gpsDynamicDeviceContext);
  EXPECT_EQ(Intl.FilterMemoSize(), 65536);
  EXPECT_EQ(Intl.IniFileName(), "");
  EXPECT_TRUE(Intl.UseLocateMethodForSearch());
  EXPECT_EQ(Intl.DefaultEpochYear(), 1950);
  EXPECT_FALSE(Intl.Connected());
  EXPECT_TRUE(Intl.ReopenOnCancelRange());
  EXPECT_FALSE(Intl.OnValidationErrorUsingMask);
  EXPECT_TRUE(Intl.ADO()->UseLocateWhenFindingValue());
  EXPECT_EQ(Intl.UserMessages()->PictureValidateError(), "Invalid characters. Field : ");
  EXPECT_EQ(Intl.Navigator()->ConfirmDeleteMessage(), "Delete record?");
  EXPECT_EQ(Intl.Navigator()->Hints()->PriorPageHint(), "Move backward %d records");
  EXPECT_EQ(Intl.FilterDialog()->SummaryCaption(), "");
  EXPECT_EQ(Intl.FilterDialog()->AllSearchedTabHint(), "Show all fields or only currently searched fields");
  EXPECT_EQ(Intl.RichEdit()->MenuLabels()->RedoCaption(), "");
  EXPECT_EQ(Intl.RichEdit()->PopupMenuLabels()->ObjectPropertiesCaption(), "Object P&roperties");
  EXPECT_EQ(Intl.RichEdit()->ParagraphDialog()->HelpContext(), 0);
  EXPECT_EQ(Intl.RichEdit()->TabDialog()->ClearAllButtonHint(), "Clear all the tabs");
  EXPECT_EQ(Intl.LocateDialog()->FieldNameHint(), "Select the field to search on");
  EXPECT_EQ(Intl.MonthCalendar()->EnterYearPrompt(), "Enter Valid Year");
  EXPECT_EQ(Intl.SearchDialog()->StatusRecLabel(), "Rec #");

  // Every group carries exactly its texts: a missing or extra one shows here first.
  const size_t Counts[] = {41, 40, 34, 17, 25, 10, 7, 2, 19, 1, 18, 11};
  // Groups and Counts pair by index: index 0 is FilterDialog with 41 texts, index 9 is Navigator
  // with 1, and index 10 its Hints with 18.
  const std::vector<TPersistent*> All = Groups(Intl);
  for (size_t Index = 0; Index < All.size(); ++Index) {
    SCOPED_TRACE(All[Index]->ClassName());
    EXPECT_EQ(StringProperties(*All[Index]).size(), Counts[Index]);
  }
  // Texts are found by name, as the library's dialogs read them.
  EXPECT_EQ(GetStrProp(Intl.UserMessages(), "LocateNoMatches"), "No matches found");
}

// Each string is set to "local " followed by its own property name, so a text copied into the
// wrong property shows as a mismatch under its traced name.
TEST_F(Intl, ConnectingCopiesEveryValueIntoTheGlobal) {
  TkvIntl Local(nullptr);
  // Mark every text of every group with its own name.
  for (TPersistent* Group : Groups(Local))
    for (const TPropertyInfo* Info : StringProperties(*Group))
      Info->Set(*Group, TValue("local " + Info->Name));
  Local.RichEdit()->ParagraphDialog()->SetHelpContext(11);
  Local.RichEdit()->TabDialog()->SetHelpContext(12);
  Local.ADO()->SetUseLocateWhenFindingValue(false);
  Local.SetOKCancelBitmapped(false);
  Local.SetBtnOKCaption("Да");
  Local.SetBtnCancelCaption("Отмена");
  Local.SetCheckBoxInGridStyle(cbStyleXmark);
  Local.SetGridPaintStyle(gpsBitmapCanvas);
  Local.SetUseLocateMethodForSearch(false);
  Local.SetReopenOnCancelRange(false);
  Local.SetDefaultEpochYear(1930);
  Local.SetFilterMemoSize(4096);
  // Counts calls to the handler, to prove the global later calls the very handler set here.
  int Calls = 0;
  Local.OnValidationErrorUsingMask =
      TkvPictureValidationError([&Calls](TObject*, TField*, std::string&, bool& DoDefault) {
        ++Calls;
        // Setting DoDefault to false stops the raise, which is why the call through the global
        // below throws nothing.
        DoDefault = false;
      });

  // The copy is made on this switch to connected, after every value above is already set.
  Local.SetConnected(true);

  TkvIntl& Global = *kvGlobalIntl;
  for (TPersistent* Group : Groups(Global)) {
    for (const TPropertyInfo* Info : StringProperties(*Group)) {
      SCOPED_TRACE(Group->ClassName() + "." + Info->Name);
      EXPECT_EQ(std::get<std::string>(Info->Get(*Group)), "local " + Info->Name);
    }
  }
  EXPECT_EQ(Global.RichEdit()->ParagraphDialog()->HelpContext(), 11);
  EXPECT_EQ(Global.RichEdit()->TabDialog()->HelpContext(), 12);
  EXPECT_FALSE(Global.ADO()->UseLocateWhenFindingValue());
  EXPECT_FALSE(Global.OKCancelBitmapped());
  EXPECT_EQ(Global.BtnOKCaption(), "Да");
  EXPECT_EQ(Global.BtnCancelCaption(), "Отмена");
  EXPECT_EQ(Global.CheckBoxInGridStyle(), cbStyleXmark);
  EXPECT_EQ(Global.GridPaintStyle(), gpsBitmapCanvas);
  EXPECT_FALSE(Global.UseLocateMethodForSearch());
  EXPECT_FALSE(Global.ReopenOnCancelRange());
  EXPECT_EQ(Global.DefaultEpochYear(), 1930);
  // The memo size is read back through the free function kvGetFilterMemoSize, not through a getter
  // of the global.
  EXPECT_EQ(kvGetFilterMemoSize(), 4096);
  // The handler came along; Connected did not.
  EXPECT_NO_THROW(Global.DoValidationErrorUsingMask(nullptr, nullptr));
  EXPECT_EQ(Calls, 1);
  EXPECT_FALSE(Global.Connected());
  // The local object keeps its own values.
  EXPECT_EQ(Local.BtnOKCaption(), "Да");
}

TEST_F(Intl, ConnectingTheGlobalItselfCopiesNothing) {
  kvGlobalIntl->SetBtnOKCaption("Global");
  kvGlobalIntl->SetConnected(true);
  EXPECT_TRUE(kvGlobalIntl->Connected());
  EXPECT_EQ(kvGlobalIntl->BtnOKCaption(), "Global");
  // Disconnecting undoes nothing either.
  TkvIntl Local(nullptr);
  Local.SetBtnOKCaption("Local");
  Local.SetConnected(true);
  // Disconnecting leaves the copied "Local" in the global; the earlier "Global" caption is not
  // brought back.
  Local.SetConnected(false);
  EXPECT_EQ(kvGlobalIntl->BtnOKCaption(), "Local");
}

TEST_F(Intl, IniFileNameGetsItsExtensionAppended) {
  struct TCase {
    const char* Name;
    std::string Local, Global;
  };
  const TCase Cases[] = {
      {"a bare name", "app", "app.ini"},
      {"a name with the extension gets it twice", "app.ini", "app.ini.ini"},
      {"empty", "", ""},
      {"exactly the extension", ".ini", ""},
      {"a folder", "/home/юля/настройки", "/home/юля/настройки.ini"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Resetting to "stale" before each case proves the connect wrote the expected name, including
    // the empty ones. An empty name and a name equal to ".ini" both leave the global's name empty.
    kvGlobalIntl->SetIniFileName("stale");
    TkvIntl Local(nullptr);
    Local.SetIniFileName(Case.Local);
    Local.SetConnected(true);
    EXPECT_EQ(kvGlobalIntl->IniFileName(), Case.Global);
  }
}

TEST_F(Intl, TheDefaultIniFileNameNeverCollapses) {
  // Test programs have no extension, like every program on Linux.
  const std::string Name = kvDefaultIniFileName();
  // The name must never shrink to the bare ".ini", which a program name without a dot would give
  // if its base name came out empty.
  EXPECT_EQ(Name, "kvcontrols_tests.ini");
  EXPECT_NE(Name, ".ini");
}

// Paint and checkbox styles reach the global as soon as they are set on a connected object. An
// unconnected object changes only itself.
TEST_F(Intl, GridStylesFollowOnlyWhileConnected) {
  TkvIntl Unconnected(nullptr);
  Unconnected.SetGridPaintStyle(gpsBitmapCanvas);
  Unconnected.SetCheckBoxInGridStyle(cbStyleCheckmarkFlat);
  EXPECT_EQ(kvGlobalIntl->GridPaintStyle(), gpsDynamicDeviceContext);
  EXPECT_EQ(kvGlobalIntl->CheckBoxInGridStyle(), cbStyleAuto);

  TkvIntl Connected(nullptr);
  Connected.SetConnected(true);
  Connected.SetGridPaintStyle(gpsBitmapCanvas);
  EXPECT_EQ(kvGlobalIntl->GridPaintStyle(), gpsBitmapCanvas);
  Connected.SetCheckBoxInGridStyle(cbStyleCheckmark);
  EXPECT_EQ(kvGlobalIntl->CheckBoxInGridStyle(), cbStyleCheckmark);
  // Other values wait for the next copy: when the form has loaded, or Connected is set again.
  Connected.SetBtnCancelCaption("Abbrechen");
  EXPECT_EQ(kvGlobalIntl->BtnCancelCaption(), "Cancel");
  // Loaded on a connected object copies everything again, so the cancel caption arrives only now.
  Connected.Loaded();
  EXPECT_EQ(kvGlobalIntl->BtnCancelCaption(), "Abbrechen");
  Unconnected.SetBtnCancelCaption("Nope");
  // Loaded on an unconnected object copies nothing, so the global keeps "Abbrechen".
  Unconnected.Loaded();
  EXPECT_EQ(kvGlobalIntl->BtnCancelCaption(), "Abbrechen");
}

TEST_F(Intl, ThePictureMaskError) {
  int Beeps = 0;
  // Beeps go to this counting sink instead of sounding; the previous sink is put back at the end.
  const TMessageBeepSink Previous = SetMessageBeepSink([&Beeps](UINT) { ++Beeps; });
  struct TCase {
    const char* Name;
    bool HasHandler, HandlerKeepsDefault;
    std::string NewMessage;  // empty: the handler leaves the message alone
    bool Raises;
    std::string Message;
  };
  const TCase Cases[] = {
      {"no handler", false, true, "", true, "Invalid input value.  Use escape key to abandon changes"},
      {"a handler that changes the message", true, true, "Только цифры", true, "Только цифры"},
      {"a handler that suppresses the error", true, false, "", false, ""},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Beeps = 0;
    TkvIntl& Global = *kvGlobalIntl;
    // Cleared before each case so a handler from an earlier case cannot fire in the no-handler
    // case.
    Global.OnValidationErrorUsingMask.Clear();
    TObject* SeenSender = nullptr;
    TObject Sender;
    if (Case.HasHandler) {
      Global.OnValidationErrorUsingMask =
          TkvPictureValidationError([&](TObject* From, TField*, std::string& Message, bool& DoDefault) {
            SeenSender = From;
            // Every handler call sees the default message and DoDefault set to true, before the
            // handler changes anything.
            EXPECT_EQ(Message, "Invalid input value.  Use escape key to abandon changes");
            EXPECT_TRUE(DoDefault);
            if (!Case.NewMessage.empty()) Message = Case.NewMessage;
            DoDefault = Case.HandlerKeepsDefault;
          });
    }
    std::string Raised;
    try {
      Global.DoValidationErrorUsingMask(&Sender, nullptr);
    } catch (const EInvalidOperation& Error) {
      Raised = Error.Message();
    }
    EXPECT_EQ(Raised, Case.Message);
    // One beep goes with each raise; a handler that sets DoDefault to false prevents both.
    EXPECT_EQ(Beeps, Case.Raises ? 1 : 0);
    if (Case.HasHandler) {
      EXPECT_EQ(SeenSender, &Sender);
    }
  }
  // The handler captures this test's locals by reference, so it is cleared before they go out of
  // scope.
  kvGlobalIntl->OnValidationErrorUsingMask.Clear();
  SetMessageBeepSink(Previous);
}

// Freeing an object other than the global leaves kvGlobalIntl alone; freeing the global itself
// sets it to null.
TEST_F(Intl, DestroyingTheGlobalClearsIt) {
  TkvIntl* Other = new TkvIntl(nullptr);
  Other->Free();
  EXPECT_NE(kvGlobalIntl, nullptr);
  kvGlobalIntl->Free();
  EXPECT_EQ(kvGlobalIntl, nullptr);
}

}  // namespace
