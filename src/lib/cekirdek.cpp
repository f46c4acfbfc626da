/*
 * Builds the shared context in dependency order: settings, the stores derived from them, the
 * context that refers to both, then the dispatcher running commands on it.
 */
#include "lib/cekirdek.hpp"

namespace norel {

namespace {

kimlik::CihazKimligi cihaz_kimligi(std::shared_ptr<const platform::Koruma> koruma,
                                   const std::optional<std::filesystem::path>& klasor) {
  // Without a folder, the store asks the system for one at each use.
  if (!klasor) return kimlik::CihazKimligi(std::move(koruma));
  return kimlik::CihazKimligi(std::move(koruma), *klasor);
}

}  // namespace

Cekirdek::Cekirdek(CekirdekAyarlari ayarlar, OlayYayici olay_yay, std::vector<Komut> komutlar)
    : Cekirdek(std::move(ayarlar), std::move(olay_yay), std::move(komutlar), platform::koruma_varsayilan()) {}

// `ayarlar` is moved from first, so the later members read `ayarlar_`; this relies on its being
// declared before them.
Cekirdek::Cekirdek(CekirdekAyarlari ayarlar, OlayYayici olay_yay, std::vector<Komut> komutlar,
                   std::shared_ptr<const platform::Koruma> koruma)
    : ayarlar_(std::move(ayarlar)),
      kimlik_(cihaz_kimligi(std::move(koruma), ayarlar_.uygulama_klasoru)),
      oyunlar_([klasor = ayarlar_.uygulama_klasoru]() -> std::optional<std::filesystem::path> {
        if (!klasor) return std::nullopt;
        return oyun_kaydi::kayit_dosyasi_yolu(*klasor);
      }),
      baglam_{ayarlar_, jeton_, kimlik_, oyunlar_, indirmeler_, std::move(olay_yay), durdurma_.get_token()},
      dagitici_(std::move(komutlar), baglam_) {}

// Must precede member destruction: `dagitici_` joins its threads there, and commands not told to
// stop would hold up the close.
Cekirdek::~Cekirdek() { durdurma_.request_stop(); }

}  // namespace norel
