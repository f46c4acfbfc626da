// The program that the crash test kills: it runs the real update code on a
// game folder and is stopped with SIGKILL at a random moment.
//
//   cokme_surucusu indir FOLDER      a normal check, then the download of what
//                                    it reports missing, as the page does
//   cokme_surucusu kontrol FOLDER N  N normal checks in a row (each saves the cache)
//   cokme_surucusu kaydet FOLDER N   loads the cache and saves it N times
//
// The patch base comes from VADEZ_IRAZ. Exit status 0 when everything
// succeeded, 1 with the launcher's error text on standard error otherwise.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "butunluk/kontrol.hpp"
#include "butunluk/onbellek.hpp"
#include "indirme/uygula.hpp"

namespace {

int hata(const std::string& metin) {
  std::fprintf(stderr, "cokme_surucusu: %s\n", metin.c_str());
  return 1;
}

int indir(const std::filesystem::path& oyun) {
  auto rapor = norel::butunluk::guncelleme_kontrol(oyun, false);
  if (!rapor) return hata(rapor.error());
  std::uint64_t olay = 0;
  auto bildir = [&olay](const norel::indirme::Ilerleme&) -> norel::ortak::Sonuc<void> {
    ++olay;
    return {};
  };
  auto sonuc = norel::indirme::guncellemeyi_uygula(oyun, *rapor, bildir);
  if (!sonuc) return hata(sonuc.error());
  std::printf("indirilen %llu dosya, %llu ilerleme olayı\n", static_cast<unsigned long long>(*sonuc),
              static_cast<unsigned long long>(olay));
  return 0;
}

int kontrol(const std::filesystem::path& oyun, long adet) {
  for (long i = 0; i < adet; ++i) {
    auto rapor = norel::butunluk::guncelleme_kontrol(oyun, false);
    if (!rapor) return hata(rapor.error());
  }
  return 0;
}

int kaydet(const std::filesystem::path& oyun, long adet) {
  norel::butunluk::Onbellek onbellek = norel::butunluk::onbellek_yukle(oyun);
  if (onbellek.dosyalar.empty()) return hata("önbellek boş ya da okunamadı");
  // Each save differs from the one before, so an old and a new file could
  // not pass for each other if they were ever mixed.
  for (long i = 1; i <= adet; ++i) {
    onbellek.zaman = static_cast<std::uint64_t>(i);
    norel::butunluk::onbellek_kaydet(oyun, onbellek);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view kip = argc > 1 ? argv[1] : "";
  if (kip == "indir" && argc == 3) return indir(argv[2]);
  if ((kip == "kontrol" || kip == "kaydet") && argc == 4) {
    const long adet = std::strtol(argv[3], nullptr, 10);
    return kip == "kontrol" ? kontrol(argv[2], adet) : kaydet(argv[2], adet);
  }
  std::fprintf(stderr, "kullanım: cokme_surucusu indir KLASOR | kontrol KLASOR N | kaydet KLASOR N\n");
  return 2;
}
