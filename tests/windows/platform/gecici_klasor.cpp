/*
 * Gives each test a folder of its own under the user's temporary folder, and small helpers to
 * read, write and list files. The constructor makes a distinct name and creates the folder; the
 * destructor passes the same path, in `\\?\` form, to a recursive delete that reports no failures.
 * The read and write helpers report none either: a failed write shows when the test reads the file
 * back.
 */
#include "gecici_klasor.hpp"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace norel::test {

namespace {

// Removes a tree with `\\?\` paths: the C++ library here cannot reach
// entries past MAX_PATH, which the tests make on purpose.
void agaci_sil(const std::wstring& yol) {
  WIN32_FIND_DATAW girdi{};
  const HANDLE arama = FindFirstFileW((yol + L"\\*").c_str(), &girdi);
  if (arama != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring ad = girdi.cFileName;
      if (ad == L"." || ad == L"..") continue;
      const std::wstring alt = yol + L"\\" + ad;
      // A link is removed itself, never followed into its target.
      if ((girdi.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        // A link to a folder goes with the first call; a link to a file makes it fail and goes
        // with the second.
        if (!RemoveDirectoryW(alt.c_str())) DeleteFileW(alt.c_str());
      } else if ((girdi.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        agaci_sil(alt);
      } else {
        // A read-only file cannot be deleted, so its attributes are reset first.
        SetFileAttributesW(alt.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(alt.c_str());
      }
    } while (FindNextFileW(arama, &girdi));
    FindClose(arama);
  }
  // Works on an empty folder only, so it comes after the entries and after the search handle is
  // closed.
  RemoveDirectoryW(yol.c_str());
}

}  // namespace

WinGeciciKlasor::WinGeciciKlasor() {
  // Tells apart folders made by one process within the same clock tick.
  static std::atomic<unsigned> sayac{0};
  wchar_t gecici[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, gecici);
  // 0 is a failure; a larger value is the size the buffer would have needed.
  if (n == 0 || n > MAX_PATH) throw std::runtime_error("geçici klasör yok");
  yol_ = std::filesystem::path(std::wstring(gecici, n)) /
         (L"norel-sınama-çğüşöı-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64()) +
          L"-" + std::to_wstring(sayac++));
  std::filesystem::create_directories(yol_);
}

WinGeciciKlasor::~WinGeciciKlasor() { agaci_sil(LR"(\\?\)" + yol_.native()); }

std::string dosya_oku(const std::filesystem::path& yol) {
  std::ifstream akis(yol, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(akis), {});
}

void dosya_yaz(const std::filesystem::path& yol, const std::string& icerik) {
  std::ofstream akis(yol, std::ios::binary | std::ios::trunc);
  akis << icerik;
}

std::filesystem::path u8(std::string_view metin) {
  return std::filesystem::path(std::u8string(metin.begin(), metin.end()));
}

std::vector<std::string> adlar(const std::filesystem::path& klasor) {
  std::vector<std::string> sonuc;
  for (const auto& g : std::filesystem::directory_iterator(klasor)) {
    const auto a = g.path().filename().u8string();
    sonuc.emplace_back(a.begin(), a.end());
  }
  // The directory iterator promises no order.
  std::sort(sonuc.begin(), sonuc.end());
  return sonuc;
}

}  // namespace norel::test
