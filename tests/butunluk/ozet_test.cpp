// The digest of an open file whose size is known: whatever size is stated,
// the digest is the whole file's, as `dosya_ozeti` gives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "butunluk/ozet.hpp"
#include "platform/sinirli_klasor.hpp"
#include "test_klasoru.hpp"

namespace {

using namespace norel::butunluk;

TEST(AcikDosyaOzeti, BildirilenBoyNeOlursaOlsunTumDosya) {
  struct Durum {
    const char* ad;
    std::string icerik;
    const char* md5;  // from another MD5 tool
  };
  const std::vector<Durum> durumlar{
      {"bos", "", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "abc", "900150983cd24fb0d6963f7d28e17f72"},
      // Exactly one read piece: the first read is not short, the end needs a second.
      {"bir_mib", std::string(1024 * 1024, 'a'), "7202826a7791073fe2787f0c94603278"},
      {"iki_bucuk_mib", std::string(1024 * 1024 * 5 / 2, 'a'), "f31ecd4106278b5fb1aeabdedd43036a"},
  };
  yerel::GeciciKlasor k;
  for (const auto& d : durumlar) {
    const auto yol = k.yaz(d.ad, d.icerik);
    ASSERT_EQ(dosya_ozeti(yol).value(), d.md5) << d.ad;
    // The true size, and sizes a file that changed since its metadata was taken could show.
    for (const std::uint64_t boy : {d.icerik.size(), d.icerik.size() + 1, d.icerik.size() / 2}) {
      auto dosya = norel::platform::duzenli_dosyayi_ac(yol);
      ASSERT_TRUE(dosya) << d.ad;
      const auto ozet = acik_dosya_ozeti(*dosya, boy, yol.string());
      ASSERT_TRUE(ozet) << d.ad << ": " << ozet.error();
      const OzetMetni metin = ozet_metni(*ozet);
      EXPECT_EQ(std::string(metin.data(), metin.size()), d.md5) << d.ad << ", boy " << boy;
    }
  }
}

}  // namespace
