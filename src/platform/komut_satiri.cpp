#include "platform/komut_satiri.hpp"

namespace norel::platform {

std::string windows_argumani(std::string_view arguman) {
  const bool tirnakli = arguman.empty() || arguman.find_first_of(" \t") != std::string_view::npos;
  std::string sonuc;
  sonuc.reserve(arguman.size() + 2);
  if (tirnakli) sonuc += '"';
  std::size_t ters_bolu = 0;  // backslashes seen directly before the current character
  for (char c : arguman) {
    if (c == '\\') {
      ++ters_bolu;
      continue;
    }
    if (c == '"') {
      // 2n backslashes + \" give n backslashes and a literal quote.
      sonuc.append(ters_bolu * 2 + 1, '\\');
    } else {
      sonuc.append(ters_bolu, '\\');
    }
    ters_bolu = 0;
    sonuc += c;
  }
  // Backslashes before the closing quote would escape it; outside quotes they
  // are taken literally.
  sonuc.append(tirnakli ? ters_bolu * 2 : ters_bolu, '\\');
  if (tirnakli) sonuc += '"';
  return sonuc;
}

std::string windows_komut_satiri(std::string_view program, const std::vector<std::string>& argumanlar) {
  std::string satir;
  satir += '"';
  satir += program;
  satir += '"';
  for (const auto& a : argumanlar) {
    satir += ' ';
    satir += windows_argumani(a);
  }
  return satir;
}

bool windows_komut_satirina_sigar(std::string_view program, const std::vector<std::string>& argumanlar) {
  const std::string satir = windows_komut_satiri(program, argumanlar);
  // UTF-16 code units: one per UTF-8 sequence, two for a four-byte one
  // (a surrogate pair); continuation bytes add nothing.
  std::size_t birim = 2 + 1;  // the drive Wine puts in front, and the closing NUL
  for (const char c : satir) {
    const auto b = static_cast<unsigned char>(c);
    if ((b & 0xC0) != 0x80) ++birim;
    if (b >= 0xF0) ++birim;
  }
  return birim <= kWindowsKomutSatiriSiniri;
}

}  // namespace norel::platform
