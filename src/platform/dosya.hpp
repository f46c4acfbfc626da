#pragma once
// Files as the system keeps them: one owner for an open file, reading,
// writing everything, making data durable, metadata in the launcher's own
// units, the launcher's own executable. Work inside one folder, with the one
// way a whole file is replaced (`GeciciDosya`), is in sinirli_klasor.hpp.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "ortak/sonuc.hpp"

namespace norel::platform {

// Owns one open file or folder of the system and closes it once. The value
// inside is the system's own handle (a descriptor on Linux, a HANDLE on
// Windows); only the platform layer looks at it.
class Tanitici {
 public:
  using Yerel = std::intptr_t;
  static constexpr Yerel gecersiz = -1;

  Tanitici() = default;
  explicit Tanitici(Yerel yerel) : yerel_(yerel < 0 ? gecersiz : yerel) {}
  Tanitici(Tanitici&& o) noexcept : yerel_(std::exchange(o.yerel_, gecersiz)) {}
  Tanitici& operator=(Tanitici&& o) noexcept {
    if (this != &o) {
      (void)kapat();
      yerel_ = std::exchange(o.yerel_, gecersiz);
    }
    return *this;
  }
  Tanitici(const Tanitici&) = delete;
  Tanitici& operator=(const Tanitici&) = delete;
  ~Tanitici() { (void)kapat(); }

  Yerel yerel() const { return yerel_; }
  explicit operator bool() const { return yerel_ != gecersiz; }
  // Closes now; the system's text when closing reported an error (the
  // handle is released either way).
  ortak::Sonuc<void> kapat();

 private:
  Yerel yerel_ = gecersiz;
};

// Reads at most `tampon.size()` bytes; 0 at the end of the file. An
// interrupted read is repeated. Error: the system's text.
ortak::Sonuc<std::size_t> oku(const Tanitici& dosya, std::span<unsigned char> tampon);

// Writes every byte, repeating short and interrupted writes. Error: the
// system's text, or "yazma işlemi hiç bayt kabul etmedi" when a write took none.
ortak::Sonuc<void> hepsini_yaz(const Tanitici& dosya, std::span<const unsigned char> veri);
inline ortak::Sonuc<void> hepsini_yaz(const Tanitici& dosya, std::string_view veri) {
  return hepsini_yaz(dosya, std::span(reinterpret_cast<const unsigned char*>(veri.data()), veri.size()));
}

// Makes the file's data durable on disk. Error: the system's text.
ortak::Sonuc<void> diske_yaz(const Tanitici& dosya);

// Moves the file's position to its end, so the next write appends; the
// file's size. Error: the system's text.
ortak::Sonuc<std::uint64_t> sona_git(const Tanitici& dosya);

// The system's text for a disk (or the user's quota) that is full, the same
// words on every system and in every locale, so that a caller can tell a
// write that cannot succeed from one worth repeating.
inline constexpr std::string_view kYerKalmadi = "diskte yer kalmadı";

// The bytes this user may still write on the file system that holds `yol`.
// Error: the system's text.
ortak::Sonuc<std::uint64_t> bos_alan(const std::filesystem::path& yol);

// What the launcher compares of a file: its size and its last modification
// in whole milliseconds since the Unix epoch (0 for any time before it).
struct DosyaBilgisi {
  std::uint64_t boyut = 0;
  std::uint64_t zaman_ms = 0;
  bool operator==(const DosyaBilgisi&) const = default;
};

// One metadata query of the file at `yol` (a link is followed); none when the
// path cannot be queried.
std::optional<DosyaBilgisi> dosya_bilgisi(const std::filesystem::path& yol);

// The launcher's own executable file, asked of the system anew at each call.
// Error: the system's text.
ortak::Sonuc<std::filesystem::path> calisan_dosya_yolu();

}  // namespace norel::platform
