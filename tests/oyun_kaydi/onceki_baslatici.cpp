// Plays an earlier launcher run in the tests: starts the client the way the
// launcher does, records it in the given record file and exits at once,
// leaving the client running without its parent.
//
//   onceki_baslatici <client> <game folder> <record file> <account key>
#include <unistd.h>

#include <cstdio>

#include "oyun_kaydi/oyun_listesi.hpp"
#include "platform/surec.hpp"

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  const std::filesystem::path kayit = argv[3];
  auto surec = norel::platform::surec_baslat(argv[1], {argv[1], "-ncs", argv[4], "jeton"}, argv[2]);
  if (!surec) {
    std::fprintf(stderr, "%s\n", surec.error().c_str());
    return 1;
  }
  norel::oyun_kaydi::OyunListesi liste([kayit] { return std::optional(kayit); });
  liste.kayit_ekle(argv[4], surec->kimlik());
  // The process ends here without collecting its child, as a launcher that
  // is closed while the game runs.
  std::fflush(stdout);
  _exit(0);
}
