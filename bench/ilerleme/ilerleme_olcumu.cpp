// Progress on the page during a fast download: the launcher's core and its
// own page in the real window, signed in with a remembered device, download
// one file of the given size from the simulator over loopback. A script
// evaluated into the page for the run only (tests/platform/ilerleme_olcer)
// counts what reached the page and the animation frames in which the
// progress bar or its text had changed, i.e. were drawn anew.
//
//   ilerleme_olcumu [MiB, default 1024]
//
// The figures that are goals are yes/no answers and ratios: whether the last
// progress shown before the result is the whole file, whether every event
// agreed with the bar and the text, whether any event came after the
// result. The repaint rate is put beside the rate the same page draws at
// with nothing to do, measured right after in the same run.
//
// Needs a display and a session bus: run it inside
//   xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- ilerleme_olcumu
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "destek/gecici_klasor.hpp"
#include "ilerleme_olcer.hpp"
#include "olcum.hpp"

namespace {

// Writes `mib` MiB of pseudo-random bytes; returns their MD5 (md5sum).
std::string kaynak_yaz(const std::filesystem::path& yol, std::size_t mib) {
  std::unique_ptr<std::FILE, decltype(&std::fclose)> f(std::fopen(yol.c_str(), "wb"), &std::fclose);
  if (!f) olcum::dur("yazılamadı: " + yol.string());
  std::string parca(1u << 20, '\0');
  for (std::size_t i = 0; i < mib; ++i) {
    olcum::rastgele_doldur(parca, 4242 + i);
    if (std::fwrite(parca.data(), 1, parca.size(), f.get()) != parca.size()) olcum::dur("yazılamadı: " + yol.string());
  }
  f.reset();
  std::string cikti;
  auto r = olcum::calistir({"md5sum", yol.string()}, &cikti);
  if (!r || *r != 0 || cikti.size() < 32) olcum::dur("md5sum başarısız");
  return cikti.substr(0, 32);
}

std::string evet_hayir(bool b) { return b ? "evet" : "hayır"; }

}  // namespace

int main(int argc, char** argv) {
  const std::size_t mib = argc > 1 ? static_cast<std::size_t>(std::atoll(argv[1])) : 1024;
  if (std::getenv("DISPLAY") == nullptr || std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
    olcum::dur("ekran ve oturum veri yolu gerekli: xvfb-run ... dbus-run-session -- içinde çalıştırın");
  }
  destek::GeciciKlasor kok("norel_ilerleme_olcumu");
  const auto dosya = kok / "kaynak.pak";
  const std::string md5 = kaynak_yaz(dosya, mib);
  auto o = ilerleme_olcer::olc(dosya, md5, kok.yol());
  if (!o) olcum::dur(o.error());

  const double boyama_hizi = o->sure_s > 0 ? static_cast<double>(o->boyama) / o->sure_s : 0;
  const double bosta_hizi = o->bosta_s > 0 ? static_cast<double>(o->bosta_kare) / o->bosta_s : 0;
  olcum::baslik_yaz(olcum::bicim("Sayfada ilerleme: %zu MiB indirme", mib));
  olcum::bilgi_yaz("çekirdeğin yaydığı ilerleme olayı", std::to_string(o->yayilan));
  olcum::bilgi_yaz("sayfaya ulaşan ilerleme olayı", std::to_string(o->alinan));
  olcum::bilgi_yaz("komuttan sonuca", olcum::bicim("%.2f s", o->sure_s));
  olcum::bilgi_yaz("çubuğun yeniden boyandığı kare",
                   olcum::bicim("%llu (%llu karenin)", static_cast<unsigned long long>(o->boyama),
                                static_cast<unsigned long long>(o->kare)));
  olcum::bilgi_yaz("boyama hızı", olcum::bicim("%.1f /s", boyama_hizi));
  olcum::bilgi_yaz("boştaki sayfanın kare hızı", olcum::bicim("%.1f /s", bosta_hizi));
  olcum::bilgi_yaz("sonuçtan önceki son ilerleme metni", o->son_metin);
  olcum::bilgi_yaz("sonuç", o->sonuc_metni);

  const bool tamam = o->sonuc_metni.starts_with("Güncelleme tamamlandı");
  const bool son_tam = tamam && o->son_olay_tam && o->son_metin_tam;
  olcum::sonuc_yaz("ilerleme: sonuçtan önceki son metin = dosyanın tamamı", evet_hayir(son_tam), "evet", son_tam);
  olcum::sonuc_yaz("ilerleme: çubuk ve metin her olayla uyumlu", evet_hayir(o->uyumsuz == 0), "evet", o->uyumsuz == 0);
  olcum::sonuc_yaz("ilerleme: sonuçtan sonra gelen olay", std::to_string(o->sonuctan_sonra), "0",
                   o->sonuctan_sonra == 0);
  const double oran = bosta_hizi > 0 ? boyama_hizi / bosta_hizi : 0;
  olcum::sonuc_yaz("ilerleme: boyama hızı / boştaki kare hızı", olcum::ondalik(oran) + "x", "bilgi", true);
  return 0;
}
