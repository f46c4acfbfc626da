#include "ortak/metin.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Metin, KirpUnicodeBosluklari) {
  struct {
    std::string girdi, beklenen;
  } durumlar[] = {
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
      {"   ", ""},
      {"", ""},
      {"\xE2\x80\x8B"
       "ad",
       "\xE2\x80\x8B"
       "ad"},  // zero-width space is not white space
  };
  for (const auto& d : durumlar) EXPECT_EQ(norel::ortak::kirp(d.girdi), d.beklenen) << d.girdi;
}

TEST(Metin, KucukHarfUnicodeVarsayilanEslemesi) {
  struct {
    std::string girdi, beklenen;
  } durumlar[] = {
      {"Data/UI/Font.DAT", "data/ui/font.dat"},
      {"İSTANBUL", "i\xCC\x87stanbul"},  // İ → i + combining dot above
      {"ΟΔΟΣ", "οδος"},                  // final sigma
      {"ÇĞÖŞÜI", "çğöşüi"},              // root locale: I → i, not ı
      {"ÄÖÜ/ẞ", "äöü/ß"},
  };
  for (const auto& d : durumlar) EXPECT_EQ(norel::ortak::kucuk_harf(d.girdi), d.beklenen) << d.girdi;
  // Ill-formed bytes are left as they are.
  EXPECT_EQ(norel::ortak::kucuk_harf("A\xFF"), "A\xFF");
}

TEST(Metin, AsciiKucukHarfYalnizAdanZye) { EXPECT_EQ(norel::ortak::ascii_kucuk_harf("  ÇaĞrI Ab "), "  ÇaĞri ab "); }

TEST(Metin, Utf8Onarimi) {
  EXPECT_TRUE(norel::ortak::gecerli_utf8("çğ😀"));
  EXPECT_FALSE(norel::ortak::gecerli_utf8("\xC3"));
  EXPECT_FALSE(norel::ortak::gecerli_utf8("\xED\xA0\x80"));  // encoded surrogate
  EXPECT_EQ(norel::ortak::utf8_onar("a\xFF"
                                    "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(norel::ortak::utf8_onar("\xE2\x82"), "\xEF\xBF\xBD");  // truncated sequence → one U+FFFD
  EXPECT_EQ(norel::ortak::utf8_onar("ç"), "ç");
}

}  // namespace
