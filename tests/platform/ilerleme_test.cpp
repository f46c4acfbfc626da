// A fast download in the real window: the launcher's core and page against
// the simulator over loopback (run under Xvfb and a session bus). When the
// page shows the result, the last progress it showed is the whole file, the
// bar and the percentage agreed with every event it got, and no event of the
// download comes after the result.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>

#include "destek/benzetici.hpp"
#include "destek/gecici_klasor.hpp"
#include "ilerleme_olcer.hpp"

namespace {

// Large enough for thousands of events over loopback, small enough for a test.
constexpr std::size_t kBoyut = 48u << 20;

TEST(Ilerleme, SonucSonIlerlemedenSonraGelir) {
  destek::GeciciKlasor kok("norel_ilerleme");
  std::string icerik(kBoyut, '\0');
  std::mt19937_64 uretec(7);
  for (std::size_t i = 0; i + 8 <= icerik.size(); i += 8) {
    const auto s = uretec();
    std::memcpy(icerik.data() + i, &s, 8);
  }
  const auto dosya = kok / "kaynak.pak";
  ASSERT_TRUE(destek::dosya_yaz(dosya, icerik));
  auto o = ilerleme_olcer::olc(dosya, destek::md5_onaltilik(icerik), kok.yol(), true);
  ASSERT_TRUE(o) << o.error();
  std::printf(
      "ilerleme: %llu olay yayıldı, %llu sayfaya ulaştı, %.2f s içinde %llu karede %llu boyama; sonra boşta %.2f s "
      "içinde %llu kare\n",
      static_cast<unsigned long long>(o->yayilan), static_cast<unsigned long long>(o->alinan), o->sure_s,
      static_cast<unsigned long long>(o->kare), static_cast<unsigned long long>(o->boyama), o->bosta_s,
      static_cast<unsigned long long>(o->bosta_kare));
  EXPECT_EQ(o->sonuc_metni, "Güncelleme tamamlandı — oynamaya hazır");
  EXPECT_EQ(o->toplam, kBoyut);
  EXPECT_TRUE(o->son_olay_tam) << "the last event before the result did not carry the full size";
  EXPECT_TRUE(o->son_metin_tam) << "progress text before the result: " << o->son_metin;
  EXPECT_EQ(o->son_metin, "48.0 MB / 48.0 MB — %100.0");
  EXPECT_EQ(o->sonuctan_sonra, 0u);
  EXPECT_EQ(o->uyumsuz, 0u);
  EXPECT_GE(o->alinan, 1u);
  EXPECT_LE(o->alinan, o->yayilan);
  // A responder dropped unanswered: its error comes after the last event too.
  EXPECT_EQ(o->yanitsiz_hata, "Komut yanıt vermedi.");
  EXPECT_EQ(o->yanitsiz_son, ilerleme_olcer::kYanitsizOlay - 1);
}

}  // namespace
