// The text helpers against the system's ICU, the reference they replace:
// every code point, the word-final sigma next to every code point, and
// ill-formed byte sequences (all short ones over the bytes where UTF-8's
// rules change, all two-byte ones, and random longer ones). Linux only: the
// Windows build has no ICU.
#include <gtest/gtest.h>
#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ortak/metin.hpp"
#include "ortak/metin_unicode_tablolari.hpp"

namespace {

namespace metin = norel::ortak;

// The reference: the same contracts written with ICU (U8_NEXT reads
// ill-formed bytes as maximal subparts, u_isUWhiteSpace is White_Space,
// ucasemap_utf8ToLower with the root locale is the full lower-case mapping).
class Icu {
 public:
  Icu() {
    UErrorCode durum = U_ZERO_ERROR;
    harita_.reset(ucasemap_open("", U_FOLD_CASE_DEFAULT, &durum));
    if (U_FAILURE(durum)) throw std::runtime_error(u_errorName(durum));
  }

  static bool gecerli(std::string_view s) {
    for (int32_t i = 0; i < static_cast<int32_t>(s.size());) {
      if (sonraki(s, i) < 0) return false;
    }
    return true;
  }

  static std::string onar(std::string_view s) {
    std::string cikti;
    for (int32_t i = 0; i < static_cast<int32_t>(s.size());) {
      const int32_t bas = i;
      if (sonraki(s, i) < 0) {
        cikti += "\xEF\xBF\xBD";
      } else {
        cikti.append(s.substr(static_cast<std::size_t>(bas), static_cast<std::size_t>(i - bas)));
      }
    }
    return cikti;
  }

  static std::string kirp(std::string_view s) {
    const auto n = static_cast<int32_t>(s.size());
    int32_t bas = 0;
    while (bas < n) {
      int32_t i = bas;
      const UChar32 c = sonraki(s, i);
      if (c < 0 || !u_isUWhiteSpace(c)) break;
      bas = i;
    }
    int32_t son = bas;
    for (int32_t i = bas; i < n;) {
      const UChar32 c = sonraki(s, i);
      if (c < 0 || !u_isUWhiteSpace(c)) son = i;
    }
    return std::string(s.substr(static_cast<std::size_t>(bas), static_cast<std::size_t>(son - bas)));
  }

  std::string kucuk_harf(std::string_view s) const {
    if (!gecerli(s)) return std::string(s);
    std::string cikti(s.size() * 3 + 4, '\0');
    UErrorCode durum = U_ZERO_ERROR;
    const int32_t n = ucasemap_utf8ToLower(harita_.get(), cikti.data(), static_cast<int32_t>(cikti.size()), s.data(),
                                           static_cast<int32_t>(s.size()), &durum);
    if (U_FAILURE(durum)) throw std::runtime_error(u_errorName(durum));
    cikti.resize(static_cast<std::size_t>(n));
    return cikti;
  }

 private:
  static UChar32 sonraki(std::string_view s, int32_t& i) {
    UChar32 c;
    U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), i, static_cast<int32_t>(s.size()), c);
    return c;
  }

  std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> harita_{nullptr, &ucasemap_close};
};

std::string kodla(UChar32 c) {
  std::string s(4, '\0');
  int32_t n = 0;
  U8_APPEND_UNSAFE(reinterpret_cast<uint8_t*>(s.data()), n, c);
  s.resize(static_cast<std::size_t>(n));
  return s;
}

std::string onaltilik(std::string_view s) {
  static constexpr char kRakamlar[] = "0123456789ABCDEF";
  std::string h;
  for (unsigned char b : s) {
    if (!h.empty()) h += ' ';
    h += kRakamlar[b >> 4];
    h += kRakamlar[b & 0xF];
  }
  return h;
}

// Counts the differences and shows the first few: a wrong table entry would
// otherwise flood the output with thousands of lines.
class Karsilastirma {
 public:
  template <typename T>
  void esit(const char* islev, std::string_view girdi, const T& bizim, const T& icu) {
    ++denenen_;
    if (bizim == icu) return;
    if (++farkli_ <= kGosterilen) {
      ADD_FAILURE() << islev << "(" << onaltilik(girdi) << "): " << goster(bizim) << ", ICU: " << goster(icu);
    }
  }
  ~Karsilastirma() {
    EXPECT_EQ(farkli_, 0u) << denenen_ << " karşılaştırmadan " << farkli_ << " tanesi farklı";
    EXPECT_GT(denenen_, 0u);
  }

 private:
  static constexpr unsigned kGosterilen = 10;
  static std::string goster(const std::string& s) { return "[" + onaltilik(s) + "]"; }
  static std::string goster(bool b) { return b ? "true" : "false"; }
  unsigned long denenen_ = 0;
  unsigned long farkli_ = 0;
};

TEST(MetinIcu, AyniUnicodeSurumu) {
  // The tables and ICU must come from the same Unicode version, or the
  // comparisons below report the characters the versions differ in.
  EXPECT_TRUE(std::string_view(norel::ortak::unicode::kSurum).starts_with(U_UNICODE_VERSION "."))
      << "tablolar: " << norel::ortak::unicode::kSurum << ", ICU: " << U_UNICODE_VERSION;
}

TEST(MetinIcu, HerKodNoktasi) {
  const Icu icu;
  Karsilastirma k;
  const std::string sigma = "\xCE\xA3", alfa = "\xCE\x91";
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    if (U_IS_SURROGATE(c)) continue;
    const std::string s = kodla(c);
    k.esit("gecerli_utf8", s, metin::gecerli_utf8(s), true);
    k.esit("utf8_onar", s, metin::utf8_onar(s), s);
    for (const std::string& g : {s, s + "x" + s, "x" + s + "x"}) {
      k.esit("kirp", g, metin::kirp(g), Icu::kirp(g));
    }
    // The character alone, then as what the word-final sigma rule sees
    // before and after a Σ: cased, case-ignorable, or neither.
    for (const std::string& g : {s, s + sigma, alfa + s + sigma, alfa + sigma + s, alfa + sigma + s + alfa}) {
      k.esit("kucuk_harf", g, metin::kucuk_harf(g), icu.kucuk_harf(g));
    }
  }
}

// Every byte sequence up to four long over the bytes where UTF-8's rules
// change (ASCII, trail ranges, lead ranges and their edges); every sequence
// of two bytes; random sequences of up to sixteen bytes mixing those bytes
// with well-formed characters.
TEST(MetinIcu, HataliBaytDizileri) {
  static constexpr unsigned char kSinirlar[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1,
                                                0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3,
                                                0xF4, 0xF5, 0xF7, 0xF8, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF};
  const Icu icu;
  Karsilastirma k;
  const auto karsilastir = [&](const std::string& s) {
    k.esit("gecerli_utf8", s, metin::gecerli_utf8(s), Icu::gecerli(s));
    k.esit("utf8_onar", s, metin::utf8_onar(s), Icu::onar(s));
    k.esit("kirp", s, metin::kirp(s), Icu::kirp(s));
    k.esit("kucuk_harf", s, metin::kucuk_harf(s), icu.kucuk_harf(s));
  };

  std::string s;
  const auto uzat = [&](auto& kendi, std::size_t uzunluk) -> void {
    if (s.size() == uzunluk) return karsilastir(s);
    for (unsigned char b : kSinirlar) {
      s.push_back(static_cast<char>(b));
      kendi(kendi, uzunluk);
      s.pop_back();
    }
  };
  for (std::size_t uzunluk = 1; uzunluk <= 4; ++uzunluk) uzat(uzat, uzunluk);

  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) karsilastir({static_cast<char>(a), static_cast<char>(b)});
  }

  std::mt19937 uretec(20240611);
  const std::string parcalar[] = {
      "A", " ", "\xCE\xA3", "\xC4\xB0", "\xC3\x87", "\xE2\x80\x83", "\xF0\x90\x90\x80", "'", "\xCC\x81"};
  for (int n = 0; n < 200'000; ++n) {
    s.clear();
    const auto uzunluk = std::uniform_int_distribution<std::size_t>(1, 16)(uretec);
    while (s.size() < uzunluk) {
      if (uretec() % 2) {
        s += parcalar[uretec() % std::size(parcalar)];
      } else {
        s += static_cast<char>(kSinirlar[uretec() % std::size(kSinirlar)]);
      }
    }
    karsilastir(s);
  }
}

}  // namespace
