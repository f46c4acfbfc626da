#include "platform/linux/gtk.koken.hpp"

#include <glib.h>

#include <string>

#include "kabuk/adres.hpp"

namespace norel::kabuk {

bool sayfa_kokeninde(std::string_view adres) {
  const std::string metin(adres);
  GUri* ayrik = g_uri_parse(metin.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!ayrik) return false;
  const char* sema = g_uri_get_scheme(ayrik);
  const char* konak = g_uri_get_host(ayrik);
  const bool bizim = sema && kSayfaSemasi == sema && konak && kSayfaKonagi == konak && !g_uri_get_userinfo(ayrik) &&
                     g_uri_get_port(ayrik) == -1;
  g_uri_unref(ayrik);
  return bizim;
}

Gezinme gezinme_karari(std::string_view adres, bool baglanti_tiklamasi) {
  if (sayfa_kokeninde(adres)) return Gezinme::izin;
  // A link to the web behaves as it does with target "_blank": the player's
  // browser shows it, the launcher keeps its page.
  if (baglanti_tiklamasi && adres_acilabilir(adres)) return Gezinme::disarida_ac;
  return Gezinme::reddet;
}

}  // namespace norel::kabuk
