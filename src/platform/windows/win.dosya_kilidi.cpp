// Advisory file locks on Windows: LockFileEx on the whole range, which
// belongs to the open handle, so two opens in one process exclude each other
// just as two processes do. Closing the handle releases the lock.
#include "platform/dosya_kilidi.hpp"
#include "platform/windows/win.yardimci.hpp"

namespace norel::platform {

namespace {

DWORD kilitle(const Tanitici& dosya, DWORD bayraklar) {
  OVERLAPPED konum{};
  if (LockFileEx(win::tutamak(dosya), LOCKFILE_EXCLUSIVE_LOCK | bayraklar, 0, MAXDWORD, MAXDWORD, &konum)) return 0;
  return GetLastError();
}

}  // namespace

Tanitici DosyaKilidi::kilit_dosyasi_ac(const std::filesystem::path& yol) {
  // Others may open, read and even rename the file: only the lock excludes.
  return win::tanitici(CreateFileW(win::sistem_yolu(yol).c_str(), GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
}

DosyaKilidi DosyaKilidi::al(const std::filesystem::path& yol) {
  Tanitici dosya = kilit_dosyasi_ac(yol);
  if (!dosya || kilitle(dosya, 0) != 0) return DosyaKilidi(Tanitici());
  return DosyaKilidi(std::move(dosya));
}

AnlikKilit hemen_kilitle(const Tanitici& dosya) {
  switch (kilitle(dosya, LOCKFILE_FAIL_IMMEDIATELY)) {
    case 0:
      return AnlikKilit::alindi;
    case ERROR_LOCK_VIOLATION:
    case ERROR_IO_PENDING:
      return AnlikKilit::baskasinda;
    default:
      return AnlikKilit::desteklenmiyor;
  }
}

}  // namespace norel::platform
