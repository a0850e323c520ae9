#pragma once
// TRichEditOleCallback: what the library's rich edit registers with its window for embedded
// objects. The control owns it (the window's references only count). On this platform no object
// is ever embedded, so the window never asks it about one; its answers are those a container
// gives: no storage, no in-place context, insertion and deletion allowed, and the drop effect
// that the keys held ask for.

#include <cstdint>

#include "platform/richedit/richole.h"

class TkvCustomRichEdit;

// Drop effects (DROPEFFECT_).
constexpr DWORD DROPEFFECT_NONE = 0;
constexpr DWORD DROPEFFECT_COPY = 1;
constexpr DWORD DROPEFFECT_MOVE = 2;
constexpr DWORD DROPEFFECT_LINK = 4;

class TRichEditOleCallback final : public IRichEditOleCallback {
 public:
  // Made by its control, whose window it answers for; no answer depends on the control.
  explicit TRichEditOleCallback(TkvCustomRichEdit* /*RichEdit*/) {}
  ~TRichEditOleCallback() override = default;

  ULONG AddRef() override { return ++FReferences; }
  ULONG Release() override { return FReferences > 0 ? --FReferences : 0; }
  ULONG References() const { return FReferences; }

  // No storage can be made for an object: E_OUTOFMEMORY.
  HRESULT GetNewStorage(void** Storage);
  HRESULT QueryInsertObject() { return S_OK; }
  HRESULT DeleteObject() { return S_OK; }
  HRESULT QueryAcceptData() { return S_OK; }
  // While dragging the effect stays; on a drop Ctrl+Shift links, Ctrl copies, anything else
  // moves -- narrowed to that one when the source allows it, else left as it was.
  HRESULT GetDragDropEffect(bool Drag, DWORD KeyState, DWORD& Effect);

 private:
  ULONG FReferences = 0;
};
