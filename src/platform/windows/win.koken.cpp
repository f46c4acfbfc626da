#include "platform/windows/win.koken.hpp"

#include "kabuk/adres.hpp"

namespace norel::kabuk::wv2 {

bool sayfa_kokeninde(std::string_view adres) {
  if (!adres.starts_with(kSayfaKaynagi)) return false;
  const auto kalan = adres.substr(kSayfaKaynagi.size());
  return kalan.empty() || kalan.front() == '/' || kalan.front() == '?' || kalan.front() == '#';
}

std::optional<std::string> sayfa_yolu(std::string_view adres, std::string_view ilk_sayfa) {
  if (!sayfa_kokeninde(adres)) return std::nullopt;
  auto yol = adres.substr(kSayfaKaynagi.size());
  yol = yol.substr(0, yol.find_first_of("?#"));
  if (yol.empty() || yol == "/") return "/" + std::string(ilk_sayfa);
  return std::string(yol);
}

Gezinme gezinme_karari(std::string_view adres, bool kullanici) {
  if (sayfa_kokeninde(adres)) return Gezinme::izin;
  // A link to the web behaves as it does with target "_blank": the player's
  // browser shows it, the launcher keeps its page.
  if (kullanici && adres_acilabilir(adres)) return Gezinme::disarida_ac;
  return Gezinme::reddet;
}

}  // namespace norel::kabuk::wv2
