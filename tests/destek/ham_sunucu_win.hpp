/*
 * One thread accepts loopback connections and hands each to a thread of its own, which reads the
 * request up to its computed length, records it and lets the test's function answer. The request
 * list and the thread list share one mutex. After the answer the sending side is shut down before
 * the handle is closed. The destructor closes the listener to end accept, then joins the accepting
 * thread and the connection threads, in that order.
 */
#pragma once
// The bare loopback HTTP server of the HTTP client's tests (destek/ham_sunucu.hpp)
// over Winsock, for the Windows build under Wine: the same interface, socket
// handles passed as int (Windows keeps their values within 32 bits).
#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "destek/winsock.hpp"

#ifndef MSG_NOSIGNAL
#define MSG_NOSIGNAL 0  // Winsock raises no signal on a closed peer
#endif

namespace destek {

class HamSunucu {
 public:
  using Cevapci = std::function<void(int soket, const std::string& istek)>;

  explicit HamSunucu(Cevapci cevapci) : cevapci_(std::move(cevapci)) {
    // Has to come before the first socket call, which fails while Winsock is not started.
    winsock_hazirla();
    dinleyen_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // Zero initialisation leaves the port at 0, so bind picks a free one and getsockname reports
    // it.
    sockaddr_in adres{};
    adres.sin_family = AF_INET;
    adres.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(dinleyen_, reinterpret_cast<sockaddr*>(&adres), sizeof adres);
    ::listen(dinleyen_, 16);
    int uzunluk = sizeof adres;
    ::getsockname(dinleyen_, reinterpret_cast<sockaddr*>(&adres), &uzunluk);
    port_ = ntohs(adres.sin_port);
    kabul_ = std::thread([this] { kabul_et(); });
  }

  ~HamSunucu() {
    // The flag goes up before the listener closes, so a connection accepted at that moment is
    // dropped.
    bitti_ = true;
    ::closesocket(dinleyen_);
    kabul_.join();
    for (auto& t : baglantilar_) t.join();
  }

  std::uint16_t port() const { return port_; }
  std::string adres() const { return "http://127.0.0.1:" + std::to_string(port_); }

  std::vector<std::string> istekler() const {
    // The copy is made under the lock because connection threads may be appending.
    std::lock_guard k(kilit_);
    return istekler_;
  }

  static void yaz(int soket, std::string_view baytlar) {
    while (!baytlar.empty()) {
      // Loops over partial sends; on an error the remaining bytes are dropped silently, as the
      // client may have hung up on purpose.
      const int n = ::send(static_cast<SOCKET>(soket), baytlar.data(), static_cast<int>(baytlar.size()), 0);
      if (n <= 0) return;
      baytlar.remove_prefix(static_cast<std::size_t>(n));
    }
  }

 private:
  void kabul_et() {
    for (;;) {
      const SOCKET s = ::accept(dinleyen_, nullptr, nullptr);
      if (s == INVALID_SOCKET) return;
      if (bitti_) {
        ::closesocket(s);
        return;
      }
      std::lock_guard k(kilit_);
      baglantilar_.emplace_back([this, s] { isle(s); });
    }
  }

  void isle(SOCKET s) {
    std::string istek;
    char tampon[4096];
    std::size_t beklenen = std::string::npos;
    while (beklenen == std::string::npos || istek.size() < beklenen) {
      const int n = ::recv(s, tampon, sizeof tampon, 0);
      // A client that stops early ends the reading; what came so far is recorded, and answered
      // unless it is empty.
      if (n <= 0) break;
      istek.append(tampon, static_cast<std::size_t>(n));
      if (beklenen == std::string::npos) {
        const auto son = istek.find("\r\n\r\n");
        if (son == std::string::npos) continue;
        std::size_t govde = 0;
        std::string kucuk;
        // Lower case serves the header search only; the recorded request keeps its original bytes.
        for (char c : istek.substr(0, son)) kucuk += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const auto cl = kucuk.find("\r\ncontent-length:");
        if (cl != std::string::npos) govde = std::stoul(kucuk.substr(cl + 17));
        // Head, the 4 bytes of the separator, then the body: 100 + 4 + 20 makes 124. Without a
        // content-length the body counts as 0.
        beklenen = son + 4 + govde;
      }
    }
    {
      std::lock_guard k(kilit_);
      istekler_.push_back(istek);
    }
    if (!istek.empty()) cevapci_(static_cast<int>(s), istek);
    ::shutdown(s, SD_SEND);
    ::closesocket(s);
  }

  Cevapci cevapci_;
  SOCKET dinleyen_ = INVALID_SOCKET;
  std::uint16_t port_ = 0;
  std::atomic<bool> bitti_{false};
  std::thread kabul_;
  mutable std::mutex kilit_;
  std::vector<std::thread> baglantilar_;
  std::vector<std::string> istekler_;
};

}  // namespace destek
