#pragma once
// Room on the disk for a download: the player's text when the game folder's
// file system cannot hold what is still to come, said before a byte is
// fetched, and again when a write finds the disk full after all.
#include <cstdint>
#include <string>

namespace norel::indirme {

// A size as the page shows it: 1024-based, "B" without decimals, "KB", "MB"
// and "GB" with one ("1.5 KB", "3072.0 GB").
std::string boyut_metni(std::uint64_t bayt);

// "Diskte yeterli boş yer yok: güncelleme için 3.4 GB gerekiyor, oyun
// klasörünün diskinde 1.2 GB boş. Yer açıp tekrar dene."
std::string yer_yok_metni(std::uint64_t gereken, std::uint64_t bos);

}  // namespace norel::indirme
