#include "platform/richedit/rtfcodepage.h"

#include <iconv.h>

#include <cerrno>
#include <memory>
#include <unordered_map>

namespace {

// Windows-1252 from 0x80 to 0x9F; 0 marks the five bytes it leaves undefined.
constexpr char16_t Windows1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                          0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void DecodeWindows1252(std::string_view Bytes, std::u32string& Text) {
  for (unsigned char Byte : Bytes) {
    if (Byte >= 0x80 && Byte < 0xA0) {
      if (Windows1252High[Byte - 0x80]) Text.push_back(Windows1252High[Byte - 0x80]);
    } else {
      Text.push_back(Byte);
    }
  }
}

struct TConverter {
  iconv_t Handle = iconv_t(-1);
  ~TConverter() {
    if (Handle != iconv_t(-1)) iconv_close(Handle);
  }
};

// One converter per code page, opened on first use and kept (the user-interface thread reads
// rich text; another thread gets converters of its own).
iconv_t ConverterFor(int CodePage) {
  thread_local std::unordered_map<int, std::unique_ptr<TConverter>> Converters;
  auto& Slot = Converters[CodePage];
  if (!Slot) {
    Slot = std::make_unique<TConverter>();
    const std::string Name = CodePage == 20127 ? "ASCII" : "CP" + std::to_string(CodePage);
    Slot->Handle = iconv_open("UTF-32LE", Name.c_str());
  }
  return Slot->Handle;
}

}  // namespace

int CodePageOfCharset(int Charset) {
  switch (Charset) {
    case 2:
      return 42;
    case 77:
      return 10000;
    case 128:
      return 932;
    case 129:
      return 949;
    case 130:
      return 1361;
    case 134:
      return 936;
    case 136:
      return 950;
    case 161:
      return 1253;
    case 162:
      return 1254;
    case 163:
      return 1258;
    case 177:
      return 1255;
    case 178:
      return 1256;
    case 186:
      return 1257;
    case 204:
      return 1251;
    case 222:
      return 874;
    case 238:
      return 1250;
    case 255:
      return 437;
    default:
      return 0;
  }
}

namespace {

// The first bytes of the double-byte letters of the East Asian code pages.
bool IsLeadByte(int CodePage, unsigned char Byte) {
  switch (CodePage) {
    case 932:
      return (Byte >= 0x81 && Byte <= 0x9F) || (Byte >= 0xE0 && Byte <= 0xFC);
    case 936:
    case 949:
    case 950:
      return Byte >= 0x81 && Byte <= 0xFE;
    case 1361:
      return (Byte >= 0x84 && Byte <= 0xD3) || (Byte >= 0xD8 && Byte <= 0xDE) ||
             (Byte >= 0xE0 && Byte <= 0xF9);
    default:
      return false;
  }
}

}  // namespace

bool EndsInLeadByte(int CodePage, std::string_view Bytes) {
  // A second byte may itself look like a first one, so the letters are counted from the start.
  for (size_t Index = 0; Index < Bytes.size(); ++Index) {
    if (!IsLeadByte(CodePage, static_cast<unsigned char>(Bytes[Index]))) continue;
    if (Index + 1 == Bytes.size()) return true;
    ++Index;
  }
  return false;
}

void DecodeCodePage(int CodePage, std::string_view Bytes, std::u32string& Text) {
  if (Bytes.empty()) return;
  if (CodePage == 42) {
    for (unsigned char Byte : Bytes) Text.push_back(Byte < 0x20 ? char32_t(Byte) : char32_t(0xF000 + Byte));
    return;
  }
  if (CodePage == 0 || CodePage == 1252) {
    DecodeWindows1252(Bytes, Text);
    return;
  }
  iconv_t Converter = ConverterFor(CodePage);
  if (Converter == iconv_t(-1)) {
    DecodeWindows1252(Bytes, Text);
    return;
  }
  iconv(Converter, nullptr, nullptr, nullptr, nullptr);
  std::string In(Bytes);
  char* InPointer = In.data();
  size_t InLeft = In.size();
  std::u32string Out(In.size() + 4, U'\0');
  bool Flushed = false;
  while (!Flushed) {
    char* OutPointer = reinterpret_cast<char*>(Out.data());
    size_t OutLeft = Out.size() * sizeof(char32_t);
    // Some code pages hold a letter back to see whether an accent follows it: once the input
    // is used up, a call without input gives back what was held.
    Flushed = InLeft == 0;
    const size_t Result = Flushed ? iconv(Converter, nullptr, nullptr, &OutPointer, &OutLeft)
                                  : iconv(Converter, &InPointer, &InLeft, &OutPointer, &OutLeft);
    const size_t Produced = (Out.size() * sizeof(char32_t) - OutLeft) / sizeof(char32_t);
    for (size_t Index = 0; Index < Produced; ++Index) {
      // UTF-32LE on any host: assemble the bytes.
      const auto* Unit = reinterpret_cast<const unsigned char*>(Out.data() + Index);
      Text.push_back(char32_t(Unit[0]) | char32_t(Unit[1]) << 8 | char32_t(Unit[2]) << 16 |
                     char32_t(Unit[3]) << 24);
    }
    if (Result != size_t(-1)) continue;
    if (Flushed) return;
    // An undefined or cut byte: dropped, and the rest goes on.
    if (errno == EILSEQ || errno == EINVAL) {
      ++InPointer;
      --InLeft;
      iconv(Converter, nullptr, nullptr, nullptr, nullptr);
    } else if (errno != E2BIG) {
      return;
    }
  }
}
