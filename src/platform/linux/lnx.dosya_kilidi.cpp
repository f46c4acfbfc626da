// Advisory file locks on Linux: flock(2), which belongs to the open file, so
// two opens in one process exclude each other just as two processes do.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/dosya_kilidi.hpp"

namespace norel::platform {

DosyaKilidi DosyaKilidi::al(const std::filesystem::path& yol) {
  int fd;
  do fd = ::open(yol.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return DosyaKilidi(-1);
  int r;
  do r = ::flock(fd, LOCK_EX);
  while (r != 0 && errno == EINTR);
  if (r != 0) {
    ::close(fd);
    return DosyaKilidi(-1);
  }
  return DosyaKilidi(fd);
}

DosyaKilidi::DosyaKilidi(DosyaKilidi&& diger) noexcept : fd_(std::exchange(diger.fd_, -1)) {}

DosyaKilidi::~DosyaKilidi() {
  // Closing the only descriptor of the open file releases its lock.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace norel::platform
