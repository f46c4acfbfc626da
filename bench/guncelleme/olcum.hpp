#pragma once
// What the update benchmarks share: timing, fast pseudo-random content,
// child processes and the lines that bench/calistir.sh gathers into a table.
//
// Every benchmark measures its subject and its baseline in the same run,
// alternating them, and prints the ratio of the medians; absolute times on a
// shared machine mean little, ratios measured side by side mean more.
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace olcum {

template <class F>
double sure(F&& f) {
  const auto bas = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - bas).count();
}

double ortanca(std::vector<double> v);
double en_az(const std::vector<double>& v);

// Pseudo-random bytes (xorshift64*): incompressible enough for a digest or
// a transfer, and gigabytes of it cost little time.
void rastgele_doldur(std::span<char> hedef, std::uint64_t tohum);

// Runs a program found on PATH and waits for it. Its standard output goes to
// `cikti` when given, else to /dev/null; standard error stays. The result is
// the exit status, or the reason it could not run.
std::expected<int, std::string> calistir(const std::vector<std::string>& arguman, std::string* cikti = nullptr);

// The peak resident set (VmHWM) of this process in KiB; 0 if unknown.
std::uint64_t vmhwm_kib();

// This program's own executable, for runs of itself as a child.
std::filesystem::path kendi_yolum();

// Stops the benchmark with a message on standard error.
[[noreturn]] void dur(std::string_view neden);

// Human-readable lines.
void baslik_yaz(std::string_view metin);
void olcum_yaz(std::string_view ad, const std::vector<double>& sureler, double bayt = 0);
void bilgi_yaz(std::string_view ad, std::string_view deger);

// One line of the summary table: "SONUC\t<name>\t<figure>\t<goal>\t<verdict>".
void sonuc_yaz(std::string_view ad, std::string_view deger, std::string_view hedef, bool tutuyor);

std::string ondalik(double x, int hane = 2);

// printf-style text.
std::string bicim(const char* kalip, ...) __attribute__((format(printf, 1, 2)));

}  // namespace olcum
