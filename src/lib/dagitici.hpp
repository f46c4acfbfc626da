#pragma once
// Matches every page invocation to one of the native commands, reads its
// arguments, runs it where it belongs and sends exactly one answer.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/komut.hpp"

namespace norel {

// Receives the one answer of a call; may be called from any thread.
using kabuk::Yanitlayici;

// Starts a piece of work on a thread of its own. Asynchronous commands each
// get their own thread so that a long download or a slow status call never
// holds up a sign-in or a client start.
using GorevBaslatici = std::function<void(std::function<void()>)>;

GorevBaslatici kendi_is_parcacigi();

class Dagitici {
 public:
  Dagitici(std::vector<Komut> komutlar, Baglam baglam, GorevBaslatici baslat = kendi_is_parcacigi());

  // False for a name that matches no command (compared exactly, letter case
  // significant); the caller then rejects the call itself. Otherwise the
  // answer goes to `yanit`: before this returns for a synchronous command,
  // later from the command's own thread for an asynchronous one.
  bool dagit(std::string_view ad, std::string argumanlar, Yanitlayici yanit);

 private:
  std::vector<Komut> komutlar_;
  Baglam baglam_;
  GorevBaslatici baslat_;
};

// The shell's text for a name that matches no command.
std::string bilinmeyen_komut(std::string_view ad);

}  // namespace norel
