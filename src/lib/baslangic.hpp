#pragma once
// How the launcher starts: the application configuration is built on a
// short-lived thread with an 8 MiB stack, then the shell runs the window
// until it is closed. The steps that can fail are passed in, so the start
// order and its failure outcomes are the same on every system and can be
// driven by tests.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ortak/sonuc.hpp"

namespace norel {

struct PencereAyari {
  std::string etiket;
  std::string sayfa;
  std::string baslik;
  int genislik = 0;  // inner size, logical pixels
  int yukseklik = 0;
  bool ortali = true;
  bool boyutlandirilabilir = false;
  bool kucultulebilir = true;
  bool kapatilabilir = true;
  bool buyutulebilir = true;
  bool kenarlikli = true;
  bool gorunur = true;
  bool odakli = true;
  bool tam_ekran = false;
  bool buyutulmus = false;
  bool hep_ustte = false;
  bool gorev_cubugunda_gizli = false;
  bool saydam = false;
  bool golgeli = true;
  bool yakinlastirma_tuslari = false;
};

struct Yapilandirma {
  std::string urun_adi;
  std::string surum;
  std::string paket_aciklamasi;
  std::string paket_adi;
  std::string uygulama_kimligi;
  bool kopru_genel_nesne = true;
  std::optional<std::string> icerik_guvenlik_politikasi;  // none: the page sets no policy
  int simge_boyutu = 32;
  std::vector<PencereAyari> pencereler;
};

// The launcher's constant configuration.
ortak::Sonuc<Yapilandirma> yapilandirma_kur();

inline constexpr std::size_t yapilandirma_yigini = 8u * 1024u * 1024u;

// Runs `is` on a new thread whose stack is `yigin` bytes and waits for it.
// False when the thread cannot be created (the work then has not run).
using YiginliCalistirici = std::function<bool(std::size_t yigin, std::function<void()> is)>;

// The system's own way: a POSIX thread with that stack size.
bool ayri_yiginda_calistir(std::size_t yigin, std::function<void()> is);

struct BaslangicAdimlari {
  YiginliCalistirici calistirici = ayri_yiginda_calistir;
  std::function<ortak::Sonuc<Yapilandirma>()> kur = yapilandirma_kur;
  // Creates the application, registers the URL opener and the dispatcher,
  // and runs the event loop until the window is closed.
  std::function<ortak::Sonuc<void>(const Yapilandirma&)> kabuk;
};

inline constexpr int yapilandirma_hatasi_cikis = 101;

// Returns the exit status: 0 after a normal close, 101 when the
// configuration could not be built (one diagnostic line on stderr). A thread
// that cannot be created or a shell that fails ends the process abnormally
// with a diagnostic.
int baslat(const BaslangicAdimlari& adimlar);

}  // namespace norel
