/*
 * Tests the history list that a combo box keeps: storing its entries in an INI section or a
 * registry value, reading them back into a target list, cutting to MaxSize, choosing the storage
 * name, counting MRU entries and saving from the destructor. Most tests fill one TkvHistoryList,
 * call Save, then let a second list read the same place with LoadInto and compare both its Items
 * and the target. The fixture gives every test its own registry store and INI path, named after
 * the test, so no test sees another's entries.
 */
#include "kvcontrols/editors/combos/kvhistory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "kvcontrols/editors/common/kvintl.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/registry.h"
#include "platform/rtl/sysutils.h"
#include "tests/platform/forms/forms_fixture.h"

namespace {

// Copies the list into a vector so a failing EXPECT_EQ prints every entry at once.
std::vector<std::string> Lines(const TStrings& List) {
  std::vector<std::string> Result;
  for (int Index = 0; Index < List.Count(); ++Index) Result.push_back(List[Index]);
  return Result;
}

// Clears first, so entries already in the list never survive into the expected contents.
void SetLines(TStrings& List, const std::vector<std::string>& Values) {
  List.Clear();
  for (const auto& Value : Values) List.Add(Value);
}

// Reads the file back as a string list's Text, so the comparison sees the whole file, section
// header included.
std::string ReadWholeFile(const std::string& Name) {
  TStringList File;
  File.LoadFromFile(Name);
  return File.Text();
}

// The history of a combo box that stores into a scratch INI file or registry store.
class KvHistoryTest : public ::testing::Test {
 protected:
  // Deleting the INI makes sure a previous run's file is never loaded as this test's history.
  void SetUp() override {
    SetRegistryStorePath(ScratchPath(std::string(CurrentTestName()) + ".reg"));
    FIniName = ScratchPath(std::string(CurrentTestName()) + ".ini");
    DeleteFile(FIniName);
  }
  // An empty path leaves no scratch registry store in effect after the test.
  void TearDown() override { SetRegistryStorePath(""); }
  static const char* CurrentTestName() {
    return ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }

  std::string FIniName;
};

TEST_F(KvHistoryTest, IniFileRoundTripKeepsTheNewestEntries) {
  struct TCase {
    const char* Name;
    int32_t MaxSize;
    const char* FileText;
  };
  // Keys are the entries' indexes, so a cut list starts at count - MaxSize.
  const TCase Cases[] = {
      {"MaxSize -1 stores all", -1, "[Combo]\n0=a\n1=b\n2=c\n"},
      {"MaxSize 0 stores all", 0, "[Combo]\n0=a\n1=b\n2=c\n"},
      {"MaxSize 2 stores the newest two", 2, "[Combo]\n1=b\n2=c\n"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    DeleteFile(FIniName);
    TkvHistoryList History;
    History.SetFileName(FIniName);
    History.SetSection("Combo");
    History.SetMaxSize(Case.MaxSize);
    SetLines(History.Items(), {"a", "b", "c"});
    History.Save();
    std::string Text = ReadWholeFile(FIniName);
    // Carriage returns are removed so the expected text holds whatever line break the INI writer
    // uses.
    Text.erase(std::remove(Text.begin(), Text.end(), '\r'), Text.end());
    EXPECT_EQ(Text, Case.FileText);
    // For INI storage only the stored copy is cut; the registry test below expects the opposite.
    EXPECT_EQ(History.Items().Count(), 3) << "the list in memory is not cut";

    TkvHistoryList Reader;
    Reader.SetFileName(FIniName);
    Reader.SetSection("Combo");
    TStringList Target;
    Reader.LoadInto(Target);
    EXPECT_TRUE(Reader.Loaded());
    // With MaxSize above zero the newest entries are kept: three entries and MaxSize 2 store keys
    // 1 and 2, so b and c come back; -1 and 0 store all three.
    const std::vector<std::string> Expected =
        Case.MaxSize > 0 ? std::vector<std::string>{"b", "c"} : std::vector<std::string>{"a", "b", "c"};
    EXPECT_EQ(Lines(Reader.Items()), Expected);
    EXPECT_EQ(Lines(Target), Expected);
  }
}

// Keys are read in the order they stand in the file, not by their number: 7 comes before 2, "x="
// gives an empty entry, and the [Other] section is not read.
TEST_F(KvHistoryTest, IniReadingTakesKeysInFileOrder) {
  TStringList File;
  File.SetText("[Combo]\r\n7=seven\r\n2=two\r\nx=\r\n[Other]\r\n0=no\r\n");
  File.SaveToFile(FIniName);
  TkvHistoryList History;
  History.SetFileName(FIniName);
  History.SetSection("Combo");
  // The load must replace this entry, not add to it.
  SetLines(History.Items(), {"stale"});
  TStringList Target;
  Target.Add("TWO");  // already offered: not added again, whatever its case
  History.LoadInto(Target);
  // Items gets every entry read, while the target skips "two" because "TWO" is already there in
  // another case.
  EXPECT_EQ(Lines(History.Items()), (std::vector<std::string>{"seven", "two", ""}));
  EXPECT_EQ(Lines(Target), (std::vector<std::string>{"TWO", "seven", ""}));
}

// With registry storage Save also cuts Items in memory: five entries and MaxSize 3 leave c, d and
// Пётр.
TEST_F(KvHistoryTest, RegistryRoundTripCutsTheListInMemoryToo) {
  TkvHistoryList History;
  History.SetStorageType(stRegistry);
  History.SetFileName("Software\\Korcam\\History");
  History.SetSection("Combo1");
  History.SetMaxSize(3);
  SetLines(History.Items(), {"a", "b", "c", "d", "Пётр"});
  History.Save();
  EXPECT_EQ(Lines(History.Items()), (std::vector<std::string>{"c", "d", "Пётр"}));

  TRegistry Registry;
  ASSERT_TRUE(Registry.OpenKey("Software\\Korcam\\History", false));
  // The raw value is the entries each followed by CR LF, compared byte for byte, so the Cyrillic
  // entry must be stored as the same bytes.
  std::string Bytes(size_t(Registry.GetDataSize("Combo1")), '\0');
  Registry.ReadBinaryData("Combo1", Bytes.data(), int32_t(Bytes.size()));
  EXPECT_EQ(Bytes, "c\r\nd\r\nПётр\r\n");

  TkvHistoryList Reader;
  Reader.SetStorageType(stRegistry);
  Reader.SetFileName("Software\\Korcam\\History");
  Reader.SetSection("Combo1");
  TStringList Target;
  Reader.LoadInto(Target);
  EXPECT_EQ(Lines(Target), (std::vector<std::string>{"c", "d", "Пётр"}));
}

TEST_F(KvHistoryTest, RegistryLinesEndAtAnyBreakAndANulEndsTheText) {
  struct TCase {
    const char* Name;
    std::string Bytes;
    std::vector<std::string> Entries;
  };
  // A CR alone, an LF alone or CR LF each end a line; the explicit length 8 keeps the bytes after
  // the NUL in the value, so the reader itself must stop at the NUL.
  const TCase Cases[] = {
      {"CR, LF and CR LF; inner empty line kept", std::string("a\rb\n\nc\r\n"), {"a", "b", "", "c"}},
      {"no final break", std::string("a\r\nb"), {"a", "b"}},
      {"NUL ends the text", std::string("a\r\nb\0c\r\n", 8), {"a", "b"}},
      {"empty value", std::string(), {}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    {
      // The registry object lives in its own block so the value is written before the history
      // opens the key.
      TRegistry Registry;
      ASSERT_TRUE(Registry.OpenKey("Software\\Korcam\\Raw", true));
      Registry.WriteBinaryData("Value", Case.Bytes.data(), int32_t(Case.Bytes.size()));
    }
    TkvHistoryList History;
    History.SetStorageType(stRegistry);
    History.SetFileName("Software\\Korcam\\Raw");
    History.SetSection("Value");
    TStringList Target;
    History.LoadInto(Target);
    EXPECT_EQ(Lines(History.Items()), Case.Entries);
  }
  // A missing value is an empty history.
  TkvHistoryList Missing;
  Missing.SetStorageType(stRegistry);
  Missing.SetFileName("Software\\Korcam\\Raw");
  Missing.SetSection("Absent");
  // The prefilled entry must go when the value is absent.
  SetLines(Missing.Items(), {"old"});
  TStringList Target;
  Missing.LoadInto(Target);
  EXPECT_EQ(Missing.Items().Count(), 0);
}

// A value of another kind under the history's name (left by another program, or edited by hand)
// is no history: it reads as none instead of failing every drop-down of the combo, and the next
// save puts the history back as it is kept.
TEST_F(KvHistoryTest, ARegistryValueOfAnotherKindReadsAsNoHistory) {
  {
    // A string and an integer stand where binary history data is expected.
    TRegistry Registry;
    ASSERT_TRUE(Registry.OpenKey("Software\\Korcam\\Damaged", true));
    Registry.WriteString("Combo1", "a\r\nb");
    Registry.WriteInteger("Combo2", 7);
  }
  for (const char* Name : {"Combo1", "Combo2"}) {
    SCOPED_TRACE(Name);
    TkvHistoryList History;
    History.SetStorageType(stRegistry);
    History.SetFileName("Software\\Korcam\\Damaged");
    History.SetSection(Name);
    SetLines(History.Items(), {"old"});
    TStringList Target;
    // The load neither throws nor keeps the old entry, and still counts as loaded, so the next
    // Save is allowed to write.
    EXPECT_NO_THROW(History.LoadInto(Target));
    EXPECT_EQ(History.Items().Count(), 0);
    EXPECT_TRUE(History.Loaded());
    SetLines(History.Items(), {"new"});
    // This save writes the value in the history's own form, so the second reader finds "new".
    History.Save();
    TkvHistoryList Reader;
    Reader.SetStorageType(stRegistry);
    Reader.SetFileName("Software\\Korcam\\Damaged");
    Reader.SetSection(Name);
    TStringList Again;
    Reader.LoadInto(Again);
    EXPECT_EQ(Lines(Again), (std::vector<std::string>{"new"}));
  }
}

// A long history goes to and from its INI section in one pass over the file, not one per entry:
// read at every drop-down and focus entry, a few thousand entries had the combo freeze for minutes.
TEST_F(KvHistoryTest, ALongIniHistoryIsSavedAndReadInOnePass) {
  TkvHistoryList History;
  History.SetFileName(FIniName);
  History.SetSection("Long");
  std::vector<std::string> Entries;
  for (int Index = 0; Index < 1500; ++Index) Entries.push_back("typed entry " + std::to_string(Index));
  SetLines(History.Items(), Entries);
  // Save and LoadInto are timed together, since both go over the section.
  const auto Start = std::chrono::steady_clock::now();
  History.Save();
  TStringList Target;
  History.LoadInto(Target);
  const auto Taken = std::chrono::steady_clock::now() - Start;
  EXPECT_EQ(Lines(History.Items()), Entries);
  // Far above what one pass needs even under the sanitizers, far below an entry-by-entry pass.
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Taken).count(), 5000);
}

// Without SetSection, Save writes no file and LoadInto leaves Loaded false, yet the target still
// receives the entries in memory.
TEST_F(KvHistoryTest, WithoutASectionNothingIsReadOrWritten) {
  TkvHistoryList History;
  History.SetFileName(FIniName);
  SetLines(History.Items(), {"typed this run"});
  History.Save();
  EXPECT_FALSE(FileExists(FIniName));
  TStringList Target;
  History.LoadInto(Target);
  EXPECT_FALSE(History.Loaded());
  EXPECT_EQ(Lines(Target), (std::vector<std::string>{"typed this run"}));
}

TEST_F(KvHistoryTest, FileNameResolution) {
  TComponent Owner(nullptr);
  // The global INI name is shared by every history, so it is saved here and put back once the
  // cases are done.
  const std::string SavedIni = kvGlobalIntl->IniFileName();
  struct TCase {
    const char* Name;
    TkvStorageType Storage;
    bool WithOwner;
    const char* Stored;
    const char* Global;
    std::string Expected;
  };
  // The order tried: the stored name, then the settings object's name, then for INI with an owner
  // the program's default name; a registry key is never made up.
  const TCase Cases[] = {
      {"stored name wins", stIniFile, true, "mine.ini", "global.ini", "mine.ini"},
      {"the settings object's name next", stRegistry, false, "", "global.ini", "global.ini"},
      {"program base name for INI with an owner", stIniFile, true, "", "", kvDefaultIniFileName()},
      {"no made-up name without an owner", stIniFile, false, "", "", ""},
      {"no made-up registry key", stRegistry, true, "", "", ""},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    kvGlobalIntl->SetIniFileName(Case.Global);
    TkvHistoryList History(Case.WithOwner ? &Owner : nullptr);
    History.SetStorageType(Case.Storage);
    History.SetFileName(Case.Stored);
    // ResolvedFileName is read right after the setters, without any Save or load.
    EXPECT_EQ(History.ResolvedFileName(), Case.Expected);
  }
  kvGlobalIntl->SetIniFileName(SavedIni);
  // The default name has a base part, not only the extension.
  EXPECT_NE(kvDefaultIniFileName(), ".ini");
}

TEST_F(KvHistoryTest, MRUCountAndSaveOnDestruction) {
  {
    TkvHistoryList History;
    SetLines(History.Items(), {"a", "b", "c"});
    // The MRU count stays 0 until both Enabled and MRUEnabled are set.
    EXPECT_EQ(History.GetMRUCount(), 0);
    History.SetEnabled(true);
    EXPECT_EQ(History.GetMRUCount(), 0);
    History.SetMRUEnabled(true);
    EXPECT_EQ(History.GetMRUCount(), 2);
    History.SetMRUMaxSize(5);
    // A max size of 5 lets all three entries count; the count never exceeds the entries held.
    EXPECT_EQ(History.GetMRUCount(), 3);
  }
  {
    // Loaded from its file: the destructor writes what was added meanwhile.
    TkvHistoryList History;
    History.SetFileName(FIniName);
    History.SetSection("S");
    TStringList Target;
    History.LoadInto(Target);
    History.Items().Add("added");
  }
  // The file started empty, so finding only "added" shows that the destructor wrote the list.
  TkvHistoryList Reader;
  Reader.SetFileName(FIniName);
  Reader.SetSection("S");
  TStringList Target;
  Reader.LoadInto(Target);
  EXPECT_EQ(Lines(Target), (std::vector<std::string>{"added"}));
}

}  // namespace
