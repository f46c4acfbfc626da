#include "butunluk/yama_kaynagi.hpp"

#include "ortak/metin.hpp"
#include "platform/http.hpp"
#include "platform/ortam.hpp"

namespace norel::butunluk {

std::string yama_tabani() {
  std::string aday;
  if (const auto deger = platform::ortam_degiskeni("VADEZ_IRAZ"); deger && ortak::gecerli_utf8(*deger)) {
    aday = ortak::kirp(*deger);
  }
  if (aday.empty()) aday = std::string(platform::http::kVarsayilanServisAdresi) + "/patch";
  while (!aday.empty() && aday.back() == '/') aday.pop_back();
  return aday;
}

// A base or a uid may hold a blank or a Turkish letter, which the HTTP
// client refuses in an address as it stands.
std::string yama_listesi_adresi(std::string_view taban) { return platform::http::yolu_kodla(std::string(taban) + "/"); }

std::string dosya_adresi(std::string_view taban, std::string_view uid) {
  return platform::http::yolu_kodla(std::string(taban) + "/client/" + std::string(uid));
}

}  // namespace norel::butunluk
