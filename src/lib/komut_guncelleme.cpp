// The two update commands: the check and the download, in the context's
// game folder; the work itself lives in the butunluk and indirme modules.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <tuple>

#include "butunluk/kontrol.hpp"
#include "indirme/uygula.hpp"
#include "lib/komut.hpp"

namespace norel {

namespace {

// The pause between attempts, cut short when the launcher closes.
butunluk::Bekleyici durdurulabilir_bekleyici(std::stop_token durdurma) {
  return [durdurma](std::chrono::milliseconds sure) {
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock kilit(m);
    cv.wait_for(kilit, durdurma, sure, [] { return false; });
  };
}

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
                                [](Baglam& b, const KontrolArgumanlari& a) -> Cevap {
                                  const auto& klasor = b.ayarlar.oyun_klasoru;
                                  if (!klasor) return ortak::hata(klasor.error());
                                  return json_cevap(butunluk::guncelleme_kontrol(
                                      *klasor, a.tam, durdurulabilir_bekleyici(b.durdurma), b.durdurma));
                                }),
      komut<UygulaArgumanlari>("guncellemeyi_uygula", Calisma::asenkron,
                               [](Baglam& b, const UygulaArgumanlari& a) -> Cevap {
                                 const auto& klasor = b.ayarlar.oyun_klasoru;
                                 if (!klasor) return ortak::hata(klasor.error());
                                 auto kayit = b.indirmeler.al(*klasor);
                                 if (!kayit) return ortak::hata(kayit.error());
                                 // The shell queues events until the page can take them,
                                 // so delivery itself does not fail; a close of the
                                 // launcher also ends the download at its next event.
                                 auto bildir = [&b](const indirme::Ilerleme& i) -> ortak::Sonuc<void> {
                                   if (b.durdurma.stop_requested()) return ortak::hata(std::string(kDurduruldu));
                                   if (b.olay_yay)
                                     b.olay_yay("ilerleme", ortak::json::yaz(i), kabuk::Birlesme::birlesebilir);
                                   return {};
                                 };
                                 return json_cevap(indirme::guncellemeyi_uygula(
                                     *klasor, a.rapor, bildir, durdurulabilir_bekleyici(b.durdurma), b.durdurma));
                               }),
      // Asked before Play: true when the patch list changed since the last check.
      komut("yama_listesi_degisti", Calisma::asenkron,
            [](Baglam& b) -> Cevap {
              const auto& klasor = b.ayarlar.oyun_klasoru;
              if (!klasor) return ortak::hata(klasor.error());
              return json_cevap(butunluk::yama_listesi_degisti(*klasor, b.durdurma));
            }),
  };
}

}  // namespace norel
