#pragma once
// The native end of the page bridge on WebKitGTK: the script message
// channel kopru.js posts to, the key check and reading a message. The script
// itself and the message format are in kabuk/kopru.hpp.
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>

#include "kabuk/yanit.hpp"
#include "ortak/sonuc.hpp"

namespace norel::kabuk {

// The script message channel the bridge posts to.
inline constexpr const char* kopru_kanali = "norelKopru";

// A fresh random bridge key (hexadecimal), one per application.
std::string kopru_anahtari_uret();

// True when the message carries `anahtar` in front.
bool anahtar_tasiyor(JSCValue* deger, std::string_view anahtar);

// Makes the answer path for one message: call it on the main thread only,
// where it answers at once; calls after the first do nothing. Bringing the
// answer to the main thread in order, and answering a dropped responder,
// is the event queue's job (gtk.kabuk.cpp), so there is one way to the page.
// Takes its own reference on `yanit`, given back on the main thread whichever
// thread drops the last copy.
Yanitlayici yanit_hazirla(WebKitScriptMessageReply* yanit, JSCContext* baglam);

// What one message of the page asks for.
struct Istek {
  enum class Tur { cagir, ac } tur;
  std::string ad;          // command name, or the address to open
  std::string argumanlar;  // JSON text; only for `cagir`
};

// Reads the request after the key.
ortak::Sonuc<Istek> istek_oku(JSCValue* deger);

}  // namespace norel::kabuk
