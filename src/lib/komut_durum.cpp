#include "lib/durum.hpp"
#include "lib/komut.hpp"

namespace norel {

std::vector<Komut> durum_komutlari() {
  return {
      komut("sunucu_durumu", Calisma::asenkron, [](Baglam&) -> Cevap { return json_cevap(sunucu_durumu()); }),
      komut("haberler", Calisma::asenkron, [](Baglam&) -> Cevap { return json_cevap(haberler()); }),
  };
}

}  // namespace norel
