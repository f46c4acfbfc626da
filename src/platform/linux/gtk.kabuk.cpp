// The window backend on Linux: GTK 3 and WebKitGTK carry what the neutral
// shell (src/kabuk) decides. Only the transport is here: the window and its
// view, the page-file scheme, the script messages and delivery on the main
// thread.
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "kabuk/kopru.hpp"
#include "kabuk/olay.hpp"
#include "kabuk/pencere.hpp"
#include "platform/linux/gtk.adres.hpp"
#include "platform/linux/gtk.koken.hpp"
#include "platform/linux/gtk.kopru.hpp"
#include "platform/linux/gtk.sinir.hpp"
#include "platform/linux/gtk.tutamak.hpp"

namespace norel::kabuk {

// The queue and the way to its application, shared with every emitter and
// responder handed out: they may outlive the application (a command still
// answering after the window closed), and then only reach a queue nobody
// delivers.
struct Teslimat {
  OlayKuyrugu olaylar;
  Uygulama* uygulama = nullptr;  // main thread only; null once the application is gone
  bool olay_yolda = false;       // main thread only: an event's script has not finished yet
};

class Uygulama {
 public:
  PencereAyari ayar;
  std::span<const sayfa::Dosya> dosyalar;
  Simge simge;

  // Owned here; the view and the window belong to the toolkit's tree.
  WebKitWebContext* baglam = nullptr;
  WebKitUserContentManager* icerik = nullptr;
  GtkWidget* pencere = nullptr;
  WebKitWebView* gorunum = nullptr;

  std::string kopru_anahtari;  // see kopru_betigi()
  bool url_acici = false;
  Dagitim dagitim;

  std::shared_ptr<Teslimat> teslimat = std::make_shared<Teslimat>();
  bool sayfa_hazir = false;  // main thread only
  gint64 son_web_sureci_sonu = 0;  // monotonic µs of the last lost web process; 0: none yet
  // The view taken out of the window for the message: kept alive, since
  // WebKit still holds work for it on the main loop.
  WebKitWebView* ayrilan_gorunum = nullptr;

  ~Uygulama();
};

namespace {

// ------------------------------------------------------------ page files

void sayfa_ver(WebKitURISchemeRequest* istek, Uygulama* uyg) {
  const char* adres = webkit_uri_scheme_request_get_uri(istek);
  GError* ham = nullptr;
  GUri* ayrik = g_uri_parse(adres, G_URI_FLAGS_NONE, &ham);
  GHata hata(ham);
  const std::string beklenen_konak(kSayfaKaynagi.substr(kSayfaSemasi.size() + 3));
  const sayfa::Dosya* dosya = nullptr;
  if (ayrik) {
    const char* konak = g_uri_get_host(ayrik);
    std::string yol = g_uri_get_path(ayrik);
    if (yol.empty() || yol == "/") yol = "/" + uyg->ayar.sayfa;
    if (konak && beklenen_konak == konak) dosya = sayfa::bul(uyg->dosyalar, yol);
    g_uri_unref(ayrik);
  }
  if (!dosya) {
    GHata yok(g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Sayfa dosyası yok: %s", adres));
    webkit_uri_scheme_request_finish_error(istek, yok.get());
    return;
  }
  auto acik = sayfa::ac(*dosya);
  if (!acik) {
    std::fprintf(stderr, "%s\n", acik.error().c_str());
    GHata bozuk(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_INVALID_DATA, acik.error().c_str()));
    webkit_uri_scheme_request_finish_error(istek, bozuk.get());
    return;
  }
  auto* metin = new std::string(std::move(*acik));
  GBaytlar baytlar(g_bytes_new_with_free_func(
      metin->data(), metin->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, metin));
  const auto boyut = static_cast<gint64>(g_bytes_get_size(baytlar.get()));
  GNesne<GInputStream> akis(g_memory_input_stream_new_from_bytes(baytlar.get()));
  GNesne<WebKitURISchemeResponse> yanit(webkit_uri_scheme_response_new(akis.get(), boyut));
  const std::string tur(dosya->tur);
  webkit_uri_scheme_response_set_content_type(yanit.get(), tur.c_str());
  webkit_uri_scheme_response_set_status(yanit.get(), 200, "OK");
  if (const auto& politika = uyg->ayar.icerik_guvenlik_politikasi) {
    SoupMessageHeaders* basliklar = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(basliklar, "Content-Security-Policy", politika->c_str());
    webkit_uri_scheme_response_set_http_headers(yanit.get(), basliklar);  // takes the headers
  }
  webkit_uri_scheme_request_finish_with_response(istek, yanit.get());
}

void sayfa_istegi(WebKitURISchemeRequest* istek, gpointer veri) {
  const bool bitti = sinirda("Sayfa isteği", false, [&] {
    sayfa_ver(istek, static_cast<Uygulama*>(veri));
    return true;
  });
  if (!bitti) {
    GHata hata(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "Sayfa dosyası verilemedi"));
    webkit_uri_scheme_request_finish_error(istek, hata.get());
  }
}

// ------------------------------------------------------------ events

void olay_betigi_bitti(GObject* kaynak, GAsyncResult* sonuc, gpointer veri);

// Hands the queue to the page in order. Both go to the web process over the
// same connection, so a script run for an event is done before an answer
// queued after it resolves the page's promise. One event is on its way at a
// time: the next waits until the page has run the last one, and meanwhile
// progress figures merge in the queue, so a fast download never floods the
// page with scripts it would run in place of drawing. Until the page has
// loaded, and while an event is on its way, events wait, and so does
// everything queued behind the first waiting one: an answer never passes an
// event emitted before it.
void olaylari_teslim_et(Uygulama* uyg) {
  auto& teslimat = uyg->teslimat;
  const bool hazir = uyg->sayfa_hazir && uyg->gorunum;
  auto hepsi = teslimat->olaylar.al();
  for (auto it = hepsi.begin(); it != hepsi.end(); ++it) {
    if (it->cevap) {
      it->cevap();
    } else if (!hazir || teslimat->olay_yolda) {
      teslimat->olaylar.geri_koy({std::make_move_iterator(it), std::make_move_iterator(hepsi.end())});
      return;
    } else {
      const std::string betik = olay_betigi(*it);
      teslimat->olay_yolda = true;
      webkit_web_view_evaluate_javascript(uyg->gorunum, betik.c_str(), static_cast<gssize>(betik.size()), nullptr,
                                          nullptr, nullptr, olay_betigi_bitti, new std::shared_ptr<Teslimat>(teslimat));
    }
  }
}

void olay_betigi_bitti(GObject* kaynak, GAsyncResult* sonuc, gpointer veri) {
  std::unique_ptr<std::shared_ptr<Teslimat>> teslimat(static_cast<std::shared_ptr<Teslimat>*>(veri));
  GError* ham = nullptr;
  GNesne<JSCValue> deger(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(kaynak), sonuc, &ham));
  GHata hata(ham);
  if (hata) std::fprintf(stderr, "Olay sayfaya iletilemedi: %s\n", hata->message);
  (*teslimat)->olay_yolda = false;
  sinirda("Olay teslimi", [&] {
    if (Uygulama* uyg = (*teslimat)->uygulama) olaylari_teslim_et(uyg);
  });
}

gboolean teslimat_zamani(gpointer veri) {
  sinirda("Olay teslimi", [&] {
    if (Uygulama* uyg = static_cast<std::shared_ptr<Teslimat>*>(veri)->get()->uygulama) olaylari_teslim_et(uyg);
  });
  return G_SOURCE_REMOVE;
}

// Delivery runs at idle priority so that a fast download's events never
// starve input and drawing; answers take the same path and so keep their place.
void teslimat_iste(const std::shared_ptr<Teslimat>& teslimat) {
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT_IDLE, teslimat_zamani, new std::shared_ptr<Teslimat>(teslimat),
                             [](gpointer veri) { delete static_cast<std::shared_ptr<Teslimat>*>(veri); });
}

void yukleme_degisti(WebKitWebView*, WebKitLoadEvent olay, gpointer veri) {
  auto* uyg = static_cast<Uygulama*>(veri);
  if (olay == WEBKIT_LOAD_STARTED) {
    // A new document: a script still on its way belonged to the old one.
    uyg->sayfa_hazir = false;
    uyg->teslimat->olay_yolda = false;
  }
  if (olay == WEBKIT_LOAD_FINISHED) {
    // Events carry the player's data: they go to the launcher's page only.
    const char* adres = webkit_web_view_get_uri(uyg->gorunum);
    uyg->sayfa_hazir = adres && sayfa_kokeninde(adres);
    sinirda("Olay teslimi", [&] { olaylari_teslim_et(uyg); });
  }
}

gboolean yukleme_basarisiz(WebKitWebView*, WebKitLoadEvent, gchar* adres, GError* hata, gpointer) {
  std::fprintf(stderr, "Sayfa yüklenemedi (%s): %s\n", adres ? adres : "", hata ? hata->message : "");
  return FALSE;
}

// ------------------------------------------------------------ bridge

// The one answer of a message, from any thread: it joins the event queue
// behind every event emitted before it, the only way answers reach the page.
// A responder dropped unanswered answers with an error the same way.
class SiradakiCevap {
 public:
  SiradakiCevap(std::shared_ptr<Teslimat> teslimat, Yanitlayici ver)
      : teslimat_(std::move(teslimat)), ver_(std::move(ver)) {}
  ~SiradakiCevap() { gonder(ortak::hata(std::string(kYanitYok))); }
  SiradakiCevap(const SiradakiCevap&) = delete;
  SiradakiCevap& operator=(const SiradakiCevap&) = delete;

  void gonder(ortak::Sonuc<std::string> s) {
    if (verildi_.exchange(true)) return;
    teslimat_->olaylar.cevap_ekle([ver = ver_, s = sayfaya_giden(std::move(s))]() mutable { ver(std::move(s)); });
    teslimat_iste(teslimat_);
  }

 private:
  std::shared_ptr<Teslimat> teslimat_;
  Yanitlayici ver_;  // main thread only
  std::atomic<bool> verildi_{false};
};

// Only the top frame of the launcher's page holds the bridge key, and the
// view must be showing that page when the message arrives.
bool kendi_sayfamizdan(const Uygulama& uyg, JSCValue* deger) {
  const char* adres = uyg.gorunum ? webkit_web_view_get_uri(uyg.gorunum) : nullptr;
  return adres && sayfa_kokeninde(adres) && anahtar_tasiyor(deger, uyg.kopru_anahtari);
}

void iletiyi_isle(Uygulama* uyg, JSCValue* deger, WebKitScriptMessageReply* yanit) {
  Yanitlayici cevap =
      [sira = std::make_shared<SiradakiCevap>(uyg->teslimat, yanit_hazirla(yanit, jsc_value_get_context(deger)))](
          ortak::Sonuc<std::string> s) { sira->gonder(std::move(s)); };
  if (!kendi_sayfamizdan(*uyg, deger)) {
    const char* adres = uyg->gorunum ? webkit_web_view_get_uri(uyg->gorunum) : nullptr;
    std::fprintf(stderr, "Köprü iletisi reddedildi (%s)\n", adres ? adres : "");
    cevap(ortak::hata(std::string(kKopruReddi)));
    return;
  }
  auto istek = istek_oku(deger);
  if (!istek) {
    cevap(ortak::hata(istek.error()));
    return;
  }
  if (istek->tur == Istek::Tur::ac) {
    if (!uyg->url_acici) {
      cevap(ortak::hata(adres_reddi(istek->ad)));
      return;
    }
    adresi_ac(istek->ad, [cevap](ortak::Sonuc<void> s) {
      if (s)
        cevap(std::string("null"));
      else
        cevap(ortak::hata(s.error()));
    });
    return;
  }
  // With no dispatch function the responder is dropped, which answers the
  // page with an error.
  if (!uyg->dagitim) return;
  // The page gets one answer only: when dispatch throws (a command thread
  // that cannot start) after answering, this one is not sent.
  Yanitlayici kopya = cevap;
  try {
    uyg->dagitim(istek->ad, std::move(istek->argumanlar), std::move(kopya));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Komut başlatılamadı (%s): %s\n", istek->ad.c_str(), e.what());
    cevap(ortak::hata("Komut başlatılamadı."));
  }
}

gboolean kopru_iletisi(WebKitUserContentManager*, JSCValue* deger, WebKitScriptMessageReply* yanit, gpointer veri) {
  sinirda("Köprü iletisi", [&] { iletiyi_isle(static_cast<Uygulama*>(veri), deger, yanit); });
  return TRUE;
}

// ------------------------------------------------------------ URL opener

void disariya_ac(Uygulama* uyg, const char* adres) {
  if (!uyg->url_acici || !adres) return;
  if (!adres_acilabilir(adres)) {
    std::fprintf(stderr, "%s\n", adres_reddi(adres).c_str());
    return;
  }
  adresi_ac(adres, nullptr);
}

// Every frame stays within the launcher's origin. New windows and web links
// the player clicks open outside; anything else (a script, a dropped link, a
// form, a foreign frame) is refused.
gboolean karari_ver(WebKitPolicyDecision* karar, WebKitPolicyDecisionType tur, Uygulama* uyg) {
  if (tur == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* eylem = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(karar));
  const char* adres = webkit_uri_request_get_uri(webkit_navigation_action_get_request(eylem));
  if (tur == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    disariya_ac(uyg, adres);
    webkit_policy_decision_ignore(karar);
    return TRUE;
  }
  const bool tiklama = webkit_navigation_action_get_navigation_type(eylem) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  switch (gezinme_karari(adres ? adres : "", tiklama)) {
    case Gezinme::izin:
      return FALSE;
    case Gezinme::disarida_ac:
      disariya_ac(uyg, adres);
      break;
    case Gezinme::reddet:
      std::fprintf(stderr, "Sayfa dışına gidiş engellendi: %s\n", adres ? adres : "");
      break;
  }
  webkit_policy_decision_ignore(karar);
  return TRUE;
}

gboolean karar_ver(WebKitWebView*, WebKitPolicyDecision* karar, WebKitPolicyDecisionType tur, gpointer veri) {
  const auto sonuc = sinirda("Gezinme kararı", std::optional<gboolean>(), [&] {
    return std::optional<gboolean>(karari_ver(karar, tur, static_cast<Uygulama*>(veri)));
  });
  if (sonuc) return *sonuc;
  // A navigation the shell could not judge does not happen.
  webkit_policy_decision_ignore(karar);
  return TRUE;
}

// window.open() arrives here without a policy decision: open the address
// outside and create no window.
GtkWidget* pencere_iste(WebKitWebView*, WebKitNavigationAction* eylem, gpointer veri) {
  sinirda("Yeni pencere", [&] {
    disariya_ac(static_cast<Uygulama*>(veri), webkit_uri_request_get_uri(webkit_navigation_action_get_request(eylem)));
  });
  return nullptr;
}

// ------------------------------------------------------------ settings

// What the page does not use stays off: no inspector, no windows opened by
// script, no file access, no storage, media, WebGL or full screen.
void ayarlari_kapat(WebKitSettings* a) {
  webkit_settings_set_enable_developer_extras(a, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(a, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(a, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(a, FALSE);
  webkit_settings_set_allow_top_navigation_to_data_urls(a, FALSE);
  webkit_settings_set_javascript_can_access_clipboard(a, FALSE);
  webkit_settings_set_enable_html5_local_storage(a, FALSE);
  webkit_settings_set_enable_html5_database(a, FALSE);
  webkit_settings_set_enable_webgl(a, FALSE);
  webkit_settings_set_enable_webaudio(a, FALSE);
  webkit_settings_set_enable_media(a, FALSE);
  webkit_settings_set_enable_media_stream(a, FALSE);
  webkit_settings_set_enable_webrtc(a, FALSE);
  webkit_settings_set_enable_mediasource(a, FALSE);
  webkit_settings_set_enable_encrypted_media(a, FALSE);
  webkit_settings_set_enable_fullscreen(a, FALSE);
}

// ------------------------------------------------------------ zoom keys

gboolean tus_basildi(GtkWidget*, GdkEventKey* olay, gpointer) {
  if (!(olay->state & GDK_CONTROL_MASK)) return FALSE;
  switch (olay->keyval) {
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_minus:
    case GDK_KEY_underscore:
    case GDK_KEY_0:
    case GDK_KEY_KP_Add:
    case GDK_KEY_KP_Subtract:
    case GDK_KEY_KP_0:
    case GDK_KEY_KP_Insert:
      return TRUE;
    default:
      return FALSE;
  }
}

gboolean tekerlek(GtkWidget*, GdkEventScroll* olay, gpointer) { return (olay->state & GDK_CONTROL_MASK) != 0; }

void yakinlastirma_degisti(GObject* nesne, GParamSpec*, gpointer) {
  auto* gorunum = WEBKIT_WEB_VIEW(nesne);
  if (webkit_web_view_get_zoom_level(gorunum) != 1.0) webkit_web_view_set_zoom_level(gorunum, 1.0);
}

// ------------------------------------------------------------ diagnostics

// A web process lost a second time within this span is not given the page
// again: something in the page or the system kills it each time.
constexpr gint64 kYenidenYuklemeAraligi = 60 * G_USEC_PER_SEC;

// The player's text in place of the page when it cannot be brought back.
constexpr const char* kSayfaGeriGelmedi =
    "Başlatıcının sayfası beklenmedik biçimde kapandı ve yeniden açılamadı.\n"
    "Başlatıcıyı kapatıp yeniden aç; sorun sürerse bilgisayarı yeniden başlat.";

const char* sonlanma_nedeni(WebKitWebProcessTerminationReason neden) {
  switch (neden) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "çöktü";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "bellek sınırını aştı";
    default:
      return "sonlandırıldı";
  }
}

// The view stays but shows nothing once its web process is gone: the page is
// loaded anew, from its start, which starts a new web process. When that one
// is lost soon too, the view gives way to a message.
void web_sureci_bitti(WebKitWebView* gorunum, WebKitWebProcessTerminationReason neden, gpointer veri) {
  auto* uyg = static_cast<Uygulama*>(veri);
  const gint64 simdi = g_get_monotonic_time();
  const bool yeniden = uyg->son_web_sureci_sonu == 0 || simdi - uyg->son_web_sureci_sonu > kYenidenYuklemeAraligi;
  uyg->son_web_sureci_sonu = simdi;
  std::fprintf(stderr, "Web süreci %s; %s\n", sonlanma_nedeni(neden),
               yeniden ? "sayfa baştan yükleniyor" : "kısa sürede ikinci kez, sayfa yerine ileti gösteriliyor");
  uyg->sayfa_hazir = false;
  uyg->teslimat->olay_yolda = false;
  if (yeniden) {
    const std::string adres = std::string(kSayfaKaynagi) + "/" + uyg->ayar.sayfa;
    webkit_web_view_load_uri(gorunum, adres.c_str());
    return;
  }
  if (!uyg->pencere) return;
  // Events have nowhere to go from here on; answers still reach the replies
  // of the lost page, which drop them.
  g_signal_handlers_disconnect_by_data(gorunum, uyg);
  uyg->ayrilan_gorunum = WEBKIT_WEB_VIEW(g_object_ref(gorunum));
  gtk_container_remove(GTK_CONTAINER(uyg->pencere), GTK_WIDGET(gorunum));
  uyg->gorunum = nullptr;
  GtkWidget* ileti = gtk_label_new(kSayfaGeriGelmedi);
  gtk_label_set_justify(GTK_LABEL(ileti), GTK_JUSTIFY_CENTER);
  gtk_label_set_line_wrap(GTK_LABEL(ileti), TRUE);
  gtk_widget_set_size_request(ileti, uyg->ayar.genislik, uyg->ayar.yukseklik);
  gtk_container_add(GTK_CONTAINER(uyg->pencere), ileti);
  gtk_widget_show(ileti);
}

void web_sureci_bitti_sinirda(WebKitWebView* gorunum, WebKitWebProcessTerminationReason neden, gpointer veri) {
  sinirda("Web süreci", [&] { web_sureci_bitti(gorunum, neden, veri); });
}

GdkPixbuf* simge_yukle(const Uygulama& uyg) {
  if (uyg.simge.png.empty()) return nullptr;
  GNesne<GdkPixbufLoader> yukleyici(gdk_pixbuf_loader_new());
  GError* ham = nullptr;
  const bool tamam = gdk_pixbuf_loader_write(yukleyici.get(), uyg.simge.png.data(), uyg.simge.png.size(), &ham) &&
                     gdk_pixbuf_loader_close(yukleyici.get(), &ham);
  GHata hata(ham);
  GdkPixbuf* resim = tamam ? gdk_pixbuf_loader_get_pixbuf(yukleyici.get()) : nullptr;
  if (!resim) {
    std::fprintf(stderr, "Pencere simgesi okunamadı: %s\n", hata ? hata->message : "");
    return nullptr;
  }
  const int boyut = uyg.ayar.simge_boyutu;
  if (uyg.simge.boyutu_dogru && gdk_pixbuf_get_width(resim) == boyut && gdk_pixbuf_get_height(resim) == boyut) {
    return GDK_PIXBUF(g_object_ref(resim));
  }
  return gdk_pixbuf_scale_simple(resim, boyut, boyut, GDK_INTERP_BILINEAR);
}

}  // namespace

// The handlers below hold the application as their data; they are cut off
// before it goes, so none runs on a freed one.
Uygulama::~Uygulama() {
  teslimat->uygulama = nullptr;
  if (pencere) {
    g_signal_handlers_disconnect_by_data(pencere, this);
    if (gorunum) g_signal_handlers_disconnect_by_data(gorunum, this);
    gtk_widget_destroy(pencere);
  }
  if (ayrilan_gorunum) g_object_unref(ayrilan_gorunum);
  if (icerik) {
    g_signal_handlers_disconnect_by_data(icerik, this);
    webkit_user_content_manager_unregister_script_message_handler_in_world(icerik, kopru_kanali, kKopruDunyasi);
    g_object_unref(icerik);
  }
  if (baglam) g_object_unref(baglam);
}

void UygulamaSilici::operator()(Uygulama* uygulama) const noexcept { delete uygulama; }

ortak::Sonuc<UygulamaSahibi> uygulama_olustur(const PencereAyari& ayar, std::span<const sayfa::Dosya> dosyalar,
                                              Simge simge) {
  // The desktop finds the window's entry (its icon in the dock, its name in
  // the task switcher) by this name: the application id on Wayland and both
  // halves of WM_CLASS on X11, which the desktop entry names in
  // StartupWMClass. The toolkit's start sets the class half from the program
  // name with a capital first letter, so it is set again afterwards.
  g_set_prgname(ayar.uygulama_kimligi.c_str());
  g_set_application_name(ayar.urun_adi.c_str());
  if (!gtk_init_check(nullptr, nullptr)) return ortak::hata("grafik ortamı açılamadı (DISPLAY?)");
  gdk_set_program_class(ayar.uygulama_kimligi.c_str());
  // On X11 the web process draws through DMA-BUF buffers only when the
  // display and its driver support them; without that (virtual displays,
  // some drivers) the window stays blank. The page is small and static, so
  // the shared-memory path costs nothing noticeable. A value already in the
  // environment is left as it is.
  if (GdkDisplay* ekran = gdk_display_get_default();
      ekran && std::strcmp(G_OBJECT_TYPE_NAME(ekran), "GdkX11Display") == 0) {
    g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  }

  UygulamaSahibi uyg(new Uygulama);
  uyg->ayar = ayar;
  uyg->dosyalar = dosyalar;
  uyg->simge = simge;
  uyg->teslimat->uygulama = uyg.get();

  // Ephemeral: the page comes from the executable and keeps its state in
  // script variables, so the web view has nothing worth keeping on disk.
  uyg->baglam = webkit_web_context_new_ephemeral();
  const std::string sema(kSayfaSemasi);
  webkit_web_context_register_uri_scheme(uyg->baglam, sema.c_str(), sayfa_istegi, uyg.get(), nullptr);
  auto* guvenlik = webkit_web_context_get_security_manager(uyg->baglam);
  webkit_security_manager_register_uri_scheme_as_secure(guvenlik, sema.c_str());

  uyg->icerik = webkit_user_content_manager_new();
  uyg->kopru_anahtari = kopru_anahtari_uret();
  // Two scripts at document start, in the top frame of the launcher's page
  // only. The message channel and the key live in a script world of their
  // own (kopru_dunyasi_betigi): no page script, and no script of a subframe,
  // can reach the channel, replace what it calls or read the key. kopru.js
  // runs in the page's world, without the key, and hands every message to
  // that world through the document (kopru_sayfa_tasiyicisi).
  const std::string desen = std::string(kSayfaKaynagi) + "/*";
  const char* izinli[] = {desen.c_str(), nullptr};
  const std::string betikler[] = {kopru_dunyasi_betigi(uyg->kopru_anahtari),
                                  kopru_betigi("", kopru_sayfa_tasiyicisi())};
  const char* dunyalar[] = {kKopruDunyasi, nullptr};
  for (int i = 0; i < 2; ++i) {
    // The page's own world has no name and its own constructor.
    WebKitUserScript* kullanici_betigi =
        dunyalar[i] ? webkit_user_script_new_for_world(betikler[i].c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, dunyalar[i],
                                                       izinli, nullptr)
                    : webkit_user_script_new(betikler[i].c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, izinli, nullptr);
    webkit_user_content_manager_add_script(uyg->icerik, kullanici_betigi);
    webkit_user_script_unref(kullanici_betigi);
  }
  g_signal_connect(uyg->icerik, (std::string("script-message-with-reply-received::") + kopru_kanali).c_str(),
                   G_CALLBACK(kopru_iletisi), uyg.get());
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(uyg->icerik, kopru_kanali,
                                                                              kKopruDunyasi)) {
    return ortak::hata("sayfa köprüsü kurulamadı");
  }
  return uyg;
}

// The launcher on Linux is started from a desktop entry or a terminal, and
// its standard error reaches the session's journal or the terminal; with no
// display (the usual cause) GTK could not show a dialog anyway.
void baslatma_hatasini_goster(std::string_view) {}

void url_acici_kaydet(Uygulama& uygulama) { uygulama.url_acici = true; }

void dagitici_kaydet(Uygulama& uygulama, Dagitim dagitim) { uygulama.dagitim = std::move(dagitim); }

OlayYayici olay_yayici(Uygulama& uygulama) {
  return OlayYayici::Islev([teslimat = uygulama.teslimat](std::string_view olay, std::string json, Birlesme birlesme) {
    if (teslimat->olaylar.ekle(olay, std::move(json), birlesme)) teslimat_iste(teslimat);
  });
}

ortak::Sonuc<void> calistir(Uygulama& uygulama) {
  auto* uyg = &uygulama;
  if (uyg->pencere) return ortak::hata("pencere zaten açıldı");
  const PencereAyari& ayar = uyg->ayar;

  auto* gorunum = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", uyg->baglam, "user-content-manager", uyg->icerik, nullptr));
  uyg->gorunum = gorunum;
  auto* ayarlar = webkit_web_view_get_settings(gorunum);
  ayarlari_kapat(ayarlar);
  // The page's console messages (its errors among them) and a lost web
  // process are the first thing to look at when the window misbehaves.
  webkit_settings_set_enable_write_console_messages_to_stdout(ayarlar, TRUE);
  g_signal_connect(gorunum, "web-process-terminated", G_CALLBACK(web_sureci_bitti_sinirda), uyg);
  g_signal_connect(gorunum, "load-changed", G_CALLBACK(yukleme_degisti), uyg);
  g_signal_connect(gorunum, "load-failed", G_CALLBACK(yukleme_basarisiz), uyg);
  g_signal_connect(gorunum, "decide-policy", G_CALLBACK(karar_ver), uyg);
  g_signal_connect(gorunum, "create", G_CALLBACK(pencere_iste), uyg);
  // Nothing dragged in from other programs lands on the page: a dropped
  // link would otherwise replace it.
  gtk_drag_dest_unset(GTK_WIDGET(gorunum));
  // Painted from the first frame, before the page and its style sheet have
  // loaded: the default is white, which flashes on a dark page.
  const GdkRGBA arka_plan{((ayar.arka_plan_rengi >> 16) & 0xff) / 255.0, ((ayar.arka_plan_rengi >> 8) & 0xff) / 255.0,
                          (ayar.arka_plan_rengi & 0xff) / 255.0, 1.0};
  webkit_web_view_set_background_color(gorunum, &arka_plan);
  if (!ayar.yakinlastirma_tuslari) {
    g_signal_connect(gorunum, "scroll-event", G_CALLBACK(tekerlek), uyg);
    g_signal_connect(gorunum, "notify::zoom-level", G_CALLBACK(yakinlastirma_degisti), uyg);
  }

  GtkWidget* pencere = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  uyg->pencere = pencere;
  gtk_window_set_title(GTK_WINDOW(pencere), ayar.baslik.c_str());
  gtk_window_set_role(GTK_WINDOW(pencere), ayar.etiket.c_str());
  gtk_window_set_decorated(GTK_WINDOW(pencere), ayar.kenarlikli);
  gtk_window_set_keep_above(GTK_WINDOW(pencere), ayar.hep_ustte);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(pencere), ayar.gorev_cubugunda_gizli);
  gtk_window_set_deletable(GTK_WINDOW(pencere), ayar.kapatilabilir);
  gtk_window_set_accept_focus(GTK_WINDOW(pencere), TRUE);
  gtk_window_set_focus_on_map(GTK_WINDOW(pencere), ayar.odakli);
  // A window that cannot be resized takes its child's requested size, so the
  // view asks for exactly the inner size.
  gtk_widget_set_size_request(GTK_WIDGET(gorunum), ayar.genislik, ayar.yukseklik);
  gtk_window_set_default_size(GTK_WINDOW(pencere), ayar.genislik, ayar.yukseklik);
  gtk_window_set_resizable(GTK_WINDOW(pencere), ayar.boyutlandirilabilir);
  if (ayar.ortali) gtk_window_set_position(GTK_WINDOW(pencere), GTK_WIN_POS_CENTER);
  if (GdkPixbuf* simge = simge_yukle(*uyg)) {
    gtk_window_set_icon(GTK_WINDOW(pencere), simge);
    g_object_unref(simge);
  }
  if (!ayar.yakinlastirma_tuslari) g_signal_connect(pencere, "key-press-event", G_CALLBACK(tus_basildi), uyg);
  g_signal_connect(pencere, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer veri) {
                     auto* u = static_cast<Uygulama*>(veri);
                     u->pencere = nullptr;
                     u->gorunum = nullptr;
                     u->sayfa_hazir = false;
                     gtk_main_quit();
                   }),
                   uyg);
  gtk_container_add(GTK_CONTAINER(pencere), GTK_WIDGET(gorunum));

  const std::string adres = std::string(kSayfaKaynagi) + "/" + ayar.sayfa;
  webkit_web_view_load_uri(gorunum, adres.c_str());
  if (ayar.gorunur) {
    gtk_widget_show_all(pencere);
    if (ayar.odakli) gtk_widget_grab_focus(GTK_WIDGET(gorunum));
  }
  gtk_main();
  return {};
}

}  // namespace norel::kabuk
