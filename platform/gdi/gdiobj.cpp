/*
 * Keeps every graphics object behind an integer handle in one process-wide table that owns the
 * objects and is guarded by one mutex. Callers add an object and get a handle, look it up by
 * handle and optional kind, and remove it. Stock objects are built on first request, from a
 * registered creator or a built-in default, and DeleteObject never removes them. Selecting an
 * object into a context is counted on the object. DeleteObject on a selected object only marks it,
 * and the last deselect removes and destroys it.
 */
#include "platform/gdi/gdiobj.h"

#include <array>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/gdi/brush.h"
#include "platform/gdi/palette.h"
#include "platform/gdi/pen.h"

class TGdiObjectTable {
 public:
  // Stock marks objects that DeleteObject reports as deleted but leaves in the table. A null
  // object gets no handle.
  HGDIOBJ Add(std::unique_ptr<TGdiObject> Object, bool Stock = false) {
    if (!Object) return nullptr;
    std::lock_guard<std::mutex> Lock(FLock);
    // Handles step by 4 from a base well above null and are never reused.
    FNext += 4;
    auto Handle = reinterpret_cast<HGDIOBJ>(FNext);
    Object->FHandle = Handle;
    Object->FStock = Stock;
    FObjects.emplace(FNext, std::move(Object));
    return Handle;
  }

  // Kind 0 accepts any kind. Otherwise a handle of another kind answers null, just as an unknown
  // handle does.
  TGdiObject* Get(HGDIOBJ Handle, DWORD Kind) {
    if (!Handle) return nullptr;
    std::lock_guard<std::mutex> Lock(FLock);
    auto Found = FObjects.find(reinterpret_cast<uintptr_t>(Handle));
    if (Found == FObjects.end()) return nullptr;
    if (Kind != 0 && Found->second->Kind() != Kind) return nullptr;
    return Found->second.get();
  }

  // Takes the object out of the table; the caller destroys it outside the lock.
  std::unique_ptr<TGdiObject> Remove(HGDIOBJ Handle) {
    std::lock_guard<std::mutex> Lock(FLock);
    auto Found = FObjects.find(reinterpret_cast<uintptr_t>(Handle));
    if (Found == FObjects.end()) return nullptr;
    // The pointer is moved out before the entry is erased, so whoever drops the returned pointer
    // destroys the object.
    std::unique_ptr<TGdiObject> Owned = std::move(Found->second);
    FObjects.erase(Found);
    return Owned;
  }

  HGDIOBJ Stock(int Index) {
    // Indices outside 0..STOCK_LAST answer null.
    if (Index < 0 || Index > STOCK_LAST) return nullptr;
    {
      std::lock_guard<std::mutex> Lock(FLock);
      if (FStock[Index]) return FStock[Index];
    }
    // Creation runs with the lock released because CreateStock and Add each take the non-recursive
    // mutex themselves.
    std::unique_ptr<TGdiObject> Owned = CreateStock(Index);
    if (!Owned) return nullptr;
    HGDIOBJ Added = Add(std::move(Owned), true);
    std::lock_guard<std::mutex> Lock(FLock);
    // Another thread may have won the race; keep the first and let ours stay as an extra stock
    // object (never deleted, freed with the table).
    if (!FStock[Index]) FStock[Index] = Added;
    return FStock[Index];
  }

  // A creator replaces the built-in default for its index, but only while that stock object is not
  // yet created, since Stock returns the cached handle once it exists.
  void RegisterStock(int Index, std::function<std::unique_ptr<TGdiObject>()> Creator) {
    if (Index < 0 || Index > STOCK_LAST) return;
    std::lock_guard<std::mutex> Lock(FLock);
    FStockCreators[Index] = std::move(Creator);
  }

  // Kind 0 counts every object, stock ones included.
  int Count(DWORD Kind) {
    std::lock_guard<std::mutex> Lock(FLock);
    int Matching = 0;
    for (const auto& Entry : FObjects)
      if (Kind == 0 || Entry.second->Kind() == Kind) ++Matching;
    return Matching;
  }

 private:
  std::unique_ptr<TGdiObject> CreateStock(int Index) {
    {
      std::function<std::unique_ptr<TGdiObject>()> Make;
      {
        std::lock_guard<std::mutex> Lock(FLock);
        // The creator is copied under the lock and called outside it. It may therefore use the
        // table itself, and a concurrent RegisterStock cannot replace the function while it runs.
        Make = FStockCreators[Index];
      }
      if (Make) return Make();
    }
    switch (Index) {
      case WHITE_BRUSH:
        return TBrushObject::Solid(RGB(255, 255, 255));
      case LTGRAY_BRUSH:
        return TBrushObject::Solid(RGB(192, 192, 192));
      case GRAY_BRUSH:
        return TBrushObject::Solid(RGB(128, 128, 128));
      case DKGRAY_BRUSH:
        return TBrushObject::Solid(RGB(64, 64, 64));
      case BLACK_BRUSH:
        return TBrushObject::Solid(RGB(0, 0, 0));
      case NULL_BRUSH:
        return TBrushObject::Null();
      case DC_BRUSH:
        return TBrushObject::DCBrush();
      case WHITE_PEN:
        return TPenObject::Solid(RGB(255, 255, 255));
      case BLACK_PEN:
        return TPenObject::Solid(RGB(0, 0, 0));
      case NULL_PEN:
        return TPenObject::Null();
      case DC_PEN:
        return TPenObject::DCPen();
      case DEFAULT_PALETTE:
        return TPaletteObject::DefaultPalette();
      // An index with neither a default nor a creator has no stock object, so Stock retries and
      // answers null each time.
      default:
        return nullptr;
    }
  }

  std::mutex FLock;
  std::unordered_map<uintptr_t, std::unique_ptr<TGdiObject>> FObjects;
  uintptr_t FNext = 0x10000;
  std::array<HGDIOBJ, STOCK_LAST + 1> FStock{};
  std::array<std::function<std::unique_ptr<TGdiObject>()>, STOCK_LAST + 1> FStockCreators;
};

// Never destroyed: other libraries' static objects (font caches, window classes) may free
// their handles during exit, after this file's statics would be gone. What it holds stays
// reachable, so leak checking is satisfied.
static TGdiObjectTable& Table() {
  static TGdiObjectTable* Instance = new TGdiObjectTable;
  return *Instance;
}

HGDIOBJ GdiAddObject(std::unique_ptr<TGdiObject> Object) {
  return Table().Add(std::move(Object));
}

HGDIOBJ GdiAddStockObject(std::unique_ptr<TGdiObject> Object) {
  return Table().Add(std::move(Object), true);
}

TGdiObject* GdiGetObject(HGDIOBJ Handle, DWORD Kind) {
  return Table().Get(Handle, Kind);
}

// Unlike DeleteObject, this removes stock, selected and context objects alike. It answers whether
// the handle was known.
bool GdiDestroyObject(HGDIOBJ Handle) {
  std::unique_ptr<TGdiObject> Removed = Table().Remove(Handle);
  return Removed != nullptr;
}

// This count decides whether DeleteObject frees the object at once or defers it.
void GdiObjectSelected(TGdiObject* Object) {
  if (Object) ++Object->FSelectCount;
}

void GdiObjectDeselected(TGdiObject* Object) {
  if (!Object) return;
  if (Object->FSelectCount > 0) --Object->FSelectCount;
  // When a delete was deferred, the last deselect removes and destroys the object, so Object must
  // not be used after this call.
  if (Object->FSelectCount == 0 && Object->FDeletePending) {
    std::unique_ptr<TGdiObject> Removed = Table().Remove(Object->FHandle);
    Removed.reset();
  }
}

void GdiRegisterStockObject(int Index, std::function<std::unique_ptr<TGdiObject>()> Creator) {
  Table().RegisterStock(Index, std::move(Creator));
}

// Object must not be null.
void GdiMarkDeletePending(TGdiObject* Object) {
  Object->FDeletePending = true;
}

DWORD GetObjectType(HGDIOBJ Handle) {
  TGdiObject* Object = GdiGetObject(Handle);
  return Object ? Object->Kind() : 0;
}

BOOL DeleteObject(HGDIOBJ Handle) {
  TGdiObject* Object = GdiGetObject(Handle);
  if (!Object) return FALSE;
  // Contexts go through DeleteDC.
  if (Object->Kind() == OBJ_DC || Object->Kind() == OBJ_MEMDC) return FALSE;
  // Stock objects report success and stay in the table.
  if (Object->IsStock()) return TRUE;
  if (Object->SelectCount() > 0) {
    // Still selected somewhere: freed on the last deselect.
    GdiMarkDeletePending(Object);
    return TRUE;
  }
  std::unique_ptr<TGdiObject> Removed = Table().Remove(Handle);
  return Removed ? TRUE : FALSE;
}

HGDIOBJ GetStockObject(int Index) {
  return Table().Stock(Index);
}

int GetObject(HGDIOBJ Handle, int Size, void* Buffer) {
  TGdiObject* Object = GdiGetObject(Handle);
  if (!Object) return 0;
  // A buffer with no room answers 0. A null buffer goes through with any Size.
  if (Buffer && Size <= 0) return 0;
  return Object->GetObjectInfo(Size, Buffer);
}

int GetObjectA(HGDIOBJ Handle, int Size, void* Buffer) {
  return GetObject(Handle, Size, Buffer);
}

int GdiObjectCount(DWORD Kind) {
  return Table().Count(Kind);
}
