// The launcher's own sources for the client start: the game folder beside
// the executable, the device identity file and the device sign-in.
#include <system_error>

#include "lib/oyun_baslatma.hpp"
#include "oyun_kaydi/uygulama_klasoru.hpp"

namespace norel {

namespace {

ortak::Sonuc<std::filesystem::path> kendi_klasorum() {
  std::error_code hata;
  const auto kendi = std::filesystem::read_symlink("/proc/self/exe", hata);
  if (hata) return ortak::hata("Kendi yolum bulunamadı: " + hata.message());
  if (!kendi.has_parent_path() || kendi.parent_path() == kendi) return ortak::hata("Klasör bulunamadı.");
  return kendi.parent_path();
}

bool cihaz_dosyasi_var() {
  const auto klasor = oyun_kaydi::uygulama_klasoru();
  if (!klasor) return false;
  std::error_code hata;
  [[maybe_unused]] const auto bilgi = std::filesystem::status(*klasor / "cihaz.bin", hata);
  return !hata;
}

// SEAM: the device sign-in of the account module goes here once it is part
// of the build; until then no fresh token comes and the slot's token is used.
ortak::Sonuc<CihazGirisCevabi> cihaz_girisi() { return ortak::hata("Kayıtlı cihaz yok."); }

}  // namespace

BaslatmaOrtami gercek_baslatma_ortami() {
  return BaslatmaOrtami{kendi_klasorum, cihaz_dosyasi_var, cihaz_girisi, &oyun_kaydi::surec_listesi()};
}

}  // namespace norel
