#include "oyun_kaydi/oyun_listesi.hpp"

#include <algorithm>
#include <span>

#include "kimlik/uygulama_klasoru.hpp"
#include "oyun_kaydi/hesap_anahtari.hpp"
#include "platform/dosya_kilidi.hpp"
#include "platform/md5.hpp"

namespace norel::oyun_kaydi {

OyunListesi::OyunListesi(YolBulucu kayit_yolu) : kayit_yolu_(std::move(kayit_yolu)) {}

std::filesystem::path kayit_kilidi_yolu(const std::filesystem::path& kayit_dosyasi) {
  auto yol = kayit_dosyasi;
  yol += ".kilit";
  return yol;
}

std::vector<IstemciKaydi> OyunListesi::canli_kayitlar(const std::optional<std::filesystem::path>& yol,
                                                      bool yeniden_yaz) {
  if (!yol) return {};
  // Other launchers of this user read and rewrite the same file; the rename
  // keeps each file whole, the lock keeps one launcher's rewrite from
  // dropping a record that another has just added.
  const auto dosya_kilidi =
      yeniden_yaz ? std::optional(platform::DosyaKilidi::al(kayit_kilidi_yolu(*yol))) : std::nullopt;
  auto kayitlar = kayit_dosyasini_oku(*yol);
  const auto okunan = kayitlar.size();
  platform::SurecDenetcisi denetci;
  std::erase_if(kayitlar,
                [&](const IstemciKaydi& k) { return !denetci.canli(k.surec, k.olusma, kIstemciDosyasiKucuk); });
  // A file whose only fault is an unreadable line stays as it is: the check
  // runs every two seconds and must not write for nothing.
  if (yeniden_yaz && kayitlar.size() < okunan) kayit_dosyasini_yaz(*yol, kayitlar);
  return kayitlar;
}

bool OyunListesi::calisiyor(std::string_view kullanici) {
  const std::string anahtar = hesap_anahtari(kullanici);
  std::lock_guard kilit(kilit_);
  if (bozuk_) return false;
  try {
    // Ended clients leave the list now; dropping an entry releases its process.
    std::erase_if(girisler_, [](Giris& g) { return !g.surec.calisiyor(); });
    if (std::ranges::any_of(girisler_, [&](const Giris& g) { return g.hesap == anahtar; })) return true;
    const auto kayitlar = canli_kayitlar(kayit_yolu_(), true);
    return std::ranges::any_of(kayitlar, [&](const IstemciKaydi& k) { return k.hesabin(anahtar); });
  } catch (...) {
    bozuk_ = true;
    return false;
  }
}

void OyunListesi::kayit_ekle(std::string_view hesap, std::uint32_t surec) {
  std::lock_guard kilit(kilit_);
  if (bozuk_) return;
  try {
    const auto olusma = platform::olusma_zamani(surec);
    if (!olusma) return;
    const auto yol = kayit_yolu_();
    if (!yol) return;
    const auto dosya_kilidi = platform::DosyaKilidi::al(kayit_kilidi_yolu(*yol));
    auto kayitlar = canli_kayitlar(yol, false);
    kayitlar.push_back(IstemciKaydi{std::string(hesap), surec, *olusma});
    kayit_dosyasini_yaz(*yol, kayitlar);
  } catch (...) {
    bozuk_ = true;
  }
}

bool OyunListesi::ekle(std::string hesap, platform::Surec surec) {
  std::lock_guard kilit(kilit_);
  if (bozuk_) return false;
  try {
    girisler_.push_back(Giris{std::move(hesap), std::move(surec)});
    return true;
  } catch (...) {
    bozuk_ = true;
    return false;
  }
}

std::filesystem::path baslatma_kilidi_yolu(const std::filesystem::path& kayit_dosyasi, std::string_view hesap) {
  // Any account name makes a safe, fixed-length file name.
  platform::Md5 md5;
  md5.ekle(std::span(reinterpret_cast<const unsigned char*>(hesap.data()), hesap.size()));
  static constexpr char onaltilik[] = "0123456789abcdef";
  std::string ad = "baslatma_";
  if (const auto ozet = md5.bitir()) {
    for (const auto b : *ozet) {
      ad += onaltilik[b >> 4];
      ad += onaltilik[b & 0x0f];
    }
  }
  ad += ".kilit";
  return kayit_dosyasi.parent_path() / ad;
}

std::optional<OyunListesi::BaslatmaKilidi> OyunListesi::baslatma_kilidi(std::string_view hesap,
                                                                        const std::stop_token& durdurma) {
  std::mutex* kilit;
  {
    std::lock_guard k(baslatma_kilitleri_kilidi_);
    auto& yer = baslatma_kilitleri_[std::string(hesap)];
    if (!yer) yer = std::make_unique<std::mutex>();
    kilit = yer.get();
  }
  std::unique_lock surec_ici(*kilit);
  // The path is formed outside the list's lock: a start never holds up the
  // running check.
  const auto yol = kayit_yolu_();
  if (!yol) return BaslatmaKilidi{std::move(surec_ici), std::nullopt};
  auto surecler_arasi = platform::DosyaKilidi::al(baslatma_kilidi_yolu(*yol, hesap), durdurma);
  if (!surecler_arasi) return std::nullopt;
  return std::optional<BaslatmaKilidi>(std::in_place, std::move(surec_ici), std::move(surecler_arasi));
}

std::optional<std::filesystem::path> kayit_dosyasi_yolu(const std::filesystem::path& uygulama_klasoru) {
  return kimlik::uygulama_dosyasi(uygulama_klasoru, "oyunlar.txt");
}

}  // namespace norel::oyun_kaydi
