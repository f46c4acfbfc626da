// The parts of `GeciciDosya` that are the same on every system; creating a
// uniquely named file and putting it in place are the platform's own.
#include <utility>

#include "platform/sinirli_klasor.hpp"

namespace norel::platform {

YolSonucu<GeciciDosya> GeciciDosya::adiyla_olustur(const SinirliKlasor& klasor, std::string_view ad, unsigned izin) {
  auto t = klasor.yeni_dosya(ad, izin);
  if (!t) return std::unexpected(std::move(t.error()));
  return GeciciDosya(klasor, std::string(ad), std::move(*t), false);
}

YolSonucu<GeciciDosya> GeciciDosya::devam_et(const SinirliKlasor& klasor, std::string_view ad, std::uint64_t& boyut) {
  auto bilgi = klasor.bilgi(ad);
  if (!bilgi) return std::unexpected(std::move(bilgi.error()));
  if (bilgi->tur != GirdiTuru::dosya) return std::unexpected(YolHatasi{YolHatasi::Tur::diger, "düzenli bir dosya değil"});
  auto t = klasor.ac_veya_olustur(ad, 0644);
  if (!t) return std::unexpected(std::move(t.error()));
  auto son = sona_git(*t);
  if (!son) return std::unexpected(YolHatasi{YolHatasi::Tur::diger, std::move(son.error())});
  boyut = *son;
  return GeciciDosya(klasor, std::string(ad), std::move(*t), false);
}

GeciciDosya::GeciciDosya(GeciciDosya&& o) noexcept
    : klasor_(o.klasor_), ad_(std::move(o.ad_)), t_(std::move(o.t_)), kaldir_(std::exchange(o.kaldir_, false)) {}

GeciciDosya::~GeciciDosya() {
  // Removed while still locked, so no cleanup races its owner for it.
  if (kaldir_) (void)klasor_->sil(ad_);
  (void)t_.kapat();
}

ortak::Sonuc<void> GeciciDosya::kapat() {
  if (!t_) return {};
  // Durable before the rename: a crash or a power cut right after it must
  // never leave an empty or short file under the target's name. A failed
  // sync leaves the file open, so that placing it tries again.
  if (auto d = diske_yaz(t_); !d) return d;
  // A uniquely named file keeps its lock until it is in place.
  if (kaldir_) return {};
  return t_.kapat();
}

YolSonucu<void> GeciciDosya::yerine_koy(std::string_view hedef_adi, std::string_view kenar_eki) {
  if (kaldir_) return yerine_koy(hedef_adi);
  if (auto k = kapat(); !k) return std::unexpected(YolHatasi{YolHatasi::Tur::diger, std::move(k.error())});
  if (auto t = kenara_alarak_tasi(*klasor_, ad_, hedef_adi, kenar_eki); !t) return t;
  klasor_->diske_yaz();
  return {};
}

}  // namespace norel::platform
