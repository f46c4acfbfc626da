// The normal update check of a game whose verification cache vouches for
// every file, against a bare loop of stat() over the same paths: with the
// cache, a normal start should cost little more than one metadata query per
// file.
//
//   kontrol_olcumu [file count, default 20000] [repetitions, default 7] [only]
//
// With a third argument only that part runs, over and over, for a profiler:
// "tara" (the scan), "komut" (the whole normal check) or "onarim" (the full
// check).
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "butunluk/kayit.hpp"
#include "butunluk/kontrol.hpp"
#include "butunluk/onbellek.hpp"
#include "butunluk/tarama.hpp"
#include "butunluk/yama_kaynagi.hpp"
#include "destek/benzetici.hpp"
#include "destek/gecici_klasor.hpp"
#include "olcum.hpp"
#include "ortak/json.hpp"

int main(int argc, char** argv) {
  const std::size_t adet = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 20000;
  const int tekrar = argc > 2 ? std::atoi(argv[2]) : 7;

  destek::GeciciKlasor gecici("norel_olcum_kontrol");
  const auto oyun = gecici / "oyun";

  // Small files of varied sizes in 200 folders, named the way a Windows
  // patch server writes them.
  std::string kaynak(16 * 1024, '\0');
  olcum::rastgele_doldur(kaynak, 1);
  std::vector<norel::butunluk::Kayit> liste;
  std::vector<std::string> yollar;
  std::uint64_t toplam = 0;
  for (std::size_t i = 0; i < adet; ++i) {
    const std::size_t boy = 256 + (i * 7919) % 8000;
    const std::string_view icerik(kaynak.data() + (i * 131) % 8000, boy);
    norel::butunluk::Kayit k{0, olcum::bicim("Data\\Bolum%03zu\\Dosya_%06zu.dat", i % 200, i), boy,
                             destek::md5_onaltilik(icerik), olcum::bicim("u%06zu", i)};
    const auto yol = norel::butunluk::hedef_yol(oyun, norel::butunluk::goreli_yol(k.name));
    if (!destek::dosya_yaz(yol, icerik)) olcum::dur("dosya yazılamadı: " + yol.string());
    yollar.push_back(yol.string());
    liste.push_back(std::move(k));
    toplam += boy;
  }

  auto hizmet = destek::Benzetici::baslat();
  if (!hizmet) olcum::dur(hizmet.error());
  if (auto r = hizmet->yama_listesi(norel::ortak::json::yaz(liste)); !r) olcum::dur(r.error());
  ::setenv("VADEZ_IRAZ", hizmet->yama_tabani().c_str(), 1);

  // The first check hashes everything and writes the cache; the second must
  // then accept every file by its record.
  auto ilk = norel::butunluk::guncelleme_kontrol(oyun, false);
  if (!ilk || !ilk->eksik.empty() || ilk->hash_edilen != adet) olcum::dur("ilk kontrol oyunu tam bulmadı");

  if (argc > 3) {
    const std::string_view yalniz = argv[3];
    for (int r = 0; r < tekrar; ++r) {
      if (yalniz == "tara") {
        auto o = norel::butunluk::onbellek_yukle(oyun);
        auto s = norel::butunluk::tara(oyun, o.liste, std::move(o.dosyalar), false);
        if (!s || s->rapor.hash_edilen != 0) olcum::dur("tarama dosya okudu");
      } else {
        auto rapor = norel::butunluk::guncelleme_kontrol(oyun, yalniz == "onarim", [](std::chrono::milliseconds) {});
        if (!rapor || !rapor->eksik.empty()) olcum::dur("kontrol eksik buldu");
      }
    }
    return 0;
  }

  const std::string liste_adresi = norel::butunluk::yama_listesi_adresi(norel::butunluk::yama_tabani());
  const auto bekleme = [](std::chrono::milliseconds) {};
  std::vector<double> t_stat, t_kontrol, t_yukle, t_liste, t_tara, t_kaydet;
  std::uint64_t denetim = 0;
  for (int r = 0; r < tekrar; ++r) {
    t_stat.push_back(olcum::sure([&] {
      struct stat st {};
      for (const auto& y : yollar) {
        if (::stat(y.c_str(), &st) == 0) denetim += static_cast<std::uint64_t>(st.st_size);
      }
    }));
    t_kontrol.push_back(olcum::sure([&] {
      auto rapor = norel::butunluk::guncelleme_kontrol(oyun, false, bekleme);
      if (!rapor || rapor->hash_edilen != 0 || rapor->atlanan_bayt != toplam || !rapor->eksik.empty()) {
        olcum::dur("geçerli önbellekle kontrol dosya okudu ya da eksik buldu");
      }
    }));
    // The same check step by step, with the real functions, to show where
    // the time goes.
    norel::butunluk::Onbellek onbellek;
    t_yukle.push_back(olcum::sure([&] { onbellek = norel::butunluk::onbellek_yukle(oyun); }));
    if (onbellek.dosyalar.size() != adet) olcum::dur("önbellek eksik yüklendi");
    t_liste.push_back(olcum::sure([&] {
      auto l = norel::butunluk::yama_listesini_al(liste_adresi, onbellek.surum, bekleme);
      if (!l || !l->degismedi) olcum::dur("sunucu 304 vermedi");
    }));
    t_tara.push_back(olcum::sure([&] {
      // The command hands its loaded records over to the scan, as here.
      auto s = norel::butunluk::tara(oyun, onbellek.liste, std::move(onbellek.dosyalar), false);
      if (!s) olcum::dur(s.error());
      if (s->rapor.hash_edilen != 0) olcum::dur("tarama dosya okudu");
      onbellek.dosyalar = std::move(s->yeni_kayitlar);
    }));
    t_kaydet.push_back(olcum::sure([&] { norel::butunluk::onbellek_kaydet(oyun, onbellek); }));
  }
  if (denetim == 0) olcum::dur("stat hiçbir dosya bulmadı");

  // A repair of the same many small files, against a bare MD5 loop that
  // reuses one buffer: what a per-file cost of the digest adds up to.
  std::vector<double> t_tam, t_evp;
  std::vector<unsigned char> tampon(1 << 20);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  for (int r = 0; r < std::max(1, tekrar / 2); ++r) {
    t_evp.push_back(olcum::sure([&] {
      for (const auto& y : yollar) {
        const int fd = ::open(y.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) olcum::dur("açılamadı: " + y);
        EVP_DigestInit_ex(md.get(), EVP_md5(), nullptr);
        for (ssize_t n; (n = ::read(fd, tampon.data(), tampon.size())) > 0;) {
          EVP_DigestUpdate(md.get(), tampon.data(), static_cast<std::size_t>(n));
        }
        ::close(fd);
        unsigned char o[EVP_MAX_MD_SIZE];
        unsigned int u = 0;
        EVP_DigestFinal_ex(md.get(), o, &u);
      }
    }));
    t_tam.push_back(olcum::sure([&] {
      auto rapor = norel::butunluk::guncelleme_kontrol(oyun, true, bekleme);
      if (!rapor || rapor->hash_edilen != adet || !rapor->eksik.empty()) olcum::dur("tam kontrol yanlış sonuç verdi");
    }));
  }

  olcum::baslik_yaz(olcum::bicim("Normal kontrol: %zu dosya, geçerli önbellek", adet));
  olcum::bilgi_yaz(
      "önbellek dosyası",
      olcum::bicim("%llu KiB", static_cast<unsigned long long>(
                                   std::filesystem::file_size(oyun / norel::butunluk::kOnbellekDosyaAdi) / 1024)));
  olcum::olcum_yaz("taban: yalın stat() döngüsü", t_stat);
  olcum::olcum_yaz("guncelleme_kontrol (tam komut)", t_kontrol);
  olcum::olcum_yaz("  önbellek yükleme", t_yukle);
  olcum::olcum_yaz("  yama listesi isteği (304)", t_liste);
  olcum::olcum_yaz("  tarama (dosya başına bir stat)", t_tara);
  olcum::olcum_yaz("  önbellek kaydetme (fsync ile)", t_kaydet);
  olcum::olcum_yaz("taban: yalın EVP MD5, tek tampon", t_evp, static_cast<double>(toplam));
  olcum::olcum_yaz("guncelleme_kontrol tam=true (onarım)", t_tam, static_cast<double>(toplam));
  const double taban = olcum::ortanca(t_stat);
  const double oran_tam = olcum::ortanca(t_evp) / olcum::ortanca(t_tam);
  olcum::bilgi_yaz("hız oranı: onarım / yalın EVP", olcum::ondalik(oran_tam) + "x");
  const double oran_tara = olcum::ortanca(t_tara) / taban;
  const double oran_kontrol = olcum::ortanca(t_kontrol) / taban;
  olcum::bilgi_yaz("oran: tarama / stat", olcum::ondalik(oran_tara) + "x");
  olcum::bilgi_yaz("oran: tam komut / stat", olcum::ondalik(oran_kontrol) + "x");
  olcum::sonuc_yaz("kontrol: tarama / stat()", olcum::ondalik(oran_tara) + "x", "<= 1.15x", oran_tara <= 1.15);
  olcum::sonuc_yaz("kontrol: tam komut / stat()", olcum::ondalik(oran_kontrol) + "x", "<= 1.3x", oran_kontrol <= 1.3);
  olcum::sonuc_yaz("onarım, küçük dosyalar: hız / yalın EVP", olcum::ondalik(oran_tam) + "x", ">= 0.95x",
                   oran_tam >= 0.95);
  return 0;
}
