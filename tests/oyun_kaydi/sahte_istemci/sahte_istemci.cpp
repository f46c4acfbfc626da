// A stand-in for the game client in the launcher's tests. Installed as
// RarerAduvuz.exe in a temporary game folder, it writes what it received to
// the file named by NOREL_SAHTE_ISTEMCI_KAYDI and then runs until it gets
// SIGTERM (or, as a safety net for a test that died, for ten minutes).
//
// The file holds NUL-separated fields: working folder, process id, then every
// argument from argv[0] on. It appears whole (written beside and renamed).
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  alarm(600);
  // The test runner waits for its output pipes to close; a client that
  // outlives its test must not hold them.
  std::freopen("/dev/null", "w", stdout);
  std::freopen("/dev/null", "w", stderr);
  const char* hedef = std::getenv("NOREL_SAHTE_ISTEMCI_KAYDI");
  if (hedef && *hedef) {
    std::string icerik = std::filesystem::current_path().string();
    icerik += '\0';
    icerik += std::to_string(getpid());
    for (int i = 0; i < argc; ++i) {
      icerik += '\0';
      icerik += argv[i];
    }
    const std::string gecici = std::string(hedef) + ".yaziliyor";
    if (FILE* f = std::fopen(gecici.c_str(), "wb")) {
      std::fwrite(icerik.data(), 1, icerik.size(), f);
      std::fclose(f);
      std::rename(gecici.c_str(), hedef);
    }
  }
  for (;;) pause();
}
