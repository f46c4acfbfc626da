// The client start with the launcher's real device sign-in against the
// service simulator: a remembered device refreshes the token, a refused or
// unanswered one leaves the token of the last sign-in in use.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include "destek.hpp"
#include "destek/hesap_ortami.hpp"
#include "kimlik/cihaz_kimligi.hpp"
#include "lib/cekirdek.hpp"
#include "lib/oyun_baslatma.hpp"

namespace {

namespace fs = std::filesystem;

class CihazYenilemeTest : public destek::HesapOrtami {
 protected:
  void SetUp() override {
    HesapOrtami::SetUp();
    fs::create_directories(oyun_);
    oyun_test::istemci_kur(oyun_);
    oyun_test::istemci_raporu(rapor_);
    auto ayarlar = norel::ortamdan_ayarlar();
    ayarlar.oyun_klasoru = oyun_;
    cekirdek_ = std::make_unique<norel::Cekirdek>(std::move(ayarlar), nullptr);
  }
  void TearDown() override {
    for (pid_t p : baslatilan_) ::kill(p, SIGTERM);
    for (pid_t p : baslatilan_) ::waitpid(p, nullptr, 0);
  }

  // The token the client received, or the error text.
  std::string baslat(const std::string& kullanici) {
    auto ortam = norel::baslatma_ortami(cekirdek_->baglam());
    ortam.liste = &liste_;
    const auto sonuc = norel::oyunu_baslat(jeton_, ortam, kullanici);
    if (!sonuc) return "hata: " + sonuc.error();
    const auto g = oyun_test::istemci_bekle(rapor_);
    if (!g || g->argv.size() != 4) return "istemci raporu yok";
    baslatilan_.push_back(g->kimlik);
    return g->argv[3];
  }

  std::size_t cihaz_girisleri() {
    std::size_t n = 0;
    for (const auto& i : istekler()) n += i.yol == "/api/launcher/cihaz/giris";
    return n;
  }

  oyun_test::GeciciKlasor gecici_;
  fs::path oyun_ = gecici_.yol() / "oyun";
  fs::path rapor_ = gecici_.yol() / "rapor";
  norel::JetonYuvasi jeton_;
  // Made after the user's folders point into the test's own folder.
  norel::kimlik::CihazKimligi kimlik() { return norel::kimlik::CihazKimligi(); }
  std::vector<pid_t> baslatilan_;
  std::unique_ptr<norel::Cekirdek> cekirdek_;
  norel::oyun_kaydi::OyunListesi liste_{[this]() -> std::optional<fs::path> { return gecici_.yol() / "oyunlar.txt"; }};
};

TEST_F(CihazYenilemeTest, ReddedilenCihazAnahtariylaSondakiJetonKullanilir) {
  ASSERT_TRUE(kimlik().kaydet("tanınmayan-anahtar").has_value());
  jeton_.yaz("son-giris-jetonu");
  EXPECT_EQ(baslat("ali"), "son-giris-jetonu");
  EXPECT_EQ(cihaz_girisleri(), 1u);
  EXPECT_EQ(jeton_.oku(), "son-giris-jetonu");
}

TEST_F(CihazYenilemeTest, TanınanCihazYeniJetonVerir) {
  hesap({.kullanici = "ali", .sifre = "gizli123"});
  ASSERT_TRUE(hizmet().cihaz_ekle({.anahtar = "cihaz-anahtari", .kullanici = "ali", .cihaz_adi = "test"}).has_value());
  ASSERT_TRUE(kimlik().kaydet("cihaz-anahtari").has_value());
  jeton_.yaz("eski-jeton");

  const std::string alinan = baslat("ali");
  ASSERT_FALSE(alinan.starts_with("hata: ")) << alinan;
  EXPECT_NE(alinan, "eski-jeton");
  EXPECT_FALSE(alinan.empty());
  EXPECT_EQ(jeton_.oku(), alinan);
  const auto istek = istekler();
  ASSERT_EQ(istek.size(), 1u);
  EXPECT_NE(istek[0].yanit_govdesi.find("\"jeton\":\"" + alinan + "\""), std::string::npos) << istek[0].yanit_govdesi;
}

TEST_F(CihazYenilemeTest, HizmetHataVerinceSlottakiJetonKullanilir) {
  ASSERT_TRUE(kimlik().kaydet("cihaz-anahtari").has_value());
  ariza({.yol = "/api/launcher/cihaz/giris", .tur = "durum", .kod = 503});
  jeton_.yaz("son-giris-jetonu");
  EXPECT_EQ(baslat("ali"), "son-giris-jetonu");
  EXPECT_EQ(cihaz_girisleri(), 1u);
  // Without a token of any kind the start is refused all the same.
  jeton_.yaz("");
  EXPECT_EQ(baslat("veli"), "hata: Oturum bulunamadı, tekrar giriş yap.");
}

}  // namespace
