// The URL opener's address check, what the window may navigate to, and the
// event queue of the shell.
#include <gtest/gtest.h>

#include <thread>

#include "platform/linux/gtk.adres.hpp"
#include "platform/linux/gtk.koken.hpp"
#include "platform/linux/gtk.olay.hpp"

namespace norel::kabuk {
namespace {

TEST(Adres, YalnizIzinliSemalar) {
  const std::pair<const char*, bool> durumlar[] = {
      {"https://norelvivoze.com/", true},
      {"http://norelvivoze.com/sifremi-unuttum", true},
      {"HTTPS://norelvivoze.com/", true},
      {"mailto:destek@norelvivoze.com", true},
      {"tel:+905550000000", true},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"norel://uygulama/index.html", false},
      {"ftp://norelvivoze.com/", false},
      {"data:text/html,x", false},
      {"httpsx://norelvivoze.com/", false},
      {"https:", false},
      {"", false},
      {":https://x", false},
      {"//norelvivoze.com/", false},
      {" https://norelvivoze.com/", false},
      {"https://norelvivoze.com/ --arg", false},
      {"https://norel\nvivoze.com/", false},
      {"1http://x", false},
  };
  for (const auto& [adres, beklenen] : durumlar) EXPECT_EQ(adres_acilabilir(adres), beklenen) << adres;
}

// Every navigation of a frame: the launcher's origin stays, a web link the
// player clicked goes to the browser, everything else is refused. Look-alike
// origins (other host, user part, port, scheme spelled inside the host) are
// foreign.
TEST(Gezinme, YalnizUygulamaKokeni) {
  using enum Gezinme;
  struct Durum {
    const char* adres;
    Gezinme tiklama;  // link clicked
    Gezinme diger;    // script, drop, form, frame, reload
  };
  const Durum durumlar[] = {
      {"norel://uygulama/index.html", izin, izin},
      {"norel://uygulama/", izin, izin},
      {"norel://uygulama/index.html?son#ekran", izin, izin},
      {"norel://uygulama/gorsel/logo.png", izin, izin},
      {"https://norelvivoze.com/", disarida_ac, reddet},
      {"http://127.0.0.1:8080/yabanci.html", disarida_ac, reddet},
      {"mailto:destek@norelvivoze.com", disarida_ac, reddet},
      {"tel:+905550000000", disarida_ac, reddet},
      {"file:///tmp/yerel.html", reddet, reddet},
      {"about:blank", reddet, reddet},
      {"data:text/html,<script>1</script>", reddet, reddet},
      {"javascript:alert(1)", reddet, reddet},
      {"blob:norel://uygulama/5d0c", reddet, reddet},
      {"norel://baska/index.html", reddet, reddet},
      {"norel://uygulama.kotu.test/index.html", reddet, reddet},
      {"norel://kotu@uygulama/index.html", reddet, reddet},
      {"norel://uygulama:80/index.html", reddet, reddet},
      {"norelx://uygulama/index.html", reddet, reddet},
      {"https://uygulama/index.html", disarida_ac, reddet},
      {"", reddet, reddet},
  };
  for (const auto& d : durumlar) {
    EXPECT_EQ(gezinme_karari(d.adres, true), d.tiklama) << d.adres;
    EXPECT_EQ(gezinme_karari(d.adres, false), d.diger) << d.adres;
  }
}

TEST(OlayKuyrugu, SiraKorunurIlerlemeBirlesir) {
  OlayKuyrugu k;
  EXPECT_TRUE(k.ekle("ilerleme", "{\"inen\":1}"));
  EXPECT_FALSE(k.ekle("ilerleme", "{\"inen\":2}"));
  EXPECT_FALSE(k.ekle("durum", "{\"a\":1}"));
  EXPECT_FALSE(k.ekle("ilerleme", "{\"inen\":3}"));
  EXPECT_FALSE(k.ekle("ilerleme", "{\"inen\":4}"));
  EXPECT_FALSE(k.ekle("durum", "{\"a\":2}"));
  EXPECT_FALSE(k.ekle("durum", "{\"a\":3}"));
  const auto olaylar = k.al();
  ASSERT_EQ(olaylar.size(), 5u);
  EXPECT_EQ(olaylar[0].json, "{\"inen\":2}");
  EXPECT_EQ(olaylar[1].json, "{\"a\":1}");
  EXPECT_EQ(olaylar[2].json, "{\"inen\":4}");
  EXPECT_EQ(olaylar[3].json, "{\"a\":2}");
  EXPECT_EQ(olaylar[4].json, "{\"a\":3}");
  EXPECT_TRUE(k.al().empty());
  EXPECT_TRUE(k.ekle("ilerleme", "{}")) << "an emptied queue asks for a new delivery";
}

TEST(OlayKuyrugu, EsZamanliYayicilarSinirliKalir) {
  OlayKuyrugu k;
  std::vector<std::thread> isler;
  for (int t = 0; t < 4; ++t) {
    isler.emplace_back([&k, t] {
      for (int i = 0; i < 5000; ++i) k.ekle("ilerleme", std::to_string(t * 10000 + i));
    });
  }
  for (auto& i : isler) i.join();
  const auto olaylar = k.al();
  ASSERT_EQ(olaylar.size(), 1u);
  EXPECT_EQ(olaylar[0].json.back(), '9') << "the last event of some emitter is the one kept";
}

TEST(OlayBetigi, VeriDizeOlarakGider) {
  const std::string b = olay_betigi({"ilerleme", "{\"dosya\":\"a\\\"b</script>\\n\"}"});
  EXPECT_EQ(b,
            "window.__norelKopruOlay && window.__norelKopruOlay(\"ilerleme\", "
            "\"{\\\"dosya\\\":\\\"a\\\\\\\"b</script>\\\\n\\\"}\");");
}

}  // namespace
}  // namespace norel::kabuk
