#include "lib/dagitici.hpp"

#include <gtest/gtest.h>

#include "destek/gecici_klasor.hpp"
#include "lib/cekirdek.hpp"

#include <algorithm>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace {

using norel::Baglam;
using norel::Calisma;
using norel::Cekirdek;
using norel::Cevap;

// A context over a folder of its own; no command here reaches the service.
norel::CekirdekAyarlari ayarlar(const destek::GeciciKlasor& klasor) {
  return norel::CekirdekAyarlari{klasor / "oyun", "http://127.0.0.1:9", klasor / "uygulama"};
}

struct YankiArg {
  std::string metin;
  bool bekle = false;
};

}  // namespace

template <>
struct norel::ortak::json::Tanim<YankiArg> {
  static constexpr bool yalniz_nesne = true;
  static constexpr auto alanlar = std::tuple{zorunlu("metin", &YankiArg::metin), zorunlu("bekle", &YankiArg::bekle)};
};

namespace {

// A gate that holds the first asynchronous call until the second has answered.
struct Kapi {
  std::mutex m;
  std::condition_variable cv;
  bool acik = false;
  void ac() {
    std::lock_guard k(m);
    acik = true;
    cv.notify_all();
  }
  void bekle() {
    std::unique_lock k(m);
    cv.wait(k, [&] { return acik; });
  }
};

// Collects the answers of one call; counts them so a second answer shows.
struct Yanitlar {
  std::mutex m;
  std::vector<Cevap> gelen;
  std::promise<void> ilk;
  norel::Yanitlayici yanitlayici() {
    return [this](Cevap c) {
      std::lock_guard k(m);
      gelen.push_back(std::move(c));
      if (gelen.size() == 1) ilk.set_value();
    };
  }
};

class DagiticiTest : public ::testing::Test {
 protected:
  destek::GeciciKlasor klasor_{"norel_dagitici"};
  Kapi kapi;
  std::thread::id senkron_is_parcacigi;

  std::unique_ptr<Cekirdek> kur() {
    std::vector<norel::Komut> komutlar;
    komutlar.push_back(norel::komut<YankiArg>("yanki", Calisma::asenkron, [this](Baglam&, const YankiArg& a) -> Cevap {
      if (a.bekle) kapi.bekle();
      return norel::ortak::json::yaz(a.metin);
    }));
    komutlar.push_back(norel::komut("senkron", Calisma::senkron, [this](Baglam&) -> Cevap {
      senkron_is_parcacigi = std::this_thread::get_id();
      return std::string("true");
    }));
    komutlar.push_back(
        norel::komut("firlatan", Calisma::asenkron, [](Baglam&) -> Cevap { throw std::runtime_error("bozuk"); }));
    komutlar.push_back(norel::komut("durana_kadar", Calisma::asenkron, [](Baglam& b) -> Cevap {
      // Stands for a transfer that ends only when asked to.
      std::mutex m;
      std::condition_variable_any cv;
      std::unique_lock k(m);
      cv.wait(k, b.durdurma, [] { return false; });
      return norel::ortak::hata("aktarım kesildi");
    }));
    return std::make_unique<Cekirdek>(ayarlar(klasor_), nullptr, std::move(komutlar));
  }
};

TEST_F(DagiticiTest, IcIceAsenkronCagrilarKendiYanitlariniAlir) {
  auto c = kur();
  auto& d = c->dagitici();
  Yanitlar a, b;
  d.dagit("yanki", R"({"metin":"bir","bekle":true})", a.yanitlayici());
  d.dagit("yanki", R"({"metin":"iki","bekle":false})", b.yanitlayici());
  // The second call finishes while the first is still held.
  b.ilk.get_future().wait();
  {
    std::lock_guard k(a.m);
    EXPECT_TRUE(a.gelen.empty());
  }
  kapi.ac();
  a.ilk.get_future().wait();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // room for a stray second answer
  std::lock_guard ka(a.m), kb(b.m);
  ASSERT_EQ(a.gelen.size(), 1u);
  ASSERT_EQ(b.gelen.size(), 1u);
  EXPECT_EQ(a.gelen[0].value(), "\"bir\"");
  EXPECT_EQ(b.gelen[0].value(), "\"iki\"");
}

TEST_F(DagiticiTest, SenkronKomutDonmedenOnceAyniIsParcacigindaYanitlar) {
  auto c = kur();
  Yanitlar y;
  c->dagitici().dagit("senkron", "{}", y.yanitlayici());
  ASSERT_EQ(y.gelen.size(), 1u);
  EXPECT_EQ(y.gelen[0].value(), "true");
  EXPECT_EQ(senkron_is_parcacigi, std::this_thread::get_id());
}

TEST_F(DagiticiTest, BilinmeyenAdHemenBilinmeyenKomutMetniyleYanitlanir) {
  auto c = kur();
  for (const char* ad : {"YANKI", "Yanki", "yanki ", "", "bilinmeyen"}) {
    Yanitlar y;
    c->dagitici().dagit(ad, "{}", y.yanitlayici());
    ASSERT_EQ(y.gelen.size(), 1u) << ad;
    ASSERT_FALSE(y.gelen[0].has_value());
    EXPECT_EQ(y.gelen[0].error(), "Bilinmeyen komut: " + std::string(ad));
  }
  EXPECT_EQ(c->dagitici().is_parcacigi_sayisi(), 0u);
}

TEST_F(DagiticiTest, ArgumanHatasiGovdeCalismadanYanitlanir) {
  auto c = kur();
  auto& d = c->dagitici();
  const char* hatalilar[] = {R"({"metin":"a"})", R"({"metin":"a","bekle":"true"})", R"({"metin":null,"bekle":false})",
                             R"(["a",false])", "bozuk"};
  for (const char* arg : hatalilar) {
    Yanitlar y;
    d.dagit("yanki", arg, y.yanitlayici());
    y.ilk.get_future().wait();
    std::lock_guard k(y.m);
    ASSERT_FALSE(y.gelen[0].has_value()) << arg;
    EXPECT_EQ(y.gelen[0].error().rfind("Komut argümanları okunamadı: ", 0), 0u) << y.gelen[0].error();
  }
}

TEST_F(DagiticiTest, FirlatanGovdeYineDeBirKezYanitlar) {
  auto c = kur();
  Yanitlar y;
  c->dagitici().dagit("firlatan", "{}", y.yanitlayici());
  y.ilk.get_future().wait();
  std::lock_guard k(y.m);
  ASSERT_EQ(y.gelen.size(), 1u);
  EXPECT_FALSE(y.gelen[0].has_value());
}

// Each failed command leaves one diagnostic line on the standard error
// stream with its name and the player's text, never its arguments; an
// answered command leaves none.
TEST_F(DagiticiTest, BasarisizKomutStandartHataAkisinaBirSatirYazar) {
  auto c = kur();
  auto& d = c->dagitici();
  struct Durum {
    const char* ad;
    const char* arg;
    std::string satir;  // empty: no line at all
  };
  const Durum durumlar[] = {
      {"yanki", R"({"metin":"gizli-parola","bekle":false})", ""},
      {"firlatan", "{}", "norelvivoze: firlatan: Beklenmeyen bir hata oluştu: bozuk\n"},
      {"bilinmeyen", "{}", "norelvivoze: bilinmeyen: Bilinmeyen komut: bilinmeyen\n"},
      {"yanki", R"({"metin":"gizli-parola"})", "norelvivoze: yanki: Komut argümanları okunamadı: "},
  };
  for (const auto& durum : durumlar) {
    testing::internal::CaptureStderr();
    Yanitlar y;
    d.dagit(durum.ad, durum.arg, y.yanitlayici());
    y.ilk.get_future().wait();
    const std::string cikti = testing::internal::GetCapturedStderr();
    EXPECT_EQ(cikti.find("gizli-parola"), std::string::npos) << cikti;
    if (durum.satir.empty()) {
      EXPECT_EQ(cikti, "") << durum.ad;
    } else {
      EXPECT_EQ(cikti.rfind(durum.satir, 0), 0u) << cikti;
      EXPECT_EQ(std::count(cikti.begin(), cikti.end(), '\n'), 1) << cikti;
    }
  }
}

// Finished command threads are joined at the next call: a long session
// does not pile them up.
TEST_F(DagiticiTest, BitenIsParcaciklariToplanir) {
  auto c = kur();
  for (int i = 0; i < 50; ++i) {
    Yanitlar y;
    c->dagitici().dagit("yanki", R"({"metin":"a","bekle":false})", y.yanitlayici());
    y.ilk.get_future().wait();
  }
  // Each thread marks itself done just after its answer.
  for (int i = 0; i < 200 && c->dagitici().is_parcacigi_sayisi() > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(c->dagitici().is_parcacigi_sayisi(), 0u);
}

// Closing the context stops what still runs and waits for it before the
// destructor returns; a stopped call answers nothing (the page is gone).
TEST_F(DagiticiTest, BaglamKapanirkenCalisanKomutlarDurdurulupBeklenir) {
  auto c = kur();
  std::vector<std::unique_ptr<Yanitlar>> yanitlar;
  for (int i = 0; i < 3; ++i) {
    yanitlar.push_back(std::make_unique<Yanitlar>());
    c->dagitici().dagit("durana_kadar", "{}", yanitlar.back()->yanitlayici());
  }
  Yanitlar basarili;
  c->dagitici().dagit("yanki", R"({"metin":"x","bekle":false})", basarili.yanitlayici());
  basarili.ilk.get_future().wait();
  // The finished call leaves the list; the three that wait stay in it.
  for (int i = 0; i < 200 && c->dagitici().is_parcacigi_sayisi() > 3; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(c->dagitici().is_parcacigi_sayisi(), 3u);
  c.reset();
  for (auto& y : yanitlar) EXPECT_TRUE(y->gelen.empty());
  // A call that had succeeded keeps its own answer.
  ASSERT_EQ(basarili.gelen.size(), 1u);
  EXPECT_EQ(basarili.gelen[0].value(), "\"x\"");
}

// The real command table: exact names, and the sign-in's argument rules.
TEST(KomutTablosu, KomutlarVeGirisArgumanlari) {
  destek::GeciciKlasor klasor("norel_komut_tablosu");
  Cekirdek c(ayarlar(klasor), nullptr);
  auto& d = c.dagitici();
  const std::vector<std::string> adlar = {
      "kayitli_cihaz_var", "cihazla_giris",      "giris_yap",           "cikis_yap",    "sunucu_durumu",
      "haberler",          "guncelleme_kontrol", "guncellemeyi_uygula", "oyunu_baslat", "oyun_calisiyor",
      // Asked by the page before Play: has the patch list changed?
      "yama_listesi_degisti"};
  EXPECT_EQ(norel::tum_komutlar().size(), adlar.size());
  for (const auto& ad : adlar) {
    bool var = false;
    for (const auto& k : norel::tum_komutlar()) var = var || k.ad == ad;
    EXPECT_TRUE(var) << ad;
  }
  Yanitlar buyuk;
  d.dagit("GIRIS_YAP", "{}", buyuk.yanitlayici());
  ASSERT_EQ(buyuk.gelen.size(), 1u);
  EXPECT_EQ(buyuk.gelen[0].error(), norel::bilinmeyen_komut("GIRIS_YAP"));

  for (const char* arg : {R"({"kullanici":"a","sifre":"b","kod":"","hatirla":true})",
                          R"({"kullanici":"a","sifre":"b","kod":"","hatirla":"true","cihazAdi":"c"})"}) {
    Yanitlar y;
    d.dagit("giris_yap", arg, y.yanitlayici());
    y.ilk.get_future().wait();
    std::lock_guard k(y.m);
    ASSERT_FALSE(y.gelen[0].has_value());
    EXPECT_EQ(y.gelen[0].error().rfind("Komut argümanları okunamadı: ", 0), 0u) << y.gelen[0].error();
  }
  EXPECT_EQ(c.baglam().jeton.oku(), "");
}

}  // namespace
