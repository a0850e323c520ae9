#pragma once
// The desktop's thumbnail cache, shared with the user's file manager: a thumbnail of a file is a
// PNG named by the MD5 sum of the file's URI (as hexadecimal) under $XDG_CACHE_HOME/thumbnails
// (~/.cache/thumbnails), in "normal" (at most 128 pixels either way) or "large" (256), marked
// with the URI ("Thumb::URI") and the file's modification time in whole seconds
// ("Thumb::MTime"). A thumbnail whose marks do not match the file is stale and made again. A
// file that cannot be read leaves a marker under "fail/korcam-1.1", so it is not tried again
// until it changes. Files are written to a temporary name and renamed, readable by the user
// alone, in folders only the user may enter.
//
// Thumbnails are made from pictures (JPEG, BMP, PNG, GIF, TIFF, ICO, by their content) and from
// the first frame of AVI movies. Everything here may run on any thread.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/gdi/imagefile/bgraimage.h"

enum class TThumbnailSize : int { Normal = 128, Large = 256 };

// "file://" and the path with every byte outside the letters, digits and !$&'()*+,-./:=@_~
// written as %XX, as the desktop's file managers write it.
std::string FileUri(const std::string& Path);
// $XDG_CACHE_HOME/thumbnails, else ~/.cache/thumbnails; empty when neither can be told.
std::string ThumbnailFolder();
// Where the thumbnail of Uri lives (empty without a cache folder).
std::string ThumbnailPath(const std::string& Uri, TThumbnailSize Size);
std::string FailedThumbnailPath(const std::string& Uri);

enum class TThumbnailState { Made, Cached, Failed };

struct TThumbnail {
  TThumbnailState State = TThumbnailState::Failed;
  TBgraImage Picture;
};

// The cached thumbnail of Path when it is there and fresh for a file modified at MTime.
std::optional<TBgraImage> ReadCachedThumbnail(const std::string& Path, int64_t MTime, TThumbnailSize Size);
// The thumbnail of Path: from the cache when fresh, else made from the file and written to the
// cache (Made), or Failed (a fresh failure marker, or the file cannot be read: then the marker is
// written).
TThumbnail GetThumbnail(const std::string& Path, int64_t MTime, TThumbnailSize Size);
// The picture a thumbnail is made of: the file's picture, or its first frame for an AVI movie.
// Raises EInvalidGraphic (or a file error) when there is none.
TBgraImage LoadThumbnailSource(const std::string& Path);
