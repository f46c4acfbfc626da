// Work below one folder on a real disk with links planted in it: nothing may
// be read, written or removed outside, whichever way the paths are resolved.
#include "platform/sinirli_klasor.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "destek/boru.hpp"
#include "destek/gecici_klasor.hpp"
#include "platform/linux/lnx.sinirli_klasor.hpp"

namespace {

namespace fs = std::filesystem;
using norel::platform::GirdiTuru;
using norel::platform::SinirliKlasor;
using Tur = norel::platform::YolHatasi::Tur;

// Runs each test once with openat2() and once with the component walk.
class SinirliKlasorTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    norel::platform::lnx::openat2_kullan(GetParam());
    fs::create_directories(oyun_ / "ic/alt");
    fs::create_directories(disari_);
    destek::dosya_yaz(disari_ / "kanarya", "dokunulmamali");
    fs::create_directory_symlink(disari_, oyun_ / "baglanti");
    fs::create_directory_symlink(oyun_ / "ic", oyun_ / "ic_baglanti");
    fs::create_symlink(disari_ / "kanarya", oyun_ / "dosya_baglantisi");
    // Links as someone else could plant them: into folders that others may
    // write to. (A link the player placed to a folder closed to others is
    // followed: the moved-folder cases of the check and the download.)
    fs::permissions(disari_, fs::perms::others_write, fs::perm_options::add);
    fs::permissions(oyun_ / "ic", fs::perms::others_write, fs::perm_options::add);
    auto k = SinirliKlasor::ac(oyun_);
    ASSERT_TRUE(k) << k.error().metin;
    kok_.emplace(std::move(*k));
  }
  void TearDown() override {
    norel::platform::lnx::openat2_kullan(true);
    EXPECT_EQ(destek::dosya_oku(disari_ / "kanarya"), "dokunulmamali");
    EXPECT_EQ(std::distance(fs::directory_iterator(disari_), fs::directory_iterator()), 1);
  }

  destek::GeciciKlasor gecici_;
  fs::path oyun_ = gecici_ / "oyun";
  fs::path disari_ = gecici_ / "disari";
  std::optional<SinirliKlasor> kok_;
};

TEST_P(SinirliKlasorTest, YoldakiBaglantiVeDisariCikisReddedilir) {
  for (const char* yol : {"baglanti", "ic/../baglanti", "..", "ic/../..", "ic/alt/../../..", "ic_baglanti",
                          "ic_baglanti/alt", "dosya_baglantisi"}) {
    for (bool olustur : {false, true}) {
      auto k = kok_->alt_klasor(yol, olustur);
      ASSERT_FALSE(k) << yol;
      EXPECT_EQ(k.error().tur, Tur::reddedildi) << yol << " " << olustur;
    }
  }
  // Making folders stops at the link: nothing appears at its target.
  auto k = kok_->alt_klasor("baglanti/yeni/alt", true);
  ASSERT_FALSE(k);
  EXPECT_EQ(k.error().tur, Tur::reddedildi);
  EXPECT_FALSE(fs::exists(disari_ / "yeni"));
}

TEST_P(SinirliKlasorTest, KlasorlerAltindaBulunurVeOlusturulur) {
  destek::dosya_yaz(oyun_ / "ic/alt/a.dat", "abc");
  for (const char* yol : {"ic/alt", "./ic//alt/", "ic/alt/../alt", "ic/../ic/alt"}) {
    auto k = kok_->alt_klasor(yol, false);
    ASSERT_TRUE(k) << yol << ": " << k.error().metin;
    auto b = k->bilgi("a.dat");
    ASSERT_TRUE(b) << yol;
    EXPECT_EQ(b->tur, GirdiTuru::dosya);
    EXPECT_EQ(b->boyut, 3u);
  }
  auto kok = kok_->alt_klasor("ic/..", false);
  ASSERT_TRUE(kok);
  EXPECT_EQ(kok->bilgi("ic").value().tur, GirdiTuru::klasor);

  auto yok = kok_->alt_klasor("yok/alt", false);
  ASSERT_FALSE(yok);
  EXPECT_EQ(yok.error().tur, Tur::yok);
  EXPECT_FALSE(fs::exists(oyun_ / "yok"));

  auto yeni = kok_->alt_klasor("yeni/alt/../ikinci", true);
  ASSERT_TRUE(yeni) << yeni.error().metin;
  EXPECT_TRUE(fs::is_directory(oyun_ / "yeni/alt"));
  EXPECT_TRUE(fs::is_directory(oyun_ / "yeni/ikinci"));
}

TEST_P(SinirliKlasorTest, AdIslemleriBaglantiyiIzlemez) {
  // Metadata and removal see the link itself.
  EXPECT_EQ(kok_->bilgi("baglanti").value().tur, GirdiTuru::baglanti);
  EXPECT_EQ(kok_->bilgi("dosya_baglantisi").value().tur, GirdiTuru::baglanti);
  // Reading through a link is refused, not followed.
  auto okunan = kok_->hepsini_oku("dosya_baglantisi");
  ASSERT_FALSE(okunan);
  EXPECT_EQ(okunan.error().tur, Tur::reddedildi);
  // A new file under a link's name replaces the link; the target keeps its bytes.
  auto yeni = kok_->yeni_dosya("dosya_baglantisi", 0644);
  ASSERT_TRUE(yeni) << yeni.error().metin;
  ASSERT_TRUE(norel::platform::hepsini_yaz(*yeni, std::string_view("yeni")));
  ASSERT_TRUE(yeni->kapat());
  EXPECT_FALSE(fs::is_symlink(oyun_ / "dosya_baglantisi"));
  EXPECT_EQ(destek::dosya_oku(oyun_ / "dosya_baglantisi"), "yeni");
  // Removing a link removes the link only.
  ASSERT_TRUE(kok_->sil("baglanti"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(oyun_ / "baglanti")));
  // A folder is not removed.
  auto klasor = kok_->sil("ic");
  ASSERT_FALSE(klasor);
  EXPECT_TRUE(fs::is_directory(oyun_ / "ic"));
  // Names that name no entry of this folder.
  using namespace std::literals;
  for (std::string_view a : {""sv, "."sv, ".."sv, "ic/alt"sv, "a\0b"sv}) {
    auto b = kok_->bilgi(a);
    ASSERT_FALSE(b) << a;
    EXPECT_EQ(b.error().tur, Tur::reddedildi) << a;
    EXPECT_FALSE(kok_->yeni_dosya(a, 0644)) << a;
    EXPECT_FALSE(kok_->sil(a)) << a;
  }
}

TEST_P(SinirliKlasorTest, DuzenliOlmayanDosyalarBeklemedenReddedilir) {
  ASSERT_TRUE(destek::boru_yap(oyun_ / "boru"));
  bool bitti = destek::zamaninda_biter(
      [&] {
        auto b = kok_->hepsini_oku("boru");
        ASSERT_FALSE(b);
        EXPECT_EQ(b.error().tur, Tur::diger);
        auto k = kok_->hepsini_oku("ic");
        ASSERT_FALSE(k);
        EXPECT_EQ(k.error().tur, Tur::diger);
        EXPECT_FALSE(kok_->ac_veya_olustur("boru", 0644));
        EXPECT_FALSE(norel::platform::duzenli_dosyayi_oku(oyun_ / "boru"));
      },
      {oyun_ / "boru"});
  EXPECT_TRUE(bitti) << "a reader waited on the pipe";
  // A file written anew takes the pipe's place.
  auto yeni = kok_->yeni_dosya("boru", 0644);
  ASSERT_TRUE(yeni) << yeni.error().metin;
  EXPECT_TRUE(fs::is_regular_file(oyun_ / "boru"));
}

INSTANTIATE_TEST_SUITE_P(Cozumleme, SinirliKlasorTest, ::testing::Values(true, false), [](const auto& bilgi) {
  return bilgi.param ? std::string("openat2") : std::string("adim_adim");
});

// A whole file comes back byte for byte whatever its size, also around the
// sizes the reader takes in one step, and also when the system reports a
// size of 0 for a file that has content (the kernel's own files do).
TEST(SinirliKlasorOkuma, HepsiniOkuHerBoyuttaTamOkur) {
  destek::GeciciKlasor gecici("norel_hepsini_oku");
  auto k = SinirliKlasor::ac(gecici.yol());
  ASSERT_TRUE(k) << k.error().metin;
  for (const std::size_t boy : {std::size_t{0}, std::size_t{1}, std::size_t{65535}, std::size_t{65536},
                                std::size_t{65537}, std::size_t{3 * 1024 * 1024 + 7}}) {
    std::string icerik(boy, '\0');
    for (std::size_t i = 0; i < boy; ++i) icerik[i] = static_cast<char>((i * 131 + boy) % 251);
    destek::dosya_yaz(gecici.yol() / "dosya", icerik);
    const auto okunan = k->hepsini_oku("dosya");
    ASSERT_TRUE(okunan) << boy << ": " << okunan.error().metin;
    EXPECT_EQ(okunan->size(), boy);
    EXPECT_TRUE(*okunan == icerik) << boy;
    // The same bytes without a copy, and still after the value has moved.
    auto eslenen = k->icerigi_esle("dosya");
    ASSERT_TRUE(eslenen) << boy << ": " << eslenen.error().metin;
    const norel::platform::DosyaIcerigi tasinan = std::move(*eslenen);
    EXPECT_TRUE(tasinan.metin() == icerik) << boy;
    EXPECT_TRUE(eslenen->metin().empty()) << boy;
  }
  // A file that reports no size is read, not mapped; what is not a regular
  // file is refused as `hepsini_oku` refuses it.
  if (auto k_proc = SinirliKlasor::ac("/proc/self")) {
    const auto durum = k_proc->icerigi_esle("status");
    ASSERT_TRUE(durum) << durum.error().metin;
    EXPECT_NE(durum->metin().find("VmRSS:"), std::string_view::npos);
  }
  fs::create_directory(gecici.yol() / "klasor");
  const auto klasor = k->icerigi_esle("klasor");
  ASSERT_FALSE(klasor);
  EXPECT_EQ(klasor.error().tur, k->hepsini_oku("klasor").error().tur);
  EXPECT_FALSE(k->icerigi_esle("yok"));
  const auto durum = norel::platform::duzenli_dosyayi_oku("/proc/self/status");
  ASSERT_TRUE(durum) << durum.error().metin;
  EXPECT_NE(durum->find("Name:"), std::string::npos);
  EXPECT_NE(durum->find("VmRSS:"), std::string::npos);
}

}  // namespace
