#pragma once
// The stand-in runtime's inside: COM objects built on hand-made tables of
// the SDK's C interface (CINTERFACE), so that each method is set by name and
// type-checked against WebView2.h, while every slot left unset answers
// E_NOTIMPL and is recorded with its interface and slot number.
#define CINTERFACE
#define COBJMACROS
#include <windows.h>
#include <objidl.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "WebView2.h"

namespace sahte {

// ---------------------------------------------------------------- records
// One line: the calling thread's id, then the fields, tab-separated.
void kaydet(std::initializer_list<std::string_view> alanlar);
std::string utf8(const wchar_t* metin);
std::wstring genis(std::string_view metin);
// A copy the caller frees with CoTaskMemFree, as the runtime hands strings out.
wchar_t* com_metni(std::wstring_view metin);
std::string sayi(long long deger);

// ---------------------------------------------------------------- UI thread
// Runs `is` on the thread that created the environment, through its message
// queue, as the runtime delivers completions and events.
void kuyruga(std::function<void()> is);
// Sets up the queue on the calling thread (once, at environment creation).
void kuyrugu_kur();

// ---------------------------------------------------------------- objects
struct Nesne;
struct Tur {
  const char* ad;
  std::vector<const IID*> iidler;  // every interface the object answers to
  void (*sil)(Nesne*);
};

struct Nesne {
  const void* lpVtbl;
  std::atomic<ULONG> sayac{1};
  const Tur* tur;
};

inline constexpr std::size_t kYuvaSiniri = 160;
void* const* saplar_al();  // kYuvaSiniri unimplemented slots
HRESULT nesne_sorgula(Nesne* nesne, REFIID iid, void** cikti);
ULONG nesne_tut(Nesne* nesne);
ULONG nesne_birak(Nesne* nesne);

template <class T>
T* ben(void* arayuz) {
  return static_cast<T*>(reinterpret_cast<Nesne*>(arayuz));
}

// Fills a table with the unimplemented answer and IUnknown.
template <class Vtbl>
void tablo_doldur(Vtbl& t) {
  static_assert(sizeof(Vtbl) % sizeof(void*) == 0 && sizeof(Vtbl) / sizeof(void*) <= kYuvaSiniri);
  std::memcpy(static_cast<void*>(&t), saplar_al(), sizeof(Vtbl));
  t.QueryInterface = [](auto* s, REFIID iid, void** cikti) { return nesne_sorgula(ben<Nesne>(s), iid, cikti); };
  t.AddRef = [](auto* s) { return nesne_tut(ben<Nesne>(s)); };
  t.Release = [](auto* s) { return nesne_birak(ben<Nesne>(s)); };
}

// A new object of T (a Nesne) with the table and type given.
template <class T>
T* yeni(const void* tablo, const Tur& tur) {
  T* t = new T{};
  t->lpVtbl = tablo;
  t->tur = &tur;
  return t;
}

template <class T>
Tur tur_of(const char* ad, std::vector<const IID*> iidler) {
  return Tur{ad, std::move(iidler), [](Nesne* n) { delete static_cast<T*>(n); }};
}

// Hands out a reference to a COM caller.
template <class I, class T>
I* ver(T* nesne) {
  if (nesne) nesne_tut(nesne);
  return reinterpret_cast<I*>(nesne);
}

// ---------------------------------------------------------------- events
struct OlayKaynagi {
  std::map<std::string, std::vector<std::pair<std::int64_t, IUnknown*>>> dinleyiciler;
  HRESULT ekle(const char* ad, IUnknown* isleyici, EventRegistrationToken* jeton);
  HRESULT sil(const char* ad, EventRegistrationToken jeton);
  // Calls Invoke(gonderen, argumanlar) of every handler of `ad`; true when any.
  bool tetikle(const char* ad, void* gonderen, void* argumanlar);
  bool var_mi(const char* ad) const;
  ~OlayKaynagi();
};

// add_<Ad>/remove_<Ad> of table `t` on the OlayKaynagi `olaylar` of T.
#define SAHTE_OLAY(t, T, Ad)                                                                  \
  (t).add_##Ad = [](auto* s, auto* isleyici, EventRegistrationToken* jeton) -> HRESULT {      \
    ::sahte::kaydet({ben<::sahte::Nesne>(s)->tur->ad, "add_" #Ad});                            \
    return ben<T>(s)->olaylar.ekle(#Ad, reinterpret_cast<IUnknown*>(isleyici), jeton);         \
  };                                                                                          \
  (t).remove_##Ad = [](auto* s, EventRegistrationToken jeton) -> HRESULT {                    \
    ::sahte::kaydet({ben<::sahte::Nesne>(s)->tur->ad, "remove_" #Ad});                         \
    return ben<T>(s)->olaylar.sil(#Ad, jeton);                                                 \
  }

// Calls a completion handler's Invoke(hr, value) (slot 3 of every handler).
template <class A, class B>
void tamamla(IUnknown* isleyici, A a, B b) {
  using Cagri = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, A, B);
  reinterpret_cast<Cagri>((reinterpret_cast<void* const*>(isleyici->lpVtbl))[3])(isleyici, a, b);
}

// ---------------------------------------------------------------- objects of the runtime
struct Gorunum;
struct Cerceve;

// A deferral: `bitince` runs once, on Complete (or at once when no one took it).
struct Erteleme : Nesne {
  std::function<void()> bitince;
  bool alindi = false;
  bool bitti = false;
  void bitir();
};
Erteleme* erteleme_olustur(std::function<void()> bitince);

// Settings: every BOOL property by name; the user agent.
struct Ayarlar : Nesne {
  std::map<std::string, BOOL> degerler;
  std::wstring kullanici_araci = L"Mozilla/5.0 NorelSahte";
};
Ayarlar* ayarlar_olustur();

// The web resource request, its headers and the response.
struct Basliklar : Nesne {
  std::vector<std::pair<std::wstring, std::wstring>> satirlar;
};
Basliklar* istek_basliklari_olustur();
Basliklar* yanit_basliklari_olustur();
struct Istek : Nesne {
  std::wstring uri, yontem = L"GET";
  Basliklar* basliklar = nullptr;
  ~Istek();
};
Istek* istek_olustur(std::wstring uri);
struct Yanit : Nesne {
  IStream* icerik = nullptr;
  int durum = 200;
  std::wstring neden;
  Basliklar* basliklar = nullptr;
  ~Yanit();
};
Yanit* yanit_olustur(IStream* icerik, int durum, std::wstring neden, std::wstring_view basliklar);

// Event arguments.
struct KaynakIstegi : Nesne {  // WebResourceRequested
  Istek* istek = nullptr;
  Yanit* yanit = nullptr;
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT baglam = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT;
  Erteleme* erteleme = nullptr;
  ~KaynakIstegi();
};
KaynakIstegi* kaynak_istegi_olustur(std::wstring uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT baglam);

struct GezinmeBasliyor : Nesne {  // NavigationStarting
  std::wstring uri;
  BOOL kullanici = FALSE, iptal = FALSE;
  UINT64 no = 0;
};
GezinmeBasliyor* gezinme_basliyor_olustur(std::wstring uri, BOOL kullanici, UINT64 no);

struct GezinmeBitti : Nesne {  // NavigationCompleted, ContentLoading, DOMContentLoaded
  BOOL basarili = TRUE;
  int http_durumu = 200;
  UINT64 no = 0;
};
GezinmeBitti* gezinme_bitti_olustur(BOOL basarili, int http_durumu, UINT64 no);
GezinmeBitti* icerik_yukleniyor_olustur(UINT64 no);
GezinmeBitti* dom_yuklendi_olustur(UINT64 no);

struct YeniPencere : Nesne {
  std::wstring uri;
  BOOL islendi = FALSE;
  IUnknown* yeni = nullptr;
  Erteleme* erteleme = nullptr;
};
YeniPencere* yeni_pencere_olustur(std::wstring uri);

struct IzinIstegi : Nesne {
  std::wstring uri;
  COREWEBVIEW2_PERMISSION_KIND tur_ = COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION;
  COREWEBVIEW2_PERMISSION_STATE durum = COREWEBVIEW2_PERMISSION_STATE_DEFAULT;
  BOOL islendi = FALSE;
  Erteleme* erteleme = nullptr;
};
IzinIstegi* izin_istegi_olustur(std::wstring uri, COREWEBVIEW2_PERMISSION_KIND tur);

struct IndirmeBasliyor : Nesne {
  std::wstring uri, yol;
  BOOL iptal = FALSE, islendi = FALSE;
  Erteleme* erteleme = nullptr;
};
IndirmeBasliyor* indirme_basliyor_olustur(std::wstring uri);

struct WebMesaji : Nesne {
  std::wstring kaynak, metin;
  bool dize = true;  // posted as a string (postMessage(text)), else as the JSON value `metin`
};
WebMesaji* web_mesaji_olustur(std::wstring kaynak, std::wstring metin, bool dize);

struct SurecHatasi : Nesne {
  COREWEBVIEW2_PROCESS_FAILED_KIND tur_ = COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED;
};
SurecHatasi* surec_hatasi_olustur(COREWEBVIEW2_PROCESS_FAILED_KIND tur);

struct CerceveOlustu : Nesne {
  Cerceve* cerceve = nullptr;
};
CerceveOlustu* cerceve_olustu_olustur(Cerceve* cerceve);

// ---------------------------------------------------------------- the view
struct Cerceve : Nesne {
  OlayKaynagi olaylar;
  std::wstring ad = L"alt";
  UINT32 no = 0;
};
Cerceve* cerceve_olustur(UINT32 no);

struct Gorunum : Nesne {
  OlayKaynagi olaylar;
  Ayarlar* ayarlar = nullptr;
  Nesne* denetleyici = nullptr;  // not held: the controller holds the view
  Nesne* ortam = nullptr;
  std::wstring kaynak = L"about:blank";
  std::vector<std::pair<std::wstring, COREWEBVIEW2_WEB_RESOURCE_CONTEXT>> suzgecler;
  std::vector<std::pair<std::wstring, std::wstring>> betikler;  // id, script
  bool betik_bildirildi = false;  // the injection's completion has reached the shell
  Cerceve* cerceve = nullptr;     // the one child frame, once a page made one
  UINT64 gezinme_no = 0;
  bool kapali = false;
  ~Gorunum();
};

struct Denetleyici : Nesne {
  OlayKaynagi olaylar;
  Gorunum* gorunum = nullptr;
  HWND ebeveyn = nullptr;
  RECT sinirlar{};
  BOOL gorunur = TRUE, disaridan_birakma = TRUE;
  COREWEBVIEW2_COLOR arka_plan{255, 255, 255, 255};
  double yakinlik = 1.0;
  ~Denetleyici();
};

struct Ortam : Nesne {
  OlayKaynagi olaylar;
  std::wstring kullanici_klasoru;
};
Ortam* ortam_olustur(std::wstring kullanici_klasoru);

// The view the page actions act on (the last one made); UI thread only.
Gorunum*& etkin_gorunum();
// The parent window of the last controller made.
HWND& son_ebeveyn();
// The page's navigation to `uri` in the main frame: NavigationStarting, the
// document through WebResourceRequested, the injected scripts, and
// NavigationCompleted. `bitince` gets "iptal" or the document's status.
void gezin(Gorunum* g, std::wstring uri, bool kullanici, std::function<void(std::string)> bitince);
// A resource request of the page; `bitince` gets the status line, the
// headers and the body (see sahte_denetim.h), or "-1 ..." when the shell did
// not answer it.
void kaynak_iste(Gorunum* g, std::wstring uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT baglam,
                 std::function<void(std::string)> bitince);
// The bridge key out of the injected bridge script, empty when none.
std::string kopru_anahtari(const Gorunum* g);

// ---------------------------------------------------------------- the page's part
// Runs one action line on the UI thread; `bitince` gets (ok, result).
void eylem_calistir(std::string satir, std::function<void(bool, std::string)> bitince);
// The same from another thread, waiting: the result, "HATA <why>" on failure.
std::string eylem_bekle(const std::string& satir);
// Waits for a record line containing `parca` from line `baslangic` on.
long long satir_bekle(std::string_view parca, std::size_t baslangic, unsigned en_cok_ms);
std::size_t satir_sayisi();
std::string satirlar(std::size_t baslangic);
// Starts the script of NOREL_SAHTE_SENARYO on a thread of its own, if set.
void senaryo_baslat();

}  // namespace sahte
