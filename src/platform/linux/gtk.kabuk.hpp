#pragma once
// The window shell on Linux: one GTK window holding one WebKit view that
// shows the page files from the executable, with the page bridge, the URL
// opener and the event channel.
//
//   auto uyg = kabuk::uygulama_olustur(yapilandirma, dosyalar, simge);
//   kabuk::url_acici_kaydet(*uyg);
//   kabuk::dagitici_kaydet(*uyg, dagit, bilinmeyen_metni);
//   auto yay = kabuk::olay_yayici(*uyg);   // any thread
//   kabuk::calistir(*uyg);                 // returns when the window closes
//
// Everything here runs on the main thread except the event emitter and the
// answers handed to the dispatcher's responders.
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "lib/baslangic.hpp"
#include "lib/sayfa.hpp"
#include "ortak/sonuc.hpp"
#include "platform/linux/gtk.koken.hpp"

namespace norel::kabuk {

class Uygulama;

// The answer of one command: JSON text or the player's error text.
using Yanitci = std::function<void(ortak::Sonuc<std::string>)>;
// Receives every invocation; false when no command has that name.
using Dagitim = std::function<bool(std::string_view ad, std::string argumanlar, Yanitci yanit)>;
using BilinmeyenMetni = std::function<std::string(std::string_view ad)>;
using Yayici = std::function<void(std::string_view olay, std::string json)>;

struct Simge {
  std::span<const unsigned char> png;
  bool boyutu_dogru;  // false: the shell scales it to the configured size
};

// Sets up the toolkit and the web context. The application lives until the
// process ends: worker threads may still answer through it after the window
// has closed.
ortak::Sonuc<Uygulama*> uygulama_olustur(const Yapilandirma& yapilandirma, std::span<const sayfa::Dosya> dosyalar,
                                         Simge simge);

void url_acici_kaydet(Uygulama& uygulama);
void dagitici_kaydet(Uygulama& uygulama, Dagitim dagitim, BilinmeyenMetni bilinmeyen);
Yayici olay_yayici(Uygulama& uygulama);

// Creates the window of the configuration, loads its page and runs the event
// loop until the window is closed.
ortak::Sonuc<void> calistir(Uygulama& uygulama);

}  // namespace norel::kabuk
