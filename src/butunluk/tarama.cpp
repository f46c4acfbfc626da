#include "butunluk/tarama.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "butunluk/ozet.hpp"
#include "ortak/yol.hpp"

namespace norel::butunluk {

namespace {

using Kayitlar = std::map<std::string, Giris>;

// Writes the entry's relative path (`\\` turned into `/`) after the folder
// already in `yol`; the buffer is reused from entry to entry.
void yol_yaz(std::string& yol, std::size_t kok, std::string_view ad) {
  yol.resize(kok + ad.size());
  std::ranges::replace_copy(ad, yol.begin() + static_cast<std::ptrdiff_t>(kok), '\\', '/');
}

using norel::platform::GirdiTuru;
using norel::platform::SinirliKlasor;
using norel::platform::Tanitici;
using norel::platform::YolHatasi;
using norel::platform::YolSonucu;

// The folders the scan looks into, each opened below the game folder
// without following links and kept open for the entries that follow: a list
// may name its files in any order of folders, and opening the folder anew
// for every file would cost more than the file's own metadata query. At most
// `sinir` stay open; past that they are all closed and opened again as met.
class Klasorler {
 public:
  explicit Klasorler(const std::filesystem::path& kok) : kok_(SinirliKlasor::ac(kok)) {}

  const YolSonucu<SinirliKlasor>& al(std::string_view ust) {
    if (!kok_ || ust.empty()) return kok_;
    // Lists name the files of one folder one after another.
    if (son_ != nullptr && ust == son_ust_) return *son_;
    auto it = acik_.find(ust);
    if (it == acik_.end()) {
      if (acik_.size() >= sinir) acik_.clear();
      it = acik_.emplace(std::string(ust), kok_->alt_klasor(ust, false)).first;
    }
    son_ust_.assign(ust);
    son_ = &it->second;
    return it->second;
  }

 private:
  static constexpr std::size_t sinir = 256;
  struct Ozet {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  YolSonucu<SinirliKlasor> kok_;
  std::unordered_map<std::string, YolSonucu<SinirliKlasor>, Ozet, std::equal_to<>> acik_;
  std::string son_ust_;  // the folder asked for last, and its entry in `acik_`
  const YolSonucu<SinirliKlasor>* son_ = nullptr;
};

// The old records by key in an open-addressing table built in one pass
// over the map: a look-up costs one hash and, nearly always, one comparison
// of keys, where a walk down the tree compares a key at every level and
// misses the cache at most of them. Each record is known by its rank in key
// order.
template <class Yineleyici>
class KayitDizini {
 public:
  static constexpr std::size_t yok = static_cast<std::size_t>(-1);

  template <class Harita>
  explicit KayitDizini(Harita& h) {
    std::size_t boy = 16;
    while (boy < h.size() * 2) boy *= 2;
    maske_ = boy - 1;
    yuvalar_.assign(boy, Yuva{});
    sirali_.reserve(h.size());
    for (auto it = h.begin(); it != h.end(); ++it) {
      const std::size_t o = ozet(it->first);
      std::size_t i = o & maske_;
      while (yuvalar_[i].sira != 0) i = (i + 1) & maske_;
      sirali_.push_back(it);
      yuvalar_[i] = Yuva{static_cast<std::uint32_t>(sirali_.size()), static_cast<std::uint32_t>(o >> 32)};
    }
  }

  // The rank of the record under `anahtar`, or `yok`.
  std::size_t bul(std::string_view anahtar) const {
    const std::size_t o = ozet(anahtar);
    for (std::size_t i = o & maske_; yuvalar_[i].sira != 0; i = (i + 1) & maske_) {
      const Yuva y = yuvalar_[i];
      if (y.ust == static_cast<std::uint32_t>(o >> 32) && sirali_[y.sira - 1]->first == anahtar) return y.sira - 1;
    }
    return yok;
  }

  std::size_t size() const { return sirali_.size(); }
  Yineleyici operator[](std::size_t sira) const { return sirali_[sira]; }

 private:
  struct Yuva {
    std::uint32_t sira = 0;  // rank + 1; 0 marks an empty slot
    std::uint32_t ust = 0;   // the hash's upper half, to skip most key comparisons
  };
  static std::size_t ozet(std::string_view s) { return std::hash<std::string_view>{}(s); }
  std::vector<Yuva> yuvalar_;
  std::vector<Yineleyici> sirali_;
  std::size_t maske_ = 0;
};

// The digest of an open file. It stays in a local buffer (a string is made
// only for a new record); none when the file cannot be read.
std::optional<OzetMetni> ozet_oku(const Tanitici& dosya, std::uint64_t boyut, std::string_view yol,
                                  const std::stop_token& durdurma) {
  const auto ham = acik_dosya_ozeti(dosya, boyut, yol, durdurma);
  if (!ham) return std::nullopt;
  return ozet_metni(*ham);
}

// The same for a file that is not open yet.
std::optional<OzetMetni> ozet_al(const SinirliKlasor& klasor, std::string_view ad, std::uint64_t boyut,
                                 std::string_view yol, const std::stop_token& durdurma) {
  auto t = klasor.oku(ad);
  if (!t) return std::nullopt;
  return ozet_oku(*t, boyut, yol, durdurma);
}

// What the folder showed for one entry of the list.
struct Bakis {
  std::optional<norel::platform::GirdiBilgisi> bilgi;  // none: nothing usable under the name
  std::optional<OzetMetni> ozet;                       // read right away by a full check
  bool okundu = false;                                 // a full check tried to read it
};

// A record made from a digest just computed, with the position in the list
// (from 1) of the entry that gave it.
struct Hesaplanan {
  std::string anahtar;
  Giris giris;
  std::size_t sira;
};

// What the phases of a scan share: one buffer holding "<folder>/<relative
// path>" for every entry in turn, joined the way the filesystem library joins
// them, one for the entry's cache key, and the folders held open.
struct Gezinti {
  explicit Gezinti(const std::filesystem::path& oyun_klasoru)
      : yol(ortak::yol_metni(oyun_klasoru)), klasorler(oyun_klasoru) {
    if (!yol.empty() && yol.back() != '/') yol.push_back('/');
    kok = yol.size();
  }

  // Writes the entry's path after the folder; its part below the folder.
  std::string_view yaz(const Kayit& k) {
    yol_yaz(yol, kok, k.name);
    return std::string_view(yol).substr(kok);
  }

  std::string yol;
  std::size_t kok = 0;
  std::string anahtar;
  Klasorler klasorler;
};

// The first phase: every entry of the list looked at in the folder, one
// after another, before any record is consulted: the records lie all over
// memory, and reaching them between two system calls costs several times
// what it costs in a run of their own. A full check reads the game's own
// files of the right size at once, through the descriptor it already holds.
ortak::Sonuc<std::vector<Bakis>> klasore_bak(Gezinti& g, const std::vector<Kayit>& liste, bool tam,
                                             const std::stop_token& durdurma) {
  // The entry's folder and its own metadata, the name itself never through a
  // link: a link, pipe or folder under the name is not the game's file and
  // so is missing. A link on the way is followed only when the player placed
  // it (see `SinirliKlasor::alt_klasor`); any other makes the entry missing.
  // A full check reads every file of the game, so it opens each one right
  // away and takes its metadata from the open file.
  const auto bak = [&g](std::string_view ust, std::string_view ad,
                        bool hemen_ac) -> YolSonucu<SinirliKlasor::AcilanGirdi> {
    const auto& klasor = g.klasorler.al(ust);
    if (!klasor) return std::unexpected(klasor.error());
    if (hemen_ac) return klasor->bilgi_ve_ac(ad);
    auto b = klasor->bilgi(ad);
    if (!b) return std::unexpected(std::move(b.error()));
    return SinirliKlasor::AcilanGirdi{*b, {}};
  };

  std::vector<Bakis> bakislar(liste.size());
  for (std::size_t i = 0; i < liste.size(); ++i) {
    if (durdurma.stop_requested()) return ortak::hata(std::string(ortak::kDurduruldu));
    const Kayit& k = liste[i];
    const auto [ust, ad] = norel::platform::yolu_bol(g.yaz(k));
    bool hemen_ac = false;
    if (tam && !k.silinecek_mi()) {
      onbellek_anahtari_yaz(k.name, g.anahtar);
      hemen_ac = !oyuncu_dosyasi(g.anahtar);
    }
    // Nothing usable under the name: missing, as an unreadable file is. A
    // link on the way that the player cannot have placed is one of these:
    // it fails its own entry, and the rest of the check goes on.
    auto girdi = bak(ust, ad, hemen_ac);
    if (!girdi) continue;
    Bakis& b = bakislar[i];
    b.bilgi = girdi->bilgi;
    if (girdi->dosya && girdi->bilgi.tur == GirdiTuru::dosya && girdi->bilgi.boyut == k.size) {
      b.okundu = true;
      b.ozet = ozet_oku(girdi->dosya, girdi->bilgi.boyut, g.yol, durdurma);
    }
  }
  return bakislar;
}

// What the second phase decided about the records.
struct Kararlar {
  // For every old record, the position in the list (from 1) of the last
  // entry that accepted it; 0 when none did.
  std::vector<std::size_t> kabul;
  std::vector<Hesaplanan> hesaplananlar;
};

// The second phase: each entry against what the folder showed and the old
// records, into the report; the files whose record does not hold are
// hashed here (a full check's were read in the first phase).
template <class Dizin>
ortak::Sonuc<Kararlar> karar_ver(Gezinti& g, const std::vector<Kayit>& liste, const std::vector<Bakis>& bakislar,
                                 const Dizin& dizin, bool tam, const std::stop_token& durdurma, Rapor& r) {
  auto eksik = [&r](const Kayit& k) {
    r.eksik.push_back(k);
    r.toplam_bayt += k.size;
  };
  Kararlar karar;
  karar.kabul.assign(dizin.size(), 0);

  for (std::size_t sira = 1; sira <= liste.size(); ++sira) {
    // A stop is looked at before every file and, inside a digest, before
    // every piece: a full check of a large game ends within a moment.
    if (durdurma.stop_requested()) return ortak::hata(std::string(ortak::kDurduruldu));
    const Kayit& k = liste[sira - 1];
    const Bakis& b = bakislar[sira - 1];
    const std::string_view goreli = g.yaz(k);
    onbellek_anahtari_yaz(k.name, g.anahtar);
    const std::string& anahtar = g.anahtar;
    const bool oyuncunun = oyuncu_dosyasi(anahtar);

    if (k.silinecek_mi()) {
      if (b.bilgi) r.silinecek.emplace_back(goreli);
      continue;
    }
    if (b.bilgi && oyuncunun) continue;
    // One metadata query serves both the player-file test and the checks below.
    const norel::platform::DosyaBilgisi* bilgi = b.bilgi && b.bilgi->tur == GirdiTuru::dosya ? &*b.bilgi : nullptr;

    ++r.kontrol_edilen;
    if (!bilgi || bilgi->boyut != k.size) {
      eksik(k);
      continue;
    }
    const std::size_t eski = dizin.bul(anahtar);
    // A valid record already holds this file's size and time: it is kept as it is.
    if (!tam && eski != Dizin::yok && giris_gecerli(dizin[eski]->second, k, *bilgi)) {
      r.atlanan_bayt += bilgi->boyut;
      karar.kabul[eski] = sira;
      continue;
    }
    ++r.hash_edilen;
    std::optional<OzetMetni> metin = b.ozet;
    if (!b.okundu) {
      const auto [ust, ad] = norel::platform::yolu_bol(goreli);
      const auto& klasor = g.klasorler.al(ust);
      if (klasor) metin = ozet_al(*klasor, ad, bilgi->boyut, g.yol, durdurma);
    }
    const std::string_view ozet = metin ? std::string_view(metin->data(), metin->size()) : std::string_view();
    if (!metin || !ozet_esit(ozet, k.md5)) {
      eksik(k);
      continue;
    }
    // The same record as before (a full check of an unchanged file) keeps
    // the old one.
    if (eski != Dizin::yok && dizin[eski]->second.b == bilgi->boyut && dizin[eski]->second.z == bilgi->zaman_ms &&
        dizin[eski]->second.m == ozet) {
      karar.kabul[eski] = sira;
    } else {
      karar.hesaplananlar.push_back(
          Hesaplanan{anahtar, Giris{bilgi->boyut, bilgi->zaman_ms, std::string(ozet)}, sira});
    }
  }
  return karar;
}

// The third phase: the new records in key order. `Harita` is const when the
// caller keeps the old records, in which case the accepted ones are copied
// instead of moved across.
template <class Harita, class Dizin>
void kayitlari_birlestir(Harita& eski_kayitlar, const Dizin& dizin, Kararlar& karar, TaramaSonucu& s) {
  constexpr bool tasinir = !std::is_const_v<Harita>;
  auto& hesaplananlar = karar.hesaplananlar;
  const auto& kabul = karar.kabul;

  // Nothing new and every old record kept, as in a normal check of an
  // unchanged game: the new records are the old ones, taken over whole.
  if (hesaplananlar.empty() && std::ranges::find(kabul, std::size_t{0}) == kabul.end()) {
    if constexpr (tasinir) {
      s.yeni_kayitlar = std::move(eski_kayitlar);
    } else {
      s.yeni_kayitlar = eski_kayitlar;
    }
    s.kayitlar_ayni = true;
    return;
  }

  // Each record placed at the end without a search: the kept old ones in
  // the map's own order merged with the new ones, sorted. A name listed
  // twice keeps what its last acceptance gave.
  std::ranges::stable_sort(hesaplananlar, {}, &Hesaplanan::anahtar);
  auto kayitlar_sonu = s.yeni_kayitlar.end();
  std::size_t j = 0;
  // The run of new records at `j` under one key gives its last one.
  const auto grup_sonu = [&](std::size_t bas) {
    std::size_t son = bas + 1;
    while (son < hesaplananlar.size() && hesaplananlar[son].anahtar == hesaplananlar[bas].anahtar) ++son;
    return son;
  };
  const auto hesaplanani_yaz = [&](std::size_t son) {
    Hesaplanan& h = hesaplananlar[son - 1];
    s.yeni_kayitlar.emplace_hint(kayitlar_sonu, std::move(h.anahtar), std::move(h.giris));
  };
  bool hepsi_kaldi = true;
  for (std::size_t o = 0; o < dizin.size(); ++o) {
    if (kabul[o] == 0) {
      hepsi_kaldi = false;
      continue;
    }
    const auto it = dizin[o];
    const std::string_view eski_anahtar = it->first;
    while (j < hesaplananlar.size() && std::string_view(hesaplananlar[j].anahtar) < eski_anahtar) {
      const std::size_t son = grup_sonu(j);
      hesaplanani_yaz(son);
      j = son;
    }
    if (j < hesaplananlar.size() && hesaplananlar[j].anahtar == eski_anahtar) {
      const std::size_t son = grup_sonu(j);
      const bool yenisi_sonra = hesaplananlar[son - 1].sira > kabul[o];
      if (yenisi_sonra) hesaplanani_yaz(son);
      j = son;
      if (yenisi_sonra) continue;
    }
    if constexpr (tasinir) {
      s.yeni_kayitlar.insert(kayitlar_sonu, eski_kayitlar.extract(it));
    } else {
      s.yeni_kayitlar.emplace_hint(kayitlar_sonu, it->first, it->second);
    }
  }
  while (j < hesaplananlar.size()) {
    const std::size_t son = grup_sonu(j);
    hesaplanani_yaz(son);
    j = son;
  }
  s.kayitlar_ayni = hepsi_kaldi && hesaplananlar.empty();
}

// The scan in its three phases: the folder, the decisions, the records.
template <class Harita>
ortak::Sonuc<TaramaSonucu> tara_ic(const std::filesystem::path& oyun_klasoru, const std::vector<Kayit>& liste,
                                   Harita& eski_kayitlar, bool tam, const std::stop_token& durdurma) {
  Gezinti g(oyun_klasoru);
  const auto bakislar = klasore_bak(g, liste, tam, durdurma);
  if (!bakislar) return ortak::hata(bakislar.error());

  const KayitDizini<decltype(eski_kayitlar.begin())> dizin(eski_kayitlar);
  TaramaSonucu s;
  auto karar = karar_ver(g, liste, *bakislar, dizin, tam, durdurma, s.rapor);
  if (!karar) return ortak::hata(karar.error());
  kayitlari_birlestir(eski_kayitlar, dizin, *karar, s);
  return s;
}

}  // namespace

ortak::Sonuc<TaramaSonucu> tara(const std::filesystem::path& oyun_klasoru, const std::vector<Kayit>& liste,
                                const std::map<std::string, Giris>& eski_kayitlar, bool tam,
                                const std::stop_token& durdurma) {
  return tara_ic(oyun_klasoru, liste, eski_kayitlar, tam, durdurma);
}

ortak::Sonuc<TaramaSonucu> tara(const std::filesystem::path& oyun_klasoru, const std::vector<Kayit>& liste,
                                std::map<std::string, Giris>&& eski_kayitlar, bool tam,
                                const std::stop_token& durdurma) {
  return tara_ic(oyun_klasoru, liste, eski_kayitlar, tam, durdurma);
}

}  // namespace norel::butunluk
