#include "lib/baslangic.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace norel {

ortak::Sonuc<Yapilandirma> yapilandirma_kur() {
  Yapilandirma y;
  y.urun_adi = "Norel Vivoze";
  y.surum = "1.0.8";
  y.paket_aciklamasi = "Norel Vivoze launcher";
  y.paket_adi = "launcher";
  y.uygulama_kimligi = "com.norelvivoze.launcher";
  y.kopru_genel_nesne = true;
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

  PencereAyari p;
  p.etiket = "main";
  p.sayfa = "index.html";
  p.baslik = "Norel Vivoze";
  p.genislik = 1000;
  p.yukseklik = 620;
  y.pencereler.push_back(std::move(p));
  return y;
}

namespace {

extern "C" void* yigin_girisi(void* veri) {
  auto* is = static_cast<std::function<void()>*>(veri);
  (*is)();
  return nullptr;
}

// Ends the process abnormally after one diagnostic line.
[[noreturn]] void durdur(const std::string& neden) {
  std::fprintf(stderr, "%s\n", neden.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace

bool ayri_yiginda_calistir(std::size_t yigin, std::function<void()> is) {
  pthread_attr_t oznitelik;
  if (pthread_attr_init(&oznitelik) != 0) return false;
  // The stack is only reserved here: pages are committed as they are touched.
  const bool ayarli = pthread_attr_setstacksize(&oznitelik, yigin) == 0;
  pthread_t kimlik{};
  const bool acildi = ayarli && pthread_create(&kimlik, &oznitelik, yigin_girisi, &is) == 0;
  pthread_attr_destroy(&oznitelik);
  if (!acildi) return false;
  pthread_join(kimlik, nullptr);
  return true;
}

int baslat(const BaslangicAdimlari& adimlar) {
  std::optional<ortak::Sonuc<Yapilandirma>> sonuc;
  const bool calisti = adimlar.calistirici(yapilandirma_yigini, [&] { sonuc = adimlar.kur(); });
  if (!calisti) durdur("unable to create thread with 8MiB stack");
  if (!sonuc) durdur("yapılandırma iş parçacığı sonuç vermedi");
  if (!*sonuc) {
    std::fprintf(stderr, "Uygulama yapılandırması kurulamadı: %s\n", sonuc->error().c_str());
    std::fflush(stderr);
    return yapilandirma_hatasi_cikis;
  }
  if (auto kabuk = adimlar.kabuk(**sonuc); !kabuk) {
    durdur("Uygulama başlatılamadı: " + kabuk.error());
  }
  return 0;
}

}  // namespace norel
