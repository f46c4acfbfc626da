/*
 * Collects the start-up settings into one value; a game or data folder that cannot be found
 * travels inside it as an error or an empty optional.
 */
#include "lib/ayarlar.hpp"

#include "butunluk/oyun_klasoru.hpp"
#include "kimlik/uygulama_klasoru.hpp"
#include "ortak/metin.hpp"
#include "platform/http.hpp"
#include "platform/ortam.hpp"

namespace norel {

std::string servis_adresi_sec(std::optional<std::string_view> deger) {
  if (deger && ortak::gecerli_utf8(*deger)) {
    std::string kirpilmis = ortak::kirp(*deger);
    // Tested after trimming, so a value of only spaces counts as unset and gives the default
    // address.
    if (!kirpilmis.empty()) return kirpilmis;
  }
  return std::string(platform::http::kVarsayilanServisAdresi);
}

CekirdekAyarlari ortamdan_ayarlar() {
  const std::optional<std::string> servis = platform::ortam_degiskeni("RAZER_IVA");
  return CekirdekAyarlari{
      butunluk::oyun_klasoru(),
      servis_adresi_sec(servis ? std::optional<std::string_view>(*servis) : std::nullopt),
      kimlik::uygulama_klasoru_yolu(),
  };
}

}  // namespace norel
