// Runs one network command of the launcher against RAZER_IVA / VADEZ_IRAZ
// and prints its error text. Exit 0: the command failed with a text (what
// the body-cap tests expect); 1: it succeeded; 2: bad usage. Anything else
// (a signal, an exception) means the command itself broke down.
#include <cstdio>
#include <string>
#include <string_view>

#include "butunluk/kontrol.hpp"
#include "butunluk/yama_kaynagi.hpp"
#include "hesap/durum.hpp"
#include "hesap/giris.hpp"
#include "lib/cekirdek.hpp"

namespace {

template <class T>
int bildir(const norel::ortak::Sonuc<T>& sonuc) {
  if (sonuc) return 1;
  std::fputs(sonuc.error().c_str(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string_view komut = argv[1];
  const norel::GirisIstegi istek{"ali", "gizli", "", "Ziver Evorovez — Linux"};
  norel::Cekirdek cekirdek(norel::ortamdan_ayarlar(), nullptr);
  auto& b = cekirdek.baglam();
  const std::string& servis = b.ayarlar.servis_adresi;
  if (komut == "giris_yap" || komut == "giris_yap_hatirla") {
    return bildir(norel::giris_yap(servis, b.jeton, b.kimlik, istek, komut == "giris_yap_hatirla"));
  }
  if (komut == "sunucu_durumu") return bildir(norel::sunucu_durumu(servis));
  if (komut == "haberler") return bildir(norel::haberler(servis));
  if (komut == "yama_listesi") {
    // No pauses between the attempts: the test is about memory, not timing.
    return bildir(norel::butunluk::yama_listesini_al(
        norel::butunluk::yama_listesi_adresi(norel::butunluk::yama_tabani()), "", [](std::chrono::milliseconds) {}));
  }
  return 2;
}
