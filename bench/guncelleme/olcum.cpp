/*
 * Gives the benchmarks their statistics, test data, child processes and printed results. A
 * benchmark collects times in a vector, which olcum_yaz reduces to median and minimum, while
 * sonuc_yaz states whether a target was met. Peak memory belongs to a process, so a child reads
 * its own with vmhwm_kib and prints it, and the parent collects that text through calistir. A
 * benchmark that cannot go on calls dur, whose exit code 2 a waiting parent sees as a failed
 * child.
 */
#include "olcum.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>

extern char** environ;

namespace olcum {

// Takes a copy because sorting reorders it. An even count averages the middle two: {4, 1, 3, 2}
// gives 2.5; an empty list gives 0.
double ortanca(std::vector<double> v) {
  if (v.empty()) return 0;
  std::ranges::sort(v);
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double en_az(const std::vector<double>& v) { return v.empty() ? 0 : *std::ranges::min_element(v); }

void rastgele_doldur(std::span<char> hedef, std::uint64_t tohum) {
  std::uint64_t x = tohum * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull;
  // Zero would stay zero through every shift and xor below, filling the buffer with zeros.
  if (x == 0) x = 1;
  std::size_t i = 0;
  for (; i + 8 <= hedef.size(); i += 8) {
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    const std::uint64_t d = x * 0x2545F4914F6CDD1Dull;
    std::memcpy(hedef.data() + i, &d, 8);
  }
  // The last bytes reuse the final state: for 11 bytes, indices 8 to 10 take it shifted by 0, 8
  // and 16 bits.
  for (; i < hedef.size(); ++i) hedef[i] = static_cast<char>(x >> (8 * (i % 8)));
}

// A non-zero exit code is still a value; the error is for a failed start or an end by signal.
// Output is appended to cikti, or discarded when it is null.
std::expected<int, std::string> calistir(const std::vector<std::string>& arguman, std::string* cikti) {
  int boru[2] = {-1, -1};
  // Close-on-exec keeps the pipe's own descriptors out of the child; the duplicate made on
  // standard output stays open.
  if (cikti && ::pipe2(boru, O_CLOEXEC) != 0) return std::unexpected(std::string("pipe: ") + std::strerror(errno));
  posix_spawn_file_actions_t eylem;
  posix_spawn_file_actions_init(&eylem);
  if (cikti) {
    posix_spawn_file_actions_adddup2(&eylem, boru[1], STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&eylem, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  std::vector<char*> argv;
  // The argument array needs writable pointers, and they point into this copy, so it must live
  // until the spawn.
  std::vector<std::string> kopya = arguman;
  for (auto& a : kopya) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int h = ::posix_spawnp(&pid, argv[0], &eylem, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&eylem);
  // While the parent holds a write end, the read loop would never see the end of the output.
  if (cikti) ::close(boru[1]);
  if (h != 0) {
    if (cikti) ::close(boru[0]);
    return std::unexpected(arguman[0] + " başlatılamadı: " + std::strerror(h));
  }
  // Read before waiting: a child that fills the pipe blocks until someone reads, and would never
  // exit.
  if (cikti) {
    char tampon[4096];
    for (;;) {
      const ssize_t n = ::read(boru[0], tampon, sizeof tampon);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      cikti->append(tampon, static_cast<std::size_t>(n));
    }
    ::close(boru[0]);
  }
  int durum = 0;
  while (::waitpid(pid, &durum, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(durum)) return WEXITSTATUS(durum);
  return std::unexpected(arguman[0] + " bir sinyalle bitti");
}

std::uint64_t vmhwm_kib() {
  std::ifstream f("/proc/self/status");
  std::string satir;
  while (std::getline(f, satir)) {
    if (satir.starts_with("VmHWM:")) return std::strtoull(satir.c_str() + 6, nullptr, 10);
  }
  return 0;
}

std::filesystem::path kendi_yolum() { return std::filesystem::read_symlink("/proc/self/exe"); }

void dur(std::string_view neden) {
  std::cerr << "OLCUM DURDU: " << neden << std::endl;
  std::exit(2);
}

std::string ondalik(double x, int hane) {
  char t[64];
  std::snprintf(t, sizeof t, "%.*f", hane, x);
  return t;
}

std::string bicim(const char* kalip, ...) {
  va_list a;
  va_start(a, kalip);
  // The measuring pass uses up the first list, so the writing pass needs its own copy.
  va_list b;
  va_copy(b, a);
  const int n = std::vsnprintf(nullptr, 0, kalip, a);
  va_end(a);
  std::string s(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(s.data(), s.size() + 1, kalip, b);
  va_end(b);
  return s;
}

void baslik_yaz(std::string_view metin) { std::cout << "\n== " << metin << " ==" << std::endl; }

namespace {

// The name padded to a column of 44 characters (not bytes: the names are Turkish).
std::string sutun(std::string_view ad) {
  std::size_t karakter = 0;
  // Skips UTF-8 continuation bytes, so "ö", two bytes long, counts once.
  for (unsigned char c : ad) karakter += (c & 0xC0) != 0x80;
  std::string s = "  " + std::string(ad);
  if (karakter < 44) s.append(44 - karakter, ' ');
  return s + " ";
}

}  // namespace

void olcum_yaz(std::string_view ad, const std::vector<double>& sureler, double bayt) {
  const double o = ortanca(sureler);
  char t[256];
  std::snprintf(t, sizeof t, "ortanca %9.2f ms   en az %9.2f ms", o * 1e3, en_az(sureler) * 1e3);
  std::cout << sutun(ad) << t;
  // Uses the median: 1024 MiB in 0.5 s prints 2048 MiB/s. Without a byte count there is no rate.
  if (bayt > 0 && o > 0) std::cout << "   " << ondalik(bayt / o / (1024.0 * 1024.0), 0) << " MiB/s";
  std::cout << "   (" << sureler.size() << " tekrar)" << std::endl;
}

void bilgi_yaz(std::string_view ad, std::string_view deger) { std::cout << sutun(ad) << deger << std::endl; }

void sonuc_yaz(std::string_view ad, std::string_view deger, std::string_view hedef, bool tutuyor) {
  std::cout << "SONUC\t" << ad << "\t" << deger << "\t" << hedef << "\t" << (tutuyor ? "tutuyor" : "TUTMUYOR")
            << std::endl;
}

}  // namespace olcum
