// The start sequence: configuration thread, its failure outcomes and the
// configuration record itself.
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

#include <cstdint>
#include <limits>
#include <thread>

#include "lib/baslangic.hpp"

namespace norel {
namespace {

// The size of the calling thread's stack: what the system reserved for it.
std::size_t yigin_boyutu() {
#ifdef _WIN32
  ULONG_PTR alt = 0, ust = 0;
  GetCurrentThreadStackLimits(&alt, &ust);
  return ust - alt;
#else
  std::size_t yigin = 0;
  pthread_attr_t o;
  if (pthread_getattr_np(pthread_self(), &o) == 0) {
    pthread_attr_getstacksize(&o, &yigin);
    pthread_attr_destroy(&o);
  }
  return yigin;
#endif
}

TEST(Yapilandirma, PencereKaydi) {
  auto y = yapilandirma_kur();
  ASSERT_TRUE(y);
  EXPECT_EQ(y->urun_adi, "Norel Vivoze");
  EXPECT_EQ(y->uygulama_kimligi, "com.norelvivoze.launcher");
  ASSERT_TRUE(y->icerik_guvenlik_politikasi.has_value());
  // Nothing inline may run, and nothing may be fetched or framed from elsewhere.
  for (const char* parca : {"default-src 'self'", "script-src 'self';", "connect-src 'none'", "object-src 'none'",
                            "frame-src 'none'", "base-uri 'none'"}) {
    EXPECT_NE(y->icerik_guvenlik_politikasi->find(parca), std::string::npos) << parca;
  }
  EXPECT_EQ(y->icerik_guvenlik_politikasi->find("unsafe-eval"), std::string::npos);
  EXPECT_EQ(y->simge_boyutu, 32);
  const auto& p = *y;
  EXPECT_EQ(p.etiket, "main");
  EXPECT_EQ(p.sayfa, "index.html");
  EXPECT_EQ(p.baslik, "Norel Vivoze");
  EXPECT_EQ(p.genislik, 1000);
  EXPECT_EQ(p.yukseklik, 620);
  EXPECT_TRUE(p.ortali);
  EXPECT_FALSE(p.boyutlandirilabilir);
  EXPECT_FALSE(p.yakinlastirma_tuslari);
  EXPECT_TRUE(p.kenarlikli);
  EXPECT_TRUE(p.gorunur);
}

// The configuration is built on a thread of its own whose stack is at least
// 8 MiB, and the shell then gets exactly that configuration.
TEST(Baslat, YapilandirmaSekizMiBYigindaKurulurVeKabugaGider) {
  std::size_t yigin = 0;
  std::thread::id kuran{};
  bool kabuk_calisti = false;
  BaslangicAdimlari adimlar;
  adimlar.kur = [&]() -> ortak::Sonuc<kabuk::PencereAyari> {
    kuran = std::this_thread::get_id();
    yigin = yigin_boyutu();
    return yapilandirma_kur();
  };
  adimlar.kabuk = [&](const kabuk::PencereAyari& y) -> ortak::Sonuc<void> {
    kabuk_calisti = true;
    EXPECT_EQ(y.baslik, "Norel Vivoze");
    return {};
  };
  EXPECT_EQ(baslat(adimlar), 0);
  EXPECT_TRUE(kabuk_calisti);
  EXPECT_NE(kuran, std::thread::id{});
  EXPECT_NE(kuran, std::this_thread::get_id());
  EXPECT_GE(yigin, std::size_t{8} * 1024 * 1024);
}

TEST(Baslat, KurulumHatasiTekSatirVe101) {
  bool kabuk_calisti = false;
  BaslangicAdimlari adimlar;
  adimlar.kur = []() -> ortak::Sonuc<kabuk::PencereAyari> { return ortak::hata("pencere tanımı eksik"); };
  adimlar.kabuk = [&](const kabuk::PencereAyari&) -> ortak::Sonuc<void> {
    kabuk_calisti = true;
    return {};
  };
  testing::internal::CaptureStderr();
  const int durum = baslat(adimlar);
  const std::string hata = testing::internal::GetCapturedStderr();
  EXPECT_EQ(durum, 101);
  EXPECT_FALSE(kabuk_calisti);
  EXPECT_NE(hata.find("pencere tanımı eksik"), std::string::npos);
  ASSERT_FALSE(hata.empty());
  EXPECT_EQ(hata.find('\n'), hata.size() - 1) << "exactly one line: " << hata;
}

// A stack no system can reserve makes the real thread creation fail.
TEST(Baslat, IsParcacigiAcilamazsaAnormalSonlanir) {
  EXPECT_FALSE(platform::ayri_yiginda_calistir(std::numeric_limits<std::size_t>::max() / 2, [] {}));
  BaslangicAdimlari adimlar;
  adimlar.calistirici = [](std::size_t, std::function<void()> is) {
    return platform::ayri_yiginda_calistir(std::numeric_limits<std::size_t>::max() / 2, std::move(is));
  };
  adimlar.kabuk = [](const kabuk::PencereAyari&) -> ortak::Sonuc<void> { return {}; };
  EXPECT_DEATH(baslat(adimlar), "unable to create thread with 8MiB stack");
}

TEST(Baslat, KabukHatasiAnormalSonlanir) {
  BaslangicAdimlari adimlar;
  adimlar.kabuk = [](const kabuk::PencereAyari&) -> ortak::Sonuc<void> { return ortak::hata("web görünümü yok"); };
  EXPECT_DEATH(baslat(adimlar), "web görünümü yok");
}

}  // namespace
}  // namespace norel
