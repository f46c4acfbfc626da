// Setting a target in use aside, on a real folder: the renames go to the
// disk, and the refusals that only a running program gives (Windows) are put
// in between at chosen steps. Whatever fails, the target keeps a file under
// its name: the new one, or the old one back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "destek/gecici_klasor.hpp"
#include "platform/sinirli_klasor.hpp"

namespace {

namespace fs = std::filesystem;
using norel::platform::SinirliKlasor;
using norel::platform::YolHatasi;
using norel::platform::YolSonucu;
using Tur = YolHatasi::Tur;

constexpr std::string_view kEk = "norel_kenarda";

std::vector<std::string> adlar(const fs::path& klasor) {
  std::vector<std::string> sonuc;
  for (const auto& g : fs::directory_iterator(klasor)) sonuc.push_back(g.path().filename().string());
  std::ranges::sort(sonuc);
  return sonuc;
}

bool kenar_adi_mi(std::string_view ad, std::string_view asil) {
  const std::string son_ek = "." + std::string(kEk);
  if (!ad.starts_with(std::string(asil) + ".") || !ad.ends_with(son_ek)) return false;
  const auto orta = ad.substr(asil.size() + 1, ad.size() - asil.size() - 1 - son_ek.size());
  return orta.size() == 16 && orta.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

class KenaraAlma : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(oyun_);
    auto k = SinirliKlasor::ac(oyun_);
    ASSERT_TRUE(k) << k.error().metin;
    klasor_.emplace(std::move(*k));
  }

  destek::GeciciKlasor gecici_;
  fs::path oyun_ = gecici_ / "oyun";
  std::optional<SinirliKlasor> klasor_;
};

TEST_F(KenaraAlma, KenarAdiBenzersizVeTaninir) {
  const std::string a = norel::platform::kenar_adi("norel-komut.exe", kEk);
  const std::string b = norel::platform::kenar_adi("norel-komut.exe", kEk);
  EXPECT_TRUE(kenar_adi_mi(a, "norel-komut.exe")) << a;
  EXPECT_TRUE(kenar_adi_mi(b, "norel-komut.exe")) << b;
  EXPECT_NE(a, b);
}

// Each row: what the renames meet, one entry per call in order (none: the
// real rename; a kind: refused with that kind, the text naming the call).
struct Satir {
  const char* ad;
  std::vector<std::optional<Tur>> engeller;
  bool basarili;
  const char* hedefte;      // the target's content afterwards
  const char* hata;         // the error's text when it fails
  bool kenar_denendi;       // whether the target was renamed aside at all
  std::size_t cagri_adedi;  // renames asked for
};

TEST_F(KenaraAlma, HedefHicKaybolmaz) {
  const std::vector<Satir> satirlar{
      {"yer_bos", {}, true, "yeni", "", false, 1},
      {"calisan_program", {Tur::kullanimda}, true, "yeni", "", true, 3},
      // A scanner that lets go after two tries.
      {"kisa_engel", {Tur::kullanimda, Tur::kullanimda, Tur::kullanimda}, true, "yeni", "", true, 5},
      {"kenara_alinamaz",
       {Tur::kullanimda, Tur::kullanimda, Tur::kullanimda, Tur::kullanimda, Tur::kullanimda, Tur::kullanimda},
       false,
       "eski",
       "red0",
       true,
       6},
      {"kenara_alma_baska_hata", {Tur::kullanimda, Tur::diger}, false, "eski", "red0", true, 2},
      {"yeni_tasinamaz_eski_geri", {Tur::kullanimda, std::nullopt, Tur::diger}, false, "eski", "red2", true, 4},
      {"geri_koyma_bir_kez_engellenir",
       {Tur::kullanimda, std::nullopt, Tur::diger, Tur::kullanimda},
       false,
       "eski",
       "red2",
       true,
       5},
      {"baska_hata_kenara_almaz", {Tur::diger}, false, "eski", "red0", false, 1},
  };
  for (const auto& s : satirlar) {
    SCOPED_TRACE(s.ad);
    for (const auto& ad : adlar(oyun_)) fs::remove_all(oyun_ / ad);
    ASSERT_TRUE(destek::dosya_yaz(oyun_ / "oyun.exe", "eski"));
    ASSERT_TRUE(destek::dosya_yaz(oyun_ / "oyun.norel_indiriliyor", "yeni"));
    // What an earlier update left: removed once a target is set aside.
    const std::string eski_kenar = "baska.exe.0000000000000000." + std::string(kEk);
    ASSERT_TRUE(destek::dosya_yaz(oyun_ / eski_kenar, "artık"));

    std::vector<std::pair<std::string, std::string>> cagrilar;
    const norel::platform::Tasiyici tasi = [&](std::string_view ad, std::string_view yeni_ad) -> YolSonucu<void> {
      const std::size_t sira = cagrilar.size();
      cagrilar.emplace_back(ad, yeni_ad);
      if (sira < s.engeller.size() && s.engeller[sira]) {
        return std::unexpected(YolHatasi{*s.engeller[sira], "red" + std::to_string(sira)});
      }
      return klasor_->tasi(ad, *klasor_, yeni_ad);
    };
    auto sonuc = norel::platform::kenara_alarak_tasi(*klasor_, "oyun.norel_indiriliyor", "oyun.exe", kEk, tasi);

    ASSERT_EQ(sonuc.has_value(), s.basarili) << (sonuc ? "" : sonuc.error().metin);
    if (!s.basarili) {
      EXPECT_EQ(sonuc.error().metin, s.hata);
    }
    EXPECT_EQ(destek::dosya_oku(oyun_ / "oyun.exe"), s.hedefte);
    EXPECT_EQ(cagrilar.size(), s.cagri_adedi);
    ASSERT_FALSE(cagrilar.empty());
    EXPECT_EQ(cagrilar[0], (std::pair<std::string, std::string>{"oyun.norel_indiriliyor", "oyun.exe"}));
    if (s.kenar_denendi) {
      ASSERT_GE(cagrilar.size(), 2u);
      EXPECT_EQ(cagrilar[1].first, "oyun.exe");
      EXPECT_TRUE(kenar_adi_mi(cagrilar[1].second, "oyun.exe")) << cagrilar[1].second;
    }
    // The new file stays for another try when it is not in place; nothing
    // set aside is left on a system that removes it at once (a file that
    // is no running program); the old leftover went when an aside was made.
    std::vector<std::string> beklenen{"oyun.exe"};
    if (!s.basarili) beklenen.push_back("oyun.norel_indiriliyor");
    if (!s.kenar_denendi) beklenen.push_back(eski_kenar);
    std::ranges::sort(beklenen);
    EXPECT_EQ(adlar(oyun_), beklenen);
  }
}

TEST_F(KenaraAlma, KenardakilerSilinirBaskalariKalir) {
  const std::string kenar = "a.exe.0123456789abcdef." + std::string(kEk);
  const std::string buyuk = "B.DLL.0123456789ABCDEF." + std::string(kEk);
  for (const auto& ad : {kenar, buyuk, std::string("b.norel_kenarda.txt"), std::string("norel_kenarda"),
                         std::string("c.norel_kenardax"), std::string("oyun.exe")}) {
    ASSERT_TRUE(destek::dosya_yaz(oyun_ / ad, "x"));
  }
  // A folder of such a name is no leftover of the launcher's: it stays and
  // counts as staying.
  fs::create_directories(oyun_ / ("d." + std::string(kEk)));
  EXPECT_EQ(norel::platform::kenardakileri_sil(*klasor_, kEk), 1u);
  EXPECT_EQ(adlar(oyun_), (std::vector<std::string>{"b.norel_kenarda.txt", "c.norel_kenardax",
                                                    "d." + std::string(kEk), "norel_kenarda", "oyun.exe"}));
  EXPECT_EQ(norel::platform::kenardakileri_sil(*klasor_, kEk), 1u);
}

// Where nothing is ever in use (Linux), removal is plain removal.
TEST_F(KenaraAlma, SilmeKullanimdaDegilseDuzSilmedir) {
  ASSERT_TRUE(destek::dosya_yaz(oyun_ / "eski.exe", "x"));
  EXPECT_TRUE(norel::platform::kenara_alarak_sil(*klasor_, "eski.exe", kEk));
  auto yok = norel::platform::kenara_alarak_sil(*klasor_, "eski.exe", kEk);
  ASSERT_FALSE(yok);
  EXPECT_EQ(yok.error().tur, Tur::yok);
  EXPECT_TRUE(adlar(oyun_).empty());
}

}  // namespace
