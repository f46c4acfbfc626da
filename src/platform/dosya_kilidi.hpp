#pragma once
// An advisory lock on a small file beside the data it guards, held between
// launcher processes of the same user for one read-modify-write. The lock
// file itself is never removed: a launcher that deleted it could let a third
// one lock a fresh file while a second still holds the old one.
#include <filesystem>
#include <optional>
#include <stop_token>

#include "platform/dosya.hpp"

namespace norel::platform {

class DosyaKilidi {
 public:
  // Waits until the lock on `yol` is ours. The file is created when missing,
  // readable by its owner only. When it cannot be opened or the file system
  // has no advisory locks, the lock holds nothing and the caller goes on
  // unguarded between processes, as launchers without it always did.
  static DosyaKilidi al(const std::filesystem::path& yol);

  // The same, for a wait that may last (another process holds the lock for
  // a long piece of work): gives up when `durdurma` asks to stop, within a
  // few tens of milliseconds.
  static std::optional<DosyaKilidi> al(const std::filesystem::path& yol, const std::stop_token& durdurma);

  DosyaKilidi(DosyaKilidi&& diger) noexcept = default;
  DosyaKilidi& operator=(DosyaKilidi&&) = delete;
  DosyaKilidi(const DosyaKilidi&) = delete;
  DosyaKilidi& operator=(const DosyaKilidi&) = delete;
  // Releases the lock.
  ~DosyaKilidi() = default;

  // Whether another process is actually kept out.
  bool tutuyor() const { return static_cast<bool>(dosya_); }

 private:
  explicit DosyaKilidi(Tanitici dosya) : dosya_(std::move(dosya)) {}
  // The lock file opened for locking, created when missing; closed when it
  // cannot be opened.
  static Tanitici kilit_dosyasi_ac(const std::filesystem::path& yol);
  Tanitici dosya_;  // closing it releases the lock
};

// What a lock attempt that does not wait found.
enum class AnlikKilit {
  alindi,          // the lock is this open file's until it is closed
  baskasinda,      // another open file (this process or another) holds it
  desteklenmiyor,  // the file system keeps no advisory locks
};

// Locks an open file for this open without waiting; closing the file
// releases the lock.
AnlikKilit hemen_kilitle(const Tanitici& dosya);

}  // namespace norel::platform
