/*
 * Answers the window's embedded-object queries: no storage for new objects, and a drop effect
 * chosen from Ctrl and Shift.
 */
#include "kvcontrols/grid/kvricheditole.h"

#include "platform/user/winuser.h"

HRESULT TRichEditOleCallback::GetNewStorage(void** Storage) {
  if (Storage) *Storage = nullptr;
  return E_OUTOFMEMORY;
}

HRESULT TRichEditOleCallback::GetDragDropEffect(bool Drag, DWORD KeyState, DWORD& Effect) {
  if (Drag) return S_OK;
  DWORD Wanted = DROPEFFECT_MOVE;
  if ((KeyState & MK_CONTROL) && (KeyState & MK_SHIFT))
    Wanted = DROPEFFECT_LINK;
  else if (KeyState & MK_CONTROL)
    Wanted = DROPEFFECT_COPY;
  // A source lacking the wanted effect keeps its own set: Effect 1 (copy only) with no keys stays
  // 1.
  if (Effect & Wanted) Effect = Wanted;
  return S_OK;
}
