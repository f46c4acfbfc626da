#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "destek.hpp"
#include "lib/oyun_baslatma.hpp"
#include "oyun_kaydi/kayit_dosyasi.hpp"
#include "platform/dosya_kilidi.hpp"
#include "platform/komut_satiri.hpp"
#include "platform/linux/lnx.wine.hpp"
#include "oyun_kaydi/oyun_listesi.hpp"

namespace {

namespace fs = std::filesystem;
using norel::CihazGirisCevabi;
using norel::JetonYuvasi;

class OyunuBaslatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(oyun_);
    istemci_ = oyun_test::istemci_kur(oyun_);
    jeton_.yaz("jeton-1");
  }

  void TearDown() override {
    // Clients still running end with their test; ours are collected here.
    for (pid_t p : baslatilan_) ::kill(p, SIGTERM);
    for (pid_t p : baslatilan_) ::waitpid(p, nullptr, 0);
  }

  norel::BaslatmaOrtami ortam() {
    return {[this]() -> norel::ortak::Sonuc<fs::path> { return oyun_; }, [this] { return cihaz_var_; },
            [this]() -> norel::ortak::Sonuc<CihazGirisCevabi> {
              ++cihaz_girisi_sayisi_;
              return cihaz_cevabi_;
            },
            &liste_};
  }

  // Starts through the launcher's path and waits for the fake client's report.
  std::optional<oyun_test::IstemciGordugu> baslat(const std::string& kullanici) {
    const auto rapor = gecici_.yol() / ("istemci" + std::to_string(++rapor_sayisi_));
    oyun_test::istemci_raporu(rapor);
    const auto sonuc = norel::oyunu_baslat(jeton_, ortam(), kullanici);
    EXPECT_TRUE(sonuc.has_value()) << (sonuc ? "" : sonuc.error());
    if (!sonuc) return std::nullopt;
    auto g = oyun_test::istemci_bekle(rapor);
    EXPECT_TRUE(g.has_value());
    if (g) baslatilan_.push_back(g->kimlik);
    return g;
  }

  std::string hata(const std::string& kullanici) {
    const auto sonuc = norel::oyunu_baslat(jeton_, ortam(), kullanici);
    return sonuc ? "(başarılı)" : sonuc.error();
  }

  oyun_test::GeciciKlasor gecici_;
  fs::path oyun_ = gecici_.yol() / "Oyun Klasoru";
  fs::path kayit_dosyasi_ = gecici_.yol() / "veri" / "oyunlar.txt";
  fs::path istemci_;
  JetonYuvasi jeton_;
  bool cihaz_var_ = false;
  norel::ortak::Sonuc<CihazGirisCevabi> cihaz_cevabi_ = norel::ortak::hata("Kayıtlı cihaz yok.");
  int cihaz_girisi_sayisi_ = 0;
  int rapor_sayisi_ = 0;
  std::vector<pid_t> baslatilan_;
  norel::oyun_kaydi::OyunListesi liste_{[this]() -> std::optional<fs::path> {
    fs::create_directories(kayit_dosyasi_.parent_path());
    return kayit_dosyasi_;
  }};
};

TEST_F(OyunuBaslatTest, IstemciKirpilmisKucukHarfliHesaplaOyunKlasorundeBaslar) {
  const auto g = baslat("\u00a0 ÇAĞRI.Ali\t");
  ASSERT_TRUE(g.has_value());
  const std::vector<std::string> beklenen = {istemci_.string(), "-ncs", "ÇaĞri.ali", "jeton-1"};
  EXPECT_EQ(g->argv, beklenen);
  EXPECT_EQ(fs::canonical(g->klasor), fs::canonical(oyun_));

  const auto kayitlar = norel::oyun_kaydi::kayit_dosyasini_oku(kayit_dosyasi_);
  ASSERT_EQ(kayitlar.size(), 1u);
  EXPECT_EQ(kayitlar[0].hesap, "ÇaĞri.ali");
  EXPECT_EQ(kayitlar[0].surec, static_cast<std::uint32_t>(g->kimlik));
  EXPECT_EQ(kayitlar[0].olusma, norel::platform::olusma_zamani(kayitlar[0].surec));
  for (const char* ad : {"shop", "UserData", "screenshot"}) EXPECT_TRUE(fs::is_directory(oyun_ / ad)) << ad;
}

// A key with a blank inside reaches the client whole; its record line keeps
// the blank escaped and the line marked as escaped, so a second launcher (a
// list that knows only the file) reads the key back and finds the client too.
TEST_F(OyunuBaslatTest, BoslukluHesapTekArgumanOlarakUlasir) {
  const auto g = baslat("Ad Soyad");
  ASSERT_TRUE(g.has_value());
  const std::vector<std::string> beklenen = {istemci_.string(), "-ncs", "ad soyad", "jeton-1"};
  EXPECT_EQ(g->argv, beklenen);
  EXPECT_EQ(oyun_test::dosya_oku(kayit_dosyasi_), "ad%20soyad " + std::to_string(g->kimlik) + " " +
                                                      std::to_string(*norel::platform::olusma_zamani(g->kimlik)) +
                                                      " %\n");
  EXPECT_EQ(hata("ad soyad"), "Bu hesabın oyun clienti zaten açık.");
  norel::oyun_kaydi::OyunListesi ikinci_baslatici([this]() -> std::optional<fs::path> { return kayit_dosyasi_; });
  EXPECT_TRUE(ikinci_baslatici.calisiyor("AD SOYAD"));
  EXPECT_FALSE(ikinci_baslatici.calisiyor("ad"));
}

TEST_F(OyunuBaslatTest, BoslukluJetonTekArgumanOlarakUlasir) {
  jeton_.yaz("jeton \"iki\" parca\\");
  const auto g = baslat("ali");
  ASSERT_TRUE(g.has_value());
  const std::vector<std::string> beklenen = {istemci_.string(), "-ncs", "ali", "jeton \"iki\" parca\\"};
  EXPECT_EQ(g->argv, beklenen);
}

TEST_F(OyunuBaslatTest, AyniHesapIkinciKezBaslamazBaskaHesapBaslar) {
  fs::create_directories(oyun_ / "shop");  // an existing folder is no error
  ASSERT_TRUE(baslat("ali").has_value());
  EXPECT_EQ(hata("ali"), "Bu hesabın oyun clienti zaten açık.");
  EXPECT_EQ(hata("  ALI "), "Bu hesabın oyun clienti zaten açık.");
  ASSERT_TRUE(baslat("veli").has_value());
  EXPECT_EQ(norel::oyun_kaydi::kayit_dosyasini_oku(kayit_dosyasi_).size(), 2u);
}

// Two Play presses of one account at once (a second window of the page, a
// double click that got through) start one client; another account's start
// does not wait for them.
TEST_F(OyunuBaslatTest, AyniHesabinEsZamanliIkiBaslatmasindanBiriBaslar) {
  cihaz_var_ = true;
  std::atomic<int> girisler = 0;
  const norel::BaslatmaOrtami yavas{[this]() -> norel::ortak::Sonuc<fs::path> { return oyun_; }, [] { return true; },
                                    [&girisler]() -> norel::ortak::Sonuc<CihazGirisCevabi> {
                                      ++girisler;
                                      std::this_thread::sleep_for(std::chrono::milliseconds(200));
                                      return CihazGirisCevabi{true, "taze-jeton"};
                                    },
                                    &liste_};
  const auto rapor = gecici_.yol() / "istemci-yaris";
  oyun_test::istemci_raporu(rapor);
  auto baslat_a = [&] { return norel::oyunu_baslat(jeton_, yavas, "ali"); };
  auto biri = std::async(std::launch::async, baslat_a);
  auto digeri = std::async(std::launch::async, baslat_a);
  const auto s1 = biri.get();
  const auto s2 = digeri.get();
  const auto g = oyun_test::istemci_bekle(rapor);
  ASSERT_TRUE(g.has_value());
  baslatilan_.push_back(g->kimlik);
  ASSERT_NE(s1.has_value(), s2.has_value()) << "exactly one of them starts a client";
  EXPECT_EQ((s1 ? s2 : s1).error(), "Bu hesabın oyun clienti zaten açık.");
  EXPECT_EQ(girisler.load(), 1) << "the second waits, then finds the first one's client";
  EXPECT_EQ(norel::oyun_kaydi::kayit_dosyasini_oku(kayit_dosyasi_).size(), 1u);
}

// Another launcher of the same user holds one account's start (its lock
// file in the data folder, keyed by the account key's digest): this
// launcher's start of that account waits for it and gives up at once when
// the launcher closes; another account starts meanwhile, and the running
// check answers without waiting.
TEST_F(OyunuBaslatTest, BaskaBaslaticininBaslatmasiYalnizAyniHesabiBekletir) {
  fs::create_directories(kayit_dosyasi_.parent_path());
  const auto kilit_yolu = norel::oyun_kaydi::baslatma_kilidi_yolu(kayit_dosyasi_, "ali");
  EXPECT_EQ(kilit_yolu.parent_path(), kayit_dosyasi_.parent_path());
  EXPECT_EQ(kilit_yolu.filename().string().size(), std::string("baslatma_.kilit").size() + 32);
  EXPECT_NE(kilit_yolu, norel::oyun_kaydi::baslatma_kilidi_yolu(kayit_dosyasi_, "veli"));
  // A name that is no file name makes a safe one.
  EXPECT_EQ(norel::oyun_kaydi::baslatma_kilidi_yolu(kayit_dosyasi_, "../a/b c").parent_path(),
            kayit_dosyasi_.parent_path());

  // The other launcher, as flock sees it: another open file of the lock.
  auto baskasi = norel::platform::DosyaKilidi::al(kilit_yolu);
  ASSERT_TRUE(baskasi.tutuyor());

  std::stop_source kapanis;
  auto bekleyen_ortam = ortam();
  bekleyen_ortam.durdurma = kapanis.get_token();
  auto bekleyen = std::async(std::launch::async, [&] { return norel::oyunu_baslat(jeton_, bekleyen_ortam, "Ali"); });

  // Meanwhile: another account starts, and the check of the held one answers.
  ASSERT_TRUE(baslat("veli").has_value());
  EXPECT_FALSE(liste_.calisiyor("ali"));
  EXPECT_EQ(bekleyen.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
      << "the start did not wait for the other launcher";

  kapanis.request_stop();
  const auto sonuc = bekleyen.get();
  ASSERT_FALSE(sonuc.has_value());
  EXPECT_EQ(sonuc.error(), norel::ortak::kDurduruldu);
  EXPECT_FALSE(liste_.calisiyor("ali"));

  // Once the other launcher is done, the account starts here.
  { auto birak = std::move(baskasi); }
  ASSERT_TRUE(baslat("ali").has_value());
  EXPECT_TRUE(liste_.calisiyor("ali"));
}

TEST_F(OyunuBaslatTest, IstemciBitinceHesapYenidenBaslayabilir) {
  const auto g = baslat("ali");
  ASSERT_TRUE(g.has_value());
  oyun_test::cocugu_durdur(g->kimlik);
  const auto yeni = baslat("ali");
  ASSERT_TRUE(yeni.has_value());
  EXPECT_NE(yeni->kimlik, g->kimlik);
  EXPECT_TRUE(oyun_test::toplanmis(g->kimlik));
}

TEST_F(OyunuBaslatTest, BosHesapAdiReddedilir) {
  EXPECT_EQ(hata(" \t\u00a0"), "Hesap bilgisi bulunamadı, tekrar giriş yap.");
  EXPECT_EQ(hata(""), "Hesap bilgisi bulunamadı, tekrar giriş yap.");
}

// A name that with the token cannot fit the Windows command line (32,767
// UTF-16 units) is refused before anything starts; one that just fits starts.
TEST_F(OyunuBaslatTest, KomutSatirinaSigmayanHesapAdiBaslamadanReddedilir) {
  // '"', the path, '"', " -ncs ", the name, ' ', the token, "Z:" and the NUL.
  const std::size_t sabit = istemci_.string().size() + 2 + 6 + 1 + std::string("jeton-1").size() + 2 + 1;
  const std::size_t sigan = norel::platform::kWindowsKomutSatiriSiniri - sabit;
  for (const std::string& ad : {std::string(sigan + 1, 'a'), std::string(25000, 'b') + std::string(25000, 'b')}) {
    EXPECT_EQ(hata(ad),
              "Hesap adı çok uzun: oyun istemcisinin komut satırına sığmıyor. Daha kısa bir hesap adıyla giriş yap.");
    EXPECT_FALSE(fs::exists(kayit_dosyasi_));
    EXPECT_FALSE(fs::exists(oyun_ / "shop"));
  }
  // Four bytes of UTF-8 are two units of UTF-16: the same count, one more unit.
  EXPECT_TRUE(hata(std::string(sigan - 1, 'd') + "\U0001F600").starts_with("Hesap adı çok uzun"));
  // Two bytes of UTF-8 are one unit: a name of `sigan` such letters fits.
  std::string ad;
  for (std::size_t i = 0; i < sigan; ++i) ad += "ç";
  const auto g = baslat(ad);
  ASSERT_TRUE(g.has_value());
  EXPECT_EQ(g->argv.at(2), ad);
}

TEST_F(OyunuBaslatTest, CikistanSonraCihazYokkenOturumYok) {
  jeton_.yaz("");
  EXPECT_EQ(hata("ali"), "Oturum bulunamadı, tekrar giriş yap.");
  EXPECT_EQ(cihaz_girisi_sayisi_, 0);
  EXPECT_FALSE(liste_.calisiyor("ali"));
  EXPECT_FALSE(fs::exists(kayit_dosyasi_));
  EXPECT_FALSE(fs::exists(oyun_ / "shop"));
}

TEST_F(OyunuBaslatTest, IstemciYoksaTamYolVerilirVeKlasorAcilmaz) {
  fs::remove(istemci_);
  EXPECT_EQ(hata("ali"), "RarerAduvuz.exe bulunamadı: " + (oyun_ / "RarerAduvuz.exe").string());
  for (const char* ad : {"shop", "UserData", "screenshot"}) EXPECT_FALSE(fs::exists(oyun_ / ad)) << ad;
  EXPECT_FALSE(fs::exists(kayit_dosyasi_));
}

TEST_F(OyunuBaslatTest, OyunKlasoruHatasiAynenDoner) {
  auto o = ortam();
  o.oyun_klasoru = []() -> norel::ortak::Sonuc<fs::path> { return norel::ortak::hata("Klasör bulunamadı."); };
  const auto sonuc = norel::oyunu_baslat(jeton_, o, "ali");
  ASSERT_FALSE(sonuc.has_value());
  EXPECT_EQ(sonuc.error(), "Klasör bulunamadı.");
}

TEST_F(OyunuBaslatTest, CalistirilamayanIstemciSistemMetniyleReddedilir) {
  fs::permissions(istemci_, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(hata("ali"), "Oyun başlatılamadı: " + std::generic_category().message(EACCES));
  EXPECT_FALSE(liste_.calisiyor("ali"));
  EXPECT_FALSE(fs::exists(kayit_dosyasi_));
}

// A Windows client with no Wine to run it: the player is told what to
// install, and nothing is started, recorded or set up for Wine.
TEST_F(OyunuBaslatTest, WineYoksaWindowsIstemcisiNeyinKurulacaginiSoyler) {
  std::string pe(0x84, '\0');
  pe[0] = 'M';
  pe[1] = 'Z';
  pe[0x3C] = static_cast<char>(0x80);
  pe.replace(0x80, 4, std::string("PE\0\0", 4));
  oyun_test::dosya_yaz(istemci_, pe);
  const auto bos = gecici_.yol() / "bos_path";
  fs::create_directories(bos);
  const auto veri = gecici_.yol() / "xdg_veri";
  const std::string eski_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", bos.c_str(), 1);
  ::setenv("XDG_DATA_HOME", veri.c_str(), 1);
  const std::string sonuc = hata("ali");
  ::setenv("PATH", eski_path.c_str(), 1);
  EXPECT_EQ(sonuc, "Oyun başlatılamadı: " + std::string(norel::platform::lnx::kWineYok));
  EXPECT_NE(sonuc.find("wine"), std::string::npos);
  EXPECT_FALSE(liste_.calisiyor("ali"));
  EXPECT_FALSE(fs::exists(kayit_dosyasi_));
  EXPECT_FALSE(fs::exists(veri));
}

// A remembered device refreshes the token; every other outcome keeps the one
// from the slot.
TEST_F(OyunuBaslatTest, CihazGirisiJetonuYalnizBasariliVeDoluysaYeniler) {
  struct Durum {
    const char* ad;
    bool cihaz_var;
    norel::ortak::Sonuc<CihazGirisCevabi> cevap;
    std::string slottaki;
    std::string beklenen;  // token the client gets; empty: refused
  };
  const std::vector<Durum> durumlar = {
      {"yeni jeton", true, CihazGirisCevabi{true, "taze"}, "eski", "taze"},
      {"cihaz reddedildi", true, CihazGirisCevabi{false, "taze"}, "eski", "eski"},
      {"bos jeton", true, CihazGirisCevabi{true, ""}, "eski", "eski"},
      {"sunucuya ulasilamadi", true, norel::ortak::hata("Sunucuya ulaşılamadı: x"), "eski", "eski"},
      {"cihaz dosyasi yok", false, CihazGirisCevabi{true, "taze"}, "eski", "eski"},
      {"slot bos, yeni jeton", true, CihazGirisCevabi{true, "taze"}, "", "taze"},
      {"slot bos, reddedildi", true, CihazGirisCevabi{false, ""}, "", ""},
  };
  int sira = 0;
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    cihaz_var_ = d.cihaz_var;
    cihaz_cevabi_ = d.cevap;
    jeton_.yaz(d.slottaki);
    const int onceki_giris = cihaz_girisi_sayisi_;
    const std::string hesap = "hesap" + std::to_string(++sira);
    if (d.beklenen.empty()) {
      EXPECT_EQ(hata(hesap), "Oturum bulunamadı, tekrar giriş yap.");
      EXPECT_EQ(jeton_.oku(), d.slottaki);
    } else {
      const auto g = baslat(hesap);
      ASSERT_TRUE(g.has_value());
      ASSERT_EQ(g->argv.size(), 4u);
      EXPECT_EQ(g->argv[3], d.beklenen);
      EXPECT_EQ(jeton_.oku(), d.beklenen);
    }
    EXPECT_EQ(cihaz_girisi_sayisi_ - onceki_giris, d.cihaz_var ? 1 : 0);
  }
}

}  // namespace
