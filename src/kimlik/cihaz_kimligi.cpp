#include "kimlik/cihaz_kimligi.hpp"

#include <system_error>

#include "kimlik/uygulama_klasoru.hpp"
#include "ortak/metin.hpp"
#include "platform/klasor.hpp"
#include "platform/sinirli_klasor.hpp"

namespace norel::kimlik {

namespace {

// Only a regular file is read, and the open never waits: a pipe under the
// name must not hold a sign-in forever.
std::optional<platform::Baytlar> dosyayi_oku(const std::filesystem::path& yol) {
  auto icerik = platform::duzenli_dosyayi_oku(yol);
  if (!icerik) return std::nullopt;
  platform::Baytlar baytlar(icerik->begin(), icerik->end());
  platform::bellegi_temizle(icerik->data(), icerik->size());
  return baytlar;
}

}  // namespace

CihazKimligi::CihazKimligi() : koruma_(platform::koruma_varsayilan()) {}

CihazKimligi::CihazKimligi(std::shared_ptr<const platform::Koruma> koruma) : koruma_(std::move(koruma)) {}

CihazKimligi::CihazKimligi(std::shared_ptr<const platform::Koruma> koruma, std::filesystem::path klasor)
    : koruma_(std::move(koruma)), klasor_(std::move(klasor)) {}

std::optional<std::filesystem::path> CihazKimligi::dosya(std::string_view ad) const {
  return klasor_ ? uygulama_dosyasi(*klasor_, ad) : uygulama_dosyasi(ad);
}

std::optional<std::filesystem::path> CihazKimligi::dosya_yolu() const { return dosya(kCihazDosyasiAdi); }

bool CihazKimligi::var() const {
  auto yol = dosya_yolu();
  if (!yol) return false;
  std::error_code hata;
  return std::filesystem::exists(std::filesystem::status(yol->native(), hata));
}

ortak::Sonuc<void> CihazKimligi::kaydet(std::string_view anahtar) const {
  auto yol = dosya_yolu();
  if (!yol) return ortak::hata(std::string(kAppdataYok));
  const auto* baslangic = reinterpret_cast<const unsigned char*>(anahtar.data());
  auto korunmus = koruma_->koru({baslangic, anahtar.size()});
  if (!korunmus) return ortak::hata(std::string(kKorumaBasarisiz));
  // Replaced in one step, so a crash or a second launcher reading at the same
  // moment never meets a half-written file.
  auto yazildi = platform::dosyayi_degistir(*yol, *korunmus);
  if (!yazildi) return ortak::hata(std::string(kYazilamadi) + yazildi.error());
  return {};
}

std::optional<std::string> CihazKimligi::oku() const {
  auto yol = dosya_yolu();
  if (!yol) return std::nullopt;
  auto korunmus = dosyayi_oku(*yol);
  if (!korunmus) return std::nullopt;
  auto acik = koruma_->ac(*korunmus);
  if (!acik) return std::nullopt;
  std::string metin(acik->begin(), acik->end());
  platform::bellegi_temizle(acik->data(), acik->size());
  if (!ortak::gecerli_utf8(metin)) {
    platform::bellegi_temizle(metin.data(), metin.size());
    return std::nullopt;
  }
  return metin;
}

void CihazKimligi::sil() const {
  auto yol = dosya_yolu();
  if (!yol) return;
  std::error_code hata;
  // A folder of that name is left alone; a file goes whatever its
  // permission bits say.
  if (std::filesystem::is_directory(std::filesystem::symlink_status(*yol, hata))) return;
  if (std::filesystem::remove(*yol, hata) || !hata) return;
  // Windows refuses to delete a read-only file: the attribute is cleared
  // first (on the file itself, never through a link), or the next start
  // would sign the player in again.
  std::filesystem::permissions(*yol, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add | std::filesystem::perm_options::nofollow, hata);
  std::filesystem::remove(*yol, hata);
}

CihazKilidi CihazKimligi::kilitle() const {
  // One for the process, whatever store object or folder a caller holds:
  // the launcher has one device key.
  static std::mutex surec_kilidi;
  std::unique_lock surec(surec_kilidi);
  auto yol = dosya(kCihazKilidiAdi);
  if (!yol) return CihazKilidi(std::move(surec), std::nullopt);
  return CihazKilidi(std::move(surec), platform::DosyaKilidi::al(*yol));
}

}  // namespace norel::kimlik
