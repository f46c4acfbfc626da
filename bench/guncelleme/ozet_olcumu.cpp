// The full check (repair) of a game whose bytes are in the page cache:
// its digest throughput against a bare OpenSSL EVP MD5 loop reading the same
// files, with md5sum over the same files and a pure in-memory MD5 for
// reference.
//
//   ozet_olcumu [total MiB, default 1024] [repetitions, default 3]
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "butunluk/kayit.hpp"
#include "butunluk/kontrol.hpp"
#include "butunluk/ozet.hpp"
#include "destek/benzetici.hpp"
#include "destek/gecici_klasor.hpp"
#include "olcum.hpp"
#include "ortak/json.hpp"

namespace {

// Builds a set of equal files with known MD5 values, hands their list to the simulator and then
// times five ways of hashing the same number of bytes. An untimed check runs first and must find
// every file whole, so the timed rounds start from a verified state. Each round runs all five in
// turn and adds one time to each series; a wrong digest or count ends the run instead of yielding
// a figure. The medians of the series become the speed ratios and the two goal lines.
constexpr std::size_t dosya_boyu = 16u << 20;

struct MdSilici {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

// The baseline: open, read 1 MiB at a time, EVP_DigestUpdate, final.
void yalin_md5(const std::string& yol, std::vector<unsigned char>& tampon, unsigned char* ozet) {
  const int fd = ::open(yol.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) olcum::dur("açılamadı: " + yol);
  std::unique_ptr<EVP_MD_CTX, MdSilici> c(EVP_MD_CTX_new());
  EVP_DigestInit_ex(c.get(), EVP_md5(), nullptr);
  for (;;) {
    const ssize_t n = ::read(fd, tampon.data(), tampon.size());
    if (n <= 0) break;
    EVP_DigestUpdate(c.get(), tampon.data(), static_cast<std::size_t>(n));
  }
  ::close(fd);
  // Receives the digest length, 16 for MD5, which nobody needs here; `ozet` must have room for
  // that many bytes.
  unsigned int u = 0;
  EVP_DigestFinal_ex(c.get(), ozet, &u);
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1024;
  const int tekrar = argc > 2 ? std::atoi(argv[2]) : 3;
  // Whole files only, and at least one: 1024 MiB gives 64 files, 100 MiB gives 6 (96 MiB), and 0
  // still gives 1.
  const std::size_t adet = std::max<std::size_t>(1, (mib << 20) / dosya_boyu);
  const double bayt = static_cast<double>(adet * dosya_boyu);

  destek::GeciciKlasor gecici("norel_olcum_ozet");
  const auto oyun = gecici / "oyun";
  std::string icerik(dosya_boyu, '\0');
  std::vector<norel::butunluk::Kayit> liste;
  std::vector<std::string> yollar;
  for (std::size_t i = 0; i < adet; ++i) {
    // Seeds start at 1, so files differ from one another and zero, a state xorshift cannot leave,
    // is never passed.
    olcum::rastgele_doldur(icerik, i + 1);
    // The digest comes from the buffer in memory, not from the file, so later checks compare the
    // disk against an independent value.
    norel::butunluk::Kayit k{0, olcum::bicim("Data/Paket%03zu.pak", i), dosya_boyu, destek::md5_onaltilik(icerik),
                             olcum::bicim("p%03zu", i)};
    const auto yol = oyun / k.name.gorunum();
    if (!destek::dosya_yaz(yol, icerik)) olcum::dur("dosya yazılamadı: " + yol.string());
    yollar.push_back(yol.string());
    liste.push_back(std::move(k));
  }

  auto hizmet = destek::Benzetici::baslat();
  if (!hizmet) olcum::dur(hizmet.error());
  if (auto r = hizmet->yama_listesi(norel::ortak::json::yaz(liste)); !r) olcum::dur(r.error());
  ::setenv("VADEZ_IRAZ", hizmet->yama_tabani().c_str(), 1);

  // Also warms the page cache: every byte has just been read once.
  auto ilk = norel::butunluk::guncelleme_kontrol(oyun, false);
  if (!ilk || !ilk->eksik.empty() || ilk->hash_edilen != adet) olcum::dur("ilk kontrol oyunu tam bulmadı");

  // Returns at once, so a wait requested through this callback adds nothing to the full check's
  // time.
  const auto bekleme = [](std::chrono::milliseconds) {};
  std::vector<unsigned char> tampon(1 << 20);
  unsigned char ozet[EVP_MAX_MD_SIZE];
  // One md5sum process takes all the paths; its start-up falls inside the timing, building this
  // list does not.
  std::vector<std::string> md5sum_arg{"md5sum"};
  md5sum_arg.insert(md5sum_arg.end(), yollar.begin(), yollar.end());

  std::vector<double> t_taban, t_ozet, t_tam, t_md5sum, t_bellek;
  for (int r = 0; r < tekrar; ++r) {
    t_taban.push_back(olcum::sure([&] {
      for (const auto& y : yollar) yalin_md5(y, tampon, ozet);
    }));
    t_ozet.push_back(olcum::sure([&] {
      for (std::size_t i = 0; i < adet; ++i) {
        auto o = norel::butunluk::dosya_ozeti(yollar[i]);
        if (!o || *o != liste[i].md5) olcum::dur("dosya özeti yanlış");
      }
    }));
    t_tam.push_back(olcum::sure([&] {
      auto rapor = norel::butunluk::guncelleme_kontrol(oyun, true, bekleme);
      // The count proves that the full check hashed all the files again in this round rather than
      // skipping some.
      if (!rapor || rapor->hash_edilen != adet || !rapor->eksik.empty()) olcum::dur("tam kontrol yanlış sonuç verdi");
    }));
    t_md5sum.push_back(olcum::sure([&] {
      auto s = olcum::calistir(md5sum_arg);
      if (!s || *s != 0) olcum::dur("md5sum çalışmadı");
    }));
    // Pure computation, no reading: the ceiling of any of the above.
    t_bellek.push_back(olcum::sure([&] {
      std::unique_ptr<EVP_MD_CTX, MdSilici> c(EVP_MD_CTX_new());
      for (std::size_t i = 0; i < adet; ++i) {
        EVP_DigestInit_ex(c.get(), EVP_md5(), nullptr);
        // The buffer still holds the last file's content; hashing it once per file makes the byte
        // count equal to the other series.
        EVP_DigestUpdate(c.get(), icerik.data(), icerik.size());
        unsigned int u = 0;
        EVP_DigestFinal_ex(c.get(), ozet, &u);
      }
    }));
  }

  olcum::baslik_yaz(olcum::bicim("Tam kontrol: %zu dosya x 16 MiB = %zu MiB, sayfa önbelleği sıcak", adet, adet * 16));
  olcum::olcum_yaz("taban: yalın EVP MD5 döngüsü (read 1 MiB)", t_taban, bayt);
  olcum::olcum_yaz("dosya_ozeti her dosyaya", t_ozet, bayt);
  olcum::olcum_yaz("guncelleme_kontrol tam=true", t_tam, bayt);
  olcum::olcum_yaz("md5sum aynı dosyalar", t_md5sum, bayt);
  olcum::olcum_yaz("başvuru: bellekte EVP MD5 (okumasız)", t_bellek, bayt);
  // Throughput ratios: the baseline's time over the subject's.
  const double oran_tam = olcum::ortanca(t_taban) / olcum::ortanca(t_tam);
  // Byte counts are equal and cancel out: a baseline of 2.0 s against 2.5 s gives 0.80x, slower
  // than the baseline.
  const double oran_ozet = olcum::ortanca(t_taban) / olcum::ortanca(t_ozet);
  const double oran_md5sum = olcum::ortanca(t_md5sum) / olcum::ortanca(t_tam);
  olcum::bilgi_yaz("hız oranı: tam kontrol / yalın EVP", olcum::ondalik(oran_tam) + "x");
  olcum::bilgi_yaz("hız oranı: dosya_ozeti / yalın EVP", olcum::ondalik(oran_ozet) + "x");
  olcum::bilgi_yaz("hız oranı: tam kontrol / md5sum", olcum::ondalik(oran_md5sum) + "x");
  // The verdict uses the unrounded ratio, so 0.949 misses the goal even if its two-decimal text
  // reads 0.95x.
  olcum::sonuc_yaz("tam kontrol: hız / yalın EVP MD5", olcum::ondalik(oran_tam) + "x", ">= 0.95x", oran_tam >= 0.95);
  olcum::sonuc_yaz("tam kontrol: hız / md5sum", olcum::ondalik(oran_md5sum) + "x", ">= 1.0x", oran_md5sum >= 1.0);
  // A missed goal shows only in its result line; the exit status stays 0.
  return 0;
}
