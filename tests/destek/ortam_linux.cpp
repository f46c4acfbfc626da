/*
 * Sets a variable, replacing an existing value, or removes it when none is given.
 */
#include <stdlib.h>

#include "destek/ortam.hpp"

namespace destek {

void ortam_ayarla(const std::string& ad, const std::optional<std::string>& deger) {
  if (deger) {
    ::setenv(ad.c_str(), deger->c_str(), 1);
  } else {
    ::unsetenv(ad.c_str());
  }
}

}  // namespace destek
