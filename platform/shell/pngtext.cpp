/*
 * Reads and writes PNG text chunks without decoding the image. ReadPngTexts walks the chunks after
 * the signature until IEND, checking each length against the bytes that remain before touching its
 * data, and collects tEXt keys and uncompressed iTXt keys. AddPngTexts copies the bytes up to the
 * end of the IHDR chunk, appends a tEXt chunk with its CRC for each valid key, and copies the rest
 * unchanged.
 */
#include "platform/shell/pngtext.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/crc.h>
}

namespace {

constexpr uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint32_t Big32(const uint8_t* Bytes) {
  return uint32_t(Bytes[0]) << 24 | uint32_t(Bytes[1]) << 16 | uint32_t(Bytes[2]) << 8 | uint32_t(Bytes[3]);
}

void PutBig32(std::vector<uint8_t>& Out, uint32_t Value) {
  for (int Shift = 24; Shift >= 0; Shift -= 8) Out.push_back(uint8_t(Value >> Shift));
}

// The CRC-32 of PNG chunks (type and data), the one zlib and Ethernet use.
uint32_t ChunkCrc(const uint8_t* Data, size_t Size) {
  // The little-endian IEEE table, seeded with all ones and inverted afterwards, gives the standard
  // CRC-32 that covers a chunk's type and data.
  return av_crc(av_crc_get_table(AV_CRC_32_IEEE_LE), 0xFFFFFFFFu, Data, Size) ^ 0xFFFFFFFFu;
}

bool IsPng(std::span<const uint8_t> Png) {
  // Beyond the signature, the first chunk's length and type must be present, so callers can read
  // them.
  return Png.size() >= sizeof Signature + 8 && std::memcmp(Png.data(), Signature, sizeof Signature) == 0;
}

}  // namespace

bool ReadPngTexts(std::span<const uint8_t> Png, TPngTexts& Texts) {
  Texts.clear();
  if (!IsPng(Png)) return false;
  size_t Offset = sizeof Signature;
  while (Offset + 12 <= Png.size()) {
    const uint32_t Length = Big32(Png.data() + Offset);
    const uint8_t* Type = Png.data() + Offset + 4;
    // A chunk wraps its data in 12 bytes of length, type and CRC. Subtracting from the size,
    // rather than adding to Offset, means a huge Length cannot overflow: with 100 bytes from
    // Offset on, Length may be at most 88.
    if (Length > Png.size() - Offset - 12) return false;
    const uint8_t* Data = Type + 4;
    const bool Text = std::memcmp(Type, "tEXt", 4) == 0, International = std::memcmp(Type, "iTXt", 4) == 0;
    if ((Text || International) && Texts.size() < MaxPngTexts && Length <= MaxPngTextBytes) {
      const uint8_t* Zero = static_cast<const uint8_t*>(std::memchr(Data, 0, Length));
      // The key must be 1 to 79 bytes and ended by a zero byte inside the chunk; otherwise the
      // chunk is skipped.
      if (Zero && Zero != Data && Zero - Data <= 79) {
        std::string Key(reinterpret_cast<const char*>(Data), size_t(Zero - Data));
        const uint8_t* Rest = Zero + 1;
        const uint8_t* End = Data + Length;
        if (International) {
          // Compression flag and method, then a language tag and a translated key, each ended
          // by a zero byte; only uncompressed text is taken.
          if (End - Rest < 2 || Rest[0] != 0)
            Rest = nullptr;
          else
            Rest += 2;
          // Rest becomes null if either field lacks its zero byte, and the chunk is then dropped.
          for (int Field = 0; Rest && Field < 2; ++Field) {
            const uint8_t* FieldEnd = static_cast<const uint8_t*>(std::memchr(Rest, 0, size_t(End - Rest)));
            Rest = FieldEnd ? FieldEnd + 1 : nullptr;
          }
        }
        if (Rest)
          Texts.emplace_back(std::move(Key),
                             std::string(reinterpret_cast<const char*>(Rest), size_t(End - Rest)));
      }
    }
    Offset += 12 + size_t(Length);
    if (std::memcmp(Type, "IEND", 4) == 0) return true;
  }
  // A walk that ends without IEND succeeds only when the last chunk ends exactly at the end of the
  // bytes.
  return Offset == Png.size();
}

const std::string* FindPngText(const TPngTexts& Texts, const std::string& Key) {
  for (const auto& [Name, Value] : Texts)
    if (Name == Key) return &Value;
  return nullptr;
}

std::vector<uint8_t> AddPngTexts(std::span<const uint8_t> Png, const TPngTexts& Texts) {
  if (!IsPng(Png)) return {};
  const uint32_t HeaderLength = Big32(Png.data() + sizeof Signature);
  const size_t HeaderEnd = sizeof Signature + 12 + size_t(HeaderLength);
  // The first chunk must be IHDR and lie wholly inside the bytes; otherwise the result is empty.
  if (std::memcmp(Png.data() + sizeof Signature + 4, "IHDR", 4) != 0 || HeaderEnd > Png.size()) return {};
  std::vector<uint8_t> Out(Png.begin(), Png.begin() + std::ptrdiff_t(HeaderEnd));
  for (const auto& [Key, Value] : Texts) {
    if (Key.empty() || Key.size() > 79 || Key.find('\0') != std::string::npos) continue;
    std::vector<uint8_t> Chunk{'t', 'E', 'X', 't'};
    Chunk.insert(Chunk.end(), Key.begin(), Key.end());
    Chunk.push_back(0);
    Chunk.insert(Chunk.end(), Value.begin(), Value.end());
    // The length counts only the data (key, zero byte and value). The CRC covers the type and the
    // data, which is why the chunk is built with its type first.
    PutBig32(Out, uint32_t(Chunk.size() - 4));
    Out.insert(Out.end(), Chunk.begin(), Chunk.end());
    PutBig32(Out, ChunkCrc(Chunk.data(), Chunk.size()));
  }
  Out.insert(Out.end(), Png.begin() + std::ptrdiff_t(HeaderEnd), Png.end());
  return Out;
}
