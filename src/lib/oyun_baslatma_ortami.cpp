// The launcher's own sources for the client start: the game folder beside
// the executable, the device identity file and the device sign-in.
#include "butunluk/oyun_klasoru.hpp"
#include "kimlik/cihaz_kimligi.hpp"
#include "lib/giris.hpp"
#include "lib/oyun_baslatma.hpp"

namespace norel {

namespace {

ortak::Sonuc<std::filesystem::path> oyun_klasoru() { return butunluk::oyun_klasoru(); }

bool cihaz_var() { return kimlik::CihazKimligi().var(); }

ortak::Sonuc<CihazGirisCevabi> cihaz_girisi() {
  const auto yanit = cihazla_oturum_ac();
  if (!yanit) return ortak::hata(yanit.error());
  return CihazGirisCevabi{yanit->ok, yanit->jeton};
}

}  // namespace

BaslatmaOrtami gercek_baslatma_ortami() {
  return BaslatmaOrtami{oyun_klasoru, cihaz_var, cihaz_girisi, &oyun_kaydi::surec_listesi()};
}

}  // namespace norel
