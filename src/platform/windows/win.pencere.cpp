// The window backend on Windows: a Win32 window hosting a WebView2 view,
// carrying what the neutral shell (src/kabuk) decides, as the GTK backend
// does on Linux. Only the transport is here: the window and its view, the
// page files answered from the executable's resources, the bridge's messages
// and delivery on the main thread.
//
// One STA thread (the one that creates the application) makes every call
// into the view and receives every callback; other threads reach it only by
// posting to a message-only window. The runtime is reached through the seam
// of win.webview2.hpp. Every handler is registered once, when the view is
// created, and every HRESULT becomes a Sonuc (required calls) or a diagnostic
// line (optional ones) where it is received.
#include <windows.h>

#include <bcrypt.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <stdlib.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "kabuk/adres.hpp"
#include "kabuk/kopru.hpp"
#include "kabuk/olay.hpp"
#include "kabuk/pencere.hpp"
#include "ortak/json.hpp"
#include "platform/klasor.hpp"
#include "platform/windows/win.com.hpp"
#include "platform/windows/win.koken.hpp"
#include "platform/windows/win.webview2.hpp"
#include "platform/windows/win.webview2_yukleyici.hpp"
#include "platform/windows/win.yardimci.hpp"

namespace norel::kabuk {

namespace {

using platform::win::genis;
using platform::win::utf8;
using wv2::Com;
using wv2::gerekli;
using wv2::isleyici;
using wv2::istege_bagli;

constexpr UINT kTeslimIletisi = WM_APP + 1;
constexpr UINT_PTR kKurulumSuresi = 1;
// How long the runtime may take to create its view before the start is given
// up with an error (a first start on a slow disk takes a few seconds).
constexpr UINT kKurulumSiniri = 90'000;
// A second failure of the runtime's processes within this time is not
// retried: the window says so instead of showing a blank view.
constexpr ULONGLONG kCokusAraligi = 60'000;
// The page's own background (page/stil.css, --obsidian), shown before the
// first paint and in the window's own background: no white flash.
constexpr BYTE kFonR = 0x0b, kFonG = 0x09, kFonB = 0x06;

constexpr const wchar_t* kPencereSinifi = L"NorelVivozePencere";
constexpr const wchar_t* kIletiSinifi = L"NorelVivozeIleti";

// A string the runtime allocated, freed with CoTaskMemFree.
std::string al_metin(LPWSTR ham) {
  std::string s = ham ? utf8(ham) : std::string();
  if (ham) CoTaskMemFree(ham);
  return s;
}

}  // namespace

// The queue and the way to its application, shared with every emitter,
// responder and handler handed out: they may outlive the application (a
// command still answering after the window closed), and then only reach a
// queue nobody delivers.
struct Teslimat {
  OlayKuyrugu olaylar;
  std::mutex kilit;
  HWND ileti_penceresi = nullptr;  // under `kilit`: posted to from any thread
  std::atomic<bool> istendi{false};
  Uygulama* uygulama = nullptr;  // main thread only; null once the application is gone
  bool olay_yolda = false;       // main thread only: an event's script has not finished yet
};

class Uygulama {
 public:
  PencereAyari ayar;
  std::span<const sayfa::Dosya> dosyalar;
  Simge simge;

  HWND pencere = nullptr;
  HWND ileti = nullptr;
  bool com_baslatildi = false;
  DWORD is_parcacigi = 0;

  Com<ICoreWebView2Environment> ortam;
  Com<ICoreWebView2Controller> denetleyici;
  Com<ICoreWebView2> gorunum;

  std::string kopru_anahtari;
  bool url_acici = false;
  Dagitim dagitim;

  std::shared_ptr<Teslimat> teslimat = std::make_shared<Teslimat>();
  bool sayfa_hazir = false;  // main thread only

  // Creation of the view: each attempt has its number, so that a late
  // completion of one given up does not touch the next.
  unsigned nesil = 0;
  std::optional<ortak::Sonuc<void>> kurulum;
  bool calisiyor = false;  // the window is shown and the page asked for
  ULONGLONG son_cokus = 0;
  std::wstring ariza;  // when set, the window shows this text instead of the view

  std::wstring kullanici_klasoru;
  HBRUSH fon = nullptr;

  ~Uygulama();

  void kurulum_bitti(unsigned n, ortak::Sonuc<void> s);
  void gorunumu_birak();
  void sayfayi_ac();
};

namespace {

// ------------------------------------------------------------ delivery

void teslimat_iste(const std::shared_ptr<Teslimat>& t) {
  if (t->istendi.exchange(true)) return;
  std::lock_guard kilit(t->kilit);
  if (t->ileti_penceresi) PostMessageW(t->ileti_penceresi, kTeslimIletisi, 0, 0);
}

// The application of a handler, when it is still there and the view the
// handler was made for is still the current one.
Uygulama* guncel(const std::shared_ptr<Teslimat>& t, unsigned nesil) {
  Uygulama* u = t->uygulama;
  return u && u->nesil == nesil ? u : nullptr;
}

void betik_calistir(Uygulama& u, const std::string& betik, Com<ICoreWebView2ExecuteScriptCompletedHandler> bitti) {
  if (!u.gorunum) return;
  if (!bitti) {
    bitti = isleyici<ICoreWebView2ExecuteScriptCompletedHandler>(
        IID_ICoreWebView2ExecuteScriptCompletedHandler, [](HRESULT hr, LPCWSTR) {
          istege_bagli(hr, "betik çalıştırılamadı");
          return S_OK;
        });
  }
  const std::wstring g = genis(betik);
  istege_bagli(u.gorunum->ExecuteScript(g.c_str(), bitti.get()), "ExecuteScript");
}

void olaylari_teslim_et(Uygulama& u);

// Hands the queue to the page in order. The view runs the scripts it is
// given one after another in the order they were given, so a script run for
// an event is done before an answer queued after it resolves the page's
// promise. One event is on its way at a time: the next waits until the page
// has run the last one, and meanwhile progress figures merge in the queue.
// Until the page has loaded, and while an event is on its way, events wait,
// and so does everything queued behind the first waiting one: an answer
// never passes an event emitted before it.
void olaylari_teslim_et(Uygulama& u) {
  auto& teslimat = u.teslimat;
  const bool hazir = u.sayfa_hazir && u.gorunum;
  auto hepsi = teslimat->olaylar.al();
  for (auto it = hepsi.begin(); it != hepsi.end(); ++it) {
    if (it->cevap) {
      it->cevap();
    } else if (!hazir || teslimat->olay_yolda) {
      teslimat->olaylar.geri_koy({std::make_move_iterator(it), std::make_move_iterator(hepsi.end())});
      return;
    } else {
      teslimat->olay_yolda = true;
      const unsigned nesil = u.nesil;
      betik_calistir(u, olay_betigi(*it),
                     isleyici<ICoreWebView2ExecuteScriptCompletedHandler>(
                         IID_ICoreWebView2ExecuteScriptCompletedHandler, [t = teslimat, nesil](HRESULT hr, LPCWSTR) {
                           istege_bagli(hr, "olay sayfaya iletilemedi");
                           t->olay_yolda = false;
                           if (Uygulama* u = guncel(t, nesil)) olaylari_teslim_et(*u);
                           return S_OK;
                         }));
    }
  }
}

// ------------------------------------------------------------ bridge

// The native end of the transport kopru.js is given: it captures what it
// needs from the view when it is injected, before any script of the page
// runs, and hands each message over as a JSON text of its own making —
// [number, key, kind, name, arguments] — built so that nothing the page could
// replace later (array iterators, index setters, toJSON, JSON.stringify,
// postMessage) sees the key. Answers come back through
// __norelKopruYanit(number, ok, text), which only settles promises of this
// script.
std::string tasiyici_betigi() {
  return R"((() => {
  const w = window.chrome.webview;
  const gonder = w.postMessage.bind(w);
  const yaz = JSON.stringify;
  const kok_yok = Object.setPrototypeOf;
  const bekleyen = Object.create(null);
  let sayac = 0;
  Object.defineProperty(window, '__norelKopruYanit', {
    value: (no, tamam, metin) => {
      const b = bekleyen[no];
      if (!b) return;
      delete bekleyen[no];
      if (tamam) b[0](metin); else b[1](metin);
    },
  });
  return (ileti) => new Promise((ok, red) => {
    const no = ++sayac;
    bekleyen[no] = [ok, red];
    const dizi = ileti.length > 3 ? [no, ileti[0], ileti[1], ileti[2], ileti[3]] : [no, ileti[0], ileti[1], ileti[2]];
    kok_yok(dizi, null);
    gonder(yaz(dizi));
  });
})())";
}

// The injected script runs in every new document of the view, frames
// included: the bridge is set up only in the top frame of our own origin.
std::string enjekte_betik(const std::string& anahtar) {
  std::string b = "if (window === window.top && window.location.origin === ";
  ortak::json::dize_yaz(b, wv2::kSayfaKaynagi);
  b += ") {\n";
  b += kopru_betigi(anahtar, tasiyici_betigi());
  b += "\n}\n";
  return b;
}

struct KopruIletisi {
  std::int64_t no = 0;
  std::string anahtar;
  std::string tur;
  std::string ad;
  std::string argumanlar;
};

}  // namespace
}  // namespace norel::kabuk

template <>
struct norel::ortak::json::Tanim<norel::kabuk::KopruIletisi> {
  using K = norel::kabuk::KopruIletisi;
  static constexpr auto alanlar = std::tuple{zorunlu("no", &K::no), zorunlu("anahtar", &K::anahtar),
                                             zorunlu("tur", &K::tur), zorunlu("ad", &K::ad),
                                             alan("argumanlar", &K::argumanlar)};
};

namespace norel::kabuk {

namespace {

std::string yanit_betigi(std::int64_t no, const ortak::Sonuc<std::string>& s) {
  std::string b = "window.__norelKopruYanit && window.__norelKopruYanit(" + std::to_string(no) + ", ";
  b += s ? "true, " : "false, ";
  ortak::json::dize_yaz(b, s ? *s : s.error());
  b += ");";
  return b;
}

// The one answer of a message, from any thread: it joins the event queue
// behind every event emitted before it, the only way answers reach the page.
// A responder dropped unanswered answers with an error the same way.
class SiradakiCevap {
 public:
  SiradakiCevap(std::shared_ptr<Teslimat> teslimat, std::int64_t no) : teslimat_(std::move(teslimat)), no_(no) {}
  ~SiradakiCevap() { gonder(ortak::hata(std::string(kYanitYok))); }
  SiradakiCevap(const SiradakiCevap&) = delete;
  SiradakiCevap& operator=(const SiradakiCevap&) = delete;

  void gonder(ortak::Sonuc<std::string> s) {
    if (verildi_.exchange(true)) return;
    teslimat_->olaylar.cevap_ekle([t = teslimat_, betik = yanit_betigi(no_, s)] {
      if (Uygulama* u = t->uygulama) betik_calistir(*u, betik, {});
    });
    teslimat_iste(teslimat_);
  }

 private:
  std::shared_ptr<Teslimat> teslimat_;
  std::int64_t no_;
  std::atomic<bool> verildi_{false};
};

// Opens an address the page may open in the player's default program.
ortak::Sonuc<void> adresi_ac(const std::string& adres) {
  if (!adres_acilabilir(adres)) return ortak::hata(adres_reddi(adres));
  const std::wstring g = genis(adres);
  const auto sonuc =
      reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", g.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (sonuc <= 32) {
    std::fprintf(stderr, "Adres açılamadı (%s): %lld\n", adres.c_str(), static_cast<long long>(sonuc));
    return ortak::hata("Adres açılamadı: " + adres);
  }
  return {};
}

void disariya_ac(Uygulama& u, const std::string& adres) {
  if (!u.url_acici) return;
  if (!adres_acilabilir(adres)) {
    std::fprintf(stderr, "%s\n", adres_reddi(adres).c_str());
    return;
  }
  (void)adresi_ac(adres);
}

void iletiyi_isle(Uygulama& u, ICoreWebView2WebMessageReceivedEventArgs* args) {
  LPWSTR ham_kaynak = nullptr;
  const std::string kaynak = SUCCEEDED(args->get_Source(&ham_kaynak)) ? al_metin(ham_kaynak) : std::string();
  LPWSTR ham = nullptr;
  if (FAILED(args->TryGetWebMessageAsString(&ham))) {
    std::fprintf(stderr, "Köprü iletisi okunamadı (%s)\n", kaynak.c_str());
    return;
  }
  auto ileti = ortak::json::oku<KopruIletisi>(al_metin(ham));
  if (!ileti) {
    // Not a message of the bridge's own transport: there is no call to answer.
    std::fprintf(stderr, "Köprü iletisi okunamadı (%s): %s\n", kaynak.c_str(), ileti.error().c_str());
    return;
  }
  Yanitlayici cevap = [sira = std::make_shared<SiradakiCevap>(u.teslimat, ileti->no)](ortak::Sonuc<std::string> s) {
    sira->gonder(std::move(s));
  };
  // Only the top frame of the launcher's page holds the bridge key, and the
  // view must be showing that page when the message arrives.
  LPWSTR ham_gorunen = nullptr;
  const std::string gorunen =
      u.gorunum && SUCCEEDED(u.gorunum->get_Source(&ham_gorunen)) ? al_metin(ham_gorunen) : std::string();
  if (!wv2::sayfa_kokeninde(kaynak) || !wv2::sayfa_kokeninde(gorunen) || ileti->anahtar != u.kopru_anahtari) {
    std::fprintf(stderr, "Köprü iletisi reddedildi (%s)\n", kaynak.c_str());
    cevap(ortak::hata(std::string(kKopruReddi)));
    return;
  }
  if (ileti->tur == "ac") {
    if (!u.url_acici) {
      cevap(ortak::hata(adres_reddi(ileti->ad)));
      return;
    }
    auto s = adresi_ac(ileti->ad);
    cevap(s ? ortak::Sonuc<std::string>(std::string("null")) : ortak::hata(s.error()));
    return;
  }
  if (ileti->tur != "cagir") {
    cevap(ortak::hata("Köprü iletisi okunamadı."));
    return;
  }
  // With no dispatch function the responder is dropped, which answers the
  // page with an error.
  if (!u.dagitim) return;
  // The page gets one answer only: when dispatch throws (a command thread
  // that cannot start) after answering, this one is not sent.
  Yanitlayici kopya = cevap;
  try {
    u.dagitim(ileti->ad, std::move(ileti->argumanlar), std::move(kopya));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Komut başlatılamadı (%s): %s\n", ileti->ad.c_str(), e.what());
    cevap(ortak::hata("Komut başlatılamadı."));
  }
}

// ------------------------------------------------------------ page files

Com<ICoreWebView2WebResourceResponse> yanit_olustur(Uygulama& u, const std::string& uri, const std::string& yontem) {
  Com<ICoreWebView2WebResourceResponse> yanit;
  const sayfa::Dosya* dosya = nullptr;
  if (yontem == "GET") {
    if (auto yol = wv2::sayfa_yolu(uri, u.ayar.sayfa)) dosya = sayfa::bul(u.dosyalar, *yol);
  }
  std::optional<std::string> icerik;
  if (dosya) {
    auto acik = sayfa::ac(*dosya);
    if (acik)
      icerik = std::move(*acik);
    else
      std::fprintf(stderr, "%s\n", acik.error().c_str());
  }
  if (!icerik) {
    istege_bagli(u.ortam->CreateWebResourceResponse(nullptr, 404, L"Not Found", L"", yanit.yaz()),
                 "CreateWebResourceResponse");
    return yanit;
  }
  std::wstring basliklar = L"Content-Type: " + genis(dosya->tur);
  if (const auto& politika = u.ayar.icerik_guvenlik_politikasi) {
    basliklar += L"\r\nContent-Security-Policy: " + genis(*politika);
  }
  Com<IStream> akis(SHCreateMemStream(reinterpret_cast<const BYTE*>(icerik->data()), static_cast<UINT>(icerik->size())));
  if (!akis) return yanit;
  istege_bagli(u.ortam->CreateWebResourceResponse(akis.get(), 200, L"OK", basliklar.c_str(), yanit.yaz()),
               "CreateWebResourceResponse");
  return yanit;
}

void sayfa_istegi(Uygulama& u, ICoreWebView2WebResourceRequestedEventArgs* args) {
  Com<ICoreWebView2WebResourceRequest> istek;
  if (FAILED(args->get_Request(istek.yaz())) || !istek) return;
  LPWSTR ham_uri = nullptr;
  LPWSTR ham_yontem = nullptr;
  const std::string uri = SUCCEEDED(istek->get_Uri(&ham_uri)) ? al_metin(ham_uri) : std::string();
  const std::string yontem = SUCCEEDED(istek->get_Method(&ham_yontem)) ? al_metin(ham_yontem) : std::string("GET");
  auto yanit = yanit_olustur(u, uri, yontem);
  if (yanit) istege_bagli(args->put_Response(yanit.get()), "put_Response");
}

// ------------------------------------------------------------ navigation

// Every frame stays within the launcher's origin. Web links the player
// clicks in the main frame open outside; anything else (a script, a form, a foreign frame) is
// refused.
template <class Args>
void gezinmeyi_yargila(Uygulama& u, Args* args, bool ana_cerceve) {
  LPWSTR ham = nullptr;
  const std::string adres = SUCCEEDED(args->get_Uri(&ham)) ? al_metin(ham) : std::string();
  BOOL kullanici = FALSE;
  if (FAILED(args->get_IsUserInitiated(&kullanici))) kullanici = FALSE;
  // A frame's click is not the player's wish to leave: only the main
  // frame's links open outside.
  switch (wv2::gezinme_karari(adres, ana_cerceve && kullanici != FALSE)) {
    case wv2::Gezinme::izin:
      if (ana_cerceve) {
        // A new document: a script still on its way belonged to the old one.
        u.sayfa_hazir = false;
        u.teslimat->olay_yolda = false;
      }
      return;
    case wv2::Gezinme::disarida_ac:
      disariya_ac(u, adres);
      break;
    case wv2::Gezinme::reddet:
      std::fprintf(stderr, "Sayfa dışına gidiş engellendi: %s\n", adres.c_str());
      break;
  }
  istege_bagli(args->put_Cancel(TRUE), "put_Cancel");
}

// ------------------------------------------------------------ settings

// What the page does not use stays off: no dev tools, context menu, zoom,
// status bar, browser keys (reload, find, print), autofill or password
// saving, no objects of the host, no script dialogs.
ortak::Sonuc<void> ayarlari_uygula(Uygulama& u) {
  Com<ICoreWebView2Settings> a;
  if (auto s = gerekli(u.gorunum->get_Settings(a.yaz()), "get_Settings"); !s) return s;
  if (!a) return ortak::hata("WebView2: ayarlar alınamadı");
  const std::pair<HRESULT, const char*> zorunlu[] = {
      {a->put_IsScriptEnabled(TRUE), "put_IsScriptEnabled"},
      {a->put_IsWebMessageEnabled(TRUE), "put_IsWebMessageEnabled"},
      {a->put_AreDefaultScriptDialogsEnabled(FALSE), "put_AreDefaultScriptDialogsEnabled"},
      {a->put_AreDevToolsEnabled(FALSE), "put_AreDevToolsEnabled"},
      {a->put_AreDefaultContextMenusEnabled(FALSE), "put_AreDefaultContextMenusEnabled"},
      {a->put_IsZoomControlEnabled(u.ayar.yakinlastirma_tuslari ? TRUE : FALSE), "put_IsZoomControlEnabled"},
      {a->put_IsStatusBarEnabled(FALSE), "put_IsStatusBarEnabled"},
      {a->put_AreHostObjectsAllowed(FALSE), "put_AreHostObjectsAllowed"},
  };
  for (const auto& [hr, ne] : zorunlu) {
    if (auto s = gerekli(hr, ne); !s) return s;
  }
  if (auto a3 = a.sor<ICoreWebView2Settings3>(IID_ICoreWebView2Settings3))
    istege_bagli(a3->put_AreBrowserAcceleratorKeysEnabled(FALSE), "put_AreBrowserAcceleratorKeysEnabled");
  else
    istege_bagli(E_NOINTERFACE, "ICoreWebView2Settings3");
  if (auto a4 = a.sor<ICoreWebView2Settings4>(IID_ICoreWebView2Settings4)) {
    istege_bagli(a4->put_IsPasswordAutosaveEnabled(FALSE), "put_IsPasswordAutosaveEnabled");
    istege_bagli(a4->put_IsGeneralAutofillEnabled(FALSE), "put_IsGeneralAutofillEnabled");
  } else {
    istege_bagli(E_NOINTERFACE, "ICoreWebView2Settings4");
  }
  if (auto a5 = a.sor<ICoreWebView2Settings5>(IID_ICoreWebView2Settings5))
    istege_bagli(a5->put_IsPinchZoomEnabled(FALSE), "put_IsPinchZoomEnabled");
  if (auto a6 = a.sor<ICoreWebView2Settings6>(IID_ICoreWebView2Settings6))
    istege_bagli(a6->put_IsSwipeNavigationEnabled(FALSE), "put_IsSwipeNavigationEnabled");
  return {};
}

void denetleyiciyi_ayarla(Uygulama& u) {
  if (auto d2 = u.denetleyici.sor<ICoreWebView2Controller2>(IID_ICoreWebView2Controller2)) {
    istege_bagli(d2->put_DefaultBackgroundColor(COREWEBVIEW2_COLOR{255, kFonR, kFonG, kFonB}),
                 "put_DefaultBackgroundColor");
  } else {
    istege_bagli(E_NOINTERFACE, "ICoreWebView2Controller2");
  }
  // Nothing dragged in from other programs lands on the page: a dropped link
  // would otherwise replace it.
  if (auto d4 = u.denetleyici.sor<ICoreWebView2Controller4>(IID_ICoreWebView2Controller4)) {
    istege_bagli(d4->put_AllowExternalDrop(FALSE), "put_AllowExternalDrop");
  } else {
    istege_bagli(E_NOINTERFACE, "ICoreWebView2Controller4");
  }
}

// ------------------------------------------------------------ failures

void cokus(Uygulama& u, COREWEBVIEW2_PROCESS_FAILED_KIND tur);

// ------------------------------------------------------------ handlers

// Registers every handler of the view, once, right after it was created.
ortak::Sonuc<void> isleyicileri_kaydet(Uygulama& u) {
  auto t = u.teslimat;
  const unsigned nesil = u.nesil;
  EventRegistrationToken j{};
  ICoreWebView2* g = u.gorunum.get();

  if (auto s = gerekli(g->AddWebResourceRequestedFilter(wv2::kSayfaFiltresi, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL),
                       "AddWebResourceRequestedFilter");
      !s)
    return s;
  auto kaynak = isleyici<ICoreWebView2WebResourceRequestedEventHandler>(
      IID_ICoreWebView2WebResourceRequestedEventHandler,
      [t, nesil](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
        if (Uygulama* u = guncel(t, nesil)) sayfa_istegi(*u, args);
        return S_OK;
      });
  if (auto s = gerekli(g->add_WebResourceRequested(kaynak.get(), &j), "add_WebResourceRequested"); !s) return s;

  auto gezinme = isleyici<ICoreWebView2NavigationStartingEventHandler>(
      IID_ICoreWebView2NavigationStartingEventHandler,
      [t, nesil](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
        if (Uygulama* u = guncel(t, nesil)) gezinmeyi_yargila(*u, args, true);
        return S_OK;
      });
  if (auto s = gerekli(g->add_NavigationStarting(gezinme.get(), &j), "add_NavigationStarting"); !s) return s;
  // Frames have their own starts; the page's policy allows none, this
  // holds also if it ever does.
  auto cerceve = isleyici<ICoreWebView2NavigationStartingEventHandler>(
      IID_ICoreWebView2NavigationStartingEventHandler,
      [t, nesil](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
        if (Uygulama* u = guncel(t, nesil)) gezinmeyi_yargila(*u, args, false);
        return S_OK;
      });
  if (auto s = gerekli(g->add_FrameNavigationStarting(cerceve.get(), &j), "add_FrameNavigationStarting"); !s) return s;

  // New windows: none. A link the player clicked opens outside.
  auto yeni = isleyici<ICoreWebView2NewWindowRequestedEventHandler>(
      IID_ICoreWebView2NewWindowRequestedEventHandler,
      [t, nesil](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
        istege_bagli(args->put_Handled(TRUE), "put_Handled");
        Uygulama* u = guncel(t, nesil);
        if (!u) return S_OK;
        LPWSTR ham = nullptr;
        const std::string adres = SUCCEEDED(args->get_Uri(&ham)) ? al_metin(ham) : std::string();
        BOOL kullanici = FALSE;
        if (SUCCEEDED(args->get_IsUserInitiated(&kullanici)) && kullanici)
          disariya_ac(*u, adres);
        else
          std::fprintf(stderr, "Yeni pencere engellendi: %s\n", adres.c_str());
        return S_OK;
      });
  if (auto s = gerekli(g->add_NewWindowRequested(yeni.get(), &j), "add_NewWindowRequested"); !s) return s;

  // Only the view's own messages, from its top frame: frames' messages are
  // not listened to at all.
  auto ileti = isleyici<ICoreWebView2WebMessageReceivedEventHandler>(
      IID_ICoreWebView2WebMessageReceivedEventHandler,
      [t, nesil](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
        if (Uygulama* u = guncel(t, nesil)) iletiyi_isle(*u, args);
        return S_OK;
      });
  if (auto s = gerekli(g->add_WebMessageReceived(ileti.get(), &j), "add_WebMessageReceived"); !s) return s;

  auto tamam = isleyici<ICoreWebView2NavigationCompletedEventHandler>(
      IID_ICoreWebView2NavigationCompletedEventHandler,
      [t, nesil](ICoreWebView2* gorunum, ICoreWebView2NavigationCompletedEventArgs* args) {
        Uygulama* u = guncel(t, nesil);
        if (!u) return S_OK;
        BOOL basarili = FALSE;
        if (FAILED(args->get_IsSuccess(&basarili))) basarili = FALSE;
        LPWSTR ham = nullptr;
        const std::string adres = gorunum && SUCCEEDED(gorunum->get_Source(&ham)) ? al_metin(ham) : std::string();
        if (!basarili) {
          COREWEBVIEW2_WEB_ERROR_STATUS durum = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
          (void)args->get_WebErrorStatus(&durum);
          std::fprintf(stderr, "Sayfa yüklenemedi (%s): durum %d\n", adres.c_str(), static_cast<int>(durum));
        }
        // Events carry the player's data: they go to the launcher's page only.
        u->sayfa_hazir = basarili && wv2::sayfa_kokeninde(adres);
        olaylari_teslim_et(*u);
        return S_OK;
      });
  if (auto s = gerekli(g->add_NavigationCompleted(tamam.get(), &j), "add_NavigationCompleted"); !s) return s;

  auto ariza = isleyici<ICoreWebView2ProcessFailedEventHandler>(
      IID_ICoreWebView2ProcessFailedEventHandler, [t, nesil](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
        Uygulama* u = guncel(t, nesil);
        if (!u) return S_OK;
        COREWEBVIEW2_PROCESS_FAILED_KIND tur = COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED;
        if (FAILED(args->get_ProcessFailedKind(&tur))) return S_OK;
        cokus(*u, tur);
        return S_OK;
      });
  if (auto s = gerekli(g->add_ProcessFailed(ariza.get(), &j), "add_ProcessFailed"); !s) return s;

  // Optional: downloads cancelled, permissions denied, zoom held at 100 %.
  if (auto g4 = u.gorunum.sor<ICoreWebView2_4>(IID_ICoreWebView2_4)) {
    auto indirme = isleyici<ICoreWebView2DownloadStartingEventHandler>(
        IID_ICoreWebView2DownloadStartingEventHandler, [](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) {
          istege_bagli(args->put_Cancel(TRUE), "indirme: put_Cancel");
          istege_bagli(args->put_Handled(TRUE), "indirme: put_Handled");
          return S_OK;
        });
    istege_bagli(g4->add_DownloadStarting(indirme.get(), &j), "add_DownloadStarting");
  } else {
    istege_bagli(E_NOINTERFACE, "ICoreWebView2_4");
  }
  auto izin = isleyici<ICoreWebView2PermissionRequestedEventHandler>(
      IID_ICoreWebView2PermissionRequestedEventHandler,
      [](ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* args) {
        istege_bagli(args->put_State(COREWEBVIEW2_PERMISSION_STATE_DENY), "izin: put_State");
        return S_OK;
      });
  istege_bagli(g->add_PermissionRequested(izin.get(), &j), "add_PermissionRequested");
  if (!u.ayar.yakinlastirma_tuslari) {
    auto yakin = isleyici<ICoreWebView2ZoomFactorChangedEventHandler>(
        IID_ICoreWebView2ZoomFactorChangedEventHandler, [](ICoreWebView2Controller* d, IUnknown*) {
          double oran = 1.0;
          if (d && SUCCEEDED(d->get_ZoomFactor(&oran)) && oran != 1.0)
            istege_bagli(d->put_ZoomFactor(1.0), "put_ZoomFactor");
          return S_OK;
        });
    istege_bagli(u.denetleyici->add_ZoomFactorChanged(yakin.get(), &j), "add_ZoomFactorChanged");
  }
  return {};
}

// ------------------------------------------------------------ creation

std::string ortam_hatasi(HRESULT hr) {
  if (hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) return wv2::calisma_zamani_yok_metni();
  return "Microsoft Edge WebView2 Runtime başlatılamadı (" + wv2::hr_metni("ortam", hr) +
         "). Runtime'ı Microsoft'un sitesinden (https://go.microsoft.com/fwlink/p/?LinkId=2124703) "
         "yeniden kurup Norel Vivoze'yi yeniden başlatın.";
}

void betik_eklendi(Uygulama& u, unsigned nesil, HRESULT hr) {
  if (FAILED(hr)) {
    u.kurulum_bitti(nesil, ortak::hata("WebView2: " + wv2::hr_metni("köprü betiği eklenemedi", hr)));
    return;
  }
  u.kurulum_bitti(nesil, {});
}

ortak::Sonuc<void> denetleyici_hazir(Uygulama& u, ICoreWebView2Controller* d) {
  if (!d) return ortak::hata("WebView2: denetleyici yok");
  d->AddRef();
  u.denetleyici = Com<ICoreWebView2Controller>(d);
  if (auto s = gerekli(d->get_CoreWebView2(u.gorunum.yaz()), "get_CoreWebView2"); !s) return s;
  if (!u.gorunum) return ortak::hata("WebView2: görünüm yok");
  denetleyiciyi_ayarla(u);
  if (auto s = ayarlari_uygula(u); !s) return s;
  if (auto s = isleyicileri_kaydet(u); !s) return s;
  // The page is asked for only after the bridge is in place (kurulum_bitti).
  auto t = u.teslimat;
  const unsigned nesil = u.nesil;
  const std::wstring betik = genis(enjekte_betik(u.kopru_anahtari));
  return gerekli(u.gorunum->AddScriptToExecuteOnDocumentCreated(
                     betik.c_str(), isleyici<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
                                        IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                                        [t, nesil](HRESULT hr, LPCWSTR) {
                                          if (Uygulama* u = guncel(t, nesil)) betik_eklendi(*u, nesil, hr);
                                          return S_OK;
                                        })
                                        .get()),
                 "AddScriptToExecuteOnDocumentCreated");
}

// Starts creating the environment and the view; the outcome reaches
// kurulum_bitti, on this thread, possibly before this returns.
void gorunumu_kur(Uygulama& u) {
  const unsigned nesil = ++u.nesil;
  u.kurulum.reset();
  auto t = u.teslimat;
  SetTimer(u.ileti, kKurulumSuresi, kKurulumSiniri, nullptr);
  auto ortam_bitti = isleyici<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
      IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
      [t, nesil](HRESULT hr, ICoreWebView2Environment* ortam) {
        Uygulama* u = guncel(t, nesil);
        if (!u) return S_OK;
        if (FAILED(hr) || !ortam) {
          u->kurulum_bitti(nesil, ortak::hata(ortam_hatasi(FAILED(hr) ? hr : E_POINTER)));
          return S_OK;
        }
        ortam->AddRef();
        u->ortam = Com<ICoreWebView2Environment>(ortam);
        auto denetleyici_bitti = isleyici<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
            IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
            [t, nesil](HRESULT hr, ICoreWebView2Controller* d) {
              Uygulama* u = guncel(t, nesil);
              if (!u) return S_OK;
              auto s = FAILED(hr) ? ortak::hata("WebView2 görünümü kurulamadı: " + wv2::hr_metni("denetleyici", hr))
                                  : denetleyici_hazir(*u, d);
              if (!s) u->kurulum_bitti(nesil, std::move(s));
              return S_OK;
            });
        auto s = gerekli(ortam->CreateCoreWebView2Controller(u->pencere, denetleyici_bitti.get()),
                         "CreateCoreWebView2Controller");
        if (!s) u->kurulum_bitti(nesil, std::move(s));
        return S_OK;
      });
  const HRESULT hr = wv2::ortam_kurucu()(nullptr, u.kullanici_klasoru.c_str(), nullptr, ortam_bitti.get());
  if (FAILED(hr)) u.kurulum_bitti(nesil, ortak::hata(ortam_hatasi(hr)));
}

// Runs the message loop until the view's creation is over. False when the
// loop was asked to end meanwhile (the quit message is posted again).
bool kurulumu_bekle(Uygulama& u) {
  while (!u.kurulum) {
    MSG m;
    const BOOL r = GetMessageW(&m, nullptr, 0, 0);
    if (r == 0) {
      PostQuitMessage(static_cast<int>(m.wParam));
      return false;
    }
    if (r < 0) return false;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return true;
}

void cokus(Uygulama& u, COREWEBVIEW2_PROCESS_FAILED_KIND tur) {
  const bool tarayici = tur == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED;
  if (!tarayici && tur != COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED &&
      tur != COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE) {
    // The runtime starts its helper processes again by itself.
    std::fprintf(stderr, "Web görünümünün yardımcı süreci sona erdi (tür %d)\n", static_cast<int>(tur));
    return;
  }
  const ULONGLONG simdi = GetTickCount64();
  const bool ikinci = u.son_cokus != 0 && simdi - u.son_cokus < kCokusAraligi;
  u.son_cokus = simdi;
  if (ikinci) {
    std::fprintf(stderr, "Web görünümünün süreci yine sona erdi (tür %d): sayfa yeniden açılmıyor\n",
                 static_cast<int>(tur));
    u.gorunumu_birak();
    u.ariza =
        L"Norel Vivoze'nin sayfası gösterilemiyor: Microsoft Edge WebView2 Runtime art arda kapandı.\n\n"
        L"Norel Vivoze'yi kapatıp yeniden açın. Sorun sürerse WebView2 Runtime'ı Microsoft'un sitesinden "
        L"(https://go.microsoft.com/fwlink/p/?LinkId=2124703) yeniden kurun.";
    if (u.pencere) InvalidateRect(u.pencere, nullptr, TRUE);
    return;
  }
  std::fprintf(stderr, "Web görünümünün süreci sona erdi (tür %d): sayfa baştan açılıyor\n", static_cast<int>(tur));
  u.sayfa_hazir = false;
  u.teslimat->olay_yolda = false;
  if (tarayici) {
    // The environment went with the browser: a new one, then the page.
    u.gorunumu_birak();
    gorunumu_kur(u);
    return;
  }
  u.sayfayi_ac();
}

// ------------------------------------------------------------ windows

void cizim(Uygulama& u, HWND h) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT r;
  GetClientRect(h, &r);
  FillRect(dc, &r, u.fon);
  if (!u.ariza.empty()) {
    const UINT dpi = GetDpiForWindow(h);
    HFONT yazi = CreateFontW(-MulDiv(15, static_cast<int>(dpi), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                             DEFAULT_PITCH | FF_SWISS, L"Segoe UI");
    HGDIOBJ eski = SelectObject(dc, yazi);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0xe8, 0xdc, 0xc8));
    InflateRect(&r, -MulDiv(48, static_cast<int>(dpi), 96), -MulDiv(48, static_cast<int>(dpi), 96));
    RECT olcu = r;
    DrawTextW(dc, u.ariza.c_str(), -1, &olcu, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
    OffsetRect(&r, 0, ((r.bottom - r.top) - (olcu.bottom - olcu.top)) / 2);
    DrawTextW(dc, u.ariza.c_str(), -1, &r, DT_WORDBREAK | DT_CENTER);
    SelectObject(dc, eski);
    DeleteObject(yazi);
  }
  EndPaint(h, &ps);
}

void boyutlandir(Uygulama& u) {
  if (!u.denetleyici || !u.pencere) return;
  RECT r;
  GetClientRect(u.pencere, &r);
  istege_bagli(u.denetleyici->put_Bounds(r), "put_Bounds");
}

LRESULT CALLBACK pencere_islevi(HWND h, UINT ileti, WPARAM w, LPARAM l) {
  if (ileti == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(l);
    SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* u = reinterpret_cast<Uygulama*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (!u) return DefWindowProcW(h, ileti, w, l);
  switch (ileti) {
    case WM_SIZE:
      boyutlandir(*u);
      return 0;
    case WM_MOVE:
      if (u->denetleyici) istege_bagli(u->denetleyici->NotifyParentWindowPositionChanged(), "NotifyParentWindowPositionChanged");
      return 0;
    case WM_DPICHANGED: {
      // Per-monitor: the window keeps its logical size on the new monitor.
      const auto* onerilen = reinterpret_cast<const RECT*>(l);
      SetWindowPos(h, nullptr, onerilen->left, onerilen->top, onerilen->right - onerilen->left,
                   onerilen->bottom - onerilen->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      cizim(*u, h);
      return 0;
    case WM_CLOSE:
      DestroyWindow(h);
      return 0;
    case WM_DESTROY:
      u->gorunumu_birak();
      u->pencere = nullptr;
      u->sayfa_hazir = false;
      SetWindowLongPtrW(h, GWLP_USERDATA, 0);
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(h, ileti, w, l);
  }
}

LRESULT CALLBACK ileti_islevi(HWND h, UINT ileti, WPARAM w, LPARAM l) {
  auto* u = reinterpret_cast<Uygulama*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (ileti == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(l);
    SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  } else if (u && ileti == kTeslimIletisi) {
    u->teslimat->istendi = false;
    try {
      olaylari_teslim_et(*u);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "Olay teslimi: beklenmeyen hata: %s\n", e.what());
    }
    return 0;
  } else if (u && ileti == WM_TIMER && w == kKurulumSuresi) {
    u->kurulum_bitti(u->nesil, ortak::hata("Microsoft Edge WebView2 Runtime yanıt vermedi: pencerenin görünümü "
                                           "kurulamadı. Norel Vivoze'yi yeniden başlatın."));
    return 0;
  }
  return DefWindowProcW(h, ileti, w, l);
}

ortak::Sonuc<void> siniflari_kaydet(HINSTANCE modul) {
  WNDCLASSEXW p{};
  p.cbSize = sizeof p;
  p.lpfnWndProc = pencere_islevi;
  p.hInstance = modul;
  p.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // The application's icon group of the executable; the system's when it
  // has none (a test program).
  p.hIcon = static_cast<HICON>(LoadImageW(modul, MAKEINTRESOURCEW(32512), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                          GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
  p.hIconSm = static_cast<HICON>(LoadImageW(modul, MAKEINTRESOURCEW(32512), IMAGE_ICON,
                                            GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                            LR_DEFAULTCOLOR));
  if (!p.hIcon) p.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  p.lpszClassName = kPencereSinifi;
  if (!RegisterClassExW(&p) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return ortak::hata("pencere sınıfı kaydedilemedi: " + platform::win::sistem_aciklamasi(GetLastError()));
  }
  WNDCLASSEXW i{};
  i.cbSize = sizeof i;
  i.lpfnWndProc = ileti_islevi;
  i.hInstance = modul;
  i.lpszClassName = kIletiSinifi;
  if (!RegisterClassExW(&i) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return ortak::hata("ileti sınıfı kaydedilemedi: " + platform::win::sistem_aciklamasi(GetLastError()));
  }
  return {};
}

// The window's style: a caption with minimise and maximise, no sizing border
// unless the settings ask for one.
DWORD pencere_bicemi(const PencereAyari& a) {
  if (!a.kenarlikli) return WS_POPUP | WS_CLIPCHILDREN;
  DWORD b = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN;
  if (a.boyutlandirilabilir) b |= WS_THICKFRAME;
  return b;
}

DWORD pencere_ek_bicemi(const PencereAyari& a) {
  DWORD b = 0;
  if (a.hep_ustte) b |= WS_EX_TOPMOST;
  if (a.gorev_cubugunda_gizli) b |= WS_EX_TOOLWINDOW;
  return b;
}

// The client area of the configured logical size at the window's monitor's
// DPI, centred on that monitor's work area.
void yerlestir(HWND h, const PencereAyari& a) {
  const UINT dpi = GetDpiForWindow(h);
  RECT r{0, 0, MulDiv(a.genislik, static_cast<int>(dpi), 96), MulDiv(a.yukseklik, static_cast<int>(dpi), 96)};
  AdjustWindowRectExForDpi(&r, pencere_bicemi(a), FALSE, pencere_ek_bicemi(a), dpi);
  const int gen = r.right - r.left;
  const int yuk = r.bottom - r.top;
  MONITORINFO m{};
  m.cbSize = sizeof m;
  int x = 0, y = 0;
  if (GetMonitorInfoW(MonitorFromWindow(h, MONITOR_DEFAULTTOPRIMARY), &m)) {
    x = m.rcWork.left + ((m.rcWork.right - m.rcWork.left) - gen) / 2;
    y = m.rcWork.top + ((m.rcWork.bottom - m.rcWork.top) - yuk) / 2;
    if (x < m.rcWork.left) x = m.rcWork.left;
    if (y < m.rcWork.top) y = m.rcWork.top;
  }
  if (!a.ortali) {
    RECT simdiki;
    GetWindowRect(h, &simdiki);
    x = simdiki.left;
    y = simdiki.top;
  }
  SetWindowPos(h, nullptr, x, y, gen, yuk, SWP_NOZORDER | SWP_NOACTIVATE);
}

// A fresh random bridge key (hexadecimal), one per application.
ortak::Sonuc<std::string> kopru_anahtari_uret() {
  unsigned char bayt[16];
  if (BCryptGenRandom(nullptr, bayt, sizeof bayt, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) {
    return ortak::hata("köprü anahtarı üretilemedi");
  }
  static constexpr char onaltilik[] = "0123456789abcdef";
  std::string anahtar;
  for (unsigned char b : bayt) {
    anahtar.push_back(onaltilik[b >> 4]);
    anahtar.push_back(onaltilik[b & 0xf]);
  }
  return anahtar;
}

}  // namespace

// ------------------------------------------------------------ Uygulama

void Uygulama::kurulum_bitti(unsigned n, ortak::Sonuc<void> s) {
  if (n != nesil || kurulum) return;
  if (ileti) KillTimer(ileti, kKurulumSuresi);
  kurulum = s;
  // A view created again after its browser went: show the page in it. A
  // first creation is waited for by uygulama_olustur.
  if (calisiyor) {
    if (s) {
      sayfayi_ac();
    } else {
      std::fprintf(stderr, "%s\n", s.error().c_str());
      gorunumu_birak();
      ariza = genis(s.error());
      if (pencere) InvalidateRect(pencere, nullptr, TRUE);
    }
  }
}

void Uygulama::gorunumu_birak() {
  // Handlers still held by the runtime find no view of theirs any more.
  ++nesil;
  sayfa_hazir = false;
  teslimat->olay_yolda = false;
  if (denetleyici) istege_bagli(denetleyici->Close(), "Close");
  gorunum.birak();
  denetleyici.birak();
  ortam.birak();
}

void Uygulama::sayfayi_ac() {
  if (!gorunum) return;
  boyutlandir(*this);
  if (denetleyici) istege_bagli(denetleyici->put_IsVisible(TRUE), "put_IsVisible");
  const std::wstring adres = std::wstring(wv2::kSayfaKaynagiGenis) + L"/" + genis(ayar.sayfa);
  if (auto s = gerekli(gorunum->Navigate(adres.c_str()), "Navigate"); !s) std::fprintf(stderr, "%s\n", s.error().c_str());
}

// The handlers hold the shared delivery state, not the application: once it
// is gone they find nothing to act on.
Uygulama::~Uygulama() {
  teslimat->uygulama = nullptr;
  {
    std::lock_guard kilit(teslimat->kilit);
    teslimat->ileti_penceresi = nullptr;
  }
  gorunumu_birak();
  if (pencere) {
    SetWindowLongPtrW(pencere, GWLP_USERDATA, 0);
    DestroyWindow(pencere);
  }
  if (ileti) {
    SetWindowLongPtrW(ileti, GWLP_USERDATA, 0);
    DestroyWindow(ileti);
  }
  if (fon) DeleteObject(fon);
  if (com_baslatildi) CoUninitialize();
}

void UygulamaSilici::operator()(Uygulama* uygulama) const noexcept { delete uygulama; }

ortak::Sonuc<UygulamaSahibi> uygulama_olustur(const PencereAyari& ayar, std::span<const sayfa::Dosya> dosyalar,
                                              Simge simge) {
  // A window program's standard error reaches no player: should the start
  // end abnormally, the C runtime's own "abnormal program termination" goes
  // there too, not into a second box after baslatma_hatasini_goster's.
  _set_error_mode(_OUT_TO_STDERR);
  UygulamaSahibi uyg(new Uygulama);
  uyg->ayar = ayar;
  uyg->dosyalar = dosyalar;
  uyg->simge = simge;
  uyg->is_parcacigi = GetCurrentThreadId();
  uyg->teslimat->uygulama = uyg.get();

  // The view and its callbacks live in a single-threaded apartment: this
  // thread's.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  if (FAILED(com)) return ortak::hata("WebView2: " + wv2::hr_metni("COM başlatılamadı", com));
  uyg->com_baslatildi = true;

  auto anahtar = kopru_anahtari_uret();
  if (!anahtar) return ortak::hata(anahtar.error());
  uyg->kopru_anahtari = std::move(*anahtar);

  // The runtime's own files (cache, settings of the view) belong to this
  // computer's user, never to the game folder.
  const auto yerel = platform::yerel_veri_klasoru();
  if (!yerel) return ortak::hata("Yerel uygulama verisi klasörü bulunamadı.");
  const auto klasor = *yerel / platform::kUygulamaKlasoruAdi / "WebView2";
  if (!platform::klasor_olustur(klasor)) {
    return ortak::hata("WebView2 veri klasörü oluşturulamadı: " + platform::win::yol_utf8(klasor));
  }
  uyg->kullanici_klasoru = klasor.native();

  HINSTANCE modul = GetModuleHandleW(nullptr);
  if (auto s = siniflari_kaydet(modul); !s) return ortak::hata(s.error());
  uyg->fon = CreateSolidBrush(RGB(kFonR, kFonG, kFonB));
  uyg->ileti = CreateWindowExW(0, kIletiSinifi, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, modul, uyg.get());
  if (!uyg->ileti) return ortak::hata("ileti penceresi açılamadı: " + platform::win::sistem_aciklamasi(GetLastError()));
  {
    std::lock_guard kilit(uyg->teslimat->kilit);
    uyg->teslimat->ileti_penceresi = uyg->ileti;
  }
  const std::wstring baslik = genis(ayar.baslik);
  uyg->pencere = CreateWindowExW(pencere_ek_bicemi(ayar), kPencereSinifi, baslik.c_str(), pencere_bicemi(ayar),
                                 CW_USEDEFAULT,
                                 CW_USEDEFAULT, ayar.genislik, ayar.yukseklik, nullptr, nullptr, modul, uyg.get());
  if (!uyg->pencere) return ortak::hata("pencere açılamadı: " + platform::win::sistem_aciklamasi(GetLastError()));
  // A window that may not be closed by the player has no close button.
  if (!ayar.kapatilabilir) EnableMenuItem(GetSystemMenu(uyg->pencere, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  yerlestir(uyg->pencere, ayar);

  gorunumu_kur(*uyg);
  if (!kurulumu_bekle(*uyg)) return ortak::hata("pencere kapatıldı");
  if (!*uyg->kurulum) return ortak::hata(uyg->kurulum->error());
  return uyg;
}

void url_acici_kaydet(Uygulama& uygulama) { uygulama.url_acici = true; }

void dagitici_kaydet(Uygulama& uygulama, Dagitim dagitim) { uygulama.dagitim = std::move(dagitim); }

OlayYayici olay_yayici(Uygulama& uygulama) {
  return OlayYayici::Islev([teslimat = uygulama.teslimat](std::string_view olay, std::string json, Birlesme birlesme) {
    if (teslimat->olaylar.ekle(olay, std::move(json), birlesme)) teslimat_iste(teslimat);
  });
}

ortak::Sonuc<void> calistir(Uygulama& uygulama) {
  auto& u = uygulama;
  if (u.calisiyor) return ortak::hata("pencere zaten açıldı");
  if (!u.pencere) return ortak::hata("pencere yok");
  if (GetCurrentThreadId() != u.is_parcacigi) return ortak::hata("pencere başka bir iş parçacığında kuruldu");
  u.calisiyor = true;
  if (u.ayar.gorunur) {
    ShowWindow(u.pencere, SW_SHOWNORMAL);
    UpdateWindow(u.pencere);
    if (u.ayar.odakli) SetForegroundWindow(u.pencere);
  }
  u.sayfayi_ac();
  if (u.ayar.odakli && u.denetleyici)
    istege_bagli(u.denetleyici->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC), "MoveFocus");
  MSG m;
  BOOL r;
  while ((r = GetMessageW(&m, nullptr, 0, 0)) > 0) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  if (r < 0) return ortak::hata("ileti döngüsü: " + platform::win::sistem_aciklamasi(GetLastError()));
  return {};
}

}  // namespace norel::kabuk
