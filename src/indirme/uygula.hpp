#pragma once
// Download and apply: deletes what the report lists for deletion, downloads
// every missing file to a temporary name beside its target, proves its size
// and digest, moves it into place and records it in the verification cache.
//
// The command finds the game folder and calls `guncellemeyi_uygula`; any
// other driver (a test, a crash-test program) can call it the same way.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <tuple>

#include "butunluk/kontrol.hpp"
#include "butunluk/rapor.hpp"
#include "ortak/json.hpp"
#include "ortak/sonuc.hpp"

namespace norel::indirme {

inline constexpr int kDosyaDenemeSayisi = 4;

// The payload of the page event "ilerleme".
struct Ilerleme {
  std::string dosya;               // display name: the entry's relative path
  std::uint64_t inen = 0;          // bytes of this file received in the current attempt
  std::uint64_t toplam = 0;        // the entry's size
  std::uint64_t dosya_sirasi = 0;  // position in `eksik`, from 1
  std::uint64_t dosya_adedi = 0;
  bool operator==(const Ilerleme&) const = default;
};

// Delivers one progress event; the error is the shell's description of why
// it could not be delivered.
using IlerlemeBildirici = std::function<ortak::Sonuc<void>(const Ilerleme&)>;

// Runs the whole download for a known game folder. Success: the number of
// entries in `eksik`. Every path of the report is checked first; one that
// points outside the folder stops the run before anything is touched, one
// that names the launcher's own file is passed over. A stop request ends the
// run within a moment (before every file, attempt and piece, and inside the
// transfer and the digest) with `ortak::kDurduruldu`, leaving the files as
// a crash would; `bekle` must end its pause on the same request.
ortak::Sonuc<std::uint64_t> guncellemeyi_uygula(const std::filesystem::path& oyun_klasoru, const butunluk::Rapor& rapor,
                                                const IlerlemeBildirici& bildir,
                                                const butunluk::Bekleyici& bekle = butunluk::gercek_bekleyici(),
                                                const std::stop_token& durdurma = {});

// Removes the files that a download set aside in the game folder because
// they were running programs (Windows), now that they may have ended; one
// still in use stays for the next start. Called as each of the launcher's
// programs starts. Never fails and never waits: a folder that cannot be
// opened or listed, or a download of another launcher under way there,
// leaves everything for later. Returns how many set-aside files stay.
std::size_t kenarda_kalanlari_sil(const std::filesystem::path& oyun_klasoru);

}  // namespace norel::indirme

template <>
struct norel::ortak::json::Tanim<norel::indirme::Ilerleme> {
  static constexpr auto alanlar = std::tuple{
      alan("dosya", &norel::indirme::Ilerleme::dosya), alan("inen", &norel::indirme::Ilerleme::inen),
      alan("toplam", &norel::indirme::Ilerleme::toplam), alan("dosya_sirasi", &norel::indirme::Ilerleme::dosya_sirasi),
      alan("dosya_adedi", &norel::indirme::Ilerleme::dosya_adedi)};
};
