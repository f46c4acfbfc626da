#include "butunluk/tarama.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "butunluk/ozet.hpp"
#include "ortak/yol.hpp"
#include "platform/is_parcacigi.hpp"

namespace norel::butunluk {

namespace {

using Kayitlar = std::map<std::string, Giris>;

// Writes the entry's relative path (`\\` turned into `/`) after the folder
// already in `yol`; the buffer is reused from entry to entry.
// Inline, as `Gezinti::yaz`: every entry of every check pays for a call.
[[gnu::always_inline]] inline void yol_yaz(std::string& yol, std::size_t kok, std::string_view ad) {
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
    // Lists name the files of one folder one after another. Compared by
    // hand: the compiler left `==` here as a call per entry.
    if (son_ != nullptr && ust.size() == son_ust_.size() && std::memcmp(ust.data(), son_ust_.data(), ust.size()) == 0) {
      return *son_;
    }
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
std::optional<OzetMetni> ozet_oku(OzetOkuyucusu& okuyucu, const Tanitici& dosya, std::uint64_t boyut,
                                  std::string_view yol, const std::stop_token& durdurma) {
  const auto ham = okuyucu.oku(dosya, boyut, yol, durdurma);
  if (!ham) return std::nullopt;
  return ozet_metni(*ham);
}

// The same for a file that is not open yet.
std::optional<OzetMetni> ozet_al(OzetOkuyucusu& okuyucu, const SinirliKlasor& klasor, std::string_view ad,
                                 std::uint64_t boyut, std::string_view yol, const std::stop_token& durdurma) {
  auto t = klasor.oku(ad);
  if (!t) return std::nullopt;
  return ozet_oku(okuyucu, *t, boyut, yol, durdurma);
}

// What the folder showed for one entry of the list.
struct Bakis {
  std::optional<norel::platform::GirdiBilgisi> bilgi;  // none: nothing usable under the name
  std::optional<OzetMetni> ozet;                       // read by the workers
  bool okundu = false;                                 // the workers tried to read it
};

// A record made from a digest just computed, with the position in the list
// (from 1) of the entry that gave it.
struct Hesaplanan {
  std::string anahtar;
  Giris giris;
  std::size_t sira;
};

// What the phases of a scan (or one of a full check's workers) share: one
// buffer holding "<folder>/<relative path>" for every entry in turn, joined
// the way the filesystem library joins them, one for the entry's cache key,
// the folders held open and the digests' read buffer.
struct Gezinti {
  explicit Gezinti(const std::filesystem::path& oyun_klasoru)
      : yol(ortak::yol_metni(oyun_klasoru)), klasorler(oyun_klasoru) {
    if (!yol.empty() && yol.back() != '/') yol.push_back('/');
    kok = yol.size();
  }

  // Writes the entry's path after the folder; its part below the folder.
  [[gnu::always_inline]] std::string_view yaz(const Kayit& k) {
    yol_yaz(yol, kok, k.name);
    return std::string_view(yol).substr(kok);
  }

  std::string yol;
  std::size_t kok = 0;
  std::string anahtar;
  Klasorler klasorler;
  OzetOkuyucusu okuyucu;
};

// One entry of the list looked at in the folder. The entry's folder and its
// own metadata, the name itself never through a link: a link, pipe or folder
// under the name is not the game's file and so is missing. A link on the way
// is followed only when the player placed it (see `SinirliKlasor::alt_klasor`);
// any other makes the entry missing. A full check reads every file of the
// game, so it opens each one right away, takes its metadata from the open
// file and reads it through the descriptor it already holds.
void girdiye_bak(Gezinti& g, const Kayit& k, bool tam, const std::stop_token& durdurma, Bakis& b) {
  const auto [ust, ad] = norel::platform::yolu_bol(g.yaz(k));
  bool hemen_ac = false;
  if (tam && !k.silinecek_mi()) {
    onbellek_anahtari_yaz(k.name, g.anahtar);
    hemen_ac = !oyuncu_dosyasi(g.anahtar);
  }
  // Nothing usable under the name: missing, as an unreadable file is. A
  // link on the way that the player cannot have placed is one of these: it
  // fails its own entry, and the rest of the check goes on.
  const auto& klasor = g.klasorler.al(ust);
  if (!klasor) return;
  if (!hemen_ac) {
    auto bilgi = klasor->bilgi(ad);
    if (bilgi) b.bilgi = *bilgi;
    return;
  }
  auto girdi = klasor->bilgi_ve_ac(ad);
  if (!girdi) return;
  b.bilgi = girdi->bilgi;
  if (girdi->dosya && girdi->bilgi.tur == GirdiTuru::dosya && girdi->bilgi.boyut == k.size) {
    b.okundu = true;
    b.ozet = ozet_oku(g.okuyucu, girdi->dosya, girdi->bilgi.boyut, g.yol, durdurma);
  }
}

// The workers of a full check: as many as the processors the process may
// run on, and no more than this; past it the disk, not the digests, sets the
// pace.
constexpr std::size_t kEnCokIsci = 16;

// A full check's list cut into runs of neighbouring entries, each read
// whole by one worker: short enough that the workers finish together (a
// run ends after `kParcaDosya` entries or `kParcaBayt` bytes of files, so a
// large file makes a run of its own), long enough that a worker keeps the
// folder it has open and the shared counter is touched rarely. The run
// boundaries are the positions where each run starts, and the list's end.
constexpr std::size_t kParcaDosya = 64;
constexpr std::uint64_t kParcaBayt = 8u << 20;

template <class Boyut>
std::vector<std::size_t> parcalara_bol(std::size_t adet, const Boyut& boyut) {
  std::vector<std::size_t> sinirlar{0};
  std::size_t dosya = 0;
  std::uint64_t bayt = 0;
  for (std::size_t i = 0; i < adet; ++i) {
    ++dosya;
    bayt += boyut(i);
    if (dosya >= kParcaDosya || bayt >= kParcaBayt) {
      sinirlar.push_back(i + 1);
      dosya = 0;
      bayt = 0;
    }
  }
  if (sinirlar.back() != adet) sinirlar.push_back(adet);
  return sinirlar;
}

// The runs between `sinirlar` on `isci` workers, the calling thread being
// one of them: each worker takes the next run and calls `bak` with a
// `Gezinti` of its own (folders, read buffer) for every position in it,
// looking at the stop before each. The callers write what they saw into
// the entries' own places, and the decisions that follow still go through
// the list in its order, so the report and the records are what one worker
// would give. Only the workers' read buffers are held, one each, whatever
// the list's length or the files' sizes; one file is read by one worker
// from start to end (a digest is a sequence), so a single huge file takes
// one processor's time. A worker that cannot be started leaves its share to
// the others. Each worker is placed on a processor of its own as it starts:
// left where they were started, the workers of a check started from the
// command's thread shared one processor for most of a run.
template <class Bak>
void paralel_calistir(const std::filesystem::path& oyun_klasoru, Gezinti& g, const std::vector<std::size_t>& sinirlar,
                      std::size_t isci, const std::stop_token& durdurma, const Bak& bak) {
  const std::size_t parca_sayisi = sinirlar.size() - 1;
  std::atomic<std::size_t> siradaki{0};
  std::atomic<bool> hata_var{false};
  std::exception_ptr hata;
  std::mutex hata_kilidi;

  const auto calis = [&](Gezinti& gz) {
    try {
      for (;;) {
        const std::size_t p = siradaki.fetch_add(1, std::memory_order_relaxed);
        if (p >= parca_sayisi) return;
        for (std::size_t i = sinirlar[p]; i < sinirlar[p + 1]; ++i) {
          if (durdurma.stop_requested() || hata_var.load(std::memory_order_relaxed)) return;
          bak(gz, i);
        }
      }
    } catch (...) {
      const std::lock_guard kilit(hata_kilidi);
      if (!hata) hata = std::current_exception();
      hata_var = true;
    }
  };

  {
    std::vector<std::jthread> isciler;
    isciler.reserve(isci - 1);
    try {
      for (std::size_t n = 1; n < isci; ++n) {
        isciler.emplace_back([&, n] {
          norel::platform::is_parcacigini_yerlestir(n);
          Gezinti kendi(oyun_klasoru);
          calis(kendi);
        });
      }
    } catch (const std::system_error&) {
      // No more threads to be had: the ones started and this one do the rest.
    }
    if (isci > 1) norel::platform::is_parcacigini_yerlestir(0);
    calis(g);
  }  // every worker joined here
  if (hata) std::rethrow_exception(hata);
}

// The first phase on one thread: the entries in list order until the end
// or a stop, each written into its place, `bakildi(i)` told after entry `i`.
// The number looked at.
template <class Bakildi>
std::size_t sirayla_bak(Gezinti& g, std::span<const Kayit> liste, bool tam, const std::stop_token& durdurma,
                        std::vector<Bakis>& bakislar, const Bakildi& bakildi) {
  std::size_t i = 0;
  for (; i < liste.size() && !durdurma.stop_requested(); ++i) {
    girdiye_bak(g, liste[i], tam, durdurma, bakislar[i]);
    bakildi(i);
  }
  return i;
}

// The first phase: every entry of the list looked at in the folder before
// any record is consulted: the records lie all over memory, and reaching
// them between two system calls costs several times what it costs in a run
// of their own. A full check reads the game's own files of the right size
// at once, on `isci` workers when there is more than one.
ortak::Sonuc<std::vector<Bakis>> klasore_bak(const std::filesystem::path& oyun_klasoru, Gezinti& g,
                                             std::span<const Kayit> liste, bool tam, std::size_t isci,
                                             const std::stop_token& durdurma) {
  std::vector<Bakis> bakislar(liste.size());
  const auto sinirlar =
      tam && isci > 1
          ? parcalara_bol(liste.size(),
                          [&](std::size_t i) { return liste[i].silinecek_mi() ? std::uint64_t{0} : liste[i].size; })
          : std::vector<std::size_t>{};
  if (sinirlar.size() > 2) {
    paralel_calistir(oyun_klasoru, g, sinirlar, std::min(isci, sinirlar.size() - 1), durdurma,
                     [&](Gezinti& gz, std::size_t i) { girdiye_bak(gz, liste[i], true, durdurma, bakislar[i]); });
    // A stop during a digest leaves that entry unread; the stop itself is
    // the answer.
    if (durdurma.stop_requested()) return ortak::hata(std::string(ortak::kDurduruldu));
    return bakislar;
  }
  if (sirayla_bak(g, liste, tam, durdurma, bakislar, [](std::size_t) {}) < liste.size()) {
    return ortak::hata(std::string(ortak::kDurduruldu));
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

// Whether the decisions of a normal check will hash this entry: a game file
// present with the listed size whose record does not vouch for it. Used to
// read ahead only: an entry it names that the decisions then accept costs
// a digest for nothing, one it misses is hashed by the decisions
// themselves, so the report never depends on it.
template <class Dizin>
bool okunacak_mi(const Kayit& k, const Bakis& b, const std::string& anahtar, const Dizin& dizin) {
  if (k.silinecek_mi() || !b.bilgi || b.bilgi->tur != GirdiTuru::dosya || b.bilgi->boyut != k.size) return false;
  if (oyuncu_dosyasi(anahtar)) return false;
  const std::size_t eski = dizin.bul(anahtar);
  return eski == Dizin::yok || !giris_gecerli(dizin[eski]->second, k, *b.bilgi);
}

// A normal check's digests from entry `bas` on, read on `isci` workers into
// the entries' places before the decisions reach them: the files whose
// record does not vouch for them (all of them after an install or with the
// cache lost), cut into runs as a full check's list is. Only a check that
// meets such a file pays for this look ahead; an unchanged, cached game
// never gets here, and it is kept out of line so that the decisions' loop,
// which every entry of such a game goes through, compiles as before.
template <class Dizin>
[[gnu::noinline]] void ileriden_oku(const std::filesystem::path& oyun_klasoru, Gezinti& g, std::span<const Kayit> liste,
                                    std::vector<Bakis>& bakislar, std::size_t bas, const Dizin& dizin, std::size_t isci,
                                    const std::stop_token& durdurma) {
  std::vector<std::size_t> okunacaklar;
  std::string anahtar;
  for (std::size_t i = bas; i < liste.size(); ++i) {
    onbellek_anahtari_yaz(liste[i].name, anahtar);
    if (okunacak_mi(liste[i], bakislar[i], anahtar, dizin)) okunacaklar.push_back(i);
  }
  const auto sinirlar = parcalara_bol(okunacaklar.size(), [&](std::size_t j) { return liste[okunacaklar[j]].size; });
  // At least the calling thread, should the list hold nothing to read.
  const std::size_t isci_sayisi = std::max<std::size_t>(1, std::min(isci, sinirlar.size() - 1));
  paralel_calistir(oyun_klasoru, g, sinirlar, isci_sayisi, durdurma, [&](Gezinti& gz, std::size_t j) {
    const std::size_t i = okunacaklar[j];
    const auto [ust, ad] = norel::platform::yolu_bol(gz.yaz(liste[i]));
    Bakis& b = bakislar[i];
    b.okundu = true;
    const auto& klasor = gz.klasorler.al(ust);
    if (klasor) b.ozet = ozet_al(gz.okuyucu, *klasor, ad, liste[i].size, gz.yol, durdurma);
  });
}

// The second phase: each entry against what the folder showed and the old
// records, into the report. The files whose record does not hold are
// hashed here (a full check's were read in the first phase); with more than
// one worker, all that remain are read ahead side by side at the first one.
//
// `hazir.bekle(k)` tells when the first phase has looked at the first `k`
// entries: the number it has looked at, at least `k`, or less once it
// ended without them (stopped). A scan that ran the first phase to its end
// before gives `HepsiHazir`.
template <class Dizin, class Hazir>
ortak::Sonuc<Kararlar> karar_ver(const std::filesystem::path& oyun_klasoru, Gezinti& g, std::span<const Kayit> liste,
                                 std::vector<Bakis>& bakislar, const Dizin& dizin, bool tam, std::size_t isci,
                                 const std::stop_token& durdurma, Hazir& hazir, Rapor& r) {
  auto eksik = [&r](const Kayit& k) {
    r.eksik.push_back(k);
    r.toplam_bayt += k.size;
  };
  Kararlar karar;
  karar.kabul.assign(dizin.size(), 0);
  bool ileriden_okundu = tam || isci < 2;
  std::size_t bakilan = 0;

  for (std::size_t sira = 1; sira <= liste.size(); ++sira) {
    // A stop is looked at before every file and, inside a digest, before
    // every piece: a full check of a large game ends within a moment.
    if (durdurma.stop_requested()) return ortak::hata(std::string(ortak::kDurduruldu));
    if (sira > bakilan) {
      bakilan = hazir.bekle(sira);
      if (bakilan < sira) return ortak::hata(std::string(ortak::kDurduruldu));
    }
    const Kayit& k = liste[sira - 1];
    const Bakis& b = bakislar[sira - 1];
    std::string_view goreli = g.yaz(k);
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
    if (!ileriden_okundu) {
      ileriden_okundu = true;
      // The look ahead needs what the folder showed for every entry left.
      if (hazir.bekle(liste.size()) < liste.size()) return ortak::hata(std::string(ortak::kDurduruldu));
      ileriden_oku(oyun_klasoru, g, liste, bakislar, sira - 1, dizin, isci, durdurma);
      // A stop during a digest leaves that entry unread; the stop itself
      // is the answer.
      if (durdurma.stop_requested()) return ortak::hata(std::string(ortak::kDurduruldu));
      // This thread was one of the workers: the path buffer holds another
      // entry's now.
      goreli = g.yaz(k);
    }
    std::optional<OzetMetni> metin = b.ozet;
    if (!b.okundu) {
      const auto [ust, ad] = norel::platform::yolu_bol(goreli);
      const auto& klasor = g.klasorler.al(ust);
      if (klasor) metin = ozet_al(g.okuyucu, *klasor, ad, bilgi->boyut, g.yol, durdurma);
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
      karar.hesaplananlar.push_back(Hesaplanan{anahtar, Giris{bilgi->boyut, bilgi->zaman_ms, std::string(ozet)}, sira});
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

// The first phase already ran to its end.
struct HepsiHazir {
  static constexpr std::size_t bekle(std::size_t) { return static_cast<std::size_t>(-1); }
};

std::size_t isci_sayisi(std::size_t istenen) {
  return istenen != 0 ? istenen : std::min(norel::platform::kullanilabilir_islemci_sayisi(), kEnCokIsci);
}

// The decisions and the records, once the records are known.
template <class Harita, class Hazir>
ortak::Sonuc<TaramaSonucu> karar_ve_kayitlar(const std::filesystem::path& oyun_klasoru, Gezinti& g,
                                             std::span<const Kayit> liste, std::vector<Bakis>& bakislar,
                                             Harita& eski_kayitlar, bool tam, std::size_t isci,
                                             const std::stop_token& durdurma, Hazir& hazir) {
  const KayitDizini<decltype(eski_kayitlar.begin())> dizin(eski_kayitlar);
  TaramaSonucu s;
  auto karar = karar_ver(oyun_klasoru, g, liste, bakislar, dizin, tam, isci, durdurma, hazir, s.rapor);
  if (!karar) return ortak::hata(karar.error());
  kayitlari_birlestir(eski_kayitlar, dizin, *karar, s);
  return s;
}

// The scan in its three phases: the folder, the decisions, the records.
template <class Harita>
ortak::Sonuc<TaramaSonucu> tara_ic(const std::filesystem::path& oyun_klasoru, std::span<const Kayit> liste,
                                   Harita& eski_kayitlar, bool tam, const std::stop_token& durdurma, std::size_t isci) {
  isci = isci_sayisi(isci);
  Gezinti g(oyun_klasoru);
  auto bakislar = klasore_bak(oyun_klasoru, g, liste, tam, isci, durdurma);
  if (!bakislar) return ortak::hata(bakislar.error());
  HepsiHazir hazir;
  return karar_ve_kayitlar(oyun_klasoru, g, liste, *bakislar, eski_kayitlar, tam, isci, durdurma, hazir);
}

}  // namespace

ortak::Sonuc<TaramaSonucu> tara(const std::filesystem::path& oyun_klasoru, const std::vector<Kayit>& liste,
                                const std::map<std::string, Giris>& eski_kayitlar, bool tam,
                                const std::stop_token& durdurma, std::size_t isci) {
  return tara_ic(oyun_klasoru, liste, eski_kayitlar, tam, durdurma, isci);
}

ortak::Sonuc<TaramaSonucu> tara(const std::filesystem::path& oyun_klasoru, const std::vector<Kayit>& liste,
                                std::map<std::string, Giris>&& eski_kayitlar, bool tam, const std::stop_token& durdurma,
                                std::size_t isci) {
  return tara_ic(oyun_klasoru, liste, eski_kayitlar, tam, durdurma, isci);
}

// What the folder's look and the decisions share. `hazir` counts the
// entries looked at, published in steps of `kAdim` entries and woken in
// steps of `kUyandirma` (the decisions, several times faster, would
// otherwise sleep and wake for every few entries), and at the end, where
// `kYarida` marks a look that ended before the list's end. The waiting
// goes through a mutex and a condition: `std::atomic::wait` of the
// Windows build's library lost a wake-up now and then (a check under Wine
// hung in about one run of ten).
struct OnTarama::Ic {
  static constexpr std::size_t kAdim = 64;
  static constexpr std::size_t kUyandirma = 4096;
  static constexpr std::size_t kYarida = std::size_t{1} << (sizeof(std::size_t) * 8 - 1);

  Ic(const std::filesystem::path& k, std::span<const Kayit> l, std::size_t i)
      : oyun_klasoru(k), liste(l), isci(i), bakislar(l.size()) {}

  // The first phase, on the thread of its own, as `klasore_bak` runs it in
  // a normal check.
  void bak(const std::stop_token& dur) {
    norel::platform::is_parcacigini_yerlestir(1);
    std::size_t bakilan = 0;
    try {
      Gezinti g(oyun_klasoru);
      bakilan = sirayla_bak(g, liste, false, dur, bakislar, [this, &bakilan](std::size_t i) {
        bakilan = i + 1;
        if (bakilan % kAdim == 0) {
          hazir.store(bakilan, std::memory_order_release);
          if (bakilan % kUyandirma == 0) uyandir();
        }
      });
    } catch (...) {
      hata = std::current_exception();
    }
    hazir.store(bakilan == liste.size() ? bakilan : bakilan | kYarida, std::memory_order_release);
    uyandir();
  }

  // Taking the mutex between the store and the wake-up: the decisions look
  // at `hazir` under it before they sleep, so none sleeps past a store.
  void uyandir() {
    { const std::lock_guard kilit(bekleme_kilidi); }
    uyanis.notify_one();
  }

  // For the decisions: see `karar_ver`.
  std::size_t bekle(std::size_t k) {
    std::size_t v = hazir.load(std::memory_order_acquire);
    if ((v & kYarida) == 0 && v < k) {
      std::unique_lock kilit(bekleme_kilidi);
      uyanis.wait(kilit, [&] {
        v = hazir.load(std::memory_order_acquire);
        return (v & kYarida) != 0 || v >= k;
      });
    }
    return (v & kYarida) != 0 ? 0 : v;
  }

  std::filesystem::path oyun_klasoru;
  std::span<const Kayit> liste;
  std::size_t isci;
  std::vector<Bakis> bakislar;
  std::atomic<std::size_t> hazir{0};
  std::mutex bekleme_kilidi;
  std::condition_variable uyanis;
  std::exception_ptr hata;  // what the first phase threw, for `bitir`
  std::jthread is;
};

OnTarama::OnTarama(const std::filesystem::path& oyun_klasoru, std::span<const Kayit> liste,
                   const std::stop_token& durdurma, std::size_t isci)
    : ic_(std::make_unique<Ic>(oyun_klasoru, liste, isci_sayisi(isci))), durdurma_(durdurma) {
  ic_->is = std::jthread([ic = ic_.get()](const std::stop_token& dur) { ic->bak(dur); });
  // The look and this thread, which reads and decides meanwhile, start on
  // processors of their own (see `paralel_calistir`).
  norel::platform::is_parcacigini_yerlestir(0);
  // The caller's stop ends the look as well.
  baglanti_.emplace(durdurma_, Durdurucu{ic_->is.get_stop_source()});
}

OnTarama::~OnTarama() {
  if (!ic_) return;
  baglanti_.reset();
  ic_->is.request_stop();
  if (ic_->is.joinable()) ic_->is.join();
}

ortak::Sonuc<TaramaSonucu> OnTarama::bitir(std::map<std::string, Giris>&& eski_kayitlar) {
  Ic& ic = *ic_;
  Gezinti g(ic.oyun_klasoru);
  auto s = karar_ve_kayitlar(ic.oyun_klasoru, g, ic.liste, ic.bakislar, eski_kayitlar, false, ic.isci, durdurma_, ic);
  // Stopped or not, the look is over before its findings go; what it threw
  // is the answer.
  if (!s) ic.is.request_stop();
  ic.is.join();
  if (ic.hata) std::rethrow_exception(ic.hata);
  return s;
}

}  // namespace norel::butunluk
