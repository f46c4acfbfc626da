/*
 * Checks an address in three steps, each able to refuse it: every byte, then the shape of the
 * scheme before the first colon, then the lowercased scheme against a fixed list.
 */
#include "kabuk/adres.hpp"

#include <array>

namespace norel::kabuk {

namespace {

char kucuk(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool harf(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool rakam(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool adres_acilabilir(std::string_view adres) {
  // Unsigned, because where char is signed the UTF-8 bytes from 0x80 up would be negative and fail
  // the 0x20 test.
  for (unsigned char c : adres) {
    if (c <= 0x20 || c == 0x7f) return false;
  }
  // scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"
  const auto iki_nokta = adres.find(':');
  if (iki_nokta == std::string_view::npos || iki_nokta == 0 || !harf(adres[0])) return false;
  std::string sema;
  for (char c : adres.substr(0, iki_nokta)) {
    if (!harf(c) && !rakam(c) && c != '+' && c != '-' && c != '.') return false;
    sema.push_back(kucuk(c));
  }
  static constexpr std::array<std::string_view, 4> izinli{"http", "https", "mailto", "tel"};
  for (auto s : izinli) {
    // A bare "tel:" is refused: its size 4 is not above 3 + 1.
    if (s == sema) return adres.size() > iki_nokta + 1;
  }
  return false;
}

std::string adres_reddi(std::string_view adres) { return "Bu adres açılamaz: " + std::string(adres); }

}  // namespace norel::kabuk
