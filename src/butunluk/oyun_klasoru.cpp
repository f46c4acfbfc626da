#include "butunluk/oyun_klasoru.hpp"

#include "platform/dosya.hpp"

namespace norel::butunluk {

ortak::Sonuc<std::filesystem::path> oyun_klasoru() {
  auto yol = platform::calisan_dosya_yolu();
  if (!yol) return ortak::hata("Kendi yolum bulunamadı: " + yol.error());
  return oyun_klasoru(*yol);
}

ortak::Sonuc<std::filesystem::path> oyun_klasoru(const std::filesystem::path& calisan) {
  // "/usr/x" has the parent "/", but "/" and a bare "x" have none.
  if (!calisan.has_parent_path() || calisan.parent_path() == calisan) return ortak::hata("Klasör bulunamadı.");
  return calisan.parent_path();
}

}  // namespace norel::butunluk
