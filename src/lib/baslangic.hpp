#pragma once
// How the launcher starts: the application configuration is built on a
// short-lived thread with an 8 MiB stack, then the shell runs the window
// until it is closed. The steps that can fail are passed in, so the start
// order and its failure outcomes are the same on every system and can be
// driven by tests.
#include <cstddef>
#include <functional>
#include <optional>

#include "kabuk/ayar.hpp"
#include "ortak/sonuc.hpp"
#include "platform/is_parcacigi.hpp"

namespace norel {

// The launcher's constant configuration.
ortak::Sonuc<kabuk::PencereAyari> yapilandirma_kur();

inline constexpr std::size_t kYapilandirmaYigini = 8u * 1024u * 1024u;

// Runs `is` on a new thread whose stack is `yigin` bytes and waits for it.
// False when the thread cannot be created (the work then has not run).
using YiginliCalistirici = std::function<bool(std::size_t yigin, std::function<void()> is)>;

struct BaslangicAdimlari {
  YiginliCalistirici calistirici = platform::ayri_yiginda_calistir;
  std::function<ortak::Sonuc<kabuk::PencereAyari>()> kur = yapilandirma_kur;
  // Creates the application, registers the URL opener and the dispatcher,
  // and runs the event loop until the window is closed.
  std::function<ortak::Sonuc<void>(const kabuk::PencereAyari&)> kabuk;
};

inline constexpr int kYapilandirmaHatasiCikis = 101;

// Returns the exit status: 0 after a normal close, 101 when the
// configuration could not be built (one diagnostic line on stderr). A thread
// that cannot be created or a shell that fails ends the process abnormally
// with a diagnostic.
int baslat(const BaslangicAdimlari& adimlar);

}  // namespace norel
