// One large download from the simulator over loopback, proved by its
// digest, against `curl -o FILE` followed by `md5sum FILE`. The download
// runs in a child process of its own so that its peak resident set (VmHWM)
// is the download's alone; a smaller file shows that memory does not grow
// with the file.
//
//   indirme_olcumu [MiB, default 1024] [repetitions, default 3]
#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "butunluk/kayit.hpp"
#include "butunluk/rapor.hpp"
#include "destek/benzetici.hpp"
#include "destek/gecici_klasor.hpp"
#include "indirme/uygula.hpp"
#include "olcum.hpp"
#include "ortak/json.hpp"

namespace {

// Lets unique_ptr release the digest context, also when a function returns early.
struct MdSilici {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

// Writes `mib` MiB of pseudo-random bytes; returns their MD5.
std::string kaynak_yaz(const std::filesystem::path& yol, std::size_t mib, std::uint64_t tohum) {
  std::unique_ptr<std::FILE, decltype(&std::fclose)> f(std::fopen(yol.c_str(), "wb"), &std::fclose);
  if (!f) olcum::dur("yazılamadı: " + yol.string());
  std::unique_ptr<EVP_MD_CTX, MdSilici> c(EVP_MD_CTX_new());
  EVP_DigestInit_ex(c.get(), EVP_md5(), nullptr);
  // One 1 MiB buffer serves the whole file, so making a large source costs no more memory than
  // making a small one.
  std::string parca(1u << 20, '\0');
  for (std::size_t i = 0; i < mib; ++i) {
    // The seed differs per block and per file: with tohum 1, blocks 0 to 1023 use seeds 100000 to
    // 101023, while tohum 2 starts at 200000.
    olcum::rastgele_doldur(parca, tohum * 100000 + i);
    if (std::fwrite(parca.data(), 1, parca.size(), f.get()) != parca.size()) olcum::dur("yazılamadı: " + yol.string());
    // Hashes the very bytes just written, so the source need not be read back.
    EVP_DigestUpdate(c.get(), parca.data(), parca.size());
  }
  unsigned char o[EVP_MAX_MD_SIZE];
  unsigned int u = 0;
  EVP_DigestFinal_ex(c.get(), o, &u);
  std::string metin;
  // MD5 gives u = 16 bytes, hence 32 digits. They must be lower case, because main compares them
  // with the text md5sum prints.
  for (unsigned int i = 0; i < u; ++i) metin += olcum::bicim("%02x", o[i]);
  return metin;
}

// The child: runs the download of the report, as the command does, turning
// every progress event into its JSON text like the shell would.
int cocuk(const std::filesystem::path& oyun, const std::filesystem::path& rapor_dosyasi) {
  auto rapor = norel::ortak::json::oku<norel::butunluk::Rapor>(destek::dosya_oku(rapor_dosyasi));
  if (!rapor) olcum::dur("rapor okunamadı: " + rapor.error());
  std::uint64_t olay = 0, json_bayt = 0;
  // Serialising each event puts the cost of its JSON text inside the measured run. The empty
  // return value reports success to the downloader.
  auto bildir = [&](const norel::indirme::Ilerleme& i) -> norel::ortak::Sonuc<void> {
    ++olay;
    json_bayt += norel::ortak::json::yaz(i).size();
    return {};
  };
  auto sonuc = norel::indirme::guncellemeyi_uygula(oyun, *rapor, bildir);
  // The parent parses these name and number pairs from standard output, so other text there could
  // end its reading early. The peak is read after the download so that it covers it; error text
  // goes to standard error.
  std::printf("olay %llu\njson %llu\nvmhwm %llu\n", static_cast<unsigned long long>(olay),
              static_cast<unsigned long long>(json_bayt), static_cast<unsigned long long>(olcum::vmhwm_kib()));
  if (!sonuc) {
    std::fprintf(stderr, "indirme başarısız: %s\n", sonuc.error().c_str());
    return 1;
  }
  return 0;
}

// What the parent learns from one child run. A count whose name is absent from the child's output
// stays 0.
struct CocukSonucu {
  double sure = 0;
  std::uint64_t olay = 0;
  std::uint64_t vmhwm_kib = 0;
};

// Starts from an empty game folder, so no file of an earlier round is there, then runs this same
// program as the child and waits for it. A child that fails ends the whole benchmark.
CocukSonucu indir(const std::filesystem::path& oyun, const std::filesystem::path& rapor) {
  std::filesystem::remove_all(oyun);
  std::filesystem::create_directories(oyun);
  std::string cikti;
  CocukSonucu s;
  // The time includes process start, reading the report and exit. The curl baseline is started
  // through calistir too, so both sides carry such costs.
  s.sure = olcum::sure([&] {
    auto r = olcum::calistir({olcum::kendi_yolum().string(), "--cocuk", oyun.string(), rapor.string()}, &cikti);
    if (!r || *r != 0) olcum::dur("indirme çocuğu başarısız");
  });
  std::istringstream in(cikti);
  std::string ad;
  std::uint64_t deger = 0;
  // Pairs are matched by name, so their order is free and "json" is simply passed over. The loop
  // ends at the end of the output or at a value that is not a number.
  while (in >> ad >> deger) {
    if (ad == "olay") s.olay = deger;
    if (ad == "vmhwm") s.vmhwm_kib = deger;
  }
  return s;
}

// Builds a report with one missing file. The leading 0 is the entry's sil field, which marks it as
// not for deletion, and the total equals the size of that single entry.
norel::butunluk::Rapor rapor_yap(std::string name, std::uint64_t boy, std::string md5, std::string uid) {
  norel::butunluk::Rapor r;
  r.eksik.push_back({0, std::move(name), boy, std::move(md5), std::move(uid)});
  r.toplam_bayt = boy;
  r.kontrol_edilen = 1;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before the numeric arguments are read: indir starts this program again with
  // "--cocuk" and two paths, which makes argc 4.
  if (argc == 4 && std::string_view(argv[1]) == "--cocuk") return cocuk(argv[2], argv[3]);
  const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1024;
  const int tekrar = argc > 2 ? std::atoi(argv[2]) : 3;
  // Never larger than the main file: 1024 gives 64, while 16 gives 16, and then both memory
  // figures describe equal sizes.
  const std::size_t kucuk_mib = std::min<std::size_t>(64, mib);
  const double bayt = static_cast<double>(mib << 20);

  destek::GeciciKlasor gecici("norel_olcum_indirme");
  const auto buyuk = gecici / "buyuk.bin";
  const auto kucuk = gecici / "kucuk.bin";
  const std::string md5_buyuk = kaynak_yaz(buyuk, mib, 1);
  const std::string md5_kucuk = kaynak_yaz(kucuk, kucuk_mib, 2);

  auto hizmet = destek::Benzetici::baslat();
  if (!hizmet) olcum::dur(hizmet.error());
  // The names "buyuk" and "kucuk" must match the uid values in the reports below, and "buyuk" also
  // ends the address given to curl.
  if (auto r = hizmet->dosya_yolu("buyuk", buyuk); !r) olcum::dur(r.error());
  if (auto r = hizmet->dosya_yolu("kucuk", kucuk); !r) olcum::dur(r.error());
  ::setenv("VADEZ_IRAZ", hizmet->yama_tabani().c_str(), 1);

  const auto rapor_buyuk = gecici / "rapor_buyuk.json";
  const auto rapor_kucuk = gecici / "rapor_kucuk.json";
  // The name carries a Windows separator, yet the size check below looks for the file under
  // Data/buyuk.bin. Size and digest must be those of the source.
  destek::dosya_yaz(rapor_buyuk, norel::ortak::json::yaz(rapor_yap("Data\\buyuk.bin", mib << 20, md5_buyuk, "buyuk")));
  destek::dosya_yaz(rapor_kucuk,
                    norel::ortak::json::yaz(rapor_yap("Data\\kucuk.bin", kucuk_mib << 20, md5_kucuk, "kucuk")));

  const auto oyun = gecici / "oyun";
  const auto curl_hedef = gecici / "curl.bin";
  const std::string adres = hizmet->yama_tabani() + "/client/buyuk";
  std::vector<double> t_biz, t_curl, t_curl_sync;
  CocukSonucu son_buyuk;
  for (int r = 0; r < tekrar; ++r) {
    // Overwritten in every round: the times of all rounds are kept, but the memory and event
    // figures printed later are those of the last one.
    son_buyuk = indir(oyun, rapor_buyuk);
    t_biz.push_back(son_buyuk.sure);
    if (std::filesystem::file_size(oyun / "Data" / "buyuk.bin") != (mib << 20)) olcum::dur("indirilen boyut yanlış");
    // Makes room before curl writes its own copy, so only one download at a time lies beside the
    // sources.
    std::filesystem::remove_all(oyun);

    std::filesystem::remove(curl_hedef);
    // Declared inside the loop because calistir appends. A string kept across rounds would still
    // begin with the first round's digest, and the check below would test that one again.
    std::string md5_cikti;
    const double t = olcum::sure([&] {
      // The child inherits the environment, so --noproxy "*" keeps proxy variables from diverting
      // the loopback request. -S still shows errors that -s would hide.
      auto c = olcum::calistir({"curl", "-s", "-S", "--noproxy", "*", "-o", curl_hedef.string(), adres});
      if (!c || *c != 0) olcum::dur("curl başarısız");
      auto m = olcum::calistir({"md5sum", curl_hedef.string()}, &md5_cikti);
      if (!m || *m != 0) olcum::dur("md5sum başarısız");
    });
    // md5sum prints the file name after the digest, so only the start of the text is compared.
    if (!md5_cikti.starts_with(md5_buyuk)) olcum::dur("curl'ün indirdiği dosyanın özeti tutmuyor");
    t_curl.push_back(t);
    // The launcher makes every file durable before it takes its name; the
    // same guarantee for curl's file costs a sync of it.
    const double t_sync = olcum::sure([&] {
      auto s = olcum::calistir({"sync", "--data", curl_hedef.string()});
      if (!s || *s != 0) olcum::dur("sync başarısız");
    });
    // Adds the sync to the same round's time, so the two baselines differ by the sync alone.
    t_curl_sync.push_back(t + t_sync);
    std::filesystem::remove(curl_hedef);
  }
  // One run is enough, since only its memory and event count are used, not its time.
  const CocukSonucu son_kucuk = indir(oyun, rapor_kucuk);
  std::filesystem::remove_all(oyun);

  olcum::baslik_yaz(olcum::bicim("İndirme: %zu MiB tek dosya, benzeticiden loopback üzerinden", mib));
  olcum::olcum_yaz("guncellemeyi_uygula (ayrı süreçte)", t_biz, bayt);
  olcum::olcum_yaz("taban: curl -o + md5sum", t_curl, bayt);
  olcum::olcum_yaz("başvuru: curl -o + md5sum + sync --data", t_curl_sync, bayt);
  // Baseline time over our time, so above 1 means we are faster: 2.0 s against 1.6 s gives 1.25x.
  const double oran = olcum::ortanca(t_curl) / olcum::ortanca(t_biz);
  const double oran_sync = olcum::ortanca(t_curl_sync) / olcum::ortanca(t_biz);
  olcum::bilgi_yaz("hız oranı: biz / curl+md5sum", olcum::ondalik(oran) + "x");
  olcum::bilgi_yaz("hız oranı: biz / curl+md5sum+sync", olcum::ondalik(oran_sync) + "x");
  olcum::bilgi_yaz(olcum::bicim("VmHWM, %zu MiB", mib), olcum::bicim("%.1f MiB", son_buyuk.vmhwm_kib / 1024.0));
  olcum::bilgi_yaz(olcum::bicim("VmHWM, %zu MiB", kucuk_mib), olcum::bicim("%.1f MiB", son_kucuk.vmhwm_kib / 1024.0));
  // One event is taken off before averaging: 1024 MiB with 4097 events gives 256 KiB. The guard
  // avoids dividing by zero when there is only one.
  olcum::bilgi_yaz(olcum::bicim("ilerleme olayı, %zu MiB", mib),
                   olcum::bicim("%llu (ortalama parça %.1f KiB)", static_cast<unsigned long long>(son_buyuk.olay),
                                son_buyuk.olay > 1 ? bayt / static_cast<double>(son_buyuk.olay - 1) / 1024.0 : 0.0));
  olcum::bilgi_yaz(olcum::bicim("ilerleme olayı, %zu MiB", kucuk_mib), std::to_string(son_kucuk.olay));
  const double hwm_mib = son_buyuk.vmhwm_kib / 1024.0;
  // Converted before subtracting, since the unsigned values would wrap if the small file had the
  // higher peak. A negative difference meets the target.
  const double fark_mib =
      (static_cast<double>(son_buyuk.vmhwm_kib) - static_cast<double>(son_kucuk.vmhwm_kib)) / 1024.0;
  // The launcher makes every file durable before its rename: the baseline
  // that does the same carries the goal, the one without it is a reference.
  olcum::sonuc_yaz("indirme: hız / curl+md5sum+sync", olcum::ondalik(oran_sync) + "x", ">= 1.0x", oran_sync >= 1.0);
  // A reference without a goal, so it is marked as held whatever the ratio is.
  olcum::sonuc_yaz("indirme: hız / curl+md5sum", olcum::ondalik(oran) + "x", "başvuru", true);
  olcum::sonuc_yaz(olcum::bicim("indirme: VmHWM %zu MiB", mib), olcum::ondalik(hwm_mib, 1) + " MiB", "< 64 MiB",
                   hwm_mib < 64);
  olcum::sonuc_yaz(olcum::bicim("indirme: VmHWM farkı %zu - %zu MiB", mib, kucuk_mib),
                   olcum::ondalik(fark_mib, 1) + " MiB", "~0 (< 4 MiB)", fark_mib < 4);
  olcum::sonuc_yaz(olcum::bicim("indirme: ilerleme olayı (%zu MiB)", mib), std::to_string(son_buyuk.olay), "sayılır",
                   true);
  // A missed target appears only in its result line and leaves the exit code at 0; dur is what
  // ends with 2.
  return 0;
}
