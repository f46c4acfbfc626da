#pragma once
// Small wrappers over the system's file calls shared by the check and the
// download: one owner per descriptor, the system's error text, file metadata.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "ortak/sonuc.hpp"
#include "platform/sinirli_klasor.hpp"

namespace norel::butunluk {

// The system's description of an errno value.
std::string sistem_metni(int hata_no);

// Owns one file descriptor and closes it once.
using Tanitici = norel::platform::Tanitici;

// What one metadata query tells about a path.
struct DosyaBilgisi {
  std::uint64_t boyut = 0;
  // Last modification in whole milliseconds since the Unix epoch; 0 before it.
  std::uint64_t zaman_ms = 0;
};

// One stat() call; nothing when the path cannot be queried.
std::optional<DosyaBilgisi> dosya_bilgisi(const std::filesystem::path& yol);
std::optional<DosyaBilgisi> dosya_bilgisi(const char* yol);

// Whole milliseconds since the epoch of a file time; 0 before the epoch.
std::uint64_t epoch_ms(std::int64_t saniye, long nanosaniye);

// Whole seconds since the epoch now; 0 if the clock is before it.
std::uint64_t simdi_saniye();

}  // namespace norel::butunluk
