/*
 * Keeps one table of the paper sizes known by DMPAPER number, in portrait tenths of a millimetre,
 * and finds an entry by number or by measured size; the pointers both finders return point into
 * that table and stay valid for the whole run.
 */
#include "platform/gdi/devmode.h"

#include <cstdlib>

namespace {

// Inches to tenths of a millimetre.
constexpr int Inch(double Value) {
  // Rounds to the nearest tenth: Inch(8.5) is 8.5 * 254 + 0.5 = 2159.5, truncated to 2159.
  return int(Value * 254 + 0.5);
}

}  // namespace

const std::vector<TPaperSize>& PaperSizes() {
  static const std::vector<TPaperSize> Sizes{
      {DMPAPER_LETTER, "Letter", Inch(8.5), Inch(11)},
      {DMPAPER_LEGAL, "Legal", Inch(8.5), Inch(14)},
      {DMPAPER_EXECUTIVE, "Executive", Inch(7.25), Inch(10.5)},
      {DMPAPER_STATEMENT, "Statement", Inch(5.5), Inch(8.5)},
      {DMPAPER_TABLOID, "Tabloid", Inch(11), Inch(17)},
      {DMPAPER_LEDGER, "Ledger", Inch(17), Inch(11)},
      {DMPAPER_FOLIO, "Folio", Inch(8.5), Inch(13)},
      {DMPAPER_A3, "A3", 2970, 4200},
      {DMPAPER_A4, "A4", 2100, 2970},
      {DMPAPER_A5, "A5", 1480, 2100},
      {DMPAPER_A6, "A6", 1050, 1480},
      {DMPAPER_B4, "B4 (JIS)", 2570, 3640},
      {DMPAPER_B5, "B5 (JIS)", 1820, 2570},
      {DMPAPER_ENV_10, "Envelope #10", Inch(4.125), Inch(9.5)},
      {DMPAPER_ENV_MONARCH, "Envelope Monarch", Inch(3.875), Inch(7.5)},
      {DMPAPER_ENV_DL, "Envelope DL", 1100, 2200},
      {DMPAPER_ENV_C5, "Envelope C5", 1620, 2290},
      {DMPAPER_ENV_B5, "Envelope B5", 1760, 2500},
  };
  return Sizes;
}

const TPaperSize* FindPaperSize(int Code) {
  for (const TPaperSize& Size : PaperSizes())
    if (Size.Code == Code) return &Size;
  return nullptr;
}

const TPaperSize* PaperSizeOfDimensions(int Width, int Height) {
  for (const TPaperSize& Size : PaperSizes())
    if (std::abs(Size.Width - Width) <= 10 && std::abs(Size.Height - Height) <= 10) return &Size;
  return nullptr;
}
