#include "destek/gecici_klasor.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace destek {

GeciciKlasor::GeciciKlasor(std::string_view onek) {
  std::error_code h;
  auto taban = std::filesystem::temp_directory_path(h);
  if (h) taban = "/tmp";
  std::string sablon = (taban / (std::string(onek) + "_XXXXXX")).string();
  std::vector<char> ad(sablon.begin(), sablon.end());
  ad.push_back('\0');
  if (::mkdtemp(ad.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  yol_ = ad.data();
}

GeciciKlasor::~GeciciKlasor() {
  std::error_code h;
  std::filesystem::remove_all(yol_, h);
}

bool dosya_yaz(const std::filesystem::path& yol, std::string_view baytlar) {
  std::error_code h;
  if (yol.has_parent_path()) std::filesystem::create_directories(yol.parent_path(), h);
  std::ofstream c(yol, std::ios::binary | std::ios::trunc);
  c.write(baytlar.data(), static_cast<std::streamsize>(baytlar.size()));
  return static_cast<bool>(c.flush());
}

std::string dosya_oku(const std::filesystem::path& yol) {
  std::ifstream g(yol, std::ios::binary);
  std::ostringstream s;
  s << g.rdbuf();
  return s.str();
}

}  // namespace destek
