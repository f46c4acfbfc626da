// Peak memory of the update check per patch-list entry. The check runs on a
// list whose files are all missing, the worst case (every entry goes into
// the report, and the report into the answer text the page receives), once
// for a list of N entries and once for a list at the entry limit, each in a
// child process of its own. The figure is the growth of the child's peak
// resident set (VmHWM) over what it held before the check, so the program's
// own start-up is the baseline of the same run.
//
// Then the full check (repair) of a game whose files are all there, small
// ones (every file read, every record new, the cache written) and a few
// large ones: the workers read through one buffer each, so the peak must
// not follow the files' sizes; and the normal check of the small ones with
// the cache that full check wrote.
//
//   bellek_olcumu [entries, default 100000]
#include <algorithm>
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
#include "platform/is_parcacigi.hpp"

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
int cocuk(const std::string& oyun, bool tam) {
  const std::uint64_t once = olcum::vmhwm_kib();
  auto rapor = norel::butunluk::guncelleme_kontrol(oyun, tam, [](std::chrono::milliseconds) {});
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

// One check in a child over `oyun` with the list the server holds;
// `eksik_beklenen` entries must be reported.
Tepe cocukta_olc(const std::filesystem::path& oyun, bool tam, std::size_t eksik_beklenen) {
  std::string cikti;
  auto durum = olcum::calistir({olcum::kendi_yolum().string(), tam ? "cocuk-tam" : "cocuk", oyun.string()}, &cikti);
  if (!durum || *durum != 0) olcum::dur("ölçüm süreci başarısız");
  std::istringstream s(cikti);
  unsigned long long once = 0, sonra = 0;
  std::size_t eksik = 0, bayt = 0;
  if (!(s >> once >> sonra >> eksik >> bayt)) olcum::dur("ölçüm süreci çıktısı okunamadı: " + cikti);
  if (eksik != eksik_beklenen) olcum::dur("rapor beklenen sayıda eksik göstermedi: " + cikti);
  return {static_cast<double>(sonra - once) / 1024.0, eksik};
}

Tepe olc(destek::Benzetici& hizmet, const std::filesystem::path& oyun, std::size_t adet) {
  if (auto r = hizmet.yama_listesi(liste_metni(adet)); !r) olcum::dur(r.error());
  return cocukta_olc(oyun, false, adet);
}

// A game of `adet` files of `boy` bytes each, all whole, and its list on the
// server.
void oyun_yaz(destek::Benzetici& hizmet, const std::filesystem::path& oyun, std::size_t adet, std::size_t boy) {
  std::string kaynak(boy + 4096, '\0');
  olcum::rastgele_doldur(kaynak, 7);
  std::vector<norel::butunluk::Kayit> liste;
  for (std::size_t i = 0; i < adet; ++i) {
    const std::string_view icerik(kaynak.data() + i % 4096, boy);
    norel::butunluk::Kayit k{0, olcum::bicim("Data\\Bolum_%03zu\\dosya_%07zu.dds", i % 300, i), boy,
                             destek::md5_onaltilik(icerik), olcum::bicim("u%zu", i)};
    const auto yol = norel::butunluk::hedef_yol(oyun, norel::butunluk::goreli_yol(k.name));
    if (!destek::dosya_yaz(yol, icerik)) olcum::dur("dosya yazılamadı: " + yol.string());
    liste.push_back(std::move(k));
  }
  if (auto r = hizmet.yama_listesi(norel::ortak::json::yaz(liste)); !r) olcum::dur(r.error());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::string(argv[1]) == "cocuk") return cocuk(argv[2], false);
  if (argc > 2 && std::string(argv[1]) == "cocuk-tam") return cocuk(argv[2], true);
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

  // The full check on as many workers as this process may use processors.
  const std::size_t isci = std::min<std::size_t>(norel::platform::kullanilabilir_islemci_sayisi(), 16);
  olcum::baslik_yaz(olcum::bicim("Tam kontrolün bellek tepesi (dosyalar yerinde, %zu işçi)", isci));
  const auto kucuk_oyun = gecici / "kucuk";
  oyun_yaz(*hizmet, kucuk_oyun, adet, 1024);
  const Tepe tam = cocukta_olc(kucuk_oyun, true, 0);
  const double tam_yuz_bin = tam.mib * 100000.0 / static_cast<double>(adet);
  olcum::bilgi_yaz(olcum::bicim("%zu dosya × 1 KiB, kayıtların hepsi yeni", adet), olcum::ondalik(tam.mib, 1) + " MiB");
  // A player's normal start of the same game: the cache the full check
  // wrote vouches for every file (its text mapped, its records read beside
  // the look at the folder).
  const Tepe normal = cocukta_olc(kucuk_oyun, false, 0);
  const double normal_yuz_bin = normal.mib * 100000.0 / static_cast<double>(adet);
  olcum::bilgi_yaz(olcum::bicim("normal kontrol, %zu dosya, geçerli önbellek", adet),
                   olcum::ondalik(normal.mib, 1) + " MiB");
  std::filesystem::remove_all(kucuk_oyun);
  constexpr std::size_t buyuk_adet = 8;
  const std::size_t buyuk_boy = (adet >= 100000 ? 64u : 8u) << 20;
  const auto buyuk_oyun = gecici / "buyuk";
  oyun_yaz(*hizmet, buyuk_oyun, buyuk_adet, buyuk_boy);
  const Tepe buyuk = cocukta_olc(buyuk_oyun, true, 0);
  olcum::bilgi_yaz(olcum::bicim("%zu dosya × %zu MiB", buyuk_adet, buyuk_boy >> 20),
                   olcum::ondalik(buyuk.mib, 1) + " MiB");
  olcum::sonuc_yaz("bellek: tam kontrol, 100.000 dosya başına", olcum::ondalik(tam_yuz_bin, 1) + " MiB", "-", true);
  olcum::sonuc_yaz("bellek: geçerli önbellekle normal kontrol, 100.000 dosya başına",
                   olcum::ondalik(normal_yuz_bin, 1) + " MiB", "-", true);
  // One 1 MiB buffer per worker and little else: far below one file.
  const double sinir_mib = static_cast<double>(isci) + 8.0;
  olcum::sonuc_yaz(
      olcum::bicim("bellek: tam kontrol, %zu × %zu MiB dosya, %zu işçi", buyuk_adet, buyuk_boy >> 20, isci),
      olcum::ondalik(buyuk.mib, 1) + " MiB", olcum::bicim("≤ %.0f MiB", sinir_mib), buyuk.mib <= sinir_mib);
  return 0;
}
