#pragma once
// What the launcher knows about Wine: whether a file is a Windows program,
// where Wine and the launcher's prefix are, the environment the client gets,
// and how the process that really runs a Windows client is recognised.
#include <sys/types.h>

#include <chrono>
#include <stop_token>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ortak/sonuc.hpp"
#include "platform/surec.hpp"

namespace norel::platform::lnx {

// The player's text when a Windows client is to start and Wine is missing.
inline constexpr std::string_view kWineYok =
    "Oyun istemcisi bir Windows programı ve Linux'ta Wine ile çalışır, ama Wine bulunamadı. Debian'da wine "
    "paketini kur (sudo apt install wine) ve tekrar dene.";

// A PE image: "MZ" at the start and, at the offset the header gives at 0x3C,
// the signature "PE\0\0".
bool pe_dosyasi_mi(const std::filesystem::path& yol);

// The first executable file `ad` in the absolute folders of PATH, as an
// absolute path. Empty and relative entries of PATH are passed over.
std::optional<std::filesystem::path> programi_bul(std::string_view ad);

// The launcher's own Wine prefix: the XDG data home joined with the
// application's folder and "wine". Not created here.
std::optional<std::filesystem::path> wine_oneki();

// The launcher's environment for a Wine client: WINEPREFIX at `onek`, and a
// UTF-8 character set when the launcher's own locale has none, because Wine
// turns the argument bytes into Windows text with that character set. Wine's
// own messages stay off unless WINEDEBUG asks for them.
std::vector<std::string> wine_ortami(const std::vector<std::string>& ortam, const std::filesystem::path& onek);

// Whether a Linux executable path is one of Wine's loaders.
bool wine_yukleyicisi_mi(std::string_view goruntu);

// The running check's test for a process whose executable is `goruntu` and
// whose command name is `ad`: Wine's loader running the client, that is the
// command name is the client's and the first word of the command line is a
// path that ends with the client's file name.
bool wine_istemcisi_mi(std::uint32_t kimlik, std::string_view goruntu, std::string_view ad,
                       std::string_view dosya_adi_kucuk);

// What identifies the process of one client start under Wine.
struct WineIstemcisi {
  std::filesystem::path istemci;          // the client's file
  std::vector<std::string> argumanlar;    // after the program's own name
  std::filesystem::path calisma_klasoru;  // the game folder
};

// Waits until a process runs the client of this start: Wine's loader with the
// client's name, the game folder as its working folder, the client's path and
// these arguments on its command line, and the client's file mapped into its
// memory (Wine has loaded the program). That may be `baslatilan` itself or a
// process Wine handed the client over to. Gives up when `baslatilan` has
// ended and no such process is on its way, or after `en_uzun`, or within a
// moment of a stop request.
ortak::Sonuc<Surec> wine_istemcisini_bekle(Surec baslatilan, const WineIstemcisi& istemci,
                                           std::chrono::steady_clock::duration en_uzun,
                                           const std::stop_token& durdurma = {});

// Whether the process behind a pidfd still runs (a wait of zero time).
bool tanitici_calisiyor(int tanitici);

}  // namespace norel::platform::lnx
