#pragma once
// Movable memory blocks handed between a program and the system's dialogs (device modes, device
// names): a handle stands for a block of a fixed size; GlobalLock gives its bytes, GlobalFree
// gives it back. Blocks are zero-filled when GMEM_ZEROINIT asks for it.

#include <cstddef>
#include <cstdint>

#include "platform/rtl/wintypes.h"

struct HGLOBAL__;
using HGLOBAL = HGLOBAL__*;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

HGLOBAL GlobalAlloc(UINT Flags, size_t Bytes);
// The block's bytes (null for a null handle); every lock is matched by an unlock.
void* GlobalLock(HGLOBAL Memory);
BOOL GlobalUnlock(HGLOBAL Memory);
size_t GlobalSize(HGLOBAL Memory);
// Null when freed.
HGLOBAL GlobalFree(HGLOBAL Memory);
