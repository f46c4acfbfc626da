// The environment through the UTF-16 calls, and the C runtime's standard
// streams in binary mode.
#include "platform/windows/win.yardimci.hpp"
// After windows.h, which they build on.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/ortam.hpp"

namespace norel::platform {

std::optional<std::string> ortam_degiskeni(std::string_view ad) {
  const std::wstring genis_ad = win::genis(ad);
  std::wstring deger(256, L'\0');
  for (;;) {
    // The size asked for includes the closing zero; a successful read returns
    // the length without it. A value may grow between two calls: try again.
    SetLastError(ERROR_SUCCESS);
    const DWORD n = GetEnvironmentVariableW(genis_ad.c_str(), deger.data(), static_cast<DWORD>(deger.size()));
    if (n == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (n < deger.size()) {
      deger.resize(n);
      break;
    }
    deger.resize(n);
  }
  // Strict: a lone surrogate is no text, not a U+FFFD that could pass for an
  // address.
  const int boyut = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, deger.data(), static_cast<int>(deger.size()),
                                        nullptr, 0, nullptr, nullptr);
  if (boyut <= 0) return std::nullopt;
  std::string utf8(static_cast<std::size_t>(boyut), '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, deger.data(), static_cast<int>(deger.size()), utf8.data(), boyut,
                      nullptr, nullptr);
  return utf8;
}

void standart_akislari_ham_yap() {
  // The C runtime's text mode would turn "\n" into "\r\n" on the way out and
  // end the input at a Ctrl-Z byte. A stream that is not open (a program
  // started without one) is left alone.
  for (std::FILE* akis : {stdin, stdout, stderr}) {
    const int tanitici = _fileno(akis);
    if (tanitici >= 0) _setmode(tanitici, _O_BINARY);
  }
}

bool girdi_ucbirim_mi() { return _isatty(_fileno(stdin)) != 0; }

}  // namespace norel::platform
