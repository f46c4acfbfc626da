/*
 * Plants a fake game client for the launch tests and follows the real processes that come of it.
 * The report path travels through the environment, so a test must set it before the launch. The
 * report is then polled for, split into fields and turned into a struct.
 */
#include "destek.hpp"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace oyun_test {

namespace {

constexpr auto en_uzun_bekleme = std::chrono::seconds(60);

}  // namespace

bool bekle(const std::function<bool()>& kosul) {
  const auto son = std::chrono::steady_clock::now() + en_uzun_bekleme;
  while (!kosul()) {
    if (std::chrono::steady_clock::now() > son) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

GeciciKlasor::GeciciKlasor() {
  std::string sablon = (fs::temp_directory_path() / "norel_oyun_XXXXXX").string();
  if (::mkdtemp(sablon.data()) == nullptr) std::abort();
  yol_ = sablon;
}

GeciciKlasor::~GeciciKlasor() {
  std::error_code hata;
  fs::remove_all(yol_, hata);
}

fs::path istemci_kur(const fs::path& klasor) {
  const auto hedef = klasor / "RarerAduvuz.exe";
  fs::copy_file(SAHTE_ISTEMCI, hedef, fs::copy_options::overwrite_existing);
  return hedef;
}

void istemci_raporu(const fs::path& dosya) { ::setenv("NOREL_SAHTE_ISTEMCI_KAYDI", dosya.c_str(), 1); }

std::optional<std::vector<std::string>> alanlari_bekle(const fs::path& dosya) {
  if (!bekle([&] { return fs::exists(dosya); })) return std::nullopt;
  const std::string icerik = dosya_oku(dosya);
  std::vector<std::string> alanlar;
  std::size_t bas = 0;
  // The bytes "a\0b" give two fields; a trailing NUL adds an empty last one, and an empty file
  // gives a single empty field.
  for (;;) {
    const auto son = icerik.find('\0', bas);
    alanlar.push_back(icerik.substr(bas, son == std::string::npos ? std::string::npos : son - bas));
    if (son == std::string::npos) break;
    bas = son + 1;
  }
  return alanlar;
}

std::optional<IstemciGordugu> istemci_bekle(const fs::path& dosya) {
  const auto okunan = alanlari_bekle(dosya);
  // Folder, process id and at least argv[0] must be there before they are indexed below.
  if (!okunan || okunan->size() < 3) return std::nullopt;
  const auto& alanlar = *okunan;
  IstemciGordugu g;
  g.klasor = alanlar[0];
  g.kimlik = static_cast<pid_t>(std::stol(alanlar[1]));
  g.argv.assign(alanlar.begin() + 2, alanlar.end());
  return g;
}

void cocugu_durdur(pid_t kimlik) {
  ::kill(kimlik, SIGTERM);
  siginfo_t bilgi{};
  // WNOWAIT leaves the ended child collectable, so the owner's own waitpid still succeeds; only an
  // interrupted wait is repeated.
  while (::waitid(P_PID, static_cast<id_t>(kimlik), &bilgi, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
}

void yabanciyi_durdur(pid_t kimlik) {
  ::kill(kimlik, SIGTERM);
  const auto stat = "/proc/" + std::to_string(kimlik) + "/stat";
  bekle([&] {
    std::ifstream f(stat);
    if (!f) return true;
    std::string satir;
    std::getline(f, satir);
    // The name in parentheses may itself hold spaces or ')', so the last ')' is sought: in "12 (a)
    // b) Z" the state stands two characters after it.
    const auto kapanis = satir.rfind(')');
    return kapanis != std::string::npos && kapanis + 2 < satir.size() && satir[kapanis + 2] == 'Z';
  });
}

bool toplanmis(pid_t kimlik) {
  int durum = 0;
  // A child that has ended but was not collected is collected by this very call, which returns
  // false; a second call would return true.
  return ::waitpid(kimlik, &durum, WNOHANG) < 0 && errno == ECHILD;
}

std::string dosya_oku(const fs::path& yol) {
  std::ifstream f(yol, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void dosya_yaz(const fs::path& yol, const std::string& icerik) {
  std::ofstream f(yol, std::ios::binary | std::ios::trunc);
  f << icerik;
}

}  // namespace oyun_test
