// The URL opener's address check and the event queue of the shell.
#include <gtest/gtest.h>

#include <thread>

#include "kabuk/adres.hpp"
#include "kabuk/olay.hpp"

namespace norel::kabuk {
namespace {

// Checks two separate parts of the shell: a predicate that decides from the address text alone
// whether it may be opened, and a queue that emitters fill and one consumer drains with al. An add
// returns true when it finds the queue empty, so one wake-up covers whatever gathers until the
// next drain. Merging looks no further back than the last entry, which keeps the order across
// different events. The last test shows how an event becomes script text.
TEST(Adres, YalnizIzinliSemalar) {
  // The scheme must match whole, in either case: HTTPS passes while httpsx and 1http do not. A
  // bare "https:" fails because nothing follows the colon, and a space or line break spoils an
  // otherwise good address, at the front as well as inside.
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

constexpr Birlesme birlesir = Birlesme::birlesebilir;
constexpr Birlesme ayri = Birlesme::ayri;

TEST(OlayKuyrugu, SiraKorunurBirlesebilenlerBirlesir) {
  OlayKuyrugu k;
  EXPECT_TRUE(k.ekle("ilerleme", "{\"inen\":1}", birlesir));
  EXPECT_FALSE(k.ekle("ilerleme", "{\"inen\":2}", birlesir));
  EXPECT_FALSE(k.ekle("durum", "{\"a\":1}", ayri));
  // The last entry is now a durum, so 3 starts a new entry. Merging it into the earlier ilerleme
  // would deliver it ahead of the durum. The next call then replaces 3 with 4.
  EXPECT_FALSE(k.ekle("ilerleme", "{\"inen\":3}", birlesir));
  EXPECT_FALSE(k.ekle("ilerleme", "{\"inen\":4}", birlesir));
  EXPECT_FALSE(k.ekle("durum", "{\"a\":2}", ayri));
  EXPECT_FALSE(k.ekle("durum", "{\"a\":3}", ayri));
  const auto olaylar = k.al();
  ASSERT_EQ(olaylar.size(), 5u);
  EXPECT_EQ(olaylar[0].json, "{\"inen\":2}");
  EXPECT_EQ(olaylar[1].json, "{\"a\":1}");
  EXPECT_EQ(olaylar[2].json, "{\"inen\":4}");
  EXPECT_EQ(olaylar[3].json, "{\"a\":2}");
  EXPECT_EQ(olaylar[4].json, "{\"a\":3}");
  EXPECT_TRUE(k.al().empty());
  EXPECT_TRUE(k.ekle("ilerleme", "{}", birlesir)) << "an emptied queue asks for a new delivery";
}

// The flag alone decides, not the name; and a mergeable event only replaces
// the last entry when that one is an event of its own name, never an answer.
TEST(OlayKuyrugu, BirlesmeBayragaVeSonGirdiyeBakar) {
  struct Durum {
    const char* ilk;  // queued mergeable first
    const char* ikinci;
    Birlesme birlesme;  // of the second
    std::vector<std::string> beklenen;
  };
  const Durum durumlar[] = {
      {"durum", "durum", birlesir, {"2"}},
      {"ilerleme", "ilerleme", ayri, {"1", "2"}},
      {"durum", "ilerleme", birlesir, {"1", "2"}},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(std::string(d.ilk) + " " + d.ikinci);
    OlayKuyrugu k;
    k.ekle(d.ilk, "1", birlesir);
    k.ekle(d.ikinci, "2", d.birlesme);
    std::vector<std::string> alinan;
    for (const auto& o : k.al()) alinan.push_back(o.json);
    EXPECT_EQ(alinan, d.beklenen);
  }
  OlayKuyrugu k;
  int cevaplar = 0;
  k.ekle("ilerleme", "1", birlesir);
  k.cevap_ekle([&] { ++cevaplar; });
  k.ekle("ilerleme", "2", birlesir);
  auto olaylar = k.al();
  ASSERT_EQ(olaylar.size(), 3u);
  EXPECT_EQ(olaylar[0].json, "1");
  // The consumer runs the answer itself; a count of exactly 1 shows that neither queueing nor
  // draining ran it before.
  olaylar[1].cevap();
  EXPECT_EQ(cevaplar, 1);
  EXPECT_EQ(olaylar[2].json, "2");
}

TEST(OlayKuyrugu, EsZamanliYayicilarSinirliKalir) {
  OlayKuyrugu k;
  std::vector<std::thread> isler;
  for (int t = 0; t < 4; ++t) {
    isler.emplace_back([&k, t] {
      // Each thread ends on i = 4999, so its last number ends in 9, as 34999 does for t = 3.
      // Nothing drains meanwhile, so the 20000 adds must merge into one entry.
      for (int i = 0; i < 5000; ++i) k.ekle("ilerleme", std::to_string(t * 10000 + i), birlesir);
    });
  }
  for (auto& i : isler) i.join();
  const auto olaylar = k.al();
  ASSERT_EQ(olaylar.size(), 1u);
  EXPECT_EQ(olaylar[0].json.back(), '9') << "the last event of some emitter is the one kept";
}

TEST(OlayBetigi, VeriDizeOlarakGider) {
  // The JSON text is escaped a second time to become a script string literal, so \" inside it
  // turns into \\\" and the page receives text, not an object.
  const std::string b = olay_betigi({"ilerleme", "{\"dosya\":\"a\\\"b</script>\\n\"}"});
  EXPECT_EQ(b,
            "window.__norelKopruOlay && window.__norelKopruOlay(\"ilerleme\", "
            "\"{\\\"dosya\\\":\\\"a\\\\\\\"b</script>\\\\n\\\"}\");");
}

}  // namespace
}  // namespace norel::kabuk
