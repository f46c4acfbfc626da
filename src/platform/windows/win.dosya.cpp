// Files on Windows: HANDLEs, ReadFile/WriteFile, FlushFileBuffers, and the
// metadata of the file a path names.
#include <algorithm>
#include <utility>

#include "platform/dosya.hpp"
#include "platform/windows/win.yardimci.hpp"

namespace norel::platform {

ortak::Sonuc<void> Tanitici::kapat() {
  if (yerel_ == gecersiz) return {};
  if (!CloseHandle(reinterpret_cast<HANDLE>(std::exchange(yerel_, gecersiz)))) return win::sistem_hatasi();
  return {};
}

namespace {

// One ReadFile or WriteFile moves at most a DWORD's worth; a gigabyte keeps
// each call well inside it.
constexpr std::size_t kEnCokParca = std::size_t{1} << 30;

}  // namespace

ortak::Sonuc<std::size_t> oku(const Tanitici& dosya, std::span<unsigned char> tampon) {
  DWORD okunan = 0;
  const auto istenen = static_cast<DWORD>(std::min(tampon.size(), kEnCokParca));
  if (!ReadFile(win::tutamak(dosya), tampon.data(), istenen, &okunan, nullptr)) {
    const DWORD hata = GetLastError();
    // The writer of a pipe closed its end: that is the end of the data.
    if (hata == ERROR_BROKEN_PIPE || hata == ERROR_HANDLE_EOF) return 0;
    return win::sistem_hatasi(hata);
  }
  return okunan;
}

ortak::Sonuc<void> hepsini_yaz(const Tanitici& dosya, std::span<const unsigned char> veri) {
  while (!veri.empty()) {
    DWORD yazilan = 0;
    const auto parca = static_cast<DWORD>(std::min(veri.size(), kEnCokParca));
    if (!WriteFile(win::tutamak(dosya), veri.data(), parca, &yazilan, nullptr)) return win::sistem_hatasi();
    if (yazilan == 0) return ortak::hata(std::string("yazma işlemi hiç bayt kabul etmedi"));
    veri = veri.subspan(yazilan);
  }
  return {};
}

ortak::Sonuc<void> diske_yaz(const Tanitici& dosya) {
  if (!FlushFileBuffers(win::tutamak(dosya))) return win::sistem_hatasi();
  return {};
}

ortak::Sonuc<std::uint64_t> sona_git(const Tanitici& dosya) {
  LARGE_INTEGER son{};
  if (!SetFilePointerEx(win::tutamak(dosya), LARGE_INTEGER{}, &son, FILE_END)) return win::sistem_hatasi();
  return static_cast<std::uint64_t>(son.QuadPart);
}

ortak::Sonuc<std::uint64_t> bos_alan(const std::filesystem::path& yol) {
  // The space left to this user, which a quota may make less than the disk's.
  ULARGE_INTEGER kullaniciya{};
  if (!GetDiskFreeSpaceExW(win::sistem_yolu(yol).c_str(), &kullaniciya, nullptr, nullptr)) return win::sistem_hatasi();
  return static_cast<std::uint64_t>(kullaniciya.QuadPart);
}

std::optional<DosyaBilgisi> dosya_bilgisi(const std::filesystem::path& yol) {
  // Opening the path follows a link to its target; asking for attributes
  // only needs no sharing from other openers. Folders open with backup
  // semantics.
  Tanitici dosya = win::tanitici(CreateFileW(win::sistem_yolu(yol).c_str(), FILE_READ_ATTRIBUTES,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!dosya) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION bilgi{};
  if (!GetFileInformationByHandle(win::tutamak(dosya), &bilgi)) return std::nullopt;
  const std::uint64_t boyut = (static_cast<std::uint64_t>(bilgi.nFileSizeHigh) << 32) | bilgi.nFileSizeLow;
  return DosyaBilgisi{boyut, win::ms_zamani(bilgi.ftLastWriteTime)};
}

ortak::Sonuc<std::filesystem::path> calisan_dosya_yolu() {
  // GetModuleFileNameW cuts the path to the buffer and says so only through
  // the length: grow until it fits, up to the longest path Windows has.
  std::wstring yol(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, yol.data(), static_cast<DWORD>(yol.size()));
    if (n == 0) return win::sistem_hatasi();
    if (n < yol.size()) {
      yol.resize(n);
      return std::filesystem::path(yol);
    }
    if (yol.size() >= 32768) return win::sistem_hatasi(ERROR_INSUFFICIENT_BUFFER);
    yol.resize(std::min<std::size_t>(yol.size() * 2, 32768));
  }
}

}  // namespace norel::platform
