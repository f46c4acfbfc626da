#pragma once
// Windows side of the platform layer, shared by its files: UTF-16 at the
// system boundary and UTF-8 inside, the HANDLE inside a handle, the system's
// error text, file times.
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "ortak/sonuc.hpp"
#include "platform/dosya.hpp"

namespace norel::platform::win {

// The HANDLE a handle holds.
inline HANDLE tutamak(const Tanitici& t) { return reinterpret_cast<HANDLE>(t.yerel()); }
inline Tanitici tanitici(HANDLE h) {
  return h == INVALID_HANDLE_VALUE || h == nullptr ? Tanitici() : Tanitici(reinterpret_cast<Tanitici::Yerel>(h));
}

// UTF-8 to UTF-16 and back; an ill-formed sequence becomes U+FFFD.
std::wstring genis(std::string_view utf8);
std::string utf8(std::wstring_view genis);

// A path as UTF-8 text, whatever the process's code page is.
inline std::string yol_utf8(const std::filesystem::path& yol) { return utf8(yol.native()); }

// The path as the file functions take it: absolute paths in the `\\?\` form,
// so that no MAX_PATH limit applies and no name is altered on the way.
std::wstring sistem_yolu(const std::filesystem::path& yol);

// The system's description of an error code (FormatMessageW), without the
// line break Windows puts at its end.
std::string sistem_aciklamasi(DWORD hata_kodu);
inline std::unexpected<std::string> sistem_hatasi(DWORD hata_kodu = GetLastError()) {
  return ortak::hata(sistem_aciklamasi(hata_kodu));
}

// Six letters and digits for a name that another writer picks only by
// chance; creating the file with CREATE_NEW (FILE_CREATE) settles that chance.
std::string rastgele_ek();

// Windows file time (100 ns steps since 1601-01-01 UTC) as one number.
inline std::uint64_t sayi(const FILETIME& zaman) {
  return (static_cast<std::uint64_t>(zaman.dwHighDateTime) << 32) | zaman.dwLowDateTime;
}

// Whole milliseconds since the Unix epoch; 0 before it.
inline std::uint64_t ms_zamani(const FILETIME& zaman) {
  constexpr std::uint64_t kUnixEpoch = 116444736000000000ULL;
  const std::uint64_t t = sayi(zaman);
  return t < kUnixEpoch ? 0 : (t - kUnixEpoch) / 10000u;
}

}  // namespace norel::platform::win
