#include "platform/user/deferwindowpos.h"

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/user/window.h"

// The batches are plain records keyed by their handle; the handle is the record's address, and a
// handle is looked up before use, so a stale or made-up one is refused rather than followed.
struct HDWP__ {
  struct TEntry {
    HWND Window;
    HWND InsertAfter;
    int X, Y, Width, Height;
    UINT Flags;
  };
  std::vector<TEntry> Entries;
};

namespace {

std::unordered_map<HDWP, std::unique_ptr<HDWP__>>& Batches() {
  static std::unordered_map<HDWP, std::unique_ptr<HDWP__>> Live;
  return Live;
}

}  // namespace

HDWP BeginDeferWindowPos(int Count) {
  if (Count < 0) return nullptr;
  auto Batch = std::make_unique<HDWP__>();
  Batch->Entries.reserve(size_t(Count));
  HDWP Handle = Batch.get();
  Batches().emplace(Handle, std::move(Batch));
  return Handle;
}

HDWP DeferWindowPos(HDWP Batch, HWND Window, HWND InsertAfter, int X, int Y, int Width, int Height,
                    UINT Flags) {
  auto Found = Batches().find(Batch);
  if (Found == Batches().end()) return nullptr;
  if (!IsWindow(Window)) {
    Batches().erase(Found);
    return nullptr;
  }
  Found->second->Entries.push_back({Window, InsertAfter, X, Y, Width, Height, Flags});
  return Batch;
}

BOOL EndDeferWindowPos(HDWP Batch) {
  auto Found = Batches().find(Batch);
  if (Found == Batches().end()) return FALSE;
  // Taken out first: a move may run code that starts a batch of its own.
  std::unique_ptr<HDWP__> Owned = std::move(Found->second);
  Batches().erase(Found);
  BOOL Result = TRUE;
  for (const auto& Entry : Owned->Entries) {
    if (!IsWindow(Entry.Window) || !SetWindowPos(Entry.Window, Entry.InsertAfter, Entry.X, Entry.Y,
                                                 Entry.Width, Entry.Height, Entry.Flags))
      Result = FALSE;
  }
  return Result;
}
