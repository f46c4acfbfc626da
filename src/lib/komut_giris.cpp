#include "lib/komut.hpp"

namespace norel {

namespace {

struct GirisArg {
  std::string kullanici;
  std::string sifre;
  std::string kod;
  bool hatirla = false;
  std::string cihazAdi;
};

}  // namespace

}  // namespace norel

template <>
struct ortak::json::Tanim<norel::GirisArg> {
  static constexpr bool yalniz_nesne = true;
  static constexpr auto alanlar = std::tuple{
      zorunlu("kullanici", &norel::GirisArg::kullanici), zorunlu("sifre", &norel::GirisArg::sifre),
      zorunlu("kod", &norel::GirisArg::kod),             zorunlu("hatirla", &norel::GirisArg::hatirla),
      zorunlu("cihazAdi", &norel::GirisArg::cihazAdi)};
};

namespace norel {

std::vector<Komut> giris_komutlari() {
  return {
      hazir_degil("kayitli_cihaz_var", Calisma::senkron),
      hazir_degil("cihazla_giris", Calisma::asenkron),
      komut<GirisArg>("giris_yap", Calisma::asenkron,
                      [](Baglam&, const GirisArg&) -> Cevap { return ortak::hata("Bu işlem bu sürümde henüz yok: giris_yap"); }),
      hazir_degil("cikis_yap", Calisma::senkron),
  };
}

}  // namespace norel
