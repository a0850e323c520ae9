#pragma once
// TPaintBuffer: the bitmap a double-buffered window paints into before its picture goes to the
// screen in one piece. The window keeps it from paint to paint: a window that shows a camera
// repaints at the camera's rate, and making and clearing a client-sized bitmap each time cost
// about as much as copying the picture to the screen. The buffer grows with the window; a window
// that shrinks to well under half its area, loses its window or stops double buffering gives the
// memory back.
//
// The buffer also remembers how the window's erase went last time. An erase that fills the whole
// painted area with a solid brush makes the screen's pixels beneath it useless, so the next paint
// need not copy them into the buffer first (TWinControl::WMPaint checks the guess after each
// erase and copies after all when it was wrong).

#include "platform/rtl/wintypes.h"

class TPaintBuffer {
 public:
  TPaintBuffer() = default;
  ~TPaintBuffer();
  TPaintBuffer(const TPaintBuffer&) = delete;
  TPaintBuffer& operator=(const TPaintBuffer&) = delete;

  // A memory DC with the buffer selected, the buffer at least Width x Height pixels of the
  // screen's depth; nullptr when no bitmap of that size can be made. The DC is fresh each time
  // (no state of an earlier paint carries over); the pixels are what the last paint left, unless
  // the bitmap is new (then EraseFills is false, so the caller fills it all).
  HDC Begin(int Width, int Height);
  // Ends the paint: the DC goes, the bitmap stays (unless Release came meanwhile).
  void End();
  bool InUse() const { return FDC != nullptr; }
  HDC DC() const { return FDC; }
  // The bitmap, for checks; nullptr when there is none.
  HBITMAP Bitmap() const { return FBitmap; }
  // Frees the bitmap; during a paint, once the paint ends.
  void Release();

  // ---- the erase -------------------------------------------------------------------------
  // Between these two the window's own erase on the screen (the one BeginPaint sends) is
  // skipped, since the buffer is erased and copied over it; EndScreenErase tells whether one
  // was asked for.
  void BeginScreenErase();
  bool EndScreenErase();
  // True (and noted) inside BeginScreenErase / EndScreenErase: the erase is the screen's.
  bool SkipsScreenErase();
  // Clears the note of the buffer's erase before it is sent.
  void BeginErase() { FFilled = false; }
  // The window's erase filled everything DC lets it paint with a solid brush.
  void NoteFilled(HDC DC);
  // Whether the erase since BeginErase filled the buffer; remembered for the next paint.
  bool EndErase();
  // The last paint's erase filled the buffer, and the bitmap is the same.
  bool EraseFills() const { return FEraseFills; }

 private:
  void FreeBitmap();

  HBITMAP FBitmap = nullptr;
  int FWidth = 0;
  int FHeight = 0;
  HDC FDC = nullptr;
  HGDIOBJ FOldBitmap = nullptr;
  bool FReleasePending = false;
  bool FCatchingScreenErase = false;
  bool FScreenEraseAsked = false;
  bool FFilled = false;
  bool FEraseFills = false;
};
