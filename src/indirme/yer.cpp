#include "indirme/yer.hpp"

namespace norel::indirme {

std::string boyut_metni(std::uint64_t bayt) {
  if (bayt < 1024) return std::to_string(bayt) + " B";
  static constexpr const char* kBirimler[] = {"KB", "MB", "GB"};
  int u = 0;
  // The unit is chosen before rounding, as on the page: just under a
  // megabyte reads 1024.0 KB.
  while (u < 2 && bayt >= (std::uint64_t{1} << (10 * (u + 2)))) ++u;
  // Tenths in whole numbers, a tie going up; no printf, whose decimal mark
  // follows the locale the window's toolkit sets.
  const unsigned __int128 birim = static_cast<unsigned __int128>(1) << (10 * (u + 1));
  const auto onda = static_cast<std::uint64_t>((static_cast<unsigned __int128>(bayt) * 20 + birim) / (birim * 2));
  return std::to_string(onda / 10) + "." + std::to_string(onda % 10) + " " + kBirimler[u];
}

std::string yer_yok_metni(std::uint64_t gereken, std::uint64_t bos) {
  return "Diskte yeterli boş yer yok: güncelleme için " + boyut_metni(gereken) + " gerekiyor, oyun klasörünün diskinde " +
         boyut_metni(bos) + " boş. Yer açıp tekrar dene.";
}

}  // namespace norel::indirme
