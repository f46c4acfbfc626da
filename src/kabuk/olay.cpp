/*
 * Holds events and answers in one queue under a mutex and builds the script for an event. Entries
 * join at the back, al empties the queue in one go, and geri_koy puts undelivered ones ahead of
 * whatever was added meanwhile. Text for the page is repaired to valid UTF-8 on both routes,
 * events and answers.
 */
#include "kabuk/olay.hpp"

#include "ortak/json.hpp"
#include "ortak/metin.hpp"

namespace norel::kabuk {

bool OlayKuyrugu::ekle(std::string_view ad, std::string json, Birlesme birlesme) {
  std::lock_guard kilit(kilit_);
  const bool bostu = bekleyen_.empty();
  // Looks at the last entry only, so a, b, a stays three entries and an answer in between is never
  // jumped.
  if (birlesme == Birlesme::birlesebilir && !bekleyen_.empty() && !bekleyen_.back().cevap &&
      bekleyen_.back().ad == ad) {
    bekleyen_.back().json = std::move(json);
    return false;
  }
  bekleyen_.push_back(Olay{std::string(ad), std::move(json)});
  return bostu;
}

void OlayKuyrugu::cevap_ekle(std::function<void()> cevap) {
  std::lock_guard kilit(kilit_);
  bekleyen_.push_back(Olay{{}, {}, std::move(cevap)});
}

void OlayKuyrugu::geri_koy(std::vector<Olay> olaylar) {
  std::lock_guard kilit(kilit_);
  bekleyen_.insert(bekleyen_.begin(), std::make_move_iterator(olaylar.begin()), std::make_move_iterator(olaylar.end()));
}

std::vector<Olay> OlayKuyrugu::al() {
  std::lock_guard kilit(kilit_);
  std::vector<Olay> hepsi(std::make_move_iterator(bekleyen_.begin()), std::make_move_iterator(bekleyen_.end()));
  bekleyen_.clear();
  return hepsi;
}

ortak::Sonuc<std::string> sayfaya_giden(ortak::Sonuc<std::string> cevap) {
  if (cevap) return ortak::utf8_onarilmis(std::move(*cevap));
  return ortak::hata(ortak::utf8_onarilmis(std::move(cevap.error())));
}

std::string olay_betigi(const Olay& olay) {
  // The guard makes the script do nothing while the page has not defined the function.
  std::string b = "window.__norelKopruOlay && window.__norelKopruOlay(";
  // Repaired as the answers are (sayfaya_giden); the check alone copies nothing.
  const auto dize = [&b](const std::string& s) {
    if (ortak::gecerli_utf8(s))
      ortak::json::dize_yaz(b, s);
    else
      ortak::json::dize_yaz(b, ortak::utf8_onar(s));
  };
  dize(olay.ad);
  b += ", ";
  dize(olay.json);
  b += ");";
  return b;
}

}  // namespace norel::kabuk
