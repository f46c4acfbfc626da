// A Windows stand-in for the game client, built with mingw-w64 and run under
// Wine in the launcher's tests and in the demo. Installed as RarerAduvuz.exe
// in a game folder, it writes what it received, then runs until told to stop.
// Without these variables (the demo) it writes nothing and runs ten minutes.
//
//   NOREL_ISTEMCI_KAYDI  file (a Unix path) that receives NUL-separated UTF-8
//                        fields: the working folder as Windows names it, the
//                        Windows process id, the whole command line
//                        (GetCommandLineW), then every argument that
//                        CommandLineToArgvW splits from it. Written beside and
//                        renamed, so it appears whole.
//   NOREL_ISTEMCI_DUR    the client ends once this file (a Unix path) exists;
//                        at the latest after ten minutes, so it never lingers.
#include <windows.h>

#include <shellapi.h>

#include <string>

namespace {

std::string utf8(const wchar_t* metin) {
  const int uzunluk = WideCharToMultiByte(CP_UTF8, 0, metin, -1, nullptr, 0, nullptr, nullptr);
  if (uzunluk <= 1) return {};
  std::string sonuc(static_cast<std::size_t>(uzunluk - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, metin, -1, sonuc.data(), uzunluk, nullptr, nullptr);
  return sonuc;
}

// The tests hand over Unix paths; Wine's drive Z: is the Unix root.
std::wstring windows_yolu(const wchar_t* unix_yolu) {
  std::wstring yol = L"Z:";
  yol += unix_yolu;
  for (auto& c : yol)
    if (c == L'/') c = L'\\';
  return yol;
}

std::wstring ortam(const wchar_t* ad) {
  wchar_t deger[4096];
  const DWORD n = GetEnvironmentVariableW(ad, deger, 4096);
  if (n == 0 || n >= 4096) return {};
  return windows_yolu(deger);
}

bool yaz(const std::wstring& hedef, const std::string& icerik) {
  const std::wstring gecici = hedef + L".yaziliyor";
  HANDLE dosya = CreateFileW(gecici.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (dosya == INVALID_HANDLE_VALUE) return false;
  DWORD yazilan = 0;
  const BOOL tamam = WriteFile(dosya, icerik.data(), static_cast<DWORD>(icerik.size()), &yazilan, nullptr);
  CloseHandle(dosya);
  return tamam && yazilan == icerik.size() &&
         MoveFileExW(gecici.c_str(), hedef.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

// The working folder, the process id, the command line and its arguments.
bool rapor_yaz(const std::wstring& kayit) {
  wchar_t klasor[MAX_PATH * 4];
  if (GetCurrentDirectoryW(MAX_PATH * 4, klasor) == 0) return false;
  const wchar_t* satir = GetCommandLineW();
  std::string icerik = utf8(klasor);
  icerik += '\0';
  icerik += std::to_string(GetCurrentProcessId());
  icerik += '\0';
  icerik += utf8(satir);
  int adet = 0;
  if (wchar_t** argumanlar = CommandLineToArgvW(satir, &adet)) {
    for (int i = 0; i < adet; ++i) {
      icerik += '\0';
      icerik += utf8(argumanlar[i]);
    }
    LocalFree(argumanlar);
  }
  return yaz(kayit, icerik);
}

}  // namespace

int wmain() {
  const std::wstring kayit = ortam(L"NOREL_ISTEMCI_KAYDI");
  const std::wstring dur = ortam(L"NOREL_ISTEMCI_DUR");
  if (!kayit.empty() && !rapor_yaz(kayit)) return 1;
  for (int i = 0; i < 6000 && (dur.empty() || GetFileAttributesW(dur.c_str()) == INVALID_FILE_ATTRIBUTES); ++i)
    Sleep(100);
  return 0;
}
