// Arbitrary bytes as the registry store file (history lists, the autostart value): the store
// reads what it can, writes itself back to the same text, and a change made through the registry
// object never loses a line of the file -- nor the bytes of a file that is no store at all.
//
// A store that costs without bound is a big one (keys nested hundreds of thousands deep, tens of
// thousands of values in one key), beyond the fuzzer's input length. So an input that starts with
// the byte FF is a recipe: a 16-bit big-endian count, then a prefix, a unit and a suffix
// separated by NUL bytes; the store's file is the prefix, the unit repeated count times 8, and
// the suffix, at most MaxExpanded bytes of it. Either way the file is read, rewritten and read back
// in time linear in its size.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/rtl/assertion.h"
#include "platform/rtl/atomicfile.h"
#include "platform/rtl/registry.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"

namespace {

struct TScratch {
  std::filesystem::path Folder =
      std::filesystem::temp_directory_path() / ("korcam-fuzz-registry-" + std::to_string(::getpid()));
  TScratch() { std::filesystem::create_directories(Folder); }
  ~TScratch() {
    std::error_code Ignored;
    std::filesystem::remove_all(Folder, Ignored);
  }
};

const std::filesystem::path& ScratchFolder() {
  static TScratch Scratch;
  return Scratch.Folder;
}

std::string ReadAll(const std::filesystem::path& Path) {
  std::string Content;
  ReadFileContent(Path.string(), Content);
  return Content;
}

// Reads every value of a key and of the keys below it (a few levels, a few keys each).
void ReadKey(TRegistry& Registry, const std::string& Path, int Depth) {
  if (!Registry.OpenKeyReadOnly(Path)) return;
  TStringList Names;
  Registry.GetValueNames(Names);
  char Buffer[64];
  for (int Index = 0; Index < Names.Count() && Index < 16; ++Index) {
    try {
      switch (Registry.GetDataType(Names[Index])) {
        case rdString:
        case rdExpandString:
          (void)Registry.ReadString(Names[Index]);
          break;
        case rdInteger:
          (void)Registry.ReadInteger(Names[Index]);
          break;
        default:
          (void)Registry.ReadBinaryData(Names[Index], Buffer, sizeof Buffer);
          break;
      }
    } catch (const ERegistryException&) {
    }
  }
  if (Depth == 0) return;
  TStringList Keys;
  Registry.GetKeyNames(Keys);
  for (int Index = 0; Index < Keys.Count() && Index < 4; ++Index)
    ReadKey(Registry, Path + "\\" + Keys[Index], Depth - 1);
}

// Enough for 300,000 nested keys; more only slows the fuzzer down.
constexpr size_t MaxExpanded = size_t(1) << 20;

// The store's file an input stands for (see the top of the file).
std::string Expand(std::string_view Input) {
  if (Input.size() < 3 || uint8_t(Input[0]) != 0xFF) return std::string(Input);
  size_t Count = (size_t(uint8_t(Input[1])) << 8 | uint8_t(Input[2])) * 8;
  std::string_view Rest = Input.substr(3);
  const size_t First = Rest.find('\0');
  const size_t Second = First == std::string_view::npos ? First : Rest.find('\0', First + 1);
  if (Second == std::string_view::npos) return std::string(Input);
  const std::string_view Unit = Rest.substr(First + 1, Second - First - 1);
  if (!Unit.empty()) Count = std::min(Count, MaxExpanded / Unit.size());
  std::string File(Rest.substr(0, First));
  File.reserve(File.size() + Unit.size() * Count + Rest.size() - Second);
  for (size_t Index = 0; Index < Count; ++Index) File += Unit;
  File += Rest.substr(Second + 1);
  return File;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string File = Expand(std::string_view(reinterpret_cast<const char*>(Data), Size));
  const std::string_view Input(File);
  SetAtomicWriteSync(false);

  // The text a store writes reads back as the same store.
  TRegistryStore First;
  const bool Ours = First.Parse(Input);
  const std::string Text = First.Text();
  TRegistryStore Second;
  const bool Recognised = Second.Parse(Text);
  KORCAM_ASSERT(Recognised && "written text not recognised");
  KORCAM_ASSERT(Second.Text() == Text && "written text reads back differently");

  const std::filesystem::path& Folder = ScratchFolder();
  for (const auto& Entry : std::filesystem::directory_iterator(Folder)) std::filesystem::remove(Entry.path());
  const std::filesystem::path Store = Folder / "registry.dat";
  {
    std::ofstream Output(Store, std::ios::binary | std::ios::trunc);
    Output.write(Input.data(), std::streamsize(Input.size()));
  }
  SetRegistryStorePath(Store.string());
  for (HKEY Root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    TRegistry Reader(KEY_READ);
    Reader.SetRootKey(Root);
    ReadKey(Reader, "\\", 3);
  }

  TRegistry Writer;
  const bool Created = Writer.OpenKey("\\Software\\Korvane\\History", true);
  KORCAM_ASSERT(Created && "key not created");
  Writer.WriteString("Combo1", "front door\r\nporch");
  KORCAM_ASSERT(Writer.ReadString("Combo1") == "front door\r\nporch" && "written value lost");
  const std::string After = ReadAll(Store);
  if (Ours) {
    // Every line of the store as it was written stays in the file, but the value replaced.
    std::unordered_set<std::string_view> Kept;
    for (size_t At = 0; At < After.size();) {
      const size_t Stop = std::min(After.find('\n', At), After.size() - 1);
      Kept.insert(std::string_view(After).substr(At, Stop - At + 1));
      At = Stop + 1;
    }
    size_t At = 0;
    while (At < Text.size()) {
      const size_t Stop = Text.find('\n', At);
      const std::string_view Line = std::string_view(Text).substr(At, Stop - At + 1);
      if (!AnsiSameText(std::string(Line.substr(0, 9)), "\"Combo1\"="))
        KORCAM_ASSERT(Kept.count(Line) > 0 && "a line of the store was lost");
      At = Stop + 1;
    }
  } else {
    KORCAM_ASSERT(ReadAll(Folder / "registry.dat.bak") == Input && "a foreign file was not kept");
  }
  SetRegistryStorePath("");
  return 0;
}
