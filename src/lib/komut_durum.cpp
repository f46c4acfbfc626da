#include "lib/komut.hpp"

namespace norel {

std::vector<Komut> durum_komutlari() {
  return {
      hazir_degil("sunucu_durumu", Calisma::asenkron),
      hazir_degil("haberler", Calisma::asenkron),
  };
}

}  // namespace norel
