// Advisory file locks on Linux: flock(2), which belongs to the open file, so
// two opens in one process exclude each other just as two processes do.
#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <utility>

#include "platform/dosya_kilidi.hpp"

namespace norel::platform {

namespace {

int kilitle(const Tanitici& dosya, int islem) {
  int r;
  do r = ::flock(static_cast<int>(dosya.yerel()), islem);
  while (r != 0 && errno == EINTR);
  return r == 0 ? 0 : errno;
}

}  // namespace

Tanitici DosyaKilidi::kilit_dosyasi_ac(const std::filesystem::path& yol) {
  int fd;
  do fd = ::open(yol.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  while (fd < 0 && errno == EINTR);
  return Tanitici(fd);
}

DosyaKilidi DosyaKilidi::al(const std::filesystem::path& yol) {
  Tanitici dosya = kilit_dosyasi_ac(yol);
  if (!dosya || kilitle(dosya, LOCK_EX) != 0) return DosyaKilidi(Tanitici());
  return DosyaKilidi(std::move(dosya));
}

AnlikKilit hemen_kilitle(const Tanitici& dosya) {
  switch (kilitle(dosya, LOCK_EX | LOCK_NB)) {
    case 0:
      return AnlikKilit::alindi;
    case EWOULDBLOCK:
      return AnlikKilit::baskasinda;
    default:
      return AnlikKilit::desteklenmiyor;
  }
}

}  // namespace norel::platform
