#pragma once
// Embedded objects of rich text, as far as they exist here: the window's object interface
// (EM_GETOLEINTERFACE) and the callback a control registers (EM_SETOLECALLBACK). No component
// object system stands behind them on this platform, so the interface is an honest empty one:
// it holds no object, finds none, and refuses to insert any; a registered callback is kept and
// answers for nothing. Controls that look for an object under the mouse or in the selection
// therefore find none and take their own "no object" paths.

#include "platform/rtl/wintypes.h"
#include "platform/shell/com.h"

constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001u);
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u);
constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000Eu);

// EM_GETOBJECT flags and positions.
constexpr LONG REO_IOB_SELECTION = -1;
constexpr LONG REO_IOB_USE_CP = -2;
constexpr DWORD REO_GETOBJ_POLEOBJ = 0x00000001;
constexpr LONG REO_CP_SELECTION = -1;
constexpr DWORD REO_RESIZABLE = 0x00000001;
constexpr DWORD REO_BLANK = 0x00000010;
constexpr DWORD DVASPECT_CONTENT = 1;
constexpr DWORD DVASPECT_ICON = 4;

// One embedded object's record; the object itself is opaque here.
struct REOBJECT {
  DWORD cbStruct;
  LONG cp;
  void* poleobj;
  void* pstg;
  void* polesite;
  SIZE sizel;
  DWORD dvaspect;
  DWORD dwFlags;
  DWORD dwUser;
};

class IRichEditOle {
 public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual LONG GetObjectCount() = 0;
  // Index, REO_IOB_SELECTION or REO_IOB_USE_CP (with Object->cp).
  virtual HRESULT GetObject(LONG Index, REOBJECT* Object, DWORD Flags) = 0;
  virtual HRESULT InsertObject(REOBJECT* Object) = 0;
  virtual HRESULT GetClientSite(void** Site) = 0;
  virtual HRESULT SetDvaspect(LONG Index, DWORD Aspect) = 0;

 protected:
  virtual ~IRichEditOle() = default;
};

// What a control registers with EM_SETOLECALLBACK: kept alive by the window while registered.
class IRichEditOleCallback {
 public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IRichEditOleCallback() = default;
};

// The empty object interface of one window (reference counted; the window holds one reference).
IRichEditOle* CreateRichEditOle();

// The thread's use of embedded objects, counted as the platform counts it (S_OK for the first,
// S_FALSE for each further call; every successful call is undone by one OleUninitialize).
HRESULT OleInitialize(LPVOID Reserved);
void OleUninitialize();
