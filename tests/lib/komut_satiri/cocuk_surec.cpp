/*
 * Runs a program as a child process and talks to it line by line through two pipes, one to its
 * standard input and one from its standard output. baslat() hands back an object that owns the
 * process and the parent's pipe ends. Output is collected in a buffer from which satir_oku() cuts
 * lines, and closing the input lets the child see its end. Waits are bounded by a time limit, and
 * a child that is still running when its object is destroyed is killed and reaped.
 */
#include "cocuk_surec.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace komut_satiri_test {

std::expected<CocukSurec, std::string> CocukSurec::baslat(
    const std::filesystem::path& program, const std::vector<std::pair<std::string, std::string>>& ortam) {
  std::vector<std::string> degiskenler;
  for (char** e = environ; *e; ++e) {
    std::string_view d(*e);
    bool degisti = false;
    for (const auto& [ad, deger] : ortam)
      degisti = degisti || (d.starts_with(ad) && d.size() > ad.size() && d[ad.size()] == '=');
    // An inherited variable is dropped if `ortam` sets it, so the child gets one value for it. The
    // "=" check keeps longer names: an override of HOME drops "HOME=/a" but not "HOMEDIR=/b".
    if (!degisti) degiskenler.emplace_back(d);
  }
  for (const auto& [ad, deger] : ortam) degiskenler.push_back(ad + "=" + deger);
  std::vector<char*> envp;
  // The pointers are taken once the list is complete, because growing it could move the strings.
  for (auto& d : degiskenler) envp.push_back(d.data());
  envp.push_back(nullptr);

  // Close-on-exec keeps the parent's ends out of the child, which would otherwise hold its own
  // input open and never see it end. The copies made by dup2 stay open.
  int girdi[2], cikti[2];
  if (::pipe2(girdi, O_CLOEXEC) != 0) return std::unexpected(std::string("pipe: ") + std::strerror(errno));
  if (::pipe2(cikti, O_CLOEXEC) != 0) {
    ::close(girdi[0]);
    ::close(girdi[1]);
    return std::unexpected(std::string("pipe: ") + std::strerror(errno));
  }
  posix_spawn_file_actions_t eylemler;
  ::posix_spawn_file_actions_init(&eylemler);
  ::posix_spawn_file_actions_adddup2(&eylemler, girdi[0], STDIN_FILENO);
  ::posix_spawn_file_actions_adddup2(&eylemler, cikti[1], STDOUT_FILENO);
  std::string yol = program.string();
  char* argv[] = {yol.data(), nullptr};
  // The child starts with every signal at its default, as from a shell:
  // this process ignores SIGPIPE (see yaz()), which would otherwise be
  // inherited and hide how the child meets a closed output.
  posix_spawnattr_t ozellik;
  ::posix_spawnattr_init(&ozellik);
  sigset_t varsayilan;
  ::sigemptyset(&varsayilan);
  ::sigaddset(&varsayilan, SIGPIPE);
  ::posix_spawnattr_setsigdefault(&ozellik, &varsayilan);
  ::posix_spawnattr_setflags(&ozellik, POSIX_SPAWN_SETSIGDEF);
  CocukSurec c;
  const int h = ::posix_spawn(&c.pid_, yol.c_str(), &eylemler, &ozellik, argv, envp.data());
  ::posix_spawnattr_destroy(&ozellik);
  ::posix_spawn_file_actions_destroy(&eylemler);
  ::close(girdi[0]);
  ::close(cikti[1]);
  c.girdi_ = girdi[1];
  c.cikti_ = cikti[0];
  // The object already owns the parent's ends here, so its destructor closes them on this return.
  // posix_spawn returns the error number, and the pid is unspecified after a failure.
  if (h != 0) {
    c.pid_ = -1;
    return std::unexpected(yol + " başlatılamadı: " + std::strerror(h));
  }
  return c;
}

// The source is left with -1 everywhere, so its destructor neither kills the child nor closes the
// pipes.
CocukSurec::CocukSurec(CocukSurec&& d) noexcept
    : pid_(std::exchange(d.pid_, -1)),
      girdi_(std::exchange(d.girdi_, -1)),
      cikti_(std::exchange(d.cikti_, -1)),
      tampon_(std::move(d.tampon_)),
      cikti_bitti_(d.cikti_bitti_) {}

CocukSurec::~CocukSurec() {
  girdiyi_kapat();
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (cikti_ >= 0) ::close(cikti_);
}

bool CocukSurec::yaz(std::string_view baytlar) {
  // The child may have ended: a write to its closed input must fail, not
  // end the test with SIGPIPE.
  static const bool yok_sayildi = (::signal(SIGPIPE, SIG_IGN), true);
  (void)yok_sayildi;
  while (!baytlar.empty()) {
    const ssize_t n = ::write(girdi_, baytlar.data(), baytlar.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    baytlar.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void CocukSurec::girdiyi_kapat() {
  if (girdi_ >= 0) ::close(girdi_);
  girdi_ = -1;
}

void CocukSurec::ciktiyi_kapat() {
  if (cikti_ >= 0) ::close(cikti_);
  cikti_ = -1;
  // Lets satir_oku() hand out the lines already buffered and then stop, instead of polling a
  // closed descriptor.
  cikti_bitti_ = true;
}

std::optional<std::string> CocukSurec::satir_oku(std::chrono::milliseconds sure) {
  const auto son = std::chrono::steady_clock::now() + sure;
  for (;;) {
    // The buffer comes first, so a waiting line is returned even with no time left: "ab\ncd" gives
    // "ab" and keeps "cd". Text without a final newline is not returned.
    if (const auto n = tampon_.find('\n'); n != std::string::npos) {
      std::string satir = tampon_.substr(0, n);
      tampon_.erase(0, n + 1);
      return satir;
    }
    if (cikti_bitti_) return std::nullopt;
    const auto kalan = std::chrono::duration_cast<std::chrono::milliseconds>(son - std::chrono::steady_clock::now());
    if (kalan.count() <= 0) return std::nullopt;
    pollfd p{cikti_, POLLIN, 0};
    const int h = ::poll(&p, 1, static_cast<int>(kalan.count()));
    if (h < 0 && errno == EINTR) continue;
    if (h <= 0) return std::nullopt;
    char parca[65536];
    const ssize_t n = ::read(cikti_, parca, sizeof parca);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      cikti_bitti_ = true;
      continue;
    }
    tampon_.append(parca, static_cast<std::size_t>(n));
  }
}

// Gives the exit code once; a child ended by a signal, a timeout (which kills it) or a child
// already reaped gives no value. Clearing pid_ keeps the destructor from signalling a reused id.
std::optional<int> CocukSurec::bitisi_bekle(std::chrono::milliseconds sure) {
  const auto son = std::chrono::steady_clock::now() + sure;
  while (pid_ > 0) {
    int durum = 0;
    const pid_t r = ::waitpid(pid_, &durum, WNOHANG);
    if (r == pid_) {
      pid_ = -1;
      if (WIFEXITED(durum)) return WEXITSTATUS(durum);
      return std::nullopt;
    }
    if (std::chrono::steady_clock::now() > son) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

}  // namespace komut_satiri_test
