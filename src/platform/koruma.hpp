#pragma once
// Protection of small secrets for the current user of this computer: bytes
// in, opaque bytes out, which only the same user can open again. Neither
// side names its reason for failing: a caller only learns that it failed.
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace norel::platform {

using Baytlar = std::vector<unsigned char>;

class Koruma {
 public:
  virtual ~Koruma() = default;

  // Opaque bytes that only this user can open, or none.
  virtual std::optional<Baytlar> koru(std::span<const unsigned char> acik) const = 0;

  // The bytes that `koru` was given, or none when the data is damaged, was
  // made for another user, or the user's key is not at hand. The caller
  // wipes the answer (`bellegi_temizle`) when it is done with it.
  virtual std::optional<Baytlar> ac(std::span<const unsigned char> korunmus) const = 0;
};

// The system's own protection for the current user.
std::unique_ptr<Koruma> koruma_varsayilan();

// Overwrites memory that held a secret, in a way the compiler keeps.
void bellegi_temizle(void* bellek, std::size_t uzunluk);

}  // namespace norel::platform
