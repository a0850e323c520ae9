/*
 * Converts between a color and a pixel's three channels: red is the color's lowest byte, then
 * green, then blue.
 */
#include "vcontrols/imaging/raster.h"

void ColorToBGR(TColor Color, TvcPixel& Pixel) {
  const uint32_t Rgb = uint32_t(ColorToRGB(Color));
  Pixel.Red = uint8_t(Rgb);
  Pixel.Green = uint8_t(Rgb >> 8);
  Pixel.Blue = uint8_t(Rgb >> 16);
}

TColor PixelToColor(const TvcPixel& Pixel) {
  return TColor(Pixel.Red) | TColor(Pixel.Green) << 8 | TColor(Pixel.Blue) << 16;
}
