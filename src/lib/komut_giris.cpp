#include "lib/giris.hpp"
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
struct norel::ortak::json::Tanim<norel::GirisArg> {
  static constexpr bool yalniz_nesne = true;
  static constexpr auto alanlar = std::tuple{
      zorunlu("kullanici", &norel::GirisArg::kullanici), zorunlu("sifre", &norel::GirisArg::sifre),
      zorunlu("kod", &norel::GirisArg::kod),             zorunlu("hatirla", &norel::GirisArg::hatirla),
      zorunlu("cihazAdi", &norel::GirisArg::cihazAdi)};
};

namespace norel {

std::vector<Komut> giris_komutlari() {
  return {
      komut("kayitli_cihaz_var", Calisma::senkron,
            [](Baglam&) -> Cevap { return ortak::json::yaz(kayitli_cihaz_var(kimlik::CihazKimligi())); }),
      komut("cihazla_giris", Calisma::asenkron,
            [](Baglam& b) -> Cevap { return json_cevap(cihazla_giris(b.jeton, kimlik::CihazKimligi())); }),
      komut<GirisArg>("giris_yap", Calisma::asenkron,
                      [](Baglam& b, const GirisArg& a) -> Cevap {
                        const GirisIstegi istek{a.kullanici, a.sifre, a.kod, a.cihazAdi};
                        return json_cevap(giris_yap(b.jeton, kimlik::CihazKimligi(), istek, a.hatirla));
                      }),
      komut("cikis_yap", Calisma::senkron,
            [](Baglam& b) -> Cevap {
              cikis_yap(b.jeton, kimlik::CihazKimligi());
              return ortak::json::yaz(nullptr);
            }),
  };
}

}  // namespace norel
