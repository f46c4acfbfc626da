#pragma once
// An advisory lock on a small file beside the data it guards, held between
// launcher processes of the same user for one read-modify-write. The lock
// file itself is never removed: a launcher that deleted it could let a third
// one lock a fresh file while a second still holds the old one.
#include <filesystem>

namespace norel::platform {

class DosyaKilidi {
 public:
  // Waits until the lock on `yol` is ours. The file is created when missing,
  // readable by its owner only. When it cannot be opened or the file system
  // has no advisory locks, the lock holds nothing and the caller goes on
  // unguarded between processes, as launchers without it always did.
  static DosyaKilidi al(const std::filesystem::path& yol);

  DosyaKilidi(DosyaKilidi&& diger) noexcept;
  DosyaKilidi& operator=(DosyaKilidi&&) = delete;
  DosyaKilidi(const DosyaKilidi&) = delete;
  DosyaKilidi& operator=(const DosyaKilidi&) = delete;
  // Releases the lock.
  ~DosyaKilidi();

  // Whether another process is actually kept out.
  bool tutuyor() const { return fd_ >= 0; }

 private:
  explicit DosyaKilidi(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace norel::platform
