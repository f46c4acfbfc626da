#include "hesap/durum.hpp"

#include "hesap/servis_istemcisi.hpp"
#include "ortak/metin.hpp"
#include "platform/http.hpp"
#include "platform/http_metni.hpp"

namespace norel {

namespace {

platform::http::Istek alma_istegi(std::string_view servis, std::string_view yol) {
  platform::http::Istek istek;
  istek.adres = yol_adresi(servis, yol);
  istek.yontem = platform::http::Yontem::get;
  return istek;
}

}  // namespace

ortak::Sonuc<DurumYanit> sunucu_durumu(std::string_view servis) {
  auto istemci = hesap_istemcisi_kur();
  if (!istemci) return ortak::hata(istemci.error());
  auto yanit = istemci->gonder(alma_istegi(servis, kDurumYolu));
  if (!yanit) {
    if (yanit.error().asama == platform::http::Hata::Asama::istek) {
      return ortak::hata(std::string(kSunucuyaUlasilamadi) + platform::http::oyuncu_aciklamasi(yanit.error(), "durum"));
    }
    // An answer came but no status record: cut short, over its cap, or a
    // redirect elsewhere.
    return ortak::hata(std::string(kDurumOkunamadi));
  }
  auto durum = ortak::json::oku<DurumYanit>(ortak::utf8_onar(yanit->govde));
  if (!durum) return ortak::hata(std::string(kDurumOkunamadi));
  return durum;
}

ortak::Sonuc<std::vector<Haber>> haberler(std::string_view servis) {
  auto istemci = hesap_istemcisi_kur();
  if (!istemci) return ortak::hata(istemci.error());

  // An error status ends the request as soon as its head arrives: its body
  // is not wanted.
  std::string govde;
  platform::http::Alici alici;
  alici.parca = [&](std::string_view parca) {
    govde.append(parca);
    return true;
  };
  platform::http::Bas bas;
  bool durum_reddedildi = false;
  alici.bas = [&](const platform::http::Bas& b) {
    bas = b;
    durum_reddedildi = b.durum >= 400 && b.durum <= 599;
    return !durum_reddedildi;
  };
  auto sonuc = istemci->akit(alma_istegi(servis, kHaberlerYolu), alici);
  if (durum_reddedildi) return ortak::hata(std::string(kDuyurularAlinamadi) + platform::http::durum_aciklamasi(bas));
  if (!sonuc) {
    // Not reached, or sent elsewhere by a redirect the client does not
    // follow (a status this command does not accept).
    const auto asama = sonuc.error().asama;
    if (asama == platform::http::Hata::Asama::istek || asama == platform::http::Hata::Asama::yonlendirme) {
      return ortak::hata(std::string(kDuyurularAlinamadi) +
                         platform::http::oyuncu_aciklamasi(sonuc.error(), "haberler"));
    }
    return ortak::hata(std::string(kDuyurularCozulemedi) + platform::http::oyuncu_aciklamasi(sonuc.error(), "haberler"));
  }
  auto liste = ortak::json::oku<HaberYanit>(ortak::utf8_onar(govde));
  if (!liste) return ortak::hata(std::string(kDuyurularCozulemedi) + liste.error());
  if (!liste->ok) return ortak::hata(std::string(kDuyuruServisiYanitVermiyor));
  return std::move(liste->haberler);
}

}  // namespace norel
