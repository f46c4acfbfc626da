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

}  // namespace norel::platform
