#include "butunluk/oyun_klasoru.hpp"

#include <system_error>

namespace norel::butunluk {

ortak::Sonuc<std::filesystem::path> oyun_klasoru() {
  std::error_code hata;
  auto yol = std::filesystem::read_symlink("/proc/self/exe", hata);
  if (hata) return ortak::hata("Kendi yolum bulunamadı: " + hata.message());
  return oyun_klasoru(yol);
}

ortak::Sonuc<std::filesystem::path> oyun_klasoru(const std::filesystem::path& calisan) {
  // "/usr/x" has the parent "/", but "/" and a bare "x" have none.
  if (!calisan.has_parent_path() || calisan.parent_path() == calisan) return ortak::hata("Klasör bulunamadı.");
  return calisan.parent_path();
}

}  // namespace norel::butunluk
