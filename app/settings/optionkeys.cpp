/*
 * Builds a table indexed by key that holds each key's text and table bits. It is expanded from the
 * same list as the enumeration, and the static_assert ties its length to the key count.
 */
#include "app/settings/optionkeys.h"

#include <iterator>

namespace {

constexpr uint8_t Options = uint8_t(TOptionTableKind::Options);
constexpr uint8_t Image = uint8_t(TOptionTableKind::Image);
// A key's Tables value is a bit set, so OptionKeyIn tests one table's bit with a mask.
constexpr uint8_t Both = Options | Image;

struct TKeyRow {
  const char* Text;
  uint8_t Tables;
};

constexpr TKeyRow KeyRows[] = {
#define KORCAM_OPTION_KEY_ROW(Name, Text, Tables) {Text, Tables},
    KORCAM_OPTION_KEYS(KORCAM_OPTION_KEY_ROW)
#undef KORCAM_OPTION_KEY_ROW
};
static_assert(std::size(KeyRows) == OptionKeyCount);

}  // namespace

const char* OptionKeyText(TOptionKey Key) {
  return KeyRows[size_t(Key)].Text;
}

bool OptionKeyIn(TOptionKey Key, TOptionTableKind Table) {
  return (KeyRows[size_t(Key)].Tables & uint8_t(Table)) != 0;
}
