#pragma once
// The account requests to the game service: one POST of a JSON body to an
// account path, one `ServisYaniti` back. Every request builds its own HTTP
// client (20 s in all, redirects followed only within the service's own
// origin, answers up to 1 MiB) and makes exactly one attempt.
#include <string>
#include <string_view>

#include "ortak/json.hpp"
#include "ortak/sonuc.hpp"
#include "platform/http.hpp"

namespace norel {

inline constexpr std::string_view kJetonYolu = "/api/launcher/jeton";
inline constexpr std::string_view kCihazYolu = "/api/launcher/cihaz";
inline constexpr std::string_view kCihazGirisYolu = "/api/launcher/cihaz/giris";
inline constexpr std::string_view kDurumYolu = "/api/launcher/durum";
inline constexpr std::string_view kHaberlerYolu = "/api/launcher/haberler";

// The player's texts of a failed request (the prefixes end in ": ").
inline constexpr std::string_view kSunucuyaUlasilamadi = "Sunucuya ulaşılamadı: ";
inline constexpr std::string_view kYanitOkunamadi = "Yanıt okunamadı: ";
inline constexpr std::string_view kBeklenmeyenYanit = "Sunucudan beklenmeyen yanıt geldi.";

// The answer of the three account paths. It never goes to the page as it is:
// the token and the device keys stay native.
struct ServisYaniti {
  bool ok = false;
  std::string kullanici{};
  std::string jeton{};
  std::string cihaz_anahtari{};
  std::string yeni_anahtar{};
  bool iki_adim = false;
  std::string hata{};
};

// The body of a password sign-in and of a device registration.
struct GirisIstegi {
  std::string kullanici;
  std::string sifre;
  std::string kod;
  std::string cihaz_adi;
};

// The body of a device sign-in.
struct CihazGirisIstegi {
  std::string anahtar;
};

// The account HTTP client, or "HTTP istemcisi kurulamadi: " + the reason.
ortak::Sonuc<platform::http::Istemci> hesap_istemcisi_kur();

// The address of a service path: the base address `servis` followed directly
// by the path.
std::string yol_adresi(std::string_view servis, std::string_view yol);

// An answer together with the head it came with, for the one caller that
// must tell the service's own refusal from a failing gateway.
struct DurumluYanit {
  ServisYaniti yanit;
  platform::http::Bas bas;
};

// Sends `govde_json` to the account path `yol` of the service at `servis` and reads the answer strictly.
// Any body that reads as an `ServisYaniti` is the answer, whatever the status
// code. Errors: the four texts above; an answer over its cap is one that
// cannot be read, a redirect to another origin one that is no record.
ortak::Sonuc<DurumluYanit> durumlu_servis_istegi(std::string_view servis, std::string_view yol, std::string govde_json);

// The same without the head.
ortak::Sonuc<ServisYaniti> servis_istegi(std::string_view servis, std::string_view yol, std::string govde_json);

template <class G>
ortak::Sonuc<ServisYaniti> servis_istegi(std::string_view servis, std::string_view yol, const G& govde) {
  return servis_istegi(servis, yol, ortak::json::yaz(govde));
}

}  // namespace norel

template <>
struct norel::ortak::json::Tanim<norel::ServisYaniti> {
  static constexpr auto alanlar = std::tuple{alan("ok", &norel::ServisYaniti::ok),
                                             alan("kullanici", &norel::ServisYaniti::kullanici),
                                             alan("jeton", &norel::ServisYaniti::jeton),
                                             alan("cihaz_anahtari", &norel::ServisYaniti::cihaz_anahtari),
                                             alan("yeni_anahtar", &norel::ServisYaniti::yeni_anahtar),
                                             alan("iki_adim", &norel::ServisYaniti::iki_adim),
                                             alan("hata", &norel::ServisYaniti::hata)};
};

template <>
struct norel::ortak::json::Tanim<norel::GirisIstegi> {
  static constexpr auto alanlar =
      std::tuple{alan("kullanici", &norel::GirisIstegi::kullanici), alan("sifre", &norel::GirisIstegi::sifre),
                 alan("kod", &norel::GirisIstegi::kod), alan("cihaz_adi", &norel::GirisIstegi::cihaz_adi)};
};

template <>
struct norel::ortak::json::Tanim<norel::CihazGirisIstegi> {
  static constexpr auto alanlar = std::tuple{alan("anahtar", &norel::CihazGirisIstegi::anahtar)};
};
