#pragma once
// A download as the player sees it: the launcher's core and its own page in
// the real window (run under Xvfb and a session bus), signed in with a
// remembered device, against the service simulator serving one file. What
// the page got is watched by a script evaluated into it only here, when the
// page asks for the download: it listens to "ilerleme" beside the page,
// samples the progress bar on every animation frame, and reports once the
// page shows the download's result. The window test and the benchmark share
// this.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

namespace ilerleme_olcer {

struct Olcum {
  std::uint64_t yayilan = 0;         // "ilerleme" events the core emitted
  std::uint64_t alinan = 0;          // events that reached the page
  std::uint64_t sonuctan_sonra = 0;  // events that reached it after the result was shown
  std::uint64_t kare = 0;            // animation frames sampled while the download ran
  std::uint64_t boyama = 0;          // frames in which the bar or its text had changed
  std::uint64_t uyumsuz = 0;         // events after which bar or percentage disagreed with the event
  double sure_s = 0;                 // from the command's call to the result, on the page's clock
  std::uint64_t bosta_kare = 0;      // animation frames in the second after the result
  double bosta_s = 0;                // the time those frames took
  std::string son_metin;             // progress text after the last event before the result
  std::string sonuc_metni;           // the status text the result put up
  bool son_olay_tam = false;         // the last event before the result carried the full size
  bool son_metin_tam = false;        // son_metin reads "X / X — %100.0"
  std::uint64_t toplam = 0;          // the file's size
  // With `yanitsiz_komut`: the last of the numbered events the page got
  // before the error of the command that dropped its responder, and that error.
  std::int64_t yanitsiz_son = -1;
  std::string yanitsiz_hata;
};

// `dosya`: the file to serve (its size and MD5 go into the patch list);
// `kok`: an empty temporary folder for the homes and the game folder.
// `yanitsiz_komut`: afterwards, a command emits kYanitsizOlay numbered
// events (0, 1, …) and drops its responder unanswered.
// Sets HOME, XDG_* and the service variables of this process. Once per process.
inline constexpr int kYanitsizOlay = 2000;
std::expected<Olcum, std::string> olc(const std::filesystem::path& dosya, const std::string& md5,
                                      const std::filesystem::path& kok, bool yanitsiz_komut = false);

}  // namespace ilerleme_olcer
