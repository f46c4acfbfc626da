#include "platform/linux/gtk.adres.hpp"

#include <gio/gio.h>

#include <array>
#include <cstdio>

#include "platform/linux/gtk.tutamak.hpp"

namespace norel::kabuk {

namespace {

char kucuk(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool harf(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool rakam(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool adres_acilabilir(std::string_view adres) {
  for (unsigned char c : adres) {
    if (c <= 0x20 || c == 0x7f) return false;
  }
  // scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"
  const auto iki_nokta = adres.find(':');
  if (iki_nokta == std::string_view::npos || iki_nokta == 0 || !harf(adres[0])) return false;
  std::string sema;
  for (char c : adres.substr(0, iki_nokta)) {
    if (!harf(c) && !rakam(c) && c != '+' && c != '-' && c != '.') return false;
    sema.push_back(kucuk(c));
  }
  static constexpr std::array<std::string_view, 4> izinli{"http", "https", "mailto", "tel"};
  for (auto s : izinli) {
    if (s == sema) return adres.size() > iki_nokta + 1;
  }
  return false;
}

std::string adres_reddi(std::string_view adres) { return "Bu adres açılamaz: " + std::string(adres); }

namespace {

struct AcmaIsi {
  std::string adres;
  std::function<void(ortak::Sonuc<void>)> bitti;
};

void acildi(GObject*, GAsyncResult* sonuc, gpointer veri) {
  std::unique_ptr<AcmaIsi> is(static_cast<AcmaIsi*>(veri));
  GError* ham = nullptr;
  if (!g_app_info_launch_default_for_uri_finish(sonuc, &ham)) {
    GHata hata(ham);
    const std::string neden = hata ? hata->message : "bilinmeyen hata";
    std::fprintf(stderr, "Adres açılamadı (%s): %s\n", is->adres.c_str(), neden.c_str());
    if (is->bitti) is->bitti(ortak::hata("Adres açılamadı: " + neden));
    return;
  }
  if (is->bitti) is->bitti({});
}

}  // namespace

void adresi_ac(const std::string& adres, std::function<void(ortak::Sonuc<void>)> bitti) {
  if (!adres_acilabilir(adres)) {
    if (bitti) bitti(ortak::hata(adres_reddi(adres)));
    return;
  }
  auto* is = new AcmaIsi{adres, std::move(bitti)};
  g_app_info_launch_default_for_uri_async(adres.c_str(), nullptr, nullptr, acildi, is);
}

}  // namespace norel::kabuk
