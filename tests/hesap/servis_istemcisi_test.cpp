// The account request against the service simulator: what goes on the wire
// and how each kind of answer or failure reads.
#include "hesap/servis_istemcisi.hpp"

#include <gtest/gtest.h>

#include <optional>

#ifdef _WIN32
#include "destek/ham_sunucu_win.hpp"
#else
#include "destek/ham_sunucu.hpp"
#endif
#include "destek/hesap_ortami.hpp"
#include "lib/ayarlar.hpp"

namespace {

using norel::GirisIstegi;
using norel::servis_istegi;
using norel::ServisYaniti;

// Requests go to the base address in servis_, which tests overwrite to aim at another server.
// Accounts and faults are set up through the fixture, and istekler() gives the requests its
// simulator has recorded.
class ServisIstemcisi : public destek::HesapOrtami {};

// The password holds a quote, a letter outside ASCII and a backslash, to exercise JSON escaping.
// The code is empty and must still be sent as a member.
const GirisIstegi kIstek{"ali", "p\"ş\\", "", "Ziver Evorovez — Linux x86_64"};

TEST_F(ServisIstemcisi, GovdeyiAlanSirasindaSikiVeYalnizIcerikTuruyleGonderir) {
  hesap({.kullanici = "ali", .sifre = "p\"ş\\"});
  auto y = servis_istegi(servis_, norel::kJetonYolu, kIstek);
  ASSERT_TRUE(y.has_value()) << y.error();
  EXPECT_TRUE(y->ok);
  EXPECT_EQ(y->kullanici, "ali");
  EXPECT_FALSE(y->jeton.empty());

  const auto kayit = istekler();
  ASSERT_EQ(kayit.size(), 1u);
  const auto& r = kayit[0];
  EXPECT_EQ(r.yontem, "POST");
  EXPECT_EQ(r.yol, "/api/launcher/jeton");
  EXPECT_EQ(r.sorgu, "");
  // Compared byte for byte: members in this order, no blanks, the quote and backslash escaped, and
  // the letters outside ASCII sent as plain UTF-8.
  EXPECT_EQ(r.govde, R"({"kullanici":"ali","sifre":"p\"ş\\","kod":"","cihaz_adi":"Ziver Evorovez — Linux x86_64"})");
  EXPECT_EQ(r.baslik_sayisi("content-type"), 1u);
  EXPECT_EQ(r.baslik("content-type"), "application/json");
  EXPECT_EQ(r.baslik("accept"), "*/*");
  for (const char* yasak : {"user-agent", "authorization", "cookie", "expect"}) {
    EXPECT_EQ(r.baslik_sayisi(yasak), 0u) << yasak;
  }
}

TEST_F(ServisIstemcisi, CihazGirisiGovdesindeYalnizAnahtarVar) {
  auto y = servis_istegi(servis_, norel::kCihazGirisYolu, norel::CihazGirisIstegi{"anahtar-ğ"});
  ASSERT_TRUE(y.has_value()) << y.error();
  // No device was registered for this key, so the sign-in is refused. A refusal is an answer with
  // ok false, not an error of the call.
  EXPECT_FALSE(y->ok);
  const auto kayit = istekler();
  ASSERT_EQ(kayit.size(), 1u);
  EXPECT_EQ(kayit[0].yol, "/api/launcher/cihaz/giris");
  EXPECT_EQ(kayit[0].govde, R"({"anahtar":"anahtar-ğ"})");
}

// One canned answer and how it must read. An empty icerik_turu is sent as application/json by the
// loop below.
struct GovdeDurumu {
  const char* ad;
  int kod;
  std::string govde;
  std::string icerik_turu;
  std::optional<ServisYaniti> beklenen;  // none: "Sunucudan beklenmeyen yanıt geldi."
};

TEST_F(ServisIstemcisi, HerGovdeDurumNeOlursaOlsunKatiOkunur) {
  // The HTTP status plays no part: a record under 500 is read like one under 200. Unknown members
  // are skipped and absent ones keep their defaults, but a wrong type, a null, a repeated member
  // or trailing text spoils the whole answer. An array fills the fields by position, so
  // [true,"Ali","j1",...] sets ok, kullanici and jeton; six values are accepted and eight are too
  // many.
  const std::vector<GovdeDurumu> durumlar = {
      {"empty object", 200, "{}", "", ServisYaniti{}},
      {"error status with a record", 500, R"({"ok":false,"hata":"Bakımdayız."})", "application/json",
       ServisYaniti{.hata = "Bakımdayız."}},
      {"unknown nested member", 200, R"( {"ek":{"a":[1,{"b":null}]},"ok":true,"kullanici":"Ali"} )", "",
       ServisYaniti{.ok = true, .kullanici = "Ali"}},
      {"record as an array", 200, R"([true,"Ali","j1","","",false])", "",
       ServisYaniti{.ok = true, .kullanici = "Ali", .jeton = "j1"}},
      {"HTML with 502", 502, "<html><body>Bad Gateway</body></html>", "text/html", std::nullopt},
      {"empty body", 200, "", "", std::nullopt},
      {"ok as a string", 200, R"({"ok":"true"})", "", std::nullopt},
      {"hata as null", 200, R"({"ok":false,"hata":null})", "", std::nullopt},
      {"duplicate member", 200, R"({"ok":true,"ok":true})", "", std::nullopt},
      {"trailing text", 200, R"({"ok":true} x)", "", std::nullopt},
      {"surplus array value", 200, R"([true,"a","b","c","d",false,"e","f"])", "", std::nullopt},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    // Faults of the earlier row are cleared first, so that the answer comes from the current row
    // alone.
    ASSERT_TRUE(hizmet().arizalari_temizle().has_value());
    ariza({.yol = "/api/launcher/jeton",
           .tur = "durum",
           .kod = d.kod,
           .govde = d.govde,
           .icerik_turu = d.icerik_turu.empty() ? "application/json" : d.icerik_turu});
    auto y = servis_istegi(servis_, norel::kJetonYolu, kIstek);
    if (!d.beklenen) {
      ASSERT_FALSE(y.has_value());
      EXPECT_EQ(y.error(), "Sunucudan beklenmeyen yanıt geldi.");
      continue;
    }
    ASSERT_TRUE(y.has_value()) << y.error();
    // Comparing the JSON text of both records covers each field that yaz writes in one check, and
    // a mismatch prints readably.
    EXPECT_EQ(norel::ortak::json::yaz(*y), norel::ortak::json::yaz(*d.beklenen));
  }
}

// The simulator's control API carries texts only; a bare server sends the
// bytes that are not UTF-8.
TEST_F(ServisIstemcisi, GecersizUtf8OkumadanOnceDegistirilir) {
  destek::HamSunucu ham([](int s, const std::string&) {
    // 0xff can't occur in UTF-8, and 0xc3 opens a two-byte sequence that "(" can't continue. Each
    // of the two becomes one U+FFFD, and the "(" survives as an ordinary character.
    const std::string govde = "{\"ok\":false,\"hata\":\"a\xff\xc3(b\"}";
    destek::HamSunucu::yaz(s,
                           "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(govde.size()) + "\r\n\r\n" + govde);
  });
  servis_ = ham.adres();
  auto y = servis_istegi(servis_, norel::kJetonYolu, kIstek);
  ASSERT_TRUE(y.has_value()) << y.error();
  EXPECT_EQ(y->hata, "a\uFFFD\uFFFD(b");
}

TEST_F(ServisIstemcisi, AktarimHatalariNeredeOlduklariniSoyler) {
  // Here the connection is cut before an answer, which gives the "not reached" text; the second
  // fault cuts the body short, which gives the "could not be read" text. Each has kez = 1 and
  // serves a single request.
  ariza({.yol = "/api/launcher/jeton", .tur = "kes", .kez = 1});
  auto y = servis_istegi(servis_, norel::kJetonYolu, kIstek);
  ASSERT_FALSE(y.has_value());
  EXPECT_TRUE(y.error().starts_with("Sunucuya ulaşılamadı: ")) << y.error();
  // A longer text than the prefix proves that a cause follows it.
  EXPECT_GT(y.error().size(), std::string("Sunucuya ulaşılamadı: ").size());

  ariza({.yol = "/api/launcher/jeton", .tur = "eksik", .kez = 1, .bayt = 3});
  y = servis_istegi(servis_, norel::kJetonYolu, kIstek);
  ASSERT_FALSE(y.has_value());
  EXPECT_TRUE(y.error().starts_with("Yanıt okunamadı: ")) << y.error();
  EXPECT_GT(y.error().size(), std::string("Yanıt okunamadı: ").size());
}

// The account API never follows a redirect to another origin: the other
// server (here one that knows the account and would sign it in) sees no
// request at all, so no password or device key reaches it.
TEST_F(ServisIstemcisi, BaskaBaglantiNoktasinaYonlendirmeOrayaHicbirSeyGondermez) {
  hesap({.kullanici = "ali", .sifre = "p\"ş\\"});
  // A second simulator has its own port, and a different port is enough to make a different origin
  // even on the same host.
  auto baska = destek::Benzetici::baslat();
  ASSERT_TRUE(baska.has_value()) << baska.error();
  ASSERT_TRUE(baska->hesap_ekle({.kullanici = "ali", .sifre = "p\"ş\\"}).has_value());
  const std::vector<std::string_view> yollar = {norel::kJetonYolu, norel::kCihazYolu, norel::kCihazGirisYolu};
  // 307 and 308 ask the client to repeat the method and body, so following one would hand over the
  // password or key. 302 is commonly followed with a GET instead, and even that must not be sent.
  for (int kod : {307, 308, 302}) {
    for (std::string_view yol : yollar) {
      SCOPED_TRACE(std::to_string(kod) + " " + std::string(yol));
      ariza({.yol = std::string(yol),
             .tur = "yonlendir",
             .kez = 1,
             .kod = kod,
             .konum = baska->taban() + std::string(yol)});
      // The device sign-in path takes a body with the key alone, while the other two paths get the
      // full sign-in request.
      auto y = yol == norel::kCihazGirisYolu ? servis_istegi(servis_, yol, norel::CihazGirisIstegi{"anahtar"})
                                             : servis_istegi(servis_, yol, kIstek);
      ASSERT_FALSE(y.has_value());
      // The redirect that is not followed reads as an unexpected answer, not as a failure to reach
      // the server.
      EXPECT_EQ(y.error(), "Sunucudan beklenmeyen yanıt geldi.");
    }
  }
  // Three codes times three paths, one request each: a retry would raise the count, and a followed
  // redirect would show up in the other server's list.
  EXPECT_EQ(istekler().size(), 9u);
  auto oradaki = baska->istekler();
  ASSERT_TRUE(oradaki.has_value()) << oradaki.error();
  EXPECT_TRUE(oradaki->empty());
}

TEST_F(ServisIstemcisi, ServisIcindekiYonlendirmeAyniGovdeyleIzlenir) {
  hesap({.kullanici = "ali", .sifre = "p\"ş\\"});
  // The target is a path without a host, so it stays within the origin. As the fault is used up by
  // the first request, the second one reaches the real sign-in even though the path is the same.
  ariza({.yol = "/api/launcher/jeton", .tur = "yonlendir", .kez = 1, .kod = 308, .konum = "/api/launcher/jeton"});
  auto y = servis_istegi(servis_, norel::kJetonYolu, kIstek);
  ASSERT_TRUE(y.has_value()) << y.error();
  EXPECT_TRUE(y->ok);
  const auto kayit = istekler();
  ASSERT_EQ(kayit.size(), 2u);
  // The record names the fault that answered the request, which shows that the redirect came
  // first. The 308 then requires the second request to be a POST with the same body.
  EXPECT_EQ(kayit[0].ariza, "yonlendir");
  EXPECT_EQ(kayit[1].yontem, "POST");
  EXPECT_EQ(kayit[1].govde, kayit[0].govde);
}

TEST_F(ServisIstemcisi, UlasilamayanYaDaBozukTabanAdres) {
  std::string kapali;
  {
    auto gecici = destek::Benzetici::baslat();
    ASSERT_TRUE(gecici.has_value());
    kapali = gecici->taban();
  }  // stopped: nothing listens on its port any more
  // Three ways to get no connection: a closed port, a text that is no address, and a scheme other
  // than HTTP. All must read as "not reached", with a cause after the prefix.
  for (const std::string& taban : {kapali, std::string("bu bir adres değil"), std::string("file:///etc")}) {
    SCOPED_TRACE(taban);
    servis_ = taban;
    auto y = servis_istegi(servis_, norel::kJetonYolu, kIstek);
    ASSERT_FALSE(y.has_value());
    EXPECT_TRUE(y.error().starts_with("Sunucuya ulaşılamadı: ")) << y.error();
    EXPECT_GT(y.error().size(), std::string("Sunucuya ulaşılamadı: ").size());
  }
  // The fixture's own simulator is still running, so an empty list shows that no request fell back
  // to it.
  EXPECT_TRUE(istekler().empty());
}

// The player reads a short Turkish sentence for each kind of network
// failure, whatever libcurl or WinHTTP say; their words go to the standard
// error stream only.
TEST_F(ServisIstemcisi, AgHatalariTurkceCumlelerleSoylenir) {
  std::string kapali;
  {
    auto gecici = destek::Benzetici::baslat();
    ASSERT_TRUE(gecici.has_value());
    kapali = gecici->taban();
  }
  // An empty taban stands for the fixture's address, and ariza is set up just for the rows that
  // have one. The closed port needs no fault.
  struct Durum {
    std::string taban;
    std::optional<destek::TestArizasi> ariza;
    std::string beklenen;
  };
  const std::string ulasilamadi(norel::kSunucuyaUlasilamadi);
  const Durum durumlar[] = {
      {kapali, std::nullopt,
       ulasilamadi + "sunucuya bağlanılamadı; hizmet kapalı olabilir ya da internet bağlantın yok"},
      {"", destek::TestArizasi{.yol = "/api/launcher/jeton", .tur = "kes", .kez = 1},
       ulasilamadi + "bağlantı koptu; internet bağlantını denetleyip tekrar dene"},
      {"", destek::TestArizasi{.yol = "/api/launcher/jeton", .tur = "kes_ortasinda", .kez = 1, .bayt = 3},
       std::string(norel::kYanitOkunamadi) + "bağlantı koptu; internet bağlantını denetleyip tekrar dene"},
  };
  // Kept because the loop overwrites servis_, and the rows after the closed port need the working
  // address again.
  const std::string asil = servis_;
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.beklenen);
    servis_ = d.taban.empty() ? asil : d.taban;
    if (d.ariza) ariza(*d.ariza);
    testing::internal::CaptureStderr();
    auto y = servis_istegi(servis_, norel::kJetonYolu, kIstek);
    // Taken before the first ASSERT, because a failed ASSERT leaves the test at once and the
    // capture would stay switched on.
    const std::string tani = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(y.has_value());
    EXPECT_EQ(y.error(), d.beklenen);
    // The diagnostic line has a fixed beginning and carries a numeric code in brackets, neither of
    // which belongs in the sentence for the player.
    EXPECT_TRUE(tani.starts_with("norelvivoze: hizmet: ")) << tani;
    EXPECT_NE(tani.find("(kod "), std::string::npos) << tani;
  }
}

TEST_F(ServisIstemcisi, TabanAdresKirpilirVeOlduguGibiKullanilir) {
  // The wide blank, the space and the tab are cut, but the final slash stays. The path is simply
  // appended, so "/" and "/api/launcher/jeton" meet as "//api/launcher/jeton".
  servis_ = norel::servis_adresi_sec("\u3000 " + hizmet().taban() + "/ \t");
  (void)servis_istegi(servis_, norel::kJetonYolu, kIstek);  // the simulator knows no such path
  const auto kayit = istekler();
  ASSERT_EQ(kayit.size(), 1u);
  EXPECT_EQ(kayit[0].yol, "//api/launcher/jeton");

  // A blank address counts as none, so the default is chosen and joined with the path.
  EXPECT_EQ(norel::yol_adresi(norel::servis_adresi_sec(" "), norel::kDurumYolu),
            "https://norelvivoze.com/api/launcher/durum");
}

// RAZER_IVA is read once, into the launcher's settings.
TEST(ServisAdresi, ServisTabanAdresiOrtamdanOkunur) {
  struct Durum {
    const char* deger;  // nullptr: unset
    std::string beklenen;
  };
  const std::string varsayilan(norel::platform::http::kVarsayilanServisAdresi);
  const std::vector<Durum> durumlar = {
      {nullptr, varsayilan},
      {"", varsayilan},
      {"  \t ", varsayilan},
      {"\u3000\u00a0", varsayilan},
#ifndef _WIN32
      // Bytes that are not UTF-8: a Windows environment holds UTF-16 text only.
      {"\xff\xfe", varsayilan},
#endif
      {" http://127.0.0.1:9/ \n", "http://127.0.0.1:9/"},
      {"\u2003http://ornek.test\u3000", "http://ornek.test"},
      {"bu adres değil", "bu adres değil"},
  };
  destek::OrtamDegiskenleri ortam;
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.deger ? d.deger : "(unset)");
    // nullopt unsets the variable, which is a different case from setting it to an empty text,
    // though both must give the default.
    ortam.ayarla("RAZER_IVA", d.deger ? std::optional<std::string>(d.deger) : std::nullopt);
    EXPECT_EQ(norel::ortamdan_ayarlar().servis_adresi, d.beklenen);
    // The same value is also passed directly, so reading it from the environment and choosing the
    // address are checked against one expectation.
    EXPECT_EQ(norel::servis_adresi_sec(d.deger ? std::optional<std::string_view>(d.deger) : std::nullopt), d.beklenen);
  }
  // The rows use the constant on both sides, so its literal value is checked here.
  EXPECT_EQ(varsayilan, "https://norelvivoze.com");
}

}  // namespace
