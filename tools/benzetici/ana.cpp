// hizmet_benzetici: the game service on 127.0.0.1 for tests and the demo.
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "ariza.hpp"
#include "hizmet.hpp"
#include "http_sunucu.hpp"
#include "kurulum.hpp"
#include "secenekler.hpp"

namespace {

// Writes the port beside the target and renames it into place, so a reader
// never sees a half-written number.
bool port_yaz(const std::filesystem::path& dosya, std::uint16_t port) {
  auto gecici = dosya;
  gecici += ".yaziliyor." + std::to_string(::getpid());
  {
    std::ofstream c(gecici, std::ios::trunc);
    c << port << '\n';
    if (!c.flush()) return false;
  }
  std::error_code h;
  std::filesystem::rename(gecici, dosya, h);
  return !h;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace benzetici;
  std::signal(SIGPIPE, SIG_IGN);

  auto secenek = secenekleri_oku(std::vector<std::string>(argv + 1, argv + argc));
  if (!secenek) {
    std::cerr << "hizmet_benzetici: " << secenek.error() << "\n" << kullanim_metni;
    return 2;
  }
  if (secenek->yardim) {
    std::cout << kullanim_metni;
    return 0;
  }
  if (secenek->ebeveyni_izle) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() == 1) return 1;
  }
  // For a starter that cannot be its parent (a Windows program under Wine
  // starts a Unix program detached): it holds the other end of our input,
  // and the system closes that end however the starter ends. Wine hands the
  // input over as a non-blocking socket, hence the wait before each read.
  if (secenek->girdi_kapaninca_bit) {
    std::thread([] {
      char tampon[256];
      for (;;) {
        pollfd girdi{STDIN_FILENO, POLLIN, 0};
        if (::poll(&girdi, 1, -1) < 0 && errno != EINTR) std::_Exit(0);
        const ssize_t n = ::read(STDIN_FILENO, tampon, sizeof tampon);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) std::_Exit(0);
      }
    }).detach();
  }

  Hizmet hizmet(secenek->yama_tabani);
  if (secenek->demo) demo_kur(hizmet);
  if (!secenek->yama_klasoru.empty()) {
    if (auto r = yama_klasoru_kur(hizmet, secenek->yama_klasoru); !r) {
      std::cerr << "hizmet_benzetici: " << r.error() << "\n";
      return 1;
    }
  }
  if (!secenek->senaryo.empty()) {
    if (auto r = senaryo_kur(hizmet, secenek->senaryo); !r) {
      std::cerr << "hizmet_benzetici: " << r.error() << "\n";
      return 1;
    }
  }
  if (secenek->indirme_hizi > 0) {
    Ariza a;
    a.yol = secenek->yama_tabani + "/client/";
    a.onek = true;
    a.tur = ArizaTuru::hiz;
    a.bayt_saniye = secenek->indirme_hizi;
    hizmet.ariza_ekle(a);
  }

  HttpSunucu sunucu;
  auto port = sunucu.dinle(secenek->port);
  if (!port) {
    std::cerr << "hizmet_benzetici: " << port.error() << "\n";
    return 1;
  }
  if (!secenek->port_dosyasi.empty() && !port_yaz(secenek->port_dosyasi, *port)) {
    std::cerr << "hizmet_benzetici: port dosyası yazılamadı: " << secenek->port_dosyasi << "\n";
    return 1;
  }
  std::cout << "hizmet_benzetici dinliyor: http://127.0.0.1:" << *port << "  (yama: http://127.0.0.1:" << *port
            << secenek->yama_tabani << ")" << std::endl;
  sunucu.calistir([&hizmet](const Istek& istek) { return hizmet.isle(istek); });
  return 1;
}
