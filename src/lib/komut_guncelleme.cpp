// The two update commands: the check and the download. Both find the game
// folder first; the work itself lives in the butunluk and indirme modules.
#include <tuple>

#include "butunluk/kontrol.hpp"
#include "butunluk/oyun_klasoru.hpp"
#include "indirme/uygula.hpp"
#include "lib/komut.hpp"

namespace norel {

namespace {

struct KontrolArgumanlari {
  bool tam = false;
};

struct UygulaArgumanlari {
  butunluk::Rapor rapor;
};

}  // namespace
}  // namespace norel

template <>
struct norel::ortak::json::Tanim<norel::KontrolArgumanlari> {
  static constexpr bool yalniz_nesne = true;
  static constexpr auto alanlar = std::tuple{zorunlu("tam", &norel::KontrolArgumanlari::tam)};
};

template <>
struct norel::ortak::json::Tanim<norel::UygulaArgumanlari> {
  static constexpr bool yalniz_nesne = true;
  static constexpr auto alanlar = std::tuple{zorunlu("rapor", &norel::UygulaArgumanlari::rapor)};
};

namespace norel {

std::vector<Komut> guncelleme_komutlari() {
  return {
      komut<KontrolArgumanlari>("guncelleme_kontrol", Calisma::asenkron,
                                [](Baglam&, const KontrolArgumanlari& a) -> Cevap {
                                  auto klasor = butunluk::oyun_klasoru();
                                  if (!klasor) return ortak::hata(klasor.error());
                                  return json_cevap(butunluk::guncelleme_kontrol(*klasor, a.tam));
                                }),
      komut<UygulaArgumanlari>("guncellemeyi_uygula", Calisma::asenkron,
                               [](Baglam& b, const UygulaArgumanlari& a) -> Cevap {
                                 auto klasor = butunluk::oyun_klasoru();
                                 if (!klasor) return ortak::hata(klasor.error());
                                 // The shell queues events until the page can take them,
                                 // so delivery itself does not fail here.
                                 auto bildir = [&b](const indirme::Ilerleme& i) -> ortak::Sonuc<void> {
                                   b.olay_yay("ilerleme", ortak::json::yaz(i), kabuk::Birlesme::birlesebilir);
                                   return {};
                                 };
                                 return json_cevap(indirme::guncellemeyi_uygula(*klasor, a.rapor, bildir));
                               }),
  };
}

}  // namespace norel
