#pragma once
// What the window tests share: the stand-in runtime's control table
// (webview2_sahte/sahte_denetim.h) read from the loaded DLL, its record as
// lines of fields, a completion handler for any WebView2 callback, and a
// message pump that runs until a condition holds.
#include <objbase.h>
#include <windows.h>

#include <WebView2.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "sahte_denetim.h"

namespace sahte_test {

// One record line: thread id, object, method, arguments.
struct Satir {
  unsigned long is_parcacigi = 0;
  std::vector<std::string> alanlar;  // unescaped
  std::string metin;                 // the whole line as recorded
};

// The stand-in loaded in this process (null when it is not).
const NorelSahteDenetim* denetim();
std::vector<Satir> kayit(std::size_t baslangic = 0);
// A page action (sahte_denetim.h); `ok` false when the stand-in refused it.
struct Sonuc {
  bool ok = false;
  std::string metin;
};
Sonuc eylem(const std::string& satir);

// Pumps this thread's messages until `kosul` holds or the bound passes.
bool pompala(const std::function<bool()>& kosul, std::chrono::milliseconds sinir = std::chrono::seconds(60));

std::wstring genis(std::string_view metin);
std::string utf8(std::wstring_view metin);

// A completion or event handler of any WebView2 interface I whose Invoke
// takes (A, B).
template <class I, class A, class B>
class Isleyici final : public I {
 public:
  Isleyici(const IID& iid, std::function<HRESULT(A, B)> islev) : iid_(iid), islev_(std::move(islev)) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** cikti) override {
    if (iid == IID_IUnknown || iid == iid_) {
      *cikti = static_cast<I*>(this);
      AddRef();
      return S_OK;
    }
    *cikti = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++sayac_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG kalan = --sayac_;
    if (kalan == 0) delete this;
    return kalan;
  }
  HRESULT STDMETHODCALLTYPE Invoke(A a, B b) override { return islev_(a, b); }

 private:
  std::atomic<ULONG> sayac_{1};
  const IID& iid_;
  std::function<HRESULT(A, B)> islev_;
};

}  // namespace sahte_test
