#pragma once
// The HTTP messages of the simulator: a request exactly as it arrived on the
// wire and an answer whose body may live in memory or in a file on disk.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace benzetici {

using Basliklar = std::vector<std::pair<std::string, std::string>>;

struct Istek {
  std::string yontem;
  std::string yol;      // path part of the target, not decoded
  std::string sorgu;    // text after '?', without it
  Basliklar basliklar;  // names in small letters, values as sent, in order
  std::string govde;

  // Value of the first header with this (small-letter) name.
  std::optional<std::string> baslik(std::string_view ad) const;
};

// Body of an answer: bytes in memory or a file streamed from disk, so a
// large game file costs no memory.
struct Govde {
  std::shared_ptr<const std::string> bellek;
  std::filesystem::path dosya;
  std::uint64_t boyut = 0;  // bytes sent
  std::uint64_t ofset = 0;  // where they start in the memory or the file (a range)

  static Govde metin(std::string baytlar);
  static std::expected<Govde, std::string> disktan(const std::filesystem::path& yol);
  bool bellekte() const { return dosya.empty(); }
};

struct Yanit {
  int kod = 200;
  Basliklar basliklar;  // besides content-length and connection
  Govde govde;
  bool govdesiz = false;  // 304: no body and no content-length

  static Yanit json(int kod, std::string metin);
  static Yanit duz(int kod, std::string metin, std::string icerik_turu);
};

// Reads one request from a connected socket. An empty error means the peer
// closed before sending anything.
std::expected<Istek, std::string> istek_oku(int soket);

std::string durum_metni(int kod);

// Percent-decoding of a path segment or query value ('+' stays '+').
std::string yuzde_coz(std::string_view metin);

// Value of a query parameter, decoded; nullopt when absent.
std::optional<std::string> sorgu_degeri(std::string_view sorgu, std::string_view ad);

}  // namespace benzetici
