#pragma once
// Rows of packed YUV 4:2:2 (YUY2 and UYVY) to rows of 32-bit (blue, green, red, 255) or 24-bit
// (blue, green, red) pixels: studio-range BT.601, both pixels of a pair on the pair's chroma, in
// 8-bit fixed point.
//
// A YUY2 camera's every frame is converted on the live path, and the general converter's exact
// rounding costs as much as the rest of the preview tick. These two layouts, the ones cameras
// send, get this row conversion of their own: sixteen pixels a step where the processor has
// AVX2 (chosen at run time), eight a step on the vector registers every x86-64 processor has
// (SSE2), and a plain loop elsewhere and for a row's last pixels; all give the same bytes.

#include <cstdint>

enum class TPackedYuvLayout {
  Yuyv,  // Y0 U Y1 V
  Uyvy,  // U Y0 V Y1
};

// Converts the first Width pixels of one row (Width even: the row holds Width / 2 whole pairs)
// from Source into Target, at Bits 32 or 24 bits a pixel.
void ConvertPackedYuvRow(TPackedYuvLayout Layout, const uint8_t* Source, uint8_t* Target, int Width,
                         int Bits);
