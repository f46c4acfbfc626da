// The service simulator itself: the account rules, the patch server and the
// faults it promises to the launcher's integration tests.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "destek/benzetici.hpp"
#include "destek/gecici_klasor.hpp"
#include "destek/ham_http.hpp"

// Drives the simulator from outside: raw HTTP requests go to its loopback port, while the
// Benzetici object adds accounts, patch content and faults and reads back the recorded requests.
// The tests then compare the answers with what was set up. Each fixture test has its own
// simulator, so accounts, faults and records do not leak between tests, but within one test the
// order counts because codes and one-time faults are used up. The startup tests launch their own
// instance with options, and the last one spawns the program directly, which is what needs the
// environment declared here.
extern char** environ;

namespace {

using destek::Benzetici;
using nlohmann::json;

// Folds a transport failure into an object holding ham_hata, so the caller's field checks fail and
// print the reason. An answer that is not JSON becomes a discarded value instead of an exception
// here, but reading a field from that value throws.
json post_json(Benzetici& b, const std::string& yol, const json& govde) {
  std::string metin = govde.dump();
  // Content-Length counts bytes, not letters. The device name "Test cihazı" has 11 letters but
  // takes 12 bytes in UTF-8, and metin.size() gives the right figure for it.
  std::string istek = "POST " + yol + " HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " +
                      std::to_string(metin.size()) + "\r\n\r\n" + metin;
  auto y = destek::ham_istek(b.port(), istek);
  if (!y) return json{{"ham_hata", y.error()}};
  return json::parse(y->govde(), nullptr, false);
}

// The token and device addresses take the same body, so one helper serves both. A sign-in without
// a code still sends kod, as an empty string.
json giris(Benzetici& b, const std::string& yol, const std::string& kullanici, const std::string& sifre,
           const std::string& kod = "") {
  return post_json(b, yol, {{"kullanici", kullanici}, {"sifre", sifre}, {"kod", kod}, {"cihaz_adi", "Test cihazı"}});
}

// The simulator can only be built once the test is set up, hence the optional. It goes away with
// the fixture, so the next test starts with no accounts, faults or records.
class BenzeticiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto b = Benzetici::baslat();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so h() is not reached with an
    // empty optional.
    ASSERT_TRUE(b) << b.error();
    hizmet.emplace(std::move(*b));
  }
  Benzetici& h() { return *hizmet; }
  std::optional<Benzetici> hizmet;
};

TEST_F(BenzeticiTest, ParolaVeIkiAdimliGiris) {
  ASSERT_TRUE(h().hesap_ekle({.kullanici = "Ayse", .sifre = "gizli123", .eposta = "ayse@ornek.com"}));
  // bora has a second step: the password alone is answered with iki_adim, and either the fixed
  // code or the recovery code completes the sign-in.
  ASSERT_TRUE(h().hesap_ekle({.kullanici = "bora", .sifre = "parola99", .kod = "654321", .kurtarma = {"KURTAR0001"}}));

  // beklenen_kullanici is the name as registered, not as typed: signing in as "ayse" or by e-mail
  // must both answer "Ayse". It is empty for a refusal.
  struct Durum {
    const char* ad;
    std::string kullanici, sifre, kod;
    bool ok, iki_adim;
    std::string beklenen_kullanici;
  };
  // The rows run in order against the same two accounts. The eighth spends the recovery code,
  // typed in lower case, and the ninth expects the same code to be refused, so these two cannot be
  // swapped or run alone.
  const Durum durumlar[] = {
      {"doğru parola", "ayse", "gizli123", "", true, false, "Ayse"},
      {"e-posta ile", "AYSE@ornek.com", "gizli123", "", true, false, "Ayse"},
      {"yanlış parola", "Ayse", "gizli12", "", false, false, ""},
      {"bilinmeyen hesap", "yok", "gizli123", "", false, false, ""},
      {"kod gerekli", "bora", "parola99", "", false, true, ""},
      {"yanlış kod", "bora", "parola99", "111111", false, true, ""},
      {"doğru kod", "bora", "parola99", "654321", true, false, "bora"},
      {"kurtarma kodu küçük harfle", "bora", "parola99", "kurtar0001", true, false, "bora"},
      {"kurtarma kodu ikinci kez", "bora", "parola99", "KURTAR0001", false, true, ""},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    json y = giris(h(), "/api/launcher/jeton", d.kullanici, d.sifre, d.kod);
    // The default is the opposite of the expected value, so an answer without the field fails too.
    // With d.ok true, a missing ok reads as false.
    EXPECT_EQ(y.value("ok", !d.ok), d.ok) << y;
    EXPECT_EQ(y.value("iki_adim", !d.iki_adim), d.iki_adim) << y;
    // The "?" default demands that the field is present even in a refusal, where it must be an
    // empty string.
    EXPECT_EQ(y.value("kullanici", std::string("?")), d.beklenen_kullanici);
    if (d.ok) {
      EXPECT_EQ(y.value("jeton", std::string()).size(), 64u);
      EXPECT_EQ(y.value("hata", std::string("?")), "");
    } else if (!(d.iki_adim && d.kod.empty())) {
      // A refusal must carry a text, with one exception: when the second step is asked for and no
      // code was sent, as in the "kod gerekli" row, the text is not checked.
      EXPECT_FALSE(y.value("hata", std::string()).empty()) << y;
    }
  }
  // Each sign-in gets its own token.
  EXPECT_NE(giris(h(), "/api/launcher/jeton", "ayse", "gizli123")["jeton"],
            giris(h(), "/api/launcher/jeton", "ayse", "gizli123")["jeton"]);
}

// Registering a device with a recovery code does not use the code up completely. The calls below
// show the whole life of KOD1: accepted for the device, accepted once more for a token, then
// refused.
TEST_F(BenzeticiTest, KurtarmaKoduCihazKaydindanSonrakiJetonIstegindeBirKezDahaGecer) {
  ASSERT_TRUE(h().hesap_ekle({.kullanici = "bora", .sifre = "p", .kod = "654321", .kurtarma = {"KOD1"}}));
  json a = giris(h(), "/api/launcher/cihaz", "bora", "p", "KOD1");
  EXPECT_EQ(a["ok"], true) << a;
  EXPECT_FALSE(a.value("cihaz_anahtari", std::string()).empty());
  EXPECT_EQ(giris(h(), "/api/launcher/jeton", "bora", "p", "KOD1")["ok"], true);
  EXPECT_EQ(giris(h(), "/api/launcher/jeton", "bora", "p", "KOD1")["ok"], false);
}

// One account for each way of handling device keys: a key that stays the same, a key replaced when
// used, and a registration that hands out no key.
TEST_F(BenzeticiTest, CihazAnahtariVeDondurme) {
  ASSERT_TRUE(h().hesap_ekle({.kullanici = "sabit", .sifre = "p"}));
  ASSERT_TRUE(h().hesap_ekle({.kullanici = "donen", .sifre = "p", .dondur = true}));
  ASSERT_TRUE(h().hesap_ekle({.kullanici = "anahtarsiz", .sifre = "p", .anahtar_ver = false}));

  json s = giris(h(), "/api/launcher/cihaz", "sabit", "p");
  std::string anahtar = s.value("cihaz_anahtari", std::string());
  ASSERT_FALSE(anahtar.empty()) << s;
  // Two rounds with the same key show that using it neither spends nor replaces it.
  for (int i = 0; i < 2; ++i) {
    json g = post_json(h(), "/api/launcher/cihaz/giris", {{"anahtar", anahtar}});
    EXPECT_EQ(g["ok"], true) << g;
    EXPECT_EQ(g["kullanici"], "sabit");
    EXPECT_FALSE(g.contains("yeni_anahtar"));
  }
  // Read before the other two accounts register, so exactly one device is expected. Moving this
  // further down would change the count.
  auto cihazlar = h().cihazlar();
  ASSERT_TRUE(cihazlar);
  ASSERT_EQ(cihazlar->size(), 1u);
  EXPECT_EQ((*cihazlar)[0].cihaz_adi, "Test cihazı");

  json d = giris(h(), "/api/launcher/cihaz", "donen", "p");
  std::string eski = d.value("cihaz_anahtari", std::string());
  // The first sign-in with a rotating key succeeds and brings the replacement. From then on the
  // old key is refused, so a client has to store yeni_anahtar before its next sign-in.
  json g = post_json(h(), "/api/launcher/cihaz/giris", {{"anahtar", eski}});
  ASSERT_EQ(g["ok"], true) << g;
  std::string yeni = g.value("yeni_anahtar", std::string());
  EXPECT_FALSE(yeni.empty());
  EXPECT_NE(yeni, eski);
  json eskiyle = post_json(h(), "/api/launcher/cihaz/giris", {{"anahtar", eski}});
  EXPECT_EQ(eskiyle["ok"], false);
  EXPECT_FALSE(eskiyle.value("hata", std::string()).empty());
  // Tried after the refused attempt on purpose of order: presenting the old key must not have
  // cancelled the new one.
  EXPECT_EQ(post_json(h(), "/api/launcher/cihaz/giris", {{"anahtar", yeni}})["ok"], true);

  // The registration itself succeeds; only the key is left out, so ok alone does not tell a client
  // that it has one.
  json k = giris(h(), "/api/launcher/cihaz", "anahtarsiz", "p");
  EXPECT_EQ(k["ok"], true);
  EXPECT_FALSE(k.contains("cihaz_anahtari"));
}

TEST_F(BenzeticiTest, YamaListesiEtagIle304Verir) {
  const std::string liste = R"([{"name":"a.dat","size":3}])";
  // The quotes are part of an ETag value, so they are passed in here and expected back unchanged,
  // both from this call and in the header.
  auto etag = h().yama_listesi(liste, "\"s1\"");
  ASSERT_TRUE(etag) << etag.error();
  EXPECT_EQ(*etag, "\"s1\"");

  auto ilk = destek::ham_get(h().port(), "/patch/");
  ASSERT_TRUE(ilk);
  EXPECT_EQ(ilk->kod(), 200);
  EXPECT_EQ(ilk->baslik("etag"), "\"s1\"");
  EXPECT_EQ(ilk->govde(), liste);

  // A matching tag gives 304 with no body, while the stale tag "s0" further down gets the full
  // list again.
  auto ayni = destek::ham_get(h().port(), "/patch/", "If-None-Match: \"s1\"\r\n");
  ASSERT_TRUE(ayni);
  EXPECT_EQ(ayni->kod(), 304);
  EXPECT_EQ(ayni->govde(), "");

  auto farkli = destek::ham_get(h().port(), "/patch/", "If-None-Match: \"s0\"\r\n");
  ASSERT_TRUE(farkli);
  EXPECT_EQ(farkli->kod(), 200);
  EXPECT_EQ(farkli->govde(), liste);

  // Without a tag the list is sent without an ETag header.
  ASSERT_TRUE(h().yama_listesi("bozuk{", ""));
  // The text is not valid JSON and still has to arrive byte for byte, which lets other tests serve
  // a broken list.
  auto etiketsiz = destek::ham_get(h().port(), "/patch/");
  ASSERT_TRUE(etiketsiz);
  EXPECT_EQ(etiketsiz->govde(), "bozuk{");
  EXPECT_EQ(etiketsiz->baslik("etag"), "");
}

// Each row plants a fault for a single request, checks the raw answer, then fetches the same file
// again to see it whole.
TEST_F(BenzeticiTest, DosyaArizalariTeldeSozVerildigiGibi) {
  std::string icerik;
  // The letters depend on the position, so a body cut or shifted at the wrong place differs from
  // the expected part, which a run of one letter would hide.
  for (int i = 0; i < 1000; ++i) icerik.push_back(static_cast<char>('a' + i % 26));
  ASSERT_TRUE(h().dosya("u1", icerik));
  const std::string yol = "/patch/client/u1";

  struct Durum {
    const char* tur;
    // Its meaning follows the kind. For eksik it is the number of body bytes sent, for
    // kes_ortasinda the most that may arrive, and for fazla the number added: 1000 + 10 = 1010.
    // The other two kinds leave it unset.
    std::optional<std::uint64_t> bayt;
  };
  const Durum durumlar[] = {{"eksik", 100}, {"kes_ortasinda", 100}, {"fazla", 10}, {"yanlis", {}}, {"kes", {}}};
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.tur);
    ASSERT_TRUE(h().ariza({.yol = yol, .tur = d.tur, .kez = 1, .bayt = d.bayt}));
    auto y = destek::ham_get(h().port(), yol);
    ASSERT_TRUE(y) << y.error();
    const std::string govde = y->govde();
    const std::string tur = d.tur;
    if (tur == "eksik") {
      // The header still promises 1000 bytes while only 100 come, and the connection ends
      // normally. That normal end is what separates this case from kes_ortasinda, which ends in a
      // reset.
      EXPECT_EQ(y->baslik("content-length"), "1000");
      EXPECT_EQ(govde, icerik.substr(0, 100));
      EXPECT_FALSE(y->sifirlandi);
    } else if (tur == "kes_ortasinda") {
      EXPECT_EQ(y->baslik("content-length"), "1000");
      // Only an upper bound, because a connection reset can discard bytes the receiver has not
      // read yet. Whatever did arrive must be an unbroken beginning of the file.
      EXPECT_LE(govde.size(), 100u);
      EXPECT_EQ(govde, icerik.substr(0, govde.size()));
      EXPECT_TRUE(y->sifirlandi);
    } else if (tur == "fazla") {
      EXPECT_EQ(y->baslik("content-length"), "1010");
      EXPECT_EQ(govde.size(), 1010u);
      EXPECT_EQ(govde.substr(0, 1000), icerik);
    } else if (tur == "yanlis") {
      ASSERT_EQ(govde.size(), icerik.size());
      // The length is right and every single byte is wrong, so only a look at the content, not at
      // the size, can find this fault. The assertion stops at the first byte that matches.
      for (std::size_t i = 0; i < govde.size(); ++i) ASSERT_NE(govde[i], icerik[i]) << i;
    } else {
      // Here the raw bytes are compared rather than the body, since an answer without even a
      // status line has no body to speak of.
      EXPECT_EQ(y->baytlar, "");
    }
    // The fault was for one request only.
    auto sonra = destek::ham_get(h().port(), yol);
    ASSERT_TRUE(sonra);
    EXPECT_EQ(sonra->kod(), 200);
    EXPECT_EQ(sonra->govde(), icerik);
  }
}

TEST_F(BenzeticiTest, DurumVeGovdeArizalariOnekleVeKalici) {
  // Without kez the fault stays until it is cleared, and onek makes yol match as a beginning. Two
  // paths asked twice each must therefore give four identical 502 answers.
  ASSERT_TRUE(h().ariza({.yol = "/api/launcher/",
                         .tur = "durum",
                         .onek = true,
                         .kod = 502,
                         .govde = "<html><body>Bad Gateway</body></html>"}));
  for (const char* yol : {"/api/launcher/durum", "/api/launcher/haberler"}) {
    for (int i = 0; i < 2; ++i) {
      auto y = destek::ham_get(h().port(), yol);
      ASSERT_TRUE(y);
      EXPECT_EQ(y->kod(), 502);
      EXPECT_EQ(y->baslik("content-type"), "text/html; charset=utf-8");
      EXPECT_EQ(y->govde(), "<html><body>Bad Gateway</body></html>");
    }
  }
  // The prefix fault does not run out by itself and also covers the address used next, so it has
  // to go before the exact fault is set.
  ASSERT_TRUE(h().arizalari_temizle());
  // The repeated acik field must survive, so the body has to be sent as text and not parsed and
  // written again. With no kod given the status stays 200.
  ASSERT_TRUE(h().ariza({.yol = "/api/launcher/durum", .tur = "govde", .govde = R"({"acik":true,"acik":false})"}));
  auto y = destek::ham_get(h().port(), "/api/launcher/durum");
  ASSERT_TRUE(y);
  EXPECT_EQ(y->kod(), 200);
  EXPECT_EQ(y->govde(), R"({"acik":true,"acik":false})");
  // Without onek only the exact address is affected; its neighbour gives its normal answer.
  auto diger = destek::ham_get(h().port(), "/api/launcher/haberler");
  ASSERT_TRUE(diger);
  EXPECT_EQ(diger->govde(), R"({"ok":true,"haberler":[]})");
}

TEST_F(BenzeticiTest, GeciktirmeVeHizSiniriEnAzBeklenenSureyiAlir) {
  // Only lower bounds: a slow machine can only make these longer.
  ASSERT_TRUE(h().dosya("h", std::string(20000, 'h')));
  // 20000 bytes at 40000 bytes a second take about 500 ms. The test asks for 400, which leaves
  // some room below the calculated time.
  ASSERT_TRUE(h().ariza({.yol = "/patch/client/h", .tur = "hiz", .kez = 1, .bayt_saniye = 40000}));
  ASSERT_TRUE(h().ariza({.yol = "/api/launcher/durum", .tur = "yavas", .kez = 1, .gecikme_ms = 300}));
  for (auto [yol, en_az_ms] : {std::pair{"/patch/client/h", 400}, std::pair{"/api/launcher/durum", 300}}) {
    SCOPED_TRACE(yol);
    // The steady clock is not moved by changes to the system time, and the interval runs until
    // ham_get has returned.
    auto bas = std::chrono::steady_clock::now();
    auto y = destek::ham_get(h().port(), yol);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - bas).count();
    ASSERT_TRUE(y);
    EXPECT_EQ(y->kod(), 200);
    EXPECT_GE(ms, en_az_ms);
  }
  // The slowed answer was checked for status and time only. Its fault is used up by now, and this
  // fetch checks that the file comes back complete at the end.
  auto h_govde = destek::ham_get(h().port(), "/patch/client/h");
  ASSERT_TRUE(h_govde);
  EXPECT_EQ(h_govde->govde(), std::string(20000, 'h'));
}

TEST_F(BenzeticiTest, KayitBasliklariVeGovdeyiGeldigiGibiTutar) {
  const std::string govde = "{\"anahtar\":\"çö\"}";
  // The header blanks are uneven on purpose of the comparison below: those around the X-Ek value
  // are dropped, the two inside it stay. The query is split from the path and kept in sorgu.
  std::string istek =
      "POST /api/launcher/cihaz/giris?x=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\n"
      "Content-Type: application/json\r\nX-Ek:  iki  boşluk \r\nContent-Length: " +
      std::to_string(govde.size()) + "\r\n\r\n" + govde;
  ASSERT_TRUE(destek::ham_istek(h().port(), istek));
  ASSERT_TRUE(h().ariza({.yol = "/patch/", .tur = "kes"}));
  // The connection is cut without an answer, yet ham_get still counts as successful, as it does
  // for the kes row of the file faults.
  ASSERT_TRUE(destek::ham_get(h().port(), "/patch/"));

  auto kayit = h().istekler();
  ASSERT_TRUE(kayit) << kayit.error();
  ASSERT_EQ(kayit->size(), 2u);  // control requests are not recorded
  const auto& ilk = (*kayit)[0];
  EXPECT_EQ(ilk.yontem, "POST");
  EXPECT_EQ(ilk.yol, "/api/launcher/cihaz/giris");
  EXPECT_EQ(ilk.sorgu, "x=1");
  // Names are expected in lower case and in the order they arrived, so the headers are a list of
  // pairs; a sorted map would lose the order.
  const std::vector<std::pair<std::string, std::string>> beklenen = {{"host", "127.0.0.1"},
                                                                     {"accept", "*/*"},
                                                                     {"content-type", "application/json"},
                                                                     {"x-ek", "iki  boşluk"},
                                                                     {"content-length", std::to_string(govde.size())}};
  EXPECT_EQ(ilk.basliklar, beklenen);
  EXPECT_EQ(ilk.govde, govde);
  EXPECT_EQ(ilk.yanit_kodu, 200);
  // An unknown device key is refused inside the body, with ok false, while the HTTP status is
  // still 200.
  EXPECT_EQ(json::parse(ilk.yanit_govdesi)["ok"], false);
  EXPECT_FALSE(ilk.baslik("user-agent"));
  EXPECT_EQ((*kayit)[1].ariza, "kes");

  ASSERT_TRUE(h().istekleri_temizle());
  auto bos = h().istekler();
  ASSERT_TRUE(bos);
  EXPECT_TRUE(bos->empty());
}

// Reads a GET answer through a socket, counting the body bytes without
// keeping them.
std::uint64_t govde_baytlarini_say(std::uint16_t port, const std::string& yol) {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Returning 0 makes the caller's comparison with the file size fail, so a refused connection
  // does not go unnoticed.
  if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return 0;
  std::string istek = "GET " + yol + " HTTP/1.1\r\nHost: x\r\n\r\n";
  ::send(s, istek.data(), istek.size(), MSG_NOSIGNAL);
  std::string bas;
  std::uint64_t toplam = 0;
  bool bas_bitti = false;
  // One 64 KiB buffer is reused for every read, so the size of the answer does not matter to the
  // test process.
  std::vector<char> parca(1 << 16);
  // The loop ends when the server closes the connection or an error occurs; Content-Length is not
  // consulted, so the result is what really arrived.
  for (ssize_t n; (n = ::recv(s, parca.data(), parca.size(), 0)) > 0;) {
    if (bas_bitti) {
      toplam += static_cast<std::uint64_t>(n);
      continue;
    }
    bas.append(parca.data(), static_cast<std::size_t>(n));
    // The blank line may be split between two reads, so the search runs over all the text gathered
    // so far and not only over the last piece.
    if (auto p = bas.find("\r\n\r\n"); p != std::string::npos) {
      bas_bitti = true;
      // The read that completes the header may already hold body bytes. With 150 bytes gathered
      // and the blank line at 96, 150 - 96 - 4 = 50 of them belong to the body.
      toplam = bas.size() - p - 4;
    }
  }
  ::close(s);
  return toplam;
}

std::uint64_t bellek_tepesi_kb(pid_t pid) {
  std::ifstream g("/proc/" + std::to_string(pid) + "/status");
  std::string satir;
  while (std::getline(g, satir)) {
    // VmHWM is the peak resident memory, not the current use, so a buffer already freed still
    // shows. The number is in kB; stoull skips the blanks before it and stops at the unit.
    if (satir.starts_with("VmHWM:")) return std::stoull(satir.substr(6));
  }
  return 0;
}

TEST_F(BenzeticiTest, BuyukDosyaDisktenAkarBellegeAlinmaz) {
  destek::GeciciKlasor klasor;
  const auto yol = klasor / "buyuk.bin";
  const std::uint64_t boyut = 256ull * 1024 * 1024;
  { std::ofstream(yol, std::ios::binary).flush(); }
  std::filesystem::resize_file(yol, boyut);  // sparse: cheap to make and to read
  // Hands over a path instead of the content, unlike dosya(), so the 256 MiB do not pass through
  // the control connection.
  ASSERT_TRUE(h().dosya_yolu("buyuk", yol));
  // The transfer must come before the memory reading, since the peak only says something once the
  // whole file has been served. The limit is 64 MiB, a quarter of the file.
  EXPECT_EQ(govde_baytlarini_say(h().port(), "/patch/client/buyuk"), boyut);
  EXPECT_LT(bellek_tepesi_kb(h().pid()), 64u * 1024) << "the file went through memory";
}

TEST(BenzeticiBaslatma, YamaKlasoruVeSenaryo) {
  destek::GeciciKlasor k;
  // The folder layout the simulator expects: liste.json is the answer for /patch/, and each file
  // lies under client/ with its uid as the name.
  ASSERT_TRUE(destek::dosya_yaz(k / "yama/liste.json", R"([{"name":"a.txt","size":2,"uid":"a1"}])"));
  ASSERT_TRUE(destek::dosya_yaz(k / "yama/client/a1", "ok"));
  ASSERT_TRUE(destek::dosya_yaz(k / "senaryo.json", R"({"hesaplar":[{"kullanici":"s","sifre":"p"}],
      "yama_klasoru":"yama","durum":{"ok":true,"acik":false,"oyuncu":7}})"));
  auto b = Benzetici::baslat({.senaryo = k / "senaryo.json"});
  ASSERT_TRUE(b) << b.error();

  EXPECT_EQ(giris(*b, "/api/launcher/jeton", "s", "p")["ok"], true);
  EXPECT_EQ(destek::ham_get(b->port(), "/patch/")->govde(), R"([{"name":"a.txt","size":2,"uid":"a1"}])");
  EXPECT_EQ(destek::ham_get(b->port(), "/patch/client/a1")->govde(), "ok");
  // The fields are not in alphabetical order, so parsing the status into a sorted object and
  // writing it again would fail this comparison.
  EXPECT_EQ(destek::ham_get(b->port(), "/api/launcher/durum")->govde(), R"({"ok":true,"acik":false,"oyuncu":7})");
  // A uid never reaches outside the files folder.
  EXPECT_EQ(destek::ham_get(b->port(), "/patch/client/..%2Fliste.json")->kod(), 404);
  EXPECT_EQ(destek::ham_get(b->port(), "/patch/client/yok")->kod(), 404);
}

TEST(BenzeticiBaslatma, DemoHizmetiTutarli) {
  auto b = Benzetici::baslat({.demo = true});
  ASSERT_TRUE(b) << b.error();
  EXPECT_EQ(giris(*b, "/api/launcher/jeton", "demo", "demo1234")["ok"], true);
  // The password alone only leads to the second step; the next line completes it with the code.
  EXPECT_EQ(giris(*b, "/api/launcher/jeton", "iki", "iki12345")["iki_adim"], true);
  EXPECT_EQ(giris(*b, "/api/launcher/jeton", "iki", "iki12345", "123456")["ok"], true);

  json liste = json::parse(destek::ham_get(b->port(), "/patch/")->govde());
  ASSERT_TRUE(liste.is_array());
  int dosya_sayisi = 0;
  for (const auto& k : liste) {
    // Deletion entries have nothing to download. The field is read from a const object, so every
    // demo entry has to carry it.
    if (k["delete"] == 1) continue;
    ++dosya_sayisi;
    auto y = destek::ham_get(b->port(), "/patch/client/" + k["uid"].get<std::string>());
    ASSERT_TRUE(y);
    EXPECT_EQ(y->govde().size(), k["size"].get<std::uint64_t>()) << k;
    EXPECT_EQ(destek::md5_onaltilik(y->govde()), k["md5"]) << k;
  }
  // Keeps an empty list, or one with deletions only, from passing because the loop had nothing to
  // check.
  EXPECT_GE(dosya_sayisi, 3);
  json haberler = json::parse(destek::ham_get(b->port(), "/api/launcher/haberler")->govde());
  EXPECT_EQ(haberler["ok"], true);
  EXPECT_GE(haberler["haberler"].size(), 3u);
}

// --girdi-kapaninca-bit: bytes on the input change nothing; the end of the
// input (its writer gone) ends the simulator with status 0, its port closed.
// The input is a non-blocking socket, as Wine hands it over.
TEST(BenzeticiBaslatma, GirdiKapanincaBiter) {
  destek::GeciciKlasor k;
  int uclar[2];
  // Close-on-exec matters for the writing end: if the child inherited uclar[1], it would hold its
  // own input open and never see it end. The copy made on standard input does not keep the flag.
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, uclar), 0);
  // The non-blocking flag belongs to the open socket and not to the descriptor, so the child's
  // copy on standard input has it too.
  ASSERT_EQ(::fcntl(uclar[0], F_SETFL, ::fcntl(uclar[0], F_GETFL) | O_NONBLOCK), 0);
  posix_spawn_file_actions_t eylemler;
  posix_spawn_file_actions_init(&eylemler);
  posix_spawn_file_actions_adddup2(&eylemler, uclar[0], STDIN_FILENO);
  std::vector<std::string> arg = {destek::benzetici_yolu().string(), "--port-dosyasi", (k / "port").string(),
                                  "--girdi-kapaninca-bit"};
  std::vector<char*> argv;
  // These pointers lead into the strings of arg, so arg must stay alive and unchanged until the
  // spawn is done.
  for (auto& a : arg) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  ASSERT_EQ(::posix_spawn(&pid, argv[0], &eylemler, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&eylemler);
  ::close(uclar[0]);

  std::uint16_t port = 0;
  // Waits up to 6000 × 10 ms, one minute, for the port file. An empty read means the port is not
  // there yet.
  for (int i = 0; i < 6000 && port == 0; ++i) {
    if (const auto yazi = destek::dosya_oku(k / "port"); !yazi.empty())
      port = static_cast<std::uint16_t>(std::stoul(yazi));
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_NE(port, 0);
  // The health request after the write shows that input bytes did not end the process; without it,
  // an early exit could pass for the one expected later.
  ASSERT_EQ(::write(uclar[1], "satir\n", 6), 6);
  EXPECT_EQ(destek::ham_get(port, "/_yonetim/saglik")->kod(), 200);

  ::close(uclar[1]);
  int durum = -1;
  pid_t biten = 0;
  // Gives the process up to 30 seconds. With WNOHANG, waitpid returns 0 while the child runs and
  // its pid once it has ended.
  for (int i = 0; i < 3000 && biten == 0; ++i) {
    biten = ::waitpid(pid, &durum, WNOHANG);
    if (biten == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A child that is still running is killed and collected before the assertion below leaves the
  // test, so none stays behind. biten remains 0, which keeps the failure visible.
  if (biten == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &durum, 0);
  }
  ASSERT_EQ(biten, pid) << "still running after its input ended";
  // The exit status only has a meaning after a normal exit, so this check has to come before
  // WEXITSTATUS.
  ASSERT_TRUE(WIFEXITED(durum)) << durum;
  EXPECT_EQ(WEXITSTATUS(durum), 0);
  EXPECT_FALSE(destek::baglanti_kabul_eder(port));
}

}  // namespace
