#include "hesap/giris.hpp"
#include "lib/komut.hpp"
#include "ortak/tani.hpp"

namespace norel {

namespace {

struct GirisArgumanlari {
  std::string kullanici;
  std::string sifre;
  std::string kod;
  bool hatirla = false;
  std::string cihaz_adi;
};

}  // namespace

}  // namespace norel

// The page names the device field in its own spelling.
template <>
struct norel::ortak::json::Tanim<norel::GirisArgumanlari> {
  static constexpr bool yalniz_nesne = true;
  static constexpr auto alanlar = std::tuple{
      zorunlu("kullanici", &norel::GirisArgumanlari::kullanici), zorunlu("sifre", &norel::GirisArgumanlari::sifre),
      zorunlu("kod", &norel::GirisArgumanlari::kod), zorunlu("hatirla", &norel::GirisArgumanlari::hatirla),
      zorunlu("cihazAdi", &norel::GirisArgumanlari::cihaz_adi)};
};

namespace norel {

namespace {

// A refusal is an answer, not a failed command, so the dispatcher does not
// see it; it still leaves its diagnostic line. A request for the second
// step is no refusal.
Cevap reddi_bildir(std::string_view ad, const ortak::Sonuc<GirisSonucu>& sonuc) {
  if (sonuc && !sonuc->ok && !sonuc->iki_adim) {
    ortak::tani(ad, sonuc->hata.empty() ? std::string_view("giriş reddedildi") : std::string_view(sonuc->hata));
  }
  return json_cevap(sonuc);
}

}  // namespace

std::vector<Komut> giris_komutlari() {
  return {
      komut("kayitli_cihaz_var", Calisma::senkron,
            [](Baglam& b) -> Cevap { return ortak::json::yaz(kayitli_cihaz_var(b.kimlik)); }),
      komut("cihazla_giris", Calisma::asenkron,
            [](Baglam& b) -> Cevap {
              return reddi_bildir("cihazla_giris", cihazla_giris(b.ayarlar.servis_adresi, b.jeton, b.kimlik));
            }),
      komut<GirisArgumanlari>("giris_yap", Calisma::asenkron,
                              [](Baglam& b, const GirisArgumanlari& a) -> Cevap {
                                const GirisIstegi istek{a.kullanici, a.sifre, a.kod, a.cihaz_adi};
                                return reddi_bildir(
                                    "giris_yap", giris_yap(b.ayarlar.servis_adresi, b.jeton, b.kimlik, istek, a.hatirla));
                              }),
      komut("cikis_yap", Calisma::senkron,
            [](Baglam& b) -> Cevap {
              cikis_yap(b.jeton, b.kimlik);
              return ortak::json::yaz(nullptr);
            }),
  };
}

}  // namespace norel
