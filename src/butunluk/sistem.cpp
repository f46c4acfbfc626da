/*
 * Turns errno values, file metadata and the clock into plain strings and unsigned numbers, keeping
 * no state between calls.
 */
#include "butunluk/sistem.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

namespace norel::butunluk {

std::string sistem_metni(int hata_no) {
  char tampon[256];
  // GNU strerror_r returns the text, which may or may not be in the buffer.
  const char* metin = strerror_r(hata_no, tampon, sizeof tampon);
  // The text is copied because it may lie in the local buffer, which is gone after the return.
  return metin ? std::string(metin) : "hata " + std::to_string(hata_no);
}

std::uint64_t epoch_ms(std::int64_t saniye, long nanosaniye) {
  // A negative count would wrap to a huge unsigned time.
  if (saniye < 0) return 0;
  // The fraction is cut, not rounded: 2 s and 1,999,999 ns give 2001.
  return static_cast<std::uint64_t>(saniye) * 1000u + static_cast<std::uint64_t>(nanosaniye) / 1'000'000u;
}

std::optional<DosyaBilgisi> dosya_bilgisi(const std::filesystem::path& yol) { return dosya_bilgisi(yol.c_str()); }

std::optional<DosyaBilgisi> dosya_bilgisi(const char* yol) {
  struct stat st {};
  // stat follows links, so size and time are the target's.
  if (::stat(yol, &st) != 0) return std::nullopt;
  return DosyaBilgisi{static_cast<std::uint64_t>(st.st_size), epoch_ms(st.st_mtim.tv_sec, st.st_mtim.tv_nsec)};
}

std::uint64_t simdi_saniye() {
  const auto s = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  return s.count() < 0 ? 0 : static_cast<std::uint64_t>(s.count());
}

}  // namespace norel::butunluk
