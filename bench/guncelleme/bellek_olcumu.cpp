// Peak memory of the update check per patch-list entry. The check runs on a
// list whose files are all missing, the worst case (every entry goes into
// the report, and the report into the answer text the page receives), once
// for a list of N entries and once for a list at the entry limit, each in a
// child process of its own. The figure is the growth of the child's peak
// resident set (VmHWM) over what it held before the check, so the program's
// own start-up is the baseline of the same run.
//
//   bellek_olcumu [entries, default 100000]
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "butunluk/kayit.hpp"
#include "butunluk/kontrol.hpp"
#include "destek/benzetici.hpp"
#include "destek/gecici_klasor.hpp"
#include "olcum.hpp"
#include "ortak/json.hpp"

namespace {

// Entries as a server writes them: Windows separators, a digest, an object id.
std::string liste_metni(std::size_t adet) {
  std::string metin = "[";
  for (std::size_t i = 0; i < adet; ++i) {
    if (i) metin += ',';
    metin += olcum::bicim(
        R"({"delete":0,"name":"Data\\Bolum_%03zu\\dosya_%07zu.dds","size":%zu,"md5":"%032zx","uid":"u%zu"})", i % 300,
        i, 1000 + i % 5000, i * 2654435761u, i);
  }
  return metin + "]";
}

// The child: one check, its answer text made as the command makes it, and
// "<KiB before> <KiB at peak> <entries reported>" on standard output.
int cocuk(const std::string& oyun) {
  const std::uint64_t once = olcum::vmhwm_kib();
  auto rapor = norel::butunluk::guncelleme_kontrol(oyun, false, [](std::chrono::milliseconds) {});
  if (!rapor) olcum::dur(rapor.error());
  const std::string cevap = norel::ortak::json::yaz(*rapor);
  std::printf("%llu %llu %zu %zu\n", static_cast<unsigned long long>(once),
              static_cast<unsigned long long>(olcum::vmhwm_kib()), rapor->eksik.size(), cevap.size());
  return 0;
}

struct Tepe {
  double mib = 0;  // growth of the peak over the start
  std::size_t eksik = 0;
};

Tepe olc(destek::Benzetici& hizmet, const std::filesystem::path& oyun, std::size_t adet) {
  if (auto r = hizmet.yama_listesi(liste_metni(adet)); !r) olcum::dur(r.error());
  std::string cikti;
  auto durum = olcum::calistir({olcum::kendi_yolum().string(), "cocuk", oyun.string()}, &cikti);
  if (!durum || *durum != 0) olcum::dur("ölçüm süreci başarısız");
  std::istringstream s(cikti);
  unsigned long long once = 0, sonra = 0;
  std::size_t eksik = 0, bayt = 0;
  if (!(s >> once >> sonra >> eksik >> bayt)) olcum::dur("ölçüm süreci çıktısı okunamadı: " + cikti);
  if (eksik != adet) olcum::dur("rapor her kaydı eksik göstermedi");
  return {static_cast<double>(sonra - once) / 1024.0, eksik};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::string(argv[1]) == "cocuk") return cocuk(argv[2]);
  const std::size_t adet = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100000;

  destek::GeciciKlasor gecici("norel_olcum_bellek");
  const auto oyun = gecici / "oyun";
  std::filesystem::create_directories(oyun);
  auto hizmet = destek::Benzetici::baslat();
  if (!hizmet) olcum::dur(hizmet.error());
  ::setenv("VADEZ_IRAZ", hizmet->yama_tabani().c_str(), 1);

  olcum::baslik_yaz("Kontrolün bellek tepesi (dosyaların hepsi eksik, rapor ve cevap metni dahil)");
  const Tepe n = olc(*hizmet, oyun, adet);
  const double yuz_bin = n.mib * 100000.0 / static_cast<double>(adet);
  olcum::bilgi_yaz(olcum::bicim("%zu kayıt", adet), olcum::ondalik(n.mib, 1) + " MiB");
  const Tepe sinir = olc(*hizmet, oyun, norel::butunluk::kEnCokKayit);
  olcum::bilgi_yaz(olcum::bicim("%zu kayıt (sınır)", norel::butunluk::kEnCokKayit),
                   olcum::ondalik(sinir.mib, 1) + " MiB");
  olcum::sonuc_yaz("bellek: kontrol, 100.000 kayıt başına", olcum::ondalik(yuz_bin, 1) + " MiB", "-", true);
  // The launcher at the limit stays within a few hundred MiB.
  olcum::sonuc_yaz("bellek: kontrol, sınırdaki liste", olcum::ondalik(sinir.mib, 0) + " MiB", "≤ 400 MiB",
                   sinir.mib <= 400.0);
  return 0;
}
