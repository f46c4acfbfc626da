#include "platform/windows/win.baglanti_kurali.hpp"

#include <algorithm>

namespace norel::platform::win {

bool yol_guvenli(const Guvenlik& g, Yer yer) {
  if (!g.liste_var) return false;
  const bool sistemin =
      g.sahip == Kimlik::sistem || g.sahip == Kimlik::yoneticiler || g.sahip == Kimlik::guvenilir_kurucu;
  if (yer == Yer::baglanti_yolu ? g.sahip != Kimlik::kullanici : !(g.sahip == Kimlik::kullanici || sistemin)) {
    return false;
  }
  const auto guvenilir = [&](Kimlik k) {
    if (k == Kimlik::kullanici || k == Kimlik::sistem || k == Kimlik::yoneticiler) return true;
    return k == Kimlik::guvenilir_kurucu && yer != Yer::baglanti_yolu;
  };
  std::uint32_t baskalarina = kYazmaHaklari;
  if (sistemin && yer == Yer::hedef_atasi) baskalarina &= ~kOrtakAtadaHaklar;
  if (sistemin && yer == Yer::birim_koku) baskalarina &= ~kOrtakKoktekiHaklar;
  return std::ranges::none_of(g.girdiler, [&](const ErisimGirdisi& e) {
    return e.izin && !e.yalniz_miras && !guvenilir(e.kim) && (e.maske & baskalarina) != 0;
  });
}

}  // namespace norel::platform::win
