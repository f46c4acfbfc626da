#include "ortak/metin.hpp"

#include <cstdint>
#include <cstring>

#include "ortak/metin_unicode.hpp"
#include "ortak/metin_utf8.hpp"

namespace norel::ortak {

namespace {

constexpr char32_t kBuyukSigma = 0x03A3;
constexpr char32_t kSonSigma = 0x03C2;

// Whether a cased letter follows byte i, case-ignorable characters skipped.
// Ill-formed bytes end the search like any other character.
bool ardindan_harf_var(std::string_view metin, std::size_t i) {
  while (i < metin.size()) {
    const auto tur = unicode::harf_turu(utf8::oku(metin, i));
    if (tur != unicode::HarfTuru::kGecilen) return tur == unicode::HarfTuru::kHarfli;
  }
  return false;
}

// Whether a cased letter comes before byte i, case-ignorable characters
// skipped. The bytes before i are well-formed UTF-8.
bool oncesinde_harf_var(std::string_view metin, std::size_t i) {
  while (i > 0) {
    --i;
    while (i > 0 && (static_cast<unsigned char>(metin[i]) & 0xC0) == 0x80) --i;
    std::size_t k = i;
    const auto tur = unicode::harf_turu(utf8::oku(metin, k));
    if (tur != unicode::HarfTuru::kGecilen) return tur == unicode::HarfTuru::kHarfli;
  }
  return false;
}

// The first byte at or after i that is not ASCII, or the end: eight bytes
// at a time, since nearly all text the launcher reads is ASCII.
std::size_t ascii_sonu(std::string_view metin, std::size_t i) {
  constexpr std::uint64_t kUstBitler = 0x8080808080808080u;
  for (std::uint64_t sekiz; i + 8 <= metin.size(); i += 8) {
    std::memcpy(&sekiz, metin.data() + i, 8);
    if (sekiz & kUstBitler) break;
  }
  while (i < metin.size() && static_cast<unsigned char>(metin[i]) < 0x80) ++i;
  return i;
}

}  // namespace

std::string kirp(std::string_view metin) {
  std::size_t bas = 0;
  while (bas < metin.size()) {
    std::size_t i = bas;
    if (!unicode::bosluk_mu(utf8::oku(metin, i))) break;
    bas = i;
  }
  std::size_t son = bas;
  for (std::size_t i = bas; i < metin.size();) {
    if (!unicode::bosluk_mu(utf8::oku(metin, i))) son = i;
  }
  return std::string(metin.substr(bas, son - bas));
}

std::string kucuk_harf(std::string_view metin) {
  // Game file names are mostly ASCII: up to the first other byte no table is
  // needed.
  std::size_t i = ascii_sonu(metin, 0);
  std::string cikti = ascii_kucuk_harf(metin.substr(0, i));
  if (i == metin.size()) return cikti;
  cikti.reserve(metin.size() + 8);
  while (i < metin.size()) {
    if (static_cast<unsigned char>(metin[i]) < 0x80) {
      cikti += ascii_kucuk(metin[i++]);
      continue;
    }
    const std::size_t bas = i;
    const char32_t kod = utf8::oku(metin, i);
    if (kod == utf8::kHatali) return std::string(metin);
    // Final_Sigma, the one context rule of the root locale: Σ at the end of
    // a word (a cased letter before it, none after it) becomes ς.
    if (kod == kBuyukSigma && oncesinde_harf_var(metin, bas) && !ardindan_harf_var(metin, i)) {
      utf8::yaz(kSonSigma, cikti);
    } else {
      unicode::kucuk_harf_ekle(kod, cikti);
    }
  }
  return cikti;
}

std::string ascii_kucuk_harf(std::string_view metin) {
  std::string s(metin);
  for (char& c : s) c = ascii_kucuk(c);
  return s;
}

bool gecerli_utf8(std::string_view metin) {
  for (std::size_t i = ascii_sonu(metin, 0); i < metin.size(); i = ascii_sonu(metin, i)) {
    if (utf8::oku(metin, i) == utf8::kHatali) return false;
  }
  return true;
}

std::string utf8_onarilmis(std::string metin) {
  if (gecerli_utf8(metin)) return metin;
  return utf8_onar(metin);
}

std::string utf8_onar(std::string_view baytlar) {
  std::string cikti;
  cikti.reserve(baytlar.size());
  // Well-formed runs are copied whole; only an ill-formed sequence splits one.
  std::size_t duz = 0;
  for (std::size_t i = ascii_sonu(baytlar, 0); i < baytlar.size(); i = ascii_sonu(baytlar, i)) {
    const std::size_t bas = i;
    if (utf8::oku(baytlar, i) == utf8::kHatali) {
      cikti.append(baytlar.substr(duz, bas - duz));
      cikti += "\xEF\xBF\xBD";
      duz = i;
    }
  }
  cikti.append(baytlar.substr(duz));
  return cikti;
}

}  // namespace norel::ortak
