// Arbitrary bytes as a combo box's stored history. Byte 0 picks the storage (bit 0: the INI file,
// else the registry value) and, in bits 1 to 3, the number of entries kept (0 keeps them all);
// the rest is the registry value's bytes or the INI file's text. Whatever is read is a list of
// one-line entries; written back and read again, a registry history gives the same entries and
// an INI history as many as it wrote.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "kvcontrols/editors/combos/kvhistory.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/registry.h"
#include "platform/rtl/stringlist.h"

namespace {

struct TScratch {
  std::filesystem::path Folder =
      std::filesystem::temp_directory_path() / ("korcam-fuzz-history-" + std::to_string(::getpid()));
  TScratch() {
    std::filesystem::create_directories(Folder);
    SetRegistryStorePath((Folder / "registry").string());
  }
  ~TScratch() {
    SetRegistryStorePath("");
    std::error_code Ignored;
    std::filesystem::remove_all(Folder, Ignored);
  }
};

const TScratch& Scratch() {
  static TScratch Instance;
  return Instance;
}

constexpr const char* Key = "Software\\Fuzz\\History";
constexpr const char* Section = "Entered";

void Configure(TkvHistoryList& History, bool Ini, int32_t MaxSize) {
  History.SetStorageType(Ini ? stIniFile : stRegistry);
  History.SetFileName(Ini ? (Scratch().Folder / "history.ini").string() : std::string(Key));
  History.SetSection(Section);
  History.SetMaxSize(MaxSize);
}

void CheckOneLineEntries(const TStringList& Entries) {
  for (int Index = 0; Index < Entries.Count(); ++Index)
    KORCAM_ASSERT(Entries[Index].find_first_of(std::string("\r\n\0", 3)) == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  const bool Ini = Data[0] & 1;
  const int32_t MaxSize = (Data[0] >> 1) & 7;
  const std::string Bytes(reinterpret_cast<const char*>(Data) + 1, Size - 1);
  const TScratch& Folder = Scratch();
  if (Ini) {
    std::ofstream((Folder.Folder / "history.ini").string(), std::ios::binary | std::ios::trunc) << Bytes;
  } else {
    TRegistry Registry;
    Registry.SetRootKey(HKEY_CURRENT_USER);
    KORCAM_ASSERT(Registry.OpenKey(Key, true));
    Registry.WriteBinaryData(Section, Bytes.data(), int32_t(Bytes.size()));
  }

  TkvHistoryList History;
  Configure(History, Ini, MaxSize);
  TStringList Shown;
  History.LoadInto(Shown);
  KORCAM_ASSERT(History.Loaded());
  CheckOneLineEntries(History.Items());
  KORCAM_ASSERT(Shown.Count() <= History.Items().Count());

  History.Save();
  const int Kept = History.Items().Count();
  const int Written = MaxSize > 0 && Kept > MaxSize ? MaxSize : Kept;
  TkvHistoryList Reader;
  Configure(Reader, Ini, MaxSize);
  TStringList Again;
  Reader.LoadInto(Again);
  CheckOneLineEntries(Reader.Items());
  KORCAM_ASSERT(Reader.Items().Count() == Written);
  if (!Ini) {
    // The registry keeps exactly what it was given, and the list in memory was cut to it.
    KORCAM_ASSERT(Kept == Written);
    for (int Index = 0; Index < Written; ++Index)
      KORCAM_ASSERT(Reader.Items()[Index] == History.Items()[Index]);
  }
  return 0;
}
