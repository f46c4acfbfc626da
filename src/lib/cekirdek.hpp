#pragma once
// The launcher's one context: built once at start from its settings, it owns
// everything the commands share (the token slot, the device identity store,
// the running-client list, the download registry, the way to reach the
// front end) and the dispatcher with the command threads. Any front end (the
// window, a command-line program, a test) builds one and hands it the calls.
#include <memory>
#include <stop_token>
#include <vector>

#include "hesap/jeton_yuvasi.hpp"
#include "indirme/kilit.hpp"
#include "kimlik/cihaz_kimligi.hpp"
#include "lib/ayarlar.hpp"
#include "lib/dagitici.hpp"
#include "lib/komut.hpp"
#include "oyun_kaydi/oyun_listesi.hpp"
#include "platform/koruma.hpp"

namespace norel {

class Cekirdek {
 public:
  // `olay_yay` may be empty (nothing listens for events). The device key is
  // protected with the system's protection for the current user.
  Cekirdek(CekirdekAyarlari ayarlar, OlayYayici olay_yay, std::vector<Komut> komutlar = tum_komutlar());
  Cekirdek(CekirdekAyarlari ayarlar, OlayYayici olay_yay, std::vector<Komut> komutlar,
           std::shared_ptr<const platform::Koruma> koruma);
  // Asks every command still running to stop and waits for its thread:
  // whatever runs (a check reading the whole game, a download, a wait for
  // Wine) ends within about a second and answers nothing. Files are left as
  // a crash at that instant would leave them. Game clients keep running.
  ~Cekirdek();
  Cekirdek(const Cekirdek&) = delete;
  Cekirdek& operator=(const Cekirdek&) = delete;

  Dagitici& dagitici() { return dagitici_; }
  Baglam& baglam() { return baglam_; }
  const CekirdekAyarlari& ayarlar() const { return ayarlar_; }

 private:
  CekirdekAyarlari ayarlar_;
  JetonYuvasi jeton_;
  kimlik::CihazKimligi kimlik_;
  oyun_kaydi::OyunListesi oyunlar_;
  indirme::IndirmeKayitlari indirmeler_;
  std::stop_source durdurma_;
  Baglam baglam_;
  // Last: destroyed first, joining the threads that use everything above.
  Dagitici dagitici_;
};

}  // namespace norel
