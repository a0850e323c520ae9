#pragma once
// Sound files made byte by byte for the tests: small files that decode to long sounds.

#include <cstdint>
#include <string>

// A FLAC stream of Frames sample frames of silence (8-bit samples, every channel coded as one
// constant): about 28 bytes for every 32768 frames, whatever the rate and channel count.
std::string FlacSilence(uint32_t Rate, int Channels, uint64_t Frames);
