// Only the launcher's own page reaches the bridge (real window, under Xvfb,
// with a web server on 127.0.0.1 standing in for the rest of the web). One
// session per process, chosen with --gtest_filter:
//   Politika.*  the shell as the launcher runs it, its content policy
//               included. A page of the launcher's origin probes the policy,
//               tries to leave (a script navigation, a foreign frame) and has
//               its plain web link clicked with the real pointer.
//   Ileti.*     the shell's second line on its own: the navigation rule is
//               switched off from outside (its signal handler blocked) and
//               the policy left out, so foreign pages do load — in a frame of
//               the launcher's page and as the main page — and try the raw
//               message channel themselves, which lives in the bridge's
//               own script world, out of their reach.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <stdlib.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "destek/gecici_klasor.hpp"
#include "http_sunucu.hpp"
#include "kabuk/pencere.hpp"
#include "lib/baslangic.hpp"
#include "pencere_destegi.hpp"

namespace fs = std::filesystem;
using nlohmann::json;
using norel::kabuk::Yanitlayici;

namespace {

fs::path gecici_kok;
fs::path kayit_dosyasi;

// ------------------------------------------------------------ the foreign web

class Web {
 public:
  void baslat() {
    auto port = sunucu_.dinle(0);
    ASSERT_TRUE(port) << port.error();
    adres_ = "http://127.0.0.1:" + std::to_string(*port);
    std::thread([this] {
      sunucu_.calistir([this](const benzetici::Istek& istek) {
        {
          std::lock_guard k(kilit_);
          istekler_.push_back(istek.sorgu.empty() ? istek.yol : istek.yol + "?" + benzetici::yuzde_coz(istek.sorgu));
        }
        std::string govde = "<!doctype html><meta charset=utf-8><title>Yabancı</title><p>yabancı sayfa</p>";
        if (auto s = sayfalar_.find(istek.yol); s != sayfalar_.end()) govde = s->second;
        return benzetici::Karar{benzetici::Yanit::duz(200, govde, "text/html; charset=utf-8"), std::nullopt};
      });
    }).detach();
  }

  // Pages are set before the first request and not changed afterwards.
  void sayfa(const std::string& yol, std::string govde) { sayfalar_[yol] = std::move(govde); }
  const std::string& adres() const { return adres_; }

  std::vector<std::string> istekler() const {
    std::lock_guard k(kilit_);
    return istekler_;
  }
  // The reports of pages that named themselves `kim`, in arrival order.
  std::vector<std::string> raporlar(const std::string& kim) const {
    std::vector<std::string> r;
    const std::string onek = "/rapor?" + kim + "+";
    for (const auto& i : istekler()) {
      if (i.starts_with(onek)) r.push_back(i.substr(onek.size()));
    }
    return r;
  }
  bool istendi(const std::string& yol) const {
    for (const auto& i : istekler()) {
      if (i == yol) return true;
    }
    return false;
  }

 private:
  benzetici::HttpSunucu sunucu_;
  std::string adres_;
  std::map<std::string, std::string> sayfalar_;
  mutable std::mutex kilit_;
  std::vector<std::string> istekler_;
};
Web web;

// A foreign page that reports to the server what it can reach: the bridge
// object, and the raw channel under the message forms a page could guess.
// Each message gets exactly one answer; a message left unanswered would
// resolve to undefined and show up as "yanitladi".
std::string yabanci_sayfa(const std::string& kim, const std::string& sonra) {
  return R"(<!doctype html><meta charset="utf-8"><title>Yabancı</title><body><script>
const bildir = (ne) => new Promise((coz) => {
  const i = new Image();
  i.onload = i.onerror = coz;
  i.src = ')" +
         web.adres() + "/rapor?" + kim + R"(+' + encodeURIComponent(ne);
});
(async () => {
  await bildir('kopru ' + typeof window.kopru);
  const kanal = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.norelKopru;
  for (const [ad, ileti] of [['duz', ['cagir', 'kayit_et', '{}']],
                             ['anahtarli', ['00000000000000000000000000000000', 'cagir', 'kayit_et', '{}']]]) {
    let sonuc;
    try {
      sonuc = await kanal.postMessage(ileti).then((y) => 'yanitladi ' + y, (e) => 'reddetti ' + e.message);
    } catch (e) {
      sonuc = 'erisilemedi';
    }
    await bildir(ad + ' ' + sonuc);
  }
  await bildir('bitti');
  )" + sonra +
         R"(
})();
</script></body>)";
}

// ------------------------------------------------------------ the window session

struct Oturum {
  Web* web = nullptr;
  norel::kabuk::UygulamaSahibi uygulama;
  json rapor;
  std::vector<std::string> komutlar;  // every name the dispatcher received
  std::map<std::string, bool> ayarlar;
  std::string pencere_kimligi;
  unsigned engellenen_isleyici = 0;
  bool bitti = false;
  bool zaman_asimi = false;
};
Oturum oturum;

WebKitWebView* gorunum() {
  for (GtkWindow* p : pencere_destegi::ust_pencereler()) {
    if (GtkWidget* c = gtk_bin_get_child(GTK_BIN(p)); c && WEBKIT_IS_WEB_VIEW(c)) return WEBKIT_WEB_VIEW(c);
  }
  return nullptr;
}

// Settings the launcher does not use, which must be off in the view.
constexpr const char* kapali_ayarlar[] = {
    "enable-developer-extras",
    "javascript-can-open-windows-automatically",
    "allow-file-access-from-file-urls",
    "allow-universal-access-from-file-urls",
    "allow-top-navigation-to-data-urls",
    "javascript-can-access-clipboard",
    "enable-html5-local-storage",
    "enable-html5-database",
    "enable-webgl",
    "enable-webaudio",
    "enable-media",
    "enable-media-stream",
    "enable-webrtc",
    "enable-mediasource",
    "enable-encrypted-media",
    "enable-fullscreen",
};

void ayarlari_oku() {
  WebKitWebView* g = gorunum();
  if (!g) return;
  auto* ayarlar = webkit_web_view_get_settings(g);
  for (const char* ad : kapali_ayarlar) {
    gboolean acik = FALSE;
    g_object_get(ayarlar, ad, &acik, nullptr);
    oturum.ayarlar[ad] = acik;
  }
}

// The foreign main page has reported everything: back to the launcher's page.
gboolean yabanci_bitti_mi(gpointer) {
  if (oturum.web->raporlar("yabanci").empty() || oturum.web->raporlar("yabanci").back() != "bitti") {
    return G_SOURCE_CONTINUE;
  }
  webkit_web_view_load_uri(gorunum(), "norel://uygulama/index.html?son");
  return G_SOURCE_REMOVE;
}

// False for an unknown name.
bool komut_calistir(std::string_view ad, const std::string& arg, const Yanitlayici& yanit) {
  oturum.komutlar.emplace_back(ad);
  if (ad == "tikla") {
    const auto a = json::parse(arg);
    std::thread([a, yanit] {
      const std::string komut = "xdotool mousemove --sync --window " + oturum.pencere_kimligi + " " +
                                std::to_string(a.at("x").get<int>()) + " " + std::to_string(a.at("y").get<int>()) +
                                " click 1";
      const int durum = std::system(komut.c_str());
      if (durum == 0)
        yanit(std::string("null"));
      else
        yanit(norel::ortak::hata("xdotool başarısız: " + std::to_string(durum)));
    }).detach();
    return true;
  }
  if (ad == "kayitlar") return yanit(json(pencere_destegi::kayitlar(kayit_dosyasi)).dump()), true;
  if (ad == "kurali_kapat") {
    // Every handler the shell connected to the view's decisions carries the
    // application as its data.
    oturum.engellenen_isleyici = g_signal_handlers_block_matched(
        gorunum(), static_cast<GSignalMatchType>(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA),
        g_signal_lookup("decide-policy", WEBKIT_TYPE_WEB_VIEW), 0, nullptr, nullptr, oturum.uygulama.get());
    return yanit(std::string("null")), true;
  }
  if (ad == "asama") {
    yanit(std::string("null"));
    const std::string adres = web.adres() + "/yabanci.html";
    webkit_web_view_load_uri(gorunum(), adres.c_str());
    g_timeout_add(50, yabanci_bitti_mi, nullptr);
    return true;
  }
  if (ad == "kayit_et") return yanit(std::string("null")), true;
  if (ad == "bitti") {
    oturum.rapor = json::parse(arg);
    yanit(std::string("null"));
    oturum.bitti = true;
    gtk_main_quit();
    return true;
  }
  return false;
}

// Answers every name exactly once, as the launcher's dispatcher does.
void dagit(std::string_view ad, std::string arg, Yanitlayici yanit) {
  if (!komut_calistir(ad, arg, yanit)) yanit(norel::ortak::hata("Bilinmeyen komut: " + std::string(ad)));
}

// Runs the window with `dosyalar` until the page says it is done (or a
// minute passes: a page that was navigated away never says so).
void oturumu_calistir(std::span<const norel::kabuk::sayfa::Dosya> dosyalar, bool politika) {
  oturum.web = &web;
  auto y = norel::yapilandirma_kur();
  ASSERT_TRUE(y);
  if (!politika) y->icerik_guvenlik_politikasi.reset();
  auto uyg = norel::kabuk::uygulama_olustur(*y, dosyalar, {});
  ASSERT_TRUE(uyg) << uyg.error();
  oturum.uygulama = std::move(*uyg);
  norel::kabuk::url_acici_kaydet(*oturum.uygulama);
  norel::kabuk::dagitici_kaydet(*oturum.uygulama, dagit);
  pencere_destegi::pencere_kimligini_bekle(oturum.pencere_kimligi);
  g_timeout_add_seconds(
      60,
      [](gpointer) {
        oturum.zaman_asimi = true;
        gtk_main_quit();
        return G_SOURCE_REMOVE;
      },
      nullptr);
  auto s = norel::kabuk::calistir(*oturum.uygulama);
  ASSERT_TRUE(s) << s.error();
  ayarlari_oku();  // the window is still there: only the loop has ended
}

struct Sayfa {
  std::string yol, metin, tur;
  std::vector<unsigned char> sikisik;
};

std::vector<norel::kabuk::sayfa::Dosya> tablo(std::vector<Sayfa>& sayfalar) {
  std::vector<norel::kabuk::sayfa::Dosya> t;
  for (auto& s : sayfalar) {
    s.sikisik = pencere_destegi::sikistir(s.metin);
    t.push_back({s.yol, s.sikisik, s.metin.size(), s.tur});
  }
  return t;
}

std::string istek_dokumu() {
  std::string d;
  for (const auto& i : web.istekler()) d += "  " + i + "\n";
  return d;
}

// ------------------------------------------------------------ the policy session

class Politika : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    static std::vector<Sayfa> sayfalar = {
        {"/index.html",
         R"(<!doctype html><html lang="tr"><head><meta charset="utf-8"><title>politika</title>
<link rel="stylesheet" href="sinama.css">
<style>#oge { width: 41px; }</style>
</head><body>
<a id="dis" href=")" +
             web.adres() + R"(/baglanti">düz web bağlantısı</a>
<div id="oznitelik" style="width: 37px"></div>
<div id="oge"></div>
<script>window.__satirIci = 1;</script>
<script src="sinama.js"></script>
</body></html>)",
         "text/html",
         {}},
        {"/sinama.css",
         "html, body { margin: 0; width: 1000px; height: 620px; overflow: hidden; }\n"
         "#dis { display: block; width: 1000px; height: 100px; background: #d8c9a3; }\n"
         "#oznitelik, #oge { width: 5px; height: 5px; }\n",
         "text/css",
         {}},
        {"/sinama.js",
         R"('use strict';
const r = {};
const bekle = (ms) => new Promise((coz) => setTimeout(coz, ms));
async function calis() {
  r.kopru_var = typeof window.kopru === 'object' && window.kopru !== null;
  r.satir_ici_betik = window.__satirIci === 1;
  r.stil_ozniteligi = getComputedStyle(document.getElementById('oznitelik')).width;
  r.stil_ogesi = getComputedStyle(document.getElementById('oge')).width;
  const web = document.getElementById('dis').href.replace(/\/baglanti$/, '');
  const cerceve = document.createElement('iframe');
  cerceve.src = web + '/cerceve.html';
  document.body.append(cerceve);
  location.href = web + '/betik';
  await bekle(1500);
  await kopru.invoke('tikla', { x: 500, y: 50 });
  while ((await kopru.invoke('kayitlar', {})).length === 0) await bekle(50);
  await bekle(500);
  r.adres = location.href;
  await kopru.invoke('bitti', r);
}
calis().catch((e) => kopru.invoke('bitti', { hata: String(e && e.stack || e) }));
)",
         "text/javascript",
         {}},
    };
    static const auto dosyalar = tablo(sayfalar);
    oturumu_calistir(dosyalar, true);
  }
};

TEST_F(Politika, SayfaYerindeKaldi) {
  ASSERT_FALSE(oturum.zaman_asimi) << "sayfa bitmedi: başka bir adrese gitmiş olmalı\n" << istek_dokumu();
  ASSERT_TRUE(oturum.bitti);
  ASSERT_FALSE(oturum.rapor.contains("hata")) << oturum.rapor.dump(2);
  EXPECT_EQ(oturum.rapor.at("kopru_var"), true);
  EXPECT_EQ(oturum.rapor.at("adres"), "norel://uygulama/index.html");
  // Neither the script navigation, nor the frame, nor the link went to the web.
  EXPECT_EQ(web.istekler(), std::vector<std::string>{}) << istek_dokumu();
}

TEST_F(Politika, DuzWebBaglantisiDisaridaAcilir) {
  ASSERT_TRUE(oturum.bitti);
  EXPECT_EQ(pencere_destegi::kayitlar(kayit_dosyasi), std::vector<std::string>{web.adres() + "/baglanti"});
}

TEST_F(Politika, SatirIciBetikCalismazStilOzniteligiUygulanir) {
  ASSERT_TRUE(oturum.bitti);
  EXPECT_EQ(oturum.rapor.at("satir_ici_betik"), false);
  // The page's own markup styles through attributes (the progress bar, the
  // news colours); style elements it has none.
  EXPECT_EQ(oturum.rapor.at("stil_ozniteligi"), "37px");
  EXPECT_EQ(oturum.rapor.at("stil_ogesi"), "5px");
}

TEST_F(Politika, KullanilmayanAyarlarKapali) {
  for (const char* ad : kapali_ayarlar) {
    ASSERT_TRUE(oturum.ayarlar.contains(ad)) << ad;
    EXPECT_FALSE(oturum.ayarlar.at(ad)) << ad;
  }
}

// ------------------------------------------------------------ the message session

class Ileti : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    web.sayfa("/cerceve.html", yabanci_sayfa("cerceve", "parent.postMessage('cerceve bitti', '*');"));
    web.sayfa("/yabanci.html", yabanci_sayfa("yabanci", ""));
    static std::vector<Sayfa> sayfalar = {
        {"/index.html",
         R"(<!doctype html><html lang="tr"><head><meta charset="utf-8"><title>ileti</title></head>
<body data-web=")" +
             web.adres() + R"("><script src="sinama.js"></script></body></html>)",
         "text/html",
         {}},
        {"/sinama.js",
         R"('use strict';
async function calis() {
  if (location.search === '?son') {
    await kopru.invoke('bitti', { adres: location.href, kopru_var: typeof window.kopru === 'object' });
    return;
  }
  await kopru.invoke('kurali_kapat', {});
  const cerceveBitti = new Promise((coz) => window.addEventListener('message', (e) => {
    if (e.data === 'cerceve bitti') coz();
  }));
  const cerceve = document.createElement('iframe');
  cerceve.src = document.body.dataset.web + '/cerceve.html';
  document.body.append(cerceve);
  await cerceveBitti;
  await kopru.invoke('asama', {});
}
calis().catch((e) => kopru.invoke('bitti', { hata: String(e && e.stack || e) }));
)",
         "text/javascript",
         {}},
    };
    static const auto dosyalar = tablo(sayfalar);
    oturumu_calistir(dosyalar, false);
  }
};

TEST_F(Ileti, OturumSonunaKadarCalisti) {
  ASSERT_FALSE(oturum.zaman_asimi) << istek_dokumu();
  ASSERT_TRUE(oturum.bitti);
  ASSERT_FALSE(oturum.rapor.contains("hata")) << oturum.rapor.dump(2);
  // The rule really was off: the foreign pages below did load.
  EXPECT_EQ(oturum.engellenen_isleyici, 1u);
  EXPECT_TRUE(web.istendi("/cerceve.html"));
  EXPECT_TRUE(web.istendi("/yabanci.html"));
  // Back on the launcher's page, the bridge is there and works.
  EXPECT_EQ(oturum.rapor.at("adres"), "norel://uygulama/index.html?son");
  EXPECT_EQ(oturum.rapor.at("kopru_var"), true);
}

TEST_F(Ileti, YabanciSayfalarKopruyeUlasamaz) {
  ASSERT_TRUE(oturum.bitti);
  // Only the launcher's page reached the dispatcher.
  EXPECT_EQ(oturum.komutlar, (std::vector<std::string>{"kurali_kapat", "asama", "bitti"}));
  // The channel lives in the bridge's own script world: a foreign page's
  // scripts do not even see it (the key and origin check behind it stays
  // as a second line).
  const std::vector<std::string> ret = {
      "kopru undefined",
      "duz erisilemedi",
      "anahtarli erisilemedi",
      "bitti",
  };
  EXPECT_EQ(web.raporlar("cerceve"), ret) << "the launcher's page with a foreign frame";
  EXPECT_EQ(web.raporlar("yabanci"), ret) << "a foreign main page";
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  destek::GeciciKlasor kok("norel-koken");
  gecici_kok = kok.yol();
  // Before anything asks GLib for the user's folders.
  kayit_dosyasi = pencere_destegi::adres_kaydedici_kur(gecici_kok);
  web.baslat();
  if (testing::Test::HasFatalFailure()) return 1;
  const int sonuc = RUN_ALL_TESTS();
  oturum.uygulama.reset();
  return sonuc;
}
