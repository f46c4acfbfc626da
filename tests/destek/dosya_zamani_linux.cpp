/*
 * Gives a file the same access and modification time through utimensat, which takes nanoseconds
 * below one second only, so milisaniye must stay within 0 to 999.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include "destek/gecici_klasor.hpp"

namespace destek {

bool dosya_zamani_ayarla(const std::filesystem::path& yol, std::int64_t saniye, long milisaniye) {
  timespec t[2];
  t[0].tv_sec = saniye;
  t[0].tv_nsec = milisaniye * 1'000'000L;
  t[1] = t[0];
  return ::utimensat(AT_FDCWD, yol.c_str(), t, 0) == 0;
}

}  // namespace destek
