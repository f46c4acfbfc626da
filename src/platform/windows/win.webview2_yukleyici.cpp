#include "platform/windows/win.webview2_yukleyici.hpp"

#include <vector>


namespace norel::kabuk::wv2 {

namespace {

// The stable channel of the Evergreen runtime.
constexpr const wchar_t* kIstemciDurumu =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr const wchar_t* kKlasorDegiskeni = L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER";

// What the runtime DLL exports. `kontrol`: whether a running browser of the
// same user data may be reused; `tur`: 0 the installed runtime, 1 a folder
// of its own.
using IcOrtamKurucu = HRESULT(STDMETHODCALLTYPE*)(bool kontrol, int tur, PCWSTR kullanici_verisi,
                                                  IUnknown* secenekler,
                                                  ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* bitti);

std::wstring dll_yolu(std::wstring klasor) {
  if (!klasor.empty() && klasor.back() != L'\\' && klasor.back() != L'/') klasor.push_back(L'\\');
  return klasor + L"EBWebView\\x64\\EmbeddedBrowserWebView.dll";
}

std::wstring ortam_degiskeni(const wchar_t* ad) {
  const DWORD n = GetEnvironmentVariableW(ad, nullptr, 0);
  if (n == 0) return {};
  std::wstring deger(n, L'\0');
  const DWORD yazilan = GetEnvironmentVariableW(ad, deger.data(), n);
  deger.resize(yazilan < n ? yazilan : 0);
  return deger;
}

// The folder of the installed runtime, as its updater records it; empty when
// there is none. The value names the version's folder
// (...\EdgeWebView\Application\<version>).
std::wstring kayittan(HKEY kok) {
  HKEY anahtar = nullptr;
  if (RegOpenKeyExW(kok, kIstemciDurumu, 0, KEY_READ | KEY_WOW64_32KEY, &anahtar) != ERROR_SUCCESS) return {};
  std::wstring deger;
  DWORD tur = 0;
  DWORD bayt = 0;
  if (RegQueryValueExW(anahtar, L"EBWebView", nullptr, &tur, nullptr, &bayt) == ERROR_SUCCESS &&
      (tur == REG_SZ || tur == REG_EXPAND_SZ) && bayt >= sizeof(wchar_t)) {
    std::vector<wchar_t> tampon(bayt / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(anahtar, L"EBWebView", nullptr, &tur, reinterpret_cast<BYTE*>(tampon.data()), &bayt) ==
        ERROR_SUCCESS) {
      deger.assign(tampon.data());
    }
  }
  RegCloseKey(anahtar);
  return deger;
}

bool dosya_var(const std::wstring& yol) {
  const DWORD ozellik = GetFileAttributesW(yol.c_str());
  return ozellik != INVALID_FILE_ATTRIBUTES && !(ozellik & FILE_ATTRIBUTE_DIRECTORY);
}

ortak::Sonuc<CalismaZamani> bul(const wchar_t* verilen_klasor) {
  std::wstring klasor = verilen_klasor != nullptr ? std::wstring(verilen_klasor) : std::wstring();
  if (klasor.empty()) klasor = ortam_degiskeni(kKlasorDegiskeni);
  if (!klasor.empty()) {
    // A folder named on purpose is the one: no falling back to the installed runtime.
    CalismaZamani z{dll_yolu(klasor), false};
    if (!dosya_var(z.dll)) return ortak::hata(calisma_zamani_yok_metni());
    return z;
  }
  for (HKEY kok : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    const std::wstring kurulu = kayittan(kok);
    if (kurulu.empty()) continue;
    CalismaZamani z{dll_yolu(kurulu), true};
    if (dosya_var(z.dll)) return z;
  }
  return ortak::hata(calisma_zamani_yok_metni());
}

}  // namespace

std::string calisma_zamani_yok_metni() {
  return "Microsoft Edge WebView2 Runtime bulunamadı. Norel Vivoze'nin penceresi onunla çizilir. "
         "Microsoft'un sitesinden (https://go.microsoft.com/fwlink/p/?LinkId=2124703) "
         "\"Evergreen Bootstrapper\" ile kurup Norel Vivoze'yi yeniden başlatın.";
}

ortak::Sonuc<CalismaZamani> calisma_zamani_bul() { return bul(nullptr); }

HRESULT STDMETHODCALLTYPE yukleyici_ile_kur(PCWSTR tarayici_klasoru, PCWSTR kullanici_verisi_klasoru,
                                             ICoreWebView2EnvironmentOptions* secenekler,
                                             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* bitti) {
  if (bitti == nullptr) return E_POINTER;
  auto zaman = bul(tarayici_klasoru);
  if (!zaman) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  // Loaded once and never let go: the environment and every object it hands
  // out are code of this DLL.
  HMODULE modul = LoadLibraryExW(zaman->dll.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (modul == nullptr) return HRESULT_FROM_WIN32(GetLastError());
  auto islev =
      reinterpret_cast<IcOrtamKurucu>(reinterpret_cast<void*>(GetProcAddress(modul, "CreateWebViewEnvironmentWithOptionsInternal")));
  if (islev == nullptr) return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
  return islev(true, zaman->kurulu ? 0 : 1, kullanici_verisi_klasoru, secenekler, bitti);
}

}  // namespace norel::kabuk::wv2
