#include "platform/ortam.hpp"

#include <unistd.h>

#include <cstdlib>

namespace norel::platform {

std::optional<std::string> ortam_degiskeni(std::string_view ad) {
  const char* deger = std::getenv(std::string(ad).c_str());
  if (deger == nullptr) return std::nullopt;
  return std::string(deger);
}

void standart_akislari_ham_yap() {}

bool girdi_ucbirim_mi() { return ::isatty(STDIN_FILENO) == 1; }

}  // namespace norel::platform
