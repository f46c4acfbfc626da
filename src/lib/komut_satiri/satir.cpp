#include "lib/komut_satiri/satir.hpp"

#include <tuple>

#include "ortak/json.hpp"
#include "ortak/metin.hpp"

namespace norel::komut_satiri {

namespace {

// JSON text already written by the project's writer (a command's answer, an
// event's payload), carried into a line as it is once checked.
struct HazirJson {
  std::string_view metin;
};

// Found by argument-dependent lookup from the writer's record template.
void deger_yaz(std::string& c, const HazirJson& d) { c += d.metin; }

bool tek_satir_json(std::string_view metin) {
  if (metin.find_first_of("\r\n") != std::string_view::npos) return false;
  ortak::json::Okuyucu o(metin);
  return o.deger_atla() && o.bitir();
}

struct CevapSatiri {
  HazirJson ok;
};
struct HataSatiri {
  std::string_view hata;
};
struct OlaySatiri {
  std::string_view olay;
  HazirJson veri;
};

}  // namespace
}  // namespace norel::komut_satiri

template <>
struct norel::ortak::json::Tanim<norel::komut_satiri::CevapSatiri> {
  static constexpr auto alanlar = std::tuple{alan("ok", &norel::komut_satiri::CevapSatiri::ok)};
};
template <>
struct norel::ortak::json::Tanim<norel::komut_satiri::HataSatiri> {
  static constexpr auto alanlar = std::tuple{alan("hata", &norel::komut_satiri::HataSatiri::hata)};
};
template <>
struct norel::ortak::json::Tanim<norel::komut_satiri::OlaySatiri> {
  static constexpr auto alanlar = std::tuple{alan("olay", &norel::komut_satiri::OlaySatiri::olay),
                                             alan("veri", &norel::komut_satiri::OlaySatiri::veri)};
};

namespace norel::komut_satiri {

namespace {

constexpr std::string_view kOkunamadi = "Satır okunamadı: ";

ortak::Sonuc<Istek> okunamadi(const ortak::json::Okuyucu& o) {
  return ortak::hata(std::string(kOkunamadi) + o.hata_metni());
}

}  // namespace

ortak::Sonuc<Istek> istek_oku(std::string_view satir) {
  if (satir.ends_with('\r')) satir.remove_suffix(1);
  ortak::json::Okuyucu o(satir);
  if (o.siradaki() != ortak::json::Tur::nesne) {
    // Text that is no JSON at all is told apart from a value of another
    // kind: "not json" would otherwise read as "null found".
    ortak::json::Okuyucu deger(satir);
    if (!deger.deger_atla() || !deger.bitir()) return okunamadi(deger);
    o.tur_hatasi("nesne");
    return okunamadi(o);
  }
  Istek istek;
  bool komut_var = false;
  bool argumanlar_var = false;
  o.nesne_ac();
  std::string_view anahtar;
  while (o.sonraki_uye(anahtar)) {
    const char* anahtar_yeri = o.anahtar_konumu();
    const bool komut_mu = anahtar == "komut";
    if (!komut_mu && anahtar != "argumanlar") {
      o.hata_konumda(anahtar_yeri,
                     "bilinmeyen alan `" + std::string(anahtar) + "` (yalnız `komut` ve `argumanlar` olabilir)");
      break;
    }
    bool& gorulen = komut_mu ? komut_var : argumanlar_var;
    if (gorulen) {
      o.hata_konumda(anahtar_yeri, "yinelenen alan `" + std::string(anahtar) + "`");
      break;
    }
    gorulen = true;
    if (komut_mu) {
      if (!o.dize(istek.komut)) break;
      continue;
    }
    // The arguments go to the command as text: their span in the line.
    if (o.siradaki() != ortak::json::Tur::nesne) {
      o.tur_hatasi("nesne");
      break;
    }
    const char* bas = o.konum();
    if (!o.deger_atla()) break;
    istek.argumanlar.assign(bas, o.konum());
  }
  if (o.hatali() || !o.bitir()) return okunamadi(o);
  if (!komut_var) return ortak::hata(std::string(kOkunamadi) + "eksik alan `komut`");
  if (!argumanlar_var) istek.argumanlar = "{}";
  return istek;
}

bool bos_satir(std::string_view satir) {
  ortak::json::Okuyucu o(satir);
  return o.siradaki() == ortak::json::Tur::yok && o.bitir();
}

namespace {

// Every text goes into a line through here: ill-formed UTF-8 (a service's
// reason phrase, a folder name from the disk) becomes U+FFFD, so a reader's
// JSON parser never meets a broken line. A well-formed text, nearly every
// one, is used in place; `onarilmis` holds a repaired copy.
std::string_view gecerli(std::string_view metin, std::string& onarilmis) {
  if (ortak::gecerli_utf8(metin)) return metin;
  onarilmis = ortak::utf8_onar(metin);
  return onarilmis;
}

}  // namespace

std::string hata_satiri(std::string_view metin) {
  std::string onarilmis;
  return ortak::json::yaz(HataSatiri{gecerli(metin, onarilmis)});
}

std::string cevap_satiri(const ortak::Sonuc<std::string>& cevap) {
  if (!cevap) return hata_satiri(cevap.error());
  std::string onarilmis;
  const std::string_view json = gecerli(*cevap, onarilmis);
  if (!tek_satir_json(json)) return hata_satiri("Komutun cevabı geçerli JSON değil.");
  return ortak::json::yaz(CevapSatiri{HazirJson{json}});
}

std::string olay_satiri(std::string_view olay, std::string_view json) {
  std::string onarilmis_ad, onarilmis;
  olay = gecerli(olay, onarilmis_ad);
  json = gecerli(json, onarilmis);
  if (!tek_satir_json(json)) return hata_satiri("`" + std::string(olay) + "` olayının verisi geçerli JSON değil.");
  return ortak::json::yaz(OlaySatiri{olay, HazirJson{json}});
}

}  // namespace norel::komut_satiri
