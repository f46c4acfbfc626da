// The two commands as the dispatcher runs them, in a context with the
// launcher's own settings: the game folder is this test program's folder and
// the data folder lies under a temporary XDG_CONFIG_HOME.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include "destek.hpp"
#include "lib/cekirdek.hpp"
#include "platform/surec.hpp"

namespace {

namespace fs = std::filesystem;

// Runs the game commands by name with raw JSON arguments against a real core. SetUp points the
// configuration folder at a temporary one before building that core, and TearDown drops the core
// before putting the environment back, so the order matters in both. The tests go through
// calistir, or through hata when only the error text counts.
class OyunKomutlariTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* eski = std::getenv("XDG_CONFIG_HOME");
    // Copied into a string because the setenv that follows may invalidate the pointer getenv
    // returned.
    if (eski) eski_xdg_ = eski;
    ::setenv("XDG_CONFIG_HOME", gecici_.yol().c_str(), 1);
    cekirdek_ = std::make_unique<norel::Cekirdek>(norel::ortamdan_ayarlar(), nullptr, norel::oyun_komutlari());
  }
  void TearDown() override {
    cekirdek_.reset();
    if (eski_xdg_)
      ::setenv("XDG_CONFIG_HOME", eski_xdg_->c_str(), 1);
    else
      ::unsetenv("XDG_CONFIG_HOME");
  }

  // The error text of a call; "(başarılı)" when it succeeded.
  std::string hata(std::string_view ad, std::string_view argumanlar) {
    const auto c = calistir(ad, argumanlar);
    return c ? "(başarılı)" : c.error();
  }

  // Looks the command up in a fresh table and runs it on the core's context, so state such as the
  // token carries over between calls in one test. An unknown name fails the test and still returns
  // an error.
  norel::Cevap calistir(std::string_view ad, std::string_view argumanlar) {
    for (auto& k : norel::oyun_komutlari())
      if (k.ad == ad) return k.calistir(cekirdek_->baglam(), argumanlar);
    ADD_FAILURE() << "komut yok: " << ad;
    return norel::ortak::hata("komut yok");
  }

  oyun_test::GeciciKlasor gecici_;
  // Empty when the variable was unset, which TearDown must restore by unsetting it, not by setting
  // "".
  std::optional<std::string> eski_xdg_;
  std::unique_ptr<norel::Cekirdek> cekirdek_;
};

TEST_F(OyunKomutlariTest, KomutlarTablodakiGibi) {
  const auto komutlar = norel::oyun_komutlari();
  ASSERT_EQ(komutlar.size(), 2u);
  EXPECT_EQ(komutlar[0].ad, "oyunu_baslat");
  EXPECT_EQ(komutlar[0].calisma, norel::Calisma::asenkron);
  EXPECT_EQ(komutlar[1].ad, "oyun_calisiyor");
  EXPECT_EQ(komutlar[1].calisma, norel::Calisma::senkron);
}

TEST_F(OyunKomutlariTest, OyunCalisiyorDosyadakiCanliKaydiBulur) {
  // This first call also creates the data folder, which the file written further down needs.
  EXPECT_EQ(calistir("oyun_calisiyor", R"({"kullanici":"ali"})"), "false");
  const auto veri = gecici_.yol() / "ZiverEvorovez";
  EXPECT_TRUE(fs::is_directory(veri));
  EXPECT_FALSE(fs::exists(veri / "oyunlar.txt"));

  oyun_test::GeciciKlasor oyun;
  const auto istemci = oyun_test::istemci_kur(oyun.yol());
  // Started without the command, so the core has no entry of its own and only the file's line can
  // make the answer true.
  auto s = norel::platform::surec_baslat(istemci, {istemci.string(), "-ncs", "ali", "j"}, oyun.yol());
  ASSERT_TRUE(s.has_value());
  const auto olusma = norel::platform::olusma_zamani(s->kimlik());
  ASSERT_TRUE(olusma.has_value());
  oyun_test::dosya_yaz(veri / "oyunlar.txt",
                       "ali " + std::to_string(s->kimlik()) + " " + std::to_string(*olusma) + "\n");

  // The key is trimmed and lowercased to "ali", and the unknown field is ignored.
  EXPECT_EQ(calistir("oyun_calisiyor", R"({"kullanici":" ALI ","fazla":1})"), "true");
  EXPECT_EQ(calistir("oyun_calisiyor", R"({"kullanici":"veli"})"), "false");
  ::kill(static_cast<pid_t>(s->kimlik()), SIGTERM);
  ::waitpid(static_cast<pid_t>(s->kimlik()), nullptr, 0);
}

TEST_F(OyunKomutlariTest, EksikYaDaYanlisTurdeArgumanReddedilir) {
  for (const char* arg : {"{}", R"({"kullanici":null})", R"({"kullanici":5})", R"(["ali"])"}) {
    for (const char* ad : {"oyun_calisiyor", "oyunu_baslat"}) {
      const auto c = calistir(ad, arg);
      ASSERT_FALSE(c.has_value()) << ad << " " << arg;
      // Only the shared prefix is compared, leaving the detail after it free.
      EXPECT_TRUE(c.error().starts_with(norel::arguman_hatasi(""))) << c.error();
    }
  }
}

TEST_F(OyunKomutlariTest, OyunuBaslatKendiKlasorundeIstemciyiArar) {
  EXPECT_EQ(hata("oyunu_baslat", R"({"kullanici":"ali"})"), "Oturum bulunamadı, tekrar giriş yap.");

  // With a token in the slot, the same call gets past the session check and reaches the client
  // lookup.
  cekirdek_->baglam().jeton.yaz("jeton");
  const auto kendi = fs::read_symlink("/proc/self/exe").parent_path();
  // A client in this folder would make the expected error impossible, so the test stops here.
  ASSERT_FALSE(fs::exists(kendi / "RarerAduvuz.exe"));
  EXPECT_EQ(hata("oyunu_baslat", R"({"kullanici":"ali"})"),
            "RarerAduvuz.exe bulunamadı: " + (kendi / "RarerAduvuz.exe").string());
}

}  // namespace
