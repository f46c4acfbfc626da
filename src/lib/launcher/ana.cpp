// The launcher process: builds its configuration, opens the window with the
// page carried in the executable, and connects the page to the commands.
#include <cstdio>
#include <cstdlib>

#include "lib/baslangic.hpp"
#include "lib/dagitici.hpp"
#include "lib/jeton_yuvasi.hpp"
#include "lib/komut.hpp"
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

  // The token slot and the dispatcher live until the process ends: command
  // threads still in flight when the window closes keep using them.
  auto* jeton = new JetonYuvasi;
  auto* dagitici = new Dagitici(tum_komutlar(), Baglam{*jeton, kabuk::olay_yayici(uyg)});
  kabuk::dagitici_kaydet(
      uyg,
      [dagitici](std::string_view ad, std::string argumanlar, kabuk::Yanitci yanit) {
        return dagitici->dagit(ad, std::move(argumanlar), std::move(yanit));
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
