#pragma once
// The bytes of a window region as the image buttons stream it (the regions made from pictures
// lie with the bitmap: vcontrols/imaging/keyeddraw.h).
//
// The streamed form is a byte count N (int32, little-endian) followed by N bytes of region data
// (a 32-byte header with the rectangle count, then the rectangles); N = 0 means no region.

#include <cstdint>
#include <vector>

#include "platform/rtl/streams.h"
#include "platform/rtl/wintypes.h"

// The region data of a region (empty for none).
std::vector<uint8_t> CaptureRegionBytes(HRGN Region);
// A region from region data; nullptr for no bytes or bytes that are no valid region data.
HRGN RegionFromBytes(const std::vector<uint8_t>& Bytes);

// The streamed form: N and the N bytes; without bytes, N = 0 and nothing more.
void WriteRegionBytes(TStream& Stream, const std::vector<uint8_t>& Bytes);
// Reads N and, when N is not 0, N bytes. A negative N, or more bytes than the stream holds,
// raises EReadError and reads nothing more.
std::vector<uint8_t> ReadRegionBytes(TStream& Stream);
