// Server status and announcements against the service simulator, through
// the dispatcher as the page calls them.
#include "hesap/durum.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>

#include "destek/hesap_ortami.hpp"
#include "lib/cekirdek.hpp"

namespace {

// Runs the server status and announcement commands from the dispatcher down to a simulated service
// and compares the answer text that comes back. A test first prepares the simulator, with a stored
// record or with a fault that replaces the normal answer, then invokes a command by name and
// checks the JSON or the error text. The table tests replace the fault for every row, since one
// left over could answer the next call. The last test sends two calls without waiting in between,
// to show that their answers do not mix.
class Durum : public destek::HesapOrtami {
 protected:
  void SetUp() override {
    HesapOrtami::SetUp();
    // Has to follow the base set-up, because ortamdan_ayarlar takes the settings from the
    // environment at this moment.
    cekirdek_ = std::make_unique<norel::Cekirdek>(norel::ortamdan_ayarlar(), nullptr, norel::durum_komutlari());
  }

  norel::Cevap cagir(std::string_view ad) {
    // Turns the callback into a return value: get() blocks until the callback has filled the
    // promise. The promise may be captured by reference because this function does not return
    // before that.
    std::promise<norel::Cevap> soz;
    cekirdek_->dagitici().dagit(ad, "{}", [&](norel::Cevap c) { soz.set_value(std::move(c)); });
    return soz.get_future().get();
  }

  // Serves `govde` with status `kod` from `yol`, replacing earlier faults.
  void sun(std::string_view yol, int kod, const std::string& govde, const std::string& tur = "application/json") {
    // A failed ASSERT leaves only this helper, not the calling test, which would then go on
    // without the new fault.
    ASSERT_TRUE(hizmet().arizalari_temizle().has_value());
    ariza({.yol = std::string(yol), .tur = "durum", .kod = kod, .govde = govde, .icerik_turu = tur});
  }

  std::unique_ptr<norel::Cekirdek> cekirdek_;
};

// One table row: a body served with a status code, and the exact answer expected for it.
struct Vaka {
  const char* ad;
  int kod;
  std::string govde;
  norel::Cevap beklenen;
};

// Builds the failure side of a Cevap. Without std::unexpect the text would become a success value,
// as the plain strings in the tables do.
norel::Cevap hata(std::string metin) { return norel::Cevap(std::unexpect, std::move(metin)); }

// The status code plays no part: a 503 with a valid record yields that record, and a 200 with an
// unreadable body fails. Missing members become false or 0, unknown ones are dropped, and an array
// fills the members by position, so [true,true] gives ok and acik true with oyuncu 0.
TEST_F(Durum, DurumaYalnizGovdeKararVerir) {
  const std::string okunamadi = "Durum bilgisi okunamadı.";
  // The number rows mark the limits: -3 passes unchanged, 1e2 fails although it equals 100, and
  // 9223372036854775808 is one more than a signed 64-bit integer can hold.
  const std::vector<Vaka> vakalar = {
      {"open", 200, R"({"ok":true,"acik":true,"oyuncu":152})", R"({"ok":true,"acik":true,"oyuncu":152})"},
      {"empty object", 200, "{}", R"({"ok":false,"acik":false,"oyuncu":0})"},
      {"as an array", 200, R"([true,true])", R"({"ok":true,"acik":true,"oyuncu":0})"},
      {"negative count", 200, R"({"oyuncu":-3})", R"({"ok":false,"acik":false,"oyuncu":-3})"},
      {"extra member", 200, R"({"mesaj":"Bakım 14:00","acik":true})", R"({"ok":false,"acik":true,"oyuncu":0})"},
      {"503 with a record", 503, R"({"ok":false,"acik":false,"oyuncu":7})", R"({"ok":false,"acik":false,"oyuncu":7})"},
      {"503 with HTML", 503, "<html><body>Service Unavailable</body></html>", hata(okunamadi)},
      {"fraction", 200, R"({"oyuncu":12.5})", hata(okunamadi)},
      {"exponent", 200, R"({"oyuncu":1e2})", hata(okunamadi)},
      {"beyond 64 bits", 200, R"({"oyuncu":9223372036854775808})", hata(okunamadi)},
      {"count as a string", 200, R"({"oyuncu":"12"})", hata(okunamadi)},
      {"count as null", 200, R"({"oyuncu":null})", hata(okunamadi)},
      {"acik twice", 200, R"({"acik":true,"acik":false})", hata(okunamadi)},
      {"trailing text", 200, R"({"acik":true}})", hata(okunamadi)},
      {"empty body", 200, "", hata(okunamadi)},
  };
  for (const auto& v : vakalar) {
    SCOPED_TRACE(v.ad);
    sun("/api/launcher/durum", v.kod, v.govde);
    EXPECT_EQ(cagir("sunucu_durumu"), v.beklenen);
  }
  const auto kayit = istekler();
  ASSERT_FALSE(kayit.empty());
  EXPECT_EQ(kayit[0].yontem, "GET");
  EXPECT_EQ(kayit[0].yol, "/api/launcher/durum");
  EXPECT_EQ(kayit[0].govde, "");
  // The status query must identify neither the client nor the account.
  for (const char* yasak : {"content-type", "user-agent", "authorization", "cookie"}) {
    EXPECT_EQ(kayit[0].baslik_sayisi(yasak), 0u) << yasak;
  }
}

// The two faults end differently: `kes` gives the unreachable text with a varying tail, hence the
// prefix check, while `eksik` gives the same fixed text as a body that cannot be parsed.
TEST_F(Durum, DurumAktarimHatalari) {
  ariza({.yol = "/api/launcher/durum", .tur = "kes", .kez = 1});
  auto c = cagir("sunucu_durumu");
  ASSERT_FALSE(c.has_value());
  EXPECT_TRUE(c.error().starts_with("Sunucuya ulaşılamadı: ")) << c.error();

  ariza({.yol = "/api/launcher/durum", .tur = "eksik", .kez = 1, .bayt = 4});
  EXPECT_EQ(cagir("sunucu_durumu"), hata("Durum bilgisi okunamadı."));
}

TEST_F(Durum, DuyurularDurumGovdeVeOkSirasiylaDenetlenir) {
  const std::string haber_yolu = "/api/launcher/haberler";
  // This body is valid and says ok, yet the 503 alone makes the command fail; the status command
  // would have accepted it.
  sun(haber_yolu, 503, R"({"ok":true,"haberler":[]})");
  auto c = cagir("haberler");
  ASSERT_FALSE(c.has_value());
  EXPECT_EQ(c.error(), "Duyurular alınamadı: HTTP 503 Service Unavailable");

  // A missing list becomes [], missing fields become empty strings, and the item ["B","E"] fills
  // baslik and etiket by position. With ok false the items are not passed on.
  const std::vector<Vaka> vakalar = {
      {"only ok", 200, R"({"ok":true})", "[]"},
      {"missing fields", 200, R"({"ok":true,"haberler":[{"baslik":"Yama 1.2","tarih":"3 Mart"},["B","E"]]})",
       R"([{"baslik":"Yama 1.2","etiket":"","tarih":"3 Mart","renk":""},{"baslik":"B","etiket":"E","tarih":"","renk":""}])"},
      {"empty object", 200, "{}", hata("Duyuru servisi şu an yanıt vermiyor.")},
      {"ok false", 200, R"({"ok":false,"haberler":[{"baslik":"x"}]})", hata("Duyuru servisi şu an yanıt vermiyor.")},
  };
  for (const auto& v : vakalar) {
    SCOPED_TRACE(v.ad);
    sun(haber_yolu, v.kod, v.govde);
    EXPECT_EQ(cagir("haberler"), v.beklenen);
  }

  for (const std::string& govde : {std::string(R"({"ok":true,"haberler":[{"tarih":20240301}]})"),
                                   std::string(R"({"ok":true,"haberler":[{"renk":null}]})"),
                                   std::string(R"({"ok":true} [])"), std::string("<html></html>")}) {
    SCOPED_TRACE(govde);
    sun(haber_yolu, 200, govde);
    c = cagir("haberler");
    ASSERT_FALSE(c.has_value());
    EXPECT_TRUE(c.error().starts_with("Duyurular çözülemedi: ")) << c.error();
    // The prefix alone would satisfy the check above; a reason has to follow it.
    EXPECT_GT(c.error().size(), std::string("Duyurular çözülemedi: ").size());
  }
}

// The items go in with renk before baslik and come out in the fixed field order, with the list
// order kept. The tags in the titles pass through unescaped, so whoever shows them receives
// markup.
TEST_F(Durum, TumDuyurularServisinSirasiyla) {
  std::string govde = R"({"ok":true,"haberler":[)";
  std::string beklenen = "[";
  for (int i = 0; i < 10; ++i) {
    const std::string n = std::to_string(i);
    govde += (i ? "," : "") + std::string(R"({"renk":"#a0b0c)") + n + R"(","baslik":"<b>Haber )" + n + R"(</b>"})";
    beklenen += (i ? "," : "") + std::string(R"({"baslik":"<b>Haber )") + n +
                R"(</b>","etiket":"","tarih":"","renk":"#a0b0c)" + n + R"("})";
  }
  govde += "]}";
  beklenen += "]";
  ASSERT_TRUE(hizmet().haberler(govde).has_value());
  EXPECT_EQ(cagir("haberler"), norel::Cevap(beklenen));
}

// The same two faults as for the status, but here the cut connection keeps the announcement prefix
// and the incomplete body is reported as a decoding error with a reason.
TEST_F(Durum, AnnouncementTransportFailures) {
  ariza({.yol = "/api/launcher/haberler", .tur = "kes", .kez = 1});
  auto c = cagir("haberler");
  ASSERT_FALSE(c.has_value());
  EXPECT_TRUE(c.error().starts_with("Duyurular alınamadı: ")) << c.error();

  ariza({.yol = "/api/launcher/haberler", .tur = "eksik", .kez = 1, .bayt = 4});
  c = cagir("haberler");
  ASSERT_FALSE(c.has_value());
  EXPECT_TRUE(c.error().starts_with("Duyurular çözülemedi: ")) << c.error();
}

TEST_F(Durum, YonlendirmelerYalnizServisIcindeIzlenir) {
  // Plays the foreign host. Its records are valid, so a redirect that was followed would show as a
  // successful answer.
  auto baska = destek::Benzetici::baslat();
  ASSERT_TRUE(baska.has_value()) << baska.error();
  ASSERT_TRUE(baska->durum(R"({"ok":true,"acik":true,"oyuncu":7})").has_value());
  ASSERT_TRUE(baska->haberler(R"({"ok":true})").has_value());
  for (const char* yol : {"/api/launcher/durum", "/api/launcher/haberler"}) {
    ariza({.yol = yol, .tur = "yonlendir", .kez = 1, .kod = 307, .konum = baska->taban() + yol});
  }
  EXPECT_EQ(cagir("sunucu_durumu"), hata("Durum bilgisi okunamadı."));
  EXPECT_EQ(cagir("haberler"),
            hata("Duyurular alınamadı: başka bir sunucuya yönlendirme izlenmedi (HTTP 307 Temporary Redirect)"));
  auto oradaki = baska->istekler();
  ASSERT_TRUE(oradaki.has_value()) << oradaki.error();
  // Not even a request may reach the other host; discarding its answer would not be enough.
  EXPECT_TRUE(oradaki->empty());

  ASSERT_TRUE(hizmet().durum(R"({"ok":true,"acik":true,"oyuncu":3})").has_value());
  // The target is the path just asked for, so `kez` = 1 is what ends the loop: the first request
  // gets the 302, the followed one the stored record.
  ariza({.yol = "/api/launcher/durum", .tur = "yonlendir", .kez = 1, .kod = 302, .konum = "/api/launcher/durum"});
  EXPECT_EQ(cagir("sunucu_durumu"), norel::Cevap(R"({"ok":true,"acik":true,"oyuncu":3})"));
}

TEST_F(Durum, ArdArdaIkiDurumCagrisininHerBiriKendiYanitiniAlir) {
  ASSERT_TRUE(hizmet().durum(R"({"ok":true,"acik":true,"oyuncu":5})").has_value());
  // Whichever request arrives first meets the one-time fault.
  ariza({.yol = "/api/launcher/durum", .tur = "durum", .kez = 1, .kod = 502, .govde = "<html></html>"});
  std::promise<norel::Cevap> a, b;
  cekirdek_->dagitici().dagit("sunucu_durumu", "{}", [&](norel::Cevap c) { a.set_value(std::move(c)); });
  cekirdek_->dagitici().dagit("sunucu_durumu", "{}", [&](norel::Cevap c) { b.set_value(std::move(c)); });
  std::vector<norel::Cevap> cevaplar = {a.get_future().get(), b.get_future().get()};
  const norel::Cevap kayit(R"({"ok":true,"acik":true,"oyuncu":5})");
  const norel::Cevap okunamadi = hata("Durum bilgisi okunamadı.");
  // Which caller meets the 502 is not fixed, so the answers are counted instead of matched by
  // position. Two equal answers would mean that one result was shared.
  EXPECT_EQ(std::count(cevaplar.begin(), cevaplar.end(), kayit), 1);
  EXPECT_EQ(std::count(cevaplar.begin(), cevaplar.end(), okunamadi), 1);
  EXPECT_EQ(istekler().size(), 2u);
}

}  // namespace
