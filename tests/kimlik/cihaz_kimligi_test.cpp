// The device identity store: cihaz.bin in the application data folder.
#include <gtest/gtest.h>
#include <openssl/rand.h>

#include <cerrno>
#include <system_error>

#include "destek/gecici_ortam.hpp"
#include "kimlik/cihaz_kimligi.hpp"
#include "platform/linux/lnx.koruma.hpp"

namespace norel::test {
namespace {

namespace fs = std::filesystem;
using kimlik::CihazKimligi;

// Runs the store against real files in a per-test user environment, with a protection object whose
// key lives in a file. Saving protects the key and writes it to cihaz.bin; reading undoes both and
// yields nothing when any step fails. The tests keep two questions apart: var tells whether
// something of that name exists, oku whether a usable key comes out of it.
class CihazDeposu : public KullaniciOrtami {
 protected:
  fs::path cihaz() const { return uygulama() / "cihaz.bin"; }
  // Counts direct entries, hidden ones included, so a leftover temporary file shows up. It throws
  // if the folder is missing.
  std::size_t girdi_sayisi(const fs::path& klasor) const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(klasor), fs::directory_iterator()));
  }

  // Must stay above depo_: members are initialised in declaration order, and depo_ is built from
  // this one.
  std::shared_ptr<const platform::Koruma> koruma_ = platform::lnx::koruma_dosya(anahtar_dosyasi());
  CihazKimligi depo_{koruma_};
};

constexpr std::string_view kAnahtar = "çğış…ÇĞİŞÖÜ-7f3a";

TEST_F(CihazDeposu, IlkCalistirmadaDosyaYokVeBosKlasorKalir) {
  EXPECT_FALSE(fs::exists(uygulama()));
  // Merely asking creates the application folder, though not the file.
  EXPECT_FALSE(depo_.var());
  EXPECT_TRUE(fs::is_directory(uygulama()));
  EXPECT_EQ(girdi_sayisi(uygulama()), 0u);
  EXPECT_FALSE(depo_.oku().has_value());
  EXPECT_EQ(depo_.dosya_yolu(), cihaz());
}

TEST_F(CihazDeposu, KaydedilenAnahtarAynenGeriOkunur) {
  ASSERT_TRUE(depo_.kaydet(kAnahtar).has_value());
  EXPECT_TRUE(depo_.var());
  EXPECT_EQ(depo_.oku(), std::string(kAnahtar));
  // The file is the protected blob alone, private, with nothing beside it.
  const auto icerik = dosya_icerigi(cihaz());
  // The protected form adds 29 bytes to the key, whose size counts UTF-8 bytes, not letters.
  EXPECT_EQ(icerik.size(), 1 + 12 + kAnahtar.size() + 16);
  EXPECT_EQ(std::search(icerik.begin(), icerik.end(), kAnahtar.begin(), kAnahtar.end()), icerik.end());
  EXPECT_EQ(izinler(cihaz()), 0600u);
  EXPECT_EQ(girdi_sayisi(uygulama()), 1u);
  // Another store object (a later launcher) reads the same key.
  EXPECT_EQ(CihazKimligi(platform::lnx::koruma_dosya(anahtar_dosyasi())).oku(), std::string(kAnahtar));
}

TEST_F(CihazDeposu, IkinciAnahtarIlkininYerineGecer) {
  ASSERT_TRUE(depo_.kaydet("ilk-ve-çok-daha-uzun-bir-anahtar").has_value());
  ASSERT_TRUE(depo_.kaydet("yeni").has_value());
  EXPECT_EQ(depo_.oku(), "yeni");
  // The first key was longer, so a tail left from it would show here: 4 bytes of "yeni" plus 29
  // make 33.
  EXPECT_EQ(fs::file_size(cihaz()), 1 + 12 + 4 + 16u);
  EXPECT_EQ(girdi_sayisi(uygulama()), 1u);
}

TEST_F(CihazDeposu, KlasorBilinmeyinceAppdataBulunamadi) {
  OrtamDegiskeni ev("HOME", std::nullopt);
  OrtamDegiskeni ayar("XDG_CONFIG_HOME", std::nullopt);
  EXPECT_FALSE(depo_.dosya_yolu().has_value());
  EXPECT_EQ(depo_.kaydet(kAnahtar), ortak::hata("APPDATA bulunamadı."));
  EXPECT_FALSE(depo_.var());
  EXPECT_FALSE(depo_.oku().has_value());
  // Returns nothing to check; the call must simply get through without a folder to look in.
  depo_.sil();
}

TEST_F(CihazDeposu, KlasorOlusturulamayincaAppdataBulunamadi) {
  fs::create_directories(ayar());
  // A plain file takes the place of the application folder, so the folder cannot be made and the
  // error is the same as for an unknown one.
  dosya_yaz(uygulama(), baytlar("klasör değil"));
  EXPECT_EQ(depo_.kaydet(kAnahtar), ortak::hata("APPDATA bulunamadı."));
  EXPECT_FALSE(depo_.var());
}

TEST_F(CihazDeposu, KorumaReddedinceDpapiIslemiBasarisiz) {
  // The key file cannot be made: a plain file stands where its folder goes.
  dosya_yaz(kok_.yol() / "engel", baytlar("x"));
  CihazKimligi depo(platform::lnx::koruma_dosya(kok_.yol() / "engel" / "koruma.anahtar"));
  EXPECT_EQ(depo.kaydet(kAnahtar), ortak::hata("DPAPI işlemi başarısız."));
  // Protection comes before writing, so its failure leaves no file.
  EXPECT_FALSE(fs::exists(cihaz()));
}

TEST_F(CihazDeposu, YazilamayincaSistemAciklamasiyla) {
  fs::create_directories(cihaz());  // a folder named cihaz.bin
  // True even for a folder, since the name exists.
  EXPECT_TRUE(depo_.var());
  EXPECT_EQ(depo_.kaydet(kAnahtar),
            ortak::hata("Cihaz anahtarı yazılamadı: " + std::system_category().message(EISDIR)));
  EXPECT_FALSE(depo_.oku().has_value());
  EXPECT_EQ(girdi_sayisi(uygulama()), 1u) << "a temporary file was left behind";
}

TEST_F(CihazDeposu, OkunamayanDosyalarKayitsizSayilir) {
  // Same key file but another user id, so the id alone must make the blob unreadable.
  auto baskasinin = platform::lnx::koruma_dosya(anahtar_dosyasi(), ::getuid() + 1)->koru(baytlar("başkası"));
  // This blob opens properly, but 0xff never occurs in UTF-8, so the refusal has to come from the
  // check on the opened text.
  auto utf8_degil = koruma_->koru(platform::Baytlar{0x61, 0xff, 0xfe, 0x62});
  auto baska_anahtar = platform::lnx::koruma_dosya(kok_.yol() / "baska.anahtar")->koru(baytlar("x"));
  ASSERT_TRUE(baskasinin && utf8_degil && baska_anahtar);
  platform::Baytlar cop(64);
  RAND_bytes(cop.data(), static_cast<int>(cop.size()));

  const std::vector<std::pair<const char*, platform::Baytlar>> durumlar = {
      {"sifir_bayt", {}},
      {"rastgele", cop},
      {"baska_kullanicinin", *baskasinin},
      {"baska_anahtarin", *baska_anahtar},
      {"utf8_degil", *utf8_degil},
  };
  fs::create_directories(uygulama());
  for (const auto& [ad, icerik] : durumlar) {
    SCOPED_TRACE(ad);
    dosya_yaz(cihaz(), icerik);
    // An unusable file still counts as present, even one of zero bytes; only reading shows that it
    // holds no key.
    EXPECT_TRUE(depo_.var());
    EXPECT_FALSE(depo_.oku().has_value());
    EXPECT_EQ(dosya_icerigi(cihaz()), icerik) << "reading must not change the file";
  }
  fs::remove(cihaz());
  EXPECT_FALSE(depo_.oku().has_value());
}

TEST_F(CihazDeposu, SaltOkunurDosyaSilinir) {
  ASSERT_TRUE(depo_.kaydet(kAnahtar).has_value());
  // On Linux removing a file needs write permission on its folder, not on the file, but the
  // read-only mode must not stop sil either.
  fs::permissions(cihaz(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  depo_.sil();
  EXPECT_FALSE(fs::exists(cihaz()));
  EXPECT_FALSE(depo_.var());
  EXPECT_TRUE(fs::is_directory(uygulama()));
}

TEST_F(CihazDeposu, SilmeHatalariSessizce) {
  depo_.sil();  // no file: nothing happens
  EXPECT_FALSE(depo_.var());
  // The inner folder matters: std::filesystem::remove would delete an empty folder but fails on
  // one with content.
  fs::create_directories(cihaz() / "icinde");
  depo_.sil();  // a folder of that name stays
  EXPECT_TRUE(fs::is_directory(cihaz() / "icinde"));
  EXPECT_TRUE(depo_.var());
}

}  // namespace
}  // namespace norel::test
