/*
 * Checks that a token slot replaces its value whole, for one thread and for several. An exception
 * thrown while the slot is locked does not reach the caller but makes the slot unusable: reads
 * then give an empty string and writes are dropped, so the half-changed value is never seen.
 */
#include "hesap/jeton_yuvasi.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(JetonYuvasi, YazmaTumDegeriDegistirir) {
  norel::JetonYuvasi y;
  EXPECT_EQ(y.oku(), "");
  y.yaz("abc");
  EXPECT_EQ(y.oku(), "abc");
  y.yaz("");  // an empty token from a sign-in answer empties the slot
  EXPECT_EQ(y.oku(), "");
}

TEST(JetonYuvasi, KilitAltindaHataOlursaKullanilamazOlur) {
  norel::JetonYuvasi y;
  y.yaz("eski");
  y.kilit_altinda([](std::string& s) {
    s = "yar";
    throw std::runtime_error("yazarken düştü");
  });
  EXPECT_TRUE(y.kullanilamaz());
  EXPECT_EQ(y.oku(), "");
  y.yaz("yeni");  // skipped for good
  EXPECT_EQ(y.oku(), "");
}

TEST(JetonYuvasi, EsZamanliOkumaYarimDegerGormez) {
  norel::JetonYuvasi y;
  // The two values differ in letter and length, so a mixed or cut read equals neither. Empty is
  // accepted because a reader may run before the first write.
  const std::string a(4096, 'a'), b(8192, 'b');
  std::atomic<bool> dur{false};
  std::atomic<int> bozuk{0};
  std::vector<std::thread> okuyucular;
  for (int i = 0; i < 3; ++i) {
    okuyucular.emplace_back([&] {
      while (!dur) {
        const std::string s = y.oku();
        if (!s.empty() && s != a && s != b) ++bozuk;
      }
    });
  }
  for (int i = 0; i < 20000; ++i) y.yaz(i % 2 ? a : b);
  dur = true;
  for (auto& t : okuyucular) t.join();
  EXPECT_EQ(bozuk.load(), 0);
}

}  // namespace
