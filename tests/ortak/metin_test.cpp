// The text helpers' table of cases; the same file runs on Linux and, built
// with the cross compiler, under Wine (tests/windows). The comparison with
// ICU for every code point is metin_icu_test.cpp (Linux only).
#include "ortak/metin.hpp"

#include <gtest/gtest.h>

namespace {

struct Durum {
  std::string girdi, beklenen;
};

TEST(Metin, KirpUnicodeBosluklari) {
  const Durum durumlar[] = {
      {"  ad  ", "ad"},
      {"\t\n ad\r\n", "ad"},
      {"\xC2\xA0"
       "ad"
       "\xE3\x80\x80",
       "ad"},  // no-break space, ideographic space
      {"\xE2\x80\x83"
       "a b"
       "\xE2\x80\xA8",
       "a b"},  // em space, line separator
      {"\xC2\x85\xE1\x9A\x80"
       "ad"
       "\xE2\x80\xAF\xE2\x81\x9F",
       "ad"},  // next line, ogham space mark; narrow no-break, medium mathematical space
      {"\x0B\x0C"
       "ad\xE2\x80\x8A\xE2\x80\xA9",
       "ad"},  // vertical tab, form feed; hair space, paragraph separator
      {"   ", ""},
      {"", ""},
      {"\xE2\x80\x8B"
       "ad",
       "\xE2\x80\x8B"
       "ad"},  // zero-width space is not white space
      {"\xEF\xBB\xBF"
       "ad",
       "\xEF\xBB\xBF"
       "ad"},  // nor is the byte order mark
      {"\xE1\xA0\x8E"
       "ad",
       "\xE1\xA0\x8E"
       "ad"},  // nor the Mongolian vowel separator (since Unicode 6.3)
      {" \xFF"
       "a \xC3 ",
       "\xFF"
       "a \xC3"},  // ill-formed bytes are kept, and stop the trimming
  };
  for (const auto& d : durumlar) EXPECT_EQ(norel::ortak::kirp(d.girdi), d.beklenen) << d.girdi;
}

TEST(Metin, KucukHarfUnicodeVarsayilanEslemesi) {
  const Durum durumlar[] = {
      {"Data/UI/Font.DAT", "data/ui/font.dat"},
      {"İSTANBUL", "i\xCC\x87stanbul"},  // İ → i + combining dot above
      {"ÇĞÖŞÜI", "çğöşüi"},              // root locale: I → i, not ı
      {"ÄÖÜ/ẞ", "äöü/ß"},
      {"ǅǄǈ", "ǆǆǉ"},                           // title-case and upper-case digraphs
      {"\u2126\u212A\u212B", "\u03C9k\u00E5"},  // ohm, kelvin and angstrom signs
      {"ⅫⒶＺ", "ⅻⓐｚ"},                         // roman numeral, circled letter, full-width letter
      {"𐐀𞤀𐲀", "𐐨𞤢𐳀"},         // Deseret, Adlam, Old Hungarian (four-byte forms)
      {"ⱯꞫ", "ɐɜ"},                         // far targets in other blocks
      {"ßŉǰ", "ßŉǰ"},                           // only the upper-case forms grow; lower case stays
      {"ǈ\xC3\x80", "ǉà"},
      // The word-final sigma: a cased letter before it and none after,
      // case-ignorable characters skipped on both sides.
      {"ΟΔΟΣ", "οδος"},
      {"Σ", "σ"},
      {"ΣΑ", "σα"},
      {"ΑΣΑ", "ασα"},
      {"ΑΣ ΟΣ", "ας ος"},
      {"ΑΣ.", "ας."},
      {"ΣΣ", "σς"},
      {"Α'Σ", "α'ς"},                // apostrophe is case-ignorable
      {"ΑΣ'Α", "ασ'α"},              // also after the sigma
      {"ΑΣ\xCC\x81", "ας\xCC\x81"},  // combining acute accent
      {"1Σ", "1σ"},                  // a digit is not cased
      {"ʰΣ", "ʰσ"},                  // modifier letter: cased, yet skipped as case-ignorable
      {"ΑʰΣ", "αʰς"},
      {"ΑΣʰΒ", "ασʰβ"},
  };
  for (const auto& d : durumlar) EXPECT_EQ(norel::ortak::kucuk_harf(d.girdi), d.beklenen) << d.girdi;
  // Ill-formed bytes leave the whole text as it is.
  for (const char* hatali : {"A\xFF", "ÇA\xC3", "Σ\xED\xA0\x80", "\xC0\xAFZ"}) {
    EXPECT_EQ(norel::ortak::kucuk_harf(hatali), hatali);
  }
}

TEST(Metin, AsciiKucukHarfYalnizAdanZye) { EXPECT_EQ(norel::ortak::ascii_kucuk_harf("  ÇaĞrI Ab "), "  ÇaĞri ab "); }

// Every ill-formed sequence becomes U+FFFD as the Unicode standard's
// "maximal subpart" practice counts them: a valid beginning cut short is one
// U+FFFD, every other bad byte one of its own.
TEST(Metin, Utf8Onarimi) {
  const std::string r = "\xEF\xBF\xBD";
  const Durum durumlar[] = {
      {"ç", "ç"},
      {"a😀\xF4\x8F\xBF\xBF", "a😀\xF4\x8F\xBF\xBF"},  // up to U+10FFFF
      {std::string("\x00\x7F", 2), std::string("\x00\x7F", 2)},
      {"a\xFF"
       "b",
       "a" + r + "b"},
      {"\xE2\x82", r},  // truncated sequence → one U+FFFD
      {"\xF0\x9F\x98", r},
      {"\xE2\x82"
       "a",
       r + "a"},
      {"\xC3\xC3\xA7", r + "ç"},  // the second lead byte starts anew
      {"\x80\xBF", r + r},        // lone trail bytes
      {"\xC0\xAF", r + r},        // overlong '/'
      {"\xC1\xBF", r + r},
      {"\xE0\x80\xAF", r + r + r},  // overlong three-byte form
      {"\xE0\x9F\xBF", r + r + r},
      {"\xED\xA0\x80", r + r + r},  // encoded surrogate
      {"\xED\xBF\xBF", r + r + r},
      {"\xF0\x8F\xBF\xBF", r + r + r + r},  // overlong four-byte form
      {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
      {"\xF5\x80\x80\x80", r + r + r + r},
      {"\xF8\x88\x80\x80\x80", r + r + r + r + r},  // the old five-byte form
      {"\xFE\xFF", r + r},
      {"\xF1\x80\x80\xE1\x80\xC2", r + r + r},
      {"\xF4\x8F\xBF"
       "A",
       r + "A"},
  };
  for (const auto& d : durumlar) {
    EXPECT_EQ(norel::ortak::utf8_onar(d.girdi), d.beklenen) << d.girdi;
    EXPECT_EQ(norel::ortak::gecerli_utf8(d.girdi), d.girdi == d.beklenen) << d.girdi;
  }
  // Long ASCII runs are skipped several bytes at a time: a bad byte or a
  // letter at every position around those steps, and runs before and after.
  for (std::size_t on = 0; on < 20; ++on) {
    for (std::size_t arka = 0; arka < 20; arka += 7) {
      const std::string a(on, 'a'), b(arka, 'b');
      EXPECT_EQ(norel::ortak::utf8_onar(a + "\xFF" + b), a + r + b) << on << " " << arka;
      EXPECT_EQ(norel::ortak::utf8_onar(a + "\xC3\xA7" + b + "\xC3"), a + "ç" + b + r) << on << " " << arka;
      EXPECT_FALSE(norel::ortak::gecerli_utf8(a + "\xFF" + b)) << on << " " << arka;
      EXPECT_TRUE(norel::ortak::gecerli_utf8(a + "ş" + b)) << on << " " << arka;
    }
  }
}

}  // namespace
