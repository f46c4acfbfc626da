/*
 * Saves each variable's earlier value and puts it back on destruction.
 */
#include "destek/ortam.hpp"

#include "platform/ortam.hpp"

namespace destek {

void OrtamDegiskenleri::ayarla(const std::string& ad, std::optional<std::string> deger) {
  // Only the first change saves, so repeated ones still restore the original.
  if (!eski_.contains(ad)) eski_[ad] = norel::platform::ortam_degiskeni(ad);
  ortam_ayarla(ad, deger);
}

OrtamDegiskenleri::~OrtamDegiskenleri() {
  for (const auto& [ad, deger] : eski_) ortam_ayarla(ad, deger);
}

}  // namespace destek
