#pragma once
// Sign-in by password (with an optional two-step or recovery code and an
// optional device registration), sign-in with the remembered device key, and
// sign-out, each with the service at the base address `servis`. The game token goes only into the token slot and the
// device key only into the device identity file; the page receives `GirisSonucu`.
#include <string>

#include "hesap/jeton_yuvasi.hpp"
#include "hesap/servis_istemcisi.hpp"
#include "kimlik/cihaz_kimligi.hpp"
#include "ortak/json.hpp"
#include "ortak/sonuc.hpp"

namespace norel {

inline constexpr std::string_view kKayitliCihazYok = "Kayıtlı cihaz yok.";
// An accepted sign-in or a start without the account's name.
inline constexpr std::string_view kHesapYok = "Hesap bilgisi bulunamadı, tekrar giriş yap.";

// What the page learns of a sign-in. Never the token nor a device key.
struct GirisSonucu {
  bool ok = false;
  std::string kullanici;
  bool iki_adim = false;
  std::string hata;
};

GirisSonucu giris_sonucu(const ServisYaniti& yanit);

// Password sign-in. With `hatirla` the device is registered first and, when
// the service issues a key, the key is stored and the same request (code
// included) is sent to the token path; the answer settled on then takes
// `ok`, `jeton` and `hata` from that second request. The token slot gets the
// settled answer's `jeton` (also an empty one) unless the call fails.
ortak::Sonuc<GirisSonucu> giris_yap(std::string_view servis, JetonYuvasi& jeton, const kimlik::CihazKimligi& kimlik,
                                    const GirisIstegi& istek, bool hatirla);

// Device sign-in: presents the stored key. A rotated key replaces the stored
// one; a key that the service itself refused (a 2xx or 4xx answer with `ok`
// false) removes the file. Sign-ins of this user, in this launcher or
// another, run one at a time, each reading the key anew. Does not touch the
// token slot: the caller decides what to do with the answer's `jeton`.
// Errors: "Kayıtlı cihaz yok." (no readable key, nothing sent), the service
// request's texts, the service's own `hata` (or "Sunucuya ulaşılamadı: " and
// the status) for a refusal with any other status, or the store's texts when
// a rotated key cannot be stored.
ortak::Sonuc<ServisYaniti> cihazla_oturum_ac(std::string_view servis, const kimlik::CihazKimligi& kimlik);

// The device sign-in, then the token slot set to its `jeton`. An accepted
// answer without an account name fails with "Hesap bilgisi bulunamadı,
// tekrar giriş yap." and leaves the slot alone.
ortak::Sonuc<GirisSonucu> cihazla_giris(std::string_view servis, JetonYuvasi& jeton,
                                        const kimlik::CihazKimligi& kimlik);

bool kayitli_cihaz_var(const kimlik::CihazKimligi& kimlik);

// Removes the device identity file and empties the token slot; sends nothing.
void cikis_yap(JetonYuvasi& jeton, const kimlik::CihazKimligi& kimlik);

}  // namespace norel

template <>
struct norel::ortak::json::Tanim<norel::GirisSonucu> {
  static constexpr auto alanlar =
      std::tuple{alan("ok", &norel::GirisSonucu::ok), alan("kullanici", &norel::GirisSonucu::kullanici),
                 alan("iki_adim", &norel::GirisSonucu::iki_adim), alan("hata", &norel::GirisSonucu::hata)};
};
