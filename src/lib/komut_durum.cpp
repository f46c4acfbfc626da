/*
 * Defines two commands without arguments that pass the service address on and answer with the
 * result as JSON or its error text.
 */
#include "hesap/durum.hpp"
#include "lib/komut.hpp"

namespace norel {

std::vector<Komut> durum_komutlari() {
  return {
      komut("sunucu_durumu", Calisma::asenkron,
            [](Baglam& b) -> Cevap { return json_cevap(sunucu_durumu(b.ayarlar.servis_adresi)); }),
      komut("haberler", Calisma::asenkron,
            [](Baglam& b) -> Cevap { return json_cevap(haberler(b.ayarlar.servis_adresi)); }),
  };
}

}  // namespace norel
