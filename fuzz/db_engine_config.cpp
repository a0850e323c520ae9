// Arbitrary text as the engine's configuration file: it reads into aliases (left-out entries are
// reported, never fatal), writes back to text that reads into the same aliases, and every alias
// answers the configuration list.

#include <cstdint>
#include <string>

#include "platform/db/engine/engineconfig.h"
#include "platform/db/engine/engineerror.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string Text(reinterpret_cast<const char*>(Data), Size);
  TEngineConfig Config;
  std::vector<std::string> Problems;
  Config.Parse(Text, &Problems);
  for (const TEngineAlias& Alias : Config.Aliases()) {
    TEngineParams Entries;
    if (Config.OpenList("\\Databases\\" + Alias.Name + "\\db info", Entries) != engOK) __builtin_trap();
    if (Entries.empty() || Entries[0].first != "TYPE") __builtin_trap();
  }
  TEngineConfig Again;
  Again.Parse(Config.Text());
  const std::string Written = Again.Text();
  if (Written != Config.Text()) __builtin_trap();
  return 0;
}
