#include "oyun_kaydi/oyun_listesi.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>

#include "destek.hpp"
#include "destek/boru.hpp"
#include "oyun_kaydi/hesap_anahtari.hpp"
#include "platform/linux/lnx.surec.hpp"
#include "platform/surec.hpp"

namespace {

namespace fs = std::filesystem;
using norel::oyun_kaydi::IstemciKaydi;
using norel::oyun_kaydi::OyunListesi;
using norel::platform::Surec;

class OyunListesiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(oyun_);
    fs::create_directories(kayit_dosyasi_.parent_path());
    istemci_ = oyun_test::istemci_kur(oyun_);
  }

  void TearDown() override {
    // Clients still running end with their test; ours are collected here.
    for (pid_t p : baslatilan_) ::kill(p, SIGTERM);
    for (pid_t p : baslatilan_) ::waitpid(p, nullptr, 0);
  }

  // A fake client started the way the launcher starts it.
  Surec baslat(const std::string& hesap) {
    auto s = norel::platform::surec_baslat(istemci_, {istemci_.string(), "-ncs", hesap, "jeton"}, oyun_);
    EXPECT_TRUE(s.has_value()) << (s ? "" : s.error());
    if (!s) return Surec();
    baslatilan_.push_back(static_cast<pid_t>(s->kimlik()));
    return std::move(*s);
  }

  // A process id that no process has now: a client that ended and was collected.
  std::uint32_t olu_kimlik() {
    Surec s = baslat("olu");
    const auto kimlik = s.kimlik();
    oyun_test::cocugu_durdur(static_cast<pid_t>(kimlik));
    EXPECT_FALSE(s.calisiyor());
    return kimlik;
  }

  IstemciKaydi kayit(const std::string& hesap, std::uint32_t kimlik) {
    const auto olusma = norel::platform::olusma_zamani(kimlik);
    EXPECT_TRUE(olusma.has_value());
    return {hesap, kimlik, olusma.value_or(0)};
  }

  std::string satir(const IstemciKaydi& k) {
    return k.hesap + " " + std::to_string(k.surec) + " " + std::to_string(k.olusma) + "\n";
  }

  oyun_test::GeciciKlasor gecici_;
  fs::path oyun_ = gecici_.yol() / "oyun";
  fs::path kayit_dosyasi_ = gecici_.yol() / "veri" / "oyunlar.txt";
  fs::path istemci_;
  std::vector<pid_t> baslatilan_;
  OyunListesi liste_{[this]() -> std::optional<fs::path> {
    fs::create_directories(kayit_dosyasi_.parent_path());
    return kayit_dosyasi_;
  }};
};

TEST_F(OyunListesiTest, DosyaVeListeYokkenYanlisVeDosyaOlusmaz) {
  EXPECT_FALSE(liste_.calisiyor("ali"));
  EXPECT_FALSE(fs::exists(kayit_dosyasi_));
}

TEST_F(OyunListesiTest, KendiIstemcisiHesabinaSayilirVeBitinceToplanir) {
  Surec s = baslat("ali");
  const auto kimlik = s.kimlik();
  liste_.kayit_ekle("ali", kimlik);
  ASSERT_TRUE(liste_.ekle("ali", std::move(s)));
  EXPECT_EQ(oyun_test::dosya_oku(kayit_dosyasi_), satir(kayit("ali", kimlik)));

  EXPECT_TRUE(liste_.calisiyor("ali"));
  EXPECT_TRUE(liste_.calisiyor("  ALI\t"));
  EXPECT_TRUE(liste_.calisiyor("\u00a0Ali\u3000"));
  EXPECT_FALSE(liste_.calisiyor("veli"));
  EXPECT_FALSE(liste_.calisiyor("al i"));

  oyun_test::cocugu_durdur(static_cast<pid_t>(kimlik));
  EXPECT_FALSE(liste_.calisiyor("ali"));
  EXPECT_TRUE(oyun_test::toplanmis(static_cast<pid_t>(kimlik)));
  // The check reached the file and found the record dead.
  EXPECT_EQ(oyun_test::dosya_oku(kayit_dosyasi_), "");
}

TEST_F(OyunListesiTest, KayitCanliligiSurecZamanVeAdla) {
  Surec canli = baslat("ali");
  const auto k = kayit("ali", canli.kimlik());
  Surec zombi = baslat("zombi");
  const auto z = kayit("zombi", zombi.kimlik());
  oyun_test::cocugu_durdur(static_cast<pid_t>(zombi.kimlik()));
  const auto kendim = kayit("ben", static_cast<std::uint32_t>(::getpid()));
  const auto olu = olu_kimlik();

  struct Durum {
    const char* ad;
    IstemciKaydi kayit;
    bool canli;
  };
  const std::vector<Durum> durumlar = {
      {"calisan istemci", k, true},
      // The clock may have been stepped since the record was made: a few
      // seconds either way are the same process, more are another one.
      {"olusma zamani 100 ns sonra", {"ali", k.surec, k.olusma + 1}, true},
      {"olusma zamani bir saniye once", {"ali", k.surec, k.olusma - 10000000}, true},
      {"olusma zamani bes saniye sonra", {"ali", k.surec, k.olusma + 50000000}, true},
      {"olusma zamani alti saniye once", {"ali", k.surec, k.olusma - 60000000}, false},
      {"olusma zamani bir dakika sonra", {"ali", k.surec, k.olusma + 600000000}, false},
      {"baska bir program (bu test)", kendim, false},
      {"bitmis ve toplanmis surec", {"ali", olu, k.olusma}, false},
      {"toplanmamis bitmis surec", z, false},
      {"surec 0", {"ali", 0, k.olusma}, false},
      {"cok buyuk kimlik", {"ali", 4294967295u, k.olusma}, false},
  };
  for (const auto& d : durumlar) {
    norel::platform::SurecDenetcisi denetci;
    EXPECT_EQ(denetci.canli(d.kayit.surec, d.kayit.olusma, norel::oyun_kaydi::kIstemciDosyasiKucuk), d.canli) << d.ad;
  }
  // The creation time is in Windows units: after 2020-01-01 and not in the future.
  EXPECT_GT(k.olusma, 132223104000000000ULL);
  EXPECT_LT(k.olusma, 116444736000000000ULL + static_cast<std::uint64_t>(::time(nullptr) + 1) * 10000000ULL);
}

TEST_F(OyunListesiTest, BaskaProgramaGecmisKimlikOluSayilirVeSilinir) {
  Surec s = baslat("ali");
  const auto k = kayit("ali", s.kimlik());
  const auto veli = kayit("veli", s.kimlik());
  oyun_test::dosya_yaz(kayit_dosyasi_, "ali " + std::to_string(k.surec) + " " + std::to_string(k.olusma + 600000000) +
                                           "\n" + satir(veli));
  EXPECT_FALSE(liste_.calisiyor("ali"));
  EXPECT_EQ(oyun_test::dosya_oku(kayit_dosyasi_), satir(veli));
  EXPECT_TRUE(liste_.calisiyor("VELI"));
}

// A stepped wall clock moves the boot time that creation times are computed
// from; a client recorded before the step still counts afterwards.
TEST_F(OyunListesiTest, SaatKaydirilincaIstemciYineSayilir) {
  Surec s = baslat("ali");
  oyun_test::dosya_yaz(kayit_dosyasi_, satir(kayit("ali", s.kimlik())));
  struct Kayma {
    const char* ad;
    norel::platform::AcilisKaynagi kaynak;
    bool canli;
  };
  const std::vector<Kayma> kaymalar = {
      {"3 saniye ileri", [] { return std::optional(*norel::platform::sistem_acilis_zamani() + 3); }, true},
      {"4 saniye geri", [] { return std::optional(*norel::platform::sistem_acilis_zamani() - 4); }, true},
      {"bir saat ileri", [] { return std::optional(*norel::platform::sistem_acilis_zamani() + 3600); }, false},
  };
  for (const auto& k : kaymalar) {
    norel::platform::acilis_kaynagi_ayarla(k.kaynak);
    // The list's own entry would answer for this launcher's client; a fresh
    // list knows only the file, as a second launcher does.
    OyunListesi baska([this]() -> std::optional<fs::path> { return kayit_dosyasi_; });
    EXPECT_EQ(baska.calisiyor("ali"), k.canli) << k.ad;
    norel::platform::acilis_kaynagi_ayarla(nullptr);
    if (!k.canli) oyun_test::dosya_yaz(kayit_dosyasi_, satir(kayit("ali", s.kimlik())));
  }
}

TEST_F(OyunListesiTest, OncekiBaslaticininIstemcisiSayilir) {
  fs::create_directories(kayit_dosyasi_.parent_path());
  auto yardimci = norel::platform::surec_baslat(
      ONCEKI_BASLATICI, {ONCEKI_BASLATICI, istemci_.string(), oyun_.string(), kayit_dosyasi_.string(), "ali"}, oyun_);
  ASSERT_TRUE(yardimci.has_value());
  int durum = 0;
  ASSERT_EQ(::waitpid(static_cast<pid_t>(yardimci->kimlik()), &durum, 0), static_cast<pid_t>(yardimci->kimlik()));
  ASSERT_TRUE(WIFEXITED(durum) && WEXITSTATUS(durum) == 0);

  const auto kayitlar = norel::oyun_kaydi::kayit_dosyasini_oku(kayit_dosyasi_);
  ASSERT_EQ(kayitlar.size(), 1u);
  const auto yabanci = static_cast<pid_t>(kayitlar[0].surec);
  baslatilan_.push_back(yabanci);

  EXPECT_TRUE(liste_.calisiyor("Ali "));
  EXPECT_FALSE(liste_.calisiyor("veli"));
  EXPECT_EQ(oyun_test::dosya_oku(kayit_dosyasi_), satir(kayitlar[0]));

  oyun_test::yabanciyi_durdur(yabanci);
  EXPECT_FALSE(liste_.calisiyor("ali"));
  EXPECT_EQ(oyun_test::dosya_oku(kayit_dosyasi_), "");
}

// Launchers of one user that record their clients at the same moment: each
// is a process of its own, and no record may be lost to another's rewrite.
TEST_F(OyunListesiTest, EsZamanliBaslaticilarKayitKaybetmez) {
  fs::create_directories(kayit_dosyasi_.parent_path());
  constexpr int adet = 8;
  for (int tur = 0; tur < 3; ++tur) {
    SCOPED_TRACE("tur " + std::to_string(tur));
    std::vector<Surec> yardimcilar;
    for (int i = 0; i < adet; ++i) {
      const std::string hesap = "hesap" + std::to_string(tur) + "_" + std::to_string(i);
      auto y = norel::platform::surec_baslat(
          ONCEKI_BASLATICI, {ONCEKI_BASLATICI, istemci_.string(), oyun_.string(), kayit_dosyasi_.string(), hesap},
          oyun_);
      ASSERT_TRUE(y.has_value());
      yardimcilar.push_back(std::move(*y));
    }
    for (auto& y : yardimcilar) {
      int durum = 0;
      ASSERT_EQ(::waitpid(static_cast<pid_t>(y.kimlik()), &durum, 0), static_cast<pid_t>(y.kimlik()));
      ASSERT_TRUE(WIFEXITED(durum) && WEXITSTATUS(durum) == 0);
    }
    const auto kayitlar = norel::oyun_kaydi::kayit_dosyasini_oku(kayit_dosyasi_);
    for (const auto& k : kayitlar) {
      if (std::ranges::find(baslatilan_, static_cast<pid_t>(k.surec)) == baslatilan_.end()) {
        baslatilan_.push_back(static_cast<pid_t>(k.surec));
      }
    }
    EXPECT_EQ(kayitlar.size(), static_cast<std::size_t>(adet * (tur + 1)));
  }
}

// The page asks every two seconds on the window's own thread: a pipe in the
// record file's place must answer at once, as an empty record.
TEST_F(OyunListesiTest, KayitDosyasiYerindeBoruBeklemedenBosSayilir) {
  ASSERT_TRUE(destek::boru_yap(kayit_dosyasi_));
  bool cevap = true;
  const bool zamaninda = destek::zamaninda_biter([&] { cevap = liste_.calisiyor("ali"); }, {kayit_dosyasi_});
  EXPECT_TRUE(zamaninda) << "the running check waited on a pipe";
  EXPECT_FALSE(cevap);
}

TEST_F(OyunListesiTest, OkunamayanSatirTekBasinaYenidenYazdirmaz) {
  Surec s = baslat("ali");
  const std::string icerik = "bozuk satir\n" + satir(kayit("ali", s.kimlik())) + "veli x 1\n";
  oyun_test::dosya_yaz(kayit_dosyasi_, icerik);
  EXPECT_TRUE(liste_.calisiyor("ali"));
  EXPECT_FALSE(liste_.calisiyor("veli"));
  EXPECT_EQ(oyun_test::dosya_oku(kayit_dosyasi_), icerik);

  // The next addition writes the file anew, without the unreadable lines.
  Surec t = baslat("veli");
  liste_.kayit_ekle("veli", t.kimlik());
  EXPECT_EQ(oyun_test::dosya_oku(kayit_dosyasi_), satir(kayit("ali", s.kimlik())) + satir(kayit("veli", t.kimlik())));
}

TEST_F(OyunListesiTest, AyniHesabinOluVeCanliKaydindanCanliKalir) {
  Surec s = baslat("ali");
  const auto canli = kayit("ali", s.kimlik());
  const IstemciKaydi olu{"ali", olu_kimlik(), canli.olusma};
  oyun_test::dosya_yaz(kayit_dosyasi_, satir(olu) + satir(canli));
  EXPECT_TRUE(liste_.calisiyor("ali"));
  EXPECT_EQ(oyun_test::dosya_oku(kayit_dosyasi_), satir(canli));
}

TEST_F(OyunListesiTest, KayitEklemeOluleriAtarVeBulunamayanSureciEklemez) {
  Surec s = baslat("ali");
  const IstemciKaydi olu{"eski", olu_kimlik(), 5};
  oyun_test::dosya_yaz(kayit_dosyasi_, satir(olu));
  liste_.kayit_ekle("ali", s.kimlik());
  EXPECT_EQ(oyun_test::dosya_oku(kayit_dosyasi_), satir(kayit("ali", s.kimlik())));

  liste_.kayit_ekle("veli", olu_kimlik());
  EXPECT_EQ(oyun_test::dosya_oku(kayit_dosyasi_), satir(kayit("ali", s.kimlik())));
}

// A line written by a launcher that knows no escapes counts for its key as
// written; an unmarked line holding an escape of an earlier launcher of ours
// also counts for the key that launcher meant. Rewrites keep both lines as
// they were read.
TEST_F(OyunListesiTest, YabanciVeEskiSatirlarAnlamlariylaSayilir) {
  Surec s = baslat("a%25b");
  Surec t = baslat("x%20y");
  const auto a = kayit("a%25b", s.kimlik());
  const auto x = kayit("x%20y", t.kimlik());
  const IstemciKaydi olu{"olu", olu_kimlik(), 5};
  oyun_test::dosya_yaz(kayit_dosyasi_, satir(a) + satir(x) + satir(olu));
  OyunListesi baska([this]() -> std::optional<fs::path> { return kayit_dosyasi_; });
  EXPECT_TRUE(baska.calisiyor("a%25b"));
  EXPECT_TRUE(baska.calisiyor("A%25B"));
  EXPECT_TRUE(baska.calisiyor("a%b"));
  EXPECT_TRUE(baska.calisiyor("x%20y"));
  EXPECT_TRUE(baska.calisiyor("x y"));
  EXPECT_FALSE(baska.calisiyor("xy"));
  EXPECT_FALSE(baska.calisiyor("a%2"));
  // The dead line went, the others stay word for word.
  EXPECT_EQ(oyun_test::dosya_oku(kayit_dosyasi_), satir(a) + satir(x));
}

TEST_F(OyunListesiTest, VeriKlasoruYokkenListeYineCevaplar) {
  OyunListesi klasorsuz([]() -> std::optional<fs::path> { return std::nullopt; });
  Surec s = baslat("ali");
  const auto kimlik = s.kimlik();
  klasorsuz.kayit_ekle("ali", kimlik);
  ASSERT_TRUE(klasorsuz.ekle("ali", std::move(s)));
  EXPECT_TRUE(klasorsuz.calisiyor("ali"));
  EXPECT_FALSE(klasorsuz.calisiyor("veli"));
  oyun_test::cocugu_durdur(static_cast<pid_t>(kimlik));
  EXPECT_FALSE(klasorsuz.calisiyor("ali"));
  EXPECT_FALSE(fs::exists(kayit_dosyasi_));
}

}  // namespace
