#pragma once
// The few COM pieces the WebView2 backend needs, written by hand: mingw-w64
// has no WRL. A reference-owning pointer, the handler objects the SDK's
// events and completions call back, and the HRESULT turned into the
// player's error text at the boundary.
#include <windows.h>
#include <unknwn.h>

#include <atomic>
#include <cstdio>
#include <exception>
#include <string>
#include <utility>

#include "ortak/sonuc.hpp"

namespace norel::kabuk::wv2 {

// Owns one reference.
template <class T>
class Com {
 public:
  Com() = default;
  explicit Com(T* sahipli) : p_(sahipli) {}  // takes over a reference already held
  Com(const Com& o) : p_(o.p_) {
    if (p_) p_->AddRef();
  }
  Com(Com&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  Com& operator=(Com o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~Com() {
    if (p_) p_->Release();
  }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For the out parameters of COM calls: lets go of what it held first.
  T** yaz() {
    *this = Com();
    return &p_;
  }
  void birak() { *this = Com(); }

  // The other interface of the same object, or null.
  template <class U>
  Com<U> sor(const IID& kimlik) const {
    Com<U> u;
    if (p_ && FAILED(p_->QueryInterface(kimlik, reinterpret_cast<void**>(u.yaz())))) u.birak();
    return u;
  }

 private:
  T* p_ = nullptr;
};

// A text for a failed call: what was being done and the HRESULT.
inline std::string hr_metni(const char* ne, HRESULT hr) {
  char kod[16];
  std::snprintf(kod, sizeof kod, "0x%08lX", static_cast<unsigned long>(hr));
  return std::string(ne) + " (" + kod + ")";
}

// A required call: its failure becomes the error of what depends on it.
inline ortak::Sonuc<void> gerekli(HRESULT hr, const char* ne) {
  if (FAILED(hr)) return ortak::hata("WebView2: " + hr_metni(ne, hr));
  return {};
}

// An optional call: a failure (a runtime without the feature) is one line on
// stderr, nothing more.
inline void istege_bagli(HRESULT hr, const char* ne) {
  if (FAILED(hr)) std::fprintf(stderr, "WebView2: %s\n", hr_metni(ne, hr).c_str());
}

namespace ayrinti {

template <class M>
struct Cagri;
template <class C, class... A>
struct Cagri<HRESULT (STDMETHODCALLTYPE C::*)(A...)> {
  template <class Taban, class F>
  struct Nesne : Taban {
    Nesne(const IID& k, F f) : kimlik(k), islev(std::move(f)) {}
    virtual ~Nesne() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID istenen, void** sonuc) override {
      if (sonuc == nullptr) return E_POINTER;
      if (IsEqualIID(istenen, IID_IUnknown) || IsEqualIID(istenen, kimlik)) {
        *sonuc = static_cast<Taban*>(this);
        AddRef();
        return S_OK;
      }
      *sonuc = nullptr;
      return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++sayac; }
    ULONG STDMETHODCALLTYPE Release() override {
      const ULONG kalan = --sayac;
      if (kalan == 0) delete this;
      return kalan;
    }
    // The runtime calls in from C code: no exception may cross back.
    HRESULT STDMETHODCALLTYPE Invoke(A... a) override {
      try {
        return islev(a...);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "WebView2 olayı: beklenmeyen hata: %s\n", e.what());
      } catch (...) {
        std::fprintf(stderr, "WebView2 olayı: beklenmeyen hata\n");
      }
      return S_OK;
    }

    const IID& kimlik;
    F islev;
    std::atomic<ULONG> sayac{1};
  };
};

}  // namespace ayrinti

// A handler object of interface `I` (IID `kimlik`) whose Invoke calls `f`
// with Invoke's own arguments; `f` returns the HRESULT the runtime gets.
template <class I, class F>
Com<I> isleyici(const IID& kimlik, F f) {
  using Nesne = typename ayrinti::Cagri<decltype(&I::Invoke)>::template Nesne<I, F>;
  return Com<I>(new Nesne(kimlik, std::move(f)));
}

}  // namespace norel::kabuk::wv2
