/*
 * Joins the four command groups into one list and words the argument error.
 */
#include "lib/komut.hpp"

namespace norel {

std::string arguman_hatasi(std::string_view ayrinti) { return "Komut argümanları okunamadı: " + std::string(ayrinti); }

std::vector<Komut> tum_komutlar() {
  std::vector<Komut> hepsi;
  for (auto grup : {giris_komutlari(), durum_komutlari(), guncelleme_komutlari(), oyun_komutlari()}) {
    // `grup` is already a copy, so its commands can be moved out.
    for (auto& k : grup) hepsi.push_back(std::move(k));
  }
  return hepsi;
}

}  // namespace norel
