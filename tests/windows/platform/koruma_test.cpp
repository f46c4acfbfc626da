// Key protection through DPAPI. Wine's DPAPI keeps no real secret, so these
// tests show the contract (round trips, refusal of damaged data), not
// secrecy.
#include <gtest/gtest.h>

#include <string>

#include "platform/koruma.hpp"

namespace {

using norel::platform::Baytlar;

Baytlar baytlar(std::string_view s) { return Baytlar(s.begin(), s.end()); }

TEST(WinKorumaTest, KorunaniGeriVerir) {
  const auto koruma = norel::platform::koruma_varsayilan();
  Baytlar ikili(70000);
  for (std::size_t i = 0; i < ikili.size(); ++i) ikili[i] = static_cast<unsigned char>(i * 7 + 3);
  const Baytlar durumlar[] = {
      baytlar("x"),
      baytlar("cihaz-anahtarı: ĞÜŞİÖÇ ğüşıöç"),
      Baytlar(1, 0),
      ikili,
  };
  for (const auto& acik : durumlar) {
    const auto korunmus = koruma->koru(acik);
    ASSERT_TRUE(korunmus) << acik.size();
    EXPECT_NE(*korunmus, acik);
    const auto geri = koruma->ac(*korunmus);
    ASSERT_TRUE(geri) << acik.size();
    EXPECT_EQ(*geri, acik);
  }
}

TEST(WinKorumaTest, BozukVeriAcilmaz) {
  const auto koruma = norel::platform::koruma_varsayilan();
  const auto korunmus = koruma->koru(baytlar("gizli cihaz anahtarı"));
  ASSERT_TRUE(korunmus);
  ASSERT_GT(korunmus->size(), 40u);

  // A changed byte in the version at the front, in the middle (the
  // encrypted data) and in the closing signature. (Header fields that only
  // name the master key are not covered by the signature.)
  for (std::size_t yer : {std::size_t{0}, korunmus->size() / 2, korunmus->size() - 1}) {
    auto bozuk = *korunmus;
    bozuk[yer] ^= 0x5a;
    EXPECT_FALSE(koruma->ac(bozuk)) << yer;
  }
  // Cut short, cut to nothing, and bytes that never were a blob.
  EXPECT_FALSE(koruma->ac(Baytlar(korunmus->begin(), korunmus->end() - 1)));
  EXPECT_FALSE(koruma->ac(Baytlar(korunmus->begin(), korunmus->begin() + korunmus->size() / 2)));
  EXPECT_FALSE(koruma->ac(Baytlar()));
  EXPECT_FALSE(koruma->ac(baytlar("gizli cihaz anahtarı")));
}

TEST(WinKorumaTest, BellekTemizlenir) {
  std::string gizli = "parola";
  norel::platform::bellegi_temizle(gizli.data(), gizli.size());
  EXPECT_EQ(gizli, std::string(6, '\0'));
}

}  // namespace
