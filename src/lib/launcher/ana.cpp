// The launcher process: builds its configuration, opens the window with the
// page carried in the executable, and connects the page to the commands.
#include "kabuk/pencere.hpp"
#include "lib/baslangic.hpp"
#include "lib/dagitici.hpp"
#include "lib/jeton_yuvasi.hpp"
#include "lib/komut.hpp"

namespace {

norel::ortak::Sonuc<void> kabugu_calistir(const norel::kabuk::PencereAyari& ayar) {
  using namespace norel;
  auto uygulama = kabuk::uygulama_olustur(ayar, kabuk::sayfa::dosyalar(),
                                          kabuk::Simge{kabuk::sayfa::simge_png(), kabuk::sayfa::simge_32_mi()});
  if (!uygulama) return ortak::hata(uygulama.error());
  kabuk::Uygulama& uyg = **uygulama;
  kabuk::url_acici_kaydet(uyg);

  // Declared after the application, so they go first: the dispatcher's end
  // waits for the command threads, which answer and emit through the
  // application until then.
  JetonYuvasi jeton;
  Dagitici dagitici(tum_komutlar(), Baglam{jeton, kabuk::olay_yayici(uyg)});
  kabuk::dagitici_kaydet(uyg, [&dagitici](std::string_view ad, std::string argumanlar, kabuk::Yanitlayici yanit) {
    kabuk::Yanitlayici reddet = yanit;
    if (!dagitici.dagit(ad, std::move(argumanlar), std::move(yanit))) reddet(ortak::hata(bilinmeyen_komut(ad)));
  });
  return kabuk::calistir(uyg);
}

}  // namespace

int main() {
  norel::BaslangicAdimlari adimlar;
  adimlar.kabuk = kabugu_calistir;
  return norel::baslat(adimlar);
}
