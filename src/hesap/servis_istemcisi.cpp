#include "hesap/servis_istemcisi.hpp"

#include "ortak/metin.hpp"
#include "platform/http_metni.hpp"

namespace norel {

ortak::Sonuc<platform::http::Istemci> hesap_istemcisi_kur() {
  auto istemci = platform::http::Istemci::kur(platform::http::hesap_ayarlari());
  if (!istemci) return ortak::hata(std::string(platform::http::kIstemciKurulamadi) + istemci.error());
  return istemci;
}

std::string yol_adresi(std::string_view servis, std::string_view yol) { return std::string(servis) + std::string(yol); }

ortak::Sonuc<DurumluYanit> durumlu_servis_istegi(std::string_view servis, std::string_view yol,
                                                 std::string govde_json) {
  auto istemci = hesap_istemcisi_kur();
  if (!istemci) return ortak::hata(istemci.error());

  platform::http::Istek istek;
  istek.adres = yol_adresi(servis, yol);
  istek.yontem = platform::http::Yontem::post;
  istek.basliklar = {"content-type: application/json"};
  istek.govde = std::move(govde_json);

  auto yanit = istemci->gonder(istek);
  if (!yanit) {
    const auto& h = yanit.error();
    using Asama = platform::http::Hata::Asama;
    // A redirect elsewhere is an answer like any other that is no record.
    if (h.asama == Asama::yonlendirme) return ortak::hata(std::string(kBeklenmeyenYanit));
    // Before the head: the service was not reached. After it: the answer
    // broke off or outgrew its cap. A receiver stop cannot happen here (the
    // body goes to memory).
    const bool bas_geldi = h.asama != Asama::istek;
    return ortak::hata(std::string(bas_geldi ? kYanitOkunamadi : kSunucuyaUlasilamadi) +
                       platform::http::oyuncu_aciklamasi(h, "hizmet"));
  }
  // The status code says nothing here: the service answers refusals with
  // error statuses and a readable record, and only the body decides.
  auto api = ortak::json::oku<ServisYaniti>(ortak::utf8_onar(yanit->govde));
  if (!api) return ortak::hata(std::string(kBeklenmeyenYanit));
  return DurumluYanit{std::move(*api), std::move(yanit->bas)};
}

ortak::Sonuc<ServisYaniti> servis_istegi(std::string_view servis, std::string_view yol, std::string govde_json) {
  auto cevap = durumlu_servis_istegi(servis, yol, std::move(govde_json));
  if (!cevap) return ortak::hata(cevap.error());
  return std::move(cevap->yanit);
}

}  // namespace norel
