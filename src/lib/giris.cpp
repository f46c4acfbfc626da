#include "lib/giris.hpp"

namespace norel {

GirisSonucu giris_sonucu(const ApiYanit& yanit) {
  return GirisSonucu{yanit.ok, yanit.kullanici, yanit.iki_adim, yanit.hata};
}

ortak::Sonuc<GirisSonucu> giris_yap(JetonYuvasi& jeton, const kimlik::CihazKimligi& kimlik, const GirisIstegi& istek,
                                    bool hatirla) {
  ApiYanit sonuc;
  if (!hatirla) {
    auto yanit = servis_istegi(kJetonYolu, istek);
    if (!yanit) return ortak::hata(yanit.error());
    sonuc = std::move(*yanit);
  } else {
    auto kayit = servis_istegi(kCihazYolu, istek);
    if (!kayit) return ortak::hata(kayit.error());
    sonuc = std::move(*kayit);
    if (sonuc.ok && !sonuc.cihaz_anahtari.empty()) {
      auto kaydedildi = kimlik.kaydet(sonuc.cihaz_anahtari);
      if (!kaydedildi) return ortak::hata(kaydedildi.error());
      // The registration answers for the device; the token of this sign-in
      // comes from the token path, asked with the very same request (code
      // included). The key stays stored if this second request fails.
      auto ikinci = servis_istegi(kJetonYolu, istek);
      if (!ikinci) return ortak::hata(ikinci.error());
      sonuc.ok = ikinci->ok;
      sonuc.jeton = std::move(ikinci->jeton);
      sonuc.hata = std::move(ikinci->hata);
    }
  }
  jeton.yaz(sonuc.jeton);
  return giris_sonucu(sonuc);
}

ortak::Sonuc<ApiYanit> cihazla_oturum_ac(const kimlik::CihazKimligi& kimlik) {
  auto anahtar = kimlik.oku();
  if (!anahtar) return ortak::hata(std::string(kKayitliCihazYok));

  auto yanit = servis_istegi(kCihazGirisYolu, CihazGirisIstegi{std::move(*anahtar)});
  if (!yanit) return ortak::hata(yanit.error());
  if (yanit->ok && !yanit->yeni_anahtar.empty()) {
    auto kaydedildi = kimlik.kaydet(yanit->yeni_anahtar);
    if (!kaydedildi) return ortak::hata(kaydedildi.error());
  }
  // A refused key is of no further use; without the file the next start
  // goes straight to the sign-in screen.
  if (!yanit->ok) kimlik.sil();
  return yanit;
}

ortak::Sonuc<GirisSonucu> cihazla_giris(JetonYuvasi& jeton, const kimlik::CihazKimligi& kimlik) {
  auto yanit = cihazla_oturum_ac(kimlik);
  if (!yanit) return ortak::hata(yanit.error());
  jeton.yaz(yanit->jeton);
  return giris_sonucu(*yanit);
}

bool kayitli_cihaz_var(const kimlik::CihazKimligi& kimlik) { return kimlik.var(); }

void cikis_yap(JetonYuvasi& jeton, const kimlik::CihazKimligi& kimlik) {
  kimlik.sil();
  jeton.yaz("");
}

}  // namespace norel
