#pragma once
// The update check: fetches the patch list (conditionally), scans the game
// folder against it on a worker thread, refreshes the verification cache
// and reports what is missing.
#include <chrono>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "butunluk/kayit.hpp"
#include "butunluk/rapor.hpp"
#include "ortak/sonuc.hpp"

namespace norel::butunluk {

// Waits between attempts; tests pass their own to see the pauses.
using Bekleyici = std::function<void(std::chrono::milliseconds)>;
Bekleyici gercek_bekleyici();

inline constexpr int kListeDenemeSayisi = 3;

struct AlinanListe {
  std::vector<Kayit> liste;
  std::string surum;
  bool degismedi = false;  // the server answered 304: the cached list stands
};

// Fetches the patch list with up to three attempts, 700 ms × (k − 1) before
// attempt k. `etiket` goes into if-none-match when not empty. A list larger
// than the update client's cap (256 MiB) fails its attempt like a broken
// transfer. The error is the last attempt's text.
ortak::Sonuc<AlinanListe> yama_listesini_al(const std::string& adres, const std::string& etiket,
                                            const Bekleyici& bekle, const std::stop_token& durdurma = {});

// Whether the server's patch list differs from the one the last check used:
// one conditional request with the cached entity tag, so an unchanged list
// costs a 304 and nothing else. Asked before the client starts, so that a
// patch published while the launcher stood open is applied first. Error:
// the request's text (one attempt, no pause).
ortak::Sonuc<bool> yama_listesi_degisti(const std::filesystem::path& oyun_klasoru, const std::stop_token& durdurma = {});

// The whole check for a known game folder (the command finds the folder first).
// A stop request ends it within a moment, wherever it is, with
// `ortak::kDurduruldu` and without touching the cache (`bekle` must end its
// pause on the same request).
ortak::Sonuc<Rapor> guncelleme_kontrol(const std::filesystem::path& oyun_klasoru, bool tam,
                                       const Bekleyici& bekle = gercek_bekleyici(),
                                       const std::stop_token& durdurma = {});

// Waits until the objects the last check handed to a thread of their own
// are freed (see the check). A player's checks are seconds apart; a
// benchmark that times one check right after another waits here first.
void birakilanlari_bekle();

}  // namespace norel::butunluk
