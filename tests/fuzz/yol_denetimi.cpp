// The patch list's path check and the names derived from a list entry.
//
// A name the check accepts, joined to the game folder the way the download
// joins it, stays strictly below that folder once `.` and `..` are resolved;
// it holds no NUL, starts with no separator and names no drive. The check
// gives the same verdict for the entry whether it is read alone or in a
// list, as an entry or as a deletion, and refuses the launcher's own files. The cache key keeps the path's shape: no
// `\` and exactly as many
// `/` as the relative path, valid UTF-8 from valid UTF-8, and plain ASCII
// letters in small case for an ASCII name.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <ranges>
#include <string>
#include <string_view>

#include "butunluk/kayit.hpp"
#include "ortak/metin.hpp"
#include "ozellik.hpp"

namespace {

bool ascii_mi(std::string_view s) {
  return std::ranges::all_of(s, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

void yol_denetle(std::string_view ad) {
  namespace fs = std::filesystem;
  const bool kabul =
      norel::butunluk::guvenli_yol(ad) && !norel::butunluk::baslatici_dosyasi(norel::butunluk::onbellek_anahtari(ad));

  norel::butunluk::Kayit kayit;
  kayit.name = std::string(ad);
  // A safe path is kept unless it names the launcher's own file, which is
  // passed over; an unsafe one refuses the list.
  const auto karar = [](const auto& d) { return d.has_value() && !d->has_value(); };
  OZELLIK(karar(norel::butunluk::yollari_denetle({kayit})) == kabul, ad, "liste kaydı olarak farklı karar");
  OZELLIK(karar(norel::butunluk::yollari_denetle({}, {std::string(ad)})) == kabul, ad,
          "silinecek olarak farklı karar");
  OZELLIK(norel::butunluk::yollari_denetle({kayit}).has_value() == norel::butunluk::guvenli_yol(ad), ad,
          "güvensiz yol farklı karar");

  if (kabul) {
    OZELLIK(ad.find('\0') == std::string_view::npos, ad, "NUL içeren yol kabul edildi");
    OZELLIK(!ad.empty() && ad.front() != '/' && ad.front() != '\\', ad, "mutlak yol kabul edildi");
    const bool surucu = ad.size() >= 2 && ad[1] == ':' && ((ad[0] | 0x20) >= 'a' && (ad[0] | 0x20) <= 'z');
    OZELLIK(!surucu, ad, "sürücü harfli yol kabul edildi");

    const fs::path oyun = "/oyun/klasoru";
    const fs::path hedef = norel::butunluk::hedef_yol(oyun, norel::butunluk::goreli_yol(ad)).lexically_normal();
    const fs::path goreli = hedef.lexically_relative(oyun);
    const bool icinde = !goreli.empty() && *goreli.begin() != ".." && goreli != "." && !goreli.is_absolute();
    OZELLIK(icinde, ad, "hedef: " + hedef.string() + "\ngöreli: " + goreli.string());
  }

  const std::string goreli = norel::butunluk::goreli_yol(ad);
  const std::string anahtar = norel::butunluk::onbellek_anahtari(ad);
  OZELLIK(anahtar.find('\\') == std::string::npos, ad, "anahtar: " + anahtar);
  OZELLIK(std::ranges::count(anahtar, '/') == std::ranges::count(goreli, '/'), ad, "anahtar: " + anahtar);
  if (norel::ortak::gecerli_utf8(ad)) OZELLIK(norel::ortak::gecerli_utf8(anahtar), ad, "anahtar: " + anahtar);
  if (ascii_mi(ad)) OZELLIK(anahtar == norel::ortak::ascii_kucuk_harf(goreli), ad, "anahtar: " + anahtar);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* veri, std::size_t boyut) {
  yol_denetle(std::string_view(reinterpret_cast<const char*>(veri), boyut));
  return 0;
}
