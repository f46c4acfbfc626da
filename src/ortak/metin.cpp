#include "ortak/metin.hpp"

#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <memory>

namespace norel::ortak {

namespace {

// Code point at byte i, or a negative value for an ill-formed sequence; i is
// moved past what was read.
UChar32 sonraki(std::string_view s, int32_t& i) {
  UChar32 c;
  U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), i, static_cast<int32_t>(s.size()), c);
  return c;
}

}  // namespace

std::string kirp(std::string_view metin) {
  int32_t bas = 0;
  const auto uzunluk = static_cast<int32_t>(metin.size());
  while (bas < uzunluk) {
    int32_t i = bas;
    const UChar32 c = sonraki(metin, i);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    bas = i;
  }
  int32_t son = bas;
  for (int32_t i = bas; i < uzunluk;) {
    const UChar32 c = sonraki(metin, i);
    if (c < 0 || !u_isUWhiteSpace(c)) son = i;
  }
  return std::string(metin.substr(static_cast<std::size_t>(bas), static_cast<std::size_t>(son - bas)));
}

std::string kucuk_harf(std::string_view metin) {
  // ASCII needs no case map; most game file names take this path.
  bool ascii = true;
  for (char c : metin) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return ascii_kucuk_harf(metin);
  if (!gecerli_utf8(metin)) return std::string(metin);

  UErrorCode durum = U_ZERO_ERROR;
  std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> harita(ucasemap_open("", U_FOLD_CASE_DEFAULT, &durum),
                                                              &ucasemap_close);
  if (U_FAILURE(durum)) return std::string(metin);
  std::string cikti(metin.size() * 3 + 4, '\0');
  for (int deneme = 0; deneme < 2; ++deneme) {
    durum = U_ZERO_ERROR;
    const int32_t n = ucasemap_utf8ToLower(harita.get(), cikti.data(), static_cast<int32_t>(cikti.size()), metin.data(),
                                           static_cast<int32_t>(metin.size()), &durum);
    if (durum == U_BUFFER_OVERFLOW_ERROR) {
      cikti.assign(static_cast<std::size_t>(n), '\0');
      continue;
    }
    if (U_FAILURE(durum)) return std::string(metin);
    cikti.resize(static_cast<std::size_t>(n));
    return cikti;
  }
  return std::string(metin);
}

std::string ascii_kucuk_harf(std::string_view metin) {
  std::string s(metin);
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

bool gecerli_utf8(std::string_view metin) {
  for (int32_t i = 0; i < static_cast<int32_t>(metin.size());) {
    if (sonraki(metin, i) < 0) return false;
  }
  return true;
}

std::string utf8_onar(std::string_view baytlar) {
  std::string cikti;
  cikti.reserve(baytlar.size());
  for (int32_t i = 0; i < static_cast<int32_t>(baytlar.size());) {
    const int32_t bas = i;
    const UChar32 c = sonraki(baytlar, i);
    if (c < 0) {
      cikti += "\xEF\xBF\xBD";
    } else {
      cikti.append(baytlar.data() + bas, static_cast<std::size_t>(i - bas));
    }
  }
  return cikti;
}

}  // namespace norel::ortak
