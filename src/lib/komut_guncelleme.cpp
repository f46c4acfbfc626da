#include "lib/komut.hpp"

namespace norel {

std::vector<Komut> guncelleme_komutlari() {
  return {
      hazir_degil("guncelleme_kontrol", Calisma::asenkron),
      hazir_degil("guncellemeyi_uygula", Calisma::asenkron),
  };
}

}  // namespace norel
