// What raw HTTP shares on every system; the socket work is in
// ham_http_linux.cpp and ham_http_win.cpp.
#include "destek/ham_http.hpp"

#include <cstdlib>

namespace destek {

namespace {

// Folds ASCII letters only, whatever the locale; other bytes pass through unchanged.
std::string kucuk(std::string_view s) {
  std::string r(s);
  for (char& c : r) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return r;
}

}  // namespace

std::string HamYanit::govde() const {
  auto p = baytlar.find("\r\n\r\n");
  // The 4 skips the separator itself: in "HTTP/1.1 200 OK\r\n\r\nab" it starts at 15, so the body
  // begins at 19. An unfinished head gives an empty body.
  return p == std::string::npos ? std::string() : baytlar.substr(p + 4);
}

int HamYanit::kod() const {
  if (!baytlar.starts_with("HTTP/")) return 0;
  auto b = baytlar.find(' ');
  // Three characters must follow the space: "HTTP/1.1 200" has it at 8 and size 12, which passes,
  // while "HTTP/1.1 20" gives 0.
  if (b == std::string::npos || b + 4 > baytlar.size()) return 0;
  return std::atoi(baytlar.substr(b + 1, 3).c_str());
}

std::string HamYanit::baslik(std::string_view ad) const {
  auto son = baytlar.find("\r\n\r\n");
  // With no empty line the whole answer counts as head, so a cut-off response can still be
  // searched.
  std::string_view bas(baytlar.data(), son == std::string::npos ? baytlar.size() : son);
  const std::string aranan = kucuk(ad);
  // Starting at the first line break leaves the status line out of the search.
  std::size_t konum = bas.find("\r\n");
  while (konum != std::string_view::npos && konum < bas.size()) {
    konum += 2;
    auto bitis = bas.find("\r\n", konum);
    std::string_view satir =
        bas.substr(konum, bitis == std::string_view::npos ? std::string_view::npos : bitis - konum);
    auto iki = satir.find(':');
    // The first of several equal names wins; a missing header and an empty value both return an
    // empty string.
    if (iki != std::string_view::npos && kucuk(satir.substr(0, iki)) == aranan) {
      std::string_view d = satir.substr(iki + 1);
      while (!d.empty() && d.front() == ' ') d.remove_prefix(1);
      return std::string(d);
    }
    konum = bitis;
  }
  return {};
}

std::expected<HamYanit, std::string> ham_get(std::uint16_t port, std::string_view yol, std::string_view ek_basliklar) {
  // Each extra header must bring its own CRLF, because the last one added here is the empty line
  // that ends the head.
  std::string istek = "GET " + std::string(yol) + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" +
                      std::string(ek_basliklar) + "\r\n";
  return ham_istek(port, istek);
}

}  // namespace destek
