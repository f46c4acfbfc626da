#include "lib/komut.hpp"
#include "lib/oyun_baslatma.hpp"

namespace norel {

namespace {

struct KullaniciArg {
  std::string kullanici;
};

}  // namespace

}  // namespace norel

template <>
struct norel::ortak::json::Tanim<norel::KullaniciArg> {
  static constexpr bool yalniz_nesne = true;
  static constexpr auto alanlar = std::tuple{zorunlu("kullanici", &norel::KullaniciArg::kullanici)};
};

namespace norel {

std::vector<Komut> oyun_komutlari() {
  return {
      komut<KullaniciArg>("oyunu_baslat", Calisma::asenkron,
                          [](Baglam& b, const KullaniciArg& a) -> Cevap {
                            const auto sonuc = oyunu_baslat(b.jeton, gercek_baslatma_ortami(), a.kullanici);
                            if (!sonuc) return ortak::hata(sonuc.error());
                            return ortak::json::yaz(nullptr);
                          }),
      // Answered on the main thread every two seconds: only the list, one
      // small file and a few process queries.
      komut<KullaniciArg>("oyun_calisiyor", Calisma::senkron,
                          [](Baglam&, const KullaniciArg& a) -> Cevap {
                            return ortak::json::yaz(oyun_kaydi::surec_listesi().calisiyor(a.kullanici));
                          }),
  };
}

}  // namespace norel
