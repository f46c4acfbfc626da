#include "destek/baglanti.hpp"

namespace destek {

bool klasor_baglantisi_yap(const std::filesystem::path& hedef, const std::filesystem::path& baglanti) {
  std::error_code h;
  std::filesystem::create_directory_symlink(hedef, baglanti, h);
  return !h;
}

bool herkese_yazilabilir_yap(const std::filesystem::path& klasor) {
  std::error_code h;
  std::filesystem::permissions(klasor, std::filesystem::perms::all, h);
  return !h;
}

bool baglanti_mi(const std::filesystem::path& yol) {
  std::error_code h;
  return std::filesystem::is_symlink(yol, h);
}

}  // namespace destek
