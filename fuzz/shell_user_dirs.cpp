// Arbitrary bytes as the user's folder list (user-dirs.dirs): every folder kept is an absolute
// path in normal form, and the list stays short.
#include <cstdint>
#include <string>

#include "platform/rtl/assertion.h"
#include "platform/shell/shellplaces.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const auto Folders = ParseUserDirs(std::string(reinterpret_cast<const char*>(Data), Size), "/home/user");
  KORCAM_ASSERT(Folders.size() <= 64);
  for (const auto& [Name, Path] : Folders) {
    KORCAM_ASSERT(!Name.empty() && !Path.empty() && Path.front() == '/');
    KORCAM_ASSERT(Path.find("/../") == std::string::npos && Path.find("//") == std::string::npos);
  }
  return 0;
}
