/*
 * Converts text between UTF-8 and UTF-16, rewrites paths for the system's file functions, and
 * makes random name suffixes and error texts. The functions keep no state between calls, so they
 * need no order. System messages arrive as UTF-16 and leave through the same conversion as other
 * text.
 */
#include "platform/windows/win.yardimci.hpp"

#include "platform/dosya.hpp"

// After windows.h, which it builds on.
#include <bcrypt.h>

#include <climits>

namespace norel::platform::win {

std::wstring genis(std::string_view utf8) {
  // The API takes int lengths and fails on zero, so empty or longer input yields an empty string.
  if (utf8.empty() || utf8.size() > static_cast<std::size_t>(INT_MAX)) return {};
  // Measures only; with an explicit length no terminator is counted, so the two bytes of "é" give
  // n = 1.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring sonuc(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), sonuc.data(), n);
  return sonuc;
}

std::string utf8(std::wstring_view genis) {
  if (genis.empty() || genis.size() > static_cast<std::size_t>(INT_MAX)) return {};
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, genis.data(), static_cast<int>(genis.size()), nullptr, 0, nullptr, nullptr);
  std::string sonuc(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, genis.data(), static_cast<int>(genis.size()), sonuc.data(), n, nullptr, nullptr);
  return sonuc;
}

std::wstring sistem_yolu(const std::filesystem::path& yol) {
  std::wstring metin = yol.native();
  // Must come first: the prefix tests below look for backslashes, and `\\?\` paths do not accept
  // forward slashes.
  for (auto& c : metin)
    if (c == L'/') c = L'\\';
  if (metin.starts_with(LR"(\\?\)") || metin.starts_with(LR"(\\.\)")) return metin;
  if (metin.size() >= 3 && metin[1] == L':' && metin[2] == L'\\') {
    // `\\?\` paths are taken literally: "." and ".." must be gone first.
    return LR"(\\?\)" + std::filesystem::path(metin).lexically_normal().native();
  }
  // The two leading backslashes give way to the prefix: `\\srv\pay\a` becomes `\\?\UNC\srv\pay\a`.
  if (metin.starts_with(LR"(\\)")) {
    return LR"(\\?\UNC\)" + std::filesystem::path(metin).lexically_normal().native().substr(2);
  }
  // Relative paths, `C:a` included, depend on a current directory and keep their form.
  return metin;
}

std::string rastgele_ek() {
  static constexpr char harfler[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char baytlar[6] = {};
  if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, baytlar, sizeof baytlar, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
    const auto yedek = GetTickCount64() ^ (static_cast<ULONGLONG>(GetCurrentProcessId()) << 20);
    for (std::size_t i = 0; i < sizeof baytlar; ++i) baytlar[i] = static_cast<unsigned char>(yedek >> (8 * i));
  }
  std::string ek;
  // The array's closing zero is left out, leaving 62 characters: byte 200 gives index 14, 'O'.
  for (unsigned char b : baytlar) ek.push_back(harfler[b % (sizeof harfler - 1)]);
  return ek;
}

std::string sistem_aciklamasi(DWORD hata_kodu) {
  // 1295 is ERROR_DISK_QUOTA_EXCEEDED, which mingw-w64's headers do not name.
  constexpr DWORD kKotaAsildi = 1295;
  if (hata_kodu == ERROR_DISK_FULL || hata_kodu == ERROR_HANDLE_DISK_FULL || hata_kodu == kKotaAsildi) {
    return std::string(kYerKalmadi);
  }
  wchar_t* metin = nullptr;
  // The system allocates the buffer, hence LocalFree after the copy; inserts stay unexpanded
  // because no arguments are passed.
  const DWORD n =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, hata_kodu, 0, reinterpret_cast<wchar_t*>(&metin), 0, nullptr);
  std::wstring aciklama = n > 0 && metin != nullptr ? std::wstring(metin, n) : std::wstring();
  if (metin != nullptr) LocalFree(metin);
  while (!aciklama.empty() && (aciklama.back() == L'\n' || aciklama.back() == L'\r' || aciklama.back() == L' '))
    aciklama.pop_back();
  // A code the system has no text for still names itself.
  if (aciklama.empty()) return "Windows hata kodu " + std::to_string(hata_kodu);
  return utf8(aciklama);
}

}  // namespace norel::platform::win
