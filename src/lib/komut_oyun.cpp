#include "lib/komut.hpp"

namespace norel {

std::vector<Komut> oyun_komutlari() {
  return {
      hazir_degil("oyunu_baslat", Calisma::asenkron),
      hazir_degil("oyun_calisiyor", Calisma::senkron),
  };
}

}  // namespace norel
