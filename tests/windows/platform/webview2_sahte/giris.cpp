// The stand-in runtime's exports: the environment creation that a WebView2
// loader calls in EmbeddedBrowserWebView.dll, DllCanUnloadNow, and the
// control table of sahte_denetim.h for in-process tests.
#include "sahte.hpp"
#include "sahte_denetim.h"

namespace {

// Set when an environment is created and read from test threads, hence atomic. Zero, the value
// before that, is no valid thread id.
std::atomic<DWORD> ui_parcacigi{0};

// Returns the size of the text without its terminator, or -1 on failure with the reason as text.
// The caller frees `*sonuc` with CoTaskMemFree and may pass null when only the number matters.
long long denetim_eylem(const char* satir, char** sonuc) {
  std::string metin;
  long long boy;
  // Waiting here on the UI thread would block the very queue that has to run the action.
  if (GetCurrentThreadId() == ui_parcacigi) {
    metin = "UI iş parçacığından beklenemez";
    boy = -1;
  } else {
    metin = sahte::eylem_bekle(satir ? satir : "");
    boy = metin.rfind("HATA ", 0) == 0 ? -1 : static_cast<long long>(metin.size());
    if (boy < 0) metin.erase(0, 5);
  }
  if (sonuc) {
    *sonuc = static_cast<char*>(CoTaskMemAlloc(metin.size() + 1));
    if (*sonuc) {
      std::memcpy(*sonuc, metin.data(), metin.size());
      (*sonuc)[metin.size()] = '\0';
    }
  }
  return boy;
}

char* denetim_satirlar(size_t baslangic) {
  const std::string metin = sahte::satirlar(baslangic);
  // The extra byte is for the terminator, which the copy below takes along from c_str().
  char* kopya = static_cast<char*>(CoTaskMemAlloc(metin.size() + 1));
  if (kopya) std::memcpy(kopya, metin.c_str(), metin.size() + 1);
  return kopya;
}

// The initialisers are positional, so their order must follow the struct's fields. The lambdas
// capture nothing and therefore convert to plain function pointers.
const struct NorelSahteDenetim denetim{
    1,
    denetim_eylem,
    [] { return sahte::satir_sayisi(); },
    denetim_satirlar,
    [](const char* parca, size_t baslangic, unsigned en_cok_ms) {
      return sahte::satir_bekle(parca ? parca : "", baslangic, en_cok_ms);
    },
};

// Always yields a text for the record, even when the options are absent or do not answer to the
// interface.
std::string secenekleri_oku(IUnknown* secenekler) {
  if (!secenekler) return "seçenek yok";
  ICoreWebView2EnvironmentOptions* o = nullptr;
  if (FAILED(secenekler->lpVtbl->QueryInterface(secenekler, IID_ICoreWebView2EnvironmentOptions,
                                                reinterpret_cast<void**>(&o))) ||
      !o)
    return "seçenekler okunamadı";
  std::string metin;
  LPWSTR deger = nullptr;
  if (SUCCEEDED(o->lpVtbl->get_AdditionalBrowserArguments(o, &deger)) && deger) {
    metin += "argümanlar=" + sahte::utf8(deger);
    CoTaskMemFree(deger);
  }
  // Reset because the first string has been freed; a failing second getter must not leave the old
  // pointer behind.
  deger = nullptr;
  if (SUCCEEDED(o->lpVtbl->get_Language(o, &deger)) && deger) {
    metin += " dil=" + sahte::utf8(deger);
    CoTaskMemFree(deger);
  }
  o->lpVtbl->Release(o);
  return metin;
}

}  // namespace

extern "C" {

__declspec(dllexport) HRESULT STDMETHODCALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    bool calisani_denetle, int calisma_turu, PCWSTR kullanici_klasoru, IUnknown* secenekler,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* isleyici) {
  // A loader may unload the runtime's DLL once this returns; the objects
  // handed out live in it.
  HMODULE kendisi = nullptr;
  // With FROM_ADDRESS the second argument is an address inside the module, not a name. PIN keeps
  // the module loaded until the process ends.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                     reinterpret_cast<LPCWSTR>(&CreateWebViewEnvironmentWithOptionsInternal), &kendisi);
  sahte::kaydet({"Giris", "CreateWebViewEnvironmentWithOptionsInternal", calisani_denetle ? "1" : "0",
                 sahte::sayi(calisma_turu), sahte::utf8(kullanici_klasoru), secenekleri_oku(secenekler)});
  if (!isleyici) return E_POINTER;
  // The thread id and the queue come before the script, whose thread may post an action at once.
  ui_parcacigi = GetCurrentThreadId();
  sahte::kuyrugu_kur();
  sahte::senaryo_baslat();
  // A test can make the creation fail with a given HRESULT (hexadecimal).
  HRESULT hata = S_OK;
  // "80004005" becomes E_FAIL, for instance. Text that is no hexadecimal number parses as 0, which
  // is S_OK, so creation goes ahead.
  if (const wchar_t* h = _wgetenv(L"NOREL_SAHTE_ORTAM_HATASI"); h && *h)
    hata = static_cast<HRESULT>(std::wcstoul(h, nullptr, 16));
  auto* i = reinterpret_cast<IUnknown*>(isleyici);
  i->lpVtbl->AddRef(i);
  // The folder is copied because the caller's string need not outlive this call, and the handler
  // is held until the job has run. An injected error reaches the handler only; the call itself
  // still returns S_OK.
  sahte::kuyruga([i, hata, klasor = std::wstring(kullanici_klasoru ? kullanici_klasoru : L"")] {
    sahte::Ortam* o = FAILED(hata) ? nullptr : sahte::ortam_olustur(klasor);
    sahte::kaydet({"Giris", "ortam hazır", sahte::sayi(hata)});
    sahte::tamamla(i, hata, reinterpret_cast<ICoreWebView2Environment*>(o));
    // Drops the creation reference; a handler that wants to keep the environment has to add its
    // own.
    if (o) sahte::nesne_birak(o);
    i->lpVtbl->Release(i);
  });
  return S_OK;
}

__declspec(dllexport) HRESULT STDMETHODCALLTYPE DllCanUnloadNow() { return S_FALSE; }

__declspec(dllexport) const struct NorelSahteDenetim* STDMETHODCALLTYPE NorelSahteDenetim() { return &denetim; }

}  // extern "C"
