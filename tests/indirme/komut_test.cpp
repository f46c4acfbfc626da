// The two update commands as the dispatcher runs them: arguments read by
// key, the game folder found from the running executable (this test's own
// folder), results and events as JSON.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "destek/benzetici.hpp"
#include "destek/gecici_klasor.hpp"
#include "lib/jeton_yuvasi.hpp"
#include "lib/komut.hpp"

namespace {

namespace fs = std::filesystem;

class GuncellemeKomutlari : public ::testing::Test {
 protected:
  void SetUp() override {
    auto b = destek::Benzetici::baslat();
    ASSERT_TRUE(b) << b.error();
    hizmet_.emplace(std::move(*b));
    ::setenv("VADEZ_IRAZ", hizmet_->yama_tabani().c_str(), 1);
    for (auto& k : norel::guncelleme_komutlari()) komutlar_.push_back(std::move(k));
    oyun_ = fs::read_symlink("/proc/self/exe").parent_path();
    temizle();
  }
  void TearDown() override {
    temizle();
    ::unsetenv("VADEZ_IRAZ");
  }
  // What the commands leave in the game folder (this test's build folder).
  void temizle() {
    for (const char* ad : {"norel_dogrulama.json", "norel_indirme.kilit", "komut_testi"}) fs::remove_all(oyun_ / ad);
  }

  norel::Cevap calistir(std::string_view ad, std::string_view argumanlar) {
    for (auto& k : komutlar_) {
      if (k.ad == ad) {
        EXPECT_EQ(k.calisma, norel::Calisma::asenkron);
        return k.calistir(baglam_, argumanlar);
      }
    }
    return norel::ortak::hata("komut yok");
  }

  std::optional<destek::Benzetici> hizmet_;
  std::vector<norel::Komut> komutlar_;
  norel::JetonYuvasi jeton_;
  std::vector<std::pair<std::string, std::string>> olaylar_;
  norel::Baglam baglam_{jeton_, [this](std::string_view olay, std::string json) { olaylar_.emplace_back(olay, json); }};
  fs::path oyun_;
};

TEST_F(GuncellemeKomutlari, KontrolVeUygulaUcUca) {
  const std::string liste = R"([{"name":"komut_testi\\a.dat","size":5,"md5":")" + destek::md5_onaltilik("abcde") +
                            R"(","uid":"ua"}])";
  ASSERT_TRUE(hizmet_->yama_listesi(liste));
  ASSERT_TRUE(hizmet_->dosya("ua", "abcde"));

  auto rapor = calistir("guncelleme_kontrol", R"({"tam":false})");
  ASSERT_TRUE(rapor) << rapor.error();
  const std::string beklenen_rapor = R"({"eksik":[{"delete":0,"name":"komut_testi\\a.dat","size":5,"md5":")" +
                                     destek::md5_onaltilik("abcde") +
                                     R"(","uid":"ua"}],"silinecek":[],"toplam_bayt":5,"kontrol_edilen":1,"hash_edilen":0,"atlanan_bayt":0})";
  EXPECT_EQ(*rapor, beklenen_rapor);

  auto sayi = calistir("guncellemeyi_uygula", R"({"rapor":)" + *rapor + "}");
  ASSERT_TRUE(sayi) << sayi.error();
  EXPECT_EQ(*sayi, "1");
  ASSERT_EQ(olaylar_.size(), 2u);
  EXPECT_EQ(olaylar_[0], (std::pair<std::string, std::string>{
                             "ilerleme", R"({"dosya":"komut_testi/a.dat","inen":0,"toplam":5,"dosya_sirasi":1,"dosya_adedi":1})"}));
  EXPECT_EQ(olaylar_[1].second, R"({"dosya":"komut_testi/a.dat","inen":5,"toplam":5,"dosya_sirasi":1,"dosya_adedi":1})");

  auto sonra = calistir("guncelleme_kontrol", R"({"tam":false})");
  ASSERT_TRUE(sonra) << sonra.error();
  EXPECT_EQ(*sonra, R"({"eksik":[],"silinecek":[],"toplam_bayt":0,"kontrol_edilen":1,"hash_edilen":0,"atlanan_bayt":5})");
}

TEST_F(GuncellemeKomutlari, OkunamayanArgumanlarGovdeyiCalistirmaz) {
  for (const char* arg : {R"({})", R"({"tam":"true"})", R"({"tam":null})", R"([true])"}) {
    auto c = calistir("guncelleme_kontrol", arg);
    ASSERT_FALSE(c) << arg;
    EXPECT_EQ(c.error().rfind(norel::arguman_hatasi(""), 0), 0u) << c.error();
  }
  for (const char* arg : {R"({})", R"({"rapor":[]})", R"({"rapor":{"eksik":[{"size":1}]}})",
                          R"({"rapor":{"eksik":[{"name":"a","size":-5}]}})", R"({"rapor":{"silinecek":[1]}})"}) {
    auto c = calistir("guncellemeyi_uygula", arg);
    ASSERT_FALSE(c) << arg;
    EXPECT_EQ(c.error().rfind(norel::arguman_hatasi(""), 0), 0u) << c.error();
  }
  auto istekler = hizmet_->istekler();
  ASSERT_TRUE(istekler);
  EXPECT_TRUE(istekler->empty());
  EXPECT_FALSE(fs::exists(oyun_ / "norel_dogrulama.json"));
}

}  // namespace
