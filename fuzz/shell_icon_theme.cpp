// Arbitrary bytes as an icon theme's index file: the folders kept have sizes, stay inside the
// theme, and are bounded in number; inherited theme names never climb out of the icon folders.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/shell/icontheme.h"

namespace {

void Check(bool Condition) {
  if (!Condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const TIconThemeIndex Index = ParseIconThemeIndex(std::string(reinterpret_cast<const char*>(Data), Size));
  Check(Index.Folders.size() <= 4096 && Index.Inherits.size() <= 16);
  for (const TIconThemeFolder& Folder : Index.Folders)
    Check(Folder.Size > 0 && Folder.Name.find("..") == std::string::npos && Folder.Name.front() != '/');
  for (const std::string& Theme : Index.Inherits) Check(Theme.find("..") == std::string::npos && Theme.front() != '/');
  return 0;
}
