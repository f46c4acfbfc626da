#pragma once
// The character properties the text helpers (ortak/metin) need, one code
// point at a time, from the tables generated out of the Unicode Character
// Database (metin_unicode_tablolari.hpp, tools/unicode_tablolari).
#include <string>

namespace norel::ortak::unicode {

// White_Space property.
bool bosluk_mu(char32_t kod);

// Appends the full lower-case mapping of one code point, without context: a
// capital sigma stays σ here, the word-final ς is the caller's rule.
void kucuk_harf_ekle(char32_t kod, std::string& cikti);

// What the word-final sigma rule sees of a character.
enum class HarfTuru {
  kDiger,    // ends the search
  kHarfli,   // a cased letter (Cased, not Case_Ignorable)
  kGecilen,  // skipped (Case_Ignorable)
};
HarfTuru harf_turu(char32_t kod);

}  // namespace norel::ortak::unicode
