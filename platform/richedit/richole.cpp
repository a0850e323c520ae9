#include "platform/richedit/richole.h"

#include "platform/shell/com.h"

namespace {

class TEmptyRichEditOle final : public IRichEditOle {
 public:
  ULONG AddRef() override { return ++FReferences; }
  ULONG Release() override {
    const ULONG Left = --FReferences;
    if (Left == 0) delete this;
    return Left;
  }
  LONG GetObjectCount() override { return 0; }
  HRESULT GetObject(LONG, REOBJECT*, DWORD) override { return E_INVALIDARG; }
  HRESULT InsertObject(REOBJECT*) override { return E_NOTIMPL; }
  HRESULT GetClientSite(void** Site) override {
    if (Site) *Site = nullptr;
    return E_NOTIMPL;
  }
  HRESULT SetDvaspect(LONG, DWORD) override { return E_INVALIDARG; }

 private:
  ULONG FReferences = 1;
};

}  // namespace

IRichEditOle* CreateRichEditOle() {
  return new TEmptyRichEditOle();
}

HRESULT OleInitialize(LPVOID Reserved) {
  return CoInitializeEx(Reserved, COINIT_APARTMENTTHREADED);
}

void OleUninitialize() {
  CoUninitialize();
}
