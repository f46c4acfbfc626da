#pragma once
// Raw HTTP over a loopback socket: sends the given bytes and returns every
// byte the server sends until it closes the connection. For checking what
// exactly travels on the wire (short bodies, dropped connections).
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace destek {

struct HamYanit {
  std::string baytlar;      // everything received, head included
  bool sifirlandi = false;  // the connection ended with a reset

  // The part after the empty line that ends the head.
  std::string govde() const;
  // Status code of the first line, 0 when there is none.
  int kod() const;
  // Value of a response header (name compared without regard to case).
  std::string baslik(std::string_view ad) const;
};

std::expected<HamYanit, std::string> ham_istek(std::uint16_t port, std::string_view istek);

// Whether something on 127.0.0.1:port accepts a connection now.
bool baglanti_kabul_eder(std::uint16_t port);

// "GET {yol} HTTP/1.1" with a host header and nothing else.
std::expected<HamYanit, std::string> ham_get(std::uint16_t port, std::string_view yol,
                                             std::string_view ek_basliklar = "");

}  // namespace destek
