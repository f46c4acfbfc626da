/*
 * Gives each test its own folder, created on construction and deleted on destruction, plus binary
 * whole-file reads and writes that leave line endings untouched.
 */
#include "gecici_klasor.hpp"

#include <windows.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace norel::test {

WinGeciciKlasor::WinGeciciKlasor() {
  static std::atomic<unsigned> sayac{0};
  wchar_t gecici[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, gecici);
  if (n == 0 || n > MAX_PATH) throw std::runtime_error("geçici klasör yok");
  // The process id separates test programs running together, the counter separates folders within
  // one. Leftovers under a reused id are cleared next.
  yol_ = std::filesystem::path(std::wstring(gecici, n)) /
         (L"norel-sınama-çğüşöı-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(sayac++));
  std::filesystem::remove_all(yol_);
  std::filesystem::create_directories(yol_);
}

WinGeciciKlasor::~WinGeciciKlasor() {
  // With an error code, a failed removal is ignored instead of thrown from the destructor.
  std::error_code hata;
  std::filesystem::remove_all(yol_, hata);
}

std::string dosya_oku(const std::filesystem::path& yol) {
  std::ifstream akis(yol, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(akis), {});
}

void dosya_yaz(const std::filesystem::path& yol, const std::string& icerik) {
  std::ofstream akis(yol, std::ios::binary | std::ios::trunc);
  akis << icerik;
}

}  // namespace norel::test
