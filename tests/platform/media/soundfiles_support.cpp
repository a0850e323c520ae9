#include "tests/platform/media/soundfiles_support.h"

namespace {

constexpr uint32_t BlockFrames = 32768;

uint8_t Crc8(const std::string& Bytes, size_t From) {
  uint8_t Crc = 0;
  for (size_t Index = From; Index < Bytes.size(); ++Index) {
    Crc ^= uint8_t(Bytes[Index]);
    for (int Bit = 0; Bit < 8; ++Bit) Crc = uint8_t(Crc & 0x80 ? (Crc << 1) ^ 0x07 : Crc << 1);
  }
  return Crc;
}

uint16_t Crc16(const std::string& Bytes, size_t From) {
  uint16_t Crc = 0;
  for (size_t Index = From; Index < Bytes.size(); ++Index) {
    Crc ^= uint16_t(uint8_t(Bytes[Index]) << 8);
    for (int Bit = 0; Bit < 8; ++Bit) Crc = uint16_t(Crc & 0x8000 ? (Crc << 1) ^ 0x8005 : Crc << 1);
  }
  return Crc;
}

void PutBigEndian(std::string& Bytes, uint64_t Value, int Count) {
  for (int Index = Count - 1; Index >= 0; --Index) Bytes.push_back(char((Value >> (8 * Index)) & 0xFF));
}

// The frame number in the stream's variable-length code (as UTF-8 codes a character).
void PutFrameNumber(std::string& Bytes, uint32_t Number) {
  if (Number < 0x80) {
    Bytes.push_back(char(Number));
  } else if (Number < 0x800) {
    Bytes.push_back(char(0xC0 | (Number >> 6)));
    Bytes.push_back(char(0x80 | (Number & 0x3F)));
  } else if (Number < 0x10000) {
    Bytes.push_back(char(0xE0 | (Number >> 12)));
    Bytes.push_back(char(0x80 | ((Number >> 6) & 0x3F)));
    Bytes.push_back(char(0x80 | (Number & 0x3F)));
  } else {
    Bytes.push_back(char(0xF0 | (Number >> 18)));
    Bytes.push_back(char(0x80 | ((Number >> 12) & 0x3F)));
    Bytes.push_back(char(0x80 | ((Number >> 6) & 0x3F)));
    Bytes.push_back(char(0x80 | (Number & 0x3F)));
  }
}

}  // namespace

std::string FlacSilence(uint32_t Rate, int Channels, uint64_t Frames) {
  const uint64_t Blocks = (Frames + BlockFrames - 1) / BlockFrames;
  std::string Bytes = "fLaC";
  // The one metadata block, the stream information: block sizes, frame sizes unknown, then
  // rate (20 bits), channels - 1 (3), bits per sample - 1 (5) and the length (36), and no MD5.
  Bytes.append("\x80\x00\x00\x22", 4);
  PutBigEndian(Bytes, BlockFrames, 2);
  PutBigEndian(Bytes, BlockFrames, 2);
  PutBigEndian(Bytes, 0, 3);
  PutBigEndian(Bytes, 0, 3);
  PutBigEndian(
      Bytes,
      uint64_t(Rate) << 44 | uint64_t(Channels - 1) << 41 | uint64_t(8 - 1) << 36 | Blocks * BlockFrames, 8);
  Bytes.append(16, '\0');
  for (uint64_t Block = 0; Block < Blocks; ++Block) {
    const size_t Start = Bytes.size();
    Bytes += "\xFF\xF8";                                  // sync, fixed block size
    Bytes.push_back(char(0xF0 | 0x0E));                   // 32768 frames; rate in tens of Hz below
    Bytes.push_back(char((Channels - 1) << 4 | 1 << 1));  // independent channels, 8-bit samples
    PutFrameNumber(Bytes, uint32_t(Block));
    PutBigEndian(Bytes, Rate / 10, 2);
    Bytes.push_back(char(Crc8(Bytes, Start)));
    // Each channel: a constant subframe holding the value 0.
    for (int Channel = 0; Channel < Channels; ++Channel) Bytes.append(2, '\0');
    PutBigEndian(Bytes, Crc16(Bytes, Start), 2);
  }
  return Bytes;
}
