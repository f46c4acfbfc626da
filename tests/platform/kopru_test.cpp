// The real shell in a real window (run under Xvfb): the page bridge, events,
// the URL opener with its link rule, and no second window. A test page
// drives every case and hands its findings back through the bridge itself.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>

#include "destek/gecici_klasor.hpp"
#include "kabuk/pencere.hpp"
#include "lib/baslangic.hpp"
#include "pencere_destegi.hpp"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

fs::path gecici_kok;
fs::path kayit_dosyasi;
std::string sayfa_metni;

struct Oturum {
  json rapor;
  int ust_pencere = 0;
  std::string pencere_kimligi;
  bool bitti = false;
};
Oturum oturum;

std::vector<std::string> kayitlar() { return pencere_destegi::kayitlar(kayit_dosyasi); }

using norel::kabuk::Yanitlayici;

norel::kabuk::UygulamaSahibi uygulama;
norel::kabuk::OlayYayici yayici;

constexpr auto birlesir = norel::kabuk::Birlesme::birlesebilir;

// The test's own commands: answer at once, fail, answer from another
// thread, answer with text that looks like code, never answer, emit events,
// click with the real pointer, and report. False for an unknown name.
bool komut_calistir(const norel::kabuk::OlayYayici& yay, std::string_view ad, const std::string& arg,
                    const Yanitlayici& yanit) {
  if (ad == "yanki") return yanit(arg), true;
  if (ad == "hatali") return yanit(norel::ortak::hata("Sunucuya ulaşılamadı: \"bağlantı\" koptu\nikinci satır")), true;
  if (ad == "asenkron") {
    std::thread([arg, yanit] {
      const auto n = json::parse(arg).at("n").get<int>();
      yanit(json{{"n", n}, {"is_parcacigi", "ayri"}}.dump());
    }).detach();
    return true;
  }
  // Ill-formed UTF-8 as a service's reason phrase or a folder name brings it.
  if (ad == "bozuk_utf8_hata") return yanit(norel::ortak::hata("Sunucu hatası: 500 K\xf6t\xfc")), true;
  if (ad == "bozuk_utf8") {
    yay("bozuk", "{\"klasor\":\"/oyun/\xff\"}");
    return yanit(std::string("{\"klasor\":\"/oyun/\xff\xfe\"}")), true;
  }
  if (ad == "kod_gibi") return yanit(std::string("\"window.__kodCalisti = 1\"")), true;
  if (ad == "yanitsiz") return true;  // the responder is dropped unanswered
  // A command thread that cannot start: the dispatcher throws after keeping
  // the responder, as std::thread does.
  if (ad == "baslamayan") {
    std::thread([yanit] { std::this_thread::sleep_for(std::chrono::seconds(5)); }).detach();
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  }
  if (ad == "kayitlar") return yanit(json(kayitlar()).dump()), true;
  if (ad == "olaylari_yay") {
    const auto adet = json::parse(arg).at("adet").get<int>();
    std::thread([yay, adet, yanit] {
      yanit(std::string("null"));
      for (int i = 0; i < adet; ++i) yay("ilerleme", json{{"i", i}}.dump(), birlesir);
      yay("bildirim", json{{"son", true}, {"metin", "bitti \"tamam\" </script>"}}.dump());
    }).detach();
    return true;
  }
  // A download as fast as it gets: a burst of progress events and the
  // answer right behind them, from the same worker thread.
  if (ad == "hizli_indir") {
    const auto a = json::parse(arg);
    std::thread([yay, a, yanit] {
      const int ilk = a.at("ilk").get<int>();
      const int adet = a.at("adet").get<int>();
      for (int i = ilk; i < ilk + adet; ++i) yay("ilerleme", json{{"i", i}}.dump(), birlesir);
      yanit(json(ilk + adet - 1).dump());
    }).detach();
    return true;
  }
  if (ad == "tikla") {
    const auto a = json::parse(arg);
    std::thread([a, yanit] {
      std::string komut = "xdotool mousemove --sync --window " + oturum.pencere_kimligi + " " +
                          std::to_string(a.at("x").get<int>()) + " " + std::to_string(a.at("y").get<int>());
      if (a.at("ctrl").get<bool>())
        komut += " keydown Control_L click 1 keyup Control_L";
      else
        komut += " click 1";
      const int durum = std::system(komut.c_str());
      if (durum == 0)
        yanit(std::string("null"));
      else
        yanit(norel::ortak::hata("xdotool başarısız: " + std::to_string(durum)));
    }).detach();
    return true;
  }
  if (ad == "bitti") {
    oturum.rapor = json::parse(arg);
    oturum.bitti = true;
    for (GtkWindow* p : pencere_destegi::ust_pencereler()) {
      if (gtk_window_get_window_type(p) == GTK_WINDOW_TOPLEVEL && gtk_widget_get_visible(GTK_WIDGET(p))) {
        ++oturum.ust_pencere;
      }
    }
    yanit(std::string("null"));
    gtk_main_quit();
    return true;
  }
  return false;
}

// Answers every name exactly once, an unknown one with an error, as the
// launcher's dispatcher does.
void dagit(const norel::kabuk::OlayYayici& yay, std::string_view ad, std::string arg, Yanitlayici yanit) {
  if (!komut_calistir(yay, ad, arg, yanit)) yanit(norel::ortak::hata("Bilinmeyen komut: " + std::string(ad)));
}

class Kopru : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    static bool kuruldu = false;
    if (kuruldu) return;
    kuruldu = true;
    static const auto sikisik = pencere_destegi::sikistir(sayfa_metni);
    static const norel::kabuk::sayfa::Dosya tablo[] = {{"/index.html", sikisik, sayfa_metni.size(), "text/html"}};
    auto y = norel::yapilandirma_kur();
    ASSERT_TRUE(y);
    // The fixture keeps its script and style inline, which the launcher's
    // policy forbids; the policy has its own window test.
    y->icerik_guvenlik_politikasi.reset();
    auto uyg = norel::kabuk::uygulama_olustur(*y, tablo, {});
    ASSERT_TRUE(uyg) << uyg.error();
    uygulama = std::move(*uyg);
    norel::kabuk::url_acici_kaydet(*uygulama);
    yayici = norel::kabuk::olay_yayici(*uygulama);
    auto yay = yayici;
    norel::kabuk::dagitici_kaydet(*uygulama, [yay](std::string_view ad, std::string arg, Yanitlayici yanit) {
      dagit(yay, ad, std::move(arg), std::move(yanit));
    });
    // Emitted before the window exists: must wait for the page.
    yay("erken", R"({"sira":1})");
    yay("erken", R"({"sira":2})");
    pencere_destegi::pencere_kimligini_bekle(oturum.pencere_kimligi);
    auto s = norel::kabuk::calistir(*uygulama);
    ASSERT_TRUE(s) << s.error();
  }

  const json& r() { return oturum.rapor; }
};

TEST_F(Kopru, SayfaSonunaKadarCalisti) {
  ASSERT_TRUE(oturum.bitti);
  ASSERT_FALSE(r().contains("hata")) << r().dump(2);
  EXPECT_EQ(r().at("kopru_var"), true);
  EXPECT_EQ(r().at("adres"), "norel://uygulama/index.html");
}

// The channel and the key stay in the bridge's own script world: page
// script that replaces what a bridge would call never sees the key, and
// neither the page nor an about:blank frame reaches the channel.
TEST_F(Kopru, AnahtarKopruDunyasindaKalir) {
  EXPECT_EQ(r().at("kanal_sayfada"), false);
  EXPECT_EQ(r().at("kanal_cercevede"), false);
  EXPECT_FALSE(r().contains("cerceveden")) << r().at("cerceveden").dump();
  EXPECT_EQ(r().at("anahtar_sizdi"), false);
}

TEST_F(Kopru, SonucJsonVeriOlarakDoner) {
  EXPECT_EQ(
      r().at("yanki"),
      json({{"a", "çğış \"q\" \\ \n\u2028</script>"}, {"b", {1, 2.5, true, nullptr}}, {"c", {{"d", json::object()}}}}));
  EXPECT_EQ(r().at("arg_yok"), json::object());
  EXPECT_EQ(r().at("kod"), "window.__kodCalisti = 1");
  EXPECT_EQ(r().at("kod_calisti"), false);
}

TEST_F(Kopru, HataMetniErrorMesajiOlur) {
  EXPECT_EQ(r().at("hatali"),
            json({{"error", true}, {"mesaj", "Sunucuya ulaşılamadı: \"bağlantı\" koptu\nikinci satır"}}));
  EXPECT_EQ(r().at("bilinmeyen"), json({{"error", true}, {"mesaj", "Bilinmeyen komut: YANKI"}}));
  EXPECT_EQ(r().at("yanitsiz"), json({{"error", true}, {"mesaj", "Komut yanıt vermedi."}}));
  EXPECT_EQ(r().at("baslamayan"), json({{"error", true}, {"mesaj", "Komut başlatılamadı."}}));
}

TEST_F(Kopru, GecersizUtf8OnarilmisMetinOlarakUlasir) {
  EXPECT_EQ(r().at("bozuk_utf8_hata"), json({{"error", true}, {"mesaj", "Sunucu hatası: 500 K\uFFFDt\uFFFD"}}));
  EXPECT_EQ(r().at("bozuk_utf8"), json({{"klasor", "/oyun/\uFFFD\uFFFD"}}));
  EXPECT_EQ(r().at("bozuk_olay"), json({{"klasor", "/oyun/\uFFFD"}}));
}

TEST_F(Kopru, AyriIsParcacigindanYanit) {
  EXPECT_EQ(r().at("asenkron"),
            json::array({{{"n", 1}, {"is_parcacigi", "ayri"}}, {{"n", 2}, {"is_parcacigi", "ayri"}}}));
}

TEST_F(Kopru, OlaylarSiraylaSonuncusuMutlaka) {
  EXPECT_EQ(r().at("erken"), json::array({{{"sira", 1}}, {{"sira", 2}}}));
  EXPECT_EQ(r().at("bildirim"), json({{"son", true}, {"metin", "bitti \"tamam\" </script>"}}));
  const auto& il = r().at("ilerleme");
  EXPECT_EQ(il.at("sirali"), true);
  EXPECT_EQ(il.at("son"), 2999);
  EXPECT_GE(il.at("adet").get<int>(), 1);
  EXPECT_LE(il.at("adet").get<int>(), 3000);
  EXPECT_EQ(r().at("iptal_sonrasi"), 0);
  std::printf("ilerleme: 3000 olaydan %d tanesi sayfaya ulaştı\n", il.at("adet").get<int>());
}

TEST_F(Kopru, YanitOncekiOlaylariGecmez) {
  const auto& turlar = r().at("hizli_indir");
  ASSERT_EQ(turlar.size(), 5u);
  for (const auto& t : turlar) EXPECT_EQ(t.at("gorulen"), t.at("beklenen")) << turlar.dump();
}

TEST_F(Kopru, AdresAciciYalnizIzinliSemalar) {
  EXPECT_EQ(r().at("ac_betik"), json({{"error", true}, {"mesaj", "Bu adres açılamaz: javascript:void(0)"}}));
  EXPECT_EQ(r().at("ac_dosya"), json({{"error", true}, {"mesaj", "Bu adres açılamaz: file:///etc/passwd"}}));
  EXPECT_EQ(r().at("betik_calisti"), false);
}

TEST_F(Kopru, BaglantiKurali) {
  // What the page's own click listener saw after the bridge's listener.
  const json beklenen = json::array({
      {{"id", "bos"}, {"iptal", true}},     // _blank: taken by the opener
      {{"id", "duz"}, {"iptal", false}},    // plain click: left to the page
      {{"id", "duz"}, {"iptal", true}},     // Ctrl+click: taken by the opener
      {{"id", "acan"}, {"iptal", false}},   // a button, not a link
      {{"id", "betik"}, {"iptal", false}},  // javascript: is not for the opener
  });
  EXPECT_EQ(r().at("tiklamalar"), beklenen);
  EXPECT_EQ(r().at("acilan_pencere"), true) << "window.open creates no window";
}

TEST_F(Kopru, DisaridaAcilirPencereAcilmaz) {
  auto k = kayitlar();
  std::sort(k.begin(), k.end());
  const std::vector<std::string> beklenen = {"https://ornek.test/bos", "https://ornek.test/duz",
                                             "https://ornek.test/pencere", "https://ornek.test/politika",
                                             "https://ornek.test/son"};
  EXPECT_EQ(k, beklenen);
  EXPECT_EQ(oturum.ust_pencere, 1);
}

// Runs last: the application goes while an emitter is still held, as a
// command thread still running after the window closed holds one. Emitting
// then, from another thread and from the main loop, reaches nothing freed.
TEST_F(Kopru, UygulamaGittiktenSonraYayiciZararsiz) {
  ASSERT_TRUE(uygulama);
  uygulama.reset();
  for (GtkWindow* p : pencere_destegi::ust_pencereler()) {
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(p))) << "the window went with the application";
  }
  std::thread([] {
    for (int i = 0; i < 100; ++i) yayici("gec", json{{"i", i}}.dump(), i % 2 ? birlesir : norel::kabuk::Birlesme::ayri);
  }).join();
  yayici("gec", "{}");
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  SUCCEED();
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Before anything asks GLib for the user's folders.
  char sablon[] = "/tmp/norel-kopru-XXXXXX";
  gecici_kok = mkdtemp(sablon);
  kayit_dosyasi = pencere_destegi::adres_kaydedici_kur(gecici_kok);
  sayfa_metni = destek::dosya_oku(NOREL_KOPRU_SAYFASI);
  const int sonuc = RUN_ALL_TESTS();
  std::error_code yok;
  fs::remove_all(gecici_kok, yok);
  return sonuc;
}
