// The system's MD5 engine against known digests (RFC 1321's test suite and
// long runs of one letter), whole and fed in pieces, on every system.
#include "platform/md5.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

std::string onaltilik(const norel::platform::Md5::Ozet& ozet) {
  static constexpr char rakamlar[] = "0123456789abcdef";
  std::string metin;
  for (unsigned char b : ozet) {
    metin.push_back(rakamlar[b >> 4]);
    metin.push_back(rakamlar[b & 0x0f]);
  }
  return metin;
}

std::span<const unsigned char> baytlar(std::string_view s) {
  return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

TEST(Md5, BilinenOzetler) {
  const struct {
    std::string girdi;
    const char* ozet;
  } durumlar[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      {std::string(1024 * 1024, 'a'), "7202826a7791073fe2787f0c94603278"},
      {std::string(1024 * 1024 * 5 / 2, 'a'), "f31ecd4106278b5fb1aeabdedd43036a"},
  };
  // One object for the whole table: each `bitir` readies it for the next.
  norel::platform::Md5 md5;
  for (const auto& d : durumlar) {
    md5.ekle(baytlar(d.girdi));
    auto ozet = md5.bitir();
    ASSERT_TRUE(ozet) << ozet.error();
    EXPECT_EQ(onaltilik(*ozet), d.ozet) << d.girdi.size() << " bayt";

    // The same bytes in pieces of odd sizes, with empty pieces between.
    for (std::size_t parca : {1u, 7u, 64u, 65u, 100000u}) {
      if (d.girdi.size() > 100000 && parca < 64) continue;
      for (std::size_t bas = 0; bas < d.girdi.size(); bas += parca) {
        md5.ekle(baytlar(std::string_view(d.girdi).substr(bas, parca)));
        md5.ekle({});
      }
      EXPECT_EQ(onaltilik(md5.bitir().value()), d.ozet) << d.girdi.size() << " bayt, parça " << parca;
    }
  }
}

}  // namespace
