// Reading a patch list of 100,000 entries by the launcher's strict rules into
// `Kayit` records, against simdjson's bare DOM parse of the same text (and,
// for reference, simdjson's parse followed by filling the same records
// without the strict checks, and the bare making of the records from texts
// already decoded with a block of its own for every text, which is what
// records that own their texts would cost at the least).
//
//   liste_olcumu [entries, default 100000] [repetitions, default 15] [oku]
//
// With a third argument "oku" only the launcher's reader runs, over and
// over, for a profiler.
//
// Last, the peak memory of one read: a child process of its own reads the
// list's text from a file and then the list; the figure is the growth of its
// peak resident set (VmHWM) over what it held with the text loaded, so the
// program, its libraries and the text itself are the baseline of the run.
#include <simdjson.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "butunluk/kayit.hpp"
#include "destek/gecici_klasor.hpp"
#include "olcum.hpp"
#include "ortak/json.hpp"

namespace {

std::string ornek_md5(std::size_t i) {
  std::string s;
  std::uint64_t x = i * 0x9E3779B97F4A7C15ull + 1;
  for (int k = 0; k < 32; ++k) {
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    s.push_back("0123456789abcdef"[(x * 0x2545F4914F6CDD1Dull) >> 60]);
  }
  return s;
}

// What a list as the server writes it looks like: Windows separators
// (escaped in JSON), a few entries marked for deletion, some names with
// letters outside ASCII.
std::vector<norel::butunluk::Kayit> ornek_liste(std::size_t adet) {
  static const char* const klasorler[] = {"Data\\Maps", "Data\\Textures\\Karakter", "Data\\Ses", "Bin", "Data\\Arayüz"};
  std::vector<norel::butunluk::Kayit> liste;
  liste.reserve(adet);
  for (std::size_t i = 0; i < adet; ++i) {
    norel::butunluk::Kayit k;
    k.sil = i % 97 == 0 ? 1 : 0;
    k.name = olcum::bicim("%s\\Bolum_%03zu\\dosya_%06zu.%s", klasorler[i % 5], i % 300, i, i % 3 ? "dds" : "pak");
    k.size = (i * 2654435761u) % 50'000'000u;
    k.md5 = ornek_md5(i);
    k.uid = olcum::bicim("%s_%zu", k.md5.substr(0, 12).c_str(), i);
    liste.push_back(std::move(k));
  }
  return liste;
}

// simdjson's DOM turned into records, with only the type checks the DOM
// needs: what a reader without the strict rules would cost.
bool simdjson_kayitlar(simdjson::dom::element kok, std::vector<norel::butunluk::Kayit>& cikti) {
  simdjson::dom::array dizi;
  if (kok.get_array().get(dizi)) return false;
  cikti.clear();
  cikti.reserve(dizi.size());
  for (simdjson::dom::element e : dizi) {
    simdjson::dom::object n;
    if (e.get_object().get(n)) return false;
    norel::butunluk::Kayit k;
    for (auto [anahtar, deger] : n) {
      if (anahtar == "delete") {
        int64_t d;
        if (deger.get_int64().get(d)) return false;
        k.sil = static_cast<std::int32_t>(d);
      } else if (anahtar == "name" || anahtar == "md5" || anahtar == "uid") {
        std::string_view s;
        if (deger.get_string().get(s)) return false;
        (anahtar == "name" ? k.name : anahtar == "md5" ? k.md5 : k.uid) = s;
      } else if (anahtar == "size") {
        uint64_t b;
        if (deger.get_uint64().get(b)) return false;
        k.size = b;
      }
    }
    cikti.push_back(std::move(k));
  }
  return true;
}

// The child: the list's text from `dosya`, then one read of it, and
// "<KiB with the text> <KiB at peak> <entries>" on standard output.
int bellek_cocugu(const char* dosya) {
  std::ifstream girdi(dosya, std::ios::binary);
  const std::string metin((std::istreambuf_iterator<char>(girdi)), std::istreambuf_iterator<char>());
  if (metin.empty()) olcum::dur("liste dosyası okunamadı");
  const std::uint64_t once = olcum::vmhwm_kib();
  const auto okunan = norel::butunluk::yama_listesi_oku(metin);
  if (!okunan) olcum::dur(okunan.error());
  std::printf("%llu %llu %zu\n", static_cast<unsigned long long>(once),
              static_cast<unsigned long long>(olcum::vmhwm_kib()), okunan->size());
  return 0;
}

// The growth of a child's peak over its start while it reads `metin`, in MiB.
double okuma_tepesi_mib(const std::string& metin, std::size_t adet) {
  destek::GeciciKlasor gecici("norel_olcum_liste");
  const auto dosya = gecici / "liste.json";
  if (!destek::dosya_yaz(dosya, metin)) olcum::dur("liste dosyası yazılamadı");
  std::string cikti;
  auto durum = olcum::calistir({olcum::kendi_yolum().string(), "bellek", dosya.string()}, &cikti);
  if (!durum || *durum != 0) olcum::dur("bellek ölçümü süreci başarısız");
  std::istringstream s(cikti);
  unsigned long long once = 0, sonra = 0;
  std::size_t okunan = 0;
  if (!(s >> once >> sonra >> okunan)) olcum::dur("bellek ölçümü çıktısı okunamadı: " + cikti);
  if (okunan != adet) olcum::dur("bellek ölçümünde liste eksik okundu");
  return static_cast<double>(sonra - once) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::string_view(argv[1]) == "bellek") return bellek_cocugu(argv[2]);
  const std::size_t adet = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100000;
  const int tekrar = argc > 2 ? std::atoi(argv[2]) : 15;

  const auto liste = ornek_liste(adet);
  const std::string metin = norel::ortak::json::yaz(liste);
  const simdjson::padded_string dolgulu(metin);
  const double bayt = static_cast<double>(metin.size());

  if (argc > 3 && std::string_view(argv[3]) == "oku") {
    std::uint64_t toplam = 0;
    for (int r = 0; r < tekrar; ++r) {
      auto okunan = norel::butunluk::yama_listesi_oku(metin);
      if (!okunan || okunan->size() != adet) olcum::dur("liste okunamadı");
      toplam += okunan->back().size;
    }
    return toplam == 0;
  }

  simdjson::dom::parser ayristirici;
  std::vector<norel::butunluk::Kayit> simd_kayitlar;
  std::vector<double> t_biz, t_simd, t_simd_kayit, t_kurma;
  std::size_t denetim = 0;
  for (int r = 0; r < tekrar; ++r) {
    t_biz.push_back(olcum::sure([&] {
      auto okunan = norel::butunluk::yama_listesi_oku(metin);
      if (!okunan || okunan->size() != adet) olcum::dur("liste okunamadı");
      denetim += okunan->back().size;
    }));
    t_simd.push_back(olcum::sure([&] {
      simdjson::dom::element kok;
      if (ayristirici.parse(dolgulu).get(kok)) olcum::dur("simdjson okuyamadı");
      denetim += kok.is_array();
    }));
    t_simd_kayit.push_back(olcum::sure([&] {
      simdjson::dom::element kok;
      if (ayristirici.parse(dolgulu).get(kok) || !simdjson_kayitlar(kok, simd_kayitlar))
        olcum::dur("simdjson okuyamadı");
    }));
    t_kurma.push_back(olcum::sure([&] {
      std::vector<norel::butunluk::Kayit> kopya;
      kopya.reserve(liste.size());
      for (const auto& k : liste) {
        norel::butunluk::Kayit yeni;
        yeni.sil = k.sil;
        yeni.name = std::string_view(k.name);
        yeni.size = k.size;
        yeni.md5 = std::string_view(k.md5);
        yeni.uid = std::string_view(k.uid);
        kopya.push_back(std::move(yeni));
      }
      denetim += kopya.back().size;
    }));
  }
  // Both readers must agree on the records, or the comparison means nothing.
  auto okunan = norel::butunluk::yama_listesi_oku(metin);
  if (!okunan || *okunan != liste || simd_kayitlar != liste) olcum::dur("okunan kayıtlar yazılanlarla aynı değil");
  if (denetim == 0) olcum::dur("denetim");

  olcum::baslik_yaz(olcum::bicim("Yama listesi: %zu kayıt, %.1f MiB JSON", adet, bayt / (1024.0 * 1024.0)));
  olcum::olcum_yaz("yama_listesi_oku (katı kurallar, Kayit)", t_biz, bayt);
  olcum::olcum_yaz("taban: simdjson DOM ayrıştırma", t_simd, bayt);
  olcum::olcum_yaz("başvuru: simdjson DOM + Kayit doldurma", t_simd_kayit, bayt);
  olcum::olcum_yaz("başvuru: yalnız Kayit kurma (ayrıştırmasız)", t_kurma, bayt);
  const double oran = olcum::ortanca(t_biz) / olcum::ortanca(t_simd);
  const double oran_kayit = olcum::ortanca(t_biz) / olcum::ortanca(t_simd_kayit);
  olcum::bilgi_yaz("oran: biz / simdjson DOM", olcum::ondalik(oran) + "x");
  olcum::bilgi_yaz("oran: biz / simdjson DOM + Kayit", olcum::ondalik(oran_kayit) + "x");
  // What records owning their three texts each would cost before any
  // parsing; the reader puts all texts of the list into one shared block.
  olcum::bilgi_yaz("oran: yalnız Kayit kurma / simdjson DOM",
                   olcum::ondalik(olcum::ortanca(t_kurma) / olcum::ortanca(t_simd)) + "x");
  olcum::sonuc_yaz("liste okuma: süre / simdjson DOM", olcum::ondalik(oran) + "x", "<= 1.5x", oran <= 1.5);
  olcum::sonuc_yaz("liste okuma: süre / simdjson DOM+Kayit", olcum::ondalik(oran_kayit) + "x", "başvuru", true);

  // The records (88 bytes each), their texts in one block and nothing else.
  const double tepe = okuma_tepesi_mib(metin, adet);
  const double yuz_bin = tepe * 100000.0 / static_cast<double>(adet);
  olcum::bilgi_yaz("okumanın bellek tepesi (metin hariç)", olcum::ondalik(tepe, 1) + " MiB");
  olcum::bilgi_yaz("oran: bellek tepesi / JSON metni", olcum::ondalik(tepe * 1024.0 * 1024.0 / bayt) + "x");
  olcum::sonuc_yaz("bellek: liste okuma, 100.000 kayıt başına", olcum::ondalik(yuz_bin, 1) + " MiB", "-", true);
  return 0;
}
