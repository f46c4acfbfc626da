// Raw HTTP over a Winsock socket.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "destek/ham_http.hpp"
#include "destek/winsock.hpp"

namespace destek {

namespace {

// Reads the calling thread's last Winsock error, so it has to run before another socket call,
// closesocket included, can replace that code.
std::string winsock_hatasi(const char* islem) {
  return std::string(islem) + ": Winsock hata kodu " + std::to_string(WSAGetLastError());
}

// A connected socket, or INVALID_SOCKET with the reason in `hata`.
SOCKET baglan(std::uint16_t port, std::string& hata) {
  // Winsock calls fail until the library is started; repeated calls reuse the first result.
  if (!winsock_hazirla()) {
    hata = winsock_hatasi("WSAStartup");
    return INVALID_SOCKET;
  }
  const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) {
    hata = winsock_hatasi("socket");
    return s;
  }
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    // The message is built while the code from connect is still the last error.
    hata = winsock_hatasi("connect");
    ::closesocket(s);
    return INVALID_SOCKET;
  }
  return s;
}

}  // namespace

// Writes the full request, then gathers the answer until the peer closes or resets. A failure
// other than a reset, the receive timeout among them, returns only the error text and drops what
// had arrived.
std::expected<HamYanit, std::string> ham_istek(std::uint16_t port, std::string_view istek) {
  std::string hata;
  const SOCKET s = baglan(port, hata);
  if (s == INVALID_SOCKET) return std::unexpected(hata);
  // A generous limit only so that a broken server cannot hang a test forever.
  const DWORD sure_ms = 120000;
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&sure_ms), sizeof sure_ms);
  for (std::size_t gonderilen = 0; gonderilen < istek.size();) {
    // A single call may take fewer bytes than offered; the offset moves on by n and the rest goes
    // in the next round.
    const int n = ::send(s, istek.data() + gonderilen, static_cast<int>(istek.size() - gonderilen), 0);
    if (n <= 0) {
      hata = winsock_hatasi("send");
      ::closesocket(s);
      return std::unexpected(hata);
    }
    gonderilen += static_cast<std::size_t>(n);
  }
  HamYanit y;
  char parca[65536];
  for (;;) {
    const int n = ::recv(s, parca, sizeof parca, 0);
    if (n > 0) {
      y.baytlar.append(parca, static_cast<std::size_t>(n));
      continue;
    }
    // A reset ends the answer without failing the call: the bytes received before it remain in
    // `baytlar`. An n of 0 is the orderly close and leaves the flag false.
    if (n < 0 && WSAGetLastError() == WSAECONNRESET) {
      y.sifirlandi = true;
    } else if (n < 0) {
      hata = winsock_hatasi("recv");
      ::closesocket(s);
      return std::unexpected(hata);
    }
    break;
  }
  ::closesocket(s);
  return y;
}

// A completed connect is the whole test; the socket is closed without sending a byte.
bool baglanti_kabul_eder(std::uint16_t port) {
  std::string hata;
  const SOCKET s = baglan(port, hata);
  if (s == INVALID_SOCKET) return false;
  ::closesocket(s);
  return true;
}

}  // namespace destek
