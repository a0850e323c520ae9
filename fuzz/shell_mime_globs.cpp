// Arbitrary bytes as the shared MIME database's glob list and generic-icon list: every line kept
// names a type of two parts, a weight of up to three digits and a pattern, and an icon name that
// is a plain file name.
#include <cstdint>
#include <string>

#include "platform/rtl/assertion.h"
#include "platform/shell/mimetypes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string Text(reinterpret_cast<const char*>(Data), Size);
  for (const TMimeGlob& Glob : ParseMimeGlobs(Text))
    KORCAM_ASSERT(Glob.Weight >= 0 && Glob.Weight <= 999 && !Glob.Pattern.empty() &&
                  Glob.Type.find('/') != std::string::npos);
  for (const auto& [Type, Icon] : ParseGenericIcons(Text))
    KORCAM_ASSERT(!Icon.empty() && Icon.find('/') == std::string::npos);
  return 0;
}
