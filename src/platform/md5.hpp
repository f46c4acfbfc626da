#pragma once
// The MD5 engine of the system: OpenSSL's EVP on Linux, CNG (BCrypt) on
// Windows. One object digests one stream of bytes; `bitir` gives the digest
// and makes the object ready for the next stream.
#include <array>
#include <memory>
#include <span>

#include "ortak/sonuc.hpp"

namespace norel::platform {

class Md5 {
 public:
  using Ozet = std::array<unsigned char, 16>;

  Md5();
  ~Md5();
  Md5(const Md5&) = delete;
  Md5& operator=(const Md5&) = delete;

  // A failure of the system's engine is kept and reported by `bitir`.
  void ekle(std::span<const unsigned char> baytlar);
  ortak::Sonuc<Ozet> bitir();

 private:
  struct Durum;
  std::unique_ptr<Durum> d_;
};

}  // namespace norel::platform
