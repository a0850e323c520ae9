#include "platform/rtl/globalmemory.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

namespace {

struct TBlock {
  size_t Size = 0;
  int Locks = 0;
  alignas(std::max_align_t) unsigned char Data[1];
};

TBlock* BlockOf(HGLOBAL Memory) {
  return reinterpret_cast<TBlock*>(Memory);
}

}  // namespace

HGLOBAL GlobalAlloc(UINT Flags, size_t Bytes) {
  // Never less than the header's own size: the block is made as a whole TBlock, whose data
  // member is aligned past what a one-byte block would reserve.
  void* Raw =
      ::operator new(std::max(sizeof(TBlock), offsetof(TBlock, Data) + (Bytes ? Bytes : 1)), std::nothrow);
  if (!Raw) return nullptr;
  auto* Block = new (Raw) TBlock;
  Block->Size = Bytes;
  if (Flags & GMEM_ZEROINIT) std::memset(Block->Data, 0, Bytes ? Bytes : 1);
  return reinterpret_cast<HGLOBAL>(Block);
}

void* GlobalLock(HGLOBAL Memory) {
  if (!Memory) return nullptr;
  TBlock* Block = BlockOf(Memory);
  ++Block->Locks;
  return Block->Data;
}

BOOL GlobalUnlock(HGLOBAL Memory) {
  if (!Memory) return FALSE;
  TBlock* Block = BlockOf(Memory);
  if (Block->Locks > 0) --Block->Locks;
  return Block->Locks > 0;
}

size_t GlobalSize(HGLOBAL Memory) {
  return Memory ? BlockOf(Memory)->Size : 0;
}

HGLOBAL GlobalFree(HGLOBAL Memory) {
  if (!Memory) return nullptr;
  TBlock* Block = BlockOf(Memory);
  Block->~TBlock();
  ::operator delete(static_cast<void*>(Block));
  return nullptr;
}
