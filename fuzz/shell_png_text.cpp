// Arbitrary bytes as a cached thumbnail's PNG: its text keys are read within their bounds, and
// keys written into a PNG come back as written, before any the file had.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/shell/pngtext.h"

namespace {

void Check(bool Condition) {
  if (!Condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::span<const uint8_t> Bytes(Data, Size);
  TPngTexts Texts;
  ReadPngTexts(Bytes, Texts);
  Check(Texts.size() <= MaxPngTexts);
  for (const auto& [Key, Value] : Texts) Check(!Key.empty() && Key.size() <= 79 && Value.size() <= MaxPngTextBytes);
  const std::vector<uint8_t> Marked = AddPngTexts(Bytes, {{"Thumb::URI", "file:///x.jpg"}, {"Thumb::MTime", "7"}});
  if (!Marked.empty()) {
    TPngTexts Again;
    ReadPngTexts(Marked, Again);
    Check(Again.size() >= 2 && Again[0].second == "file:///x.jpg" && Again[1].second == "7");
  }
  return 0;
}
