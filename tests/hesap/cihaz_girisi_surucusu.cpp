// A second launcher in the device sign-in tests: one device sign-in with the
// real code, in the user folders and against the service that the
// environment names. The exit status tells the test what happened:
//   0  the service accepted the key     1  it refused the key
//   2  the sign-in failed (the text goes to the standard error stream)
#include <cstdio>

#include "hesap/giris.hpp"
#include "lib/cekirdek.hpp"

int main() {
  norel::Cekirdek cekirdek(norel::ortamdan_ayarlar(), nullptr);
  const auto yanit = norel::cihazla_oturum_ac(cekirdek.ayarlar().servis_adresi, cekirdek.baglam().kimlik);
  if (!yanit) {
    std::fprintf(stderr, "%s\n", yanit.error().c_str());
    return 2;
  }
  if (!yanit->ok) std::fprintf(stderr, "%s\n", yanit->hata.c_str());
  return yanit->ok ? 0 : 1;
}
