#pragma once
// What the fuzz targets share: a broken property stops the run with the
// input on standard error, so libFuzzer keeps the input as a crash file;
// and one scratch folder per process for the targets that touch files.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace fuzz {

[[noreturn]] inline void ozellik_bozuldu(const char* ozellik, std::string_view girdi, std::string_view ayrinti) {
  std::fprintf(stderr, "\nozellik bozuldu: %s\n", ozellik);
  std::fprintf(stderr, "girdi (%zu bayt): ", girdi.size());
  for (unsigned char c : girdi) std::fprintf(stderr, c >= 0x20 && c < 0x7f && c != '\\' ? "%c" : "\\x%02x", c);
  std::fprintf(stderr, "\n%.*s\n", static_cast<int>(ayrinti.size()), ayrinti.data());
  std::abort();
}

// A folder made once under TMPDIR (the runner points it at memory-backed
// storage) and removed when the process ends normally.
inline const std::filesystem::path& gecici_klasor() {
  static const std::filesystem::path klasor = [] {
    const char* taban = std::getenv("TMPDIR");
    std::string sablon = std::string(taban && *taban ? taban : "/tmp") + "/norel-fuzz-XXXXXX";
    if (::mkdtemp(sablon.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    std::atexit([] {
      std::error_code yok_say;
      std::filesystem::remove_all(gecici_klasor(), yok_say);
    });
    return std::filesystem::path(sablon);
  }();
  return klasor;
}

}  // namespace fuzz

// `ayrinti` is evaluated only when the property does not hold.
#define OZELLIK(kosul, girdi, ayrinti)                                 \
  do {                                                                 \
    if (!(kosul)) ::fuzz::ozellik_bozuldu(#kosul, (girdi), (ayrinti)); \
  } while (0)
