/*
 * Defines the commands that start the game for an account and tell whether it runs; both need the
 * text field `kullanici`, read before their bodies run.
 */
#include "lib/komut.hpp"
#include "lib/oyun_baslatma.hpp"

namespace norel {

namespace {

struct KullaniciArgumanlari {
  std::string kullanici;
};

}  // namespace

}  // namespace norel

// Must stand before the `komut<KullaniciArgumanlari>` calls below, which instantiate the reader
// with it.
template <>
struct norel::ortak::json::Tanim<norel::KullaniciArgumanlari> {
  static constexpr bool yalniz_nesne = true;
  static constexpr auto alanlar = std::tuple{zorunlu("kullanici", &norel::KullaniciArgumanlari::kullanici)};
};

namespace norel {

std::vector<Komut> oyun_komutlari() {
  return {
      komut<KullaniciArgumanlari>("oyunu_baslat", Calisma::asenkron,
                                  [](Baglam& b, const KullaniciArgumanlari& a) -> Cevap {
                                    // May wait for another start of the same account and sign in
                                    // again for a fresh token, so it runs asynchronously.
                                    const auto sonuc = oyunu_baslat(b.jeton, baslatma_ortami(b), a.kullanici);
                                    if (!sonuc) return ortak::hata(sonuc.error());
                                    // Success carries no value, so the answer is JSON `null`.
                                    return ortak::json::yaz(nullptr);
                                  }),
      // Answered on the main thread every two seconds: only the list, one
      // small file and a few process queries.
      komut<KullaniciArgumanlari>("oyun_calisiyor", Calisma::senkron,
                                  [](Baglam& b, const KullaniciArgumanlari& a) -> Cevap {
                                    return ortak::json::yaz(b.oyunlar.calisiyor(a.kullanici));
                                  }),
  };
}

}  // namespace norel
