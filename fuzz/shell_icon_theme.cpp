// Arbitrary bytes as an icon theme's index file: the folders kept have sizes, stay inside the
// theme, and are bounded in number; inherited theme names never climb out of the icon folders.
#include <cstdint>
#include <string>

#include "platform/rtl/assertion.h"
#include "platform/shell/icontheme.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const TIconThemeIndex Index = ParseIconThemeIndex(std::string(reinterpret_cast<const char*>(Data), Size));
  KORCAM_ASSERT(Index.Folders.size() <= 4096 && Index.Inherits.size() <= 16);
  for (const TIconThemeFolder& Folder : Index.Folders)
    KORCAM_ASSERT(Folder.Size > 0 && Folder.Name.find("..") == std::string::npos &&
                  Folder.Name.front() != '/');
  for (const std::string& Theme : Index.Inherits)
    KORCAM_ASSERT(Theme.find("..") == std::string::npos && Theme.front() != '/');
  return 0;
}
