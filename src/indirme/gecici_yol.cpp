/*
 * Builds the temporary path by editing only the file name, as text, then rejoining it to the
 * target's folder.
 */
#include "indirme/gecici_yol.hpp"

#include <string>

#include "butunluk/kayit.hpp"
#include "ortak/yol.hpp"

namespace norel::indirme {

std::filesystem::path gecici_yol(const std::filesystem::path& hedef) {
  std::string ad = ortak::yol_metni(hedef.filename());
  const auto nokta = ad.rfind('.');
  if (nokta == std::string::npos || nokta == 0) {
    ad += '.';
    ad += butunluk::kGeciciUzanti;
  } else {
    // Starting after the dot keeps it: in "a.tar.gz" the last dot is at 5, so only "gz" is
    // replaced.
    ad.replace(nokta + 1, std::string::npos, butunluk::kGeciciUzanti);
  }
  return hedef.parent_path() / ortak::utf8_yol(ad);
}

}  // namespace norel::indirme
