// The launcher process: builds its configuration, opens the window with the
// page carried in the executable, and connects the page to the commands.
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "indirme/uygula.hpp"
#include "kabuk/pencere.hpp"
#include "lib/baslangic.hpp"
#include "lib/cekirdek.hpp"
#include "lib/komut_satiri/yardim.hpp"

namespace {

norel::ortak::Sonuc<void> kabugu_calistir(const norel::kabuk::PencereAyari& ayar) {
  using namespace norel;
  auto uygulama = kabuk::uygulama_olustur(ayar, kabuk::sayfa::dosyalar(),
                                          kabuk::Simge{kabuk::sayfa::simge_png(), kabuk::sayfa::simge_32_mi()});
  if (!uygulama) return ortak::hata(uygulama.error());
  kabuk::Uygulama& uyg = **uygulama;
  kabuk::url_acici_kaydet(uyg);

  // Built after the window's application and torn down before it: closing
  // the window stops the commands still running and waits for their threads,
  // which answer and emit through the application until then.
  CekirdekAyarlari ayarlar = ortamdan_ayarlar();
  // What an update left of a program that ran then (this one, on Windows).
  if (ayarlar.oyun_klasoru) (void)indirme::kenarda_kalanlari_sil(*ayarlar.oyun_klasoru);
  Cekirdek cekirdek(std::move(ayarlar), kabuk::olay_yayici(uyg));
  kabuk::dagitici_kaydet(uyg, [&cekirdek](std::string_view ad, std::string argumanlar, kabuk::Yanitlayici yanit) {
    cekirdek.dagitici().dagit(ad, std::move(argumanlar), std::move(yanit));
  });
  return kabuk::calistir(uyg);
}

}  // namespace

// Only --help and --version are options; they answer without a window.
// Anything else on the command line is passed over, as before.
int main(int argc, char** argv) {
  if (argc > 1) {
    const std::string_view secenek = argv[1];
    std::string metin;
    if (secenek == "--help" || secenek == "-h") metin = norel::kLauncherYardimi;
    if (secenek == "--version") metin = "norelvivoze " + std::string(norel::kSurum) + "\n";
    if (!metin.empty()) {
      std::fwrite(metin.data(), 1, metin.size(), stdout);
      return 0;
    }
  }
  norel::BaslangicAdimlari adimlar;
  // What keeps the window from opening is shown to the player first (where
  // standard error is not seen), then the start ends as baslat() says.
  adimlar.kabuk = [](const norel::kabuk::PencereAyari& ayar) {
    auto sonuc = kabugu_calistir(ayar);
    if (!sonuc) norel::kabuk::baslatma_hatasini_goster(sonuc.error());
    return sonuc;
  };
  return norel::baslat(adimlar);
}
