#pragma once
// Matches every page invocation to one of the native commands, reads its
// arguments, runs it where it belongs and sends exactly one answer.
#include <atomic>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "lib/komut.hpp"

namespace norel {

// Receives the one answer of a call; may be called from any thread.
using kabuk::Yanitlayici;

class Dagitici {
 public:
  // The context must outlive the dispatcher.
  Dagitici(std::vector<Komut> komutlar, Baglam& baglam);
  // Waits for every command thread. The owner asks them to stop first
  // (`Baglam::durdurma`), so this ends within about a second.
  ~Dagitici();
  Dagitici(const Dagitici&) = delete;
  Dagitici& operator=(const Dagitici&) = delete;

  // Sends the one answer to `yanit`: before this returns for a synchronous
  // command or a name that matches no command (compared exactly, letter case
  // significant; the answer is `bilinmeyen_komut(ad)`), later from the
  // command's own thread for an asynchronous one. Every asynchronous call
  // gets a thread of its own, so a long download or a slow status call never
  // holds up a sign-in or a client start.
  void dagit(std::string_view ad, std::string argumanlar, Yanitlayici yanit);

  // Command threads not yet joined; finished ones are joined at the next call.
  std::size_t is_parcacigi_sayisi();

 private:
  struct Is {
    std::thread is_parcacigi;
    std::atomic<bool> bitti{false};
  };
  void bitenleri_topla();

  std::vector<Komut> komutlar_;
  Baglam& baglam_;
  std::mutex isler_kilidi_;
  std::list<Is> isler_;
};

// The text for a name that matches no command.
std::string bilinmeyen_komut(std::string_view ad);

}  // namespace norel
