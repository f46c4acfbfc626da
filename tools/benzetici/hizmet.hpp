#pragma once
// The simulated game service: account API, status and announcements, patch
// server, scripted faults, the record of received requests and the control
// API under /_yonetim/ that scripts all of it. Thread-safe.
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ariza.hpp"
#include "hesaplar.hpp"
#include "http_sunucu.hpp"

namespace benzetici {

class Hizmet {
 public:
  // `yama_tabani`: path of the patch server, without a trailing slash.
  explicit Hizmet(std::string yama_tabani = "/patch");

  Karar isle(const Istek& istek);

  // Scripting, also used by the command line, the scenario file and the demo.
  void hesap_ekle(Hesap hesap);
  void cihaz_ekle(std::string anahtar, Cihaz cihaz);
  // `etag` absent: a tag made from the body; empty: no tag header at all.
  void yama_listesi(std::string govde, std::optional<std::string> etag = std::nullopt);
  void dosya(std::string uid, Govde govde);
  void dosya_klasoru(std::filesystem::path klasor);  // files at klasor/<uid>
  void durum(std::string govde);
  void haberler(std::string govde);
  void ariza_ekle(Ariza ariza);

 private:
  Yanit yonetim(const Istek& istek);
  Yanit api(const Istek& istek);
  // `aralik_destegi`: a Range request is answered with the part it asks for.
  Yanit yama(const Istek& istek, bool aralik_destegi);
  std::optional<Govde> dosya_bul(const std::string& uid);

  const std::string yama_tabani_;
  std::mutex kilit_;
  Hesaplar hesaplar_;
  std::optional<std::string> liste_;
  std::optional<std::string> etag_;
  std::map<std::string, Govde> dosyalar_;
  std::filesystem::path dosya_klasoru_;
  std::string durum_ = R"({"ok":true,"acik":true,"oyuncu":0})";
  std::string haberler_ = R"({"ok":true,"haberler":[]})";
  std::vector<Ariza> arizalar_;
  std::vector<nlohmann::ordered_json> istekler_;
};

// Reads an account from its JSON form (control API, scenario file).
std::expected<Hesap, std::string> hesap_oku(const nlohmann::json& j);

}  // namespace benzetici
