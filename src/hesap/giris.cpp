#include "hesap/giris.hpp"

#include "oyun_kaydi/hesap_anahtari.hpp"

namespace norel {

namespace {

// Whether the service itself looked at the key and refused it. A gateway in
// front of it (maintenance, overload) answers with 5xx, and its text says
// nothing about the key.
bool anahtari_reddetti(const DurumluYanit& cevap) {
  const long durum = cevap.bas.durum;
  return !cevap.yanit.ok && ((durum >= 200 && durum < 300) || (durum >= 400 && durum < 500));
}

}  // namespace

GirisSonucu giris_sonucu(const ServisYaniti& yanit) {
  return GirisSonucu{yanit.ok, yanit.kullanici, yanit.iki_adim, yanit.hata};
}

ortak::Sonuc<GirisSonucu> giris_yap(std::string_view servis, JetonYuvasi& jeton, const kimlik::CihazKimligi& kimlik,
                                    const GirisIstegi& istek, bool hatirla) {
  ServisYaniti sonuc;
  if (!hatirla) {
    auto yanit = servis_istegi(servis, kJetonYolu, istek);
    if (!yanit) return ortak::hata(yanit.error());
    sonuc = std::move(*yanit);
  } else {
    auto kayit = servis_istegi(servis, kCihazYolu, istek);
    if (!kayit) return ortak::hata(kayit.error());
    sonuc = std::move(*kayit);
    if (sonuc.ok && !sonuc.cihaz_anahtari.empty()) {
      auto kaydedildi = kimlik.kaydet(sonuc.cihaz_anahtari);
      if (!kaydedildi) return ortak::hata(kaydedildi.error());
      // The registration answers for the device; the token of this sign-in
      // comes from the token path, asked with the very same request (code
      // included). The key stays stored if this second request fails.
      auto ikinci = servis_istegi(servis, kJetonYolu, istek);
      if (!ikinci) return ortak::hata(ikinci.error());
      sonuc.ok = ikinci->ok;
      sonuc.jeton = std::move(ikinci->jeton);
      sonuc.hata = std::move(ikinci->hata);
    }
  }
  jeton.yaz(sonuc.jeton);
  return giris_sonucu(sonuc);
}

ortak::Sonuc<ServisYaniti> cihazla_oturum_ac(std::string_view servis, const kimlik::CihazKimligi& kimlik) {
  // Other device sign-ins, in this launcher and in the user's others, wait
  // until the key this one is given is stored.
  const auto kilit = kimlik.kilitle();
  // Read only now: a sign-in that held the lock before may have stored the
  // key the service gave in place of the one this launcher last saw.
  auto anahtar = kimlik.oku();
  if (!anahtar) return ortak::hata(std::string(kKayitliCihazYok));

  auto cevap = durumlu_servis_istegi(servis, kCihazGirisYolu, ortak::json::yaz(CihazGirisIstegi{std::move(*anahtar)}));
  if (!cevap) return ortak::hata(cevap.error());
  ServisYaniti& yanit = cevap->yanit;
  if (yanit.ok && !yanit.yeni_anahtar.empty()) {
    auto kaydedildi = kimlik.kaydet(yanit.yeni_anahtar);
    if (!kaydedildi) return ortak::hata(kaydedildi.error());
  }
  if (!yanit.ok) {
    // Only a key the service refused is of no further use; without the file
    // the next start goes straight to the sign-in screen. Any other failure
    // keeps the device for the next try and tells the player why.
    if (!anahtari_reddetti(*cevap)) {
      if (!yanit.hata.empty()) return ortak::hata(std::move(yanit.hata));
      return ortak::hata(std::string(kSunucuyaUlasilamadi) + platform::http::durum_aciklamasi(cevap->bas));
    }
    kimlik.sil();
  }
  return std::move(yanit);
}

ortak::Sonuc<GirisSonucu> cihazla_giris(std::string_view servis, JetonYuvasi& jeton,
                                        const kimlik::CihazKimligi& kimlik) {
  auto yanit = cihazla_oturum_ac(servis, kimlik);
  if (!yanit) return ortak::hata(yanit.error());
  // The main screen and Play need the account: an accepted device without a
  // name is treated as a failed sign-in. The device stays (with its new key,
  // if one came) and the token slot keeps what it held.
  if (yanit->ok && oyun_kaydi::hesap_anahtari(yanit->kullanici).empty()) {
    return ortak::hata(std::string(kHesapYok));
  }
  jeton.yaz(yanit->jeton);
  return giris_sonucu(*yanit);
}

bool kayitli_cihaz_var(const kimlik::CihazKimligi& kimlik) { return kimlik.var(); }

void cikis_yap(JetonYuvasi& jeton, const kimlik::CihazKimligi& kimlik) {
  kimlik.sil();
  jeton.yaz("");
}

}  // namespace norel
