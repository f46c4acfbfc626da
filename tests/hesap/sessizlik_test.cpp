// A service that accepts the connection but stays silent for 25 seconds:
// the account client's 20-second limit ends the request first.
#include <gtest/gtest.h>

#include "destek/hesap_ortami.hpp"
#include "hesap/servis_istemcisi.hpp"

namespace {

class Sessizlik : public destek::HesapOrtami {};

TEST_F(Sessizlik, YirmiBesSaniyeSonrakiYanitUlasilamazSayilir) {
  ariza({.yol = "/api/launcher/jeton", .tur = "yavas", .gecikme_ms = 25000});
  const auto once = std::chrono::steady_clock::now();
  auto y = norel::servis_istegi(servis_, norel::kJetonYolu, norel::GirisIstegi{"a", "b", "", "c"});
  const auto gecen = std::chrono::steady_clock::now() - once;
  ASSERT_FALSE(y.has_value());
  EXPECT_TRUE(y.error().starts_with("Sunucuya ulaşılamadı: ")) << y.error();
  // It waited for the answer up to the limit instead of failing at once.
  EXPECT_GE(gecen, std::chrono::seconds(19));
}

}  // namespace
