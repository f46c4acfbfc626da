#pragma once
// Keeps two downloads of one game folder from running at once: a registry of
// busy folders that the launcher holds for its own downloads, and an advisory
// lock file in the game folder against a second launcher started from the
// same folder.
#include <filesystem>
#include <mutex>
#include <set>
#include <string>

#include "butunluk/kayit.hpp"
#include "ortak/sonuc.hpp"
#include "platform/sinirli_klasor.hpp"

namespace norel::indirme {

using butunluk::kKilitDosyaAdi;

// The text when the folder is already being updated.
std::string mesgul_metni();

// The game folders with a download under way in this launcher. The lock file
// alone already keeps two downloads of this process apart; the registry does
// so also on a file system without advisory locks.
class IndirmeKayitlari {
 public:
  // Held for the whole download; dropping it frees the folder.
  class Kayit {
   public:
    Kayit(Kayit&& o) noexcept;
    Kayit& operator=(Kayit&&) = delete;
    Kayit(const Kayit&) = delete;
    Kayit& operator=(const Kayit&) = delete;
    ~Kayit();

   private:
    friend class IndirmeKayitlari;
    Kayit(IndirmeKayitlari* kayitlar, std::string anahtar);
    IndirmeKayitlari* kayitlar_;  // none once moved from
    std::string anahtar_;
  };

  IndirmeKayitlari() = default;
  IndirmeKayitlari(const IndirmeKayitlari&) = delete;
  IndirmeKayitlari& operator=(const IndirmeKayitlari&) = delete;

  // Marks the folder busy, or fails with `mesgul_metni()` when it already is.
  // A folder reached by two spellings counts once.
  ortak::Sonuc<Kayit> al(const std::filesystem::path& oyun_klasoru);

 private:
  std::mutex kilit_;
  std::set<std::string> klasorler_;
};

// The lock file, held for the whole download; releasing it frees the folder.
class IndirmeKilidi {
 public:
  // `klasor` is the game folder, opened; the lock file is made in it. Fails
  // with `mesgul_metni()` when another download holds it.
  static ortak::Sonuc<IndirmeKilidi> al(const std::filesystem::path& oyun_klasoru,
                                        const norel::platform::SinirliKlasor& klasor);

  IndirmeKilidi(IndirmeKilidi&& o) noexcept = default;
  IndirmeKilidi& operator=(IndirmeKilidi&&) = delete;
  IndirmeKilidi(const IndirmeKilidi&) = delete;
  IndirmeKilidi& operator=(const IndirmeKilidi&) = delete;
  ~IndirmeKilidi() = default;

 private:
  explicit IndirmeKilidi(platform::Tanitici dosya) : dosya_(std::move(dosya)) {}
  platform::Tanitici dosya_;  // closing it unlocks
};

}  // namespace norel::indirme
