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

// The script message channel the bridge posts to, and the script world it
// is registered in: the page's own scripts run in another world and do not
// see it.
inline constexpr const char* kopru_kanali = "norelKopru";
inline constexpr const char* kKopruDunyasi = "norel-kopru";

// The script of the bridge's world: holds the key and the channel, takes the
// messages the page's kopru.js hands over through the document and answers
// them the same way. Only texts cross between the worlds.
std::string kopru_dunyasi_betigi(std::string_view anahtar);

// The send function kopru.js gets in the page's world (a script expression):
// a message goes to the bridge's world as a document event and its answer
// comes back as one. The key is not there; the bridge's world puts it in.
std::string kopru_sayfa_tasiyicisi();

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
