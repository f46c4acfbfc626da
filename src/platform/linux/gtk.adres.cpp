/*
 * Passes an acceptable address to the desktop through GIO's asynchronous launch and reports the
 * outcome to an optional callback; the request travels as a heap-allocated AcmaIsi from adresi_ac
 * to acildi.
 */
#include "platform/linux/gtk.adres.hpp"

#include <gio/gio.h>

#include <cstdio>

#include "platform/linux/gtk.sinir.hpp"
#include "platform/linux/gtk.tutamak.hpp"

namespace norel::kabuk {

namespace {

struct AcmaIsi {
  std::string adres;
  std::function<void(ortak::Sonuc<void>)> bitti;
};

void sonucu_bildir(AcmaIsi& is, GAsyncResult* sonuc) {
  GError* ham = nullptr;
  if (!g_app_info_launch_default_for_uri_finish(sonuc, &ham)) {
    GHata hata(ham);
    const std::string neden = hata ? hata->message : "bilinmeyen hata";
    std::fprintf(stderr, "Adres açılamadı (%s): %s\n", is.adres.c_str(), neden.c_str());
    if (is.bitti) is.bitti(ortak::hata("Adres açılamadı: " + neden));
    return;
  }
  if (is.bitti) is.bitti({});
}

void acildi(GObject*, GAsyncResult* sonuc, gpointer veri) {
  // Takes back the object adresi_ac released to GIO, so it is freed on every way out.
  std::unique_ptr<AcmaIsi> is(static_cast<AcmaIsi*>(veri));
  sinirda("Adres açma", [&] { sonucu_bildir(*is, sonuc); });
}

}  // namespace

void adresi_ac(const std::string& adres, std::function<void(ortak::Sonuc<void>)> bitti) {
  if (!adres_acilabilir(adres)) {
    // A refused address is answered right here, before adresi_ac returns; other outcomes arrive
    // later from the main loop.
    if (bitti) bitti(ortak::hata(adres_reddi(adres)));
    return;
  }
  auto* is = new AcmaIsi{adres, std::move(bitti)};
  g_app_info_launch_default_for_uri_async(adres.c_str(), nullptr, nullptr, acildi, is);
}

}  // namespace norel::kabuk
