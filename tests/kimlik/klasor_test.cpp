// The application data folder and the whole-file write under it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "destek/gecici_ortam.hpp"
#include "kimlik/uygulama_klasoru.hpp"
#include "platform/klasor.hpp"
#include "platform/linux/lnx.koruma.hpp"

namespace norel::test {
namespace {

namespace fs = std::filesystem;

// One row of the rule table. In `ev` and `ayar` a missing value stands for an unset variable and
// an empty string for one that is set but empty; the two are separate cases.
struct KlasorDurumu {
  // Becomes the end of the test's name, so it must be unique in the table and hold just ASCII
  // letters, digits and underscores, or GoogleTest rejects it.
  const char* ad;
  std::optional<std::string> ev;        // HOME; "@" stands for the temporary home
  std::optional<std::string> ayar;      // XDG_CONFIG_HOME; "@" as above
  std::optional<std::string> beklenen;  // under the temporary root, or none
};

class UygulamaKlasoruKurali : public ::testing::TestWithParam<KlasorDurumu> {};

// Replaces the first "@" with the temporary root: with the root /tmp/k, "@/ev" becomes
// "/tmp/k/ev". A value without "@", such as "goreli/ayar" or "", passes through unchanged, and a
// missing value stays missing.
std::optional<std::string> yerlestir(const std::optional<std::string>& deger, const fs::path& kok) {
  if (!deger) return std::nullopt;
  std::string sonuc = *deger;
  if (auto konum = sonuc.find('@'); konum != std::string::npos) sonuc.replace(konum, 1, kok.string());
  return sonuc;
}

TEST_P(UygulamaKlasoruKurali, KlasoruKurallaraGoreBulurVeOlusturur) {
  const auto& durum = GetParam();
  GeciciKlasor kok;
  // A relative value must not create anything where the launcher happens to
  // run, so the working folder is a clean one too.
  const fs::path calisma = kok.yol() / "calisma";
  fs::create_directories(calisma);
  const fs::path eski_calisma = fs::current_path();
  fs::current_path(calisma);
  OrtamDegiskeni ev("HOME", yerlestir(durum.ev, kok.yol()));
  OrtamDegiskeni ayar("XDG_CONFIG_HOME", yerlestir(durum.ayar, kok.yol()));

  const auto klasor = kimlik::uygulama_klasoru();
  // Restored before the first assertion, because a failed ASSERT_TRUE returns at once and would
  // leave the process in the temporary folder.
  fs::current_path(eski_calisma);

  const auto beklenen = yerlestir(durum.beklenen, kok.yol());
  if (!beklenen) {
    EXPECT_FALSE(klasor.has_value()) << *klasor;
  } else {
    ASSERT_TRUE(klasor.has_value());
    EXPECT_EQ(*klasor, fs::path(*beklenen));
    EXPECT_TRUE(fs::is_directory(*klasor));
    EXPECT_EQ(izinler(*klasor), 0700u);
  }
  // With HOME set to "ev", a folder made from that relative value would show up as calisma/ev.
  EXPECT_TRUE(fs::is_empty(calisma)) << "a relative path was used";
}

// The rows fix an order of choice. An absolute XDG_CONFIG_HOME wins, even without HOME; a
// relative, empty or unset one gives way to .config under HOME; if HOME is then unset or relative
// too, there is no folder.
INSTANTIATE_TEST_SUITE_P(
    Durumlar, UygulamaKlasoruKurali,
    ::testing::Values(KlasorDurumu{"mutlak_ayar", "@/ev", "@/ayar", "@/ayar/ZiverEvorovez"},
                      KlasorDurumu{"goreli_ayar_yok_sayilir", "@/ev", "goreli/ayar", "@/ev/.config/ZiverEvorovez"},
                      KlasorDurumu{"bos_ayar", "@/ev", "", "@/ev/.config/ZiverEvorovez"},
                      KlasorDurumu{"ayar_yok", "@/ev", std::nullopt, "@/ev/.config/ZiverEvorovez"},
                      KlasorDurumu{"ev_yok_ayar_mutlak", std::nullopt, "@/ayar", "@/ayar/ZiverEvorovez"},
                      KlasorDurumu{"ev_yok", std::nullopt, std::nullopt, std::nullopt},
                      KlasorDurumu{"ev_goreli", "ev", std::nullopt, std::nullopt},
                      KlasorDurumu{"ev_goreli_ayar_goreli", "ev", "ayar", std::nullopt}),
    [](const auto& bilgi) { return std::string(bilgi.param.ad); });

using UygulamaKlasoru = KullaniciOrtami;

TEST_F(UygulamaKlasoru, VarOlanKlasorVeIcindekilerKorunur) {
  fs::create_directories(uygulama());
  dosya_yaz(uygulama() / "oyunlar.txt", baytlar("hesap 1 2\n"));
  ASSERT_EQ(kimlik::uygulama_klasoru(), uygulama());
  EXPECT_EQ(dosya_icerigi(uygulama() / "oyunlar.txt"), baytlar("hesap 1 2\n"));
}

TEST_F(UygulamaKlasoru, DosyaYoluKlasoruOlustururAmaDosyayiOlusturmaz) {
  const auto yol = kimlik::uygulama_dosyasi("oyunlar.txt");
  ASSERT_TRUE(yol.has_value());
  EXPECT_EQ(*yol, uygulama() / "oyunlar.txt");
  EXPECT_TRUE(fs::is_directory(uygulama()));
  EXPECT_FALSE(fs::exists(*yol));
}

// The folder holds the device key and the accounts played: one that others
// may enter is made the owner's alone; its content stays.
TEST_F(UygulamaKlasoru, GevsekIzinliKlasorDaraltilir) {
  fs::create_directories(uygulama());
  dosya_yaz(uygulama() / "oyunlar.txt", baytlar("hesap 1 2\n"));
  // Every mode here gives group or others at least one bit; 0710 is the narrowest, with search for
  // the group alone. Each pass has to loosen the folder again, since the call before it left 0700.
  for (mode_t gevsek : {0777, 0755, 0710}) {
    ASSERT_EQ(::chmod(uygulama().c_str(), gevsek), 0);
    ASSERT_EQ(kimlik::uygulama_dosyasi("cihaz.bin"), uygulama() / "cihaz.bin");
    EXPECT_EQ(izinler(uygulama()), 0700u) << std::oct << gevsek;
  }
  EXPECT_EQ(dosya_icerigi(uygulama() / "oyunlar.txt"), baytlar("hesap 1 2\n"));
}

// A folder of another user is never used, however open or closed: what the
// launcher writes there (the device key) and reads from there (the clients
// it started) would be in that user's hands. It is left as it is.
TEST_F(UygulamaKlasoru, BaskasininKlasoruKullanilmaz) {
  fs::create_directories(uygulama());
  // Giving a folder away needs root. Root also passes the permission checks on a 0700 folder, so
  // the refusals below must come from comparing the owner, not from a failed access.
  if (::chown(uygulama().c_str(), 65534, 65534) != 0) GTEST_SKIP() << "başka bir kullanıcıya verilemedi (root değil)";
  for (mode_t izin : {0700, 0777}) {
    ASSERT_EQ(::chmod(uygulama().c_str(), izin), 0);
    EXPECT_FALSE(kimlik::uygulama_klasoru().has_value()) << std::oct << izin;
    EXPECT_FALSE(kimlik::uygulama_dosyasi("cihaz.bin").has_value()) << std::oct << izin;
    // A foreign folder at 0777 must stay at 0777, so the owner has to be checked before any
    // tightening of the mode.
    EXPECT_EQ(izinler(uygulama()), izin);
  }
  EXPECT_FALSE(fs::exists(uygulama() / "cihaz.bin"));
}

TEST_F(UygulamaKlasoru, YolundaDosyaDuranKlasorOlusturulamaz) {
  // Makes the parent alone, so that a regular file can take the folder's own path on the next
  // line.
  fs::create_directories(ayar());
  dosya_yaz(uygulama(), baytlar("engel"));
  EXPECT_FALSE(kimlik::uygulama_klasoru().has_value());
  EXPECT_FALSE(kimlik::uygulama_dosyasi("oyunlar.txt").has_value());
}

TEST_F(UygulamaKlasoru, AnahtarDosyasiYerelVeriKlasorundeDurur) {
  EXPECT_EQ(platform::lnx::anahtar_dosyasi_yolu(), anahtar_dosyasi());
  {
    // A relative XDG_DATA_HOME counts as unset, and the path falls back to .local/share under
    // HOME.
    OrtamDegiskeni goreli("XDG_DATA_HOME", "goreli");
    EXPECT_EQ(platform::lnx::anahtar_dosyasi_yolu(), ev() / ".local/share/ZiverEvorovez/koruma.anahtar");
  }
  OrtamDegiskeni ev_yok("HOME", std::nullopt);
  OrtamDegiskeni veri_yok("XDG_DATA_HOME", std::nullopt);
  EXPECT_FALSE(platform::lnx::anahtar_dosyasi_yolu().has_value());
}

// ---------------------------------------------------------------------------

class DosyaDegistirme : public ::testing::Test {
 protected:
  // Lists bare names so that a leftover temporary file shows as an extra entry. The iteration
  // order is unspecified, so an exact comparison suits folders with a single entry.
  std::vector<fs::path> girdiler() const {
    std::vector<fs::path> sonuc;
    for (const auto& girdi : fs::directory_iterator(klasor_.yol())) sonuc.push_back(girdi.path().filename());
    return sonuc;
  }
  GeciciKlasor klasor_;
};

TEST_F(DosyaDegistirme, YeniDosyaYazarEskisininYerineGecerYalnizSahibiOkur) {
  const auto yol = klasor_.yol() / "cihaz.bin";
  ASSERT_TRUE(platform::dosyayi_degistir(yol, baytlar("ilk uzun içerik")).has_value());
  EXPECT_EQ(dosya_icerigi(yol), baytlar("ilk uzun içerik"));
  EXPECT_EQ(izinler(yol), 0600u);

  // The second content is shorter on purpose: writing over the old bytes without cutting the file
  // would leave the tail of the first text behind.
  ASSERT_TRUE(platform::dosyayi_degistir(yol, baytlar("kısa")).has_value());
  EXPECT_EQ(dosya_icerigi(yol), baytlar("kısa"));
  EXPECT_EQ(girdiler(), std::vector<fs::path>{"cihaz.bin"});
}

TEST_F(DosyaDegistirme, BasarisizYazmaSistemAciklamasiniVerirVeGeriyeDosyaBirakmaz) {
  // A folder stands at the target path, so the file cannot take its place and the call fails with
  // EISDIR. The folder itself is the one entry that may remain.
  const auto klasor_adli = klasor_.yol() / "cihaz.bin";
  fs::create_directory(klasor_adli);
  auto sonuc = platform::dosyayi_degistir(klasor_adli, baytlar("x"));
  ASSERT_FALSE(sonuc.has_value());
  EXPECT_EQ(sonuc.error(), std::system_category().message(EISDIR));
  EXPECT_EQ(girdiler(), std::vector<fs::path>{"cihaz.bin"});

  // The missing parent folder is reported, not created.
  auto eksik = platform::dosyayi_degistir(klasor_.yol() / "yok" / "cihaz.bin", baytlar("x"));
  ASSERT_FALSE(eksik.has_value());
  EXPECT_EQ(eksik.error(), std::system_category().message(ENOENT));
}

}  // namespace
}  // namespace norel::test
