// A stand-in for the game client on Windows: writes to its standard output,
// as NUL-separated UTF-8 fields, its working folder, whether the handle
// value named by NOREL_TUTAMAK is open in it ("acik"/"kapali", "-" without
// it), and every argument CommandLineToArgvW splits from its command line.
// With NOREL_DUR (a file path) it then runs until that file exists, sixty
// seconds at most, so that a failed test never leaves it behind for long.
#include <windows.h>

#include <shellapi.h>

#include <cwchar>
#include <string>

namespace {

std::string utf8(const wchar_t* metin) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, metin, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  std::string sonuc(static_cast<std::size_t>(n - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, metin, -1, sonuc.data(), n, nullptr, nullptr);
  return sonuc;
}

std::wstring ortam(const wchar_t* ad) {
  wchar_t deger[4096];
  const DWORD n = GetEnvironmentVariableW(ad, deger, 4096);
  return n == 0 || n >= 4096 ? std::wstring() : std::wstring(deger, n);
}

}  // namespace

int wmain() {
  wchar_t klasor[4096];
  const DWORD n = GetCurrentDirectoryW(4096, klasor);
  std::string rapor = n > 0 && n < 4096 ? utf8(klasor) : std::string();
  rapor += '\0';
  const std::wstring tutamak = ortam(L"NOREL_TUTAMAK");
  if (tutamak.empty()) {
    rapor += "-";
  } else {
    DWORD bayraklar = 0;
    const auto deger = static_cast<std::uintptr_t>(std::wcstoull(tutamak.c_str(), nullptr, 10));
    rapor += GetHandleInformation(reinterpret_cast<HANDLE>(deger), &bayraklar) ? "acik" : "kapali";
  }
  int adet = 0;
  if (wchar_t** argumanlar = CommandLineToArgvW(GetCommandLineW(), &adet)) {
    for (int i = 0; i < adet; ++i) {
      rapor += '\0';
      rapor += utf8(argumanlar[i]);
    }
    LocalFree(argumanlar);
  }
  const HANDLE cikis = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD yazilan = 0;
  WriteFile(cikis, rapor.data(), static_cast<DWORD>(rapor.size()), &yazilan, nullptr);
  CloseHandle(cikis);

  const std::wstring dur = ortam(L"NOREL_DUR");
  for (int i = 0; !dur.empty() && i < 600 && GetFileAttributesW(dur.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
    Sleep(100);
  return 0;
}
