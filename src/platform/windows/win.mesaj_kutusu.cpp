/*
 * Composes the start-up failure text once, then either writes it to a file named by an environment
 * variable or shows it in a modal error box.
 */
#include "platform/windows/win.mesaj_kutusu.hpp"

#include <windows.h>

#include "kabuk/pencere.hpp"
#include "platform/windows/win.webview2.hpp"
#include "platform/windows/win.yardimci.hpp"

namespace norel::kabuk::wv2 {

std::string baslatma_hatasi_metni(std::string_view neden) {
  return "Norel Vivoze açılamadı.\n\n" + std::string(neden);
}

}  // namespace norel::kabuk::wv2

namespace norel::kabuk {

void baslatma_hatasini_goster(std::string_view neden) {
  using namespace wv2;
  const std::string metin = baslatma_hatasi_metni(neden);
  wchar_t dosya[MAX_PATH * 2];
  const DWORD n = GetEnvironmentVariableW(kMesajKutusuDosyasi, dosya, MAX_PATH * 2);
  // Zero means unset or empty; a value too long for the 520 characters returns the size it needs,
  // 520 or more, and leaves no usable path, so both cases fall through to the box.
  if (n > 0 && n < MAX_PATH * 2) {
    HANDLE h = CreateFileW(dosya, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      const std::string icerik = std::string(kKutuBasligi) + "\n" + metin;
      DWORD yazilan = 0;
      WriteFile(h, icerik.data(), static_cast<DWORD>(icerik.size()), &yazilan, nullptr);
      CloseHandle(h);
    }
    // Also reached when the file could not be created, so a run with the variable set never blocks
    // on a box.
    return;
  }
  const std::wstring baslik = platform::win::genis(kKutuBasligi);
  const std::wstring govde = platform::win::genis(metin);
  // No owner, since the launcher's window may not exist; the call returns only once the box is
  // dismissed.
  MessageBoxW(nullptr, govde.c_str(), baslik.c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace norel::kabuk
