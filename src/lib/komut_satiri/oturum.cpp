#include "lib/komut_satiri/oturum.hpp"

#include <future>
#include <memory>

#include "lib/komut_satiri/satir.hpp"

namespace norel::komut_satiri {

void Cikti::yaz(const std::string& satir) {
  std::lock_guard k(kilit_);
  if (saglam_) saglam_ = yazici_(satir);
}

bool Cikti::saglam() {
  std::lock_guard k(kilit_);
  return saglam_;
}

kabuk::OlayYayici Cikti::olay_yayici() {
  return kabuk::OlayYayici::Islev(
      [this](std::string_view olay, std::string json, kabuk::Birlesme) { yaz(olay_satiri(olay, json)); });
}

void calistir(std::istream& girdi, Cikti& cikti, const Dagitim& dagit) {
  std::string satir;
  while (cikti.saglam() && std::getline(girdi, satir)) {
    if (bos_satir(satir)) continue;
    auto istek = istek_oku(satir);
    if (!istek) {
      cikti.yaz(hata_satiri(istek.error()));
      continue;
    }
    // The answer is written by whichever thread gives it (this one for a
    // synchronous command, the command's own thread otherwise), under the
    // same lock as the events, which that thread emitted before it.
    auto cevaplandi = std::make_shared<std::promise<void>>();
    std::future<void> bekle = cevaplandi->get_future();
    dagit(istek->komut, std::move(istek->argumanlar), [&cikti, cevaplandi](ortak::Sonuc<std::string> cevap) {
      cikti.yaz(cevap_satiri(cevap));
      cevaplandi->set_value();
    });
    try {
      bekle.get();
    } catch (const std::future_error&) {
      // The dispatcher let go of the call without answering it.
      cikti.yaz(hata_satiri("Komut yanıt vermedi."));
    }
  }
}

}  // namespace norel::komut_satiri
