#pragma once
// One entry of the patch list and the names derived from its `name`.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "ortak/json.hpp"
#include "ortak/sonuc.hpp"

namespace norel::butunluk {

// The launcher's own files in the game folder: the verification cache, its
// temporary twin, the download lock, the ending of every download's
// temporary file, and the ending of a program set aside while it ran (see
// `platform::kenar_adi`).
inline constexpr std::string_view kOnbellekDosyaAdi = "norel_dogrulama.json";
inline constexpr std::string_view kOnbellekGeciciAdi = "norel_dogrulama.json.yeni";
inline constexpr std::string_view kKilitDosyaAdi = "norel_indirme.kilit";
inline constexpr std::string_view kGeciciUzanti = "norel_indiriliyor";
inline constexpr std::string_view kKenarUzanti = "norel_kenarda";
// The note beside a download's temporary file: the temporary name followed by
// this, naming the entry (uid and size) whose bytes the file holds.
inline constexpr std::string_view kGeciciNotEki = ".not";

// The same JSON form in the patch list, the cache's `liste` and the report's
// `eksik`. The texts of a list read from JSON share one block (see
// `ortak::json::PaylasimliMetin`); they read like strings.
struct Kayit {
  using Metin = ortak::json::PaylasimliMetin;
  std::int32_t sil = 0;  // JSON `delete`: 1 marks a file to remove
  Metin name;            // relative path, `/` or `\` as separator
  std::uint64_t size = 0;
  Metin md5;  // hexadecimal, compared without regard to ASCII case
  Metin uid;  // the file's object on the patch server

  bool silinecek_mi() const { return sil == 1; }
  bool operator==(const Kayit&) const = default;
};

// The most entries a patch list may have. A real game is far below it (a
// game of 100,000 files is a fifth of it), and it bounds what the check, the
// cache and the report hold: a list under the byte cap made of minimal
// entries (`{"name":"a"}`) would otherwise run to twenty million records and
// several gigabytes in the launcher and the page. At the limit the check
// peaks at about 230 MiB (bench/guncelleme/bellek_olcumu).
inline constexpr std::size_t kEnCokKayit = 500'000;

// The patch list as the server sends it: a JSON array of entries, at most
// `en_cok` of them (refused while reading, before the next one is built).
ortak::Sonuc<std::vector<Kayit>> yama_listesi_oku(std::string_view metin, std::size_t en_cok);
inline ortak::Sonuc<std::vector<Kayit>> yama_listesi_oku(std::string_view metin) {
  return yama_listesi_oku(metin, kEnCokKayit);
}

// `name` with every `\` replaced by `/`; letter case unchanged.
std::string goreli_yol(std::string_view name);

// The game folder joined with a relative path.
std::filesystem::path hedef_yol(const std::filesystem::path& oyun_klasoru, std::string_view goreli);

// `\` to `/`, then the Unicode default lower-case mapping.
std::string onbellek_anahtari(std::string_view ad);

// The same key written into `anahtar`, whose storage is reused: a plain
// ASCII name (nearly every name) costs one pass and no allocation.
void onbellek_anahtari_yaz(std::string_view ad, std::string& anahtar);

// The player's own files (settings, logs, screenshots), by cache key.
bool oyuncu_dosyasi(std::string_view anahtar);

// Whether a path from the patch list or the report stays inside the game
// folder: not absolute, no drive letter, never climbing above the folder
// with `..`, naming something below the folder and not the folder itself.
// `/` and `\` both count as separators here.
bool guvenli_yol(std::string_view ad);

// Whether a cache key names one of the launcher's own files or anything
// below such a name ("norel_dogrulama.json/x"), a name that starts like the
// cache's temporary files, or a name that ends like a download's temporary
// file or a file set aside. `.` and `..` are resolved as written, so
// "a/../norel_indirme.kilit" counts too. A patch list may not write, delete
// or make folders of these: the cache could no longer be saved, and the lock
// would no longer keep two launchers apart.
bool baslatici_dosyasi(std::string_view anahtar);

// The player's text for an entry whose path is refused.
std::string guvensiz_yol_metni(std::string_view ad);

// The entries and deletion paths left once the launcher's own names are
// taken out.
struct AyiklananYollar {
  std::vector<Kayit> kayitlar;
  std::vector<std::string> silinecek;
  std::vector<std::string> gecilenler;  // the names taken out, in the order met
};

// Whether a name from the list or the report names one of the launcher's
// own files in the game folder (`baslatici_dosyasi`) by what it opens there:
// its text, or on Windows the own name of the entry that a short-name alias
// in it opens ("NORE~VL3.KIL" counts as norel_indirme.kilit). An alias of a
// launcher's file is treated exactly as the file's own name.
bool baslatici_dosyasi_diskte(const std::filesystem::path& oyun_klasoru, std::string_view ad);

// Checks every path of the entries and the deletion list. A path that
// `guvenli_yol` refuses is an error naming the first one. A path that names
// one of the launcher's own files — by its text, or with `oyun_klasoru` (when
// not empty) by what the name opens there (`baslatici_dosyasi_diskte`) — is no
// file of the game: it is passed over, with one line on the standard error
// stream, and the rest goes on. The value holds the lists without those; none
// when nothing was passed over (nearly always), so the caller keeps its own
// lists.
ortak::Sonuc<std::optional<AyiklananYollar>> yollari_denetle(const std::vector<Kayit>& kayitlar,
                                                             const std::vector<std::string>& silinecek = {},
                                                             const std::filesystem::path& oyun_klasoru = {});

// The same check without the lines: the caller writes them with
// `gecilenleri_bildir` once it uses the lists (a check that looks at a list
// before it knows the list stands).
ortak::Sonuc<std::optional<AyiklananYollar>> yollari_ayikla(const std::vector<Kayit>& kayitlar,
                                                            const std::vector<std::string>& silinecek = {},
                                                            const std::filesystem::path& oyun_klasoru = {});
void gecilenleri_bildir(const AyiklananYollar& yollar);

// True when both digests have the same length and agree without regard to
// the case of ASCII letters.
bool ozet_esit(std::string_view a, std::string_view b);

}  // namespace norel::butunluk

template <>
struct norel::ortak::json::Tanim<norel::butunluk::Kayit> {
  static constexpr auto alanlar =
      std::tuple{alan("delete", &norel::butunluk::Kayit::sil), zorunlu("name", &norel::butunluk::Kayit::name),
                 alan("size", &norel::butunluk::Kayit::size), alan("md5", &norel::butunluk::Kayit::md5),
                 alan("uid", &norel::butunluk::Kayit::uid)};
};
