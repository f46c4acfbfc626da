/*
 * Checks sign-ins against the stored accounts and hands out tokens and device keys. Token and
 * device requests both pass through dogrula, which settles password and second step; a device key
 * later signs in without either. Answers are JSON objects, and a refusal is an ordinary answer
 * with ok set to false.
 */
#include "hesaplar.hpp"

#include <algorithm>

#include "yardimci.hpp"

namespace benzetici {

namespace {

using nlohmann::ordered_json;

// An ApiYanit with its members in their usual order; the device key
// members appear only when a key is handed out.
ordered_json api_yanit(bool ok, const std::string& kullanici, const std::string& jeton, bool iki_adim,
                       const std::string& hata, const std::string& cihaz_anahtari = "",
                       const std::string& yeni_anahtar = "") {
  ordered_json j;
  j["ok"] = ok;
  j["kullanici"] = kullanici;
  j["jeton"] = jeton;
  if (!cihaz_anahtari.empty()) j["cihaz_anahtari"] = cihaz_anahtari;
  if (!yeni_anahtar.empty()) j["yeni_anahtar"] = yeni_anahtar;
  j["iki_adim"] = iki_adim;
  j["hata"] = hata;
  return j;
}

// With iki_adim true the refusal tells the client that a code is wanted.
ordered_json reddet(const std::string& hata, bool iki_adim = false) { return api_yanit(false, "", "", iki_adim, hata); }

std::string yeni_jeton() { return rastgele_onaltilik(32); }

}  // namespace

// Names are compared without case, and a match replaces the whole account, dropping its pending
// codes. Device keys stay in their own map.
void Hesaplar::ekle(Hesap hesap) {
  for (auto& k : hesaplar_) {
    if (ascii_kucuk(k.hesap.kullanici) == ascii_kucuk(hesap.kullanici)) {
      k = Kayit{std::move(hesap), {}};
      return;
    }
  }
  hesaplar_.push_back(Kayit{std::move(hesap), {}});
}

void Hesaplar::cihaz_ekle(std::string anahtar, Cihaz cihaz) { cihazlar_[std::move(anahtar)] = std::move(cihaz); }

ordered_json Hesaplar::cihaz_listesi() const {
  ordered_json liste = ordered_json::array();
  for (const auto& [anahtar, c] : cihazlar_) {
    liste.push_back({{"anahtar", anahtar}, {"kullanici", c.kullanici}, {"cihaz_adi", c.cihaz_adi}});
  }
  return liste;
}

// The returned pointer leads into hesaplar_, so it must not be kept past a later ekle, which may
// move or replace the records.
std::expected<Hesaplar::Kayit*, ordered_json> Hesaplar::dogrula(const GirisIstegi& istek, bool kayit_icin) {
  const std::string ad = ascii_kucuk(istek.kullanici);
  auto it = std::find_if(hesaplar_.begin(), hesaplar_.end(), [&](const Kayit& k) {
    return !ad.empty() &&
           (ascii_kucuk(k.hesap.kullanici) == ad || (!k.hesap.eposta.empty() && ascii_kucuk(k.hesap.eposta) == ad));
  });
  // An unknown name and a wrong password get the same answer.
  if (it == hesaplar_.end() || it->hesap.sifre != istek.sifre) {
    return std::unexpected(reddet("Kullanıcı adı veya parola hatalı."));
  }
  Kayit& k = *it;
  if (k.hesap.kod.empty()) return &k;
  // Correct password but no code yet: the error text stays empty, as this is a prompt and not a
  // failure.
  if (istek.kod.empty()) return std::unexpected(reddet("", true));
  if (istek.kod == k.hesap.kod) return &k;

  const std::string kod = ascii_kucuk(istek.kod);
  auto esit = [&](const std::string& s) { return ascii_kucuk(s) == kod; };
  // A recovery code sent to cihaz moves from kurtarma to bekleyen; the same code sent to jeton is
  // then removed from bekleyen, and a third use is refused. Sent to jeton first, it is spent at
  // once and never becomes pending.
  if (!kayit_icin) {
    if (auto b = std::find_if(k.bekleyen.begin(), k.bekleyen.end(), esit); b != k.bekleyen.end()) {
      k.bekleyen.erase(b);
      return &k;
    }
  }
  if (auto r = std::find_if(k.hesap.kurtarma.begin(), k.hesap.kurtarma.end(), esit); r != k.hesap.kurtarma.end()) {
    // The copy must come before the erase, which invalidates r.
    if (kayit_icin) k.bekleyen.push_back(*r);
    k.hesap.kurtarma.erase(r);
    return &k;
  }
  return std::unexpected(reddet("Kod geçersiz ya da daha önce kullanılmış.", true));
}

ordered_json Hesaplar::jeton(const GirisIstegi& istek) {
  auto k = dogrula(istek, false);
  if (!k) return k.error();
  return api_yanit(true, (*k)->hesap.kullanici, yeni_jeton(), false, "");
}

ordered_json Hesaplar::cihaz(const GirisIstegi& istek) {
  auto k = dogrula(istek, true);
  if (!k) return k.error();
  std::string anahtar;
  if ((*k)->hesap.anahtar_ver) {
    anahtar = rastgele_onaltilik(24);
    cihazlar_[anahtar] = Cihaz{(*k)->hesap.kullanici, istek.cihaz_adi};
  }
  return api_yanit(true, (*k)->hesap.kullanici, yeni_jeton(), false, "", anahtar);
}

ordered_json Hesaplar::cihaz_giris(const std::string& anahtar) {
  auto it = cihazlar_.find(anahtar);
  if (anahtar.empty() || it == cihazlar_.end()) return reddet("Bu cihaz tanınmıyor. Lütfen yeniden giriş yap.");
  // Copied because the erase calls below destroy the map entry.
  Cihaz cihaz = it->second;
  auto hesap = std::find_if(hesaplar_.begin(), hesaplar_.end(),
                            [&](const Kayit& k) { return k.hesap.kullanici == cihaz.kullanici; });
  if (hesap == hesaplar_.end()) {
    cihazlar_.erase(it);
    return reddet("Bu cihaz tanınmıyor. Lütfen yeniden giriş yap.");
  }
  std::string yeni;
  // Rotation ends the old key at once; the client must store yeni_anahtar from this answer to sign
  // in again.
  if (hesap->hesap.dondur) {
    cihazlar_.erase(it);
    yeni = rastgele_onaltilik(24);
    cihazlar_[yeni] = cihaz;
  }
  return api_yanit(true, cihaz.kullanici, yeni_jeton(), false, "", "", yeni);
}

}  // namespace benzetici
