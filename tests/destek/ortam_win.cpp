// The process's environment block, which GetEnvironmentVariableW reads, and
// the C runtime's copy of it alike.
#include "platform/windows/win.yardimci.hpp"

#include <stdlib.h>

#include "destek/ortam.hpp"

namespace destek {

void ortam_ayarla(const std::string& ad, const std::optional<std::string>& deger) {
  const std::wstring genis_ad = norel::platform::win::genis(ad);
  const std::wstring genis_deger = deger ? norel::platform::win::genis(*deger) : std::wstring();
  // The runtime's copy (an empty value removes it there), then the block
  // itself, where an empty value stays set.
  _wputenv_s(genis_ad.c_str(), genis_deger.c_str());
  SetEnvironmentVariableW(genis_ad.c_str(), deger ? genis_deger.c_str() : nullptr);
}

}  // namespace destek
