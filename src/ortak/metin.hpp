#pragma once
// Text helpers shared by every module. All texts are UTF-8.
#include <string>
#include <string_view>

namespace norel::ortak {

// Removes Unicode white space (White_Space property) at both ends.
std::string kirp(std::string_view metin);

// Unicode default lower-case mapping (full mapping, root locale): "İ" becomes
// "i̇", a final "Σ" becomes "ς". Invalid UTF-8 is passed through unchanged.
std::string kucuk_harf(std::string_view metin);

// Lower-cases the ASCII letters A–Z only; every other byte is kept. The one
// character form has no branch, so loops over it can take many bytes at once.
inline char ascii_kucuk(char c) {
  return static_cast<unsigned char>(c - 'A') < 26 ? static_cast<char>(c + ('a' - 'A')) : c;
}
std::string ascii_kucuk_harf(std::string_view metin);

// True when the bytes are well-formed UTF-8.
bool gecerli_utf8(std::string_view metin);

// Decodes bytes as UTF-8, replacing every ill-formed sequence with U+FFFD.
std::string utf8_onar(std::string_view baytlar);

// The same repair for a text about to leave the launcher (to the page, into
// a JSON line): a well-formed text, nearly every one, is handed back as it
// is without a copy.
std::string utf8_onarilmis(std::string metin);

}  // namespace norel::ortak
