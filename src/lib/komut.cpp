#include "lib/komut.hpp"

namespace norel {

std::string arguman_hatasi(std::string_view ayrinti) {
  return "Komut argümanları okunamadı: " + std::string(ayrinti);
}

Komut hazir_degil(std::string_view ad, Calisma calisma) {
  return Komut{ad, calisma, [ad](Baglam&, std::string_view) -> Cevap {
                 return ortak::hata("Bu işlem bu sürümde henüz yok: " + std::string(ad));
               }};
}

std::vector<Komut> tum_komutlar() {
  std::vector<Komut> hepsi;
  for (auto grup : {giris_komutlari(), durum_komutlari(), guncelleme_komutlari(), oyun_komutlari()}) {
    for (auto& k : grup) hepsi.push_back(std::move(k));
  }
  return hepsi;
}

}  // namespace norel
