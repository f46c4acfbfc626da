/*
 * Checks that the dispatcher finds a command by name, reads its JSON arguments and delivers the
 * answer through a callback. The fixture registers three small commands: one echoes its argument,
 * one runs synchronously and one throws. The tests pass dagit a callback from a Yanitlar, which
 * stores the answers and fulfils a promise at the first one. Tests of asynchronous commands wait
 * on that promise before reading the stored answers, while the synchronous test reads them as soon
 * as dagit returns. The last test uses the real command table instead.
 */
#include "lib/dagitici.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace {

using norel::Baglam;
using norel::Calisma;
using norel::Cevap;
using norel::Dagitici;
using norel::JetonYuvasi;

struct YankiArg {
  std::string metin;
  bool bekle = false;
};

}  // namespace

template <>
struct norel::ortak::json::Tanim<YankiArg> {
  // Only a JSON object is accepted and both fields are mandatory, so {"metin":"a"} and ["a",false]
  // are refused before the body runs.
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
  // The predicate is tested under the lock, so a call arriving after ac() passes at once and a
  // spurious wakeup does not open the gate. Nothing closes it again within a test.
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
  // The callback keeps a pointer to this object, so the Yanitlar has to outlive the call it was
  // given to.
  norel::Yanitlayici yanitlayici() {
    return [this](Cevap c) {
      std::lock_guard k(m);
      gelen.push_back(std::move(c));
      // A promise can be fulfilled only once and a second set_value would throw, so a later answer
      // shows just as a larger vector.
      if (gelen.size() == 1) ilk.set_value();
    };
  }
};

class DagiticiTest : public ::testing::Test {
 protected:
  JetonYuvasi jeton;
  Kapi kapi;
  std::thread::id senkron_is_parcacigi;

  Dagitici kur() {
    std::vector<norel::Komut> komutlar;
    komutlar.push_back(norel::komut<YankiArg>("yanki", Calisma::asenkron, [this](Baglam&, const YankiArg& a) -> Cevap {
      // Blocks the thread that runs the body, so a held call answers only after the test opens the
      // gate.
      if (a.bekle) kapi.bekle();
      return norel::ortak::json::yaz(a.metin);
    }));
    komutlar.push_back(norel::komut("senkron", Calisma::senkron, [this](Baglam&) -> Cevap {
      senkron_is_parcacigi = std::this_thread::get_id();
      return std::string("true");
    }));
    komutlar.push_back(norel::komut("firlatan", Calisma::asenkron, [](Baglam&) -> Cevap {
      throw std::runtime_error("bozuk");
    }));
    return Dagitici(std::move(komutlar), Baglam{jeton, {}});
  }
};

TEST_F(DagiticiTest, IcIceAsenkronCagrilarKendiYanitlariniAlir) {
  Dagitici d = kur();
  Yanitlar a, b;
  // Held at the gate. If dagit ran this body on the calling thread, the test would hang here,
  // since kapi.ac() comes later.
  ASSERT_TRUE(d.dagit("yanki", R"({"metin":"bir","bekle":true})", a.yanitlayici()));
  ASSERT_TRUE(d.dagit("yanki", R"({"metin":"iki","bekle":false})", b.yanitlayici()));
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
  Dagitici d = kur();
  Yanitlar y;
  ASSERT_TRUE(d.dagit("senkron", "{}", y.yanitlayici()));
  // Read without waiting or locking, because a synchronous command must have answered before dagit
  // returned.
  ASSERT_EQ(y.gelen.size(), 1u);
  EXPECT_EQ(y.gelen[0].value(), "true");
  EXPECT_EQ(senkron_is_parcacigi, std::this_thread::get_id());
}

TEST_F(DagiticiTest, BilinmeyenAdlarIslenmez) {
  Dagitici d = kur();
  // Names must match exactly: other case, a trailing space and an empty name are all refused, with
  // dagit returning false and no answer sent.
  for (const char* ad : {"YANKI", "Yanki", "yanki ", "", "bilinmeyen"}) {
    Yanitlar y;
    EXPECT_FALSE(d.dagit(ad, "{}", y.yanitlayici())) << ad;
    EXPECT_TRUE(y.gelen.empty());
  }
}

TEST_F(DagiticiTest, ArgumanHatasiGovdeCalismadanYanitlanir) {
  Dagitici d = kur();
  const char* hatalilar[] = {R"({"metin":"a"})", R"({"metin":"a","bekle":"true"})", R"({"metin":null,"bekle":false})",
                             R"(["a",false])", "bozuk"};
  for (const char* arg : hatalilar) {
    Yanitlar y;
    // dagit still returns true, because the name is known; the argument error arrives as the
    // call's answer.
    ASSERT_TRUE(d.dagit("yanki", arg, y.yanitlayici()));
    y.ilk.get_future().wait();
    std::lock_guard k(y.m);
    ASSERT_FALSE(y.gelen[0].has_value()) << arg;
    // rfind with position 0 matches only at the start, so this checks the prefix and leaves the
    // parser's detail after it open.
    EXPECT_EQ(y.gelen[0].error().rfind("Komut argümanları okunamadı: ", 0), 0u) << y.gelen[0].error();
  }
}

TEST_F(DagiticiTest, FirlatanGovdeYineDeBirKezYanitlar) {
  Dagitici d = kur();
  Yanitlar y;
  ASSERT_TRUE(d.dagit("firlatan", "{}", y.yanitlayici()));
  y.ilk.get_future().wait();
  std::lock_guard k(y.m);
  ASSERT_EQ(y.gelen.size(), 1u);
  EXPECT_FALSE(y.gelen[0].has_value());
}

// The real command table: exact names, and the sign-in's argument rules.
TEST(KomutTablosu, OnKomutVeGirisArgumanlari) {
  JetonYuvasi jeton;
  Dagitici d(norel::tum_komutlar(), Baglam{jeton, {}});
  const std::vector<std::string> adlar = {"kayitli_cihaz_var", "cihazla_giris", "giris_yap", "cikis_yap",
                                          "sunucu_durumu", "haberler", "guncelleme_kontrol", "guncellemeyi_uygula",
                                          "oyunu_baslat", "oyun_calisiyor"};
  EXPECT_EQ(norel::tum_komutlar().size(), adlar.size());
  for (const auto& ad : adlar) {
    bool var = false;
    for (const auto& k : norel::tum_komutlar()) var = var || k.ad == ad;
    EXPECT_TRUE(var) << ad;
  }
  Yanitlar buyuk;
  EXPECT_FALSE(d.dagit("GIRIS_YAP", "{}", buyuk.yanitlayici()));

  // The first set lacks cihazAdi; the second has it but gives hatirla as the string "true" instead
  // of a boolean.
  for (const char* arg : {R"({"kullanici":"a","sifre":"b","kod":"","hatirla":true})",
                          R"({"kullanici":"a","sifre":"b","kod":"","hatirla":"true","cihazAdi":"c"})"}) {
    Yanitlar y;
    ASSERT_TRUE(d.dagit("giris_yap", arg, y.yanitlayici()));
    y.ilk.get_future().wait();
    std::lock_guard k(y.m);
    ASSERT_FALSE(y.gelen[0].has_value());
    EXPECT_EQ(y.gelen[0].error().rfind("Komut argümanları okunamadı: ", 0), 0u) << y.gelen[0].error();
  }
  EXPECT_EQ(jeton.oku(), "");
}

}  // namespace
