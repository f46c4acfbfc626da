#include "platform/ortam.hpp"

#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace norel::platform {

std::optional<std::string> ortam_degiskeni(std::string_view ad) {
  const char* deger = std::getenv(std::string(ad).c_str());
  if (deger == nullptr) return std::nullopt;
  return std::string(deger);
}

void standart_akislari_ham_yap() {
  // A reader that goes away (`norel-komut | head -1`) must not end a
  // download before its files and the verification cache are on disk.
  std::signal(SIGPIPE, SIG_IGN);
}

bool girdi_ucbirim_mi() { return ::isatty(STDIN_FILENO) == 1; }

}  // namespace norel::platform
