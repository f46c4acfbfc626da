// Game client processes on Linux: posix_spawn for the start, waitpid for our
// own children, /proc for clients recorded by any launcher of this user.
//
// A child let go while it still runs (the process Wine handed the client over
// from, a start that timed out, a list dropped with its clients) must still
// be collected when it ends, or it stays a zombie for the launcher's life.
// No thread waits for it: it goes on a list, and every later look at a
// process (each running check, each start) collects those that have ended.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "ortak/metin.hpp"
#include "platform/linux/lnx.dosya.hpp"
#include "platform/linux/lnx.surec.hpp"
#include "platform/linux/lnx.wine.hpp"
#include "platform/surec.hpp"

extern char** environ;

namespace norel::platform {

namespace {

// Windows counts from 1601-01-01 in 100 ns steps; this is the Unix epoch there.
constexpr std::uint64_t kUnixEpochWindows = 116444736000000000ULL;
constexpr std::uint64_t kWindowsSaniye = 10000000ULL;

// Reads a small file of /proc whole. These files are made at the first read,
// so one read that returns less than the buffer has all of it.
bool kucuk_dosya_oku(const char* yol, std::string& icerik) {
  const int fd = ::open(yol, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  icerik.clear();
  char parca[4096];
  for (;;) {
    const ssize_t n = ::read(fd, parca, sizeof parca);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return false;
    }
    icerik.append(parca, static_cast<std::size_t>(n));
    if (static_cast<std::size_t>(n) < sizeof parca) break;
  }
  ::close(fd);
  return true;
}

template <class T>
bool sayi_oku(std::string_view metin, T& deger) {
  const auto [son, hata] = std::from_chars(metin.data(), metin.data() + metin.size(), deger);
  return hata == std::errc{} && son == metin.data() + metin.size();
}

struct SurecDurumu {
  std::string ad;  // the command name, at most 15 bytes
  char durum = '?';
  std::uint64_t baslangic_tik = 0;  // clock ticks after boot
};

// /proc/PID/stat: "pid (comm) state ppid ... starttime ...". The command name
// may hold blanks and parentheses, so the fields are counted from the last ')'.
std::optional<SurecDurumu> durum_oku(std::uint32_t kimlik) {
  if (kimlik == 0 || kimlik > static_cast<std::uint32_t>(INT_MAX)) return std::nullopt;
  std::string icerik;
  if (!kucuk_dosya_oku(("/proc/" + std::to_string(kimlik) + "/stat").c_str(), icerik)) return std::nullopt;
  const auto kapanis = icerik.rfind(')');
  if (kapanis == std::string::npos) return std::nullopt;
  std::string_view kalan = std::string_view(icerik).substr(kapanis + 1);
  SurecDurumu d;
  if (const auto acilis = icerik.find('('); acilis < kapanis) d.ad.assign(icerik, acilis + 1, kapanis - acilis - 1);
  // Fields after the name: state is field 3, starttime field 22 of the line.
  for (int alan = 3; alan <= 22; ++alan) {
    const auto bas = kalan.find_first_not_of(' ');
    if (bas == std::string_view::npos) return std::nullopt;
    kalan.remove_prefix(bas);
    const auto son = std::min(kalan.find(' '), kalan.size());
    const std::string_view deger = kalan.substr(0, son);
    if (alan == 3) d.durum = deger.empty() ? '?' : deger.front();
    if (alan == 22 && !sayi_oku(deger, d.baslangic_tik)) return std::nullopt;
    kalan.remove_prefix(son);
  }
  return d;
}

std::atomic<AcilisKaynagi> acilis_kaynagi{nullptr};

std::optional<std::uint64_t> acilis_zamani() {
  const AcilisKaynagi kaynak = acilis_kaynagi.load();
  return kaynak ? kaynak() : sistem_acilis_zamani();
}

std::optional<std::uint64_t> windows_zamani(std::uint64_t tik, std::optional<std::uint64_t> acilis) {
  const long saniyedeki_tik = ::sysconf(_SC_CLK_TCK);
  if (!acilis || saniyedeki_tik <= 0) return std::nullopt;
  const auto hz = static_cast<std::uint64_t>(saniyedeki_tik);
  const auto kesir = static_cast<unsigned __int128>(tik % hz) * kWindowsSaniye / hz;
  return kUnixEpochWindows + (*acilis + tik / hz) * kWindowsSaniye + static_cast<std::uint64_t>(kesir);
}

// Children let go while running, waiting to be collected. At most one entry
// per client started in this run; an entry leaves once its child has ended.
class Birakilanlar {
 public:
  void ekle(pid_t kimlik) {
    std::lock_guard kilit(kilit_);
    try {
      kimlikler_.push_back(kimlik);
    } catch (...) {
      // No room: this one child stays a zombie until the launcher ends.
    }
  }

  // Collects, without waiting, every child on the list that has ended.
  void topla() {
    std::lock_guard kilit(kilit_);
    std::erase_if(kimlikler_, [](pid_t kimlik) {
      int durum = 0;
      pid_t r;
      do r = ::waitpid(kimlik, &durum, WNOHANG);
      while (r < 0 && errno == EINTR);
      return r != 0;
    });
  }

 private:
  std::mutex kilit_;
  std::vector<pid_t> kimlikler_;
};

// Made by the first start, before any process handle exists, so it outlives
// every handle, also those held by objects with static lifetime.
Birakilanlar& birakilanlar() {
  static Birakilanlar liste;
  return liste;
}

// The tag the kernel puts after the path of an executable that was replaced
// or deleted while it runs (a game update may replace the client's file).
constexpr std::string_view kSilinmisEki = " (deleted)";

}  // namespace

// The boot time in whole seconds after the Unix epoch, as /proc/stat gives it
// to every process alike.
std::optional<std::uint64_t> sistem_acilis_zamani() {
  std::string icerik;
  if (!kucuk_dosya_oku("/proc/stat", icerik)) return std::nullopt;
  const auto yer = icerik.find("\nbtime ");
  if (yer == std::string::npos) return std::nullopt;
  const auto bas = yer + 7;
  const auto son = icerik.find('\n', bas);
  std::uint64_t saniye = 0;
  if (!sayi_oku(std::string_view(icerik).substr(bas, son - bas), saniye)) return std::nullopt;
  return saniye;
}

void acilis_kaynagi_ayarla(AcilisKaynagi kaynak) { acilis_kaynagi.store(kaynak); }

Surec::Surec() = default;
Surec::Surec(std::unique_ptr<Durum> durum) : durum_(std::move(durum)) {}
Surec::Surec(Surec&& diger) noexcept = default;

Surec& Surec::operator=(Surec&& diger) noexcept {
  if (this != &diger) {
    birak(std::move(durum_));
    durum_ = std::move(diger.durum_);
  }
  return *this;
}

Surec::~Surec() { birak(std::move(durum_)); }

std::uint32_t Surec::kimlik() const { return static_cast<std::uint32_t>(durum_ ? durum_->kimlik : -1); }

bool Surec::calisiyor() {
  birakilanlar().topla();
  if (!durum_ || durum_->kimlik <= 0) return false;
  if (durum_->tanitici) {
    if (lnx::tanitici_calisiyor(lnx::fd(durum_->tanitici))) return true;
    birak(std::move(durum_));
    return false;
  }
  for (;;) {
    int durum = 0;
    const pid_t r = ::waitpid(durum_->kimlik, &durum, WNOHANG);
    if (r == 0) return true;
    if (r < 0 && errno == EINTR) continue;
    // Ended and collected now, or no longer ours to collect.
    durum_->kimlik = -1;
    return false;
  }
}

void Surec::birak(std::unique_ptr<Durum> durum) {
  if (!durum) return;
  // Not our child: someone else collects it; only the handle is ours, and it
  // closes with `durum`.
  if (durum->tanitici) return;
  if (durum->kimlik <= 0) return;
  const pid_t kimlik = durum->kimlik;
  int d = 0;
  pid_t r;
  do r = ::waitpid(kimlik, &d, WNOHANG);
  while (r < 0 && errno == EINTR);
  // Still running: collected by a later look once it ends. The process
  // itself is not touched.
  if (r == 0) birakilanlar().ekle(kimlik);
}

namespace {

ortak::Sonuc<Surec> baslat(const std::filesystem::path& program, const std::vector<std::string>& argumanlar,
                           const std::filesystem::path& calisma_klasoru, char* const* ortam) {
  birakilanlar().topla();
  struct Eylemler {
    posix_spawn_file_actions_t e;
    Eylemler() { posix_spawn_file_actions_init(&e); }
    ~Eylemler() { posix_spawn_file_actions_destroy(&e); }
  } eylemler;
  struct Nitelikler {
    posix_spawnattr_t a;
    Nitelikler() { posix_spawnattr_init(&a); }
    ~Nitelikler() { posix_spawnattr_destroy(&a); }
  } nitelikler;

  if (int r = posix_spawn_file_actions_addchdir_np(&eylemler.e, calisma_klasoru.c_str()); r != 0)
    return ortak::hata(lnx::sistem_aciklamasi(r));
  // Only the standard streams go to the client; files and sockets that the
  // launcher happens to hold open stay with the launcher.
  if (int r = posix_spawn_file_actions_addclosefrom_np(&eylemler.e, 3); r != 0)
    return ortak::hata(lnx::sistem_aciklamasi(r));

  // The client starts with a clean signal state, whatever the launcher's
  // threads block or ignore.
  sigset_t bos, hepsi;
  sigemptyset(&bos);
  sigfillset(&hepsi);
  sigdelset(&hepsi, SIGKILL);
  sigdelset(&hepsi, SIGSTOP);
  posix_spawnattr_setsigmask(&nitelikler.a, &bos);
  posix_spawnattr_setsigdefault(&nitelikler.a, &hepsi);
  posix_spawnattr_setflags(&nitelikler.a, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  argv.reserve(argumanlar.size() + 1);
  for (const auto& a : argumanlar) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t kimlik = 0;
  const int r = ::posix_spawn(&kimlik, program.c_str(), &eylemler.e, &nitelikler.a, argv.data(), ortam);
  if (r != 0) return ortak::hata(lnx::sistem_aciklamasi(r));
  return Surec(std::make_unique<Surec::Durum>(Surec::Durum{kimlik, {}}));
}

}  // namespace

ortak::Sonuc<Surec> surec_baslat(const std::filesystem::path& program, const std::vector<std::string>& argumanlar,
                                 const std::filesystem::path& calisma_klasoru) {
  return baslat(program, argumanlar, calisma_klasoru, environ);
}

ortak::Sonuc<Surec> surec_baslat(const std::filesystem::path& program, const std::vector<std::string>& argumanlar,
                                 const std::filesystem::path& calisma_klasoru, const std::vector<std::string>& ortam) {
  std::vector<char*> degiskenler;
  degiskenler.reserve(ortam.size() + 1);
  for (const auto& d : ortam) degiskenler.push_back(const_cast<char*>(d.c_str()));
  degiskenler.push_back(nullptr);
  return baslat(program, argumanlar, calisma_klasoru, degiskenler.data());
}

std::optional<std::uint64_t> olusma_zamani(std::uint32_t kimlik) {
  const auto d = durum_oku(kimlik);
  if (!d) return std::nullopt;
  return windows_zamani(d->baslangic_tik, acilis_zamani());
}

// The boot time, read at the first process a pass looks at.
struct SurecDenetcisi::Durum {
  bool acilis_okundu = false;
  std::optional<std::uint64_t> acilis;
};

// A pass of the running check is the launcher's regular look at processes
// (the page asks every few seconds), so it collects the let-go children too.
SurecDenetcisi::SurecDenetcisi() : durum_(std::make_unique<Durum>()) { birakilanlar().topla(); }
SurecDenetcisi::SurecDenetcisi(SurecDenetcisi&&) noexcept = default;
SurecDenetcisi& SurecDenetcisi::operator=(SurecDenetcisi&&) noexcept = default;
SurecDenetcisi::~SurecDenetcisi() = default;

bool SurecDenetcisi::canli(std::uint32_t kimlik, std::uint64_t olusma, std::string_view dosya_adi_kucuk) {
  const auto d = durum_oku(kimlik);
  if (!d || d->durum == 'Z' || d->durum == 'X' || d->durum == 'x') return false;
  if (!durum_) durum_ = std::make_unique<Durum>();
  if (!durum_->acilis_okundu) {
    durum_->acilis = acilis_zamani();
    durum_->acilis_okundu = true;
  }
  // The boot time follows every step of the wall clock, and the creation
  // time computed from it moves along; a few seconds either way are the
  // same process.
  const auto simdiki = windows_zamani(d->baslangic_tik, durum_->acilis);
  if (!simdiki) return false;
  const auto fark = *simdiki > olusma ? *simdiki - olusma : olusma - *simdiki;
  if (fark > kOlusmaToleransi) return false;

  char yol[4096];
  const ssize_t n = ::readlink(("/proc/" + std::to_string(kimlik) + "/exe").c_str(), yol, sizeof yol);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof yol) return false;
  std::string_view goruntu(yol, static_cast<std::size_t>(n));
  if (goruntu.ends_with(kSilinmisEki)) goruntu.remove_suffix(kSilinmisEki.size());
  if (ortak::ascii_kucuk_harf(goruntu).ends_with(dosya_adi_kucuk)) return true;
  // A Windows client runs under Wine: the executable is Wine's loader.
  return lnx::wine_istemcisi_mi(kimlik, goruntu, d->ad, dosya_adi_kucuk);
}

}  // namespace norel::platform
