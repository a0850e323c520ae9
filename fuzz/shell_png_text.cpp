// Arbitrary bytes as a cached thumbnail's PNG: its text keys are read within their bounds, and
// keys written into a PNG come back as written, before any the file had.
#include <cstdint>
#include <span>

#include "platform/rtl/assertion.h"
#include "platform/shell/pngtext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::span<const uint8_t> Bytes(Data, Size);
  TPngTexts Texts;
  ReadPngTexts(Bytes, Texts);
  KORCAM_ASSERT(Texts.size() <= MaxPngTexts);
  for (const auto& [Key, Value] : Texts)
    KORCAM_ASSERT(!Key.empty() && Key.size() <= 79 && Value.size() <= MaxPngTextBytes);
  const std::vector<uint8_t> Marked =
      AddPngTexts(Bytes, {{"Thumb::URI", "file:///x.jpg"}, {"Thumb::MTime", "7"}});
  if (!Marked.empty()) {
    TPngTexts Again;
    ReadPngTexts(Marked, Again);
    KORCAM_ASSERT(Again.size() >= 2 && Again[0].second == "file:///x.jpg" && Again[1].second == "7");
  }
  return 0;
}
