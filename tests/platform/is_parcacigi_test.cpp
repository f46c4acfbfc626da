// The processors the launcher may use follow the affinity mask it was given
// (as `taskset` or a narrowed job gives it), not the machine's count.
#include "platform/is_parcacigi.hpp"

#include <gtest/gtest.h>
#include <sched.h>

#include <vector>

namespace {

TEST(IsParcacigi, IslemciSayisiIzinVerilenlerdir) {
  cpu_set_t ilk;
  CPU_ZERO(&ilk);
  ASSERT_EQ(sched_getaffinity(0, sizeof ilk, &ilk), 0);
  std::vector<int> izinli;
  for (int i = 0; i < CPU_SETSIZE; ++i) {
    if (CPU_ISSET(i, &ilk)) izinli.push_back(i);
  }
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

}  // namespace
