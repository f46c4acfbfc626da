#include "butunluk/kayit.hpp"

#include <algorithm>
#include <array>

#include "ortak/metin.hpp"

namespace norel::butunluk {

ortak::Sonuc<std::vector<Kayit>> yama_listesi_oku(std::string_view metin) {
  return ortak::json::oku<std::vector<Kayit>>(metin);
}

std::string goreli_yol(std::string_view name) {
  std::string yol(name);
  std::ranges::replace(yol, '\\', '/');
  return yol;
}

std::filesystem::path hedef_yol(const std::filesystem::path& oyun_klasoru, std::string_view goreli) {
  return oyun_klasoru / std::filesystem::path(goreli);
}

std::string onbellek_anahtari(std::string_view ad) { return ortak::kucuk_harf(goreli_yol(ad)); }

bool oyuncu_dosyasi(std::string_view anahtar) {
  static constexpr std::array<std::string_view, 8> tam_adlar{
      "mouse.cfg",   "dravik.cfg",        "locale.cfg",           "syserr.txt",
      "channel.inf", "patcher_md5.cache", "norel_dogrulama.json", "shop/search_history.json"};
  static constexpr std::array<std::string_view, 6> onekler{"userdata/", "log/",    "logs/",
                                                           "screenshot/", "upload/", "syserr"};
  if (std::ranges::find(tam_adlar, anahtar) != tam_adlar.end()) return true;
  if (std::ranges::any_of(onekler, [&](std::string_view o) { return anahtar.starts_with(o); })) return true;
  return anahtar.ends_with("_environment.cfg");
}

bool guvenli_yol(std::string_view ad) {
  if (ad.find('\0') != std::string_view::npos) return false;
  if (!ad.empty() && (ad.front() == '/' || ad.front() == '\\')) return false;
  // "C:file" and "C:\file" name another drive (or its current folder) on Windows.
  if (ad.size() >= 2 && ad[1] == ':' && ((ad[0] >= 'A' && ad[0] <= 'Z') || (ad[0] >= 'a' && ad[0] <= 'z'))) {
    return false;
  }
  int derinlik = 0;
  std::size_t bas = 0;
  while (bas <= ad.size()) {
    std::size_t son = ad.find_first_of("/\\", bas);
    if (son == std::string_view::npos) son = ad.size();
    const std::string_view parca = ad.substr(bas, son - bas);
    if (parca == "..") {
      if (--derinlik < 0) return false;
    } else if (!parca.empty() && parca != ".") {
      ++derinlik;
    }
    bas = son + 1;
  }
  return derinlik > 0;
}

bool baslatici_dosyasi(std::string_view anahtar) {
  static constexpr std::array<std::string_view, 3> kok_adlari{onbellek_dosya_adi, onbellek_gecici_adi,
                                                              kilit_dosya_adi};
  std::vector<std::string_view> parcalar;
  std::size_t bas = 0;
  while (bas <= anahtar.size()) {
    std::size_t son = anahtar.find('/', bas);
    if (son == std::string_view::npos) son = anahtar.size();
    const std::string_view parca = anahtar.substr(bas, son - bas);
    if (parca == "..") {
      if (!parcalar.empty()) parcalar.pop_back();
    } else if (!parca.empty() && parca != ".") {
      if (parca.ends_with(gecici_uzanti)) return true;
      parcalar.push_back(parca);
    }
    bas = son + 1;
  }
  return !parcalar.empty() && std::ranges::find(kok_adlari, parcalar.front()) != kok_adlari.end();
}

std::string guvensiz_yol_metni(std::string_view ad) {
  return "Güvensiz dosya yolu reddedildi (oyun klasörünün dışını gösteriyor): " + std::string(ad);
}

ortak::Sonuc<void> yollari_denetle(const std::vector<Kayit>& kayitlar, const std::vector<std::string>& silinecek) {
  const auto kabul = [](std::string_view ad) { return guvenli_yol(ad) && !baslatici_dosyasi(onbellek_anahtari(ad)); };
  for (const auto& k : kayitlar) {
    if (!kabul(k.name)) return ortak::hata(guvensiz_yol_metni(k.name));
  }
  for (const auto& s : silinecek) {
    if (!kabul(s)) return ortak::hata(guvensiz_yol_metni(s));
  }
  return {};
}

bool ozet_esit(std::string_view a, std::string_view b) {
  constexpr auto kucuk = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::ranges::equal(a, b, [&](char x, char y) { return kucuk(x) == kucuk(y); });
}

}  // namespace norel::butunluk
