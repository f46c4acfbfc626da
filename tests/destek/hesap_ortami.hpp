#pragma once
// What every account test stands on: the service simulator on 127.0.0.1
// (its address in `servis_` and RAZER_IVA), and the user's folders (HOME, XDG_*) in a
// temporary folder so that cihaz.bin and the protection key are the test's
// own. The session bus address points nowhere, so key protection uses its
// private key file and never a desktop keyring.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "destek/benzetici.hpp"
#include "destek/gecici_klasor.hpp"
#include "destek/ortam.hpp"
#include "ortak/yol.hpp"
#include "platform/ortam.hpp"

namespace destek {

class HesapOrtami : public ::testing::Test {
 protected:
  void SetUp() override {
    auto b = destek::Benzetici::baslat();
    ASSERT_TRUE(b.has_value()) << b.error();
    hizmet_.emplace(std::move(*b));
    servis_ = hizmet_->taban();
    // For the launcher processes that some tests start.
    ortam_.ayarla("RAZER_IVA", servis_);
    ortam_.ayarla("HOME", ev_.yol().string());
    ortam_.ayarla("XDG_CONFIG_HOME", (ev_ / "config").string());
    ortam_.ayarla("XDG_DATA_HOME", (ev_ / "data").string());
    ortam_.ayarla("XDG_CACHE_HOME", (ev_ / "cache").string());
    ortam_.ayarla("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (ev_ / "yok.soket").string());
    bosalt();
  }

  void TearDown() override { bosalt(); }

  destek::Benzetici& hizmet() { return *hizmet_; }

  std::vector<destek::KayitliIstek> istekler() {
    auto i = hizmet_->istekler();
    EXPECT_TRUE(i.has_value()) << i.error();
    return i ? *i : std::vector<destek::KayitliIstek>{};
  }

  void hesap(const destek::TestHesabi& h) { ASSERT_TRUE(hizmet_->hesap_ekle(h).has_value()); }

  void ariza(const destek::TestArizasi& a) { ASSERT_TRUE(hizmet_->ariza(a).has_value()); }

  // The launcher's application folder. Windows names the user's folders
  // through the shell, not the environment: there it is the one of the
  // prefix (%APPDATA%\ZiverEvorovez), emptied before and after each test.
  std::filesystem::path uygulama_klasoru() const {
#ifdef _WIN32
    return norel::ortak::utf8_yol(norel::platform::ortam_degiskeni("APPDATA").value_or("")) / "ZiverEvorovez";
#else
    return ev_ / "config" / "ZiverEvorovez";
#endif
  }

  std::filesystem::path cihaz_dosyasi() const { return uygulama_klasoru() / "cihaz.bin"; }

  destek::GeciciKlasor ev_{"norel_hesap"};
  std::string servis_;  // the service base address the calls are given
  OrtamDegiskenleri ortam_;
  std::optional<destek::Benzetici> hizmet_;

 private:
  void bosalt() const {
#ifdef _WIN32
    const auto klasor = uygulama_klasoru();
    ASSERT_TRUE(klasor.is_absolute()) << "APPDATA yok";
    std::error_code hata;
    std::filesystem::remove_all(klasor, hata);
#endif
  }
};

}  // namespace destek
