/*
 * Reference versions of the image effects, working in place on a TvcRaster of 3-byte pixels stored
 * blue, green, red. Each effect returns at once on an empty image and touches only the first
 * Width*3 bytes of each row. The exceptions are the vertical flip, which swaps whole rows, and the
 * stretch, which writes a second raster. Most effects precompute a 256-entry table per byte value
 * and then map every channel. Blur, sharpen, emboss and sponge update in place, so a pixel can
 * read neighbours already changed in the same pass. Wave and rotation instead render into a
 * TTemporary and copy the result back.
 */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

#include "tests/vcontrols/imaging/effectreference.h"

namespace vcreference {

namespace {

// Gives a writable reference even through a const raster; Index 0, 1, 2 is blue, green, red.
uint8_t& Channel(const TvcRaster& Image, int32_t X, int32_t Y, int Index) {
  return Image.At(X, Y)[Index];
}

// A white temporary image of the same size (what a freshly created bitmap holds).
struct TTemporary {
  // Raster points into Bytes, so a copy of the object would still address the original's buffer.
  std::vector<uint8_t> Bytes;
  TvcRaster Raster;
  explicit TTemporary(const TvcRaster& Like) : Bytes(Like.ImageSize(), 255) {
    Raster = TvcRaster{Bytes.data(), Like.Width, Like.Height, Like.RowSize};
  }
  // Copies Width*3 bytes per row only, so the target's row pads stay as they were.
  void CopyPixelsTo(const TvcRaster& Image) const {
    for (int32_t Y = 0; Y < Image.Height; ++Y)
      std::memcpy(Image.Row(Y), Raster.Row(Y), size_t(Image.Width) * 3);
  }
};

void ApplyTable(const TvcRaster& Image, const uint8_t* Table) {
  for (int32_t Y = 0; Y < Image.Height; ++Y)
    for (int32_t X = 0; X < Image.Width; ++X)
      for (int C = 0; C < 3; ++C) Channel(Image, X, Y, C) = Table[Channel(Image, X, Y, C)];
}

}  // namespace

void ApplyGrayScale(const TvcRaster& Image) {
  if (Image.Empty()) return;
  uint8_t Third[256];
  // Each channel is divided by three before summing, so the gray never exceeds 255; (200,100,50)
  // gives 66+33+16=115.
  for (int I = 0; I < 256; ++I) Third[I] = uint8_t(I / 3);
  for (int32_t Y = 0; Y < Image.Height; ++Y)
    for (int32_t X = 0; X < Image.Width; ++X) {
      uint8_t* P = Image.At(X, Y);
      const uint8_t Gray = uint8_t(Third[P[0]] + Third[P[1]] + Third[P[2]]);
      P[0] = P[1] = P[2] = Gray;
    }
}

void ApplyLightness(const TvcRaster& Image, int32_t Amount) {
  if (Image.Empty()) return;
  uint8_t Table[256];
  // A positive Amount moves a value toward 255 by Amount/256 of the distance, a negative one
  // toward 0. For example, Amount 128 maps 100 to 100+77=177. The 64-bit product keeps large
  // amounts from overflowing before ClampByte.
  for (int64_t I = 0; I < 256; ++I) {
    if (Amount > 0)
      Table[I] = ClampByte(int32_t(I + (((255 - I) * Amount) >> 8)));
    else
      Table[I] = ClampByte(int32_t(I - ((I * -int64_t(Amount)) >> 8)));
  }
  ApplyTable(Image, Table);
}

void ApplyAlphaBlend(const TvcRaster& Image, const TvcRaster& Blend, int32_t Amount, const TvcPixel* Key) {
  if (Image.Empty()) return;
  int32_t Table[511];
  // Table holds Amount/256 of each difference from -255 to 255, indexed by difference plus 255.
  // With Amount 128, value 100 and blend 200, the difference 100 adds 50, giving 150.
  for (int32_t D = -255; D <= 255; ++D) Table[D + 255] = (Amount * D) >> 8;
  for (int32_t Y = 0; Y < Image.Height; ++Y)
    for (int32_t X = 0; X < Image.Width; ++X) {
      const uint8_t* B = Blend.At(X, Y);
      // A blend pixel equal to the key leaves the image pixel unchanged.
      if (Key && SamePixel(B, *Key)) continue;
      for (int C = 0; C < 3; ++C) {
        uint8_t& Value = Channel(Image, X, Y, C);
        Value = uint8_t(Value + Table[B[C] - Value + 255]);
      }
    }
}

void ApplyColor(const TvcRaster& Image, int32_t Red, int32_t Green, int32_t Blue, const TvcPixel* Key) {
  if (Image.Empty()) return;
  for (int32_t Y = 0; Y < Image.Height; ++Y)
    for (int32_t X = 0; X < Image.Width; ++X) {
      uint8_t* P = Image.At(X, Y);
      if (Key && SamePixel(P, *Key)) continue;
      // A colour component of 192 leaves its channel unchanged; 255 adds 63 and 0 subtracts 192,
      // clamped.
      P[0] = ClampByte(P[0] + Blue - 192);
      P[1] = ClampByte(P[1] + Green - 192);
      P[2] = ClampByte(P[2] + Red - 192);
    }
}

void ApplyTint(const TvcRaster& Image, int32_t Red, int32_t Green, int32_t Blue) {
  if (Image.Empty()) return;
  uint8_t BlueTable[256], GreenTable[256], RedTable[256];
  for (int I = 0; I < 256; ++I) {
    BlueTable[I] = ClampByte(I + Blue);
    GreenTable[I] = ClampByte(I + Green);
    RedTable[I] = ClampByte(I + Red);
  }
  for (int32_t Y = 0; Y < Image.Height; ++Y)
    for (int32_t X = 0; X < Image.Width; ++X) {
      uint8_t* P = Image.At(X, Y);
      P[0] = BlueTable[P[0]];
      P[1] = GreenTable[P[1]];
      P[2] = RedTable[P[2]];
    }
}

void ApplySponge(const TvcRaster& Image, int32_t Amount, TvcRandom& Random) {
  if (Image.Empty()) return;
  for (int32_t Y = 0; Y < Image.Height; ++Y)
    for (int32_t X = 0; X < Image.Width; ++X) {
      // Draws run in a fixed order per pixel: the radius, then the column offset, then the row
      // offset. The generator state afterwards depends on that order. Offsets range from R-(2R-1)
      // to R, clamped to the picture. The source may be a pixel already moved earlier in this
      // pass.
      const int32_t R = Random.Below(Amount);
      const int32_t Xs = ClampInt(R - Random.Below(2 * R) + X, 0, Image.Width - 1);
      const int32_t Ys = ClampInt(R - Random.Below(2 * R) + Y, 0, Image.Height - 1);
      const TvcPixel Source = ReadPixel(Image.At(Xs, Ys));
      uint8_t* P = Image.At(X, Y);
      P[0] = Source.Blue;
      P[1] = Source.Green;
      P[2] = Source.Red;
    }
}

void ApplySaturation(const TvcRaster& Image, int32_t Amount) {
  if (Image.Empty()) return;
  uint8_t Third[256];
  int16_t Scale[256];
  for (int I = 0; I < 256; ++I) {
    Third[I] = uint8_t(I / 3);
    // Each channel becomes roughly Gray + (P - Gray)*Amount/256. Amount 0 gives gray and 256
    // leaves nearly all values as they were; each term is floored separately.
    Scale[I] = int16_t((I * Amount) >> 8);
  }
  for (int32_t Y = 0; Y < Image.Height; ++Y)
    for (int32_t X = 0; X < Image.Width; ++X) {
      uint8_t* P = Image.At(X, Y);
      const int32_t Gray = Third[P[0]] + Third[P[1]] + Third[P[2]];
      for (int C = 0; C < 3; ++C) P[C] = ClampByte(Gray + Scale[P[C]] - Scale[Gray]);
    }
}

void ApplyGaussianBlur(const TvcRaster& Image, int32_t Amount) {
  // Passes run from the widest distance down to 1; an Amount of zero or less does nothing.
  for (int32_t Distance = Amount; Distance >= 1; --Distance) ApplyBlurPass(Image, Distance);
}

void ApplyBlurPass(const TvcRaster& Image, int32_t Distance) {
  if (Image.Empty()) return;
  const int32_t W = Image.Width, H = Image.Height;
  for (int32_t Y = 0; Y < H; ++Y)
    for (int32_t X = 0; X < W; ++X) {
      // Averages the four diagonal pixels at Distance, each clamped to the edges. Rows above and
      // the pixels to the left already hold this pass's result when read.
      const int32_t YA = ClampInt(Y + Distance, 0, H - 1);
      const int32_t YB = ClampInt(Y - Distance, 0, H - 1);
      const int32_t XR = ClampInt(X + Distance, 0, W - 1);
      const int32_t XL = ClampInt(X - Distance, 0, W - 1);
      for (int C = 0; C < 3; ++C)
        Channel(Image, X, Y, C) = uint8_t((Channel(Image, XR, YA, C) + Channel(Image, XR, YB, C) +
                                           Channel(Image, XL, YA, C) + Channel(Image, XL, YB, C)) >>
                                          2);
    }
}

void ApplyEmboss(const TvcRaster& Image) {
  if (Image.Empty()) return;
  const int32_t W = Image.Width, H = Image.Height;
  // Saves the bottom row before it is overwritten, because the last two rows read it as their
  // partner.
  std::vector<uint8_t> LastRow(Image.Row(H - 1), Image.Row(H - 1) + size_t(W) * 3);
  for (int32_t Y = 0; Y < H; ++Y)
    for (int32_t X = 0; X < W; ++X) {
      const uint8_t* Partner;
      // For rows up to H-3 the partner is the pixel down and right, which is still unwritten. The
      // last two columns take column W-1 of the next row instead.
      if (Y <= H - 3)
        Partner = X <= W - 3 ? Image.At(X + 1, Y + 1) : Image.At(W - 1, Y + 1);
      else
        Partner = LastRow.data() + size_t(ClampInt(1, 0, W - 1)) * 3;
      for (int C = 0; C < 3; ++C) {
        uint8_t& Value = Channel(Image, X, Y, C);
        // Halves the sum of the value and the inverted partner, so equal values give 127.
        Value = uint8_t((Value + 255 - Partner[C]) >> 1);
      }
    }
}

void ApplyInvert(const TvcRaster& Image) {
  if (Image.Empty()) return;
  for (int32_t Y = 0; Y < Image.Height; ++Y)
    for (int32_t X = 0; X < Image.Width; ++X)
      for (int C = 0; C < 3; ++C) Channel(Image, X, Y, C) = uint8_t(255 - Channel(Image, X, Y, C));
}

void ApplyContrast(const TvcRaster& Image, int32_t Amount) {
  if (Image.Empty()) return;
  uint8_t Table[256];
  for (int64_t I = 0; I < 256; ++I) {
    // Values up to 126 are pushed down and values from 127 are pushed up by |128-I|*Amount/256; a
    // negative Amount pulls toward the middle. With Amount 80, 200 becomes 222.
    const int64_t Spread = (std::abs(128 - I) * Amount) / 256;
    Table[I] = ClampByte(int32_t(I <= 126 ? I - Spread : I + Spread));
  }
  ApplyTable(Image, Table);
}

void ApplySharpen(const TvcRaster& Image, int32_t Distance) {
  if (Image.Empty()) return;
  const int32_t W = Image.Width, H = Image.Height;
  for (int32_t Y = 0; Y < H; ++Y)
    for (int32_t X = 0; X < W; ++X) {
      // The 3x3 neighbourhood is spaced by Distance and clamped at the edges; the centre ends as
      // 2*Centre - Sum/8. A uniform area keeps its value.
      const int32_t Rows[3] = {ClampInt(Y - Distance, 0, H - 1), Y, ClampInt(Y + Distance, 0, H - 1)};
      const int32_t Columns[3] = {ClampInt(X - Distance, 0, W - 1), X, ClampInt(X + Distance, 0, W - 1)};
      for (int C = 0; C < 3; ++C) {
        int32_t Sum = 0;
        for (int J = 0; J < 3; ++J)
          for (int I = 0; I < 3; ++I)
            if (I != 1 || J != 1) Sum += Channel(Image, Columns[I], Rows[J], C);
        const int32_t Centre = Channel(Image, X, Y, C);
        Channel(Image, X, Y, C) = ClampByte((256 * Centre - 16 * Sum) / 128);
      }
    }
}

void ApplyFlip(const TvcRaster& Image, bool Horizontal) {
  if (Image.Empty()) return;
  const int32_t W = Image.Width, H = Image.Height;
  if (Horizontal) {
    for (int32_t Y = 0; Y < H; ++Y)
      for (int32_t X = 0; X <= (W - 1) / 2; ++X) {
        const TvcPixel Left = ReadPixel(Image.At(X, Y));
        std::memcpy(Image.At(X, Y), Image.At(W - 1 - X, Y), 3);
        std::memcpy(Image.At(W - 1 - X, Y), &Left, 3);
      }
  } else {
    // Whole rows of RowSize bytes are swapped, so pad bytes travel with their rows.
    std::vector<uint8_t> Buffer(size_t(Image.RowSize));
    for (int32_t Y = 0; Y <= (H - 1) / 2; ++Y) {
      std::memcpy(Buffer.data(), Image.Row(Y), Buffer.size());
      std::memcpy(Image.Row(Y), Image.Row(H - 1 - Y), Buffer.size());
      std::memcpy(Image.Row(H - 1 - Y), Buffer.data(), Buffer.size());
    }
  }
}

void ApplyWave(const TvcRaster& Image, bool Wrap, long double XDiv, long double YDiv, long double Ratio) {
  if (Image.Empty() || XDiv == 0 || YDiv == 0) return;
  const int32_t W = Image.Width, H = Image.Height;
  TTemporary Result(Image);
  std::vector<int32_t> RowShift(static_cast<size_t>(H));
  // RowShift moves each row's source column and ColumnShift moves each column's source row, both
  // by Ratio*sin, rounded.
  for (int32_t Y = 0; Y < H; ++Y) RowShift[Y] = int32_t(std::nearbyint(Ratio * std::sin(Y / YDiv)));
  for (int32_t X = 0; X < W; ++X) {
    const int32_t ColumnShift = int32_t(std::nearbyint(Ratio * std::sin(X / XDiv)));
    for (int32_t Y = 0; Y < H; ++Y) {
      int32_t Column = X + RowShift[Y];
      int32_t Row;
      if (!Wrap) {
        Row = Y + ColumnShift;
        // Sources outside the picture are skipped, leaving that target pixel white from the
        // temporary.
        if (Column < 0 || Column >= W || Row < 0 || Row >= H) continue;
      } else {
        // A negative column folds as (W-1)-((-Column)%W); with W=10, -3 becomes 6.
        if (Column < 0)
          Column = (W - 1) - ((-Column) % W);
        else if (Column >= W)
          Column = Column % W;
        int32_t Start = ColumnShift;
        if (Start < 0)
          Start = (H - 1) - ((-Start) % H);
        else if (Start >= H)
          Start = Start % H;
        // The start row plus Y is taken modulo H, so the column's rows cycle through the picture.
        Row = (Start + Y) % H;
      }
      std::memcpy(Result.Raster.At(X, Y), Image.At(Column, Row), 3);
    }
  }
  Result.CopyPixelsTo(Image);
}

void ApplyRotation(const TvcRaster& Image, int32_t CenterX, int32_t CenterY, long double Angle) {
  if (Image.Empty()) return;
  const int32_t W = Image.Width, H = Image.Height;
  if (CenterX < 0) CenterX = W / 2;
  if (CenterY < 0) CenterY = H / 2;
  // Target pixels whose source falls outside the picture keep the colour of the top-left pixel.
  const TvcPixel Background = ReadPixel(Image.At(0, 0));
  TTemporary Result(Image);
  for (int32_t Y = 0; Y < H; ++Y)
    for (int32_t X = 0; X < W; ++X) std::memcpy(Result.Raster.At(X, Y), &Background, 3);
  const long double T = -Angle * std::numbers::pi_v<long double> / 180;
  const double S = std::sin(double(T));
  const double C = std::cos(double(T));
  for (int32_t Y = 0; Y < H; ++Y)
    for (int32_t X = 0; X < W; ++X) {
      // Doubled coordinates plus one measure from pixel centres. Each target is rotated by the
      // negated angle to find its source. At angle 0 this maps X back to X.
      const int64_t U = 2 * int64_t(X - CenterX) + 1;
      const int64_t V = 2 * int64_t(Y - CenterY) + 1;
      const int64_t Xs = (int64_t(std::nearbyint(double(U) * C - double(V) * S)) - 1) / 2 + CenterX;
      const int64_t Ys = (int64_t(std::nearbyint(double(U) * S + double(V) * C)) - 1) / 2 + CenterY;
      if (Xs >= 0 && Xs < W && Ys >= 0 && Ys < H)
        std::memcpy(Result.Raster.At(X, Y), Image.At(int32_t(Xs), int32_t(Ys)), 3);
    }
  Result.CopyPixelsTo(Image);
}

void SmoothStretch(const TvcRaster& Source, const TvcRaster& Target) {
  if (Source.Empty() || Target.Empty()) return;
  // Positions use 15 fraction bits. The step (Sw-1)*32768/Tw keeps Column at most Sw-2, so Right
  // stays inside the row. With Sw=3 and Tw=4 the positions are 0, 0.5, 1 and 1.5.
  const int32_t StepX = ((Source.Width - 1) * 32768) / Target.Width;
  const int32_t StepY = ((Source.Height - 1) * 32768) / Target.Height;
  int32_t Fy = 0;
  for (int32_t Y = 0; Y < Target.Height; ++Y, Fy += StepY) {
    const int32_t UpperRow = Fy >> 15;
    // A single-row or single-column source uses the same row or column for both neighbours.
    const int32_t LowerRow = Source.Height == 1 ? UpperRow : UpperRow + 1;
    const int32_t Wy1 = Fy & 32767, Wy0 = 32768 - Wy1;
    int32_t Fx = 0;
    for (int32_t X = 0; X < Target.Width; ++X, Fx += StepX) {
      const int32_t Column = Fx >> 15;
      const int32_t Right = Source.Width == 1 ? Column : Column + 1;
      const int32_t F = Fx & 32767;
      // The four weights sum to 32768, so the weighted sum shifted by 15 never exceeds 255.
      const int32_t A = (F * Wy0) >> 15, TopLeft = Wy0 - A;
      const int32_t B = (F * Wy1) >> 15, BottomLeft = Wy1 - B;
      for (int C = 0; C < 3; ++C) {
        const int32_t Value =
            (Channel(Source, Column, UpperRow, C) * TopLeft + Channel(Source, Right, UpperRow, C) * A +
             Channel(Source, Column, LowerRow, C) * BottomLeft + Channel(Source, Right, LowerRow, C) * B) >>
            15;
        Channel(Target, X, Y, C) = uint8_t(Value);
      }
    }
  }
}

}  // namespace vcreference
