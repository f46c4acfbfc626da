/*
 * Listens on a loopback port chosen by the system and runs one thread for accepting and one more
 * for each connection. A connection thread reads a request, stores it under the mutex, calls the
 * test's function with the socket and then closes that socket. The test reads the stored requests
 * through a locked copy. Destruction stops the accepting thread first and then waits for the
 * connection threads, so a function that never returns blocks it.
 */
#pragma once
// A bare HTTP server on 127.0.0.1 for the HTTP client's own tests: each
// connection's request is read whole (head and content-length body) and
// recorded byte for byte, then a test-supplied function writes whatever
// bytes it likes to the socket, so broken answers can be produced at will.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace destek {

class HamSunucu {
 public:
  using Cevapci = std::function<void(int soket, const std::string& istek)>;

  // The function runs on connection threads, possibly several at once, so state it shares needs
  // its own locking.
  explicit HamSunucu(Cevapci cevapci) : cevapci_(std::move(cevapci)) {
    dinleyen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int evet = 1;
    ::setsockopt(dinleyen_, SOL_SOCKET, SO_REUSEADDR, &evet, sizeof evet);
    sockaddr_in adres{};
    adres.sin_family = AF_INET;
    adres.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the system for a free port; getsockname below learns which one was bound.
    adres.sin_port = 0;
    ::bind(dinleyen_, reinterpret_cast<sockaddr*>(&adres), sizeof adres);
    ::listen(dinleyen_, 16);
    socklen_t uzunluk = sizeof adres;
    ::getsockname(dinleyen_, reinterpret_cast<sockaddr*>(&adres), &uzunluk);
    port_ = ntohs(adres.sin_port);
    // Started last, when the listening socket and `port_` are already set.
    kabul_ = std::thread([this] { kabul_et(); });
  }

  ~HamSunucu() {
    // Set before the shutdown wakes accept, so a connection that still slips through is closed
    // unserved.
    bitti_ = true;
    ::shutdown(dinleyen_, SHUT_RDWR);
    ::close(dinleyen_);
    // Only this thread adds to `baglantilar_`; once it is joined, the vector can be walked without
    // the lock.
    kabul_.join();
    for (auto& t : baglantilar_) t.join();
  }

  std::uint16_t port() const { return port_; }
  std::string adres() const { return "http://127.0.0.1:" + std::to_string(port_); }

  std::vector<std::string> istekler() const {
    std::lock_guard k(kilit_);
    return istekler_;
  }

  static void yaz(int soket, std::string_view baytlar) {
    while (!baytlar.empty()) {
      const ssize_t n = ::send(soket, baytlar.data(), baytlar.size(), MSG_NOSIGNAL);
      if (n <= 0) return;
      baytlar.remove_prefix(static_cast<std::size_t>(n));
    }
  }

 private:
  void kabul_et() {
    for (;;) {
      const int s = ::accept(dinleyen_, nullptr, nullptr);
      if (s < 0) return;
      if (bitti_) {
        ::close(s);
        return;
      }
      std::lock_guard k(kilit_);
      baglantilar_.emplace_back([this, s] { isle(s); });
    }
  }

  void isle(int s) {
    std::string istek;
    char tampon[4096];
    // npos means the head is not complete yet; afterwards this is the full request length.
    std::size_t beklenen = std::string::npos;
    while (beklenen == std::string::npos || istek.size() < beklenen) {
      const ssize_t n = ::recv(s, tampon, sizeof tampon, 0);
      if (n <= 0) break;
      istek.append(tampon, static_cast<std::size_t>(n));
      if (beklenen == std::string::npos) {
        const auto son = istek.find("\r\n\r\n");
        if (son == std::string::npos) continue;
        std::size_t govde = 0;
        std::string kucuk;
        for (char c : istek.substr(0, son)) kucuk += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const auto cl = kucuk.find("\r\ncontent-length:");
        // 17 is the length of "\r\ncontent-length:". With the head ending at 60 and a value of 5,
        // the request is complete at 60 + 4 + 5 = 69 bytes.
        if (cl != std::string::npos) govde = std::stoul(kucuk.substr(cl + 17));
        beklenen = son + 4 + govde;
      }
    }
    {
      // Recorded before the answer is written, so a client that has its answer finds the request
      // in istekler().
      std::lock_guard k(kilit_);
      istekler_.push_back(istek);
    }
    if (!istek.empty()) cevapci_(s, istek);
    ::close(s);
  }

  Cevapci cevapci_;
  int dinleyen_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> bitti_{false};
  std::thread kabul_;
  mutable std::mutex kilit_;
  std::vector<std::thread> baglantilar_;
  std::vector<std::string> istekler_;
};

}  // namespace destek
