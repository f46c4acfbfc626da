// The simulator as a child process: posix_spawn, ends with its parent
// (--ebeveyni-izle), stopped with SIGTERM and reaped.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "destek/benzetici_sureci.hpp"

extern char** environ;

namespace destek::ayrinti {

struct BenzeticiSureci {
  pid_t pid = -1;  // -1 once reaped
};

Sonuc<SurecTutucu> sureci_baslat(std::vector<std::string> argumanlar) {
  argumanlar.insert(argumanlar.begin(), benzetici_yolu().string());
  argumanlar.push_back("--ebeveyni-izle");
  // argv borrows the strings' own buffers, so argumanlar must be complete before this loop and
  // outlive the spawn call.
  std::vector<char*> argv;
  for (auto& a : argumanlar) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = -1;
  const int h = ::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  if (h != 0) return std::unexpected(argumanlar[0] + " başlatılamadı: " + std::strerror(h));
  return SurecTutucu(new BenzeticiSureci{pid});
}

std::optional<std::string> surec_bitti(BenzeticiSureci& s) {
  int durum = 0;
  // Without the guard, a pid of -1 would make waitpid take any child of the test. WNOHANG answers
  // 0 while this one still runs.
  if (s.pid <= 0 || ::waitpid(s.pid, &durum, WNOHANG) != s.pid) return std::nullopt;
  // The process is reaped now and its number may be reused, so SureciDurdur must find -1 here and
  // send no signal.
  s.pid = -1;
  // This is the raw wait status, not the exit code: exit code 1 reads "durum 256".
  return "durum " + std::to_string(durum);
}

std::int64_t surec_kimligi(const BenzeticiSureci& s) { return s.pid; }

std::string benzetici_icin_yol(const std::filesystem::path& yol) { return yol.string(); }

void SureciDurdur::operator()(BenzeticiSureci* s) const {
  std::unique_ptr<BenzeticiSureci> sahip(s);
  if (s->pid <= 0) return;
  ::kill(s->pid, SIGTERM);
  int durum = 0;
  // Polls up to 500 times, 10 ms apart, so SIGTERM gets about five seconds before SIGKILL.
  for (int i = 0; i < 500; ++i) {
    if (::waitpid(s->pid, &durum, WNOHANG) == s->pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(s->pid, SIGKILL);
  ::waitpid(s->pid, &durum, 0);
}

}  // namespace destek::ayrinti
