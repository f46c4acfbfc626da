#pragma once
// UTF-8 reading and writing for the text helpers (ortak/metin). Ill-formed
// bytes are read the way the Unicode standard recommends for U+FFFD
// substitution ("maximal subpart"): a sequence that breaks off after a valid
// beginning is one error that covers that beginning, any other bad byte is an
// error of its own. ICU and the WHATWG decoder read the same way, so a
// repaired text has as many U+FFFD as a browser would show.
#include <cstddef>
#include <string>
#include <string_view>

namespace norel::ortak::utf8 {

// Returned for an ill-formed sequence; above every code point.
inline constexpr char32_t kHatali = 0xFFFF'FFFF;

// The code point that starts at byte i, or kHatali; i is moved past what was
// read (at least one byte). i must be below s.size().
inline char32_t oku(std::string_view s, std::size_t& i) {
  const auto ilk = static_cast<unsigned char>(s[i++]);
  if (ilk < 0x80) return ilk;
  // The allowed range of the second byte depends on the first: it rules out
  // overlong forms (E0, F0), surrogates (ED) and code points above U+10FFFF
  // (F4). Every later byte is 80..BF.
  int kalan;
  char32_t kod;
  unsigned char alt = 0x80, ust = 0xBF;
  if (ilk >= 0xC2 && ilk <= 0xDF) {
    kalan = 1;
    kod = ilk & 0x1F;
  } else if (ilk >= 0xE0 && ilk <= 0xEF) {
    kalan = 2;
    kod = ilk & 0x0F;
    if (ilk == 0xE0) alt = 0xA0;
    if (ilk == 0xED) ust = 0x9F;
  } else if (ilk >= 0xF0 && ilk <= 0xF4) {
    kalan = 3;
    kod = ilk & 0x07;
    if (ilk == 0xF0) alt = 0x90;
    if (ilk == 0xF4) ust = 0x8F;
  } else {
    return kHatali;  // 80..C1 and F5..FF never start a sequence
  }
  for (; kalan > 0; --kalan) {
    if (i == s.size()) return kHatali;
    const auto bayt = static_cast<unsigned char>(s[i]);
    if (bayt < alt || bayt > ust) return kHatali;  // not consumed: it may start the next sequence
    kod = (kod << 6) | (bayt & 0x3F);
    ++i;
    alt = 0x80;
    ust = 0xBF;
  }
  return kod;
}

// Appends the UTF-8 form of a code point (not a surrogate, at most U+10FFFF).
inline void yaz(char32_t kod, std::string& cikti) {
  if (kod < 0x80) {
    cikti += static_cast<char>(kod);
  } else if (kod < 0x800) {
    cikti += static_cast<char>(0xC0 | (kod >> 6));
    cikti += static_cast<char>(0x80 | (kod & 0x3F));
  } else if (kod < 0x10000) {
    cikti += static_cast<char>(0xE0 | (kod >> 12));
    cikti += static_cast<char>(0x80 | ((kod >> 6) & 0x3F));
    cikti += static_cast<char>(0x80 | (kod & 0x3F));
  } else {
    cikti += static_cast<char>(0xF0 | (kod >> 18));
    cikti += static_cast<char>(0x80 | ((kod >> 12) & 0x3F));
    cikti += static_cast<char>(0x80 | ((kod >> 6) & 0x3F));
    cikti += static_cast<char>(0x80 | (kod & 0x3F));
  }
}

}  // namespace norel::ortak::utf8
