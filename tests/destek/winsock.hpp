#pragma once
// Winsock started once per process, for the loopback helpers of the
// Windows tests (raw HTTP, the bare server).
#include <winsock2.h>

namespace destek {

inline bool winsock_hazirla() {
  static const bool hazir = [] {
    WSADATA veri;
    return WSAStartup(MAKEWORD(2, 2), &veri) == 0;
  }();
  return hazir;
}

}  // namespace destek
