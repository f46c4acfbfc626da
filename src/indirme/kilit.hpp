#pragma once
// Keeps two downloads of one game folder from running at once: a registry of
// busy folders inside this process, and an advisory lock file in the game
// folder against a second launcher started from the same folder.
#include <filesystem>
#include <string>

#include "butunluk/kayit.hpp"
#include "platform/sinirli_klasor.hpp"
#include "ortak/sonuc.hpp"

namespace norel::indirme {

using butunluk::kilit_dosya_adi;

// The text when the folder is already being updated.
std::string mesgul_metni();

// Held for the whole download; releasing it frees the folder.
class IndirmeKilidi {
 public:
  // `klasor` is the game folder, opened; the lock file is made in it.
  static ortak::Sonuc<IndirmeKilidi> al(const std::filesystem::path& oyun_klasoru,
                                        const norel::platform::SinirliKlasor& klasor);

  IndirmeKilidi(IndirmeKilidi&& o) noexcept;
  IndirmeKilidi& operator=(IndirmeKilidi&&) = delete;
  IndirmeKilidi(const IndirmeKilidi&) = delete;
  IndirmeKilidi& operator=(const IndirmeKilidi&) = delete;
  ~IndirmeKilidi();

 private:
  IndirmeKilidi(std::string anahtar, platform::Tanitici dosya);
  std::string anahtar_;        // the folder in the registry; empty once moved from
  platform::Tanitici dosya_;  // the lock file, closed (and so unlocked) last
};

}  // namespace norel::indirme
