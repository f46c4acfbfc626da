/*
 * Makes a randomly named folder that lives as long as its object, and writes and reads whole files
 * as raw bytes. File errors come back as false or an empty text, while a folder that cannot be
 * made ends the process.
 */
#include "destek/gecici_klasor.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace destek {

GeciciKlasor::GeciciKlasor(std::string_view onek) {
  std::error_code h;
  auto taban = std::filesystem::temp_directory_path(h);
  if (h) taban = "/tmp";
  // A random name that nobody else made: create_directory answers false for
  // one that exists.
  static constexpr char harfler[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device kaynak;
  // The array has 36 characters and a closing NUL, so sizeof is 37 and the last index drawn is 35,
  // the '9'.
  std::uniform_int_distribution<std::size_t> sec(0, sizeof harfler - 2);
  for (int deneme = 0; deneme < 100; ++deneme) {
    std::string ad = std::string(onek) + "_";
    for (int i = 0; i < 10; ++i) ad.push_back(harfler[sec(kaynak)]);
    if (std::filesystem::create_directory(taban / ad, h)) {
      yol_ = taban / ad;
      // Only the owner's, as mkdtemp makes it.
      std::filesystem::permissions(yol_, std::filesystem::perms::owner_all, h);
      return;
    }
  }
  std::fprintf(stderr, "geçici klasör oluşturulamadı: %s\n", h.message().c_str());
  std::abort();
}

GeciciKlasor::~GeciciKlasor() {
  std::error_code h;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(yol_, h);
}

bool dosya_yaz(const std::filesystem::path& yol, std::string_view baytlar) {
  std::error_code h;
  // An error here is not checked, since opening the file below then fails and the result is false.
  if (yol.has_parent_path()) std::filesystem::create_directories(yol.parent_path(), h);
  std::ofstream c(yol, std::ios::binary | std::ios::trunc);
  c.write(baytlar.data(), static_cast<std::streamsize>(baytlar.size()));
  // Flushing first makes a failure to write the buffered bytes count in the result.
  return static_cast<bool>(c.flush());
}

std::string dosya_oku(const std::filesystem::path& yol) {
  std::ifstream g(yol, std::ios::binary);
  std::ostringstream s;
  s << g.rdbuf();
  return s.str();
}

}  // namespace destek
