// Arbitrary bytes as the user's folder list (user-dirs.dirs): every folder kept is an absolute
// path in normal form, and the list stays short.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/shell/shellplaces.h"

namespace {

void Check(bool Condition) {
  if (!Condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const auto Folders = ParseUserDirs(std::string(reinterpret_cast<const char*>(Data), Size), "/home/user");
  Check(Folders.size() <= 64);
  for (const auto& [Name, Path] : Folders) {
    Check(!Name.empty() && !Path.empty() && Path.front() == '/');
    Check(Path.find("/../") == std::string::npos && Path.find("//") == std::string::npos);
  }
  return 0;
}
