#pragma once
// Linux side of the file layer, shared by the Linux system services: the
// descriptor inside a handle, the system's error text, file times.
#include <cstdint>
#include <ctime>
#include <string>

#include "platform/dosya.hpp"

namespace norel::platform::lnx {

// The descriptor a handle holds.
inline int fd(const Tanitici& t) { return static_cast<int>(t.yerel()); }

// The system's description of an errno value ("Permission denied").
std::string sistem_aciklamasi(int hata_kodu);

// A file time in whole milliseconds since the Unix epoch; 0 before it.
inline std::uint64_t ms_zamani(const timespec& zaman) {
  if (zaman.tv_sec < 0) return 0;
  return static_cast<std::uint64_t>(zaman.tv_sec) * 1000u + static_cast<std::uint64_t>(zaman.tv_nsec) / 1'000'000u;
}

}  // namespace norel::platform::lnx
