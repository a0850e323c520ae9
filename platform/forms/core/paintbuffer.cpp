#include "platform/forms/core/paintbuffer.h"

#include <algorithm>
#include <cstdint>

#include "platform/gdi/gdi.h"
#include "platform/user/user.h"

TPaintBuffer::~TPaintBuffer() {
  End();
  FreeBitmap();
}

HDC TPaintBuffer::Begin(int Width, int Height) {
  if (FDC) return nullptr;
  Width = std::max(1, Width);
  Height = std::max(1, Height);
  // A window much smaller than its buffer gives the rest back; "much" is half the area, so
  // that a window resized by hand does not make a new bitmap at every step.
  const bool Fits = FBitmap && Width <= FWidth && Height <= FHeight;
  const bool Wasteful = Fits && int64_t(Width) * Height * 2 < int64_t(FWidth) * FHeight;
  if (!Fits || Wasteful) {
    FreeBitmap();
    HDC Screen = GetDC(nullptr);
    FBitmap = CreateCompatibleBitmap(Screen, Width, Height);
    ReleaseDC(nullptr, Screen);
    if (!FBitmap) return nullptr;
    FWidth = Width;
    FHeight = Height;
  }
  FDC = CreateCompatibleDC(nullptr);
  if (!FDC) return nullptr;
  FOldBitmap = SelectObject(FDC, FBitmap);
  return FDC;
}

void TPaintBuffer::End() {
  if (!FDC) return;
  SelectObject(FDC, FOldBitmap);
  DeleteDC(FDC);
  FDC = nullptr;
  FOldBitmap = nullptr;
  if (FReleasePending) FreeBitmap();
}

void TPaintBuffer::Release() {
  if (FDC)
    FReleasePending = true;
  else
    FreeBitmap();
}

void TPaintBuffer::FreeBitmap() {
  if (FBitmap) DeleteObject(FBitmap);
  FBitmap = nullptr;
  FWidth = FHeight = 0;
  FReleasePending = false;
  // A new bitmap holds nothing an erase could have filled.
  FEraseFills = false;
}

void TPaintBuffer::BeginScreenErase() {
  FCatchingScreenErase = true;
  FScreenEraseAsked = false;
}

bool TPaintBuffer::EndScreenErase() {
  FCatchingScreenErase = false;
  return FScreenEraseAsked;
}

bool TPaintBuffer::SkipsScreenErase() {
  if (!FCatchingScreenErase) return false;
  FScreenEraseAsked = true;
  return true;
}

void TPaintBuffer::NoteFilled(HDC DC) {
  if (FDC && DC == FDC) FFilled = true;
}

bool TPaintBuffer::EndErase() {
  FEraseFills = FFilled;
  FFilled = false;
  return FEraseFills;
}
