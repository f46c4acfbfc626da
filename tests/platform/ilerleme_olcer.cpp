#include "ilerleme_olcer.hpp"

#include <gtk/gtk.h>
#include <stdlib.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "destek/benzetici.hpp"
#include "kabuk/pencere.hpp"
#include "kimlik/cihaz_kimligi.hpp"
#include "kimlik/uygulama_klasoru.hpp"
#include "lib/baslangic.hpp"
#include "lib/cekirdek.hpp"

namespace ilerleme_olcer {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr std::string_view kRaporKomutu = "olcum_raporu";
constexpr std::string_view kYanitsizKomut = "yanitsiz_indir";
constexpr std::string_view kYanitsizRaporu = "yanitsiz_raporu";
constexpr gulong kMesgulMikrosaniye = 300'000;
// A bound on the whole run, not a measured figure: a page that never shows
// a result ends the run with an error instead of hanging it.
constexpr guint kSinirSaniye = 900;

// Evaluated into the page when it asks for the download, before any event of
// the download can reach it (both travel in order to the web process). It
// only reads the page: the listener runs after the page's own one, the
// animation frames sample what the page drew.
constexpr const char* kGozlemci = R"JS((() => {
  if (window.__ilerlemeOlcumu) return;
  const o = { alinan: 0, sonuctan_sonra: 0, kare: 0, boyama: 0, uyumsuz: 0, sure_s: 0, bosta_kare: 0, bosta_s: 0, son_metin: '',
              sonuc_metni: '', son_olay_tam: false, son_metin_tam: false, toplam: 0 };
  window.__ilerlemeOlcumu = o;
  const dolgu = document.getElementById('ana-dolgu');
  const ayrinti = document.getElementById('ana-durum-ayrinti');
  const durum = document.getElementById('ana-durum-metni');
  const bas = performance.now();
  let sonuc = false;
  let son = null;
  kopru.listen('ilerleme', (v) => {
    o.alinan++;
    if (sonuc) { o.sonuctan_sonra++; return; }
    son = v;
    const oran = v.toplam > 0 ? Math.min(100, (v.inen / v.toplam) * 100) : 0;
    const yuzde = /%(\S+)$/.exec(ayrinti.textContent);
    if (Math.abs(parseFloat(dolgu.style.width) - oran) > 1e-3 || !yuzde || yuzde[1] !== oran.toFixed(1)) o.uyumsuz++;
    o.son_metin = ayrinti.textContent;
  });
  let onceki = null;
  let bostaBas = 0;
  let raporlandi = false;
  const kare = () => {
    if (sonuc) {
      // After the result: the frames of a page with nothing to do, for the
      // rate the page draws at when nothing holds it back.
      if (o.bosta_kare++ === 0) bostaBas = performance.now();
      o.bosta_s = (performance.now() - bostaBas) / 1000;
      if (!raporlandi) requestAnimationFrame(kare);
      return;
    }
    o.kare++;
    const simdi = dolgu.style.width + '|' + ayrinti.textContent;
    if (simdi !== onceki) { o.boyama++; onceki = simdi; }
    requestAnimationFrame(kare);
  };
  requestAnimationFrame(kare);
  new MutationObserver(() => {
    const m = durum.textContent;
    if (sonuc || !(m.startsWith('Güncelleme tamamlandı') || m.startsWith('Güncelleme yapılamadı'))) return;
    sonuc = true;
    o.sure_s = (performance.now() - bas) / 1000;
    o.sonuc_metni = m;
    o.toplam = son ? son.toplam : 0;
    o.son_olay_tam = !!son && son.toplam > 0 && son.inen === son.toplam;
    const p = /^(.+) \/ (.+) — %(\S+)$/.exec(o.son_metin);
    o.son_metin_tam = !!p && p[1] === p[2] && p[3] === '100.0';
    // Late events, should any come, arrive within this while.
    setTimeout(() => {
      raporlandi = true;
      kopru.invoke('olcum_raporu', o);
    }, 1000);
  }).observe(durum, { childList: true, characterData: true, subtree: true });
})();)JS";

// After the download: a command that emits a burst of progress events from
// its own thread and then drops its responder unanswered. The page's error
// must come after the last of them.
constexpr const char* kYanitsizBetik = R"JS((async () => {
  let son = -1;
  await kopru.listen('ilerleme', (v) => { if (typeof v.i === 'number') son = v.i; });
  let hata = '';
  try { await kopru.invoke('yanitsiz_indir', {}); } catch (e) { hata = e.message; }
  kopru.invoke('yanitsiz_raporu', { son, hata });
})();)JS";

WebKitWebView* gorunum_bul() {
  GList* liste = gtk_window_list_toplevels();
  WebKitWebView* bulunan = nullptr;
  for (GList* p = liste; p && !bulunan; p = p->next) {
    GtkWidget* cocuk = gtk_bin_get_child(GTK_BIN(p->data));
    if (cocuk && WEBKIT_IS_WEB_VIEW(cocuk)) bulunan = WEBKIT_WEB_VIEW(cocuk);
  }
  g_list_free(liste);
  return bulunan;
}

void betik_calistir(const char* betik) {
  WebKitWebView* gorunum = gorunum_bul();
  if (!gorunum) return;
  webkit_web_view_evaluate_javascript(gorunum, betik, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

std::expected<void, std::string> ortami_kur(const fs::path& kok, destek::Benzetici& hizmet) {
  const fs::path ev = kok / "ev";
  for (const auto& [ad, yol] :
       {std::pair{"HOME", ev}, std::pair{"XDG_CONFIG_HOME", ev / ".config"},
        std::pair{"XDG_DATA_HOME", ev / ".local/share"}, std::pair{"XDG_CACHE_HOME", ev / ".cache"}}) {
    fs::create_directories(yol);
    ::setenv(ad, yol.c_str(), 1);
  }
  // The services the session bus starts (the key store) see the same homes.
  if (std::system("dbus-update-activation-environment HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME") != 0) {
    return std::unexpected("dbus-update-activation-environment başarısız");
  }
  ::setenv("RAZER_IVA", hizmet.taban().c_str(), 1);
  ::setenv("VADEZ_IRAZ", hizmet.yama_tabani().c_str(), 1);
  const std::string anahtar = "ilerleme-cihaz-anahtari-0123456789";
  if (auto r = hizmet.cihaz_ekle({.anahtar = anahtar, .kullanici = "demo", .cihaz_adi = "İlerleme"}); !r) {
    return std::unexpected(r.error());
  }
  if (auto r = norel::kimlik::CihazKimligi().kaydet(anahtar); !r) return std::unexpected("cihaz.bin: " + r.error());
  return {};
}

std::expected<void, std::string> yamayi_kur(destek::Benzetici& hizmet, const fs::path& dosya, const std::string& md5) {
  const std::string uid = "ilerleme-" + md5;
  const json liste = json::array(
      {{{"delete", 0}, {"name", "veri/buyuk.pak"}, {"size", fs::file_size(dosya)}, {"md5", md5}, {"uid", uid}}});
  if (auto r = hizmet.dosya_yolu(uid, dosya); !r) return std::unexpected(r.error());
  if (auto r = hizmet.yama_listesi(liste.dump()); !r) return std::unexpected(r.error());
  return {};
}

Olcum olcumu_oku(const json& r, std::uint64_t yayilan) {
  Olcum o;
  o.yayilan = yayilan;
  o.alinan = r.at("alinan").get<std::uint64_t>();
  o.sonuctan_sonra = r.at("sonuctan_sonra").get<std::uint64_t>();
  o.kare = r.at("kare").get<std::uint64_t>();
  o.boyama = r.at("boyama").get<std::uint64_t>();
  o.uyumsuz = r.at("uyumsuz").get<std::uint64_t>();
  o.sure_s = r.at("sure_s").get<double>();
  o.bosta_kare = r.at("bosta_kare").get<std::uint64_t>();
  o.bosta_s = r.at("bosta_s").get<double>();
  o.son_metin = r.at("son_metin").get<std::string>();
  o.sonuc_metni = r.at("sonuc_metni").get<std::string>();
  o.son_olay_tam = r.at("son_olay_tam").get<bool>();
  o.son_metin_tam = r.at("son_metin_tam").get<bool>();
  o.toplam = r.at("toplam").get<std::uint64_t>();
  return o;
}

}  // namespace

std::expected<Olcum, std::string> olc(const fs::path& dosya, const std::string& md5, const fs::path& kok,
                                      bool yanitsiz_komut) {
  using namespace norel;
  auto hizmet = destek::Benzetici::baslat({.demo = true});
  if (!hizmet) return std::unexpected(hizmet.error());
  if (auto r = ortami_kur(kok, *hizmet); !r) return std::unexpected(r.error());
  if (auto r = yamayi_kur(*hizmet, dosya, md5); !r) return std::unexpected(r.error());
  const fs::path oyun = kok / "oyun";
  fs::create_directories(oyun);

  auto ayar = yapilandirma_kur();
  if (!ayar) return std::unexpected(ayar.error());
  auto uygulama = kabuk::uygulama_olustur(*ayar, kabuk::sayfa::dosyalar(), {});
  if (!uygulama) return std::unexpected(uygulama.error());
  kabuk::Uygulama& uyg = **uygulama;

  auto yayilan = std::make_shared<std::atomic<std::uint64_t>>(0);
  std::string rapor;
  std::string yanitsiz;
  std::string hata;
  {
    // As the launcher builds it, with the game folder given; every event
    // the core emits is counted on its way to the shell.
    kabuk::OlayYayici asil = kabuk::olay_yayici(uyg);
    kabuk::OlayYayici sayan(
        kabuk::OlayYayici::Islev([asil, yayilan](std::string_view ad, std::string json, kabuk::Birlesme b) {
          if (ad == "ilerleme") yayilan->fetch_add(1, std::memory_order_relaxed);
          asil(ad, std::move(json), b);
        }));
    Cekirdek cekirdek(CekirdekAyarlari{oyun, hizmet->taban(), kimlik::uygulama_klasoru_yolu()}, std::move(sayan));
    kabuk::dagitici_kaydet(uyg, [&](std::string_view ad, std::string arg, kabuk::Yanitlayici yanit) {
      if (ad == kRaporKomutu) {
        rapor = std::move(arg);
        yanit(std::string("null"));
        if (yanitsiz_komut)
          betik_calistir(kYanitsizBetik);
        else
          gtk_main_quit();
        return;
      }
      // The command's thread runs while the main loop is held here, and the
      // loop is busy for a while after (drawing, say): its events and its
      // dropped responder are all waiting, and whatever took another way to
      // the page would be there long before them.
      if (ad == kYanitsizKomut) {
        std::thread([asil, yanit = std::move(yanit)]() mutable {
          for (int i = 0; i < kYanitsizOlay; ++i)
            asil("ilerleme", json{{"i", i}}.dump(), kabuk::Birlesme::birlesebilir);
          yanit = nullptr;
        }).join();
        g_timeout_add_full(
            G_PRIORITY_DEFAULT, 0,
            +[](gpointer) {
              g_usleep(kMesgulMikrosaniye);
              return G_SOURCE_REMOVE;
            },
            nullptr, nullptr);
        return;
      }
      if (ad == kYanitsizRaporu) {
        yanitsiz = std::move(arg);
        yanit(std::string("null"));
        gtk_main_quit();
        return;
      }
      if (ad == "guncellemeyi_uygula") betik_calistir(kGozlemci);
      cekirdek.dagitici().dagit(ad, std::move(arg), std::move(yanit));
    });
    const guint sinir = g_timeout_add_seconds(
        kSinirSaniye,
        +[](gpointer) {
          gtk_main_quit();
          return G_SOURCE_REMOVE;
        },
        nullptr);
    if (auto s = kabuk::calistir(uyg); !s) hata = s.error();
    if (!rapor.empty()) g_source_remove(sinir);
  }
  if (!hata.empty()) return std::unexpected(hata);
  if (rapor.empty()) return std::unexpected("sayfa indirmenin sonucunu göstermedi");
  Olcum o = olcumu_oku(json::parse(rapor), yayilan->load());
  if (yanitsiz_komut) {
    if (yanitsiz.empty()) return std::unexpected("yanıtsız komutun sonucu gelmedi");
    const json y = json::parse(yanitsiz);
    o.yanitsiz_son = y.at("son").get<std::int64_t>();
    o.yanitsiz_hata = y.at("hata").get<std::string>();
  }
  return o;
}

}  // namespace ilerleme_olcer
