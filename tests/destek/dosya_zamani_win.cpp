// SetFileTime: the C runtime's _wutime keeps whole seconds only.
#include "platform/windows/win.yardimci.hpp"

#include "destek/gecici_klasor.hpp"

namespace destek {

bool dosya_zamani_ayarla(const std::filesystem::path& yol, std::int64_t saniye, long milisaniye) {
  // 100 ns steps since 1601-01-01, 11644473600 s before the Unix epoch.
  constexpr std::int64_t kFarkSaniye = 11644473600;
  const std::int64_t adim = (saniye + kFarkSaniye) * 10'000'000 + static_cast<std::int64_t>(milisaniye) * 10'000;
  FILETIME zaman{static_cast<DWORD>(adim & 0xFFFFFFFF), static_cast<DWORD>(adim >> 32)};
  const HANDLE h = CreateFileW(norel::platform::win::sistem_yolu(yol).c_str(), FILE_WRITE_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool tamam = SetFileTime(h, nullptr, &zaman, &zaman) != 0;
  CloseHandle(h);
  return tamam;
}

}  // namespace destek
