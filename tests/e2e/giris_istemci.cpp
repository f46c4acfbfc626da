// A stand-in for the game client in the end-to-end runs: copied into the game
// folder under the client's file name, it records where it was started and
// with which arguments, then stays alive until told to stop.
//   NOREL_ISTEMCI_KAYDI  file that receives the working folder, then one
//                        argument per line (written whole, then renamed)
//   NOREL_ISTEMCI_DUR    the client ends once this file exists (at the
//                        latest after ten minutes, so it never lingers)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

int main(int argc, char** argv) {
  const char* kayit = std::getenv("NOREL_ISTEMCI_KAYDI");
  const char* dur = std::getenv("NOREL_ISTEMCI_DUR");
  if (kayit == nullptr || dur == nullptr) return 2;

  const std::filesystem::path hedef(kayit);
  auto gecici = hedef;
  gecici += ".yaziliyor";
  {
    std::ofstream c(gecici, std::ios::trunc);
    c << std::filesystem::current_path().string() << '\n' << ::getpid() << '\n';
    for (int i = 1; i < argc; ++i) c << argv[i] << '\n';
    if (!c.flush()) return 1;
  }
  std::error_code hata;
  std::filesystem::rename(gecici, hedef, hata);
  if (hata) return 1;

  const auto son = std::chrono::steady_clock::now() + std::chrono::minutes(10);
  while (!std::filesystem::exists(dur) && std::chrono::steady_clock::now() < son) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return 0;
}
