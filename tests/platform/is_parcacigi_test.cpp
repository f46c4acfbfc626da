// The processors the launcher may use follow the affinity mask it was given
// (as `taskset` or a narrowed job gives it), not the machine's count.
#include "platform/is_parcacigi.hpp"

#include <gtest/gtest.h>
#include <sched.h>

#include <thread>
#include <vector>

namespace {

// The calling thread's set of processors, and its members in order.
std::vector<int> izinliler(cpu_set_t& kume) {
  CPU_ZERO(&kume);
  std::vector<int> izinli;
  if (sched_getaffinity(0, sizeof kume, &kume) != 0) return izinli;
  for (int i = 0; i < CPU_SETSIZE; ++i) {
    if (CPU_ISSET(i, &kume)) izinli.push_back(i);
  }
  return izinli;
}

TEST(IsParcacigi, IslemciSayisiIzinVerilenlerdir) {
  cpu_set_t ilk;
  const std::vector<int> izinli = izinliler(ilk);
  ASSERT_FALSE(izinli.empty());
  EXPECT_EQ(norel::platform::kullanilabilir_islemci_sayisi(), izinli.size());

  // Narrowed to one processor, then to two where there are two.
  for (std::size_t adet = 1; adet <= 2 && adet <= izinli.size(); ++adet) {
    cpu_set_t dar;
    CPU_ZERO(&dar);
    for (std::size_t i = 0; i < adet; ++i) CPU_SET(izinli[i], &dar);
    ASSERT_EQ(sched_setaffinity(0, sizeof dar, &dar), 0);
    EXPECT_EQ(norel::platform::kullanilabilir_islemci_sayisi(), adet);
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof ilk, &ilk), 0);
}

// A worker placed on the second processor runs there at once and keeps the
// whole set it may run on; the count goes round past the last processor.
TEST(IsParcacigi, YerlestirilenIslemcisineGecerSerbestKalir) {
  cpu_set_t ilk;
  const std::vector<int> izinli = izinliler(ilk);
  if (izinli.size() < 2) GTEST_SKIP() << "one processor";
  cpu_set_t iki;
  CPU_ZERO(&iki);
  CPU_SET(izinli[0], &iki);
  CPU_SET(izinli[1], &iki);
  ASSERT_EQ(sched_setaffinity(0, sizeof iki, &iki), 0);
  for (const std::size_t sira : {1u, 2u, 3u}) {
    int islemci = -1;
    cpu_set_t sonra;
    CPU_ZERO(&sonra);
    std::thread([&] {
      norel::platform::is_parcacigini_yerlestir(sira);
      islemci = sched_getcpu();
      sched_getaffinity(0, sizeof sonra, &sonra);
    }).join();
    EXPECT_EQ(islemci, izinli[sira % 2]) << sira;
    EXPECT_TRUE(CPU_EQUAL(&sonra, &iki)) << sira;
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof ilk, &ilk), 0);
}

}  // namespace
