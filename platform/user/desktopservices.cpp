#include "platform/user/desktopservices.h"

#include <cstdint>

namespace {

// The number after Key in the header (the part before the first "<"); -1 without one.
int64_t HeaderNumber(const std::string& Text, size_t HeaderEnd, const std::string& Key) {
  for (size_t At = Text.find(Key); At != std::string::npos && At < HeaderEnd; At = Text.find(Key, At + 1)) {
    // Only at the start of a header line: a key's name elsewhere is not that key.
    if (At != 0 && Text[At - 1] != '\n' && Text[At - 1] != '\r') continue;
    int64_t Value = 0;
    size_t Digit = At + Key.size();
    if (Digit >= Text.size() || Text[Digit] < '0' || Text[Digit] > '9') return -1;
    for (; Digit < Text.size() && Text[Digit] >= '0' && Text[Digit] <= '9'; ++Digit) {
      Value = Value * 10 + (Text[Digit] - '0');
      if (Value > int64_t(Text.size())) return -1;
    }
    return Value;
  }
  return -1;
}

}  // namespace

std::string HTMLFormatDocument(const std::string& Text) {
  const size_t FirstTag = Text.find('<');
  if (FirstTag == std::string::npos) return std::string();
  const int64_t Start = HeaderNumber(Text, FirstTag, "StartHTML:");
  const int64_t End = HeaderNumber(Text, FirstTag, "EndHTML:");
  if (Start >= int64_t(FirstTag) && End >= Start && End <= int64_t(Text.size()))
    return Text.substr(size_t(Start), size_t(End - Start));
  return Text.substr(FirstTag);
}

void TClipboardStore::SetContent(const TClipboardContent& Content) {
  if (Content.HasPicture()) {
    SetPicture(Content.Width, Content.Height, Content.Pixels);
    return;
  }
  if (!Content.Text) {
    Clear();
    return;
  }
  SetText(*Content.Text);
  for (const auto& [Name, Bytes] : Content.Data)
    if (!Name.empty()) SetData(Name, Bytes);
}
