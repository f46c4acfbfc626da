/*
 * Fills a Hizmet from a patch folder or a JSON scenario through its scripting methods. senaryo_kur
 * checks and applies one section after another in a fixed order and stops at the first error, so
 * what was applied before the error stays in the service. A list under `yama` is handed over after
 * the one from `yama_klasoru`. Relative paths count from the scenario's own folder, not from the
 * working directory.
 */
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "kurulum.hpp"

namespace benzetici {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Reads the bytes unchanged; an empty file gives an empty text, and only a failed open is an
// error.
std::expected<std::string, std::string> dosya_oku(const std::filesystem::path& yol) {
  std::ifstream g(yol, std::ios::binary);
  if (!g) return std::unexpected(yol.string() + " okunamadı");
  std::ostringstream s;
  s << g.rdbuf();
  return s.str();
}

// A member given as a JSON text is served as that text; anything else as
// its compact JSON form.
// Member order is kept, so the body is served as the scenario writes it.
std::string govde_metni(const ordered_json& j) { return j.is_string() ? j.get<std::string>() : j.dump(); }

}  // namespace

std::expected<void, std::string> yama_klasoru_kur(Hizmet& hizmet, const std::filesystem::path& klasor) {
  auto liste = dosya_oku(klasor / "liste.json");
  if (!liste) return std::unexpected(liste.error());
  // Passed on as read, without parsing, so the served list matches the file byte for byte. As no
  // tag is given, one is made from the body.
  hizmet.yama_listesi(std::move(*liste));
  hizmet.dosya_klasoru(klasor / "client");
  return {};
}

std::expected<void, std::string> senaryo_kur(Hizmet& hizmet, const std::filesystem::path& dosya) {
  auto metin = dosya_oku(dosya);
  if (!metin) return std::unexpected(metin.error());
  // Parsing without exceptions turns broken JSON into a discarded value, reported below like a
  // wrong type.
  json s = json::parse(*metin, nullptr, false);
  if (s.is_discarded() || !s.is_object()) return std::unexpected(dosya.string() + ": JSON nesnesi değil");
  // A second parse is needed because `json` sorts members by name: b, a would be served as a, b.
  // It may use the throwing form, as the same text has just parsed.
  const ordered_json sirali = ordered_json::parse(*metin);
  const auto klasor = dosya.parent_path();
  // For a scenario named without a folder, `klasor` is empty and the path stays as written.
  auto goreli = [&](const std::string& yol) {
    return std::filesystem::path(yol).is_absolute() ? std::filesystem::path(yol) : klasor / yol;
  };

  if (s.contains("hesaplar")) {
    if (!s["hesaplar"].is_array()) return std::unexpected(std::string("hesaplar bir dizi olmalı"));
    for (const auto& h : s["hesaplar"]) {
      auto hesap = hesap_oku(h);
      if (!hesap) return std::unexpected(hesap.error());
      hizmet.hesap_ekle(std::move(*hesap));
    }
  }
  if (s.contains("cihazlar")) {
    if (!s["cihazlar"].is_array()) return std::unexpected(std::string("cihazlar bir dizi olmalı"));
    for (const auto& c : s["cihazlar"]) {
      // The object test must come first, since value() throws on other types. The null default
      // makes a missing member fail the text test just like one of a wrong type.
      if (!c.is_object() || !c.value("anahtar", json()).is_string() || !c.value("kullanici", json()).is_string()) {
        return std::unexpected(std::string("cihaz için anahtar ve kullanici metinleri gerekli"));
      }
      // Optional: a missing name, or one that is not a text, becomes empty instead of an error.
      std::string cihaz_adi =
          c.contains("cihaz_adi") && c["cihaz_adi"].is_string() ? c["cihaz_adi"].get<std::string>() : "";
      hizmet.cihaz_ekle(c["anahtar"].get<std::string>(), Cihaz{c["kullanici"].get<std::string>(), cihaz_adi});
    }
  }
  if (s.contains("yama_klasoru")) {
    if (!s["yama_klasoru"].is_string()) return std::unexpected(std::string("yama_klasoru bir metin olmalı"));
    if (auto r = yama_klasoru_kur(hizmet, goreli(s["yama_klasoru"].get<std::string>())); !r) return r;
  }
  if (s.contains("yama")) {
    const json& y = s["yama"];
    if (!y.is_object() || !y.contains("liste")) return std::unexpected(std::string("yama nesnesi liste içermeli"));
    // Stays nullopt without the member, while an empty text is passed on as such; yama_listesi
    // tells the two apart.
    std::optional<std::string> etag;
    if (y.contains("etag")) {
      if (!y["etag"].is_string()) return std::unexpected(std::string("etag bir metin olmalı"));
      etag = y["etag"].get<std::string>();
    }
    hizmet.yama_listesi(govde_metni(sirali["yama"]["liste"]), etag);
  }
  if (s.contains("dosyalar")) {
    if (!s["dosyalar"].is_object()) return std::unexpected(std::string("dosyalar bir nesne olmalı"));
    for (const auto& [uid, yol] : s["dosyalar"].items()) {
      if (!yol.is_string()) return std::unexpected("dosya yolu metin olmalı: " + uid);
      // Looks at the file now, so a wrong path fails during setup and not at the first download.
      auto g = Govde::disktan(goreli(yol.get<std::string>()));
      if (!g) return std::unexpected(g.error());
      hizmet.dosya(uid, std::move(*g));
    }
  }
  // Takes a value of any type; written as a JSON text, the body may be something that is not valid
  // JSON itself.
  if (s.contains("durum")) hizmet.durum(govde_metni(sirali["durum"]));
  if (s.contains("haberler")) hizmet.haberler(govde_metni(sirali["haberler"]));
  if (s.contains("arizalar")) {
    if (!s["arizalar"].is_array()) return std::unexpected(std::string("arizalar bir dizi olmalı"));
    // Faults are handed over in the order in which the scenario lists them.
    for (const auto& a : s["arizalar"]) {
      auto ariza = ariza_oku(a);
      if (!ariza) return std::unexpected(ariza.error());
      hizmet.ariza_ekle(std::move(*ariza));
    }
  }
  return {};
}

}  // namespace benzetici
