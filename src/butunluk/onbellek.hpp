#pragma once
// The verification cache `norel_dogrulama.json` in the game folder: for every
// file last proved correct, its size, time and accepted digest, plus the last
// patch list received in full and its entity tag.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "butunluk/kayit.hpp"
#include "ortak/json.hpp"
#include "platform/sinirli_klasor.hpp"

namespace norel::butunluk {

// One file's record, under its cache key.
struct Giris {
  std::uint64_t b = 0;  // size in bytes when proved
  std::uint64_t z = 0;  // modification time in whole ms since the epoch (0 before it)
  Kayit::Metin m;       // the accepted digest
  bool operator==(const Giris&) const = default;
};

struct Onbellek {
  std::string surum;  // entity tag of `liste`, exactly as the server sent it
  std::uint64_t zaman = 0;
  std::vector<Kayit> liste;
  std::map<std::string, Giris> dosyalar;  // by cache key, written in byte order

  void ekle(std::string anahtar, Giris giris) { dosyalar.insert_or_assign(std::move(anahtar), std::move(giris)); }
  void cikar(const std::string& anahtar) { dosyalar.erase(anahtar); }
  // `zaman` becomes the current time in whole seconds since the epoch.
  void zamani_guncelle();
};

// Never fails: a missing or unreadable file gives the empty cache. Anything
// but a missing file or a regular one (a folder, a pipe, a link, a file that
// cannot be read) also says so in one line on the standard error stream.
Onbellek onbellek_yukle(const std::filesystem::path& oyun_klasoru);
Onbellek onbellek_yukle(const norel::platform::SinirliKlasor& oyun_klasoru);

// Writes the whole text to a temporary file of this save's own beside the
// cache (its name starts with `kOnbellekGeciciAdi` and a dot), readable by
// its owner only, makes it durable and renames it over the cache, so the
// cache file is always one whole document, also when two saves run at once.
// Failures go to the standard error stream as one line and are not reported.
void onbellek_kaydet(const std::filesystem::path& oyun_klasoru, const Onbellek& onbellek);
void onbellek_kaydet(const norel::platform::SinirliKlasor& oyun_klasoru, const Onbellek& onbellek);

// Whether the record vouches for a file of this entry: it holds the file's
// current size and time and the entry's digest.
bool giris_gecerli(const Giris& giris, const Kayit& kayit, const norel::platform::DosyaBilgisi& bilgi);

}  // namespace norel::butunluk

template <>
struct norel::ortak::json::Tanim<norel::butunluk::Giris> {
  static constexpr auto alanlar =
      std::tuple{zorunlu("b", &norel::butunluk::Giris::b), zorunlu("z", &norel::butunluk::Giris::z),
                 zorunlu("m", &norel::butunluk::Giris::m)};
};

template <>
struct norel::ortak::json::Tanim<norel::butunluk::Onbellek> {
  static constexpr auto alanlar = std::tuple{
      alan("surum", &norel::butunluk::Onbellek::surum), alan("zaman", &norel::butunluk::Onbellek::zaman),
      alan("liste", &norel::butunluk::Onbellek::liste), alan("dosyalar", &norel::butunluk::Onbellek::dosyalar)};
};

namespace norel::butunluk {

// The cache read in two goes, for a check that looks at the folder before
// the records are read: the first, on construction, maps the file and reads
// what comes before the records (the tag, the time and the list, in the
// order this program writes them); `bitir` reads on, on another thread if
// the caller likes, and gives the cache (`onbellek_yukle` is the two goes
// one after the other). The list `liste` shows keeps its elements where they are
// in the cache `bitir` gives, and while this value lives.
class OnbellekOkumasi {
 public:
  explicit OnbellekOkumasi(const norel::platform::SinirliKlasor& oyun_klasoru);
  // The reading points into the text this value holds.
  OnbellekOkumasi(const OnbellekOkumasi&) = delete;
  OnbellekOkumasi& operator=(const OnbellekOkumasi&) = delete;

  // The cache's list when the first go read it and stopped at the records;
  // null otherwise (no list before them, or no cache to read so far).
  const std::vector<Kayit>* liste() const;
  // Once only.
  Onbellek bitir();

 private:
  // The fields before the records, the records, in the order written.
  static constexpr std::size_t kListe = 2;
  static constexpr std::size_t kDosyalar = 3;
  static_assert(std::get<kListe>(ortak::json::Tanim<Onbellek>::alanlar).ad == "liste");
  static_assert(std::get<kDosyalar>(ortak::json::Tanim<Onbellek>::alanlar).ad == "dosyalar");
  using Okuma = ortak::json::IkiAdimdaOkuma<Onbellek, kDosyalar>;
  norel::platform::DosyaIcerigi metin_;
  std::optional<Okuma> okuma_;
};

}  // namespace norel::butunluk
