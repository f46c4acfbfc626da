#include <pthread.h>
#include <sched.h>

#include <thread>

#include "platform/is_parcacigi.hpp"

namespace norel::platform {

namespace {

extern "C" void* yigin_girisi(void* veri) {
  auto* is = static_cast<std::function<void()>*>(veri);
  (*is)();
  return nullptr;
}

}  // namespace

bool ayri_yiginda_calistir(std::size_t yigin, std::function<void()> is) {
  pthread_attr_t oznitelik;
  if (pthread_attr_init(&oznitelik) != 0) return false;
  const bool ayarli = pthread_attr_setstacksize(&oznitelik, yigin) == 0;
  pthread_t kimlik{};
  // The thread borrows `is` by address, so the join below must come before this frame ends.
  const bool acildi = ayarli && pthread_create(&kimlik, &oznitelik, yigin_girisi, &is) == 0;
  pthread_attr_destroy(&oznitelik);
  if (!acildi) return false;
  pthread_join(kimlik, nullptr);
  return true;
}

std::size_t kullanilabilir_islemci_sayisi() {
  cpu_set_t kume;
  CPU_ZERO(&kume);
  // A machine past the fixed set's 1,024 processors fails the call; the
  // machine's own count stands in then.
  if (sched_getaffinity(0, sizeof kume, &kume) == 0) {
    const int adet = CPU_COUNT(&kume);
    if (adet > 0) return static_cast<std::size_t>(adet);
  }
  const unsigned makine = std::thread::hardware_concurrency();
  return makine > 0 ? makine : 1;
}

void is_parcacigini_yerlestir(std::size_t sira) {
  cpu_set_t tum;
  CPU_ZERO(&tum);
  if (sched_getaffinity(0, sizeof tum, &tum) != 0) return;
  const int adet = CPU_COUNT(&tum);
  if (adet <= 1) return;
  int kalan = static_cast<int>(sira % static_cast<std::size_t>(adet));
  for (int i = 0; i < CPU_SETSIZE; ++i) {
    if (!CPU_ISSET(i, &tum) || kalan-- > 0) continue;
    // Narrowed to the one processor the thread moves there at once; given
    // its whole set back it stays until the scheduler has a reason to move it.
    cpu_set_t bir;
    CPU_ZERO(&bir);
    CPU_SET(i, &bir);
    if (sched_setaffinity(0, sizeof bir, &bir) == 0) sched_setaffinity(0, sizeof tum, &tum);
    return;
  }
}

}  // namespace norel::platform
