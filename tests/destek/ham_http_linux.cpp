// Raw HTTP over a POSIX socket.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "destek/ham_http.hpp"

namespace destek {

namespace {

// A connected socket, or -1 with the reason in `hata`.
int baglan(std::uint16_t port, std::string& hata) {
  // SOCK_CLOEXEC keeps the descriptor out of programs the process executes.
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) {
    hata = std::string("socket: ") + std::strerror(errno);
    return -1;
  }
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    // Formatted before the close, which may overwrite errno.
    hata = std::string("connect: ") + std::strerror(errno);
    ::close(s);
    return -1;
  }
  return s;
}

}  // namespace

// Sends the whole request before it reads anything, then collects bytes until the connection ends.
// A server that keeps the connection open and silent runs into the receive timeout, which is
// returned as an error without the bytes read so far.
std::expected<HamYanit, std::string> ham_istek(std::uint16_t port, std::string_view istek) {
  std::string hata;
  const int s = baglan(port, hata);
  if (s < 0) return std::unexpected(hata);
  // A generous limit only so that a broken server cannot hang a test forever.
  timeval sure{120, 0};
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &sure, sizeof sure);
  for (std::size_t gonderilen = 0; gonderilen < istek.size();) {
    // send may accept only part of the data, so the loop advances by the count it returns.
    // MSG_NOSIGNAL makes a closed peer an error here; SIGPIPE would by default end the test
    // process.
    ssize_t n = ::send(s, istek.data() + gonderilen, istek.size() - gonderilen, MSG_NOSIGNAL);
    if (n <= 0) {
      ::close(s);
      return std::unexpected(std::string("send: ") + std::strerror(errno));
    }
    gonderilen += static_cast<std::size_t>(n);
  }
  HamYanit y;
  char parca[65536];
  for (;;) {
    ssize_t n = ::recv(s, parca, sizeof parca, 0);
    if (n > 0) {
      y.baytlar.append(parca, static_cast<std::size_t>(n));
      continue;
    }
    // A signal only interrupted the wait, so the read is repeated.
    if (n < 0 && errno == EINTR) continue;
    // A reset is still a result: earlier bytes are kept and the flag tells it from an orderly
    // close, where n is 0.
    if (n < 0 && errno == ECONNRESET)
      y.sifirlandi = true;
    else if (n < 0) {
      std::string h = std::string("recv: ") + std::strerror(errno);
      ::close(s);
      return std::unexpected(h);
    }
    break;
  }
  ::close(s);
  return y;
}

bool baglanti_kabul_eder(std::uint16_t port) {
  std::string hata;
  // Nothing is sent, so the listener sees a connection that closes without a request.
  const int s = baglan(port, hata);
  if (s < 0) return false;
  ::close(s);
  return true;
}

}  // namespace destek
