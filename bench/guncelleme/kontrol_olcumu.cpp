// The normal update check of a game whose verification cache vouches for
// every file, against a bare loop of stat() over the same paths: with the
// cache, a normal start should cost little more than one metadata query per
// file. Then the full check (repair) of the same small files and of a few
// large ones, on one processor and on two, against a bare single-threaded
// MD5 loop over the same files; and the same for the first normal check
// without a cache (after an install, or with the cache lost) of a game of
// both, which reads every file as a repair does.
//
//   kontrol_olcumu [file count, default 20000] [repetitions, default 7] [only]
//
// With a third argument only that part runs, over and over, for a profiler:
// "tara" (the scan), "tara-tam" (the scan of a full check), "komut" (the
// whole normal check), "onarim" (the full check) or "ilk" (the whole normal
// check without a cache); "olcek" runs the benchmark without the large
// files, for a run of many more small files.
//
// The program places itself: every baseline runs on the first processor it
// may use, the normal and the full check once there and once on the first
// two (the figure for a two-core player's machine; the normal check looks
// at the folder on one thread while another reads the cache's records and
// decides). Started on one processor only, it has no two-processor figures.
#include <fcntl.h>
#include <openssl/evp.h>
#include <sched.h>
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

namespace {

// The processors this program was allowed at its start, in order.
std::vector<int> izinli_islemciler() {
  cpu_set_t k;
  CPU_ZERO(&k);
  std::vector<int> v;
  if (sched_getaffinity(0, sizeof k, &k) != 0) return v;
  for (int i = 0; i < CPU_SETSIZE; ++i) {
    if (CPU_ISSET(i, &k)) v.push_back(i);
  }
  return v;
}

// Runs the calling thread, and every thread it starts from now on, on the
// first `adet` of `islemciler`.
void yerles(const std::vector<int>& islemciler, std::size_t adet) {
  cpu_set_t k;
  CPU_ZERO(&k);
  for (std::size_t i = 0; i < adet && i < islemciler.size(); ++i) CPU_SET(islemciler[i], &k);
  if (sched_setaffinity(0, sizeof k, &k) != 0) olcum::dur("işlemci seçilemedi");
}

// A bare loop of MD5 over whole files with one 1 MiB buffer, on this thread.
void yalin_md5(const std::vector<std::string>& yollar) {
  static std::vector<unsigned char> tampon(1 << 20);
  static std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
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
}

// The check that reads every file, a full check or the first normal check
// without a cache, whose cache file is then removed before every run.
enum class Okuyan { onarim, ilk };

// Removes the game's cache file, as a player's first check meets the game.
void onbellegi_sil(const std::filesystem::path& oyun) {
  std::error_code h;
  std::filesystem::remove(oyun / norel::butunluk::kOnbellekDosyaAdi, h);
  if (h) olcum::dur("önbellek silinemedi: " + h.message());
}

// Such a check's figures over one game: the bare loop and the command on
// one processor, the command on two, alternated; ratios of the medians.
struct OnarimOrani {
  double tek = 0;
  double cift = 0;  // 0 without a second processor
  double tarama_cift = 0;
};

OnarimOrani onarim_olc(std::string_view ad, const std::filesystem::path& oyun, const std::vector<std::string>& yollar,
                       std::uint64_t toplam, std::size_t adet, int tekrar, const std::vector<int>& islemciler,
                       Okuyan okuyan = Okuyan::onarim) {
  const auto bekleme = [](std::chrono::milliseconds) {};
  const bool tam = okuyan == Okuyan::onarim;
  const auto kontrol = [&] {
    auto rapor = norel::butunluk::guncelleme_kontrol(oyun, tam, bekleme);
    if (!rapor || rapor->hash_edilen != adet || !rapor->eksik.empty() || rapor->atlanan_bayt != 0) {
      olcum::dur(tam ? "tam kontrol yanlış sonuç verdi" : "önbelleksiz kontrol yanlış sonuç verdi");
    }
  };
  const auto olc = [&](std::vector<double>& t) {
    if (!tam) onbellegi_sil(oyun);
    t.push_back(olcum::sure(kontrol));
  };
  // The scan alone, its list loaded beforehand (with its records for a full
  // check, none for the first check): what the command adds around it runs
  // on one thread.
  const auto yalniz_tarama = [&](std::vector<double>& t) {
    auto o = norel::butunluk::onbellek_yukle(oyun);
    if (!tam) o.dosyalar.clear();
    t.push_back(olcum::sure([&] {
      auto s = norel::butunluk::tara(oyun, o.liste, std::move(o.dosyalar), tam);
      if (!s || s->rapor.hash_edilen != adet) olcum::dur("tarama her dosyayı okumadı");
    }));
  };
  const bool iki = islemciler.size() >= 2;
  std::vector<double> t_evp, t_tek, t_cift, t_tara_cift;
  for (int r = 0; r < tekrar; ++r) {
    yerles(islemciler, 1);
    t_evp.push_back(olcum::sure([&] { yalin_md5(yollar); }));
    olc(t_tek);
    if (iki) {
      yerles(islemciler, 2);
      olc(t_cift);
      yalniz_tarama(t_tara_cift);
    }
  }
  yerles(islemciler, 1);
  const double b = static_cast<double>(toplam);
  const char* kip = tam ? "tam=true" : "tam=false, önbellek yok";
  olcum::olcum_yaz(olcum::bicim("taban: yalın EVP MD5, %s, 1 işlemci", std::string(ad).c_str()), t_evp, b);
  olcum::olcum_yaz(olcum::bicim("guncelleme_kontrol %s, 1 işlemci", kip), t_tek, b);
  OnarimOrani o{olcum::ortanca(t_evp) / olcum::ortanca(t_tek), 0};
  if (iki) {
    olcum::olcum_yaz(olcum::bicim("guncelleme_kontrol %s, 2 işlemci", kip), t_cift, b);
    olcum::olcum_yaz(olcum::bicim("  yalnız tarama %s, 2 işlemci", kip), t_tara_cift, b);
    o.cift = olcum::ortanca(t_evp) / olcum::ortanca(t_cift);
    o.tarama_cift = olcum::ortanca(t_evp) / olcum::ortanca(t_tara_cift);
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t adet = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 20000;
  const int tekrar = argc > 2 ? std::atoi(argv[2]) : 7;
  const std::string_view kip = argc > 3 ? argv[3] : "";
  const bool profil = !kip.empty() && kip != "olcek";
  const std::vector<int> islemciler = izinli_islemciler();
  if (islemciler.empty()) olcum::dur("işlemciler okunamadı");
  // Everything from here, the simulator and the command's workers included,
  // on one processor unless a figure says otherwise; a profile keeps what
  // it was given.
  if (!profil) yerles(islemciler, 1);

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

  if (profil) {
    const std::string_view yalniz = kip;
    for (int r = 0; r < tekrar; ++r) {
      if (yalniz == "tara") {
        auto o = norel::butunluk::onbellek_yukle(oyun);
        auto s = norel::butunluk::tara(oyun, o.liste, std::move(o.dosyalar), false);
        if (!s || s->rapor.hash_edilen != 0) olcum::dur("tarama dosya okudu");
      } else if (yalniz == "tara-tam") {
        auto o = norel::butunluk::onbellek_yukle(oyun);
        auto s = norel::butunluk::tara(oyun, o.liste, std::move(o.dosyalar), true);
        if (!s || s->rapor.hash_edilen != adet) olcum::dur("tam tarama her dosyayı okumadı");
      } else {
        if (yalniz == "ilk") onbellegi_sil(oyun);
        auto rapor = norel::butunluk::guncelleme_kontrol(oyun, yalniz == "onarim", [](std::chrono::milliseconds) {});
        if (!rapor || !rapor->eksik.empty()) olcum::dur("kontrol eksik buldu");
      }
    }
    return 0;
  }

  const std::string liste_adresi = norel::butunluk::yama_listesi_adresi(norel::butunluk::yama_tabani());
  const auto bekleme = [](std::chrono::milliseconds) {};
  std::vector<double> t_stat, t_kontrol, t_kontrol_cift, t_yukle, t_liste, t_tara, t_kaydet;
  std::uint64_t denetim = 0;
  const bool iki = islemciler.size() >= 2;
  const auto normal_kontrol = [&] {
    auto rapor = norel::butunluk::guncelleme_kontrol(oyun, false, bekleme);
    if (!rapor || rapor->hash_edilen != 0 || rapor->atlanan_bayt != toplam || !rapor->eksik.empty()) {
      olcum::dur("geçerli önbellekle kontrol dosya okudu ya da eksik buldu");
    }
  };
  // A player's checks are seconds apart: each one here starts once the
  // last one's objects, freed on a thread of their own, are gone (at
  // 200,000 files that takes some 30 ms, and a check started in the middle
  // of it runs beside it, its page faults waiting on the other's unmapping).
  // No pause: a processor left idle wakes slowly on a virtual machine.
  const auto dinlen = [] { norel::butunluk::birakilanlari_bekle(); };
  for (int r = 0; r < tekrar; ++r) {
    dinlen();
    t_stat.push_back(olcum::sure([&] {
      struct stat st {};
      for (const auto& y : yollar) {
        if (::stat(y.c_str(), &st) == 0) denetim += static_cast<std::uint64_t>(st.st_size);
      }
    }));
    dinlen();
    t_kontrol.push_back(olcum::sure(normal_kontrol));
    // The command looks at the folder on one thread while another reads
    // the cache's records and decides: on a second processor they overlap.
    if (iki) {
      yerles(islemciler, 2);
      dinlen();
      t_kontrol_cift.push_back(olcum::sure(normal_kontrol));
      yerles(islemciler, 1);
    }
    dinlen();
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

  olcum::baslik_yaz(olcum::bicim("Normal kontrol: %zu dosya, geçerli önbellek", adet));
  olcum::bilgi_yaz(
      "önbellek dosyası",
      olcum::bicim("%llu KiB", static_cast<unsigned long long>(
                                   std::filesystem::file_size(oyun / norel::butunluk::kOnbellekDosyaAdi) / 1024)));
  olcum::olcum_yaz("taban: yalın stat() döngüsü", t_stat);
  olcum::olcum_yaz("guncelleme_kontrol (tam komut), 1 işlemci", t_kontrol);
  if (iki) olcum::olcum_yaz("guncelleme_kontrol (tam komut), 2 işlemci", t_kontrol_cift);
  olcum::olcum_yaz("  önbellek yükleme", t_yukle);
  olcum::olcum_yaz("  yama listesi isteği (304)", t_liste);
  olcum::olcum_yaz("  tarama (dosya başına bir stat)", t_tara);
  olcum::olcum_yaz("  önbellek kaydetme (fsync ile)", t_kaydet);
  const double taban = olcum::ortanca(t_stat);
  const double oran_tara = olcum::ortanca(t_tara) / taban;
  const double oran_kontrol = olcum::ortanca(t_kontrol) / taban;
  const double oran_kontrol_cift = iki ? olcum::ortanca(t_kontrol_cift) / taban : 0;
  olcum::bilgi_yaz("oran: tarama / stat", olcum::ondalik(oran_tara) + "x");
  olcum::bilgi_yaz("oran: tam komut / stat, 1 işlemci", olcum::ondalik(oran_kontrol) + "x");
  if (iki) olcum::bilgi_yaz("oran: tam komut / stat, 2 işlemci", olcum::ondalik(oran_kontrol_cift) + "x");

  // A repair of the same many small files: what a per-file cost of the
  // digest adds up to, and how far the workers share it.
  olcum::baslik_yaz(olcum::bicim("Tam kontrol (onarım): %zu küçük dosya", adet));
  const OnarimOrani kucuk =
      onarim_olc("küçük dosyalar", oyun, yollar, toplam, adet, std::max(2, tekrar / 2), islemciler);
  olcum::bilgi_yaz("hız oranı: onarım / yalın EVP, 1 işlemci", olcum::ondalik(kucuk.tek) + "x");
  if (kucuk.cift > 0) {
    olcum::bilgi_yaz("hız oranı: onarım / yalın EVP, 2 işlemci", olcum::ondalik(kucuk.cift) + "x");
    olcum::bilgi_yaz("hız oranı: yalnız tarama / yalın EVP, 2 işlemci", olcum::ondalik(kucuk.tarama_cift) + "x");
  }

  // A few large files: each is one worker's from start to end, so they are
  // as many as a player's machine has processors and more.
  OnarimOrani buyuk, onbelleksiz;
  constexpr std::size_t buyuk_adet = 4;
  const std::size_t buyuk_boy = (adet >= 20000 ? 128u : 8u) << 20;
  if (kip != "olcek") {
    const auto oyun_buyuk = gecici / "oyun_buyuk";
    std::vector<norel::butunluk::Kayit> buyuk_liste;
    std::vector<std::string> buyuk_yollar;
    std::string icerik(buyuk_boy, '\0');
    for (std::size_t i = 0; i < buyuk_adet; ++i) {
      olcum::rastgele_doldur(icerik, 100 + i);
      norel::butunluk::Kayit k{0, olcum::bicim("Data\\Buyuk_%zu.pak", i), buyuk_boy, destek::md5_onaltilik(icerik), ""};
      const auto yol = norel::butunluk::hedef_yol(oyun_buyuk, norel::butunluk::goreli_yol(k.name));
      if (!destek::dosya_yaz(yol, icerik)) olcum::dur("dosya yazılamadı: " + yol.string());
      buyuk_yollar.push_back(yol.string());
      buyuk_liste.push_back(std::move(k));
    }
    if (auto r = hizmet->yama_listesi(norel::ortak::json::yaz(buyuk_liste)); !r) olcum::dur(r.error());
    if (!norel::butunluk::guncelleme_kontrol(oyun_buyuk, true)) olcum::dur("büyük dosyaların ilk kontrolü başarısız");
    olcum::baslik_yaz(olcum::bicim("Tam kontrol (onarım): %zu dosya × %zu MiB", buyuk_adet, buyuk_boy >> 20));
    buyuk = onarim_olc("büyük dosyalar", oyun_buyuk, buyuk_yollar, buyuk_adet * buyuk_boy, buyuk_adet,
                       std::max(2, tekrar / 2), islemciler);
    olcum::bilgi_yaz("hız oranı: onarım / yalın EVP, 1 işlemci", olcum::ondalik(buyuk.tek) + "x");
    if (buyuk.cift > 0) olcum::bilgi_yaz("hız oranı: onarım / yalın EVP, 2 işlemci", olcum::ondalik(buyuk.cift) + "x");

    // The first check of a game of both, small and large files, with no
    // cache: every present file of the right size is read. Its files are
    // links to the ones above, so the data is on the disk once.
    const auto oyun_ilk = gecici / "oyun_ilk";
    std::vector<norel::butunluk::Kayit> ilk_liste = liste;
    ilk_liste.insert(ilk_liste.end(), buyuk_liste.begin(), buyuk_liste.end());
    std::vector<std::string> ilk_yollar = yollar;
    ilk_yollar.insert(ilk_yollar.end(), buyuk_yollar.begin(), buyuk_yollar.end());
    for (std::size_t i = 0; i < ilk_liste.size(); ++i) {
      const auto yol = norel::butunluk::hedef_yol(oyun_ilk, norel::butunluk::goreli_yol(ilk_liste[i].name));
      std::error_code h;
      std::filesystem::create_directories(yol.parent_path(), h);
      if (!h) std::filesystem::create_hard_link(ilk_yollar[i], yol, h);
      if (h) olcum::dur("bağlantı kurulamadı: " + yol.string() + ": " + h.message());
    }
    if (auto r = hizmet->yama_listesi(norel::ortak::json::yaz(ilk_liste)); !r) olcum::dur(r.error());
    olcum::baslik_yaz(olcum::bicim("İlk kontrol (önbellek yok): %zu küçük dosya ve %zu × %zu MiB", adet, buyuk_adet,
                                   buyuk_boy >> 20));
    onbelleksiz = onarim_olc("küçük ve büyük dosyalar", oyun_ilk, ilk_yollar, toplam + buyuk_adet * buyuk_boy,
                             ilk_liste.size(), std::max(2, tekrar / 2), islemciler, Okuyan::ilk);
    olcum::bilgi_yaz("hız oranı: ilk kontrol / yalın EVP, 1 işlemci", olcum::ondalik(onbelleksiz.tek) + "x");
    if (onbelleksiz.cift > 0) {
      olcum::bilgi_yaz("hız oranı: ilk kontrol / yalın EVP, 2 işlemci", olcum::ondalik(onbelleksiz.cift) + "x");
      olcum::bilgi_yaz("hız oranı: yalnız tarama / yalın EVP, 2 işlemci",
                       olcum::ondalik(onbelleksiz.tarama_cift) + "x");
    }
  }

  const std::string n = olcum::bicim("%zu dosya", adet);
  olcum::sonuc_yaz("kontrol: tarama / stat(), " + n, olcum::ondalik(oran_tara) + "x", "<= 1.15x", oran_tara <= 1.15);
  // The goal is a two-processor machine's; the figure on one is above.
  if (iki) {
    olcum::sonuc_yaz("kontrol: tam komut / stat(), 2 işlemci, " + n, olcum::ondalik(oran_kontrol_cift) + "x", "<= 1.1x",
                     oran_kontrol_cift <= 1.1);
  }
  olcum::sonuc_yaz("onarım, küçük dosyalar, 1 işlemci: hız / yalın EVP, " + n, olcum::ondalik(kucuk.tek) + "x",
                   ">= 0.95x", kucuk.tek >= 0.95);
  if (kucuk.cift > 0) {
    olcum::sonuc_yaz("onarım, küçük dosyalar, 2 işlemci: hız / yalın EVP, " + n, olcum::ondalik(kucuk.cift) + "x",
                     ">= 1.7x", kucuk.cift >= 1.7);
  }
  if (buyuk.tek > 0) {
    const std::string b = olcum::bicim("%zu × %zu MiB", buyuk_adet, buyuk_boy >> 20);
    olcum::sonuc_yaz("onarım, büyük dosyalar, 1 işlemci: hız / yalın EVP, " + b, olcum::ondalik(buyuk.tek) + "x",
                     ">= 0.95x", buyuk.tek >= 0.95);
    if (buyuk.cift > 0) {
      olcum::sonuc_yaz("onarım, büyük dosyalar, 2 işlemci: hız / yalın EVP, " + b, olcum::ondalik(buyuk.cift) + "x",
                       ">= 1.7x", buyuk.cift >= 1.7);
    }
  }
  if (onbelleksiz.tek > 0) {
    const std::string b = olcum::bicim("%zu dosya ve %zu × %zu MiB", adet, buyuk_adet, buyuk_boy >> 20);
    olcum::sonuc_yaz("ilk kontrol (önbellek yok), 1 işlemci: hız / yalın EVP, " + b,
                     olcum::ondalik(onbelleksiz.tek) + "x", ">= 0.95x", onbelleksiz.tek >= 0.95);
    if (onbelleksiz.cift > 0) {
      olcum::sonuc_yaz("ilk kontrol (önbellek yok), 2 işlemci: hız / yalın EVP, " + b,
                       olcum::ondalik(onbelleksiz.cift) + "x", ">= 1.7x", onbelleksiz.cift >= 1.7);
    }
  }
  return 0;
}
