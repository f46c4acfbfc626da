#pragma once
// Running the launcher's window, whatever toolkit draws it. A backend (one
// per system, under src/platform/) implements these functions: one window
// with one web view that shows the page files from the table, the bridge
// (kopru.js) injected into it, the URL opener and the event channel.
//
//   auto uyg = kabuk::uygulama_olustur(ayar, dosyalar, simge);
//   kabuk::url_acici_kaydet(**uyg);
//   kabuk::dagitici_kaydet(**uyg, dagit);
//   auto yay = kabuk::olay_yayici(**uyg);   // any thread
//   kabuk::calistir(**uyg);                 // returns when the window closes
//
// Everything here runs on the thread that created the application, except
// the event emitter and the responders handed to the dispatch function.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "kabuk/ayar.hpp"
#include "kabuk/sayfa.hpp"
#include "kabuk/yanit.hpp"
#include "ortak/sonuc.hpp"

namespace norel::kabuk {

class Uygulama;

struct UygulamaSilici {
  void operator()(Uygulama* uygulama) const noexcept;
};

// Owns the application. Responders and emitters handed out stay safe to call
// after it is gone (their answers and events are then dropped), but whatever
// runs commands should be stopped first so that nothing is lost silently.
using UygulamaSahibi = std::unique_ptr<Uygulama, UygulamaSilici>;

// Receives every invocation of the page and answers it exactly once through
// `yanit`, an unknown name included.
using Dagitim = std::function<void(std::string_view ad, std::string argumanlar, Yanitlayici yanit)>;

struct Simge {
  std::span<const unsigned char> png;
  bool boyutu_dogru = false;  // false: the shell scales it to the configured size
};

// Sets up the toolkit and the web context for the window of `ayar`, which
// shows the files of `dosyalar` (kept by the caller for the application's life).
ortak::Sonuc<UygulamaSahibi> uygulama_olustur(const PencereAyari& ayar, std::span<const sayfa::Dosya> dosyalar,
                                              Simge simge);

// Lets the page open web, mail and telephone addresses on the desktop.
void url_acici_kaydet(Uygulama& uygulama);
// Without one, every invocation is answered with an error.
void dagitici_kaydet(Uygulama& uygulama, Dagitim dagitim);
OlayYayici olay_yayici(Uygulama& uygulama);

// Creates the window, loads its page and runs the event loop until the
// window is closed. Once per application.
ortak::Sonuc<void> calistir(Uygulama& uygulama);

// Tells the player why the window could not open (`neden`, the player's
// text), where the standard error stream is not seen: a window program on
// Windows shows a message box. Returns once the player has read it. Called
// before the start ends abnormally; no application needs to exist.
void baslatma_hatasini_goster(std::string_view neden);

}  // namespace norel::kabuk
