/*
 * Decides whether a scripted fault applies to a request, and turns control-API JSON into a checked
 * fault. The parser copies each given field over the struct's default and stops at the first
 * problem with an error text; rules that depend on the kind come after the kind is known. The
 * matcher reads the remaining-use count without changing it, so whoever applies a fault has to
 * count it down.
 */
#include "ariza.hpp"

#include <nlohmann/json.hpp>

namespace benzetici {

// Method and path are compared exactly, case included. A fault whose count has reached 0 stays in
// the list but no longer matches. With onek, "/yama/client/" matches "/yama/client/ab"; without
// it, just that exact path.
bool Ariza::uyar(std::string_view istek_yontemi, std::string_view istek_yolu) const {
  if (yontem && *yontem != istek_yontemi) return false;
  if (kez && *kez <= 0) return false;
  return onek ? istek_yolu.starts_with(yol) : istek_yolu == yol;
}

std::expected<Ariza, std::string> ariza_oku(const nlohmann::json& j) {
  if (!j.is_object()) return std::unexpected(std::string("arıza bir JSON nesnesi olmalı"));
  Ariza a;
  // An absent member counts as success and leaves the target untouched, which is why required
  // members are tested with contains() first.
  auto metin = [&](const char* ad, std::string& hedef) -> bool {
    if (!j.contains(ad)) return true;
    if (!j[ad].is_string()) return false;
    hedef = j[ad].get<std::string>();
    return true;
  };
  if (!j.contains("yol") || !metin("yol", a.yol)) return std::unexpected(std::string("yol gerekli"));
  std::string tur;
  if (!j.contains("tur") || !metin("tur", tur)) return std::unexpected(std::string("tur gerekli"));
  // These names must stay the same as those tur_adi returns in hizmet.cpp, which go into the
  // request log.
  static const std::pair<const char*, ArizaTuru> turler[] = {
      {"durum", ArizaTuru::durum},
      {"govde", ArizaTuru::govde},
      {"yavas", ArizaTuru::yavas},
      {"kes", ArizaTuru::kes},
      {"kes_ortasinda", ArizaTuru::kes_ortasinda},
      {"eksik", ArizaTuru::eksik},
      {"fazla", ArizaTuru::fazla},
      {"yanlis", ArizaTuru::yanlis},
      {"hiz", ArizaTuru::hiz},
      {"sonsuz", ArizaTuru::sonsuz},
      {"yonlendir", ArizaTuru::yonlendir},
      {"aralik_yok", ArizaTuru::aralik_yok},
  };
  bool bulundu = false;
  for (auto [ad, deger] : turler) {
    if (tur == ad) {
      a.tur = deger;
      bulundu = true;
    }
  }
  if (!bulundu) return std::unexpected("bilinmeyen arıza türü: " + tur);

  if (j.contains("onek")) {
    if (!j["onek"].is_boolean()) return std::unexpected(std::string("onek bir boolean olmalı"));
    a.onek = j["onek"].get<bool>();
  }
  if (j.contains("yontem") && !j["yontem"].is_null()) {
    std::string y;
    if (!metin("yontem", y)) return std::unexpected(std::string("yontem bir metin olmalı"));
    a.yontem = y;
  }
  if (j.contains("kez") && !j["kez"].is_null()) {
    if (!j["kez"].is_number_integer() || j["kez"].get<std::int64_t>() < 1) {
      return std::unexpected(std::string("kez 1 veya daha büyük bir tam sayı olmalı"));
    }
    a.kez = j["kez"].get<std::int64_t>();
  }
  if (j.contains("kod")) {
    if (!j["kod"].is_number_integer()) return std::unexpected(std::string("kod bir tam sayı olmalı"));
    a.kod = j["kod"].get<int>();
    if (a.kod < 100 || a.kod > 999) return std::unexpected(std::string("kod 100 ile 999 arasında olmalı"));
  }
  if (!metin("govde", a.govde)) return std::unexpected(std::string("govde bir metin olmalı"));
  if (!metin("icerik_turu", a.icerik_turu)) return std::unexpected(std::string("icerik_turu bir metin olmalı"));
  if (!metin("konum", a.konum)) return std::unexpected(std::string("konum bir metin olmalı"));
  // This has to follow the reading of kod: the struct's default of 500 is no redirect, so a
  // missing kod becomes 307, while a given 500 passes the general range and is refused here.
  if (a.tur == ArizaTuru::yonlendir) {
    if (a.konum.empty()) return std::unexpected(std::string("yonlendir için konum gerekli"));
    if (!j.contains("kod")) a.kod = 307;
    if (a.kod < 300 || a.kod > 399) return std::unexpected(std::string("yonlendir için kod 3xx olmalı"));
  }
  if (a.icerik_turu.empty()) {
    a.icerik_turu = a.tur == ArizaTuru::durum ? "text/html; charset=utf-8" : "application/json";
  }
  if (j.contains("gecikme_ms")) {
    if (!j["gecikme_ms"].is_number_integer() || j["gecikme_ms"].get<std::int64_t>() < 0) {
      return std::unexpected(std::string("gecikme_ms negatif olmayan bir tam sayı olmalı"));
    }
    a.gecikme_ms = j["gecikme_ms"].get<std::int64_t>();
  }
  if (j.contains("bayt")) {
    // The JSON parser stores non-negative integers as unsigned, so 5 passes while -5 and 5.0 are
    // refused.
    if (!j["bayt"].is_number_unsigned())
      return std::unexpected(std::string("bayt negatif olmayan bir tam sayı olmalı"));
    a.bayt = j["bayt"].get<std::uint64_t>();
  }
  if (j.contains("bayt_saniye")) {
    if (!j["bayt_saniye"].is_number_unsigned() || j["bayt_saniye"].get<std::uint64_t>() == 0) {
      return std::unexpected(std::string("bayt_saniye pozitif bir tam sayı olmalı"));
    }
    a.bayt_saniye = j["bayt_saniye"].get<std::uint64_t>();
  }
  // Zero doubles as "not given", so an explicit gecikme_ms of 0 is accepted above but refused here
  // for yavas.
  if (a.tur == ArizaTuru::hiz && a.bayt_saniye == 0)
    return std::unexpected(std::string("hiz için bayt_saniye gerekli"));
  if (a.tur == ArizaTuru::yavas && a.gecikme_ms == 0)
    return std::unexpected(std::string("yavas için gecikme_ms gerekli"));
  return a;
}

}  // namespace benzetici
