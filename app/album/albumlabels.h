#pragma once
// The texts the Album and Image pages show beside a picture or a movie: its size, its file size,
// its place in the album list and the movie's two time labels, and the file kinds the album
// knows by their extension.

#include <cstdint>
#include <string>

#include "platform/forms/widgets/mediaplayer.h"

// "640x480".
std::string SizeLabel(int32_t Width, int32_t Height);
// The file's size in kilobytes rounded up, then " Kb" ("13 Kb"); "0 Kb" for an empty file and for
// one that cannot be opened.
std::string FileSizeLabel(const std::string& Path);
// The entry's one-based place and the number of entries ("3 from 12").
std::string PositionLabel(int Index, int Count);
// A movie position or length as the player's time format shows it ("00:01:23.456" in
// milliseconds, "250" in frames); empty for the SMPTE formats.
std::string MovieTimeLabel(TMPTimeFormats Format, uint32_t Value);

// The extension of Path, dot included, upper-cased (".JPG"); empty without one.
std::string UpperExtension(const std::string& Path);
// A picture the album shows (".JPG" or ".BMP"), a movie (".AVI").
bool IsPictureExtension(const std::string& Extension);
bool IsMovieExtension(const std::string& Extension);
