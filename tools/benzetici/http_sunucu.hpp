#pragma once
// A small HTTP/1.1 server on 127.0.0.1 written straight on sockets, because
// the simulator must see the request head byte for byte (header order and
// spelling) and must be able to misbehave on the wire: drop a connection,
// send a short or long body, reset half way.
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "ariza.hpp"
#include "http_mesaj.hpp"

namespace benzetici {

// What to answer and how to send it; a fault of the body kinds changes how
// the answer travels, `kes` sends nothing at all.
struct Karar {
  Yanit yanit;
  std::optional<Ariza> ariza;
};

using Isleyici = std::function<Karar(const Istek&)>;

class HttpSunucu {
 public:
  HttpSunucu() = default;
  HttpSunucu(const HttpSunucu&) = delete;
  HttpSunucu& operator=(const HttpSunucu&) = delete;
  ~HttpSunucu();

  // Binds 127.0.0.1:port (0 picks a free port) and listens.
  std::expected<std::uint16_t, std::string> dinle(std::uint16_t port);

  // Accepts connections forever, one thread per connection.
  void calistir(Isleyici isleyici);

 private:
  int soket_ = -1;
};

}  // namespace benzetici
