#include "lib/baslangic.hpp"

#include <cstdio>
#include <cstdlib>

namespace norel {

ortak::Sonuc<kabuk::PencereAyari> yapilandirma_kur() {
  kabuk::PencereAyari y;
  y.urun_adi = "Norel Vivoze";
  y.uygulama_kimligi = "com.norelvivoze.launcher";
  // The page's own files and nothing else: scripts only from files (no
  // inline code, no eval), no connections (commands go through the bridge,
  // not the network), no frames, plug-ins, workers or forms. Style
  // attributes stay allowed because the markup uses them (the progress bar's
  // width, the announcement colours, which pass a strict "#rrggbb" test);
  // style elements do not. The page carries the same text in its
  // <meta http-equiv>, and the shell sends it with every page file.
  y.icerik_guvenlik_politikasi =
      "default-src 'self'; script-src 'self'; style-src 'self'; style-src-attr 'unsafe-inline'; "
      "img-src 'self'; font-src 'self'; connect-src 'none'; media-src 'none'; object-src 'none'; "
      "frame-src 'none'; worker-src 'none'; manifest-src 'none'; base-uri 'none'; form-action 'none'";
  y.simge_boyutu = 32;
  y.etiket = "main";
  y.sayfa = "index.html";
  y.baslik = "Norel Vivoze";
  y.genislik = 1000;
  y.yukseklik = 620;
  return y;
}

namespace {

// Ends the process abnormally after one diagnostic line.
[[noreturn]] void durdur(const std::string& neden) {
  std::fprintf(stderr, "%s\n", neden.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace

int baslat(const BaslangicAdimlari& adimlar) {
  std::optional<ortak::Sonuc<kabuk::PencereAyari>> sonuc;
  const bool calisti = adimlar.calistirici(kYapilandirmaYigini, [&] { sonuc = adimlar.kur(); });
  if (!calisti) durdur("unable to create thread with 8MiB stack");
  if (!sonuc) durdur("yapılandırma iş parçacığı sonuç vermedi");
  if (!*sonuc) {
    std::fprintf(stderr, "Uygulama yapılandırması kurulamadı: %s\n", sonuc->error().c_str());
    std::fflush(stderr);
    return kYapilandirmaHatasiCikis;
  }
  if (auto kabuk = adimlar.kabuk(**sonuc); !kabuk) {
    durdur("Uygulama başlatılamadı: " + kabuk.error());
  }
  return 0;
}

}  // namespace norel
