/*
 * Produces lower-case hexadecimal text from random bytes or an MD5 digest through one shared
 * encoder, and lowers ASCII letters; no state is kept between calls.
 */
#include "yardimci.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <random>
#include <vector>

namespace benzetici {

namespace {

std::string onaltilik(const unsigned char* veri, std::size_t boy) {
  static constexpr char rakam[] = "0123456789abcdef";
  std::string s;
  s.reserve(boy * 2);
  for (std::size_t i = 0; i < boy; ++i) {
    // High four bits come first, so byte 0x3F gives "3f".
    s.push_back(rakam[veri[i] >> 4]);
    s.push_back(rakam[veri[i] & 0xF]);
  }
  return s;
}

}  // namespace

std::string rastgele_onaltilik(std::size_t bayt) {
  std::vector<unsigned char> v(bayt);
  // RAND_bytes returns 1 on success; otherwise each byte is refilled from std::random_device.
  if (RAND_bytes(v.data(), static_cast<int>(v.size())) != 1) {
    std::random_device r;
    for (auto& b : v) b = static_cast<unsigned char>(r());
  }
  return onaltilik(v.data(), v.size());
}

std::string md5_onaltilik(std::string_view baytlar) {
  unsigned char ozet[EVP_MAX_MD_SIZE];
  unsigned int boy = 0;
  EVP_Digest(baytlar.data(), baytlar.size(), ozet, &boy, EVP_md5(), nullptr);
  return onaltilik(ozet, boy);
}

std::string ascii_kucuk(std::string_view metin) {
  std::string r(metin);
  for (char& c : r) {
    // Tests the range directly, so the locale has no effect and UTF-8 bytes outside ASCII stay
    // unchanged.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return r;
}

}  // namespace benzetici
