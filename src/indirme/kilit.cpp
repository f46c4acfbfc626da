#include "indirme/kilit.hpp"

#include <utility>

#include "ortak/yol.hpp"
#include "platform/dosya_kilidi.hpp"

namespace norel::indirme {

std::string mesgul_metni() { return "Bu oyun klasöründe zaten bir güncelleme indiriliyor. Önce onun bitmesini bekle."; }

IndirmeKayitlari::Kayit::Kayit(IndirmeKayitlari* kayitlar, std::string anahtar)
    : kayitlar_(kayitlar), anahtar_(std::move(anahtar)) {}

IndirmeKayitlari::Kayit::Kayit(Kayit&& o) noexcept
    : kayitlar_(std::exchange(o.kayitlar_, nullptr)), anahtar_(std::move(o.anahtar_)) {}

IndirmeKayitlari::Kayit::~Kayit() {
  if (!kayitlar_) return;
  std::lock_guard kilit(kayitlar_->kilit_);
  kayitlar_->klasorler_.erase(anahtar_);
}

ortak::Sonuc<IndirmeKayitlari::Kayit> IndirmeKayitlari::al(const std::filesystem::path& oyun_klasoru) {
  std::error_code h;
  auto gercek = std::filesystem::weakly_canonical(oyun_klasoru, h);
  std::string anahtar = ortak::yol_metni(h ? oyun_klasoru : gercek);
  std::lock_guard kilit(kilit_);
  if (!klasorler_.insert(anahtar).second) return ortak::hata(mesgul_metni());
  return Kayit(this, std::move(anahtar));
}

ortak::Sonuc<IndirmeKilidi> IndirmeKilidi::al(const std::filesystem::path&,
                                              const norel::platform::SinirliKlasor& klasor) {
  // The lock file stays in the folder: removing it would let a third
  // launcher lock a fresh file while the second still holds the old one.
  // Only a regular file of that name serves: a link there is not followed
  // and a pipe does not hold the download. The lock belongs to this open of
  // the file, so a second download in this process is kept out as well.
  auto acilan = klasor.ac_veya_olustur(kKilitDosyaAdi, 0644);
  platform::Tanitici dosya = acilan ? std::move(*acilan) : platform::Tanitici();
  if (dosya) {
    switch (platform::hemen_kilitle(dosya)) {
      case platform::AnlikKilit::alindi:
        break;
      case platform::AnlikKilit::baskasinda:
        return ortak::hata(mesgul_metni());
      case platform::AnlikKilit::desteklenmiyor:
        // A file system without advisory locks: the launcher's registry still
        // guards its own downloads.
        dosya = platform::Tanitici();
        break;
    }
  }
  // A folder where no lock file can be made cannot take game files either;
  // the download then fails with the system's own text at its first file.
  return IndirmeKilidi(std::move(dosya));
}

}  // namespace norel::indirme
