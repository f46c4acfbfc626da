/*
 * Serves one request per connection and plays scripted faults at the level of bytes and socket
 * closes. calistir accepts clients and gives each a detached thread running baglanti, which reads
 * the request, asks the handler for a Karar, waits out its delay and either closes without an
 * answer or goes on to yanit_gonder. The client socket belongs to that thread, and each way out
 * closes it once: gently, with a reset, or plainly after a failed send. The handler is shared by
 * all threads, so it must bear concurrent calls; dinle has to succeed before calistir.
 */
#include "http_sunucu.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace benzetici {

namespace {

// A send may take only part of the data, hence the loop. MSG_NOSIGNAL makes a vanished peer an
// error return here instead of a SIGPIPE that would end the process.
bool hepsini_gonder(int soket, const char* veri, std::size_t boy) {
  while (boy > 0) {
    ssize_t n = ::send(soket, veri, boy, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    veri += n;
    boy -= static_cast<std::size_t>(n);
  }
  return true;
}

// Reads bytes [konum, konum + boy) of a body into `hedef`.
class GovdeOkuyucu {
 public:
  // Keeps a reference, so the body must outlive the reader. A failed open shows up only as false
  // from oku.
  explicit GovdeOkuyucu(const Govde& g) : govde_(g) {
    if (!g.bellekte()) fd_ = ::open(g.dosya.c_str(), O_RDONLY | O_CLOEXEC);
  }
  ~GovdeOkuyucu() {
    if (fd_ >= 0) ::close(fd_);
  }
  GovdeOkuyucu(const GovdeOkuyucu&) = delete;
  GovdeOkuyucu& operator=(const GovdeOkuyucu&) = delete;

  bool oku(std::uint64_t konum, std::size_t boy, char* hedef) {
    // Positions count from the start of the body, not of the file: with ofset 100, position 0
    // reads byte 100. The caller keeps konum + boy within the body's size.
    konum += govde_.ofset;
    if (govde_.bellekte()) {
      std::memcpy(hedef, govde_.bellek->data() + konum, boy);
      return true;
    }
    if (fd_ < 0) return false;
    while (boy > 0) {
      ssize_t n = ::pread(fd_, hedef, boy, static_cast<off_t>(konum));
      if (n < 0 && errno == EINTR) continue;
      // 0 means the file ends earlier than the recorded size, which counts as a failure.
      if (n <= 0) return false;
      hedef += n;
      boy -= static_cast<std::size_t>(n);
      konum += static_cast<std::uint64_t>(n);
    }
    return true;
  }

 private:
  const Govde& govde_;
  int fd_ = -1;
};

// Lets the peer read everything before the socket goes away: a close with
// unread input would reset the connection and could destroy the answer.
void nazikce_kapat(int soket) {
  ::shutdown(soket, SHUT_WR);
  // Limits each single wait, so a silent peer cannot hold the thread for good.
  timeval sure{5, 0};
  ::setsockopt(soket, SOL_SOCKET, SO_RCVTIMEO, &sure, sizeof sure);
  char cop[4096];
  while (::recv(soket, cop, sizeof cop, 0) > 0) {
  }
  ::close(soket);
}

void sertce_kapat(int soket) {
  // Lingering switched on with zero seconds makes close send a reset and drop unsent data.
  linger l{1, 0};
  ::setsockopt(soket, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  ::close(soket);
}

// A body that does not end: the pattern over and over until the peer goes
// away, or until `bayt` bytes when a length is announced.
void sonsuz_gonder(int soket, const Yanit& y, const Ariza& a) {
  // The status is 200 whatever code the answer holds; its headers are kept.
  std::string bas = "HTTP/1.1 200 " + durum_metni(200) + "\r\n";
  for (const auto& [ad, deger] : y.basliklar) bas += ad + ": " + deger + "\r\n";
  if (a.bayt) bas += "Content-Length: " + std::to_string(*a.bayt) + "\r\n";
  bas += "Connection: close\r\n\r\n";
  // Must not be empty, or the filling loop below would never finish.
  const std::string desen = a.govde.empty() ? std::string(" ") : a.govde;
  // Holds whole repetitions, so the pattern runs on unbroken from one send to the next: 3 bytes
  // fill up to 65538.
  std::string parca;
  while (parca.size() < 64 * 1024) parca += desen;
  if (!hepsini_gonder(soket, bas.data(), bas.size())) {
    ::close(soket);
    return;
  }
  std::uint64_t giden = 0;
  for (;;) {
    std::size_t n = parca.size();
    // With `bayt` 100000 and a one-byte pattern the sends are 65536, 34464 and then 0, which ends
    // the loop.
    if (a.bayt) n = static_cast<std::size_t>(std::min<std::uint64_t>(n, *a.bayt - giden));
    if (n == 0 || !hepsini_gonder(soket, parca.data(), n)) break;
    giden += n;
  }
  sertce_kapat(soket);
}

void yanit_gonder(int soket, const Karar& karar) {
  const Yanit& y = karar.yanit;
  const Ariza* a = karar.ariza ? &*karar.ariza : nullptr;
  if (a && a->tur == ArizaTuru::sonsuz) {
    sonsuz_gonder(soket, y, *a);
    return;
  }
  ArizaTuru tur = a ? a->tur : ArizaTuru::durum;  // durum/govde are already in `y`
  const std::uint64_t boyut = y.govdesiz ? 0 : y.govde.boyut;

  // Announced and sent lengths are kept apart so that they can disagree. For 1000 bytes and no
  // `bayt`, `eksik` announces 1000 and sends 500, while `fazla` announces 2024 and sends 1000 plus
  // 1024 filler bytes. `kes_ortasinda` sends as much as `eksik` but ends in a reset.
  std::uint64_t ilan = boyut;          // content-length
  std::uint64_t gonderilecek = boyut;  // bytes of the real body to send
  std::uint64_t fazlalik = 0;
  if (a && (tur == ArizaTuru::eksik || tur == ArizaTuru::kes_ortasinda)) {
    gonderilecek = std::min(boyut, a->bayt.value_or(boyut / 2));
  } else if (a && tur == ArizaTuru::fazla) {
    fazlalik = a->bayt.value_or(1024);
    ilan = boyut + fazlalik;
  }

  std::string bas = "HTTP/1.1 " + std::to_string(y.kod) + " " + durum_metni(y.kod) + "\r\n";
  for (const auto& [ad, deger] : y.basliklar) bas += ad + ": " + deger + "\r\n";
  if (!y.govdesiz) bas += "Content-Length: " + std::to_string(ilan) + "\r\n";
  bas += "Connection: close\r\n\r\n";
  if (!hepsini_gonder(soket, bas.data(), bas.size())) {
    ::close(soket);
    return;
  }

  GovdeOkuyucu okuyucu(y.govde);
  std::vector<char> parca(64 * 1024);
  const bool hizli = !(a && tur == ArizaTuru::hiz);
  std::size_t kParcaBoyu = parca.size();
  // 50000 bytes a second gives pieces of 5000; a rate of 5 would give 0 and is raised to 1.
  if (!hizli) {
    // About ten pieces a second, at least one byte each.
    kParcaBoyu = static_cast<std::size_t>(std::clamp<std::uint64_t>(a->bayt_saniye / 10, 1, parca.size()));
  }
  const auto baslangic = std::chrono::steady_clock::now();
  std::uint64_t giden = 0;
  // An empty body never enters the loop, so a default Govde without bytes is not read.
  while (giden < gonderilecek) {
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kParcaBoyu, gonderilecek - giden));
    if (!okuyucu.oku(giden, n, parca.data())) {
      // The head is already out, so no error status can follow; the reset tells the client that
      // the body is broken.
      sertce_kapat(soket);
      return;
    }
    if (a && tur == ArizaTuru::yanlis) {
      // Flipping all bits changes every byte (0x41 becomes 0xBE) but keeps the length, so only a
      // check of the content notices.
      for (std::size_t i = 0; i < n; ++i) parca[i] = static_cast<char>(parca[i] ^ 0xFF);
    }
    if (!hizli) {
      // Due times count from the start, so delays in sending do not add up: at 50000 bytes a
      // second, the piece at offset 5000 is due after 100 ms.
      auto hedef = baslangic + std::chrono::microseconds(giden * 1'000'000 / a->bayt_saniye);
      std::this_thread::sleep_until(hedef);
    }
    if (!hepsini_gonder(soket, parca.data(), n)) {
      ::close(soket);
      return;
    }
    giden += n;
  }
  if (fazlalik > 0) {
    std::string ek(static_cast<std::size_t>(std::min<std::uint64_t>(fazlalik, parca.size())), 'X');
    for (std::uint64_t kalan = fazlalik; kalan > 0;) {
      std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kalan, ek.size()));
      if (!hepsini_gonder(soket, ek.data(), n)) {
        ::close(soket);
        return;
      }
      kalan -= n;
    }
  }
  if (a && tur == ArizaTuru::kes_ortasinda) {
    sertce_kapat(soket);
    return;
  }
  nazikce_kapat(soket);
}

void baglanti(int soket, const Isleyici& isleyici) {
  // Applies to each receive, not to the request as a whole.
  timeval sure{120, 0};
  ::setsockopt(soket, SOL_SOCKET, SO_RCVTIMEO, &sure, sizeof sure);
  auto istek = istek_oku(soket);
  if (!istek) {
    if (!istek.error().empty()) {
      Karar k{Yanit::duz(400, istek.error() + "\n", "text/plain; charset=utf-8"), std::nullopt};
      yanit_gonder(soket, k);
    } else {
      ::close(soket);
    }
    return;
  }
  Karar karar = isleyici(*istek);
  // Comes before the kinds are told apart, so a delay works with each of them, `kes` included.
  if (karar.ariza && karar.ariza->gecikme_ms > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(karar.ariza->gecikme_ms));
  }
  if (karar.ariza && karar.ariza->tur == ArizaTuru::kes) {
    // The client sees the stream end without a single byte of answer.
    nazikce_kapat(soket);
    return;
  }
  yanit_gonder(soket, karar);
}

}  // namespace

HttpSunucu::~HttpSunucu() {
  if (soket_ >= 0) ::close(soket_);
}

std::expected<std::uint16_t, std::string> HttpSunucu::dinle(std::uint16_t port) {
  soket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (soket_ < 0) return std::unexpected(std::string("socket: ") + std::strerror(errno));
  // Allows the port to be bound again while old connections on it are still in TIME_WAIT.
  int evet = 1;
  ::setsockopt(soket_, SOL_SOCKET, SO_REUSEADDR, &evet, sizeof evet);
  sockaddr_in adres{};
  adres.sin_family = AF_INET;
  adres.sin_port = htons(port);
  adres.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(soket_, reinterpret_cast<sockaddr*>(&adres), sizeof adres) != 0) {
    return std::unexpected("127.0.0.1:" + std::to_string(port) + " bağlanamadı: " + std::strerror(errno));
  }
  if (::listen(soket_, 128) != 0) return std::unexpected(std::string("listen: ") + std::strerror(errno));
  // Reads the address back, since with port 0 only the system knows which port was picked.
  socklen_t boy = sizeof adres;
  if (::getsockname(soket_, reinterpret_cast<sockaddr*>(&adres), &boy) != 0) {
    return std::unexpected(std::string("getsockname: ") + std::strerror(errno));
  }
  return ntohs(adres.sin_port);
}

void HttpSunucu::calistir(Isleyici isleyici) {
  // The detached threads may outlive this call, so each holds a share of the handler.
  auto paylasilan = std::make_shared<const Isleyici>(std::move(isleyici));
  for (;;) {
    int istemci = ::accept4(soket_, nullptr, nullptr, SOCK_CLOEXEC);
    if (istemci < 0) {
      if (errno == EINTR || errno == ECONNABORTED || errno == EMFILE || errno == ENFILE) {
        // When descriptors run out, the waiting connection stays queued and accept would fail
        // again at once; the pause avoids a busy loop.
        if (errno == EMFILE || errno == ENFILE) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        continue;
      }
      return;
    }
    // Sends small pieces at once instead of gathering them, which the paced sending relies on.
    int evet = 1;
    ::setsockopt(istemci, IPPROTO_TCP, TCP_NODELAY, &evet, sizeof evet);
    std::thread([istemci, paylasilan] { baglanti(istemci, *paylasilan); }).detach();
  }
}

}  // namespace benzetici
