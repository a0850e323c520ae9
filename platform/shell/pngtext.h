#pragma once
// The text keys of a PNG file, as the desktop's thumbnail cache marks its pictures with the file
// they show ("Thumb::URI") and its modification time ("Thumb::MTime"): read from a file's bytes,
// and written into a PNG right after its header.
//
// A thumbnail may have been written by any program, or damaged: reading walks the chunks with
// their lengths checked against the bytes, keeps at most MaxPngTexts keys of bounded length,
// and takes tEXt chunks and iTXt chunks whose text is not compressed.

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

constexpr size_t MaxPngTexts = 64;
constexpr size_t MaxPngTextBytes = 16384;

using TPngTexts = std::vector<std::pair<std::string, std::string>>;

// The keys of Png in file order; false when the bytes are no PNG, or a chunk runs past their end
// (Texts then holds the keys found before it).
bool ReadPngTexts(std::span<const uint8_t> Png, TPngTexts& Texts);
// The value of Key, or nullptr.
const std::string* FindPngText(const TPngTexts& Texts, const std::string& Key);
// Png with a tEXt chunk for each key inserted after its header chunk; empty when Png is no PNG.
// Keys are 1 to 79 bytes without a zero byte; others are left out.
std::vector<uint8_t> AddPngTexts(std::span<const uint8_t> Png, const TPngTexts& Texts);
