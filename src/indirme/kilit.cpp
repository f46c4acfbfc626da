#include "indirme/kilit.hpp"

#include <sys/file.h>

#include <cerrno>
#include <mutex>
#include <set>
#include <utility>

namespace norel::indirme {

namespace {

std::mutex kayit_kilidi;
std::set<std::string>& mesgul_klasorler() {
  static std::set<std::string> klasorler;
  return klasorler;
}

}  // namespace

std::string mesgul_metni() {
  return "Bu oyun klasöründe zaten bir güncelleme indiriliyor. Önce onun bitmesini bekle.";
}

ortak::Sonuc<IndirmeKilidi> IndirmeKilidi::al(const std::filesystem::path& oyun_klasoru,
                                              const norel::platform::SinirliKlasor& klasor) {
  std::error_code h;
  auto gercek = std::filesystem::weakly_canonical(oyun_klasoru, h);
  std::string anahtar = (h ? oyun_klasoru : gercek).string();
  {
    std::lock_guard kilit(kayit_kilidi);
    if (!mesgul_klasorler().insert(anahtar).second) return ortak::hata(mesgul_metni());
  }
  // The lock file stays in the folder: removing it would let a third
  // launcher lock a fresh file while the second still holds the old one.
  // Only a regular file of that name serves: a link there is not followed
  // and a pipe does not hold the download.
  auto acilan = klasor.ac_veya_olustur(kilit_dosya_adi, 0644);
  platform::Tanitici dosya = acilan ? std::move(*acilan) : platform::Tanitici();
  if (dosya && ::flock(static_cast<int>(dosya.yerel()), LOCK_EX | LOCK_NB) != 0) {
    const int hata_no = errno;
    if (hata_no == EWOULDBLOCK) {
      std::lock_guard kilit(kayit_kilidi);
      mesgul_klasorler().erase(anahtar);
      return ortak::hata(mesgul_metni());
    }
    // A file system without advisory locks: the registry still guards this
    // process.
    dosya = platform::Tanitici();
  }
  // A folder where no lock file can be made cannot take game files either;
  // the download then fails with the system's own text at its first file.
  return IndirmeKilidi(std::move(anahtar), std::move(dosya));
}

IndirmeKilidi::IndirmeKilidi(std::string anahtar, platform::Tanitici dosya)
    : anahtar_(std::move(anahtar)), dosya_(std::move(dosya)) {}

IndirmeKilidi::IndirmeKilidi(IndirmeKilidi&& o) noexcept
    : anahtar_(std::exchange(o.anahtar_, std::string())), dosya_(std::move(o.dosya_)) {}

IndirmeKilidi::~IndirmeKilidi() {
  if (anahtar_.empty()) return;
  dosya_.kapat();
  std::lock_guard kilit(kayit_kilidi);
  mesgul_klasorler().erase(anahtar_);
}

}  // namespace norel::indirme
