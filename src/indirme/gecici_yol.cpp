#include "indirme/gecici_yol.hpp"

#include <string>

namespace indirme {

std::filesystem::path gecici_yol(const std::filesystem::path& hedef) {
  std::string ad = hedef.filename().string();
  const auto nokta = ad.rfind('.');
  if (nokta == std::string::npos || nokta == 0) {
    ad += ".norel_indiriliyor";
  } else {
    ad.replace(nokta + 1, std::string::npos, "norel_indiriliyor");
  }
  return hedef.parent_path() / ad;
}

}  // namespace indirme
