#pragma once
// Starting the game client for an account: one client per account, the
// game token straight from the token slot to the client's command line.
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "hesap/giris.hpp"  // kHesapYok, told by a start too
#include "hesap/jeton_yuvasi.hpp"
#include "ortak/sonuc.hpp"
#include "oyun_kaydi/oyun_listesi.hpp"

namespace norel {

// What a device sign-in answered, as far as the client start cares.
struct CihazGirisCevabi {
  bool ok = false;
  std::string jeton;
};

// What the client start takes from the rest of the launcher. The command
// uses `baslatma_ortami(baglam)`; tests may put a game folder and a record
// file of their own in.
struct BaslatmaOrtami {
  // The game folder, or the player's error text.
  std::function<ortak::Sonuc<std::filesystem::path>()> oyun_klasoru;
  // Whether a device identity file exists.
  std::function<bool()> cihaz_var;
  // Signs in with the stored device key; an error text when no answer came.
  std::function<ortak::Sonuc<CihazGirisCevabi>()> cihazla_giris;
  oyun_kaydi::OyunListesi* liste = nullptr;
  // Told when the start first sets up what runs the client (Wine's prefix);
  // may be empty.
  std::function<void()> hazirlaniyor{};
  // The closing launcher's request: the start gives up its waits (for
  // another launcher's start of the account, for Wine) and answers nothing.
  std::stop_token durdurma{};
};

struct Baglam;
// Everything from the commands' context, which must outlive the result.
BaslatmaOrtami baslatma_ortami(Baglam& baglam);

inline constexpr std::string_view kZatenAcik = "Bu hesabın oyun clienti zaten açık.";
inline constexpr std::string_view kOturumYok = "Oturum bulunamadı, tekrar giriş yap.";
inline constexpr std::string_view kIstemciYok = "RarerAduvuz.exe bulunamadı: ";
inline constexpr std::string_view kBaslatilamadi = "Oyun başlatılamadı: ";
inline constexpr std::string_view kKayitAcilamadi = "Oyun süreç kaydı açılamadı.";
inline constexpr std::string_view kHesapCokUzun =
    "Hesap adı çok uzun: oyun istemcisinin komut satırına sığmıyor. Daha kısa bir hesap adıyla giriş yap.";

// Starts `RarerAduvuz.exe` from the game folder with "-ncs", the account key
// and the game token, and registers it. The first failure ends it with the
// player's text.
ortak::Sonuc<void> oyunu_baslat(JetonYuvasi& jeton, const BaslatmaOrtami& ortam, std::string_view kullanici);

}  // namespace norel
