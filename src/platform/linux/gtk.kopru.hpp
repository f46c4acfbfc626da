#pragma once
// The page bridge: the script that gives the page its global `kopru` object,
// and the native end of its messages.
//
// Page side (injected at document start, before the page's own script):
//   kopru.invoke(name, args) -> Promise: resolves with the command's JSON
//       result, rejects with an Error whose message is the native error text.
//       `args` goes over as JSON text (JSON.stringify); the answer comes back
//       as JSON text and is read with JSON.parse, never evaluated.
//   kopru.listen(event, fn) -> Promise of a function that ends the
//       subscription; fn receives the event's payload object.
//   kopru.open(url) -> Promise: opens an http, https, mailto or tel address in
//       the default application (checked again natively).
// Every message carries the bridge key, which only this script knows: it is
// injected into the top frame of the launcher's own origin alone, so a
// message without the key comes from another frame or another page.
// Plus the link-click rule: a primary-button click that no handler
// cancelled, made without Meta or Alt, on a link with an address that targets
// "_blank" or is made with Ctrl or Shift, goes to the URL opener instead of
// the page when the scheme is one the opener accepts.
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>

#include "ortak/sonuc.hpp"

namespace norel::kabuk {

// The script message channel the bridge posts to.
inline constexpr const char* kopru_kanali = "norelKopru";

// A fresh random bridge key (hexadecimal), one per application.
std::string kopru_anahtari_uret();

// The user script described above, carrying `anahtar`.
std::string kopru_betigi(std::string_view anahtar);

// The text a refused caller receives.
inline constexpr std::string_view kopru_reddi = "Bu sayfa köprüyü kullanamaz.";

// True when the message carries `anahtar` in front.
bool anahtar_tasiyor(JSCValue* deger, std::string_view anahtar);

// Receives one answer (JSON text or error text); callable once, from any
// thread. Dropping it unanswered answers the page with an error.
using Yanit = std::function<void(ortak::Sonuc<std::string>)>;

// Makes the answer path for one message. Takes its own reference on `yanit`.
Yanit yanit_hazirla(WebKitScriptMessageReply* yanit, JSCContext* baglam);

// What one message of the page asks for.
struct Istek {
  enum class Tur { cagir, ac } tur;
  std::string ad;        // command name, or the address to open
  std::string argumanlar;  // JSON text; only for `cagir`
};

// Reads the request after the key.
ortak::Sonuc<Istek> istek_oku(JSCValue* deger);

}  // namespace norel::kabuk
