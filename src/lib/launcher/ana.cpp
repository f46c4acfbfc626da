// The launcher process: builds its configuration, opens the window with the
// page carried in the executable, and connects the page to the commands.
#include <cstdio>
#include <cstdlib>

#include "lib/baslangic.hpp"
#include "lib/cekirdek.hpp"
#include "lib/sayfa.hpp"
#include "platform/linux/gtk.kabuk.hpp"

namespace {

norel::ortak::Sonuc<void> kabugu_calistir(const norel::Yapilandirma& yapilandirma) {
  using namespace norel;
  auto uygulama = kabuk::uygulama_olustur(yapilandirma, sayfa::dosyalar(),
                                          kabuk::Simge{sayfa::simge_png(), sayfa::simge_32_mi()});
  if (!uygulama) return norel::ortak::hata(uygulama.error());
  kabuk::Uygulama& uyg = **uygulama;
  kabuk::url_acici_kaydet(uyg);

  // Built after the window's application and torn down before it: closing
  // the window stops the commands still running and waits for their threads.
  Cekirdek cekirdek(ortamdan_ayarlar(), kabuk::olay_yayici(uyg));
  kabuk::dagitici_kaydet(
      uyg,
      [&cekirdek](std::string_view ad, std::string argumanlar, kabuk::Yanitci yanit) {
        cekirdek.dagitici().dagit(ad, std::move(argumanlar), std::move(yanit));
        return true;
      },
      bilinmeyen_komut);
  return kabuk::calistir(uyg);
}

}  // namespace

int main() {
  norel::BaslangicAdimlari adimlar;
  adimlar.kabuk = kabugu_calistir;
  const int durum = norel::baslat(adimlar);
  // Closing the window ends the process at once: commands still running are
  // abandoned rather than waited for, and nothing is torn down under them.
  std::fflush(nullptr);
  std::_Exit(durum);
}
