// The launcher's own sources for the client start, all from the context: the
// game folder, the device identity store, the device sign-in and the
// running-client list.
#include "hesap/giris.hpp"
#include "lib/komut.hpp"
#include "lib/oyun_baslatma.hpp"

namespace norel {

BaslatmaOrtami baslatma_ortami(Baglam& b) {
  return BaslatmaOrtami{
      [&b] { return b.ayarlar.oyun_klasoru; },
      [&b] { return b.kimlik.var(); },
      [&b]() -> ortak::Sonuc<CihazGirisCevabi> {
        const auto yanit = cihazla_oturum_ac(b.ayarlar.servis_adresi, b.kimlik);
        if (!yanit) return ortak::hata(yanit.error());
        return CihazGirisCevabi{yanit->ok, yanit->jeton};
      },
      &b.oyunlar,
      // The page words it; the event only says what is being prepared.
      [&b] {
        if (b.olay_yay) b.olay_yay("istemci_hazirlaniyor", R"({"wine":true})");
      },
      b.durdurma,
  };
}

}  // namespace norel
