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
#include <simdjson.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "butunluk/kayit.hpp"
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

}  // namespace

int main(int argc, char** argv) {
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
  olcum::sonuc_yaz("liste okuma: süre / simdjson DOM", olcum::ondalik(oran) + "x", "<= 2x", oran <= 2.0);
  olcum::sonuc_yaz("liste okuma: süre / simdjson DOM+Kayit", olcum::ondalik(oran_kayit) + "x", "başvuru", true);
  return 0;
}
