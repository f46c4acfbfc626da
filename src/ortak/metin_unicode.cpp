/*
 * Classifies and lower-cases single code points by binary search in sorted range tables. Each
 * search yields one candidate range, which the caller must still test, since code points may fall
 * in gaps between ranges. Nothing is kept between calls.
 */
#include "ortak/metin_unicode.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "ortak/metin_unicode_tablolari.hpp"
#include "ortak/metin_utf8.hpp"

namespace norel::ortak::unicode {

namespace {

// The table's last entry whose first code point is at most kod, or nullptr.
const auto* son_baslayan(const auto& tablo, char32_t kod) {
  const auto sonraki = std::upper_bound(std::begin(tablo), std::end(tablo), kod,
                                        [](char32_t k, const auto& girdi) { return k < girdi.ilk; });
  // The entry before the first one starting beyond kod is the only candidate; a kod below the
  // whole table has none.
  return sonraki == std::begin(tablo) ? nullptr : &*(sonraki - 1);
}

bool aralikta(const auto& tablo, char32_t kod) {
  // In kBosluklar, 0x0086 finds the range 0x0085 but fails the end test.
  const auto* aralik = son_baslayan(tablo, kod);
  return aralik && kod <= aralik->son;
}

// White_Space has been this fixed list since Unicode 6.3.
constexpr Aralik kBosluklar[] = {{0x0009, 0x000D}, {0x0020, 0x0020}, {0x0085, 0x0085}, {0x00A0, 0x00A0},
                                 {0x1680, 0x1680}, {0x2000, 0x200A}, {0x2028, 0x2029}, {0x202F, 0x202F},
                                 {0x205F, 0x205F}, {0x3000, 0x3000}};

// The tables are searched by their first code points.
constexpr bool sirali(const auto& tablo) {
  return std::is_sorted(std::begin(tablo), std::end(tablo), [](const auto& a, const auto& b) { return a.ilk < b.ilk; });
}
static_assert(sirali(kKucukHarfAraliklari) && sirali(kHarfliAraliklar) && sirali(kGecilenAraliklar) &&
              sirali(kBosluklar));

}  // namespace

bool bosluk_mu(char32_t kod) { return aralikta(kBosluklar, kod); }

void kucuk_harf_ekle(char32_t kod, std::string& cikti) {
  // Searched first, because these mappings can yield several code points; zeros are unused slots.
  for (const auto& ozel : kOzelKucukHarfler) {
    if (ozel.kod != kod) continue;
    for (char32_t k : ozel.kucuk) {
      if (k != 0) utf8::yaz(k, cikti);
    }
    return;
  }
  if (const auto* aralik = son_baslayan(kKucukHarfAraliklari, kod)) {
    const char32_t uzaklik = kod - aralik->ilk;
    // With adim 2, ilk + 1 stays unchanged while ilk + 2 is shifted by fark; adet bounds the
    // steps.
    if (uzaklik % aralik->adim == 0 && uzaklik / aralik->adim < aralik->adet)
      kod = static_cast<char32_t>(static_cast<std::int32_t>(kod) + aralik->fark);
  }
  utf8::yaz(kod, cikti);
}

HarfTuru harf_turu(char32_t kod) {
  // Tested first, so a code point in both tables counts as skipped.
  if (aralikta(kGecilenAraliklar, kod)) return HarfTuru::kGecilen;
  return aralikta(kHarfliAraliklar, kod) ? HarfTuru::kHarfli : HarfTuru::kDiger;
}

}  // namespace norel::ortak::unicode
