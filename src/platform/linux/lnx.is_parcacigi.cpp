/*
 * Runs a callable on a temporary thread whose stack has the requested size and blocks until it
 * returns; false means it never ran.
 */
#include <pthread.h>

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

}  // namespace norel::platform
