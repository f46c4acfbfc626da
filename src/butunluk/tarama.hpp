#pragma once
// The file scan of the update check: walks the patch list over the game
// folder and decides, one entry after another, what is missing; the files it
// must read are read on several workers.
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "butunluk/onbellek.hpp"
#include "butunluk/rapor.hpp"
#include "ortak/sonuc.hpp"

namespace norel::butunluk {

struct TaramaSonucu {
  Rapor rapor;
  // The records of the files this scan accepted; they replace the cache's.
  std::map<std::string, Giris> yeni_kayitlar;
  // The new records are exactly the old ones: every old record was kept and
  // no new one was made.
  bool kayitlar_ayni = false;
};

// `eski_kayitlar` vouch for unchanged files unless `tam`; the paths of the
// list must already have passed `yollari_denetle`, the launcher's own names
// taken out. Every file is looked at below the game folder; a link on the
// way is followed only when the player placed it, and an entry behind any
// other link counts as missing, like an unreadable file. A stop
// request ends the scan before the next file or the next piece of a digest
// with `ortak::kDurduruldu`.
//
// The files the scan reads, every game file of a full check and, in a normal
// check, those whose record does not vouch for them (all of them when there
// is no cache yet), are read on `isci` workers (0: one per processor the
// process may run on, at most 16), each with one read buffer; the report and
// the records are the same for any number of workers.
ortak::Sonuc<TaramaSonucu> tara(const std::filesystem::path& oyun_klasoru, const std::vector<Kayit>& liste,
                                const std::map<std::string, Giris>& eski_kayitlar, bool tam,
                                const std::stop_token& durdurma = {}, std::size_t isci = 0);

// The same scan, moving the records it keeps out of `eski_kayitlar` instead
// of copying them.
ortak::Sonuc<TaramaSonucu> tara(const std::filesystem::path& oyun_klasoru, const std::vector<Kayit>& liste,
                                std::map<std::string, Giris>&& eski_kayitlar, bool tam,
                                const std::stop_token& durdurma = {}, std::size_t isci = 0);

// A normal check's scan begun before its old records are known: the folder
// is looked at on a thread of its own from construction on, while the
// caller reads the cache's records and asks the server; `bitir` then makes
// the decisions on the calling thread, each entry as soon as the look has
// passed it, and gives what `tara` gives for the same list and records
// (with `tam` false). The list's elements must stay where they are until
// `bitir` has returned or the value is dropped; dropped without `bitir`,
// the scan stops its thread and waits for it. A stop request through
// `durdurma` ends both.
class OnTarama {
 public:
  OnTarama(const std::filesystem::path& oyun_klasoru, std::span<const Kayit> liste,
           const std::stop_token& durdurma = {}, std::size_t isci = 0);
  OnTarama(const OnTarama&) = delete;
  OnTarama& operator=(const OnTarama&) = delete;
  ~OnTarama();

  // Once only.
  ortak::Sonuc<TaramaSonucu> bitir(std::map<std::string, Giris>&& eski_kayitlar);

 private:
  struct Ic;
  struct Durdurucu {
    std::stop_source kaynak;
    void operator()() noexcept { kaynak.request_stop(); }
  };
  std::unique_ptr<Ic> ic_;
  std::stop_token durdurma_;
  std::optional<std::stop_callback<Durdurucu>> baglanti_;
};

}  // namespace norel::butunluk
