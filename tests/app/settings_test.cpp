// The settings file: what a real close writes, in which order, and what the next start reads back.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/datamodule1.h"
#include "app/formghost.h"
#include "platform/gdi/colors.h"
#include "platform/rtl/atomicfile.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/profile.h"
#include "platform/rtl/sysutils.h"
#include "tests/app/apptest.h"

namespace {

using Settings = TAppTest;

// The keys a table owns in the file, in tree order: each item's key and its " -Expanded" key.
std::vector<std::string> ExpectedKeys(TkvDataInspector* Table) {
  std::vector<std::string> Keys;
  for (TkvInspectorItem* Item = Table->FirstItem(false); Item; Item = Item->NextItem(false, false)) {
    Keys.push_back(Item->TagString());
    Keys.push_back(Item->TagString() + " -Expanded");
  }
  return Keys;
}

TEST_F(Settings, ARealCloseWritesBothTablesInTreeOrder) {
  Start();
  CloseForReal();
  ASSERT_TRUE(Exists("korcam.ini"));
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(GetProfileSectionNames(SettingsPath()), (std::vector<std::string>{"Image", "Options"}));
  EXPECT_EQ(GetProfileKeyNames("Image", SettingsPath()), ExpectedKeys(FormGhost->InspectorImageEffects));
  EXPECT_EQ(GetProfileKeyNames("Options", SettingsPath()), ExpectedKeys(FormGhost->InspectorOptions));
  EXPECT_EQ(GetPrivateProfileStringA("Options", "Log File", "", SettingsPath()), "korcam.log");
  EXPECT_EQ(GetPrivateProfileStringA("Options", "PanelWidth", "", SettingsPath()), "320");
  EXPECT_EQ(GetPrivateProfileStringA("Image", "Image Effects Alpha Blend -Expanded", "", SettingsPath()),
            "true");
  EXPECT_EQ(GetPrivateProfileStringA("Image", "Image Effects Rotation -Expanded", "", SettingsPath()),
            "false");
  // The run's last log entry is an empty line.
  const std::string Log = ReadText("korcam.log");
  ASSERT_GE(Log.size(), 4u);
  EXPECT_EQ(Log.substr(Log.size() - 6), "  \r\n\r\n") << Log;
}

TEST_F(Settings, TheNextStartReadsItBackUnchanged) {
  WriteText("korcam.ini", "[Other]\nKept=by the user\n");
  Start();
  Option("Text/Text")->SetEditText("Hello, camera");
  Option("Picture")->SetExpanded(true);
  ImageOption("Wave Ratio")->SetEditText("7");
  // A video size the camera delivers (the next start asks the camera for it again).
  Option("Video Window Size")->SetEditText("640 x 480");
  FormGhost->InspectorOptionsItems0Items5ItemChanged(nullptr, nullptr, "0");
  CloseForReal();
  const std::string First = ReadText("korcam.ini");

  Restart();
  EXPECT_EQ(Option("Text/Text")->EditText(), "Hello, camera");
  EXPECT_TRUE(Option("Picture")->Expanded());
  EXPECT_EQ(ImageOption("Wave Ratio")->EditText(), "7");
  EXPECT_EQ(FormGhost->kvDBSpinImageEditWaveRatio->Value(), 7);
  // The shared key of the live table keeps its own value: the sections keep them apart.
  EXPECT_EQ(Option("Wave Ratio")->EditText(), "5");
  EXPECT_EQ(FormGhost->VideoWidth(), 640);
  EXPECT_EQ(FormGhost->VideoHeight(), 480);
  CloseForReal();
  EXPECT_EQ(ReadText("korcam.ini"), First);
  EXPECT_EQ(GetPrivateProfileStringA("Other", "Kept", "", SettingsPath()), "by the user");
}

TEST_F(Settings, OnlyExactlyTrueExpandsAndHiddenRowsStoreFalse) {
  // A driver was chosen before (the first start opens the options on the video device alone).
  WriteText("korcam.ini",
            "[Options]\nSelect driver=no driver\nPicture -Expanded=true\nText Caption -Expanded=TRUE\nTime "
            "Caption -Expanded=True\n"
            "FTP Upload -Expanded=true\n[Image]\nImage Effects Alpha Blend -Expanded=false\n");
  Start();
  struct TCase {
    const char* Key;
    bool Expanded;
  } Cases[] = {
      {"Picture", true},       {"Text Caption", false},  // upper case
      {"Time Caption", false},                           // capitalised
      {"Watermark", false},                              // no key at all
      {"FTP Upload", true},                              // hidden, but read as stored
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Key);
    EXPECT_EQ(Option(Case.Key)->Expanded(), Case.Expanded);
  }
  EXPECT_FALSE(ImageOption("Image Effects Alpha Blend")->Expanded());
  CloseForReal();
  // A hidden group that was expanded is stored collapsed.
  EXPECT_EQ(GetPrivateProfileStringA("Options", "FTP Upload -Expanded", "", SettingsPath()), "false");
  EXPECT_EQ(GetPrivateProfileStringA("Options", "Picture -Expanded", "", SettingsPath()), "true");
}

// A spin editor's row takes a number as its editor writes it, a whole one or one with a fraction
// (the editor lets a user type "0.5" minutes, and that is saved); anything else counts as missing.
// The editor clamps what it shows, the row keeps what was stored.
TEST_F(Settings, SpinRowsTakeNumbersAndTheEditorClamps) {
  struct TCase {
    const char* Name;
    const char* Stored;
    const char* Text;
    double Value;
    uint32_t Interval;
  } Cases[] = {
      {"not a number: treated as missing", "abc", "15", 15, 66},
      {"a fraction, as the editor writes it", "12.5", "12.5", 12.5, 83},
      {"an exponent: treated as missing", "1e1", "15", 15, 66},
      {"two points: treated as missing", "1.2.5", "15", 15, 66},
      {"above the editor's range", "99", "99", 30, 33},
      {"below it", "-4", "-4", 1, 1000},
      {"in range", "10", "10", 10, 100},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // No camera: a first start would open the video device group, whose painted rows hand the
    // editor the row's text as it stands.
    WriteText("korcam.ini", std::string("[Options]\nSelect driver=no driver\nPreview Rate=") + Case.Stored +
                                "\nStart with Windows=True\n");
    Start();
    EXPECT_EQ(Option("Preview Rate")->EditText(), Case.Text);
    EXPECT_EQ(FormGhost->kvDBSpinEditPreviewRate->Value(), Case.Value);
    EXPECT_EQ(DataModule1->TimerPreview->Interval(), Case.Interval);
    // The rows after it still load.
    EXPECT_EQ(Option("Start with Windows")->EditText(), "True");
    Stop();
  }
}

TEST_F(Settings, AnEmptiedOptionStaysEmpty) {
  WriteText("korcam.ini", "[Options]\nText/Text=Hello\nPicture Target Folder=/srv/camera\n");
  Start();
  Option("Text/Text")->SetEditText("");
  Option("Picture Target Folder")->SetEditText("");
  CloseForReal();
  Restart();
  EXPECT_EQ(Option("Text/Text")->EditText(), "");
  EXPECT_EQ(Option("Picture Target Folder")->EditText(), "");
}

TEST_F(Settings, LongValuesAreStoredAndReadWhole) {
  std::string Folder = "/home/user";
  while (Folder.size() < 700) Folder += "/a folder with a long name";
  Start();
  Option("Picture Target Folder")->SetEditText(Folder);
  CloseForReal();
  Restart();
  EXPECT_EQ(Option("Picture Target Folder")->EditText(), Folder);
}

// The file's reader drops the blanks around a value and one pair of quotes enclosing it, so a
// value that has them is stored inside one more pair; any other value is stored as it is.
TEST_F(Settings, ValuesInQuotesOrWithBlanksAtTheirEndsComeBackAsTyped) {
  const struct {
    const char* Key;
    const char* Value;
    const char* Stored;
  } Cases[] = {
      {"Text Format", "\"at \"hh:nn\" UTC\"", "\"\"at \"hh:nn\" UTC\"\""},
      {"Text/Text", "'Live'", "\"'Live'\""},
      {"Time Format", "  hh:nn", "\"  hh:nn\""},
      {"Text/Time", "a=b;c [d] \\e\t", "\"a=b;c [d] \\e\t\""},
      {"Picture FileName", "shot \"one\".jpg", "shot \"one\".jpg"},
  };
  Start();
  for (const auto& Case : Cases) Option(Case.Key)->SetEditText(Case.Value);
  CloseForReal();
  const std::string File = ReadText("korcam.ini");
  for (const auto& Case : Cases)
    EXPECT_NE(File.find(std::string("\n") + Case.Key + "=" + Case.Stored + "\r\n"), std::string::npos)
        << Case.Key;
  Restart();
  for (const auto& Case : Cases) EXPECT_EQ(Option(Case.Key)->EditText(), Case.Value) << Case.Key;
}

// An editor that saved the file as UTF-16: the settings in it are the user's, read at start, and
// the close writes them back in the form the editor gave the file.
TEST_F(Settings, AUtf16FileIsReadAndKeepsItsForm) {
  std::string Utf16 = "\xFF\xFE";
  for (char16_t Unit : std::u16string(u"[Options]\r\nSelect driver=no driver\r\nText/Text=Привет\r\n"))
    Utf16 += {static_cast<char>(Unit & 0xFF), static_cast<char>(Unit >> 8)};
  WriteText("korcam.ini", Utf16);
  Start();
  EXPECT_EQ(Option("Text/Text")->EditText(), "Привет");
  Option("Time Format")->SetEditText("hh:nn");
  CloseForReal();
  const std::string Saved = ReadText("korcam.ini");
  EXPECT_EQ(Saved.substr(0, Utf16.size()), Utf16);
  EXPECT_EQ(Saved.find("Time Format"), std::string::npos) << "no UTF-8 line in the file";
  Restart();
  EXPECT_EQ(Option("Text/Text")->EditText(), "Привет");
  EXPECT_EQ(Option("Time Format")->EditText(), "hh:nn");
}

// A settings file that cannot be replaced (a full disk, a vanished folder) is logged and the
// previous file stays as it was.
TEST_F(Settings, AFailedWriteIsLoggedAndThePreviousFileKept) {
  WriteText("korcam.ini", "[Options]\nText/Text=Before\n");
  Start();
  Option("Text/Text")->SetEditText("After");
  SetAtomicWriteFault(TAtomicWriteFault::Write, TAtomicWriteFaultDuration::UntilCleared);
  CloseForReal();
  SetAtomicWriteFault(TAtomicWriteFault::None);
  EXPECT_EQ(ReadText("korcam.ini"), "[Options]\nText/Text=Before\n");
  EXPECT_NE(ReadText("korcam.log").find("Save settings failed"), std::string::npos);
}

// A program folder removed while the program runs (a clean-up of the user's) is made again at
// the close, as at start-up, so that the run's settings are kept instead of lost with the log
// line that would have said so.
TEST_F(Settings, AProgramFolderRemovedDuringTheRunIsMadeAgainAtTheClose) {
  Start();
  Option("Text/Text")->SetEditText("Kept");
  std::filesystem::remove_all(Folder);
  CloseForReal();
  EXPECT_EQ(GetPrivateProfileStringA("Options", "Text/Text", "", SettingsPath()), "Kept");
  EXPECT_EQ(ReadText("korcam.log").find("Save settings failed"), std::string::npos);
}

// A settings file the user may write in a program folder that takes no new file (an installed
// copy): the close writes into the file itself, and nothing the user changed is lost.
TEST_F(Settings, AWritableFileInAFolderThatTakesNoNewFileIsWrittenInPlace) {
  WriteText("korcam.ini", "[Options]\nText/Text=Before\n");
  Start();
  Option("Text/Text")->SetEditText("After");
  SetAtomicWriteFault(TAtomicWriteFault::Create, TAtomicWriteFaultDuration::UntilCleared);
  CloseForReal();
  SetAtomicWriteFault(TAtomicWriteFault::None);
  EXPECT_EQ(GetPrivateProfileStringA("Options", "Text/Text", "", SettingsPath()), "After");
  EXPECT_EQ(ReadText("korcam.log").find("Save settings failed"), std::string::npos);
}

// A settings file the user made read-only is the user's word that it stays as it is: the close
// leaves it, and its protection, in place and logs the failure.
TEST_F(Settings, AReadOnlyFileIsLeftAsItWas) {
  WriteText("korcam.ini", "[Options]\nText/Text=Pinned\n");
  ASSERT_EQ(::chmod(SettingsPath().c_str(), 0444), 0);
  Start();
  EXPECT_EQ(Option("Text/Text")->EditText(), "Pinned");
  Option("Text/Text")->SetEditText("Changed");
  CloseForReal();
  struct stat Status {};
  ASSERT_EQ(::stat(SettingsPath().c_str(), &Status), 0);
  EXPECT_EQ(Status.st_mode & 0777, 0444u);
  ::chmod(SettingsPath().c_str(), 0644);
  EXPECT_EQ(ReadText("korcam.ini"), "[Options]\nText/Text=Pinned\n");
  EXPECT_NE(ReadText("korcam.log").find("Save settings failed"), std::string::npos);
}

// A settings file that cannot be read at all (a folder of that name) is one failure, not one for
// every value.
TEST_F(Settings, AFileThatCannotBeReadIsOneFailure) {
  std::filesystem::create_directories(SettingsPath());
  Start();
  CloseForReal();
  const std::string Log = ReadText("korcam.log");
  EXPECT_NE(Log.find("Save settings failed"), std::string::npos);
  EXPECT_EQ(Log.find("cannot be stored"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(SettingsPath()));
}

// The log's four options, read afresh on every entry.
TEST_F(Settings, TheLogFollowsItsOptions) {
  Start();
  FormGhost->WriteLog("first");
  EXPECT_NE(ReadText("korcam.log").find("  first\r\n"), std::string::npos);

  Option("Log File")->SetEditText("my.log");
  FormGhost->WriteLog("second");
  EXPECT_NE(ReadText("my.log").find("  second\r\n"), std::string::npos);

  Option("Log File")->SetEditText(Path("logs/other.log"));
  std::filesystem::create_directories(Path("logs"));
  FormGhost->WriteLog("third");
  EXPECT_NE(ReadText("logs/other.log").find("  third\r\n"), std::string::npos);

  // Switched off, nothing is written and the file is not touched.
  Option("Error history")->SetChecked(false);
  Option("Log File")->SetEditText("off.log");
  FormGhost->WriteLog("fourth");
  EXPECT_FALSE(Exists("off.log"));

  // The size limit: 16 KB with a file just under it.
  Option("Error history")->SetChecked(true);
  Option("Max file size")->SetEditText("16");
  WriteText("off.log", std::string(16300, 'x'));
  FormGhost->WriteLog(std::string(70, 'y'));
  const std::string Log = ReadText("off.log");
  EXPECT_EQ(Log.size(), 23 + 2 + 70 + 2u) << "only the new entry is left";

  // A fraction, as the editor lets it be typed, is the whole kilobytes before it, not no limit.
  Option("Max file size")->SetEditText("16.5");
  WriteText("off.log", std::string(16300, 'x'));
  FormGhost->WriteLog(std::string(70, 'y'));
  EXPECT_EQ(ReadText("off.log").size(), 23 + 2 + 70 + 2u);

  // A number typed below the row's range (16 to 512) is taken at its end: a 9 KB history stays.
  Option("Max file size")->SetEditText("5");
  WriteText("off.log", std::string(9000, 'x'));
  FormGhost->WriteLog("fifth");
  EXPECT_EQ(ReadText("off.log").size(), 9000 + 23 + 2 + 5 + 2u);
}

// A value for the row other than the one it holds, of the kind its editor gives: the other entry
// of a check box or a list, a number of the spin editor's range, a time, a colour, a font, a text.
std::string OtherValue(TkvInspectorItem* Item) {
  const std::string Current = Item->EditText();
  TkvInspectorPickList* PickList = Item->PickList();
  if (PickList->DisplayAsCheckbox())
    return Current == PickList->Entry(0) ? PickList->Entry(1) : PickList->Entry(0);
  TWinControl* Editor = Item->CustomControl();
  if (auto* Spin = dynamic_cast<TkvDBSpinEdit*>(Editor)) {
    const double Step = Spin->Increment() > 0 ? Spin->Increment() : 1;
    double Wanted = Spin->MinValue() + Step;
    if (FloatToStr(Wanted) == Current) Wanted += Step;
    return FloatToStr(Wanted);
  }
  for (int Index = PickList->Count() - 1; Index >= 0; --Index)
    if (PickList->Entry(Index) != Current) return PickList->Entry(Index);
  if (dynamic_cast<TkvDBDateTimePicker*>(Editor)) return Current == "10:30:00" ? "11:45:00" : "10:30:00";
  if (dynamic_cast<TvcCustomColorCombo*>(Editor)) return Current == "Aqua" ? "Red" : "Aqua";
  if (dynamic_cast<TvcCustomFontCombo*>(Editor))
    return Current == "DejaVu Serif" ? "DejaVu Sans" : "DejaVu Serif";
  return Current + " changed";
}

// The section of each key line of the file, and the keys that stand in one section more than once
// (names compared as the reader compares them).
std::vector<std::string> RepeatedKeys(const std::string& File) {
  std::vector<std::string> Repeated;
  std::set<std::string> Seen;
  std::string Section;
  std::istringstream Lines(File);
  for (std::string Line; std::getline(Lines, Line);) {
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    if (Line.empty() || Line[0] == ';') continue;
    if (Line[0] == '[') {
      Section = LowerCase(Line);
      continue;
    }
    const std::string Key = Section + LowerCase(Trim(Line.substr(0, Line.find('='))));
    if (!Seen.insert(Key).second) Repeated.push_back(Key);
  }
  return Repeated;
}

// The user's pass over the options: every row of both tables that the user can reach is given
// another value through its row, as its editor would give it (and its handler runs); after a real
// close and a new start each row and its editor hold that value again, and no key stands twice in
// a section of the file (the two tables share keys, the sections keep them apart).
TEST_F(Settings, EveryOptionTheUserCanReachComesBack) {
  WriteText("korcam.ini", "[Options]\nSelect driver=no driver\n");
  Start();
  struct TChange {
    std::string Table, Key, Value;
  };
  std::vector<TChange> Changes;
  for (TkvDataInspector* Table : {FormGhost->InspectorOptions, FormGhost->InspectorImageEffects}) {
    for (TkvInspectorItem* Item = Table->FirstItem(true); Item; Item = Item->NextItem(true, false)) {
      // Group rows hold no value.
      if (Item->EditText().empty() && !Item->CustomControl()) continue;
      const std::string Value = OtherValue(Item);
      Item->SetEditText(Value);
      if (auto* Spin = dynamic_cast<TkvDBSpinEdit*>(Item->CustomControl())) Spin->SetValue(StrToFloat(Value));
      Item->DoItemChanged();
      Pump();
      Changes.push_back({Table->Name(), Item->TagString(), Value});
    }
  }
  // Rows of every editor's kind are among them.
  for (const char* Key : {"Preview Rate", "Charset", "Always on top", "Log File", "Color Text Stamp",
                          "Font Time Stamp", "Picture Schedule From", "Picture Period", "Text/Text"})
    EXPECT_TRUE(std::any_of(Changes.begin(), Changes.end(), [&](const TChange& Change) {
      return Change.Key == Key;
    })) << Key;
  CloseForReal();
  EXPECT_EQ(RepeatedKeys(ReadText("korcam.ini")), std::vector<std::string>());

  Restart();
  for (const TChange& Change : Changes) {
    SCOPED_TRACE(Change.Table + ": " + Change.Key);
    TkvInspectorItem* Item =
        Change.Table == "InspectorOptions" ? Option(Change.Key) : ImageOption(Change.Key);
    EXPECT_EQ(Item->EditText(), Change.Value);
    TWinControl* Editor = Item->CustomControl();
    if (auto* Spin = dynamic_cast<TkvDBSpinEdit*>(Editor)) EXPECT_EQ(Spin->Value(), StrToFloat(Change.Value));
    if (auto* Colour = dynamic_cast<TvcCustomColorCombo*>(Editor))
      EXPECT_EQ(ColorToString(Colour->SelectedColor()), "cl" + Change.Value);
    if (auto* Font = dynamic_cast<TvcCustomFontCombo*>(Editor)) EXPECT_EQ(Font->SelectedFont(), Change.Value);
    if (auto* Picker = dynamic_cast<TkvDBDateTimePicker*>(Editor))
      EXPECT_EQ(FormatDateTime("h:nn:ss", Picker->Time()), Change.Value);
  }
}

}  // namespace
