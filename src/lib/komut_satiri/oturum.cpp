#include "lib/komut_satiri/oturum.hpp"

#include <future>
#include <new>
#include <string>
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

namespace {

// One input line without its line break into `satir`; false at the end of
// the input. Bytes beyond `sinir`, or beyond what memory holds, are read and
// dropped to the line's end, and `tasti` tells the line was cut.
bool satir_al(std::istream& girdi, std::string& satir, std::size_t sinir, bool& tasti) {
  satir.clear();
  tasti = false;
  std::streambuf* kaynak = girdi.rdbuf();
  bool okundu = false;
  for (;;) {
    const int c = kaynak->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      girdi.setstate(std::ios::eofbit);
      return okundu;
    }
    okundu = true;
    if (c == '\n') return true;
    if (tasti) continue;
    if (satir.size() >= sinir) {
      tasti = true;
      continue;
    }
    try {
      satir.push_back(static_cast<char>(c));
    } catch (const std::bad_alloc&) {
      tasti = true;
    }
    if (tasti) std::string().swap(satir);  // give the memory back while the rest is skipped
  }
}

}  // namespace

void calistir(std::istream& girdi, Cikti& cikti, const Dagitim& dagit, std::size_t en_uzun_satir) {
  std::string satir;
  bool tasti = false;
  while (cikti.saglam() && satir_al(girdi, satir, en_uzun_satir, tasti)) {
    if (tasti) {
      std::string().swap(satir);
      const bool mib = en_uzun_satir % (std::size_t{1} << 20) == 0;
      cikti.yaz(hata_satiri("Satır okunamadı: satır çok uzun (en çok " +
                            std::to_string(mib ? en_uzun_satir >> 20 : en_uzun_satir) + (mib ? " MiB)" : " bayt)")));
      continue;
    }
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
